// Differential check of the block-file reader: every input must give the same tokens, the same
// tree and the same error lines as the reader it replaced (frozen below as it was), whether it
// reads the decoded text or, for a file that needs no decoding, the bytes as they stand.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "platform/Files.h"

#define blockfile_internal frozen_reader
// The block-file reader's insides, shared by the parse functions and the token classes of
// BlockFile.h: a tokenizer that hands out views into the text, and the loop that builds the tree.
#include <cstdint>
#include <vector>


namespace blockfile_internal {

// The value type a value's text reads as (BLOCK_STRING ... BLOCK_RAW).
int EntryType(StringView text);
// A character that ends a word outside quotes; the writer replaces exactly these in names.
bool IsSeparator(char16_t c);
// The kind a token's text gives it, and the kind it gives the token before it (0 for none).
struct TokenKinds {
  int own = 0;
  int previous = 0;
};
inline TokenKinds KindsOf(const char16_t* text, size_t size) {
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
// Prints "ERROR (Line l Char c): message!" to standard output.
void PrintError(int line, int column, StringView message);

// One token: its text is a view into the text being read. The kinds are those of TToken::MyType.
struct LexToken {
  const char16_t* text = nullptr;
  uint32_t size = 0;
  int type = 0;
  int line = 0;
  int column = 0;

  StringView T() const { return StringView(text, size); }
  bool Is(char16_t c) const { return size == 1 && text[0] == c; }
  TToken ToToken() const;
};

// Tokens are made a run of characters at a time and kept only until taken; the text must
// outlive the lexer.
class Lexer {
public:
  explicit Lexer(StringView text) : pos_(text.data()), end_(text.data() + text.size()) {}
  bool AtEnd() {
    if (count_ < 2 && !flushed_) Fill();
    return count_ == 0;
  }
  const LexToken& Peek();
  LexToken Take();

private:
  void Fill();
  void Step();
  void Push(const char16_t* text, size_t size, int column);

  const char16_t* pos_;
  const char16_t* end_;
  bool inQuote_ = false;
  bool flushed_ = false;
  // Column and line as the format counts them: a separator takes two columns, and the first
  // line starts one column early.
  int column_ = 0;
  int line_ = 1;
  // At most three tokens are pending: one not taken yet and the two a character can add.
  LexToken ring_[4];
  unsigned head_ = 0;
  unsigned count_ = 0;
};

// Builds a block's children from tokens; one builder keeps its scratch values for every entry.
class TreeBuilder {
public:
  explicit TreeBuilder(TBlockFile& block) : block_(block) {}
  // Entries and nested blocks up to the block's "}" or the end of the text.
  void Blocks(Lexer& tokens);
  // One entry named by the name (stored in lower case), appended to the block.
  void Entry(StringView entryName, Lexer& tokens) { block_.AddBlock(MakeEntry(entryName, tokens)); }

private:
  Ref<TBlockFile> MakeEntry(StringView entryName, Lexer& tokens);
  void Values(Lexer& tokens);
  // Hands the children gathered since the mark to the block.
  void Adopt(TBlockFile& block, size_t mark);

  TBlockFile& block_;
  std::vector<BlockValues::Source> values_;
  BlockValues::Arena arena_;
  // The children of every open block, innermost last; each block gets its own at its "}", so that
  // every child list is allocated once, at its size.
  std::vector<Ref<TBlockFile>> children_;
};

}  // namespace blockfile_internal

#include <array>
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/Fault.h"

namespace blockfile_internal {

namespace {

// What each 8-bit character does outside quotes; wider characters are always text.
enum : uint8_t { kText = 0, kQuote = 1, kLine = 2, kSeparator = 3 };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> t{};
  for (char c : {' ', ',', '\t', '=', '{', '}', '\\', ';'}) t[static_cast<unsigned char>(c)] = kSeparator;
  t['"'] = kQuote;
  t['\n'] = kLine;
  return t;
}
constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

// The text in upper case equals the (upper-case) word.
bool UpperEquals(StringView text, StringView word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (platform::UpperCase(text[i]) != word[i]) return false;
  return true;
}

}  // namespace

bool IsSeparator(char16_t c) { return c < 256 && kClasses[c] == kSeparator; }

int EntryType(StringView text) {
  size_t first = 0, end = text.size();
  while (first < end && platform::IsBlank(text[first])) ++first;
  while (end > first && platform::IsBlank(text[end - 1])) --end;
  if (first == end) return BLOCK_STRING;
  const StringView trimmed = text.substr(first, end - first);
  if (UpperEquals(trimmed, u"TRUE") || UpperEquals(trimmed, u"FALSE")) return BLOCK_RAW;
  bool point = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') continue;
    if (c == u'.') {
      point = true;
      continue;
    }
    if (c == u'-' && i == 0) continue;
    if (c == u' ') return BLOCK_STRING;
    if (c < 33) continue;
    return BLOCK_STRING;
  }
  return point ? BLOCK_FLOAT : BLOCK_INT;
}

