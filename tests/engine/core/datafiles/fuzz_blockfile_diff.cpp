// Differential check of the block-file reader: every input must read as the same tree, with the
// same error lines, as through the reader it replaced (frozen below, token by token as it was).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "platform/Files.h"

namespace legacy {

bool IsSeparator(char16_t c) {
  return c == u' ' || c == u',' || c == u'\t' || c == u'=' || c == u'{' || c == u'}' || c == u'\\' ||
         c == u';';
}

bool IsAllBlank(StringView text) {
  for (char16_t c : text)
    if (!platform::IsBlank(c)) return false;
  return true;
}

bool UpperEquals(StringView text, StringView word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (platform::UpperCase(text[i]) != word[i]) return false;
  return true;
}

struct Token {
  int Char = 0;
  int Line = 0;
  String T;
  int MyType = 0;

  int GetEntryType() const {
    size_t first = 0, end = T.size();
    while (first < end && platform::IsBlank(T[first])) ++first;
    while (end > first && platform::IsBlank(T[end - 1])) --end;
    if (first == end) return BLOCK_STRING;
    const StringView trimmed = StringView(T).substr(first, end - first);
    if (UpperEquals(trimmed, u"TRUE") || UpperEquals(trimmed, u"FALSE")) return BLOCK_RAW;
    bool point = false;
    for (size_t i = 0; i < T.size(); ++i) {
      const char16_t c = T[i];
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

  void FindType(Token* previous) {
    if (T == u"{") {
      MyType = 3;
      if (previous) previous->MyType = 2;
    } else if (T == u"}") {
      MyType = 4;
    } else if (T == u"=") {
      MyType = 6;
      if (previous) previous->MyType = 1;
    } else if (T == u";" || T == u"\n") {
      MyType = 5;
    } else if (T == u"\"") {
      MyType = 7;
    } else if (T == u",") {
      MyType = 8;
    }
  }
};

Token MakeToken(StringView text, int column, int line) {
  Token token;
  token.T = String(text);
  token.Char = column;
  token.Line = line;
  return token;
}

struct Tokenizer {
  std::deque<Token> tokens;
  String current;
  bool inQuote = false;
  int column = 0;
  int line = 1;

  void AddToken(Token token) {
    if (token.T != u"\n" && IsAllBlank(token.T)) return;
    Token* last = tokens.empty() ? nullptr : &tokens.back();
    tokens.push_back(std::move(token));
    if (last) tokens.back().FindType(last);
  }
  void AddText() {
    if (current.empty()) return;
    const int length = static_cast<int>(current.size());
    Token token = MakeToken(current, column - length + 1, line);
    current.clear();
    AddToken(std::move(token));
  }
  void AddSpecialToken(StringView text) {
    AddText();
    ++column;
    AddToken(MakeToken(text, column, line));
    ++column;
  }
  void AddQuote() {
    AddText();
    ++column;
    AddToken(MakeToken(u"\"", column, line));
    inQuote = !inQuote;
  }
  void AddChar(char16_t c) {
    current += c;
    ++column;
  }
  void AddLine() {
    AddText();
    ++column;
    AddToken(MakeToken(u"\n", column, line));
    ++line;
    column = 1;
  }
  void Feed(char16_t c) {
    if (c == u'"') {
      AddQuote();
    } else if (c == u'\n') {
      AddLine();
    } else if (inQuote || !IsSeparator(c)) {
      AddChar(c);
    } else {
      const char16_t sep[2] = {c, 0};
      AddSpecialToken(sep);
    }
  }
};

struct TokenStream {
  explicit TokenStream(StringView text) : text_(text) {}
  void Fill() {
    while (state_.tokens.size() < 2 && !flushed_) {
      if (next_ < text_.size()) {
        state_.Feed(text_[next_++]);
      } else {
        state_.AddText();
        flushed_ = true;
      }
    }
  }
  bool AtEnd() {
    Fill();
    return state_.tokens.empty();
  }
  const Token& Peek() {
    if (AtEnd()) std::abort();
    return state_.tokens.front();
  }
  Token Take() {
    if (AtEnd()) std::abort();
    Token t = std::move(state_.tokens.front());
    state_.tokens.pop_front();
    return t;
  }
  StringView text_;
  size_t next_ = 0;
  bool flushed_ = false;
  Tokenizer state_;
};

struct Parser {
  Ref<TBlockFile> BlockFile = New<TBlockFile>();
  std::string* errors = nullptr;

  void ParseError(const Token& token, StringView message) {
    const String line = platform::S("ERROR (Line ") + platform::IntToString(token.Line) + platform::S(" Char ") +
                        platform::IntToString(token.Char) + platform::S("): ") + String(message) +
                        platform::S("!\n");
    *errors += platform::ToUtf8(line);
  }

  void AddEntry(StringView entryName, TokenStream& tokens) {
    Ref<TBlockFile> entry = CreateBlockEntry(BlockFile, platform::ToLower(entryName));
    bool equalsSeen = false;
    bool valueGiven = false;
    bool inQuotes = false;
    int index = 0;
    while (!tokens.AtEnd()) {
      const Token t = tokens.Peek().T == u"}" ? tokens.Peek() : tokens.Take();
      if (t.MyType == 5) return;
      if (t.MyType == 7 || t.T == u"\"") {
        if (inQuotes) {
          inQuotes = false;
          valueGiven = true;
        } else {
          inQuotes = true;
        }
        continue;
      }
      if (!equalsSeen && t.T != u"=") {
        ParseError(t, u"No '=' character");
        return;
      }
      if (equalsSeen && t.T == u"=" && !inQuotes) {
        ParseError(t, u"Character '=' found again in the same entry");
        return;
      }
      if (t.MyType == 8 && !valueGiven) {
        ParseError(t, u"Coma (',') before data entry!");
        return;
      }
      if (!equalsSeen) {
        equalsSeen = true;
        continue;
      }
      if (t.MyType == 8) {
        ++index;
        valueGiven = false;
        continue;
      }
      if (valueGiven) return;
      entry->AddEntry(t.T, index, t.GetEntryType());
      valueGiven = true;
    }
  }

  Ref<TBlockFile> Parse(StringView blockName, TokenStream& tokens) {
    BlockFile->name = platform::ToUpper(blockName);
    std::vector<Parser> open;
    while (!tokens.AtEnd()) {
      Parser& current = open.empty() ? *this : open.back();
      const Token t = tokens.Take();
      switch (t.MyType) {
        case 1:
          current.AddEntry(t.T, tokens);
          break;
        case 2: {
          Parser nested;
          nested.errors = errors;
          nested.BlockFile->name = platform::ToUpper(t.T);
          current.BlockFile->AddBlock(nested.BlockFile);
          open.push_back(nested);
          break;
        }
        case 4:
          if (open.empty()) return BlockFile;
          open.pop_back();
          break;
        default:
          break;
      }
    }
    return BlockFile;
  }
};

Ref<TBlockFile> ParseBlockText(StringView text, StringView rootName, std::string& errors) {
  String plain;
  if (text.size() >= 4 && text[0] == u'%' && text[1] == u'%') {
    plain = UnscrambleBlockText(text.substr(2));
    text = plain;
  }
  TokenStream stream(text);
  Parser parser;
  parser.errors = &errors;
  return parser.Parse(rootName, stream);
}

}  // namespace legacy

namespace {

// Recursive: the fuzzer's inputs are short enough.
bool SameTree(const TBlockFile& a, const TBlockFile& b) {
  if (a.MyType != b.MyType || a.name != b.name || a.Value != b.Value || a.typ != b.typ ||
      a.SubFiles.size() != b.SubFiles.size())
    return false;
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
  std::string oldErrors;
  Ref<TBlockFile> oldRoot = legacy::ParseBlockText(text, u"fuzz", oldErrors);
  Ref<TBlockFile> newRoot;
  const std::string newErrors = Printed(text, newRoot);
  if (oldErrors != newErrors || !SameTree(*oldRoot, *newRoot)) std::abort();

  const std::vector<TToken> tokens = TokenCreator::CreateTokens(text);
  legacy::TokenStream stream(text);
  size_t i = 0;
  while (!stream.AtEnd()) {
    const legacy::Token t = stream.Take();
    if (i >= tokens.size() || tokens[i].T != t.T || tokens[i].MyType != t.MyType || tokens[i].Line != t.Line ||
        tokens[i].Char != t.Char)
      std::abort();
    ++i;
  }
  if (i != tokens.size()) std::abort();
  return 0;
}
