// Where a lesson begins and ends: its last tip goes with its win, whichever of the two comes
// first in a frame, and it starts with the tool its first tip asks for, whatever tool the last
// level or the last player left picked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/maingame/Panels.h"
#include "game/tutorial/TutorialFixture.h"

namespace tutorialtest {
namespace {

class LessonBoundsTest : public TutorialFixture {
protected:
  // The cell's colour tiles uncovered with their uncovers ended, past the tips' gate.
  void UncoverAtOnce(int r, int c) {
    const int tutorial = CurrentProfile->TutorialLevel;
    CurrentProfile->TutorialLevel = 0;
    level->CheatResolve(r, c);
    CurrentProfile->TutorialLevel = tutorial;
  }
};

// ---- The last tip goes with the win

struct WinCase {
  const char* what;
  int state;           // the step of the last lesson the tip belongs to
  const char* lesson;  // the tip showing when the level is won
  bool atOnce;         // the last cell's uncover ends in the frame it starts, else it is clicked
  bool hidBeforeWin;   // the tip's own end test hid it in a frame before the win's
};

TEST_F(LessonBoundsTest, ATipShowingWhenTheLevelIsWonHidesOnceWhicheverComesFirstInTheFrame) {
  const WinCase cases[] = {
      // The click's uncover plays for some frames: the clue lines are done, and the tip's own end
      // test runs, before the win.
      {"the last white cell clicked: the tip's end test before the win", 8, "TLesson_4_TheLastWhiteTiles", false, true},
      // An uncover that ends at once (a loaded machine's long frame does the same): the lines are
      // done in the very frame the play screen wins, and the screen is updated before its tip.
      {"the last white cell at once: the win before the tip's end test", 8, "TLesson_4_TheLastWhiteTiles", true, false},
      {"a tip whose own end does not hold at the win", 3, "TLesson_4_ColorChangeToBlue", true, false},
  };
  for (const WinCase& k : cases) {
    SCOPED_TRACE(k.what);
    StartTutorialLevel(4);
    if (HasFatalFailure()) return;
    // Every cell but the last white one uncovered, white picked, and the lesson's tip showing.
    for (int r = 0; r < level->Rows; ++r)
      for (int c = 0; c < level->Cols; ++c)
        if (r != 0 || c != 9) UncoverAtOnce(r, c);
    displayer->ClearTutorial();
    CurrentProfile->TutorialState = k.state;
    game->Logic->SetCurrColorByIndex(1);
    ASSERT_TRUE(WaitForTip(k.lesson)) << "the tip is '" << CurrTipName() << "'";
    ASSERT_EQ(game->State, TMainGame::kGame);
    ASSERT_FALSE(Done(0, 9));

    if (k.atOnce)
      UncoverAtOnce(0, 9);
    else
      ClickTile(0, 9);
    bool hidBeforeWin = false;
    for (int n = 0; n < 600 && game->State != TMainGame::kWin; ++n) {
      hidBeforeWin = displayer->dShowA == 0;
      Frame();
    }
    ASSERT_EQ(game->State, TMainGame::kWin) << "the level was not won";
    EXPECT_EQ(hidBeforeWin, k.hidBeforeWin) << "the frame did not come in the order the row is about";
    EXPECT_EQ(displayer->dShowA, 0.0f) << "the tip stays after the win";
    EXPECT_EQ(CurrentProfile->TutorialState, k.state + 1) << "the tip's end was not counted once";
    // Its panel has faded out by the time the summary covers the board.
    for (int n = 0; n < 600 && game->PopUps.IsEmpty(); ++n) Frame();
    ASSERT_FALSE(game->PopUps.IsEmpty()) << "no summary after the win";
    EXPECT_EQ(displayer->ShowA, 0.0f) << "the tip's panel still shows over the summary";
    EXPECT_EQ(CurrentProfile->TutorialState, k.state + 1);
    Frames(30);
    game->HideAllPopUps();
  }
}

// ---- A lesson starts with the tool its first tip asks for

struct ToolCase {
  const char* what;
  int tutorialLevel;  // 0 a regular level
  int leftPicked;     // the tool picked when the level starts: 1 hand, 2 hammer
  int starts;         // the tool picked once it has started
  const char* firstTip = "";
};

TEST_F(LessonBoundsTest, EachLessonStartsWithTheHandItsFirstTipAsksForAndARegularLevelKeepsTheToolPicked) {
  const ToolCase cases[] = {
      {"the first lesson after the hammer", 1, 2, 1, "TLesson_1_FirstFive_Horizontal"},
      {"the first lesson after the hand", 1, 1, 1, "TLesson_1_FirstFive_Horizontal"},
      {"the second lesson after the hammer", 2, 2, 1, "TLesson_2_Three_And_One"},
      {"the second lesson after the hand", 2, 1, 1, "TLesson_2_Three_And_One"},
      {"the third lesson after the hammer", 3, 2, 1, "TLesson_3_HorizontalThree"},
      {"the third lesson after the hand", 3, 1, 1, "TLesson_3_HorizontalThree"},
      {"the fourth lesson after the hammer", 4, 2, 1, "TLesson_4_YellowTiles"},
      {"the fourth lesson after the hand", 4, 1, 1, "TLesson_4_YellowTiles"},
      {"a regular level after the hammer", 0, 2, 2},
      {"a regular level after the hand", 0, 1, 1},
  };
  for (const ToolCase& k : cases) {
    SCOPED_TRACE(k.what);
    game->Logic->SetCurrHand(k.leftPicked);
    if (k.tutorialLevel != 0) {
      StartTutorialLevel(k.tutorialLevel);
    } else {
      CurrentProfile->TutorialLevel = 0;
      Start(maingametest::LevelText("2", {"2 0", "0 2"}));
      RunUntilState(TMainGame::kGame);
    }
    if (HasFatalFailure()) return;
    EXPECT_EQ(game->Logic->CurrHand, k.starts);
    // The panel shows the tool picked.
    for (const Ref<THandTool>& tool : game->ToolsPanel->Tools) {
      ASSERT_TRUE(tool && tool->Picked);
      EXPECT_EQ(tool->Picked->RGB->a, tool->ToolIndex + 1 == k.starts ? 1.0f : 0.0f) << "tool " << tool->ToolIndex;
    }
    if (k.tutorialLevel == 0) continue;
    // The first tip's first cell the hand may uncover is uncovered by a click.
    ASSERT_TRUE(WaitForTip(k.firstTip)) << "the tip is '" << CurrTipName() << "'";
    int row = -1, col = -1;
    for (int r = 0; r < level->Rows && row < 0; ++r)
      for (int c = 0; c < level->Cols && row < 0; ++c)
        if (displayer->isTileAvailable_SHOW(0, r, c) && level->TileAt(level->CurrColor, r, c)->isColor()) row = r, col = c;
    ASSERT_GE(row, 0) << "the first tip lets the hand uncover no cell";
    PlayCell(row, col);
    EXPECT_TRUE(Done(row, col)) << "(" << row << ", " << col << ") stayed covered";
    EXPECT_EQ(level->Mistakes, 0);
  }
}

TEST_F(LessonBoundsTest, ALessonWhoseFirstTipIsForTheHammerStartsWithTheHammer) {
  // A first lesson whose first tip asks for the hammer on a cell, then one for the hand.
  auto lesson = [](int state, int show) {
    Ref<TTutorialLesson> l = New<TTutorialLesson>();
    l->LessonLevel = 1;
    l->LessonState = state;
    l->TilesAreToBeShow = show;
    return l;
  };
  const std::vector<Ref<TTutorialTip>> shipped = TutorialTips();
  TutorialTips() = {lesson(2, 1), lesson(1, 0), lesson(1, 1)};
  const std::pair<int, int> cases[] = {{1, 2}, {2, 2}};  // the tool left picked, the tool it starts with
  for (const auto& [left, starts] : cases) {
    SCOPED_TRACE(left);
    game->Logic->SetCurrHand(left);
    StartTutorialLevel(1);
    if (HasFatalFailure()) break;
    EXPECT_EQ(game->Logic->CurrHand, starts);
  }
  // No lesson opens the level: the tool stays as it was.
  TutorialTips() = {lesson(2, 0)};
  game->Logic->SetCurrHand(2);
  StartTutorialLevel(1);
  EXPECT_EQ(game->Logic->CurrHand, 2);
  TutorialTips() = shipped;
}

}  // namespace
}  // namespace tutorialtest
