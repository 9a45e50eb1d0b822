// The real game under a virtual X server, played as a player who owns minesweeper and word search:
// minesweeper opened from the title's chooser, its mines shown with the developer's key D, every
// mine flagged with the right button and the rest uncovered until the summary pays 500; then word
// search opened and a word dragged over. Screenshots of both games and the summary are kept in the
// build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

struct Point {
  int x, y;
};
// Places in virtual (1920 x 1080) coordinates, where the screen files put them.
constexpr Point kNowhere{40, 40};
constexpr Point kTitlePlay{760, 452};
constexpr Point kBonusGames{960, 820};
constexpr Point kChooserClose{1598, 138};
constexpr Point kChooserPanel{770, 520};
constexpr Point kWordSearchTile{960, 600};
constexpr Point kMinesTile{1340, 600};
constexpr Point kSummaryPanel{560, 300};
constexpr Point kSummaryMenu{1084, 764};
constexpr Point kListPanel{1240, 740};  // the word list's paper, below its last line

// The field's tile (r, c) (top-left (640, 270), 48-pixel tiles): its centre, and a point of its
// ground beside where a number or mine is drawn.
Point TileCentre(int r, int c) { return {640 + c * 48 + 24, 270 + r * 48 + 24}; }
Point TileGround(int r, int c) { return {640 + c * 48 + 8, 270 + r * 48 + 38}; }

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class WordGamesEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    user_ = fs::path(std::getenv("XDG_DATA_HOME")) / "QuillmereTapestry";
    fs::remove_all(user_);
    fs::create_directories(user_);
    std::ofstream(user_ / "Profiles.dat") << "CurrProfile = \"80-105-112\"\nProfile{\n\tName = \"Pip\"\n}\n";
    std::ofstream(user_ / "80-105-112.Profile")
        << "Data{\n\tName = \"Pip\"\n\tGold = 0\n\tLevel = 1\n\tStage = 1\n\tMiniGames = \"0 0 0 0 1 1\"\n"
           "\tMiniGamesTutorialQuestion = \"1 1 1 1 1 1\"\n}\nLog{\n}\n";
    game_dir_ = dir_.Path() / "game";
    fs::create_directories(game_dir_);
    fs::copy_file(QT_GAME_EXECUTABLE, game_dir_ / "QuillmereTapestry");
    fs::create_directory_symlink(QT_GAME_DATA_FOLDER, game_dir_ / "DataFolder");
    std::ofstream(game_dir_ / "Cheats.txt") << "\n";
  }

  platform::Pixmap Look() { return shot_ = Shot(); }
  Point InWindow(Point p) const { return {p.x * shot_.width / 1920, p.y * shot_.height / 1080}; }
  bool Is(Point p, const std::function<bool(int, int, int)>& test) const {
    if (shot_.Empty()) return false;
    const Point w = InWindow(p);
    const uint32_t argb = shot_.At(std::clamp(w.x, 0, shot_.width - 1), std::clamp(w.y, 0, shot_.height - 1));
    return test(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
  }
  bool Green(Point p) const { return Is(p, [](int r, int g, int b) { return g > r + 50 && g > b + 40; }); }
  bool Red(Point p) const { return Is(p, [](int r, int g, int b) { return r > g + 80 && r > b + 80; }); }
  bool Blue(Point p) const { return Is(p, [](int r, int, int b) { return b > r + 60; }); }
  bool Cream(Point p) const { return Is(p, [](int r, int g, int b) { return r > 220 && g > 200 && b > 160; }); }
  bool Dark(Point p) const { return Is(p, [](int r, int g, int b) { return r < 80 && g < 80 && b < 90; }); }

  bool TitleShows() const { return Green(kTitlePlay) && !Cream(kChooserPanel); }
  bool ChooserShows() const { return Red(kChooserClose) && Cream(kChooserPanel); }
  bool MinesShow() const { return Green(TileGround(0, 0)) || Cream(TileGround(0, 0)); }
  bool SummaryShows() const { return Cream(kSummaryPanel) && Blue(kSummaryMenu); }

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
    if (!came && !shot_.Empty()) Keep("wordgames-failed.png");
    return came;
  }
  void Press(Point p, const char* button) {
    const Point w = InWindow(p);
    RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(w.x), std::to_string(w.y)});
    std::this_thread::sleep_for(60ms);
    RunTool({"xdotool", "mousedown", button});
    std::this_thread::sleep_for(60ms);
    RunTool({"xdotool", "mouseup", button});
  }
  void ClickAt(Point p) { Press(p, "1"); }
  void Settle() {
    std::this_thread::sleep_for(900ms);
    Look();
  }
  void Keep(const std::string& name) {
    const fs::path kept = fs::path(QT_GAME_EXECUTABLE).parent_path() / "screenshots" / name;
    fs::create_directories(kept.parent_path());
    EXPECT_TRUE(SavePng(shot_, kept.string())) << kept;
  }
  std::string Log() { return dir_.Read("game.log"); }

  fs::path user_;
  fs::path game_dir_;
  platform::Pixmap shot_;
};

