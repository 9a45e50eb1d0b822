/*
 * Holds a list of strings, each with an int type, in one memory block: a Rep header, an end offset
 * and a type for each value, and the characters back to back. Characters take one byte each until
 * a value needs two, and then the whole list is wide. Assign measures its values and fills a block
 * of exact size, which may be carved from an Arena chunk; Set and Resize work in place when the
 * room and width allow and otherwise go through Rebuild. A block records whether it is pooled, and
 * Free uses that to give it back to its chunk or to the heap.
 */
#include "engine/core/datafiles/BlockFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "platform/Fault.h"

namespace {

// True when a character lies above 0xFF: 0x00E9 still fits one byte, 0x0141 does not. The high
// bytes are gathered over the whole text without an early exit.
bool AnyWide(const char16_t* chars, size_t size) {
  char16_t bits = 0;
  for (size_t i = 0; i < size; ++i) bits |= static_cast<char16_t>(chars[i] & 0xFF00);
  return bits != 0;
}

// A narrow copy drops the high byte, so the caller must have chosen wide with AnyWide first. The
// size test also keeps a null pointer of an empty text away from memcpy.
void CopyChars(char* to, bool wide, const char16_t* from, size_t size) {
  if (size == 0) return;
  if (wide) {
    std::memcpy(to, from, size * sizeof(char16_t));
  } else {
    auto* out = reinterpret_cast<unsigned char*>(to);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<unsigned char>(from[i]);
  }
}

// Byte text never needs two bytes. This overload lets AssignFrom treat both kinds of source alike.
bool AnyWide(const unsigned char*, size_t) { return false; }

void CopyChars(char* to, bool wide, const unsigned char* from, size_t size) {
  if (size == 0) return;
  if (wide) {
    auto* out = reinterpret_cast<char16_t*>(to);
    for (size_t i = 0; i < size; ++i) out[i] = from[i];
  } else {
    std::memcpy(to, from, size);
  }
}

void CopyView(char* to, bool wide, const BlockValues::View& from) {
  if (from.size == 0) return;
  if (from.wide == wide) {
    std::memcpy(to, from.chars, from.size * (wide ? 2 : 1));
  } else {
    // Only ever widened: a narrow list never takes a wide value.
    auto* out = reinterpret_cast<char16_t*>(to);
    const auto* in = static_cast<const unsigned char*>(from.chars);
    for (size_t i = 0; i < from.size; ++i) out[i] = in[i];
  }
}

// Counts and offsets are stored in 32 bits. A larger number throws here instead of being cut to a
// small one that would give too short a block.
uint32_t Checked(size_t n) {
  if (n > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  return static_cast<uint32_t>(n);
}

}  // namespace

namespace {

// Chunks are aligned to their size, so a value finds its chunk's count from its own address.
constexpr size_t kChunkSize = size_t{1} << 18;
// Sits at the start of each chunk. The arena's own share keeps the chunk from being released while
// it is still being carved, even when all its values are gone.
struct ChunkHeader {
  size_t live;  // values in the chunk, and one for the arena while it carves from it
};
// The header size rounded up to a multiple of 8, so that the first value is aligned like those
// after it.
constexpr size_t kChunkStart = (sizeof(ChunkHeader) + 7) & ~size_t{7};

// A few emptied chunks are kept for the next reading on the thread rather than handed back to
// the system, which would hand them out again as fresh pages to fault in.
constexpr size_t kKeptChunks = 64;
struct KeptChunks {
  char* chunks[kKeptChunks];
  size_t count = 0;
  bool closed = false;  // the thread is ending: values freed from now on free their chunks
  ~KeptChunks() {
    closed = true;
    while (count > 0) ::operator delete(chunks[--count], std::align_val_t{kChunkSize});
  }
};
thread_local KeptChunks t_kept;

// A kept chunk comes back with its old contents, so the caller has to set the live count.
char* NewChunk() {
  if (t_kept.count > 0) return t_kept.chunks[--t_kept.count];
  return static_cast<char*>(::operator new(kChunkSize, std::align_val_t{kChunkSize}));
}

// Gives up one share, and with the last one keeps or frees the chunk. The count is a plain
// integer, so shares of one chunk must not be released on two threads at once. A kept chunk joins
// the list of the thread that released it last.
void ReleaseChunk(char* chunk) {
  auto* header = reinterpret_cast<ChunkHeader*>(chunk);
  if (--header->live != 0) return;
  if (!t_kept.closed && t_kept.count < kKeptChunks) {
    t_kept.chunks[t_kept.count++] = chunk;
  } else {
    ::operator delete(chunk, std::align_val_t{kChunkSize});
  }
}

}  // namespace

// Gives up only the arena's share. Values carved from the chunk may outlive the arena, and the
// last of them releases the chunk.
BlockValues::Arena::~Arena() {
  if (chunk_) ReleaseChunk(chunk_);
}

// Hands out room from the current chunk in steps of 8 bytes: 21 bytes take 24. Requests above
// 16384 bytes, a sixteenth of a chunk, return null and Make turns to the heap, which limits the
// room lost at a chunk's end.
void* BlockValues::Arena::Take(size_t bytes) {
  bytes = (bytes + 7) & ~size_t{7};
  if (bytes > kChunkSize / 16) return nullptr;
  if (!chunk_ || used_ + bytes > kChunkSize) {
    if (chunk_) ReleaseChunk(chunk_);
    // Cleared before NewChunk, which may throw; otherwise the destructor would release the old
    // chunk a second time.
    chunk_ = nullptr;
    char* chunk = NewChunk();
    reinterpret_cast<ChunkHeader*>(chunk)->live = 1;
    chunk_ = chunk;
    used_ = kChunkStart;
  }
  ++reinterpret_cast<ChunkHeader*>(chunk_)->live;
  void* room = chunk_ + used_;
  used_ += bytes;
  return room;
}

// The header is built first because Bytes reads the capacities and width from it. Count and chars
// start at 0 and the arrays are left unset, so the caller has to fill them and then set both.
BlockValues::Rep* BlockValues::Make(size_t capacity, size_t charCapacity, bool wide, Arena* arena) {
  Rep header{0, Checked(capacity), 0, Checked(charCapacity), uint16_t{wide}, 0};
  const size_t bytes = Bytes(&header);
  void* room = arena ? arena->Take(bytes) : nullptr;
  if (room) {
    header.pooled = 1;
  } else {
    room = ::operator new(bytes);
  }
  auto* rep = static_cast<Rep*>(room);
  *rep = header;
  return rep;
}

void BlockValues::Free(Rep* rep) {
  if (!rep) return;
  if (rep->pooled) {
    // Clearing the low 18 bits of the address gives the chunk: 0x40118 becomes 0x40000.
    ReleaseChunk(reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(rep) & ~(kChunkSize - 1)));
  } else {
    ::operator delete(rep);
  }
}

