// Builds the diary's pictures "Diary/LevelPics.dat" from the level sources, so that every picture
// is its level's solution.
//   MakeLevelPics <output file> <source file>...
// One record per level, stages 1 to 20 and levels 1 to 5 in order: rows, cols, then the cells' palette
// numbers row by row, all 32-bit little-endian. A level missing from the sources fails the build.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "levels/LevelModel.h"

namespace {

constexpr int kStages = 20;
constexpr int kLevelsPerStage = 5;

void PutInt(std::string& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: MakeLevelPics <output> <source>...\n");
    return 2;
  }
  std::vector<std::string> problems;
  std::map<std::string, levels::Level> byName;
  for (int i = 2; i < argc; ++i)
    for (levels::Level& level : levels::ReadLevelSources(argv[i], problems)) byName[level.name] = std::move(level);
  std::string bytes;
  for (int stage = 1; stage <= kStages; ++stage) {
    for (int n = 1; n <= kLevelsPerStage; ++n) {
      const std::string name = "Level-" + std::to_string(stage) + "-" + std::to_string(n);
      const auto found = byName.find(name);
      if (found == byName.end()) {
        problems.push_back(name + ": missing");
        continue;
      }
      const levels::Level& level = found->second;
      PutInt(bytes, level.rows);
      PutInt(bytes, level.cols);
      for (int v : level.cells) PutInt(bytes, v);
    }
  }
  for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  if (!problems.empty()) return 1;
  std::ofstream out(argv[1], std::ios::binary);
  out << bytes;
  if (!out) {
    std::fprintf(stderr, "%s: cannot write\n", argv[1]);
    return 1;
  }
  return 0;
}
