#include "engine/core/datafiles/BlockFile.h"

#include "engine/core/datafiles/BlockReader.h"

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <span>
#include <string_view>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "platform/Fault.h"
#include "platform/Files.h"
#include "platform/Stream.h"

using platform::S;

namespace {

// Calls f with a 16-bit view of the value; a short 8-bit value is widened on the stack.
template <typename F>
decltype(auto) WithText(const BlockValues& values, size_t index, F f) {
  const BlockValues::View v = values.Text(index);
  if (v.wide) return f(StringView(static_cast<const char16_t*>(v.chars), v.size));
  char16_t buffer[64];
  if (v.size <= std::size(buffer)) {
    const auto* in = static_cast<const unsigned char*>(v.chars);
    for (size_t i = 0; i < v.size; ++i) buffer[i] = in[i];
    return f(StringView(buffer, v.size));
  }
  const String text = values[index];
  return f(StringView(text));
}

std::string Latin1Bytes(StringView text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i] & 0xFF);
  return out;
}

// The writer appends to the file's bytes (std::string), or to a String for ToString2, whose
// indent may hold any character. Every character the writer puts itself is below 256.
void Put(std::string& out, char16_t c) { out.push_back(static_cast<char>(c)); }
void Put(String& out, char16_t c) { out.push_back(c); }
void PutAll(std::string& out, std::span<const unsigned char> s) {
  out.append(reinterpret_cast<const char*>(s.data()), s.size());
}
void PutAll(std::string& out, std::span<const char16_t> s) {
  const size_t at = out.size();
  out.resize(at + s.size());
  for (size_t i = 0; i < s.size(); ++i) out[at + i] = static_cast<char>(s[i]);
}
void PutAll(String& out, std::span<const unsigned char> s) {
  const size_t at = out.size();
  out.resize(at + s.size());
  for (size_t i = 0; i < s.size(); ++i) out[at + i] = s[i];
}
void PutAll(String& out, std::span<const char16_t> s) { out.append(s.data(), s.size()); }
template <typename Out>
void PutAscii(Out& out, std::string_view text) {
  PutAll(out, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}
void PutIndent(std::string& out, const std::string& indent) { out.append(indent); }
void PutIndent(String& out, const String& indent) { out.append(indent); }

// Calls f with a 16-bit view of the text; a short 8-bit text is widened on the stack.
template <typename F>
decltype(auto) WithWide(std::span<const char16_t> text, F f) {
  return f(StringView(text.data(), text.size()));
}
template <typename F>
decltype(auto) WithWide(std::span<const unsigned char> text, F f) {
  char16_t buffer[64];
  if (text.size() <= std::size(buffer)) {
    for (size_t i = 0; i < text.size(); ++i) buffer[i] = text[i];
    return f(StringView(buffer, text.size()));
  }
  const String wide(text.begin(), text.end());
  return f(StringView(wide));
}

// Each text is first scanned for a character the writer must replace; most have none and are
// copied whole.
template <typename C, typename NeedsReplacing>
bool CopiesWhole(std::span<const C> text, NeedsReplacing needsReplacing) {
  for (C c : text)
    if (needsReplacing(c)) return false;
  return true;
}

// What an 8-bit block file can hold of a raw value: codes above 255 become "?".
template <typename Out, typename C>
void AppendStorable(Out& out, std::span<const C> text, int& replaced) {
  if (CopiesWhole(text, [](char16_t c) { return c > 0xFF; })) {
    PutAll(out, text);
    return;
  }
  for (char16_t c : text) {
    if (c > 0xFF) {
      c = u'?';
      ++replaced;
    }
    Put(out, c);
  }
}

// A quoted value has no escapes: a quote or a line break inside it would end it early, and a
// value that is exactly ";", "," or "}" reads as that separator, so those are replaced.
template <typename Out, typename C>
void AppendQuoted(Out& out, std::span<const C> text, int& replaced) {
  Put(out, u'"');
  if (CopiesWhole(text, [](char16_t c) { return c > 0xFF || c == u'"' || c == u'\n'; })) {
    PutAll(out, text);
  } else {
    for (char16_t c : text) {
      if (c > 0xFF) {
        c = u'?';
        ++replaced;
      } else if (c == u'"') {
        c = u'\'';
        ++replaced;
      } else if (c == u'\n') {
        c = u' ';
        ++replaced;
      }
      Put(out, c);
    }
  }
  if (text.size() == 1 && (text[0] == u';' || text[0] == u',' || text[0] == u'}')) {
    Put(out, u' ');
    ++replaced;
  }
  Put(out, u'"');
}

// A name is one token: separators, quotes and line breaks inside it, or no name at all, would
// change what the file reads as.
template <typename Out>
void AppendName(Out& out, StringView name, int& replaced) {
  if (name.empty()) {
    ++replaced;
    Put(out, u'_');
    return;
  }
  auto needsReplacing = [](char16_t c) {
    return c > 0xFF || c == u'"' || c == u'\n' || blockfile_internal::IsSeparator(c);
  };
  const std::span<const char16_t> chars(name.data(), name.size());
  if (CopiesWhole(chars, needsReplacing)) {
    PutAll(out, chars);
    return;
  }
  for (char16_t c : name) {
    if (needsReplacing(c)) {
      c = c > 0xFF ? u'?' : u'_';
      ++replaced;
    }
    Put(out, c);
  }
}

// An integer text that reads back as itself: no sign but "-", no leading zero, no "-0", and too
// short to wrap.
template <typename C>
bool WritesAsItStands(std::span<const C> value) {
  const size_t first = !value.empty() && value[0] == u'-' ? 1 : 0;
  const size_t digits = value.size() - first;
  if (digits == 0 || digits > 9 || (value[first] == u'0' && (digits > 1 || first == 1))) return false;
  for (size_t i = first; i < value.size(); ++i)
    if (value[i] < u'0' || value[i] > u'9') return false;
  return true;
}

// The number a float value's text reads as, like ToFloat reads it. Most are plain decimals
// ("-12.5"), which ToFloat hands whole to from_chars; those are read straight from their
// characters.
template <typename C>
float FloatOf(std::span<const C> value) {
  char ascii[32];
  if (value.size() <= sizeof ascii) {
    bool digit = false, point = false;
    size_t i = 0;
    for (; i < value.size(); ++i) {
      const C c = value[i];
      if (c >= u'0' && c <= u'9') {
        digit = true;
      } else if (c == u'.' && !point) {
        point = true;
      } else if (!(c == u'-' && i == 0)) {
        break;
      }
      ascii[i] = static_cast<char>(c);
    }
    double number = 0;
    if (i == value.size() && digit) {
      const auto r = std::from_chars(ascii, ascii + i, number, std::chars_format::general);
      if (r.ec == std::errc() && r.ptr == ascii + i) return static_cast<float>(number);
    }
  }
  return WithWide(value, [](StringView v) { return platform::ToFloat(v); });
}

// Numbers are written as IntToString and FloatToString write them, without a text in between.
template <typename Out, typename C>
void AppendValue(Out& out, std::span<const C> value, int type, int& replaced) {
  switch (type) {
    case BLOCK_INT: {
      if (WritesAsItStands(value)) {
        PutAll(out, value);
        break;
      }
      char digits[16];
      const int32_t number = WithWide(value, [](StringView v) { return platform::ToInt(v); });
      const auto r = std::to_chars(digits, digits + sizeof digits, number);
      PutAscii(out, std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
      break;
    }
    case BLOCK_FLOAT: {
      char digits[platform::kFloatChars];
      const float number = FloatOf(value);
      PutAscii(out, std::string_view(digits, platform::FloatToChars(number, digits)));
      break;
    }
    case BLOCK_RAW:
      AppendStorable(out, value, replaced);
      break;
    default:
      AppendQuoted(out, value, replaced);
      break;
  }
}

template <typename Out>
void AppendEntry(const TBlockFile& node, const Out& indent, Out& out, int& replaced) {
  if (node.Value.empty()) return;
  PutIndent(out, indent);
  AppendName(out, node.name, replaced);
  PutAscii(out, " = ");
  for (size_t i = 0; i < node.Value.size(); ++i) {
    if (i > 0) PutAscii(out, ", ");
    const BlockValues::View v = node.Value.Text(i);
    const int type = node.Value.Type(i);
    if (v.wide) {
      AppendValue(out, std::span(static_cast<const char16_t*>(v.chars), v.size), type, replaced);
    } else {
      AppendValue(out, std::span(static_cast<const unsigned char*>(v.chars), v.size), type, replaced);
    }
  }
  Put(out, u'\n');
}

// The node's text, walked with a stack of its open blocks rather than by recursion, so no tree
// is too deep to write.
template <typename Out>
void AppendNode(const TBlockFile& top, Out& indent, Out& out, int& replaced) {
  if (top.MyType == 1) {
    AppendEntry(top, indent, out, replaced);
    return;
  }
  struct Open {
    const TBlockFile* block;
    size_t next;
  };
  std::vector<Open> open;
  auto enter = [&](const TBlockFile& block) {
    PutIndent(out, indent);
    AppendName(out, block.name, replaced);
    PutAscii(out, "{\n");
    Put(indent, u'\t');
    open.push_back({&block, 0});
  };
  enter(top);
  while (!open.empty()) {
    Open& o = open.back();
    if (o.next == o.block->SubFiles.size()) {
      indent.pop_back();
      PutIndent(out, indent);
      PutAscii(out, "}\n");
      open.pop_back();
      continue;
    }
    const auto& children = o.block->SubFiles;
    // The nodes are far apart in memory; the next ones are fetched while this one is written.
    if (o.next + 2 < children.size()) __builtin_prefetch(children[o.next + 2].Get());
    const TBlockFile* child = children[o.next++].Get();
    if (!child) continue;
    if (child->MyType == 1) {
      AppendEntry(*child, indent, out, replaced);
    } else {
      enter(*child);
    }
  }
}

// About the length of a tree's text, so the writer's text grows only once.
size_t EstimatedText(const TBlockFile& root) {
  size_t n = 0;
  std::vector<std::pair<const TBlockFile*, size_t>> pending = {{&root, 0}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    n += 2 * depth + node->name.size() + 6 + node->Value.Chars() + 4 * node->Value.size();
    for (const auto& child : node->SubFiles)
      if (child) pending.push_back({child.Get(), depth + 1});
  }
  return n;
}

// The root's children as block-file text, appended to the bytes.
void AppendPlainText(const TBlockFile& root, std::string& out, int& replaced) {
  const size_t base = out.size();
  std::string indent;
  for (const auto& child : root.SubFiles)
    if (child) AppendNode(*child, indent, out, replaced);
  out += '\n';
  // A plain text that begins with "%%" would be read as scrambled.
  if (out.size() - base >= 4 && out[base] == '%' && out[base + 1] == '%') {
    out[base] = '_';
    ++replaced;
  }
}

void WriteLatin1(platform::Stream& stream, StringView text) { stream.WriteBytes(Latin1Bytes(text)); }

// The tokenizer's state over one text: the tokens made and not yet taken, the text being
// collected, the in-quote flag, the column and the line.
struct TokenizerState {
  std::deque<TToken> tokens;
  String current;
  bool inQuote = false;
  int column = 0;
  int line = 1;

  void Init();
  // Keeps a token that is not blank (a line break is kept) and classifies it against the last one.
  void AddToken(TToken token);
  // Makes a token of the text collected so far.
  void AddText();
  void AddSpecialToken(StringView text);
  void AddQuote();
  void AddChar(char16_t c);
  void AddLine();
};

// The tokenizer's class-level state.
TokenizerState& Tok() {
  static TokenizerState state;
  return state;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TBlockFile

namespace {

// The registry reads and writes values and types by index, as for a list field; Item says what one
// index holds (a value's text or its type) and how it is read and written.
template <typename Item>
class IndexedAccess final : public platform::rtti::FieldAccess {
public:
  platform::Value Get(const Object&) const override { return platform::Value(); }
  bool Set(Object&, const platform::Value&) const override { return false; }
  int Length(const Object& obj) const override {
    return static_cast<int>(platform::rtti::Self<TBlockFile>(obj).Value.size());
  }
  platform::Value GetAt(const Object& obj, int index) const override {
    const BlockValues& values = platform::rtti::Self<TBlockFile>(obj).Value;
    if (index < 0) platform::ThrowArrayIndex();
    return platform::rtti::ValueTraits<typename Item::Type>::Box(Item::Read(values, static_cast<size_t>(index)));
  }
  bool SetAt(Object& obj, int index, const platform::Value& v) const override {
    BlockValues& values = platform::rtti::Self<TBlockFile>(obj).Value;
    if (index < 0 || static_cast<size_t>(index) >= values.size()) platform::ThrowArrayIndex();
    typename Item::Type item{};
    if (!platform::rtti::ValueTraits<typename Item::Type>::Unbox(v, item)) return false;
    Item::Write(values, static_cast<size_t>(index), item);
    return true;
  }
};

struct ValueText {
  using Type = String;
  static String Read(const BlockValues& values, size_t i) { return values[i]; }
  static void Write(BlockValues& values, size_t i, const String& text) { values.Set(i, text, values.Type(i)); }
};

struct ValueType {
  using Type = int;
  static int Read(const BlockValues& values, size_t i) { return values.Type(i); }
  static void Write(BlockValues& values, size_t i, int type) { values.SetType(i, type); }
};

}  // namespace

QT_REGISTER_CLASS(TBlockFile, Object) {
  c.Field("SubFiles", &TBlockFile::SubFiles);
  c.Field("MyType", &TBlockFile::MyType);
  c.Field("name", &TBlockFile::name);
  c.Field("Value", platform::FieldKind::String, true, "String", std::make_unique<IndexedAccess<ValueText>>());
  c.Field("typ", platform::FieldKind::Int, true, "Int", std::make_unique<IndexedAccess<ValueType>>());
  c.Method("isABlock", &TBlockFile::isABlock);
  c.Method("isIndex", &TBlockFile::isIndex);
  c.Method("isBlock", [](TBlockFile& self, const String& n) { return self.isBlock(n); });
  c.Method("GetBlock", [](TBlockFile& self, const String& n) { return self.GetBlock(n); });
  c.Method("GetBlockNO_NEW", [](TBlockFile& self, const String& n) { return self.GetBlockNO_NEW(n); });
  c.Method("GetString", &TBlockFile::GetString);
  c.Method("GetFloat", &TBlockFile::GetFloat);
  c.Method("GetInt", &TBlockFile::GetInt);
  c.Method("GetBool", &TBlockFile::GetBool);
  c.Method("AddBlock", &TBlockFile::AddBlock);
  c.Method("AddEntry", [](TBlockFile& self, const String& v, int i, int t) { self.AddEntry(v, i, t); });
  c.Method("Resize", &TBlockFile::Resize);
  c.Method("GetSize", &TBlockFile::GetSize);
  c.Method("ToString2", [](TBlockFile& self, const String& indent) { return self.ToString2(indent); });
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define QT_BLOCK_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QT_BLOCK_POOL 0
#endif
#endif
#ifndef QT_BLOCK_POOL
#define QT_BLOCK_POOL 1
#endif

#if QT_BLOCK_POOL
// Fixed-size slots carved from large slabs, with one free list per thread. A node freed on
// another thread than the one that made it joins that thread's list. Slabs are kept for the
// program's life (listed here, so they stay reachable); the sanitizer build skips the pool so
// that every node is checked.
struct FreeSlot {
  FreeSlot* next;
};
constexpr size_t kSlotSize = (sizeof(TBlockFile) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                             alignof(std::max_align_t);
constexpr size_t kSlotsPerSlab = 4096;
thread_local FreeSlot* t_freeSlots = nullptr;

struct SlabList {
  std::mutex mutex;
  std::vector<void*> slabs;
};
SlabList& Slabs() {
  static SlabList* list = new SlabList;  // never destroyed: nodes may outlive static destruction
  return *list;
}

void AddSlab() {
  char* slab = static_cast<char*>(::operator new(kSlotSize * kSlotsPerSlab));
  {
    std::lock_guard<std::mutex> lock(Slabs().mutex);
    Slabs().slabs.push_back(slab);
  }
  for (size_t i = kSlotsPerSlab; i-- > 0;) {
    auto* slot = reinterpret_cast<FreeSlot*>(slab + i * kSlotSize);
    slot->next = t_freeSlots;
    t_freeSlots = slot;
  }
}
#endif

}  // namespace

void* TBlockFile::operator new(size_t size) {
#if QT_BLOCK_POOL
  if (size == sizeof(TBlockFile)) {
    if (!t_freeSlots) AddSlab();
    FreeSlot* slot = t_freeSlots;
    t_freeSlots = slot->next;
    return slot;
  }
#endif
  return ::operator new(size);
}

void TBlockFile::operator delete(void* p, size_t size) {
#if QT_BLOCK_POOL
  if (size == sizeof(TBlockFile)) {
    auto* slot = static_cast<FreeSlot*>(p);
    slot->next = t_freeSlots;
    t_freeSlots = slot;
    return;
  }
#endif
  static_cast<void>(size);
  ::operator delete(p);
}

namespace {
thread_local int t_releaseDepth = 0;
}  // namespace

TBlockFile::~TBlockFile() {
  // Shallow trees are released by the children's own destructors; below a few levels the rest is
  // released one level at a time, so a deep tree's depth never reaches the stack.
  if (t_releaseDepth < 32) {
    ++t_releaseDepth;
    SubFiles.clear();
    --t_releaseDepth;
    return;
  }
  std::vector<Ref<TBlockFile>> pending = std::move(SubFiles);
  while (!pending.empty()) {
    Ref<TBlockFile> node = std::move(pending.back());
    pending.pop_back();
    if (node && node->RefCount() == 1) {
      for (auto& child : node->SubFiles) pending.push_back(std::move(child));
      node->SubFiles.clear();
    }
  }
}

void TBlockFile::SaveData(platform::Stream& stream) const {
  WriteLatin1(stream, name);
  stream.WriteInt(MyType);
  if (MyType == 0) {
    for (const auto& child : SubFiles)
      if (child) child->SaveData(stream);
  } else {
    for (size_t i = 0; i < Value.size(); ++i) {
      stream.WriteInt(Value.Type(i));
      WriteLatin1(stream, Value[i]);
      stream.WriteInt(-514);
    }
  }
  WriteLatin1(stream, u"#}#");
}

int TBlockFile::isIndex(int index) const { return index < GetSize() ? 1 : 0; }

Ref<TBlockFile> TBlockFile::isBlock(StringView childName) const {
  for (const auto& child : SubFiles)
    if (child && platform::EqualsNoCase(child->name, childName)) return child;
  return nullptr;
}

Ref<TBlockFile> TBlockFile::GetBlock(StringView childName) const {
  Ref<TBlockFile> found = isBlock(childName);
  return found ? found : New<TBlockFile>();
}

// The getters' index: "" or 0 past the end; below 0 it is the array-index fault.
String TBlockFile::GetString(int index) const {
  if (index > GetSize() - 1) return String();
  if (index < 0) platform::ThrowArrayIndex();
  return Value[static_cast<size_t>(index)];
}

float TBlockFile::GetFloat(int index) const {
  if (index > GetSize() - 1) return 0.0f;
  if (index < 0) platform::ThrowArrayIndex();
  return WithText(Value, static_cast<size_t>(index), [](StringView v) { return platform::ToFloat(v); });
}

int TBlockFile::GetInt(int index) const {
  if (index > GetSize() - 1) return 0;
  if (index < 0) platform::ThrowArrayIndex();
  return WithText(Value, static_cast<size_t>(index), [](StringView v) { return platform::ToInt(v); });
}

int TBlockFile::GetBool(int index) const {
  if (index > GetSize() - 1) return 0;
  if (index < 0) platform::ThrowArrayIndex();
  const String v = WithText(Value, static_cast<size_t>(index),
                            [](StringView t) { return platform::ToUpper(platform::Trim(t)); });
  if (v == u"TRUE") return 1;
  if (v == u"FALSE") return 0;
  return platform::ToInt(v);
}

void TBlockFile::AddBlock(Ref<TBlockFile> child) { SubFiles.push_back(std::move(child)); }

void TBlockFile::AddEntry(StringView value, int index, int type) {
  if (index < 0) platform::ThrowArrayIndex();
  Value.Set(static_cast<size_t>(index), value, type);
}

void TBlockFile::Resize(int n) {
  if (n < 0) platform::ThrowArrayIndex();
  Value.Resize(static_cast<size_t>(n));
}

String TBlockFile::ToString2(StringView indent) const {
  String out;
  String ind(indent);
  int replaced = 0;
  AppendNode(*this, ind, out, replaced);
  return out;
}

// ---------------------------------------------------------------------------------------------
// TToken

int TToken::GetEntryType() const { return blockfile_internal::EntryType(T); }

void TToken::FindType(TToken* previous) {
  const blockfile_internal::TokenKinds kinds = blockfile_internal::KindsOf(T.data(), T.size());
  if (kinds.own != 0) MyType = kinds.own;
  if (kinds.previous != 0 && previous) previous->MyType = kinds.previous;
}

String TToken::ToString() const {
  return S("<LINE ") + platform::IntToString(Line) + S(" CHAR ") + platform::IntToString(Char) +
         S(" TYPE = ") + platform::IntToString(MyType) + S(" > ") + T;
}

// ---------------------------------------------------------------------------------------------
// The tokenizer

void TokenizerState::Init() {
  tokens.clear();
  current.clear();
  inQuote = false;
  // The first character goes through the same rules as every other one; starting one column
  // early keeps it at column 1.
  column = 0;
  line = 1;
}

void TokenizerState::AddToken(TToken token) {
  if (!blockfile_internal::IsKeptToken(token.T.data(), token.T.size())) return;
  TToken* last = tokens.empty() ? nullptr : &tokens.back();
  tokens.push_back(std::move(token));
  if (last) tokens.back().FindType(last);
}

void TokenizerState::AddText() {
  if (current.empty()) return;
  const int length = static_cast<int>(current.size());
  TToken token = TokenCreator::CreateToken(current, column - length + 1, line);
  current.clear();
  AddToken(std::move(token));
}

void TokenizerState::AddSpecialToken(StringView text) {
  AddText();
  ++column;
  AddToken(TokenCreator::CreateToken(text, column, line));
  ++column;
}

void TokenizerState::AddQuote() {
  AddText();
  ++column;
  AddToken(TokenCreator::CreateToken(u"\"", column, line));
  inQuote = !inQuote;
}

void TokenizerState::AddChar(char16_t c) {
  current += c;
  ++column;
}

void TokenizerState::AddLine() {
  AddText();
  ++column;
  AddToken(TokenCreator::CreateToken(u"\n", column, line));
  ++line;
  column = 1;
}

TTokenStream::TTokenStream(StringView text) : lexer_(std::make_unique<blockfile_internal::Lexer>(text)) {}
TTokenStream::~TTokenStream() = default;
TTokenStream::TTokenStream(TTokenStream&&) noexcept = default;
TTokenStream& TTokenStream::operator=(TTokenStream&&) noexcept = default;

bool TTokenStream::AtEnd() { return lexer_->AtEnd(); }

const TToken& TTokenStream::Peek() {
  peeked_ = blockfile_internal::LexToken(lexer_->Peek()).ToToken();
  return peeked_;
}

TToken TTokenStream::Take() { return blockfile_internal::LexToken(lexer_->Take()).ToToken(); }

void TokenCreator::Init(StringView) { Tok().Init(); }
void TokenCreator::AddToken(TToken token) { Tok().AddToken(std::move(token)); }
void TokenCreator::AddText() { Tok().AddText(); }
void TokenCreator::AddSpecialToken(StringView text) { Tok().AddSpecialToken(text); }
void TokenCreator::AddQuote() { Tok().AddQuote(); }
void TokenCreator::AddChar(char16_t c) { Tok().AddChar(c); }
void TokenCreator::AddLine() { Tok().AddLine(); }

std::vector<TToken> TokenCreator::CreateTokens(StringView text) {
  std::vector<TToken> out;
  blockfile_internal::Lexer lexer(text);
  while (!lexer.AtEnd()) out.push_back(blockfile_internal::LexToken(lexer.Take()).ToToken());
  return out;
}

TToken TokenCreator::CreateToken(StringView text, int column, int line) {
  TToken token;
  token.T = String(text);
  token.Char = column;
  token.Line = line;
  return token;
}

// ---------------------------------------------------------------------------------------------
// TBlockParser

QT_REGISTER_CLASS(TBlockParser, Object) { c.Field("BlockFile", &TBlockParser::BlockFile); }

TBlockParser::TBlockParser() : BlockFile(New<TBlockFile>()) {}

void TBlockParser::ParseError(const TToken& token, StringView message) {
  blockfile_internal::PrintError(token.Line, token.Char, message);
}

void TBlockParser::AddEntry(StringView entryName, TTokenStream& tokens) {
  blockfile_internal::TreeBuilder(*BlockFile).Entry(entryName, *tokens.lexer_);
}

Ref<TBlockParser> TBlockParser::AddBlock(StringView blockName) {
  Ref<TBlockParser> nested = New<TBlockParser>();
  nested->BlockFile->name = platform::ToUpper(blockName);
  BlockFile->AddBlock(nested->BlockFile);
  return nested;
}

Ref<TBlockFile> TBlockParser::Parse(StringView blockName, TTokenStream& tokens) {
  BlockFile->name = platform::ToUpper(blockName);
  blockfile_internal::TreeBuilder(*BlockFile).Blocks(*tokens.lexer_);
  return BlockFile;
}

// ---------------------------------------------------------------------------------------------
// Module functions

namespace {

// The printed parse errors give a line but not the file: one report more names it.
void ReportParseProblems(StringView file, int errors, const String& unclosed) {
  if (errors > 0)
    AppError(S("Block file '") + String(file) + S("' has ") + platform::IntToString(errors) +
             S(errors == 1 ? " parse error" : " parse errors") + S("; what could be read is used!"));
  if (!unclosed.empty())
    AppError(S("Block file '") + String(file) + S("' ends inside the block '") + unclosed + S("'; is it cut short?"));
}

}  // namespace

Ref<TBlockFile> ParseBlockText(StringView text, StringView rootName) {
  String plain;
  if (text.size() >= 4 && text[0] == u'%' && text[1] == u'%') {
    plain = UnscrambleBlockText(text.substr(2));
    text = plain;
  }
  Ref<TBlockFile> root = New<TBlockFile>();
  root->name = platform::ToUpper(rootName);
  const int errors = blockfile_internal::ParseErrorCount();
  blockfile_internal::Lexer lexer(text);
  blockfile_internal::TreeBuilder builder(*root);
  builder.Blocks(lexer);
  ReportParseProblems(rootName, blockfile_internal::ParseErrorCount() - errors, builder.Unclosed());
  return root;
}

Ref<TBlockFile> ParseBlockBytes(std::string_view bytes, StringView rootName) {
  Ref<TBlockFile> root = New<TBlockFile>();
  root->name = platform::ToUpper(rootName);
  const int errors = blockfile_internal::ParseErrorCount();
  blockfile_internal::ByteLexer lexer(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  blockfile_internal::TreeBuilder builder(*root);
  builder.Blocks(lexer);
  ReportParseProblems(rootName, blockfile_internal::ParseErrorCount() - errors, builder.Unclosed());
  return root;
}

int BlockParseErrorCount() { return blockfile_internal::ParseErrorCount(); }

namespace {

// Bytes that decode as themselves: no byte-order mark, and not scrambled.
bool ReadsAsItStands(std::string_view b) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return false;
  if (b.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) return false;
  return !(b.size() >= 4 && b[0] == '%' && b[1] == '%');
}

}  // namespace

Ref<TBlockFile> LoadBlockFile(StringView path) {
  const String resolved = ResolvedPath(path);
  std::string bytes;
  if (!platform::ReadFileBytes(resolved, bytes)) {
    WarningFileNotFound(resolved, u"");
    return CreateBlock(platform::ToUpper(resolved));
  }
  // Most files are read from their bytes as they stand, without a 16-bit copy of the text.
  if (ReadsAsItStands(bytes)) return ParseBlockBytes(bytes, resolved);
  return ParseBlockText(platform::DecodeText(bytes), resolved);
}

void BlockFileBytes(const TBlockFile& root, std::string& out, bool scrambled, int* replaced) {
  out.clear();
  int count = 0;
  if (scrambled) out += "%%";
  AppendPlainText(root, out, count);
  if (scrambled) {
    // A scrambled code above 255 would not survive the 8-bit file.
    const auto& k = BlockScrambleKey::k;
    size_t key = 0;
    for (size_t i = 2; i < out.size(); ++i) {
      uint32_t code = static_cast<unsigned char>(out[i]) + static_cast<uint32_t>(k[key]);
      if (code > 0xFF) {
        code = u'?' + static_cast<uint32_t>(k[key]);
        ++count;
      }
      out[i] = static_cast<char>(code);
      if (++key == k.size()) key = 0;
    }
  }
  // Bytes that begin like a byte-order mark would be read as another encoding.
  auto byte = [&](size_t i) { return i < out.size() ? static_cast<unsigned char>(out[i]) : 0u; };
  if ((byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) || (byte(0) == 0xFF && byte(1) == 0xFE) ||
      (byte(0) == 0xFE && byte(1) == 0xFF)) {
    out[0] = '?';
    ++count;
  }
  if (replaced) *replaced = count;
}

String BlockFileText(const TBlockFile& root, int* replaced) {
  std::string bytes;
  bytes.reserve(EstimatedText(root) + 1);
  int count = 0;
  AppendPlainText(root, bytes, count);
  if (replaced) *replaced = count;
  String text(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<unsigned char>(bytes[i]);
  return text;
}

bool SaveBlockFile(const Ref<TBlockFile>& root, bool scrambled) {
  // The bytes are made in a buffer kept for the thread's next save, so that a save grows it only
  // when the file is larger than any before.
  thread_local std::string bytes;
  int replaced = 0;
  BlockFileBytes(*root, bytes, scrambled, &replaced);
  if (replaced > 0)
    AppWarning(S("Block file '") + root->name + S("' can't hold ") + platform::IntToString(replaced) +
               S(" of its characters; they were replaced."));
  return platform::WriteFileAtomic(root->name, bytes);
}

Ref<TBlockFile> CreateBlock(StringView blockName, const Ref<TBlockFile>& parent) {
  Ref<TBlockFile> node = New<TBlockFile>();
  node->name = String(blockName);
  if (parent) parent->AddBlock(node);
  return node;
}

Ref<TBlockFile> CreateBlockEntry(const Ref<TBlockFile>& parent, StringView entryName) {
  Ref<TBlockFile> node = CreateBlock(entryName, parent);
  node->MyType = 1;
  return node;
}

namespace {

void BlockSet(const Ref<TBlockFile>& node, StringView entryName, StringView value, int type, int index,
              bool forceNew) {
  Ref<TBlockFile> target = forceNew ? nullptr : node->isBlock(entryName);
  if (!target) target = CreateBlock(entryName, node);
  target->MyType = 1;
  target->AddEntry(value, index, type);
}

}  // namespace

void BlockSetString(const Ref<TBlockFile>& node, StringView entryName, StringView value, int index,
                    bool forceNew) {
  BlockSet(node, entryName, value, BLOCK_STRING, index, forceNew);
}

void BlockSetInt(const Ref<TBlockFile>& node, StringView entryName, int value, int index, bool forceNew) {
  BlockSet(node, entryName, platform::IntToString(value), BLOCK_INT, index, forceNew);
}

void BlockSetFloat(const Ref<TBlockFile>& node, StringView entryName, float value, int index, bool forceNew) {
  BlockSet(node, entryName, platform::FloatToString(value), BLOCK_FLOAT, index, forceNew);
}

void BlockSetBool(const Ref<TBlockFile>& node, StringView entryName, bool value, int index, bool forceNew) {
  BlockSet(node, entryName, value ? u"true" : u"false", BLOCK_RAW, index, forceNew);
}

String BlockGetString(const Ref<TBlockFile>& node, StringView path, int index) {
  Ref<TBlockFile> found = GetBlockByPathNoNew(node, path);
  return found ? found->GetString(index) : String();
}

int BlockGetInt(const Ref<TBlockFile>& node, StringView path, int index) {
  Ref<TBlockFile> found = GetBlockByPathNoNew(node, path);
  return found ? found->GetInt(index) : 0;
}

float BlockGetFloat(const Ref<TBlockFile>& node, StringView path, int index) {
  Ref<TBlockFile> found = GetBlockByPathNoNew(node, path);
  return found ? found->GetFloat(index) : 0.0f;
}

int BlockGetBool(const Ref<TBlockFile>& node, StringView path, int index) {
  Ref<TBlockFile> found = GetBlockByPathNoNew(node, path);
  return found ? found->GetBool(index) : 0;
}

std::vector<String> SplitBlockPath(StringView path) {
  if (path.size() < 2) return {String(path)};
  String head(1, path[0]);
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] != u':') {
      head += path[i];
    } else if (path[i - 1] == u':') {
      return {head, String(path.substr(i + 1))};
    }
  }
  return {head};
}

namespace {

template <typename Step>
Ref<TBlockFile> WalkPath(Ref<TBlockFile> node, StringView path, Step step) {
  String rest(path);
  while (true) {
    std::vector<String> parts = SplitBlockPath(rest);
    node = step(node, platform::Trim(parts[0]));
    if (!node) return nullptr;
    rest = parts.size() > 1 ? platform::Trim(parts[1]) : String();
    if (rest.empty()) return node;
  }
}

}  // namespace

Ref<TBlockFile> GetBlockByPath(const Ref<TBlockFile>& node, StringView path) {
  return WalkPath(node, path, [](const Ref<TBlockFile>& n, StringView head) { return n->GetBlock(head); });
}

Ref<TBlockFile> GetBlockByPathNoNew(const Ref<TBlockFile>& node, StringView path) {
  return WalkPath(node, path, [](const Ref<TBlockFile>& n, StringView head) { return n->GetBlockNO_NEW(head); });
}

int BlockExists(const Ref<TBlockFile>& node, StringView path) { return GetBlockByPathNoNew(node, path) ? 1 : 0; }

int BlockHasChild(const Ref<TBlockFile>& node, StringView childName) { return node->isBlock(childName) ? 1 : 0; }

std::vector<Ref<TBlockFile>> GetChildBlocks(const Ref<TBlockFile>& node, StringView blockName) {
  std::vector<Ref<TBlockFile>> out;
  for (const auto& child : node->SubFiles)
    if (child && child->MyType == 0 && platform::EqualsNoCase(child->name, blockName)) out.push_back(child);
  return out;
}

std::vector<Ref<TBlockFile>> GetAllChildBlocks(const Ref<TBlockFile>& node) {
  std::vector<Ref<TBlockFile>> out;
  for (const auto& child : node->SubFiles)
    if (child && child->MyType == 0) out.push_back(child);
  return out;
}

std::vector<Ref<TBlockFile>> GetChildEntries(const Ref<TBlockFile>& node, StringView entryName) {
  std::vector<Ref<TBlockFile>> out;
  for (const auto& child : node->SubFiles)
    if (child && child->MyType == 1 && (entryName.empty() || platform::EqualsNoCase(child->name, entryName)))
      out.push_back(child);
  return out;
}

String ScrambleBlockText(StringView text) {
  const auto& k = BlockScrambleKey::k;
  String out(text);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<uint32_t>(out[i]) + static_cast<uint32_t>(k[i % k.size()]));
  return out;
}

String UnscrambleBlockText(StringView text) {
  const auto& k = BlockScrambleKey::k;
  String out(text);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<uint32_t>(out[i]) - static_cast<uint32_t>(k[i % k.size()]));
  return out;
}
