// The awards played for under a virtual X server: a new player uncovers the first level's tiles
// and the award pop-in comes in at the tenth; the level won, the player goes back to the title,
// where the Awards button opens the awards pages with that award in its earned colours. The
// screenshots of the pop-in and of the awards pages are kept in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/e2e/E2EFixture.h"
#include "tools/levels/BoardLayout.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// Places in virtual (1920 x 1080) coordinates, where the screen files put them.
struct Point {
  int x, y;
};
constexpr Point kNowhere{40, 40};            // the sky of the title, a logo, the loading screen
constexpr Point kTitlePlay{760, 452};        // the title's Play button, left of its label
constexpr Point kTitleAwards{960, 928};      // the title's Awards button
constexpr Point kNameOk{836, 792};           // the name entry's Ok button
constexpr Point kNamePanel{640, 540};        // inside the name entry's panel
constexpr Point kEasy{780, 520};             // the easy pace's button
constexpr Point kEasyLeft{700, 560};         // left in it, beside its picture
constexpr Point kHardLeft{1060, 560};        // the same in the hard pace's button
constexpr Point kMenuButton{1710, 962};      // the play screen's menu button
constexpr Point kMenuButtonLeft{1620, 964};  // left in it, beside its label
constexpr Point kMenuResume{804, 318};       // the in-game menu's Resume button, left of its label
constexpr Point kMenuMainMenu{804, 766};     // its Main menu button, left of its label
constexpr Point kSummaryPlay{1088, 796};     // the summary's Play button
constexpr Point kSummaryPlayLeft{1022, 791};  // left in it, beside its arrow
constexpr Point kPopInEmblem{394, 145};      // the gold of the play screen's award pop-in, below its star
constexpr Point kAwardsOkLeft{790, 900};     // the awards pages' Ok button, left of its label
constexpr Point kAwardsNext{1405, 889};      // their Next arrow

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The numbers after "<key> = " on the line of a level file that holds it.
std::vector<int> Numbers(const std::string& text, const std::string& key) {
  std::vector<int> out;
  const size_t at = text.find("\t" + key + " = ");
  if (at == std::string::npos) return out;
  std::string line = text.substr(at + key.size() + 4, text.find('\n', at) - at - key.size() - 4);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == ',' || c == '"'; }, ' ');
  std::istringstream in(line);
  for (int n; in >> n;) out.push_back(n);
  return out;
}

// Where a level's cells are and which to uncover.
struct Board {
  int x = 0, y = 0, tile = 0;
  std::vector<std::vector<int>> cells;  // the palette number of every cell, 0 for an empty one
  Point Cell(int r, int c) const {
    return {x + levels::kGroupGap * (c / 5 + 1) + c * tile + tile / 2,
            y + levels::kGroupGap * (r / 5 + 1) + r * tile + tile / 2};
  }
};

Board ReadBoard(const std::string& text) {
  Board b;
  const std::vector<int> pos = Numbers(text, "Position");
  const std::vector<int> size = Numbers(text, "Size");
  if (pos.size() != 2 || size.size() != 1 || size[0] < 0 || size[0] >= levels::kTileSizes) return b;
  b.x = pos[0];
  b.y = pos[1];
  b.tile = levels::kTilePixels[size[0]];
  for (int r = 0;; ++r) {
    std::vector<int> row = Numbers(text, "Row" + std::to_string(r));
    if (row.empty()) break;
    b.cells.push_back(row);
  }
  return b;
}

class AwardsEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    fs::remove_all(fs::path(std::getenv("XDG_DATA_HOME")) / "QuillmereTapestry");  // a new player
  }

  void Look() { shot_ = Shot(); }
  Point InWindow(Point p) const { return {p.x * shot_.width / 1920, p.y * shot_.height / 1080}; }
  void Rgb(Point p, int& r, int& g, int& b) const {
    const Point w = InWindow(p);
    const uint32_t argb = shot_.At(std::clamp(w.x, 0, shot_.width - 1), std::clamp(w.y, 0, shot_.height - 1));
    r = argb >> 16 & 0xFF;
    g = argb >> 8 & 0xFF;
    b = argb & 0xFF;
  }
  bool Is(Point p, const std::function<bool(int, int, int)>& test) const {
    if (shot_.Empty()) return false;
    int r, g, b;
    Rgb(p, r, g, b);
    return test(r, g, b);
  }
  bool Green(Point p) const { return Is(p, [](int r, int g, int b) { return g > r + 50 && g > b + 50; }); }
  bool Red(Point p) const { return Is(p, [](int r, int g, int b) { return r > g + 80 && r > b + 80; }); }
  bool Light(Point p) const { return Is(p, [](int r, int g, int b) { return r > 200 && g > 190 && b > 160; }); }
  bool Gold(Point p) const { return Is(p, [](int r, int g, int b) { return r > 200 && g > 140 && b < 120; }); }
  bool Orange(Point p) const {
    return Is(p, [](int r, int g, int b) { return r > 180 && g > 90 && g < 190 && b < 110; });
  }
  // Pixels of the earned title colour (a warm brown-gold) along a line of an award slot.
  int EarnedPixels(int y) const {
    int n = 0;
    for (int x = 600; x < 1000; x += 2)
      if (Is({x, y}, [](int r, int g, int b) { return r > 130 && r > g + 40 && g > b + 30 && b < 60; })) ++n;
    return n;
  }

  bool NameEntryShows() const { return Green(kNameOk) && Light(kNamePanel); }
  bool PaceShows() const { return Green(kEasyLeft) && Red(kHardLeft); }
  bool TitleShows() const { return Green(kTitlePlay) && !NameEntryShows() && !PaceShows(); }
  bool PlayShows() const { return Orange(kMenuButtonLeft) && !Green(kSummaryPlayLeft); }
  bool AwardsShow() const { return Green(kAwardsOkLeft) && !Green(kTitlePlay); }

  bool Until(const std::function<bool()>& shows, std::chrono::milliseconds limit = 30s,
             const std::function<void()>& between = {}) {
    const bool came = PollUntil(
        [&] {
          Look();
          if (shows()) return true;
          if (between && !shot_.Empty()) between();
          return false;
        },
        limit);
    if (!came && !shot_.Empty()) Keep("awards-failed.png");
    return came;
  }
  void ClickAt(Point p) {
    const Point w = InWindow(p);
    RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(w.x), std::to_string(w.y)});
    std::this_thread::sleep_for(120ms);
    RunTool({"xdotool", "mousedown", "1"});
    std::this_thread::sleep_for(120ms);
    RunTool({"xdotool", "mouseup", "1"});
  }
  void Key(const std::string& key) {
    RunTool({"xdotool", "keydown", key});
    std::this_thread::sleep_for(120ms);
    RunTool({"xdotool", "keyup", key});
    std::this_thread::sleep_for(80ms);
  }
  void Settle() {
    std::this_thread::sleep_for(1200ms);
    Look();
  }
  void Keep(const std::string& name) {
    const fs::path kept = fs::path(QT_GAME_EXECUTABLE).parent_path() / "screenshots" / name;
    fs::create_directories(kept.parent_path());
    EXPECT_TRUE(SavePng(shot_, kept.string())) << kept;
  }
  std::string Log() { return dir_.Read("game.log"); }

  platform::Pixmap shot_;
};

