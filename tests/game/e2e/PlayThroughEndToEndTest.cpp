// The real game played under a virtual X server as a new player would: through the logos, a name
// typed into the name entry, Play and the easy pace, the first tutorial level won by following its
// tips (each lights the cells it lets be played), on through the summary to the next level, the in-game menu opened
// and the game closed with Alt+F4. Started again, the player, the gold and the progress are back:
// in the saved files, in the players' list and in Continue, which opens the level reached.
// Screenshots of the title, the options, the play screen and the summary are kept in the build
// folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// Places in virtual (1920 x 1080) coordinates, where the screen files put them.
constexpr Point kTitlePlayers{960, 600};   // the title's Players button
constexpr Point kPlayersOk{1257, 886};     // the players' list's Ok button
constexpr Point kPlayersOkLeft{1200, 886};  // left in it, beside its tick
constexpr Point kPlayersMark{609, 311};    // the mark left of the current (first) player's row, under its tick
constexpr Point kTitleOptions{960, 708};   // the title's Options button
constexpr Point kOptionsBackLeft{1030, 850};  // the options' Back button, left of its label
constexpr Point kOptionsMusicTick{562, 310};  // the options' music tick
constexpr Point kFirstTipArrow{590, 426};  // the first tip's arrow, left of the top row's clue
constexpr Point kSecondTipArrow{692, 299};  // the second tip's slanted arrow, up and left of the first column's clue

class PlayThroughEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    user_ = UserFolder();
    failedShot_ = "playthrough";
    // A new player: nothing saved yet (the tests of one run share the private home).
    fs::remove_all(user_);
  }

  bool TitleShows() const { return Green(kTitlePlay) && !NameEntryShows() && !PaceShows(); }
  bool OptionsShows() const { return Green(kOptionsBackLeft) && Green(kOptionsMusicTick) && !Green(kTitlePlay); }
  bool MenuShows() const { return Green(kMenuResume) && Blue(kMenuMainMenu); }
  // The play screen, nothing over it, with the board's cell lit.
  bool PlayShows(Point cell) const { return Orange(kMenuButtonLeft) && Light(cell) && !Green(kSummaryPlayLeft) && !MenuShows(); }

  fs::path user_;
};

