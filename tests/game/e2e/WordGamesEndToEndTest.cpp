// The real game under a virtual X server, played as a player who owns minesweeper and word search:
// minesweeper opened from the title's chooser, its mines shown with the developer's key D, every
// mine flagged with the right button and the rest uncovered until the summary pays 500; then word
// search opened and a word dragged over. Screenshots of both games and the summary are kept in the
// build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// Places in virtual (1920 x 1080) coordinates, where the screen files put them.
constexpr Point kWordSearchTile{960, 600};
constexpr Point kMinesTile{1340, 600};
constexpr Point kListPanel{1240, 740};  // the word list's paper, below its last line

// The field's tile (r, c) (top-left (640, 270), 48-pixel tiles): its centre, and a point of its
// ground beside where a number or mine is drawn.
Point TileCentre(int r, int c) { return {640 + c * 48 + 24, 270 + r * 48 + 24}; }
Point TileGround(int r, int c) { return {640 + c * 48 + 8, 270 + r * 48 + 38}; }

class WordGamesEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    user_ = UserFolder();
    failedShot_ = "wordgames";
    rest_ = hold_ = 60ms;
    fs::remove_all(user_);
    fs::create_directories(user_);
    SavePlayer("80-105-112", "Pip",
               "\tGold = 0\n\tLevel = 1\n\tStage = 1\n\tMiniGames = \"0 0 0 0 1 1\"\n"
               "\tMiniGamesTutorialQuestion = \"1 1 1 1 1 1\"\n");
    exe_ = CopyOfTheGame(true).string();
  }

  // The field's covered ground, and a mine shown with D.
  bool Grass(Point p) const { return Is(p, [](Rgb c) { return c.g > c.r + 50 && c.g > c.b + 40; }); }
  bool Dark(Point p) const { return Is(p, [](Rgb c) { return c.r < 80 && c.g < 80 && c.b < 90; }); }

  bool TitleShows() const { return Green(kTitlePlay) && !Cream(kChooserPanel); }
  bool ChooserShows() const { return Red(kChooserClose) && Cream(kChooserPanel); }
  bool MinesShow() const { return Grass(TileGround(0, 0)) || Cream(TileGround(0, 0)); }
  bool SummaryShows() const { return Cream(kMiniSummaryPanel) && Blue(kMiniSummaryMenu); }

  fs::path user_;
  std::string exe_;  // the game's copy
};

TEST_F(WordGamesEndToEndTest, MinesweeperIsClearedToItsSummaryAndWordSearchTakesADrag) {
  ASSERT_NO_FATAL_FAILURE(StartGame(exe_, "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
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
        if (!isMine(r, c) && Grass(TileGround(r, c))) {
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
  ClickAt(kMiniSummaryMenu);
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
  Drag({97, 257}, {97 + 42 * 5, 257 + 42 * 5}, [this] {
    Look(false);
    Keep("wordgames-wordsearch-drag.png");
  });
  Settle();
  EXPECT_TRUE(Cream(kListPanel)) << "word search did not stay after a drag";

  Key("Alt_L+F4");
  ASSERT_GE(WaitForGame(30s), 0) << "the game did not end";
  const std::string saved = ReadAll(user_ / "80-105-112.Profile");
  EXPECT_NE(saved.find("Gold = 500"), std::string::npos) << saved;
}

}  // namespace