TEST_F(AwardsEndToEndTest, TheFirstLevelEarnsAnAwardThatTheAwardsPagesShowEarned) {
  const Board board = ReadBoard(ReadAll(fs::path(QT_GAME_DATA_FOLDER) / "MainGame/Levels/Tutorial-Level-1.ml"));
  ASSERT_FALSE(board.cells.empty());

  ASSERT_NO_FATAL_FAILURE(StartGame(QT_GAME_EXECUTABLE, "1920x1080x24"));
  ASSERT_TRUE(Until([this] { return NameEntryShows(); }, 120s, [this] { ClickAt(kNowhere); })) << Log();
  for (const char* k : {"m", "a", "y"}) Key(k);
  Key("Return");
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "the name entry did not close";
  Settle();
  ClickAt(kTitlePlay);
  ASSERT_TRUE(Until([this] { return PaceShows(); })) << "no pace question after Play";
  ClickAt(kEasy);
  ASSERT_TRUE(Until([&] { return PlayShows() && Light(board.Cell(0, 0)); }, 40s)) << Log();
  Settle();
  Look();
  EXPECT_FALSE(Gold(kPopInEmblem)) << "an award pop-in before any tile";

  // Every tile of the one colour, a click each, in the order the tips light them (the top row, the
  // first column, the second row, the second column, the last cell); the tenth earns the first
  // award. A click that came before its tip leaves the cell covered and is made again.
  const std::vector<std::pair<int, int>> order = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {2, 0},
                                                  {3, 0}, {4, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {3, 1},
                                                  {2, 2}};
  int uncovered = 0;
  bool popIn = false;
  for (const auto& [r, c] : order) {
    ASSERT_NE(board.cells[static_cast<size_t>(r)][static_cast<size_t>(c)], 0) << "the first tutorial board changed";
    const Point cell = board.Cell(r, c);
    for (int tries = 0; tries < 5; ++tries) {
      ClickAt(cell);
      if (Until([&] { return !Light(cell); }, 2s)) break;
    }
    ++uncovered;
    if (uncovered == 10) {
      popIn = Until([this] { return Gold(kPopInEmblem); }, 5s);
      std::this_thread::sleep_for(900ms);  // its entry
      Look();
      Keep("awards-pop-in.png");
    } else {
      std::this_thread::sleep_for(250ms);
    }
    if (uncovered == 5 || uncovered == 9 || uncovered == 12 || uncovered == 14)
      std::this_thread::sleep_for(800ms);  // the tip fades out and the next fades in
  }
  EXPECT_TRUE(popIn) << "no award pop-in at the tenth tile";
  ASSERT_TRUE(Until([this] { return Green(kSummaryPlayLeft); }, 30s)) << "no summary; the game printed:\n" << Log();
  Keep("awards-summary.png");  // the pop-in, when still there, plays out above the summary

  // On to the next level, then back to the title through the in-game menu.
  ClickAt(kSummaryPlay);
  ASSERT_TRUE(Until([this] { return PlayShows(); }, 40s)) << "the next level did not open";
  Settle();
  ClickAt(kMenuButton);
  ASSERT_TRUE(Until([this] { return Green(kMenuResume); })) << "no in-game menu";
  Settle();
  ClickAt(kMenuMainMenu);
  ASSERT_TRUE(Until([this] { return TitleShows(); }, 30s)) << "the main menu button did not lead to the title";
  Settle();

  ClickAt(kTitleAwards);
  ASSERT_TRUE(Until([this] { return AwardsShow(); })) << "no awards pages after the Awards button";
  Settle();
  Keep("awards-pages.png");
  // The first award's title in the earned colour, the second's not.
  EXPECT_GT(EarnedPixels(226), 20);
  EXPECT_EQ(EarnedPixels(226 + 156), 0);
  ClickAt(kAwardsNext);
  Settle();
  Keep("awards-pages-2.png");
  EXPECT_EQ(EarnedPixels(226), 0) << "the second page shows the first award";
  ClickAt(kAwardsOkLeft);
  EXPECT_TRUE(Until([this] { return TitleShows(); })) << "Ok did not close the awards pages";
}

}  // namespace