TEST_F(PlayThroughEndToEndTest, ANewPlayerWinsTheFirstLevelQuitsAndFindsTheProgressOnTheNextStart) {
  // A new game starts at the first tutorial level (the saved profile below says so).
  const std::string levelText = ReadAll(fs::path(testsupport::DataFolder()) / "MainGame/Levels/Tutorial-Level-1.ml");
  const Board board = ReadBoard(levelText);
  ASSERT_FALSE(board.cells.empty()) << levelText;
  ASSERT_FALSE(board.colors.empty());
  const Board next = ShippedBoard("Tutorial-Level-2");
  ASSERT_FALSE(next.cells.empty());

  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return NameEntryShows(); })) << "no name entry; the game printed:\n" << Log();
  Keep("playthrough-name-entry.png");
  for (const char* k : {"w", "a", "r", "p"}) Key(k);
  Key("Return");
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "the name entry did not close";
  Settle();
  Keep("playthrough-title-new-player.png");
  // The name entry makes the player at once; names are kept in capitals.
  const std::string id = "87-65-82-80";
  EXPECT_NE(ReadAll(user_ / "Profiles.dat").find("CurrProfile = \"" + id + "\""), std::string::npos);

  ASSERT_TRUE(PlayFromTheTitle([this] { return PaceShows(); })) << "no pace question after Play";
  ClickAt(kEasy);
  // The play screen: its menu button and a covered (light) cell that no first tip lights.
  const Point first = board.Cell(4, 4);
  ASSERT_TRUE(Until([&] { return PlayShows(first); }, 40s)) << Log();
  const std::string started = ReadAll(user_ / (id + ".Profile"));
  EXPECT_EQ(Numbers(started, "Mode"), std::vector<int>{0});
  EXPECT_EQ(Numbers(started, "TutorialLevel"), std::vector<int>{1});
  Settle();
  Keep("playthrough-play.png");
  // Our own pointer over the board, as the player sees it.
  EXPECT_TRUE(ShowPointerAt(board.Cell(2, 3))) << "our pointer is not drawn on the play screen";
  Keep("playthrough-play-pointer.png");

  // The tips in turn: the top row, the first column, the second row, the second column, the last
  // cell; a tip lets only its own cells be played, so the next tip's cells wait until it shows. A
  // click that came too early (or that a slow frame missed) leaves its cell covered: it is clicked
  // again, as a player would. An uncovered cell shows the level's orange.
  const std::vector<std::vector<Point>> tips = {
      {board.Cell(0, 0), board.Cell(0, 1), board.Cell(0, 2), board.Cell(0, 3), board.Cell(0, 4)},
      {board.Cell(1, 0), board.Cell(2, 0), board.Cell(3, 0), board.Cell(4, 0)},
      {board.Cell(1, 1), board.Cell(1, 2), board.Cell(1, 3)},
      {board.Cell(2, 1), board.Cell(3, 1)},
      {board.Cell(2, 2)}};
  int clicks = 0;
  for (const std::vector<Point>& tip : tips) {
    for (const Point& cell : tip) {
      for (int tries = 0; tries < 4; ++tries) {
        ClickAt(cell);
        PointAway();
        if (Until([&] { return Orange(cell); }, 2s)) break;
      }
      ++clicks;
      Pause(250ms);  // the uncover animation
    }
    Pause(800ms);  // the tip fades out and the next fades in
  }
  ASSERT_TRUE(Until([this] { return Green(kSummaryPlayLeft); }, 30s)) << "no summary after the solution; the game printed:\n"
                                                                   << Log();
  Settle();  // its picture has come in
  Keep("playthrough-summary.png");

  // The summary's Play leads on to the next tutorial level, with the win's gold paid.
  ClickAt(kSummaryPlay);
  // Below the first board, in cells the next level's first tip does not light.
  const Point nextOnly{next.Cell(4, 3).x, next.Cell(4, 3).y + next.tile / 4};
  const Point nextCovered = next.Cell(3, 2);
  ASSERT_TRUE(Until([&] { return PlayShows(nextOnly) && Light(nextCovered); }, 40s)) << "the next level did not open";
  Settle();
  ClickAt(kMenuButton);
  ASSERT_TRUE(Until([this] { return MenuShows(); })) << "no in-game menu after its button";
  Key("Alt_L+F4");
  ASSERT_EQ(WaitForGame(15000ms), 0) << "Alt+F4 did not end the game; it printed:\n" << Log();

  const std::string profiles = ReadAll(user_ / "Profiles.dat");
  EXPECT_NE(profiles.find("CurrProfile = \"" + id + "\""), std::string::npos) << profiles;
  EXPECT_NE(profiles.find("Name = \"WARP\""), std::string::npos) << profiles;
  const std::string saved = ReadAll(user_ / (id + ".Profile"));
  EXPECT_EQ(Numbers(saved, "Gold"), std::vector<int>{clicks}) << saved;  // a coin a cell, no mistakes
  EXPECT_EQ(Numbers(saved, "TutorialLevel"), std::vector<int>{2}) << saved;
  EXPECT_NE(saved.find("Screen = \"MainGame\""), std::string::npos) << saved;
  EXPECT_TRUE(fs::exists(user_ / (id + ".Level")));  // the level in play, for Continue

  // Started again (on the same X server): no name entry, the player in the players' list, and
  // Continue opens the level reached.
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows() || NameEntryShows(); })) << Log();
  ASSERT_TRUE(TitleShows()) << "the name entry opened again: the player was lost";
  Settle();
  Keep("playthrough-title-returning.png");
  ClickAt(kTitlePlayers);
  ASSERT_TRUE(Until([this] { return Green(kPlayersMark) && Green(kPlayersOkLeft); })) << "no players' list";
  Settle();
  // The current player's row holds a name (dark letters on the light field); the next row none.
  auto darkIn = [this](int y) {
    int dark = 0;
    for (int x = 700; x < 1200; x += 2)
      if (Is({x, y}, [](Rgb c) { return c.r < 120 && c.g < 90 && c.b < 70; })) ++dark;
    return dark;
  };
  EXPECT_GT(darkIn(291), 5) << "no name in the first row";
  EXPECT_EQ(darkIn(291 + 110), 0) << "a second player";
  Keep("playthrough-players-returning.png");
  ClickAt(kPlayersOk);
  ASSERT_TRUE(Until([this] { return TitleShows(); }));
  Settle();
  ClickAt(kTitleOptions);
  ASSERT_TRUE(Until([this] { return OptionsShows(); })) << "no options";
  Settle();
  Keep("playthrough-options.png");
  ClickAt(kOptionsBackLeft);
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "the options' Back did not lead to the title";
  Settle();
  ASSERT_TRUE(PlayFromTheTitle([this] { return Green(kContinueLeft) && !Green(kTitlePlay); })) << "no continue question";
  Settle();  // the question has opened: a click while it grows is not taken
  EXPECT_TRUE(ContinueFromTheQuestion([&] { return PlayShows(nextOnly) && Light(nextCovered) && !Green(kContinueLeft); }))
      << "Continue did not open the level reached";
  Keep("playthrough-continued.png");
}

