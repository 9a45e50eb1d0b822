// Draws the board's pictures: tiles, covered cells, dots, crosses and the hovered tile's tool icons
// in the seven tile sizes, the light and dark clue numbers 0 to 25 in the six number sizes, the
// crosses over done clues and the bands behind hovered clue lines. Each family is one SVG template
// of data/MainGame/BoardArt with "{NAME}" holes; this fills them in and renders every picture with
// rsvg-convert (the one the build found, given by its path).
//   MakeBoardArt <rsvg-convert> <template folder> <folder for the filled-in SVGs> <DataFolder>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "levels/BoardLayout.h"
#include "levels/LevelModel.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Job {
  std::string svg, png;
};

std::string Fill(std::string text, const std::map<std::string, std::string>& holes) {
  for (const auto& [name, value] : holes) {
    const std::string hole = "{" + name + "}";
    for (size_t at = text.find(hole); at != std::string::npos; at = text.find(hole, at + value.size()))
      text.replace(at, hole.size(), value);
  }
  return text;
}

// Renders every job, a few rsvg-convert processes at a time.
bool RenderAll(const std::string& rsvgConvert, const std::vector<Job>& jobs) {
  constexpr size_t kAtOnce = 3;
  std::vector<pid_t> running;
  bool ok = true;
  auto reap = [&]() {
    int status = 0;
    const pid_t done = wait(&status);
    if (done < 0) return;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    std::erase(running, done);
  };
  for (const Job& job : jobs) {
    while (running.size() >= kAtOnce) reap();
    std::vector<std::string> args = {rsvgConvert, "-o", job.png, job.svg};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, rsvgConvert.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      std::fprintf(stderr, "MakeBoardArt: cannot run %s\n", rsvgConvert.c_str());
      // The ones already started are waited for, so none is left behind writing.
      while (!running.empty()) reap();
      return false;
    }
    running.push_back(pid);
  }
  while (!running.empty()) reap();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: MakeBoardArt <rsvg-convert> <template folder> <svg folder> <DataFolder>\n");
    return 2;
  }
  const std::string rsvgConvert = argv[1];
  const fs::path templates = argv[2], svgs = argv[3], data = argv[4];
  const fs::path board = data / "MainGame" / "DurezezData", elements = data / "MainGame" / "GameElements";
  fs::create_directories(svgs);
  fs::create_directories(board);
  fs::create_directories(elements);
  std::map<std::string, std::string> source;
  for (const char* name :
       {"Tile", "Empty", "Dot", "X", "Number", "Cross", "BackTop", "BackLeft", "ColorDot", "Hammer"}) {
    if (!levels::ReadWholeFile((templates / (std::string(name) + ".svg")).string(), source[name])) {
      std::fprintf(stderr, "MakeBoardArt: no template %s.svg\n", name);
      return 1;
    }
  }
  std::vector<Job> jobs;
  auto add = [&](const std::string& family, const std::map<std::string, std::string>& holes, const fs::path& png) {
    const fs::path svg = svgs / (png.stem().string() + ".svg");
    std::ofstream(svg, std::ios::binary) << Fill(source[family], holes);
    jobs.push_back({svg.string(), png.string()});
  };
  for (int k = 0; k < levels::kTileSizes; ++k) {
    const std::map<std::string, std::string> holes = {{"S", std::to_string(levels::kTilePixels[k])}};
    for (const char* kind : {"Tile", "Empty", "Dot", "X"})
      add(kind, holes, board / ("Set-0-" + std::string(kind) + "-" + std::to_string(k) + ".png"));
    // The tool icons drawn on a hovered tile.
    for (const char* kind : {"ColorDot", "Hammer"})
      add(kind, holes, elements / (std::string(kind) + "-" + std::to_string(k) + ".png"));
  }
  for (int z = 0; z < levels::kNumberSizes; ++z) {
    const std::string size = std::to_string(levels::kNumberPixels[z]);
    for (int v = 0; v <= levels::kMaxClue; ++v) {
      // Two digits are set smaller and closer so "25" keeps clear of its plate's edges.
      const int font = v > 9 ? 56 : 66;
      const std::string y = std::to_string(50 + font * 365 / 1000);
      for (int dark = 0; dark < 2; ++dark) {
        std::map<std::string, std::string> holes = {{"S", size},
                                                     {"F", std::to_string(font)},
                                                     {"V", std::to_string(v)},
                                                     {"LS", v > 9 ? "-3" : "0"},
                                                     {"FILL", dark ? "#1d1e24" : "#ffffff"},
                                                     {"EDGE", dark ? "#e6e3dc" : "#16191e"},
                                                     {"PLATE", dark ? "#e6e3dc" : "#16191e"}};
        holes["Y"] = y;
        add("Number", holes,
            board / ((dark ? "Dark_Set-0-Num-" : "Set-0-Num-") + std::to_string(z) + "-" + std::to_string(v) + ".png"));
      }
    }
    for (int wide = 0; wide < 2; ++wide) {
      const int half = wide ? 42 : 26;
      add("Cross", {{"S", size}, {"L", std::to_string(50 - half)}, {"R", std::to_string(50 + half)}},
          board / ("Cross-" + std::to_string(z) + "-" + std::to_string(wide) + ".png"));
    }
  }
  add("BackTop", {}, elements / "White-Back-Top.png");
  add("BackLeft", {}, elements / "White-Back-Left.png");
  if (!RenderAll(rsvgConvert, jobs)) {
    std::fprintf(stderr, "MakeBoardArt: rsvg-convert failed\n");
    return 1;
  }
  std::printf("MakeBoardArt: %zu pictures\n", jobs.size());
  return 0;
}
