#pragma once
// Block files: the nested text format every screen, game object, setting, profile and level is
// kept in. Names compare without regard to case; "::" joins the names of a path.
#include <array>
#include <cstdint>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Rtti.h"
#include "platform/String.h"

namespace platform {
class Stream;
}
namespace blockfile_internal {
struct Lexer;
}

// The cyclic key of scrambled ("%%") block files: our own seven values, the same for reading and
// writing. They are small so that most 8-bit characters still fit in a byte once scrambled.
struct BlockScrambleKey {
  static constexpr std::array<int32_t, 7> k = {5, 11, 2, 17, 8, 3, 13};
};

// Value types of an entry.
enum : int { BLOCK_STRING = 0, BLOCK_INT = 1, BLOCK_FLOAT = 2, BLOCK_RAW = 3 };

// An entry's values and their types in one allocation: 8-bit while every character fits in a
// byte, 16-bit from the first one that does not. Read like a list of String; each read makes its
// String, so loops over many values read them through views instead.
class BlockValues {
public:
  // One value as it is stored: 8-bit or 16-bit characters.
  struct View {
    const void* chars;
    size_t size;
    bool wide;
    char16_t operator[](size_t i) const {
      return wide ? static_cast<const char16_t*>(chars)[i] : static_cast<const unsigned char*>(chars)[i];
    }
  };
  // A value to store: a view into a text, 16-bit or 8-bit.
  template <typename C>
  struct BasicSource {
    const C* chars;
    size_t size;
    int type;
  };
  using Source = BasicSource<char16_t>;
  using ByteSource = BasicSource<unsigned char>;

  class const_iterator {
  public:
    using value_type = String;
    using reference = String;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::input_iterator_tag;
    const_iterator(const BlockValues* values, size_t index) : values_(values), index_(index) {}
    String operator*() const { return (*values_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return index_ == o.index_; }
    bool operator!=(const const_iterator& o) const { return index_ != o.index_; }

  private:
    const BlockValues* values_;
    size_t index_;
  };
  using iterator = const_iterator;
  using value_type = String;

  // Carves the values of one reading from large chunks, so that a file's values cost a few
  // allocations rather than one each; a chunk is freed with the last value in it.
  class Arena {
  public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena();
    // Room of that size in the current chunk, or nullptr when it is too large for one.
    void* Take(size_t bytes);

  private:
    char* chunk_ = nullptr;
    size_t used_ = 0;
  };

  BlockValues() = default;
  BlockValues(const BlockValues& o);
  BlockValues& operator=(const BlockValues& o);
  BlockValues(BlockValues&& o) noexcept : rep_(o.rep_) { o.rep_ = nullptr; }
  BlockValues& operator=(BlockValues&& o) noexcept;
  ~BlockValues();

  size_t size() const { return rep_ ? rep_->count : 0; }
  bool empty() const { return size() == 0; }
  // Throws the array-index fault outside the list.
  String operator[](size_t index) const;
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }
  bool operator==(const BlockValues& o) const;
  bool operator==(const std::vector<String>& o) const;

  View Text(size_t index) const;
  int Type(size_t index) const;
  // Every character of every value.
  size_t Chars() const;
  // The list becomes exactly these values, stored in the arena when one is given.
  void Assign(const Source* values, size_t count, Arena* arena = nullptr);
  void Assign(const ByteSource* values, size_t count, Arena* arena = nullptr);
  // Grows the list to index + 1 when it is shorter (gaps hold "" of type 0), then stores the value.
  void Set(size_t index, StringView value, int type);
  void SetType(size_t index, int type);
  // Cut to n values, or grown with "" of type 0.
  void Resize(size_t n);

private:
  // Followed by uint32_t ends[capacity], int32_t types[capacity] and the characters.
  struct Rep {
    uint32_t count;
    uint32_t capacity;
    uint32_t chars;
    uint32_t charCapacity;
    uint16_t wide;
    uint16_t pooled;  // carved from an arena's chunk
  };
  static uint32_t* Ends(Rep* rep) { return reinterpret_cast<uint32_t*>(rep + 1); }
  static int32_t* Types(Rep* rep) { return reinterpret_cast<int32_t*>(Ends(rep) + rep->capacity); }
  static char* CharsOf(Rep* rep) { return reinterpret_cast<char*>(Types(rep) + rep->capacity); }
  template <typename C>
  void AssignFrom(const BasicSource<C>* values, size_t count, Arena* arena);
  static Rep* Make(size_t capacity, size_t charCapacity, bool wide, Arena* arena = nullptr);
  static void Free(Rep* rep);
  static size_t Bytes(const Rep* rep);
  size_t Begin(size_t index) const { return index == 0 ? 0 : Ends(rep_)[index - 1]; }
  // A new block of that room holding the first count values, the one at index replaced.
  void Rebuild(size_t count, size_t capacity, size_t charCapacity, bool wide, size_t index, StringView value,
               int type);
  Rep* rep_ = nullptr;
};