TEST_F(WordGamesEndToEndTest, MinesweeperIsClearedToItsSummaryAndWordSearchTakesADrag) {
  ASSERT_NO_FATAL_FAILURE(StartGame((game_dir_ / "QuillmereTapestry").string(), "1920x1080x24"));
  ASSERT_TRUE(Until([this] { return TitleShows(); }, 120s, [this] { ClickAt(kNowhere); })) << Log();
  Settle();
  ClickAt(kBonusGames);
  ASSERT_TRUE(Until([this] { return ChooserShows(); })) << "no chooser";
  Settle();
  ClickAt(kMinesTile);
  ASSERT_TRUE(Until([this] { return MinesShow() && !ChooserShows(); })) << "minesweeper did not open";
  Settle();

  // The mines while D is held.
  RunTool({"xdotool", "keydown", "d"});
  std::vector<std::pair<int, int>> mines;
  Until([&] {
    mines.clear();
    for (int r = 0; r < 15; ++r)
      for (int c = 0; c < 15; ++c)
        if (Dark(TileCentre(r, c))) mines.push_back({r, c});
    return mines.size() == 36;
  }, 10s);
  RunTool({"xdotool", "keyup", "d"});
  ASSERT_EQ(mines.size(), 36u) << "the mines did not show with D held";
  for (const auto& [r, c] : mines) Press(TileCentre(r, c), "3");
  Settle();
  Keep("wordgames-mines-flagged.png");

  // The first covered tile that is no mine, clicked until none is left.
  auto isMine = [&](int r, int c) { return std::find(mines.begin(), mines.end(), std::pair{r, c}) != mines.end(); };
  bool kept = false;
  ASSERT_TRUE(Until([&] {
    if (SummaryShows()) return true;
    for (int r = 0; r < 15; ++r)
      for (int c = 0; c < 15; ++c)
        if (!isMine(r, c) && Green(TileGround(r, c))) {
          ClickAt(TileCentre(r, c));
          std::this_thread::sleep_for(120ms);
          if (!kept) {
            Look();
            Keep("wordgames-mines-play.png");
            kept = true;
          }
          return false;
        }
    return false;
  }, 50s)) << "no summary once the field was cleared";
  Settle();
  Keep("wordgames-mines-summary.png");
  ClickAt(kSummaryMenu);
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "Menu did not lead back to the title";
  Settle();

  // Word search: its grid and list, and a drag along the top row (a found word or none, the line
  // must leave the game running).
  ClickAt(kBonusGames);
  ASSERT_TRUE(Until([this] { return ChooserShows(); })) << "no chooser the second time";
  Settle();
  ClickAt(kWordSearchTile);
  ASSERT_TRUE(Until([this] { return Cream(kListPanel) && !ChooserShows(); })) << "word search did not open";
  Settle();
  Keep("wordgames-wordsearch.png");
  const Point a = InWindow({97, 257}), b = InWindow({97 + 42 * 5, 257 + 42 * 5});
  RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(a.x), std::to_string(a.y)});
  RunTool({"xdotool", "mousedown", "1"});
  for (int k = 1; k <= 5; ++k) {
    std::this_thread::sleep_for(60ms);
    RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(a.x + (b.x - a.x) * k / 5),
             std::to_string(a.y + (b.y - a.y) * k / 5)});
  }
  std::this_thread::sleep_for(150ms);
  Look();
  Keep("wordgames-wordsearch-drag.png");
  RunTool({"xdotool", "mouseup", "1"});
  Settle();
  EXPECT_TRUE(Cream(kListPanel)) << "word search did not stay after a drag";

  RunTool({"xdotool", "keydown", "Alt_L"});
  std::this_thread::sleep_for(80ms);
  RunTool({"xdotool", "keydown", "F4"});
  std::this_thread::sleep_for(120ms);
  RunTool({"xdotool", "keyup", "F4"});
  RunTool({"xdotool", "keyup", "Alt_L"});
  ASSERT_GE(WaitForGame(30s), 0) << "the game did not end";
  const std::string saved = ReadAll(user_ / "80-105-112.Profile");
  EXPECT_NE(saved.find("Gold = 500"), std::string::npos) << saved;
}

}  // namespace
