// The awards played for under a virtual X server: a new player uncovers the first level's tiles,
// earning the first award at the tenth; in the tutorial the award waits for the summary, so the
// tip stays readable, and comes in on the summary. The player goes back to the title, where the
// Awards button opens the awards pages with that award in its earned colours and its medal. The
// screenshots of the tip, the pop-in, the replay question (which the pop-in leaves) and the awards
// pages are kept in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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
constexpr Point kTitleAwards{960, 928};         // the title's Awards button
constexpr Point kPopInEmblem{394, 145};         // the gold of the play screen's award pop-in, below its star
constexpr Point kSummaryEmblem{604, 127};       // the same of the summary's pop-in
constexpr Point kTipPanel{1100, 92};            // the tip's dark panel above its text, where a banner would come
constexpr Point kAwardsOkLeft{790, 900};        // the awards pages' Ok button, left of its label
constexpr Point kAwardsNext{1405, 889};         // their Next arrow
constexpr Point kFirstMedal{516, 272};          // the gold of the first award's medal, below its star
constexpr Point kSummaryRestartLeft{760, 796};  // the summary's Restart, left of its arrow
constexpr Point kInfoCancelLeft{1040, 636};     // the question's Cancel button, left of its cross

class AwardsEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    fs::remove_all(UserFolder());  // a new player
    failedShot_ = "awards";
  }

  // Pixels of the earned title colour (a warm brown-gold) along a line of an award slot.
  int EarnedPixels(int y) const {
    int n = 0;
    for (int x = 600; x < 1000; x += 2)
      if (Is({x, y}, [](Rgb c) { return c.r > 130 && c.r > c.g + 40 && c.g > c.b + 30 && c.b < 60; })) ++n;
    return n;
  }

  bool TitleShows() const { return Green(kTitlePlay) && !NameEntryShows() && !PaceShows(); }
  bool PlayShows() const { return Orange(kMenuButtonLeft) && !Green(kSummaryPlayLeft); }
  bool AwardsShow() const { return Green(kAwardsOkLeft) && !Green(kTitlePlay); }
};

TEST_F(AwardsEndToEndTest, TheFirstLevelEarnsAnAwardThatTheAwardsPagesShowEarned) {
  const Board board = ShippedBoard("Tutorial-Level-1");
  ASSERT_FALSE(board.cells.empty());

  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return NameEntryShows(); })) << Log();
  for (const char* k : {"m", "a", "y"}) Key(k);
  Key("Return");
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "the name entry did not close";
  Settle();
  ASSERT_TRUE(PlayFromTheTitle([this] { return PaceShows(); })) << "no pace question after Play";
  ClickAt(kEasy);
  ASSERT_TRUE(Until([&] { return PlayShows() && Light(board.Cell(0, 0)); }, 40s)) << Log();
  Settle();
  Look();
  EXPECT_FALSE(Gold(kPopInEmblem)) << "an award pop-in before any tile";

  // Every tile of the one colour, a click each, in the order the tips light them (the top row, the
  // first column, the second row, the second column, the last cell); the tenth earns the first
  // award. A click that came before its tip, or that a loaded machine lost, leaves the cell
  // covered (light, or lit by its tip) and is made again until the cell shows its orange.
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
      PointAway();
      // The level's orange: a lit cell is not light either, yet still covered.
      if (Until([&] { return Orange(cell); }, 2s)) break;
    }
    ++uncovered;
    if (uncovered == 10) {
      // The tip being read stays in view: nothing comes in over it.
      popIn = Until([this] { return Gold(kPopInEmblem) || Light(kTipPanel); }, 5s);
      Keep("awards-tip-after-the-tenth-tile.png");
    } else {
      Pause(250ms);
    }
    if (uncovered == 5 || uncovered == 9 || uncovered == 12 || uncovered == 14)
      Pause(800ms);  // the tip fades out and the next fades in
  }
  EXPECT_FALSE(popIn) << "an award pop-in came in over the tutorial's tip";
  ASSERT_TRUE(Until([this] { return Green(kSummaryPlayLeft); }, 30s)) << "no summary; the game printed:\n" << Log();
  // The award earned in the lesson comes in on the summary.
  EXPECT_TRUE(Until([this] { return Gold(kSummaryEmblem); }, 10s)) << "no award pop-in on the summary";
  Pause(900ms);  // its entry
  Look();
  Keep("awards-pop-in.png");

  // Replay asks first: the pop-in leaves as the question opens, rather than standing frozen (gold
  // darkened by the question's shade) beneath it, and Cancel keeps the summary.
  ASSERT_TRUE(ClickUntil(kSummaryRestartLeft, [this] { return Green(kSummaryPlayLeft) && !Green(kInfoOkLeft); },
                         [this] { return Green(kInfoOkLeft); }, 30s))
      << "Replay asked nothing";
  Settle();
  Keep("awards-replay-question.png");
  // The night sky there is blue; the pop-in's cream banner and gold medal, even darkened, are warm.
  int warm = 0;
  for (int y = 40; y <= 130; y += 6)
    for (int x = 480; x <= 1120; x += 8)
      if (Is({x, y}, [](Rgb c) { return c.r > c.b + 10; })) ++warm;
  EXPECT_LT(warm, 20) << "the award pop-in stands beneath the replay question";
  ASSERT_TRUE(ClickUntil(kInfoCancelLeft, [this] { return Green(kInfoOkLeft); },
                         [this] { return Green(kSummaryPlayLeft) && !Green(kInfoOkLeft); }, 30s))
      << "Cancel did not keep the summary";
  Settle();

  // On to the next level, then back to the title through the in-game menu.
  ClickAt(kSummaryPlay);
  ASSERT_TRUE(Until([this] { return PlayShows(); }, 40s)) << "the next level did not open";
  Settle();
  ASSERT_NO_FATAL_FAILURE(ToTheTitleThroughTheMenu([this] { return TitleShows(); }));

  ClickAt(kTitleAwards);
  ASSERT_TRUE(Until([this] { return AwardsShow(); })) << "no awards pages after the Awards button";
  Settle();
  Keep("awards-pages.png");
  // The first award's title in the earned colour with the pop-in's gold medal in its well, the
  // second's not, its well locked.
  EXPECT_GT(EarnedPixels(226), 20);
  EXPECT_EQ(EarnedPixels(226 + 156), 0);
  EXPECT_TRUE(Gold(kFirstMedal)) << "the earned award shows no medal";
  EXPECT_FALSE(Gold({kFirstMedal.x, kFirstMedal.y + 156})) << "an award not earned shows a medal";
  ClickAt(kAwardsNext);
  Settle();
  Keep("awards-pages-2.png");
  EXPECT_EQ(EarnedPixels(226), 0) << "the second page shows the first award";
  // A click a loaded machine lost is given again.
  EXPECT_TRUE(ClickUntil(kAwardsOkLeft, [this] { return AwardsShow(); }, [this] { return TitleShows(); }, 30s))
      << "Ok did not close the awards pages";
}

}  // namespace
