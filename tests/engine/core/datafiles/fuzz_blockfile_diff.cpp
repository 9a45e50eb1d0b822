// Differential check of the block-file reader: every input must give the same tokens, the same
// tree and the same error lines as the reader it replaced (frozen below as it was).
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "platform/Fault.h"
#include "platform/Files.h"

namespace frozen {

// The tree as the frozen reader built it.
struct Node : Object {
  std::vector<Ref<Node>> SubFiles;
  int MyType = 0;
  String name;
  std::vector<String> Value;
  std::vector<int> typ;
  void AddBlock(Ref<Node> child) { SubFiles.push_back(std::move(child)); }
};

std::string& Printed() {
  static std::string printed;
  return printed;
}

int EntryType(StringView text);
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
  explicit TreeBuilder(Node& block) : block_(block) {}
  // Entries and nested blocks up to the block's "}" or the end of the text.
  void Blocks(Lexer& tokens);
  // One entry named by the name (stored in lower case), appended to the block.
  void Entry(StringView entryName, Lexer& tokens) { Entry(block_, entryName, tokens); }

private:
  void Entry(Node& block, StringView entryName, Lexer& tokens);
  void Values(Lexer& tokens);

  Node& block_;
  std::vector<String> values_;
  std::vector<int> types_;
};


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
  Printed() += text;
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
  if (count_ > 0 && size == 1) {
    LexToken& previous = ring_[(head_ + count_ - 1) & 3u];
    switch (text[0]) {
      case u'{':
        t.type = 3;
        previous.type = 2;
        break;
      case u'}':
        t.type = 4;
        break;
      case u'=':
        t.type = 6;
        previous.type = 1;
        break;
      case u';':
      case u'\n':
        t.type = 5;
        break;
      case u'"':
        t.type = 7;
        break;
      case u',':
        t.type = 8;
        break;
      default:
        break;
    }
  }
  ++count_;
}

// ---------------------------------------------------------------------------------------------
// TreeBuilder

void TreeBuilder::Blocks(Lexer& tokens) {
  // Nested blocks are kept on a stack rather than by recursion, so no file is too deep to read.
  std::vector<Node*> open;  // innermost last
  while (!tokens.AtEnd()) {
    Node& current = open.empty() ? block_ : *open.back();
    const LexToken t = tokens.Take();
    switch (t.type) {
      case 1:
        Entry(current, t.T(), tokens);
        break;
      case 2: {
        Ref<Node> nested = New<Node>();
        nested->name = platform::ToUpper(t.T());
        open.push_back(nested.Get());
        current.AddBlock(std::move(nested));
        break;
      }
      case 4:
        if (open.empty()) return;
        open.pop_back();
        break;
      default:
        break;
    }
  }
}

void TreeBuilder::Entry(Node& block, StringView entryName, Lexer& tokens) {
  Ref<Node> entry = New<Node>();
  entry->name = platform::ToLower(entryName);
  entry->MyType = 1;
  Node& node = *entry;
  block.AddBlock(std::move(entry));
  values_.clear();
  types_.clear();
  Values(tokens);
  // The values are gathered first so that each entry's lists are allocated once, at their size.
  if (!values_.empty()) {
    node.Value.assign(std::make_move_iterator(values_.begin()), std::make_move_iterator(values_.end()));
    node.typ.assign(types_.begin(), types_.end());
  }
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
    if (index >= values_.size()) {
      values_.resize(index + 1);
      types_.resize(index + 1, BLOCK_STRING);
    }
    values_[index].assign(t.text, t.size);
    types_[index] = EntryType(t.T());
    valueGiven = true;
  }
}


Ref<Node> ParseBlockText(StringView text, StringView rootName) {
  String plain;
  if (text.size() >= 4 && text[0] == u'%' && text[1] == u'%') {
    plain = UnscrambleBlockText(text.substr(2));
    text = plain;
  }
  Ref<Node> root = New<Node>();
  root->name = platform::ToUpper(rootName);
  Lexer lexer(text);
  TreeBuilder(*root).Blocks(lexer);
  return root;
}

}  // namespace frozen

namespace {

// Recursive: the fuzzer's inputs are short enough.
bool SameTree(const frozen::Node& a, const TBlockFile& b) {
  if (a.MyType != b.MyType || a.name != b.name || !(b.Value == a.Value) || !(b.typ == a.typ) ||
      a.SubFiles.size() != b.SubFiles.size())
    return false;
  for (size_t i = 0; i < a.Value.size(); ++i)
    if (b.GetString(static_cast<int>(i)) != a.Value[i]) return false;
  for (size_t i = 0; i < a.SubFiles.size(); ++i)
    if (!SameTree(*a.SubFiles[i], *b.SubFiles[i])) return false;
  return true;
}

// What the reader prints while parsing the text.
std::string Printed(const String& text, Ref<TBlockFile>& root) {
  char* buffer = nullptr;
  size_t size = 0;
  std::fflush(stdout);
  FILE* saved = stdout;
  stdout = open_memstream(&buffer, &size);
  root = ParseBlockText(text, u"fuzz");
  std::fclose(stdout);
  stdout = saved;
  std::string out(buffer, size);
  std::free(buffer);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = platform::DecodeText(std::string(reinterpret_cast<const char*>(data), size));
  frozen::Printed().clear();
  Ref<frozen::Node> oldRoot = frozen::ParseBlockText(text, u"fuzz");
  Ref<TBlockFile> newRoot;
  const std::string newErrors = Printed(text, newRoot);
  if (frozen::Printed() != newErrors || !SameTree(*oldRoot, *newRoot)) std::abort();

  const std::vector<TToken> tokens = TokenCreator::CreateTokens(text);
  frozen::Lexer lexer(text);
  size_t i = 0;
  while (!lexer.AtEnd()) {
    const frozen::LexToken t = lexer.Take();
    if (i >= tokens.size() || tokens[i].T != t.T() || tokens[i].MyType != t.type || tokens[i].Line != t.line ||
        tokens[i].Char != t.column)
      std::abort();
    ++i;
  }
  if (i != tokens.size()) std::abort();
  return 0;
}
