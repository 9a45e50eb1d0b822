// The checker reads ".ml" text and judges it: any text gives problems or a verdict, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "levels/LevelCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  levels::Level level;
  std::vector<std::string> problems;
  if (levels::ParseLevelFile(text, level, problems)) levels::CheckLevel(level, 16);
  return 0;
}
