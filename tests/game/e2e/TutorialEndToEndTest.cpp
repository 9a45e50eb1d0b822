// The tutorial and the screens around the puzzle played under a virtual X server as players meet
// them. A player follows the tips of the second lesson: each tip's picture is kept, the guide arcs
// of its third tip run inside their row, none over the row above, its summary is headed with the
// lesson, and in the third lesson Next asks before it leaves. A returning player (in a 1280 x 720
// window) sees the delete question, the credits with their hint, the panel past the mistakes'
// limit beside the lose pop-up, and the after-level offer hiding the summary beneath it. A player
// who picked the hammer leaves a new player's first lesson with the hand, whose lit cell a click
// uncovers. The screenshots are kept in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// Places in virtual (1920 x 1080) coordinates, where the screen files put them.
constexpr Point kTutorialNextLeft{990, 1022};  // the tutorial's Next button, left of its label
constexpr Point kInfoCancelLeft{1040, 636};    // the question's Cancel button, left of its cross
constexpr Point kTitlePlayers{960, 600};       // the title's Players button
constexpr Point kTitleOptions{960, 708};       // the title's Options button
constexpr Point kPlayersOkLeft{1200, 886};     // the players' list's Ok button, beside its tick
constexpr Point kPlayersDelete{856, 892};      // its Delete button
constexpr Point kPlayersAdd{596, 892};         // its Add button
constexpr Point kHammer{1782, 545};            // the play screen's hammer, in the tools' panel
constexpr Point kHandRing{1578, 545};          // the left edge of the hand's slot, gold while it is picked
constexpr Point kHammerRing{1722, 545};        // the same of the hammer's
constexpr Point kOptionsCreditsLeft{600, 820};  // the options' Credits button, left of its label
constexpr Point kOptionsBackLeft{1030, 850};   // their Back button, left of its label
constexpr Point kLoseRestartLeft{790, 636};    // the lose pop-up's Restart, left of its arrow
constexpr Point kLoseMenuLeft{1040, 636};      // its Main menu button
constexpr Point kOfferOkLeft{790, 816};        // the after-level offer's Ok, left of its tick
constexpr Point kOfferCancelLeft{1040, 816};   // its Cancel
// Where the summary's frame stands, above and below the offer's picture and buttons.
constexpr Point kSummaryTop{960, 180};
constexpr Point kSummaryBottom{700, 905};

class TutorialEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    user_ = UserFolder();
    failedShot_ = "tutorial";
    fs::remove_all(user_);
  }

  bool TitleShows() const { return Green(kTitlePlay) && !NameEntryShows() && !PaceShows(); }
  bool PlayShows() const { return Orange(kMenuButtonLeft) && !Green(kSummaryPlayLeft); }
  bool SummaryShows() const { return Green(kSummaryPlayLeft); }
  bool QuestionShows() const { return Green(kInfoOkLeft) && Red(kInfoCancelLeft); }
  // Pixels of a dark title's letters in the band about y, between x1 and x2.
  int DarkPixels(int y, int x1, int x2) const {
    int n = 0;
    for (int x = x1; x < x2; x += 2)
      for (int dy = -20; dy <= 20; dy += 4)
        if (Is({x, y + dy}, [](Rgb c) { return c.r < 130 && c.g < 90 && c.b < 60; })) ++n;
    return n;
  }
  // The pale lilac letters of the credits' hint along their foot.
  int HintPixels() const {
    int n = 0;
    for (int x = 800; x < 1120; x += 2)
      for (int y = 1022; y <= 1046; y += 2)
        if (Is({x, y}, [](Rgb c) { return c.r > 140 && c.b > 170 && c.b > c.g; })) ++n;
    return n;
  }
  // Whether a light pixel stands in the column x from y1 to y2.
  bool LightIn(int x, int y1, int y2) const {
    for (int y = y1; y <= y2; ++y)
      if (Is({x, y}, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; })) return true;
    return false;
  }
  // Clicks the cell until it shows uncovered (`uncovered` of its colour), as a player clicks again a
  // cell whose click a slow frame lost.
  bool Uncover(Point cell, const std::function<bool(Rgb)>& uncovered) {
    for (int tries = 0; tries < 5; ++tries) {
      ClickAt(cell);
      PointAway();
      if (Until([&] { return Is(cell, uncovered); }, 2s)) return true;
    }
    return false;
  }
  // One tip: its first cell lit (unless the tip lights none), its picture kept, then its cells
  // uncovered.
  void FollowTip(const Board& board, const std::vector<std::pair<int, int>>& cells, const std::string& shot,
                 const std::function<bool(Rgb)>& uncovered, const std::function<void()>& look = {}, bool lit = true) {
    const Point first = board.Cell(cells.front().first, cells.front().second);
    if (lit)
      ASSERT_TRUE(Until([&] { return Green(first); }, 30s)) << shot << ": the tip did not light its first cell";
    else
      Pause(800ms);
    Pause(700ms);  // its objects have faded in
    Look();
    Keep(shot);
    if (look) look();
    for (const auto& [r, c] : cells) ASSERT_TRUE(Uncover(board.Cell(r, c), uncovered)) << shot << ": (" << r << ", " << c << ")";
    Pause(900ms);  // the tip fades out and the next fades in
  }

  fs::path user_;
};