// The types of a node's values, read like a list of int.
class BlockTypes {
public:
  explicit BlockTypes(const BlockValues& values) : values_(values) {}
  BlockTypes(const BlockTypes&) = delete;
  BlockTypes& operator=(const BlockTypes&) = delete;
  size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  int operator[](size_t index) const { return values_.Type(index); }
  bool operator==(const std::vector<int>& o) const;

private:
  const BlockValues& values_;
};

// One node of a block-file tree: a named block with ordered children, or a named entry with
// typed values.
class TBlockFile : public Object {
  QT_CLASS(TBlockFile);
  TBlockFile() = default;
  ~TBlockFile() override;
  // Nodes come from a pool: a file holds hundreds of thousands of them.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  int MyType = 0;  // 0 block, 1 entry
  std::vector<Ref<TBlockFile>> SubFiles;
  String name;
  BlockValues Value;
  BlockTypes typ{Value};

  // Binary dump of the node; nothing reads it back.
  void SaveData(platform::Stream& stream) const;
  int isABlock() const { return Value.empty() ? 1 : 0; }
  int isIndex(int index) const;
  // First child of that name (blocks and entries alike), or Null.
  Ref<TBlockFile> isBlock(StringView childName) const;
  // Like isBlock, but a missing child gives a new, detached, nameless block.
  Ref<TBlockFile> GetBlock(StringView childName) const;
  Ref<TBlockFile> GetBlockNO_NEW(StringView childName) const { return isBlock(childName); }
  String GetString(int index) const;
  float GetFloat(int index) const;
  int GetInt(int index) const;
  int GetBool(int index) const;
  void AddBlock(Ref<TBlockFile> child);
  void AddEntry(StringView value, int index, int type);
  void Resize(int n);
  int GetSize() const { return static_cast<int>(Value.size()); }
  // The node as block-file text, each line starting with the indent.
  String ToString2(StringView indent) const;
};

// One token of a block-file text; tokens are held by value in their stream.
class TToken {
public:
  int Char = 0;  // column of the first character
  int Line = 0;  // 1-based
  String T;
  // 0 text, 1 entry name, 2 block name, 3 "{", 4 "}", 5 end of entry, 6 "=", 7 quote, 8 comma
  int MyType = 0;

  // The value type the token's text reads as (BLOCK_STRING ... BLOCK_RAW).
  int GetEntryType() const;
  // Classifies this token and, for "{" and "=", the token before it.
  void FindType(TToken* previous);
  String ToString() const;
};

// The tokens of one text, made as the parser takes them. A token is handed out only once the
// one after it exists, since that one may still change its kind.
class TTokenStream {
public:
  explicit TTokenStream(StringView text);
  ~TTokenStream();
  TTokenStream(TTokenStream&&) noexcept;
  TTokenStream& operator=(TTokenStream&&) noexcept;
  bool AtEnd();
  // Valid until the next call on the stream.
  const TToken& Peek();
  TToken Take();

private:
  friend class TBlockParser;
  std::unique_ptr<blockfile_internal::Lexer> lexer_;
  TToken peeked_;
};

// The block-file tokenizer; its state is class-level and serves one text at a time.
class TokenCreator {
public:
  static void Init(StringView text);
  static void AddToken(TToken token);
  static void AddText();
  static void AddSpecialToken(StringView text);
  static void AddQuote();
  static void AddChar(char16_t c);
  static void AddLine();
  static std::vector<TToken> CreateTokens(StringView text);
  static TToken CreateToken(StringView text, int column, int line);
};