// A new player's first tips: the top row lit with the arrow at its clue, then the first column
// with the arrow slanting at its clue, each screenshot kept; Skip, confirmed, leaves the tutorial.
TEST_F(PlayThroughEndToEndTest, ANewPlayersFirstTipsPointAtTheirCellsAndSkipLeavesTheTutorial) {
  const Board board = ShippedBoard("Tutorial-Level-1");
  ASSERT_FALSE(board.cells.empty());
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return NameEntryShows(); })) << Log();
  for (const char* k : {"t", "i", "p"}) Key(k);
  Key("Return");
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "the name entry did not close";
  Settle();
  ASSERT_TRUE(PlayFromTheTitle([this] { return PaceShows(); }));
  ClickAt(kEasy);

  auto lit = [&](const std::vector<std::pair<int, int>>& cells) {
    for (const auto& [r, c] : cells)
      if (!Green(board.Cell(r, c))) return false;
    return true;
  };
  const std::vector<std::pair<int, int>> row = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}};
  const std::vector<std::pair<int, int>> column = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  // The lights pulse: screenshots come until one catches them bright, the other cells unlit.
  ASSERT_TRUE(Until([&] { return lit(row) && Orange(kFirstTipArrow) && !Green(board.Cell(1, 0)); }, 40s))
      << "the first tip did not light the top row; the game printed:\n" << Log();
  Keep("tutorial-first-tip.png");

  for (const auto& [r, c] : row) {
    const Point cell = board.Cell(r, c);
    for (int tries = 0; tries < 4; ++tries) {
      ClickAt(cell);
      PointAway();
      if (Until([&] { return Orange(cell); }, 2s)) break;
    }
  }
  ASSERT_TRUE(Until([&] { return lit(column) && Orange(kSecondTipArrow) && !Green(board.Cell(1, 1)); }, 40s))
      << "the second tip did not light the first column";
  Keep("tutorial-second-tip.png");
  // A cell the tip does not light stays covered.
  ClickAt(board.Cell(1, 1));
  PointAway();
  Pause(600ms);
  Look();
  EXPECT_FALSE(Orange(board.Cell(1, 1)));

  ClickAt(kTutorialSkip);
  ASSERT_TRUE(Until([this] { return Green(kInfoOkLeft); })) << "no question after Skip";
  Settle();
  Keep("tutorial-skip-question.png");
  ClickAt(kInfoOkLeft);
  Settle();
  Settle();
  if (Orange(kMenuButtonLeft)) {
    // Without the map to go to the play screen stays, its board free of the tutorial's gate.
    const Point cell = board.Cell(1, 1);
    ClickAt(cell);
    PointAway();
    EXPECT_TRUE(Until([&] { return Orange(cell); }, 5s)) << "the board stayed locked after Skip";
  }
  Keep("tutorial-skipped.png");
  Key("Alt_L+F4");
  ASSERT_EQ(WaitForGame(15000ms), 0) << Log();
  // The current player's file, whatever letters the name entry caught.
  const std::string profiles = ReadAll(user_ / "Profiles.dat");
  const size_t at = profiles.find("CurrProfile = \"");
  ASSERT_NE(at, std::string::npos) << profiles;
  const size_t from = at + 15;
  const std::string id = profiles.substr(from, profiles.find('"', from) - from);
  const std::string saved = ReadAll(user_ / (id + ".Profile"));
  EXPECT_EQ(Numbers(saved, "TutorialLevel"), std::vector<int>{0}) << saved;
}

}  // namespace