// Eight bytes for each value of capacity, plus one or two for each character: 3 values and 10 wide
// characters take 24 + 20 bytes after the header. Widening to size_t first keeps the products from
// overflowing 32 bits.
size_t BlockValues::Bytes(const Rep* rep) {
  return sizeof(Rep) + size_t{rep->capacity} * (sizeof(uint32_t) + sizeof(int32_t)) +
         size_t{rep->charCapacity} * (rep->wide ? 2 : 1);
}

BlockValues::BlockValues(const BlockValues& o) {
  if (!o.rep_) return;
  const size_t bytes = Bytes(o.rep_);
  rep_ = static_cast<Rep*>(::operator new(bytes));
  std::memcpy(static_cast<void*>(rep_), o.rep_, bytes);
  // The copied header may say pooled, but this block came from the heap; left set, Free would look
  // for a chunk that is not there.
  rep_->pooled = 0;
}

// The copy is complete before the old block is freed, so a failed allocation leaves this list as
// it was.
BlockValues& BlockValues::operator=(const BlockValues& o) {
  if (this != &o) *this = BlockValues(o);
  return *this;
}

BlockValues& BlockValues::operator=(BlockValues&& o) noexcept {
  if (this != &o) {
    Free(rep_);
    rep_ = o.rep_;
    o.rep_ = nullptr;
  }
  return *this;
}

