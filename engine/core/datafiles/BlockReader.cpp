#include "engine/core/datafiles/BlockReader.h"

#include <array>
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/Fault.h"

namespace blockfile_internal {

namespace {

// The text in upper case equals the (upper-case) word.
template <typename C>
bool UpperEquals(const C* text, size_t size, StringView word) {
  if (size != word.size()) return false;
  for (size_t i = 0; i < size; ++i)
    if (platform::UpperCase(text[i]) != word[i]) return false;
  return true;
}

// The name in lower or upper case; an 8-bit name is widened on the stack first.
template <typename Convert>
String NameOf(const char16_t* name, size_t size, Convert convert) {
  return convert(StringView(name, size));
}
template <typename Convert>
String NameOf(const unsigned char* name, size_t size, Convert convert) {
  char16_t buffer[64];
  if (size > std::size(buffer)) return convert(String(name, name + size));
  for (size_t i = 0; i < size; ++i) buffer[i] = name[i];
  return convert(StringView(buffer, size));
}
String Lower(StringView name) { return platform::ToLower(name); }
String Upper(StringView name) { return platform::ToUpper(name); }

}  // namespace

template <typename C>
int EntryType(const C* text, size_t size) {
  size_t first = 0, end = size;
  while (first < end && platform::IsBlank(text[first])) ++first;
  while (end > first && platform::IsBlank(text[end - 1])) --end;
  if (first == end) return BLOCK_STRING;
  if (UpperEquals(text + first, end - first, u"TRUE") || UpperEquals(text + first, end - first, u"FALSE"))
    return BLOCK_RAW;
  bool point = false;
  for (size_t i = 0; i < size; ++i) {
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

int g_parseErrors = 0;

int ParseErrorCount() { return g_parseErrors; }

void PrintError(int line, int column, StringView message) {
  ++g_parseErrors;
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

template <typename C>
const BasicLexToken<C>& BasicLexer<C>::Peek() {
  if (AtEnd()) platform::ThrowReadPastEnd();
  return ring_[head_];
}

template <typename C>
BasicLexToken<C> BasicLexer<C>::Take() {
  if (AtEnd()) platform::ThrowReadPastEnd();
  const Token t = ring_[head_];
  head_ = (head_ + 1) & 3u;
  --count_;
  return t;
}

template <typename C>
void BasicLexer<C>::Fill() {
  // A token is handed out only once the one after it exists, since that one may still change
  // its kind.
  while (count_ < 2 && !flushed_) Step();
}

template <typename C>
void BasicLexer<C>::Step() {
  const C* start = pos_;
  const C* p = start;
  if (inQuote_) {
    while (p < end_ && *p != u'"' && *p != u'\n') ++p;
  } else {
    while (p < end_ && (*p > 0xFF || kCharClasses[*p] == kText)) ++p;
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
  const C c = *p;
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

template <typename C>
void BasicLexer<C>::Push(const C* text, size_t size, int column) {
  if (!IsKeptToken(text, size)) return;
  Token& t = ring_[(head_ + count_) & 3u];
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

template <typename C>
void TreeBuilder::Blocks(BasicLexer<C>& tokens) {
  // Nested blocks are kept on a stack rather than by recursion, so no file is too deep to read.
  struct Open {
    TBlockFile* block;
    size_t mark;  // where its children start in children_
  };
  std::vector<Open> open = {{&block_, children_.size()}};  // innermost last
  while (!tokens.AtEnd()) {
    const BasicLexToken<C> t = tokens.Take();
    if (t.type == 1) {
      children_.push_back(MakeEntry(t.text, t.size, tokens));
    } else if (t.type == 2) {
      Ref<TBlockFile> nested = New<TBlockFile>();
      nested->name = NameOf(t.text, t.size, Upper);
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
  if (open.size() > 1 && tokens.AtEnd()) unclosed_ = open.back().block->name;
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

template <typename C>
Ref<TBlockFile> TreeBuilder::MakeEntry(const C* name, size_t size, BasicLexer<C>& tokens) {
  Ref<TBlockFile> entry = New<TBlockFile>();
  entry->name = NameOf(name, size, Lower);
  entry->MyType = 1;
  auto& values = ValuesOf<C>();
  values.clear();
  Values(tokens);
  // The values are gathered first so that each entry's values are allocated once, at their size.
  entry->Value.Assign(values.data(), values.size(), &arena_);
  return entry;
}

template <typename C>
void TreeBuilder::Values(BasicLexer<C>& tokens) {
  auto& values = ValuesOf<C>();
  bool equalsSeen = false;
  bool valueGiven = false;
  bool inQuotes = false;
  size_t index = 0;
  while (!tokens.AtEnd()) {
    // "}" stays for the enclosing block; it ends the entry on the next round at the latest.
    const BasicLexToken<C> t = tokens.Peek().Is(u'}') ? tokens.Peek() : tokens.Take();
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
    static constexpr C kEmpty[1] = {0};
    if (index >= values.size()) values.resize(index + 1, BlockValues::BasicSource<C>{kEmpty, 0, BLOCK_STRING});
    values[index] = BlockValues::BasicSource<C>{t.text, t.size, EntryType(t.text, t.size)};
    valueGiven = true;
  }
}

template int EntryType(const char16_t*, size_t);
template int EntryType(const unsigned char*, size_t);
template class BasicLexer<char16_t>;
template class BasicLexer<unsigned char>;
template void TreeBuilder::Blocks(BasicLexer<char16_t>&);
template void TreeBuilder::Blocks(BasicLexer<unsigned char>&);
template Ref<TBlockFile> TreeBuilder::MakeEntry(const char16_t*, size_t, BasicLexer<char16_t>&);

}  // namespace blockfile_internal
