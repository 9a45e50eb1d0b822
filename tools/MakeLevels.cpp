// Builds the shipped level files from their readable sources.
//   MakeLevels <palette RGBS.txt> <folder to write the ".ml" files into> <source file>...
// Each level gets the largest tile size at which it and its clues fit the board's room, centred
// there unless its source places it, and is checked before anything is written: one unsound level
// fails the build.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "levels/BoardLayout.h"
#include "levels/LevelCheck.h"

namespace {

bool Fits(levels::Level& level) {
  if (!level.placed) levels::CentreOnScreen(level);
  const levels::Extent e = levels::BoardExtent(level);
  return e.left >= levels::kAreaLeft && e.top >= levels::kAreaTop && e.right <= levels::kAreaRight &&
         e.bottom <= levels::kAreaBottom;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: MakeLevels <RGBS.txt> <output folder> <source>...\n");
    return 2;
  }
  std::string paletteText;
  const int paletteCount = levels::ReadWholeFile(argv[1], paletteText) ? levels::PaletteCount(paletteText) : -1;
  if (paletteCount <= 0) {
    std::fprintf(stderr, "%s: no palette\n", argv[1]);
    return 1;
  }
  std::vector<std::string> problems;
  std::vector<levels::Level> all;
  for (int i = 3; i < argc; ++i)
    for (levels::Level& level : levels::ReadLevelSources(argv[i], problems)) all.push_back(std::move(level));
  std::set<std::string> names;
  for (levels::Level& level : all) {
    if (!names.insert(level.name).second) problems.push_back(level.name + ": defined twice");
    level.tileSize = levels::kTileSizes - 1;
    while (level.tileSize > 0) {
      level.numberSize = levels::NumberSizeFor(level.tileSize);
      if (level.rows <= levels::kMaxLine && level.cols <= levels::kMaxLine && Fits(level)) break;
      --level.tileSize;
    }
    level.numberSize = levels::NumberSizeFor(level.tileSize);
    if (!level.placed) levels::CentreOnScreen(level);
    for (const std::string& p : levels::CheckLevel(level, paletteCount))
      problems.push_back(level.name + " (" + level.title + "): " + p);
  }
  for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  if (!problems.empty()) return 1;
  const std::filesystem::path out = argv[2];
  std::filesystem::create_directories(out);
  for (const levels::Level& level : all) {
    const std::string text = levels::LevelFileText(level);
    const std::filesystem::path file = out / (level.name + ".ml");
    std::ofstream(file, std::ios::binary) << text;
  }
  std::printf("MakeLevels: %zu levels\n", all.size());
  return 0;
}