TEST_F(TutorialEndToEndTest, APlayerFollowsTheTipsMeetsTheSummaryHeadedAndIsAskedBeforeNext) {
  const Board two = ShippedBoard("Tutorial-Level-2"), three = ShippedBoard("Tutorial-Level-3");
  ASSERT_FALSE(two.cells.empty());
  ASSERT_FALSE(three.cells.empty());
  // A player who has won the first lesson and left the game in the second.
  SavePlayer("78-101-119-116", "Newt",
             "\tMode = 0\n\tGold = 15\n\tLevel = 1\n\tStage = 1\n\tTutorialLevel = 2\n\tScreen = \"MainGame\"\n");
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  Settle();
  ASSERT_TRUE(PlayFromTheTitle([this] { return Green(kContinueLeft) && !Green(kTitlePlay); })) << "no continue question";
  Settle();
  ASSERT_TRUE(ContinueFromTheQuestion([&] { return PlayShows() && Light(two.Cell(4, 3)); })) << Log();

  // The second lesson, in blue: its third tip's arcs run inside the lit row, along its edges and
  // clear of its middle, and none crosses the row above.
  ASSERT_NO_FATAL_FAILURE(FollowTip(two, {{4, 0}, {4, 1}, {4, 2}, {4, 4}}, "tutorial-2-tip-1.png", IsBlue));
  ASSERT_NO_FATAL_FAILURE(FollowTip(two, {{3, 0}, {3, 1}, {3, 3}, {3, 4}}, "tutorial-2-tip-2.png", IsBlue));
  bool along = false, over = true, through = true;
  ASSERT_NO_FATAL_FAILURE(FollowTip(two, {{2, 0}, {2, 2}, {2, 4}}, "tutorial-2-tip-3.png", IsBlue, [&] {
    // The last number's arc to the last cell runs along the row's top over the third column's
    // right side, where the old arcs rose through the row above; the old line ran through the
    // row's middle, over its second cell.
    const Point lit = two.Cell(2, 2), aboveIt = two.Cell(1, 2), middle = two.Cell(2, 1);
    along = LightIn(lit.x + 31, lit.y - 26, lit.y - 6);
    over = LightIn(aboveIt.x + 31, aboveIt.y - 30, aboveIt.y + 30);
    through = LightIn(middle.x + 24, middle.y - 10, middle.y + 6);
  }));
  EXPECT_TRUE(along) << "no guide arc along the top of the lit row";
  EXPECT_FALSE(over) << "a guide arc crosses the row above";
  EXPECT_FALSE(through) << "a guide line runs through the lit row";
  ASSERT_TRUE(Until([this] { return SummaryShows(); }, 30s)) << "no summary after the second lesson";
  Settle();
  Keep("tutorial-2-summary.png");
  EXPECT_GT(DarkPixels(250, 800, 1120), 30) << "the second lesson's summary has no heading";

  // The third lesson's first tip, then Next, which asks first.
  ClickAt(kSummaryPlay);
  ASSERT_TRUE(Until([&] { return PlayShows() && Green(three.Cell(1, 1)); }, 40s)) << "the third lesson did not open";
  Pause(1500ms);  // a second placement of its three
  Look();
  Keep("tutorial-3-tip-1.png");
  ASSERT_TRUE(ClickUntil(kTutorialNextLeft, [this] { return PlayShows(); }, [this] { return QuestionShows(); }, 30s))
      << "Next asked nothing";
  Settle();
  Keep("tutorial-next-question.png");
  ClickAt(kInfoCancelLeft);
  EXPECT_TRUE(Until([&] { return PlayShows() && !QuestionShows(); })) << "Cancel did not keep the lesson";
  Key("Alt_L+F4");
  ASSERT_EQ(WaitForGame(15000ms), 0) << Log();
}

