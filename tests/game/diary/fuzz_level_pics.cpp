// Random bytes as the diary's pictures file: reading never crashes, always gives the hundred
// pictures, and every picture it keeps is within the board's size and the palette.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/diary/LevelPics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int kPalette = 12;
  const LevelPicsRead read = ReadLevelPics(std::string_view(reinterpret_cast<const char*>(data), size), kPalette);
  if (read.pictures.size() != kLevelPicsCount) std::abort();
  for (const LevelPicture& pic : read.pictures) {
    if (pic.rows == 0 && pic.cols == 0 && pic.cells.empty()) continue;
    if (pic.rows < 1 || pic.rows > kLevelPicMaxSide || pic.cols < 1 || pic.cols > kLevelPicMaxSide) std::abort();
    if (pic.cells.size() != static_cast<size_t>(pic.rows) * static_cast<size_t>(pic.cols)) std::abort();
    for (int v : pic.cells)
      if (v < 0 || v > kPalette) std::abort();
  }
  return 0;
}
