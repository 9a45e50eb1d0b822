#pragma once
// "Diary/LevelPics.dat": the hundred diary pictures, one record per level in level order, each a
// row count, a column count and rows x cols palette numbers row by row (0 = empty), all 32-bit
// little-endian signed integers. The file comes from outside the program, so every size is checked
// against the board's limit and the bytes left before anything is made of it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/String.h"

inline constexpr int kLevelPicsCount = 100;
// The board's largest side.
inline constexpr int kLevelPicMaxSide = 25;

// One level's picture; an empty one (0 x 0) stands for a record that could not be read.
struct LevelPicture {
  int rows = 0, cols = 0;
  std::vector<int> cells;  // rows x cols palette numbers, 0 = empty

  int At(int r, int c) const { return cells[static_cast<size_t>(r) * cols + c]; }
};

// The result of reading the file: always kLevelPicsCount pictures. Reading stops at the first
// broken record (a size outside 1..25, fewer bytes than the record needs, a colour outside
// 0..paletteCount); that record and the ones after it stay empty and problem says what and where.
struct LevelPicsRead {
  std::vector<LevelPicture> pictures;
  String problem;  // empty when all hundred records were read
};
LevelPicsRead ReadLevelPics(std::string_view bytes, int paletteCount);

