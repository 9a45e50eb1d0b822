/*
 * Decodes the picture file by moving one offset forward through its records, testing each size and
 * the bytes left before any cell is read. The result has its full length from the start, so a
 * failure only leaves the later entries empty.
 */
#include "game/diary/LevelPics.h"

#include <string>


namespace {

bool ReadInt(std::string_view bytes, size_t& at, int32_t& out) {
  if (bytes.size() - at < 4) return false;
  // Going through unsigned char keeps a byte above 127 from being sign-extended: 0xFF gives 255,
  // not a value that fills the upper bits.
  const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  out = static_cast<int32_t>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
  at += 4;
  return true;
}

String RecordText(int k) {
  return u"record " + platform::IntToString(k + 1) + u" (level " + platform::IntToString(k / 5 + 1) + u"-" +
         platform::IntToString(k % 5 + 1) + u")";
}

}  // namespace

LevelPicsRead ReadLevelPics(std::string_view bytes, int paletteCount) {
  LevelPicsRead result;
  result.pictures.resize(kLevelPicsCount);
  size_t at = 0;
  for (int k = 0; k < kLevelPicsCount; ++k) {
    int32_t rows = 0, cols = 0;
    if (!ReadInt(bytes, at, rows) || !ReadInt(bytes, at, cols)) {
      result.problem = RecordText(k) + u": the file ends before it";
      return result;
    }
    if (rows < 1 || rows > kLevelPicMaxSide || cols < 1 || cols > kLevelPicMaxSide) {
      result.problem = RecordText(k) + u": " + platform::IntToString(rows) + u" x " + platform::IntToString(cols) +
                       u" is outside 1 to " + platform::IntToString(kLevelPicMaxSide);
      return result;
    }
    const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    // The test comes before the cells are allocated. A 2 x 3 record needs 24 bytes; with 23 left
    // the division gives 5 and the record is refused.
    if ((bytes.size() - at) / 4 < count) {
      result.problem = RecordText(k) + u": the file ends inside it";
      return result;
    }
    LevelPicture pic;
    pic.rows = rows;
    pic.cols = cols;
    pic.cells.resize(count);
    for (size_t i = 0; i < count; ++i) {
      int32_t v = 0;
      ReadInt(bytes, at, v);
      if (v < 0 || v > paletteCount) {
        result.problem = RecordText(k) + u": colour " + platform::IntToString(v) + u" is not in the palette of " +
                         platform::IntToString(paletteCount);
        return result;
      }
      pic.cells[i] = v;
    }
    // Stored only after its last cell passed, so a record broken halfway leaves no partial
    // picture.
    result.pictures[static_cast<size_t>(k)] = std::move(pic);
  }
  return result;
}

