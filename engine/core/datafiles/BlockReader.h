#pragma once
// The block-file reader's insides, shared by the parse functions and the token classes of
// BlockFile.h: a tokenizer that hands out views into the text, and the loop that builds the tree.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"

namespace blockfile_internal {

// The value type a value's text reads as (BLOCK_STRING ... BLOCK_RAW), over 16-bit or 8-bit
// characters.
template <typename C>
int EntryType(const C* text, size_t size);
inline int EntryType(StringView text) { return EntryType(text.data(), text.size()); }
// What each 8-bit character does outside quotes; wider characters are always text.
enum : uint8_t { kText = 0, kQuote = 1, kLine = 2, kSeparator = 3 };
constexpr std::array<uint8_t, 256> MakeCharClasses() {
  std::array<uint8_t, 256> t{};
  for (char c : {' ', ',', '\t', '=', '{', '}', '\\', ';'}) t[static_cast<unsigned char>(c)] = kSeparator;
  t['"'] = kQuote;
  t['\n'] = kLine;
  return t;
}
inline constexpr std::array<uint8_t, 256> kCharClasses = MakeCharClasses();
// A character that ends a word outside quotes; the writer replaces exactly these in names.
inline bool IsSeparator(char16_t c) { return c < 256 && kCharClasses[c] == kSeparator; }
// The kind a token's text gives it, and the kind it gives the token before it (0 for none).
struct TokenKinds {
  int own = 0;
  int previous = 0;
};
template <typename C>
TokenKinds KindsOf(const C* text, size_t size) {
  if (size != 1) return {};
  switch (text[0]) {
    case u'{':
      return {3, 2};
    case u'}':
      return {4, 0};
    case u'=':
      return {6, 1};
    case u';':
    case u'\n':
      return {5, 0};
    case u'"':
      return {7, 0};
    case u',':
      return {8, 0};
    default:
      return {};
  }
}
// Blank tokens are dropped, all but the line break.
template <typename C>
bool IsKeptToken(const C* text, size_t size) {
  if (size == 1 && text[0] == u'\n') return true;
  for (size_t i = 0; i < size; ++i)
    if (!platform::IsBlank(text[i])) return true;
  return false;
}
// Prints "ERROR (Line l Char c): message!" to standard output and counts it.
void PrintError(int line, int column, StringView message);
// Every parse error printed so far.
int ParseErrorCount();

// One token: its text is a view into the text being read. The kinds are those of TToken::MyType.
template <typename C>
struct BasicLexToken {
  const C* text = nullptr;
  uint32_t size = 0;
  int type = 0;
  int line = 0;
  int column = 0;

  bool Is(char16_t c) const { return size == 1 && text[0] == c; }
};
struct LexToken : BasicLexToken<char16_t> {
  LexToken(const BasicLexToken<char16_t>& t) : BasicLexToken<char16_t>(t) {}  // NOLINT: a view of one
  StringView T() const { return StringView(text, size); }
  TToken ToToken() const;
};

// Tokens are made a run of characters at a time and kept only until taken; the text must
// outlive the lexer. It reads 16-bit text, or the 8-bit bytes of a file as they stand.
template <typename C>
class BasicLexer {
public:
  using Token = BasicLexToken<C>;
  BasicLexer(const C* text, size_t size) : pos_(text), end_(text + size) {}
  bool AtEnd() {
    if (count_ < 2 && !flushed_) Fill();
    return count_ == 0;
  }
  const Token& Peek();
  Token Take();

private:
  void Fill();
  void Step();
  void Push(const C* text, size_t size, int column);

  const C* pos_;
  const C* end_;
  bool inQuote_ = false;
  bool flushed_ = false;
  // Column and line as the format counts them: a separator takes two columns, and the first
  // line starts one column early.
  int column_ = 0;
  int line_ = 1;
  // At most three tokens are pending: one not taken yet and the two a character can add.
  Token ring_[4];
  unsigned head_ = 0;
  unsigned count_ = 0;
};
struct Lexer : BasicLexer<char16_t> {
  explicit Lexer(StringView text) : BasicLexer<char16_t>(text.data(), text.size()) {}
};
using ByteLexer = BasicLexer<unsigned char>;

// Builds a block's children from tokens; one builder keeps its scratch values for every entry.
class TreeBuilder {
public:
  explicit TreeBuilder(TBlockFile& block) : block_(block) {}
  // Entries and nested blocks up to the block's "}" or the end of the text.
  template <typename C>
  void Blocks(BasicLexer<C>& tokens);
  // The block the text ended inside (its "}" missing), empty when every block was closed.
  const String& Unclosed() const { return unclosed_; }
  // One entry named by the name (stored in lower case), appended to the block.
  void Entry(StringView entryName, BasicLexer<char16_t>& tokens) {
    block_.AddBlock(MakeEntry(entryName.data(), entryName.size(), tokens));
  }

private:
  template <typename C>
  Ref<TBlockFile> MakeEntry(const C* name, size_t size, BasicLexer<C>& tokens);
  template <typename C>
  void Values(BasicLexer<C>& tokens);
  // Hands the children gathered since the mark to the block.
  void Adopt(TBlockFile& block, size_t mark);
  template <typename C>
  std::vector<BlockValues::BasicSource<C>>& ValuesOf() {
    if constexpr (sizeof(C) == 1) {
      return byteValues_;
    } else {
      return values_;
    }
  }

  TBlockFile& block_;
  String unclosed_;
  std::vector<BlockValues::Source> values_;
  std::vector<BlockValues::ByteSource> byteValues_;
  BlockValues::Arena arena_;
  // The children of every open block, innermost last; each block gets its own at its "}", so that
  // every child list is allocated once, at its size.
  std::vector<Ref<TBlockFile>> children_;
};

}  // namespace blockfile_internal