// Fills one block from a token stream; nested blocks get parsers of their own.
class TBlockParser : public Object {
  QT_CLASS(TBlockParser);
  TBlockParser();
  Ref<TBlockFile> BlockFile;

  // Prints "ERROR (Line l Char c): message!" to standard output.
  static void ParseError(const TToken& token, StringView message);
  // Reads one entry named by the name (stored in lower case) into this parser's block.
  void AddEntry(StringView entryName, TTokenStream& tokens);
  // Appends a nested block (named in upper case) and gives the parser that fills it.
  Ref<TBlockParser> AddBlock(StringView blockName);
  // Fills this parser's block, named by the name in upper case, from the stream.
  Ref<TBlockFile> Parse(StringView blockName, TTokenStream& tokens);
};

// Parses block-file text (unscrambling a "%%" text) into a root named by rootName in upper case.
// A text with parse errors, or one that ends inside a block, is also reported as an error that
// names rootName (the file's path, for a file).
Ref<TBlockFile> ParseBlockText(StringView text, StringView rootName);
// Every parse error printed so far; a reader compares it before and after a parse.
int BlockParseErrorCount();
// Parses the 8-bit bytes of a block file that needs no decoding: no byte-order mark and not
// scrambled, where every byte is the character of that code.
Ref<TBlockFile> ParseBlockBytes(std::string_view bytes, StringView rootName);
// Reads and parses a file; a file that cannot be read gives the missing-file warning and an empty
// root.
Ref<TBlockFile> LoadBlockFile(StringView path);
// Writes the root's children to the path held in the root's name, through a temporary file.
// Characters the 8-bit file cannot hold are replaced, with a warning. False when writing failed.
bool SaveBlockFile(const Ref<TBlockFile>& root, bool scrambled = false);
// The bytes SaveBlockFile writes: the root's children as text, behind "%%" and scrambled when
// asked; replaced counts the characters replaced. out keeps its room, so a buffer used again
// grows only for a larger file.
void BlockFileBytes(const TBlockFile& root, std::string& out, bool scrambled = false, int* replaced = nullptr);
// The text SaveBlockFile writes, before scrambling; replaced counts the characters replaced.
String BlockFileText(const TBlockFile& root, int* replaced = nullptr);

Ref<TBlockFile> CreateBlock(StringView blockName, const Ref<TBlockFile>& parent = nullptr);
Ref<TBlockFile> CreateBlockEntry(const Ref<TBlockFile>& parent, StringView entryName);

void BlockSetString(const Ref<TBlockFile>& node, StringView entryName, StringView value, int index = 0,
                    bool forceNew = false);
void BlockSetInt(const Ref<TBlockFile>& node, StringView entryName, int value, int index = 0,
                 bool forceNew = false);
void BlockSetFloat(const Ref<TBlockFile>& node, StringView entryName, float value, int index = 0,
                   bool forceNew = false);
void BlockSetBool(const Ref<TBlockFile>& node, StringView entryName, bool value, int index = 0,
                  bool forceNew = false);
String BlockGetString(const Ref<TBlockFile>& node, StringView path, int index = 0);
int BlockGetInt(const Ref<TBlockFile>& node, StringView path, int index = 0);
float BlockGetFloat(const Ref<TBlockFile>& node, StringView path, int index = 0);
int BlockGetBool(const Ref<TBlockFile>& node, StringView path, int index = 0);

// Never Null: a missing step gives a detached empty node.
Ref<TBlockFile> GetBlockByPath(const Ref<TBlockFile>& node, StringView path);
// Null as soon as a step is missing.
Ref<TBlockFile> GetBlockByPathNoNew(const Ref<TBlockFile>& node, StringView path);
int BlockExists(const Ref<TBlockFile>& node, StringView path);
int BlockHasChild(const Ref<TBlockFile>& node, StringView childName);
std::vector<Ref<TBlockFile>> GetChildBlocks(const Ref<TBlockFile>& node, StringView blockName);
std::vector<Ref<TBlockFile>> GetAllChildBlocks(const Ref<TBlockFile>& node);
// Every entry child when the name is empty.
std::vector<Ref<TBlockFile>> GetChildEntries(const Ref<TBlockFile>& node, StringView entryName);
// Head and, when the path has a "::", the rest.
std::vector<String> SplitBlockPath(StringView path);

String ScrambleBlockText(StringView text);
String UnscrambleBlockText(StringView text);