BlockValues::~BlockValues() { Free(rep_); }

// The view points into the block and is good only until the list is changed or destroyed. With
// "ab", "" and "cde" the ends are 2, 2 and 5, so index 2 begins at 2 and has size 3.
BlockValues::View BlockValues::Text(size_t index) const {
  if (index >= size()) platform::ThrowArrayIndex();
  const size_t begin = Begin(index);
  const bool wide = rep_->wide != 0;
  return View{CharsOf(rep_) + begin * (wide ? 2 : 1), Ends(rep_)[index] - begin, wide};
}

int BlockValues::Type(size_t index) const {
  if (index >= size()) platform::ThrowArrayIndex();
  return Types(rep_)[index];
}

size_t BlockValues::Chars() const { return rep_ ? rep_->chars : 0; }

String BlockValues::operator[](size_t index) const {
  const View v = Text(index);
  if (v.wide) return String(static_cast<const char16_t*>(v.chars), v.size);
  String out(v.size, u'\0');
  const auto* in = static_cast<const unsigned char*>(v.chars);
  for (size_t i = 0; i < v.size; ++i) out[i] = in[i];
  return out;
}

namespace {

// Compares by character, not by bytes, because one view may be narrow and the other wide.
bool SameText(const BlockValues::View& a, const BlockValues::View& b) {
  if (a.size != b.size) return false;
  for (size_t i = 0; i < a.size; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

// Only the texts count; lists that differ in their types alone are equal.
bool BlockValues::operator==(const BlockValues& o) const {
  if (size() != o.size()) return false;
  for (size_t i = 0; i < size(); ++i)
    if (!SameText(Text(i), o.Text(i))) return false;
  return true;
}

bool BlockValues::operator==(const std::vector<String>& o) const {
  if (size() != o.size()) return false;
  for (size_t i = 0; i < size(); ++i)
    if (!SameText(Text(i), View{o[i].data(), o[i].size(), true})) return false;
  return true;
}

bool BlockTypes::operator==(const std::vector<int>& o) const {
  if (size() != o.size()) return false;
  for (size_t i = 0; i < size(); ++i)
    if ((*this)[i] != o[i]) return false;
  return true;
}

void BlockValues::Assign(const Source* values, size_t count, Arena* arena) { AssignFrom(values, count, arena); }

void BlockValues::Assign(const ByteSource* values, size_t count, Arena* arena) {
  AssignFrom(values, count, arena);
}

// The old block is freed first, so the sources must not point into this list. One pass finds the
// total length and the width, a second copies. If Make throws, the list is left empty.
template <typename C>
void BlockValues::AssignFrom(const BasicSource<C>* values, size_t count, Arena* arena) {
  Free(rep_);
  rep_ = nullptr;
  if (count == 0) return;
  size_t chars = 0;
  bool wide = false;
  for (size_t i = 0; i < count; ++i) {
    chars += values[i].size;
    wide = wide || AnyWide(values[i].chars, values[i].size);
  }
  Rep* rep = Make(count, chars, wide, arena);
  uint32_t* ends = Ends(rep);
  int32_t* types = Types(rep);
  char* out = CharsOf(rep);
  const size_t unit = wide ? 2 : 1;
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    CopyChars(out + at * unit, wide, values[i].chars, values[i].size);
    at += values[i].size;
    ends[i] = static_cast<uint32_t>(at);
    types[i] = values[i].type;
  }
  rep->count = static_cast<uint32_t>(count);
  rep->chars = static_cast<uint32_t>(at);
  rep_ = rep;
}

// Builds a new block of count values: the one at index is the given value, other old ones are
// carried over, and new places become empty strings.
void BlockValues::Rebuild(size_t count, size_t capacity, size_t charCapacity, bool wide, size_t index,
                          StringView value, int type) {
  Rep* rep = Make(capacity, charCapacity, wide);
  uint32_t* ends = Ends(rep);
  int32_t* types = Types(rep);
  char* out = CharsOf(rep);
  const size_t unit = wide ? 2 : 1;
  const size_t old = size();
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i == index) {
      CopyChars(out + at * unit, wide, value.data(), value.size());
      at += value.size();
      types[i] = type;
    } else if (i < old) {
      const View v = Text(i);
      CopyView(out + at * unit, wide, v);
      at += v.size;
      types[i] = Types(rep_)[i];
    } else {
      types[i] = BLOCK_STRING;
    }
    ends[i] = static_cast<uint32_t>(at);
  }
  rep->count = static_cast<uint32_t>(count);
  rep->chars = static_cast<uint32_t>(at);
  // Freed last, since the loop reads the old values and the given value may itself be a view into
  // them.
  Free(rep_);
  rep_ = rep;
}