void PrintError(int line, int column, StringView message) {
  const std::string text = "ERROR (Line " + std::to_string(line) + " Char " + std::to_string(column) +
                           "): " + platform::ToUtf8(message) + "!\n";
  std::fputs(text.c_str(), stdout);
}

TToken LexToken::ToToken() const {
  TToken token;
  token.Char = column;
  token.Line = line;
  token.T = String(T());
  token.MyType = type;
  return token;
}

// ---------------------------------------------------------------------------------------------
// Lexer

const LexToken& Lexer::Peek() {
  if (AtEnd()) platform::ThrowReadPastEnd();
  return ring_[head_];
}

LexToken Lexer::Take() {
  if (AtEnd()) platform::ThrowReadPastEnd();
  const LexToken t = ring_[head_];
  head_ = (head_ + 1) & 3u;
  --count_;
  return t;
}

void Lexer::Fill() {
  // A token is handed out only once the one after it exists, since that one may still change
  // its kind.
  while (count_ < 2 && !flushed_) Step();
}

void Lexer::Step() {
  const char16_t* start = pos_;
  const char16_t* p = start;
  if (inQuote_) {
    while (p < end_ && *p != u'"' && *p != u'\n') ++p;
  } else {
    while (p < end_ && (*p > 0xFF || kClasses[*p] == kText)) ++p;
  }
  const size_t run = static_cast<size_t>(p - start);
  column_ += static_cast<int>(run);
  if (run > 0) Push(start, run, column_ - static_cast<int>(run) + 1);
  if (p == end_) {
    // Text after the last separator is a token too (a last line without a line break).
    pos_ = p;
    flushed_ = true;
    return;
  }
  const char16_t c = *p;
  pos_ = p + 1;
  ++column_;
  Push(p, 1, column_);
  if (c == u'"') {
    inQuote_ = !inQuote_;
  } else if (c == u'\n') {
    ++line_;
    column_ = 1;
  } else {
    ++column_;
  }
}

void Lexer::Push(const char16_t* text, size_t size, int column) {
  // Blank tokens are dropped, all but the line break.
  if (!(size == 1 && text[0] == u'\n')) {
    size_t i = 0;
    while (i < size && platform::IsBlank(text[i])) ++i;
    if (i == size) return;
  }
  LexToken& t = ring_[(head_ + count_) & 3u];
  t.text = text;
  t.size = static_cast<uint32_t>(size);
  t.type = 0;
  t.line = line_;
  t.column = column;
  // Only a token with one before it is classified; "{" and "=" also name the one before them.
  if (count_ > 0) {
    const TokenKinds kinds = KindsOf(text, size);
    t.type = kinds.own;
    if (kinds.previous != 0) ring_[(head_ + count_ - 1) & 3u].type = kinds.previous;
  }
  ++count_;
}

// ---------------------------------------------------------------------------------------------
// TreeBuilder

void TreeBuilder::Blocks(Lexer& tokens) {
  // Nested blocks are kept on a stack rather than by recursion, so no file is too deep to read.
  struct Open {
    TBlockFile* block;
    size_t mark;  // where its children start in children_
  };
  std::vector<Open> open = {{&block_, children_.size()}};  // innermost last
  while (!tokens.AtEnd()) {
    const LexToken t = tokens.Take();
    if (t.type == 1) {
      children_.push_back(MakeEntry(t.T(), tokens));
    } else if (t.type == 2) {
      Ref<TBlockFile> nested = New<TBlockFile>();
      nested->name = platform::ToUpper(t.T());
      TBlockFile* block = nested.Get();
      children_.push_back(std::move(nested));
      open.push_back({block, children_.size()});
    } else if (t.type == 4) {
      if (open.size() == 1) break;
      Adopt(*open.back().block, open.back().mark);
      open.pop_back();
    }
  }
  // A missing "}" ends the block at the end of the text; a "}" at the top ends them all.
  while (!open.empty()) {
    Adopt(*open.back().block, open.back().mark);
    open.pop_back();
  }
}

void TreeBuilder::Adopt(TBlockFile& block, size_t mark) {
  const auto first = children_.begin() + static_cast<std::ptrdiff_t>(mark);
  block.SubFiles.reserve(block.SubFiles.size() + (children_.size() - mark));
  block.SubFiles.insert(block.SubFiles.end(), std::make_move_iterator(first), std::make_move_iterator(children_.end()));
  children_.erase(first, children_.end());
}

Ref<TBlockFile> TreeBuilder::MakeEntry(StringView entryName, Lexer& tokens) {
  Ref<TBlockFile> entry = New<TBlockFile>();
  entry->name = platform::ToLower(entryName);
  entry->MyType = 1;
  values_.clear();
  Values(tokens);
  // The values are gathered first so that each entry's values are allocated once, at their size.
  entry->Value.Assign(values_.data(), values_.size(), &arena_);
  return entry;
}

