// Checks shipped level files: each must be solvable by line logic alone (row and column
// deductions per colour layer), so it has exactly one solution, and its board and clues must fit
// the board's room on the screen at the level's sizes.
//   LevelChecker [--palette RGBS.txt] [--count N] <file.ml or folder>...
// Prints one line per problem; exits 1 when any level fails or, with --count, when the number of
// levels checked is not N.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "levels/LevelCheck.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  int paletteCount = -1;
  long expected = -1;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--palette" || arg == "--count") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--count") {
        expected = std::stol(value);
        continue;
      }
      std::string text;
      paletteCount = levels::ReadWholeFile(value, text) ? levels::PaletteCount(text) : -1;
      if (paletteCount <= 0) {
        std::fprintf(stderr, "%s: no palette\n", value.c_str());
        return 1;
      }
    } else if (fs::is_directory(arg)) {
      for (const fs::directory_entry& e : fs::directory_iterator(arg))
        if (e.is_regular_file() && e.path().extension() == ".ml") files.push_back(e.path().string());
    } else {
      files.push_back(arg);
    }
  }
  std::sort(files.begin(), files.end());
  int failed = 0;
  for (const std::string& file : files) {
    std::string text;
    std::vector<std::string> problems;
    levels::Level level;
    if (!levels::ReadWholeFile(file, text)) problems.push_back("cannot be read");
    else if (levels::ParseLevelFile(text, level, problems)) problems = levels::CheckLevel(level, paletteCount);
    for (const std::string& p : problems) std::printf("%s: %s\n", file.c_str(), p.c_str());
    if (!problems.empty()) ++failed;
  }
  std::printf("LevelChecker: %zu levels, %d failed\n", files.size(), failed);
  if (expected >= 0 && static_cast<long>(files.size()) != expected) {
    std::printf("LevelChecker: expected %ld levels\n", expected);
    return 1;
  }
  return failed == 0 && !files.empty() ? 0 : 1;
}