void BlockValues::Set(size_t index, StringView value, int type) {
  const size_t old = size();
  const bool valueWide = AnyWide(value.data(), value.size());
  // Width only grows: a wide list stays wide even when its last wide value is replaced.
  const bool wide = valueWide || (rep_ && rep_->wide);
  if (index < old) {
    const size_t begin = Begin(index);
    // With equal length and width no offset moves, so the characters are overwritten where they
    // are.
    if (Ends(rep_)[index] - begin == value.size() && wide == (rep_->wide != 0)) {
      CopyChars(CharsOf(rep_) + begin * (wide ? 2 : 1), wide, value.data(), value.size());
      Types(rep_)[index] = type;
      return;
    }
    // The new total: 10 characters with a value of 3 replaced by one of 5 make 12.
    const size_t chars = rep_->chars - (Ends(rep_)[index] - begin) + value.size();
    Rebuild(old, rep_->capacity, chars, wide, index, value, type);
    return;
  }
  const size_t chars = Chars() + value.size();
  if (rep_ && index < rep_->capacity && chars <= rep_->charCapacity && wide == (rep_->wide != 0)) {
    // Appended in place; the gaps before it are empty.
    uint32_t* ends = Ends(rep_);
    int32_t* types = Types(rep_);
    for (size_t i = old; i < index; ++i) {
      ends[i] = rep_->chars;
      types[i] = BLOCK_STRING;
    }
    CopyChars(CharsOf(rep_) + rep_->chars * (wide ? 2 : 1), wide, value.data(), value.size());
    // Raised only now, because the gaps and the copy above use the old total as their position.
    rep_->chars = static_cast<uint32_t>(chars);
    ends[index] = rep_->chars;
    types[index] = type;
    rep_->count = static_cast<uint32_t>(index + 1);
    return;
  }
  // Values set one index after another grow the room by doubling.
  size_t capacity = index + 1, charCapacity = chars;
  // With room for 4 values, index 4 needs 5 and gets 8. Room that suffices keeps its size, as when
  // only the width changes.
  if (rep_) {
    const size_t room = rep_->capacity, charRoom = rep_->charCapacity;
    capacity = capacity > room ? std::max(capacity, 2 * room) : room;
    charCapacity = chars > charRoom ? std::max(chars, 2 * charRoom) : charRoom;
  }
  Rebuild(index + 1, capacity, charCapacity, wide, index, value, type);
}

void BlockValues::SetType(size_t index, int type) {
  if (index >= size()) platform::ThrowArrayIndex();
  Types(rep_)[index] = type;
}

void BlockValues::Resize(size_t n) {
  const size_t old = size();
  if (n == old) return;
  if (n < old) {
    rep_->count = static_cast<uint32_t>(n);
    // Cuts off the dropped values' characters too, so that the next append writes over them. The
    // block keeps its room.
    rep_->chars = static_cast<uint32_t>(Begin(n));
    return;
  }
  if (rep_ && n <= rep_->capacity) {
    for (size_t i = old; i < n; ++i) {
      Ends(rep_)[i] = rep_->chars;
      Types(rep_)[i] = BLOCK_STRING;
    }
    rep_->count = static_cast<uint32_t>(n);
    return;
  }
  // The largest size_t matches no index, so no value is replaced and the new places are filled
  // with empty strings.
  Rebuild(n, n, Chars(), rep_ && rep_->wide, std::numeric_limits<size_t>::max(), StringView(), BLOCK_STRING);
}