void TreeBuilder::Values(Lexer& tokens) {
  bool equalsSeen = false;
  bool valueGiven = false;
  bool inQuotes = false;
  size_t index = 0;
  while (!tokens.AtEnd()) {
    // "}" stays for the enclosing block; it ends the entry on the next round at the latest.
    const LexToken t = tokens.Peek().Is(u'}') ? tokens.Peek() : tokens.Take();
    if (t.type == 5) return;
    if (t.type == 7 || t.Is(u'"')) {
      if (inQuotes) {
        inQuotes = false;
        valueGiven = true;
      } else {
        inQuotes = true;
      }
      continue;
    }
    const bool equals = t.Is(u'=');
    if (!equalsSeen && !equals) {
      PrintError(t.line, t.column, u"No '=' character");
      return;
    }
    if (equalsSeen && equals && !inQuotes) {
      PrintError(t.line, t.column, u"Character '=' found again in the same entry");
      return;
    }
    if (t.type == 8 && !valueGiven) {
      PrintError(t.line, t.column, u"Coma (',') before data entry!");
      return;
    }
    if (!equalsSeen) {
      equalsSeen = true;
      continue;
    }
    if (t.type == 8) {
      ++index;
      valueGiven = false;
      continue;
    }
    if (valueGiven) return;
    if (index >= values_.size()) values_.resize(index + 1, BlockValues::Source{u"", 0, BLOCK_STRING});
    values_[index] = BlockValues::Source{t.text, t.size, EntryType(t.T())};
    valueGiven = true;
  }
}

}  // namespace blockfile_internal

namespace frozen_reader {

Ref<TBlockFile> ParseBlockText(StringView text, StringView rootName) {
  String plain;
  if (text.size() >= 4 && text[0] == u'%' && text[1] == u'%') {
    plain = UnscrambleBlockText(text.substr(2));
    text = plain;
  }
  Ref<TBlockFile> root = New<TBlockFile>();
  root->name = platform::ToUpper(rootName);
  Lexer lexer(text);
  TreeBuilder(*root).Blocks(lexer);
  return root;
}

}  // namespace frozen_reader
#undef blockfile_internal

namespace {

// Recursive: the fuzzer's inputs are short enough.
bool SameTree(const TBlockFile& a, const TBlockFile& b) {
  if (a.MyType != b.MyType || a.name != b.name || !(a.Value == b.Value) || a.SubFiles.size() != b.SubFiles.size())
    return false;
  for (size_t i = 0; i < a.Value.size(); ++i)
    if (a.Value.Type(i) != b.Value.Type(i) || a.Value[i] != b.Value[i]) return false;
  for (size_t i = 0; i < a.SubFiles.size(); ++i)
    if (!SameTree(*a.SubFiles[i], *b.SubFiles[i])) return false;
  return true;
}

// What parse prints while it runs.
template <typename Parse>
std::string Printed(Parse parse) {
  char* buffer = nullptr;
  size_t size = 0;
  std::fflush(stdout);
  FILE* saved = stdout;
  stdout = open_memstream(&buffer, &size);
  parse();
  std::fclose(stdout);
  stdout = saved;
  std::string out(buffer, size);
  std::free(buffer);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const String text = platform::DecodeText(bytes);
  Ref<TBlockFile> oldRoot, newRoot, byteRoot;
  const std::string oldErrors = Printed([&] { oldRoot = frozen_reader::ParseBlockText(text, u"fuzz"); });
  const std::string newErrors = Printed([&] { newRoot = ParseBlockText(text, u"fuzz"); });
  if (oldErrors != newErrors || !SameTree(*oldRoot, *newRoot)) std::abort();
  // Bytes that decode as themselves read the same from the bytes.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const bool marked = (size >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) ||
                      (size >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF)));
  if (!marked && !(size >= 4 && bytes[0] == '%' && bytes[1] == '%')) {
    const std::string byteErrors = Printed([&] { byteRoot = ParseBlockBytes(bytes, u"fuzz"); });
    if (oldErrors != byteErrors || !SameTree(*oldRoot, *byteRoot)) std::abort();
  }

  const std::vector<TToken> tokens = TokenCreator::CreateTokens(text);
  frozen_reader::Lexer lexer(text);
  size_t i = 0;
  while (!lexer.AtEnd()) {
    const frozen_reader::LexToken t = lexer.Take();
    if (i >= tokens.size() || tokens[i].T != t.T() || tokens[i].MyType != t.type || tokens[i].Line != t.line ||
        tokens[i].Char != t.column)
      std::abort();
    ++i;
  }
  if (i != tokens.size()) std::abort();
  return 0;
}