TEST_F(TutorialEndToEndTest, AReturningPlayerMeetsTheQuestionsTheCreditsTheLimitAndTheOfferInASmallWindow) {
  const Board board = ShippedBoard("Level-1-1");
  ASSERT_FALSE(board.cells.empty());
  // Past the tutorial, with gold enough for the first bonus game and the first level in play.
  SavePlayer("80-105-112", "Pip",
             "\tMode = 0\n\tGold = 60\n\tLevel = 1\n\tStage = 1\n\tTutorialLevel = 0\n\tScreen = \"MainGame\"\n"
             "\tMiniGamesTutorialQuestion = \"1 1 1 1 1 1\"\n",
             "\tLevel = \"1 1 0 0 0 0 1\"\n");
  const std::string exe = CopyOfTheGame(true).string();
  ASSERT_NO_FATAL_FAILURE(StartGame(exe, "1280x720x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  Settle();

  // The delete question names the player; Cancel keeps it.
  ASSERT_TRUE(ClickUntil(kTitlePlayers, [this] { return TitleShows(); }, [this] { return Green(kPlayersOkLeft); }, 30s));
  Settle();
  ClickAt(kPlayersDelete);
  ASSERT_TRUE(Until([this] { return QuestionShows(); })) << "no question after Delete";
  Settle();
  Keep("tutorial-delete-question.png");
  ClickAt(kInfoCancelLeft);
  ASSERT_TRUE(Until([this] { return Green(kPlayersOkLeft) && !QuestionShows(); }));
  Settle();
  ClickAt(kPlayersOkLeft);
  ASSERT_TRUE(Until([this] { return TitleShows(); }));
  Settle();

  // The credits say how to leave them; a click does.
  ASSERT_TRUE(ClickUntil(kTitleOptions, [this] { return TitleShows(); }, [this] { return Green(kOptionsBackLeft); }, 30s));
  Settle();
  // The credits' dark backdrop where the title shows its loom, the options gone beneath it.
  const auto creditsShow = [this] {
    return !Green(kOptionsBackLeft) && Is({300, 540}, [](Rgb c) { return c.r < 60 && c.b > c.r + 10; });
  };
  ASSERT_TRUE(ClickUntil(kOptionsCreditsLeft, [this] { return Green(kOptionsBackLeft); }, creditsShow, 30s));
  Settle(3000ms);
  Keep("tutorial-credits.png");
  EXPECT_GT(HintPixels(), 20) << "no hint at the credits' foot";
  ClickAt({960, 540});
  ASSERT_TRUE(Until([this] { return Green(kOptionsBackLeft); })) << "a click did not close the credits";
  Settle();
  ClickAt(kOptionsBackLeft);
  ASSERT_TRUE(Until([this] { return TitleShows(); }));
  Settle();

  // The first level, continued, lost by six mistakes: the panel says the limit was passed.
  ASSERT_TRUE(PlayFromTheTitle([this] { return Green(kContinueLeft) && !Green(kTitlePlay); })) << "no continue question";
  Settle();
  ASSERT_TRUE(ContinueFromTheQuestion([&] { return PlayShows() && Light(board.Cell(0, 0)); })) << Log();
  Settle(2500ms);  // the board has built up
  int mistakes = 0;
  for (int r = 0; r < static_cast<int>(board.cells.size()) && mistakes < 6; ++r)
    for (int c = 0; c < static_cast<int>(board.cells[static_cast<size_t>(r)].size()) && mistakes < 6; ++c) {
      if (board.cells[static_cast<size_t>(r)][static_cast<size_t>(c)] != 0) continue;
      const Point cell = board.Cell(r, c);
      for (int tries = 0; tries < 4; ++tries) {
        ClickAt(cell);
        PointAway();
        if (Until([&] { return !Light(cell); }, 2s)) break;
      }
      ++mistakes;
      Pause(400ms);
    }
  ASSERT_TRUE(Until([this] { return Orange(kLoseRestartLeft) && Blue(kLoseMenuLeft); }, 30s)) << "no lose pop-up";
  Settle();
  Keep("tutorial-lose-limit-passed.png");

  // Restarted and won (the developer key W), Play in the summary offers the bonus game the gold
  // pays for: its panel hides the whole summary.
  ClickAt(kLoseRestartLeft);
  ASSERT_TRUE(Until([&] { return PlayShows() && Light(board.Cell(0, 0)); }, 40s)) << "Restart did not restart";
  Settle(2500ms);
  Key("w");
  ASSERT_TRUE(Until([this] { return SummaryShows(); }, 30s)) << "W did not win";
  Settle(2000ms);
  Keep("tutorial-level-summary.png");
  ASSERT_TRUE(ClickUntil(kSummaryPlayLeft, [this] { return SummaryShows(); },
                         [this] { return Green(kOfferOkLeft) && Red(kOfferCancelLeft); }, 30s))
      << "no offer after Play";
  Settle();
  Keep("tutorial-offer.png");
  EXPECT_TRUE(Cream(kSummaryTop)) << "the summary's frame peeks out above the offer";
  EXPECT_TRUE(Cream(kSummaryBottom)) << "the summary's frame peeks out below the offer";
  ClickAt(kOfferCancelLeft);
  EXPECT_TRUE(Until([this] { return !Green(kOfferOkLeft) && !SummaryShows(); }, 30s)) << "Cancel did not go on";
}

TEST_F(TutorialEndToEndTest, ANewPlayerAfterOneWhoPickedTheHammerUncoversTheFirstLitCellWithAClick) {
  const Board regular = ShippedBoard("Level-1-1"), first = ShippedBoard("Tutorial-Level-1");
  ASSERT_FALSE(regular.cells.empty());
  ASSERT_FALSE(first.cells.empty());
  // Past the tutorial, with the first level in play.
  SavePlayer("80-105-112", "Pip",
             "\tMode = 0\n\tGold = 0\n\tLevel = 1\n\tStage = 1\n\tTutorialLevel = 0\n\tScreen = \"MainGame\"\n",
             "\tLevel = \"1 1 0 0 0 0 1\"\n");
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  Settle();
  ASSERT_TRUE(PlayFromTheTitle([this] { return Green(kContinueLeft) && !Green(kTitlePlay); })) << "no continue question";
  Settle();
  ASSERT_TRUE(ContinueFromTheQuestion([&] { return PlayShows() && Light(regular.Cell(0, 0)); })) << Log();
  Settle(2500ms);  // the board has built up

  // The hammer picked, then back to the title through the in-game menu.
  ASSERT_TRUE(Gold(kHandRing) && !Gold(kHammerRing)) << "the hand is not the tool picked on the level";
  ASSERT_TRUE(ClickUntil(kHammer, [this] { return !Gold(kHammerRing); }, [this] { return Gold(kHammerRing); }, 30s))
      << "a click did not pick the hammer";
  PointAway();
  Settle();
  Keep("tutorial-hammer-picked.png");
  ASSERT_TRUE(Gold(kHammerRing) && !Gold(kHandRing)) << "the hammer is not the tool picked";
  ASSERT_NO_FATAL_FAILURE(ToTheTitleThroughTheMenu([this] { return TitleShows(); }));

  // A new player, added in the players' list, starts the game.
  ASSERT_TRUE(ClickUntil(kTitlePlayers, [this] { return TitleShows(); }, [this] { return Green(kPlayersOkLeft); }, 30s));
  Settle();
  ASSERT_TRUE(ClickUntil(kPlayersAdd, [this] { return Green(kPlayersOkLeft) && !NameEntryShows(); },
                         [this] { return NameEntryShows(); }, 30s))
      << "no name entry after Add";
  Settle();
  for (const char* letter : {"n", "e", "w", "t"}) Key(letter);
  Key("Return");
  ASSERT_TRUE(Until([this] { return Green(kPlayersOkLeft) && !NameEntryShows(); })) << "the name entry did not close";
  Settle();
  ClickAt(kPlayersOkLeft);
  ASSERT_TRUE(Until([this] { return TitleShows(); }));
  Settle();
  ClickAt(kTitlePlay);
  ASSERT_TRUE(Until([this] { return PaceShows(); })) << "no pace question for the new player";
  Settle();
  ClickAt(kEasy);

  // The first tip lights its cells; a click uncovers the first, the hand picked.
  const Point cell = first.Cell(0, 0);
  ASSERT_TRUE(Until([&] { return PlayShows() && Green(cell); }, 40s)) << "the first lesson lit no cell:\n" << Log();
  Pause(700ms);  // the tip's objects have faded in
  Look();
  Keep("tutorial-new-player-first-tip.png");
  EXPECT_TRUE(Gold(kHandRing) && !Gold(kHammerRing)) << "the first lesson starts without the hand picked";
  EXPECT_TRUE(Uncover(cell, IsOrange)) << "the first lit cell stays covered after a click";
  Settle();
  Keep("tutorial-new-player-first-cell.png");
  Key("Alt_L+F4");
  ASSERT_EQ(WaitForGame(15000ms), 0) << Log();
}

}  // namespace
