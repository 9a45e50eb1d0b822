// The four tutorial levels played as a new player would: each tip is waited for, then only the
// cells it lights are played, with the tool and the colour it asks for.
#include <cstdlib>

#include "game/tutorial/TutorialFixture.h"
#include "platform/JpegEncode.h"

namespace tutorialtest {
namespace {

struct Step {
  const char* lesson;
  int tool;   // 1 hand, 2 hammer: picked before the cells
  int color;  // the colour layer picked first, -1 none
  std::vector<std::pair<int, int>> cells;
  int everyCellOfLayer = -1;  // instead of cells: every cell of that layer not yet done
};

const std::vector<std::vector<Step>>& Script() {
  static const std::vector<std::vector<Step>> levels = {
      {{"TLesson_1_FirstFive_Horizontal", 1, -1, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
       {"TLesson_1_FirstFive_Vertical", 1, -1, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
       {"TLesson_1_FirstFour_Horizontal", 1, -1, {{1, 1}, {1, 2}, {1, 3}}},
       {"TLesson_1_FirstFour_Vertical", 1, -1, {{2, 1}, {3, 1}}},
       {"TLesson_1_LastTile", 1, -1, {{2, 2}}}},
      {{"TLesson_2_Three_And_One", 1, -1, {{4, 0}, {4, 1}, {4, 2}, {4, 4}}},
       {"TLesson_2_Two_and_Two", 1, -1, {{3, 0}, {3, 1}, {3, 3}, {3, 4}}},
       {"TLesson_2_Ones", 1, -1, {{2, 0}, {2, 2}, {2, 4}}}},
      {{"TLesson_3_HorizontalThree", 1, -1, {{1, 1}}},
       {"TLesson_3_DestroyBefore3", 2, -1, {{2, 0}}},
       {"TLesson_3_ChangeToolBack", 1, -1, {}},
       {"TLesson_3_ShowThree", 1, -1, {{2, 2}, {2, 3}, {2, 4}}},
       {"TLesson_3_Use2and1", 1, -1, {{1, 0}, {1, 3}}},
       {"TLesson_3_Vertical3", 1, -1, {{3, 2}, {4, 2}}},
       {"TLesson_3_Last", 1, -1, {{0, 3}}}},
      {{"TLesson_4_YellowTiles", 1, -1, {}, 0},
       {"TLesson_4_CloudsColor", 1, -1, {{0, 8}, {0, 7}, {0, 6}, {1, 8}, {1, 7}, {1, 6}, {2, 8}, {2, 7}, {2, 6}}},
       {"TLesson_4_ColorChangeToBlue", 1, 2, {}},
       {"TLesson_4_MakeBlueTiles5", 1, -1, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}},
       {"TLesson_4_Blue8", 1, -1, {{1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}, {8, 9}}},
       {"TLesson_4_DeleteOneTile", 2, -1, {{1, 5}}},
       {"TLesson_4_RestBlue", 1, -1, {}, 2},
       {"TLesson_4_TheLastWhiteTiles", 1, -1, {{0, 9}}}},
  };
  return levels;
}

class PlayThroughTest : public TutorialFixture {
protected:
  // Plays one step; the lesson's step of the profile at its start is recorded.
  void Play(const Step& step) {
    ASSERT_TRUE(WaitForTip(step.lesson)) << "no " << step.lesson << ", the tip is '" << CurrTipName() << "'";
    if (const char* out = std::getenv("QT_SCREENSHOT_DIR")) {
      Frames(30);
      platform::SaveJpeg(platform::ReadPixels(), platform::FromUtf8(std::string(out) + "/" + step.lesson + ".jpg"), 90);
    }
    seen.push_back(std::string(step.lesson) + "@" + std::to_string(CurrentProfile->TutorialState));
    if (game->Logic->CurrHand != step.tool) step.tool == 1 ? PickHand() : PickHammer();
    if (step.color >= 0) PickColor(step.color);
    std::vector<std::pair<int, int>> cells = step.cells;
    if (step.everyCellOfLayer >= 0)
      for (int r = 0; r < level->Rows; ++r)
        for (int c = 0; c < level->Cols; ++c)
          if (level->TileAt(step.everyCellOfLayer, r, c)->isColor() && !level->TileAt(step.everyCellOfLayer, r, c)->isDone())
            cells.emplace_back(r, c);
    for (const auto& [r, c] : cells) {
      const int allowed = step.tool == 1 ? displayer->isTileAvailable_SHOW(0, r, c) : displayer->isTileAvailable_BRAKE(0, r, c);
      ASSERT_EQ(allowed, 1) << step.lesson << " does not allow (" << r << ", " << c << ")";
      PlayCell(r, c);
      ASSERT_TRUE(Done(r, c)) << step.lesson << ": (" << r << ", " << c << ") stayed covered";
    }
  }

  std::vector<std::string> seen;
};

TEST_F(PlayThroughTest, EveryTutorialLevelIsWonFollowingItsTipsInOrderWithoutAMistake) {
  std::vector<std::string> expected;
  for (int n = 1; n <= 4; ++n) {
    int state = 1;
    for (const Step& step : Script()[static_cast<size_t>(n - 1)]) {
      expected.push_back(std::string(step.lesson) + "@" + std::to_string(state));
      // The hammer's reminder keeps its step: the lesson after it shows at the same one.
      if (std::string(step.lesson) != "TLesson_3_ChangeToolBack") ++state;
    }
  }
  for (int n = 1; n <= 4; ++n) {
    StartTutorialLevel(n);
    if (HasFatalFailure()) return;
    for (const Step& step : Script()[static_cast<size_t>(n - 1)]) {
      Play(step);
      if (HasFatalFailure()) return;
    }
    EXPECT_EQ(RunUntilState(TMainGame::kWin, 600) < 600, true) << "tutorial level " << n << " was not won";
    EXPECT_EQ(level->Mistakes, 0) << "tutorial level " << n;
    // The summary the win opens is left for the next level.
    Frames(60);
    game->HideAllPopUps();
  }
  EXPECT_EQ(seen, expected);
}

// The play-through at the workbench's full size, with a picture of every tip when
// QT_SCREENSHOT_DIR names a folder.
class TipPicturesTest : public PlayThroughTest {
protected:
  TipPicturesTest() { displayWidth_ = 1920; }
};

TEST_F(TipPicturesTest, EveryTipAtFullSize) {
  if (!std::getenv("QT_SCREENSHOT_DIR")) GTEST_SKIP() << "QT_SCREENSHOT_DIR is not set";
  for (int n = 1; n <= 4; ++n) {
    StartTutorialLevel(n);
    if (HasFatalFailure()) return;
    for (const Step& step : Script()[static_cast<size_t>(n - 1)]) {
      Play(step);
      if (HasFatalFailure()) return;
    }
    RunUntilState(TMainGame::kWin, 600);
    Frames(60);
    game->HideAllPopUps();
  }
}

TEST_F(PlayThroughTest, AClickTheTipDoesNotAllowChangesNothingWithEitherTool) {
  StartTutorialLevel(1);
  ASSERT_TRUE(WaitForTip("TLesson_1_FirstFive_Horizontal"));
  const int score = level->Score;
  ClickTile(1, 0);  // coloured, but not this tip's
  EXPECT_FALSE(Done(1, 0));
  PickHammer();
  ClickTile(0, 0);  // this tip's, but a hand tip refuses the hammer
  ClickTile(4, 4);  // empty and not this tip's
  EXPECT_FALSE(Done(0, 0));
  EXPECT_FALSE(Done(4, 4));
  EXPECT_EQ(level->Mistakes, 0);
  EXPECT_EQ(level->Score, score);
  EXPECT_EQ(CurrentProfile->TutorialState, 1);
}

TEST_F(PlayThroughTest, BetweenTwoTipsNothingCanBePlayed) {
  StartTutorialLevel(1);
  ASSERT_TRUE(WaitForTip("TLesson_1_FirstFive_Horizontal"));
  displayer->ClearTutorial();
  EXPECT_EQ(displayer->isTileAvailable_SHOW(0, 0, 0), 0);
  EXPECT_EQ(displayer->isTileAvailable_BRAKE(0, 4, 4), 0);
  EXPECT_EQ(game->isTileAvailable_SHOW(0, 0), 0);
  EXPECT_EQ(game->isTileAvailable_BRAKE(4, 4), 0);
}

TEST_F(PlayThroughTest, WithTheHandAlreadyHeldTheHammerReminderIsSkipped) {
  StartTutorialLevel(3);
  ASSERT_TRUE(WaitForTip("TLesson_3_HorizontalThree"));
  PlayCell(1, 1);
  ASSERT_TRUE(WaitForTip("TLesson_3_DestroyBefore3"));
  PickHammer();
  PlayCell(2, 0);
  // Back to the hand before the next tip is chosen.
  PickHand();
  ASSERT_TRUE(WaitForTip("TLesson_3_ShowThree"));
  EXPECT_EQ(CurrentProfile->TutorialState, 3);
}

TEST_F(PlayThroughTest, TheYellowLessonRefusesACellAboveTheDiagonal) {
  StartTutorialLevel(4);
  ASSERT_TRUE(WaitForTip("TLesson_4_YellowTiles"));
  EXPECT_EQ(displayer->isTileAvailable_SHOW(0, 3, 3), 1);
  EXPECT_EQ(displayer->isTileAvailable_SHOW(0, 2, 3), 0);
  ClickTile(0, 5);  // blue, above the diagonal
  EXPECT_FALSE(Done(0, 5));
  EXPECT_EQ(level->Mistakes, 0);
  // Colours stay locked until the lesson that asks for blue.
  PickColor(2);
  EXPECT_EQ(level->CurrColor, 0);
}

TEST_F(PlayThroughTest, OutsideTheTutorialEveryCellIsOpenAndNoTipShows) {
  CurrentProfile->TutorialLevel = 0;
  Start(maingametest::LevelText("2", {"2 0", "0 2"}));
  RunUntilState(TMainGame::kGame);
  Frames(60);
  EXPECT_FALSE(displayer->CurrTip);
  EXPECT_EQ(game->isTileAvailable_SHOW(0, 0), 1);
  EXPECT_EQ(game->isTileAvailable_BRAKE(0, 1), 1);
  ClickTile(0, 0);
  EXPECT_TRUE(Done(0, 0));
}

TEST_F(PlayThroughTest, TheBlueLessonsHoldTheColourTheRestOfTheLastLevel) {
  StartTutorialLevel(4);
  // Up to the lesson that lets the player pick blue, and blue picked.
  for (size_t i = 0; i < 3; ++i) Play(Script()[3][i]);
  ASSERT_TRUE(WaitForTip("TLesson_4_MakeBlueTiles5"));
  ASSERT_EQ(level->CurrColor, 2);
  // From here on a click on another colour changes nothing.
  for (const int other : {0, 1}) {
    SCOPED_TRACE(other);
    PickColor(other);
    Frames(5);
    EXPECT_EQ(level->CurrColor, 2);
  }
  Play(Script()[3][3]);
  ASSERT_TRUE(WaitForTip("TLesson_4_Blue8"));
  PickColor(0);
  Frames(5);
  EXPECT_EQ(level->CurrColor, 2);
}

}  // namespace
}  // namespace tutorialtest
