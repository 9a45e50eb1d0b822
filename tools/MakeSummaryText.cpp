// Builds the summary pop-up's text file from the titles kept beside the level sources.
//   MakeSummaryText <output file> <file of the lines after the titles> <source file>...
// Line (stage x 5 + level - 5) is the title of that level, for stages 1 to 20; the other file's
// lines follow from line 101. A level without a title, or one missing, fails the build.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "levels/LevelModel.h"

namespace {

constexpr int kStages = 20;
constexpr int kLevelsPerStage = 5;

std::string LevelName(int stage, int level) {
  return "Level-" + std::to_string(stage) + "-" + std::to_string(level);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: MakeSummaryText <output> <following lines> <source>...\n");
    return 2;
  }
  std::vector<std::string> problems;
  std::map<std::string, std::string> titles;
  for (int i = 3; i < argc; ++i)
    for (const levels::Level& level : levels::ReadLevelSources(argv[i], problems))
      titles[level.name] = level.title;
  std::string text;
  for (int stage = 1; stage <= kStages; ++stage) {
    for (int level = 1; level <= kLevelsPerStage; ++level) {
      const std::string name = LevelName(stage, level);
      const auto found = titles.find(name);
      if (found == titles.end() || found->second.empty()) {
        problems.push_back(name + ": no title");
        continue;
      }
      text += found->second + "\n";
    }
  }
  std::string following;
  if (!levels::ReadWholeFile(argv[2], following)) problems.push_back(std::string(argv[2]) + ": unreadable");
  for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  if (!problems.empty()) return 1;
  text += following;
  if (!text.empty() && text.back() != '\n') text += "\n";
  const std::string out = argv[1];
  const std::string temporary = out + ".part";
  {
    std::ofstream file(temporary, std::ios::binary);
    file << text;
    if (!file.flush()) {
      std::fprintf(stderr, "%s: cannot be written\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot be written\n", out.c_str());
    return 1;
  }
  std::printf("MakeSummaryText: %d titles\n", kStages * kLevelsPerStage);
  return 0;
}
