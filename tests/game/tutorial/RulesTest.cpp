// The tutorial's rules made of two or more conditions, each condition deciding on its own: which
// lesson shows, which cells it lets be played, when a tip ends and when it is gone, which tip
// comes first, when a waiting tip's objects start and a placement gives way to the next, which
// cells a lesson may name on a board, and which traveller stands beside the tips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/system/AppTime.h"
#include "game/tutorial/TutorialFixture.h"
#include "platform/DrawRecorder.h"

namespace tutorialtest {
namespace {

using RulesTest = TutorialFixture;

// ---- Which lesson shows

struct CheckCase {
  const char* what;
  int lesson;  // its Id
  int level, state, hand;
  int shows;
};

TEST_F(RulesTest, ALessonShowsAtItsLevelAtItsStepAndWithItsToolEachAlone) {
  StartTutorialLevel(3);
  if (HasFatalFailure()) return;
  const CheckCase cases[] = {
      {"its level and step", 1, 1, 1, 1, 1},
      {"another level, its step", 1, 2, 1, 1, 0},
      {"its level, the next step", 1, 1, 2, 1, 0},
      {"its level, the step before", 1, 1, 0, 1, 0},
      {"its level and step, the hammer in hand", 1, 1, 1, 2, 1},
      {"the hammer's reminder, the hammer in hand", 11, 3, 3, 2, 1},
      {"the hammer's reminder, the hand in hand", 11, 3, 3, 1, 0},
      {"the hammer's reminder at another level", 11, 2, 3, 2, 0},
      {"the hammer's reminder at the next step", 11, 3, 4, 2, 0},
      {"the lesson after it, the hand in hand", 12, 3, 3, 1, 1},
      {"the lesson after it, the hammer in hand", 12, 3, 3, 2, 0},
      {"the last lesson", 23, 4, 8, 1, 1},
      {"the last lesson, a step early", 23, 4, 7, 1, 0},
  };
  for (const CheckCase& k : cases) {
    SCOPED_TRACE(k.what);
    CurrentProfile->TutorialLevel = k.level;
    CurrentProfile->TutorialState = k.state;
    game->Logic->CurrHand = k.hand;
    const Ref<TTutorialTip> tip = FindTutorialTip(k.lesson);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->Check(*displayer), k.shows);
  }
}

// ---- Which cells a lesson lets be played

struct CellCase {
  const char* what;
  int lesson, level;  // the lesson's Id and the tutorial level whose board it is asked on
  int row, col;
  int show, brake;  // uncovered with the hand, hit with the hammer
};

TEST_F(RulesTest, ALessonLetsItsOwnCellsBePlayedWithItsOwnToolOnly) {
  const CellCase cases[] = {
      {"a highlight's cell", 3, 1, 1, 2, 1, 0},
      {"a highlight's row past its end", 3, 1, 1, 4, 0, 0},
      {"a highlight's column, another row", 3, 1, 2, 2, 0, 0},
      {"a placement's cell", 6, 2, 4, 4, 1, 0},
      {"a placement's row, the cell between its runs", 6, 2, 4, 3, 0, 0},
      {"a placement's column, the row above", 6, 2, 3, 4, 0, 0},
      {"the cell every placement shares", 9, 3, 1, 1, 1, 0},
      {"a cell lit in a placement, not the one to play", 9, 3, 1, 0, 0, 0},
      {"the hammer's cell", 10, 3, 2, 0, 0, 1},
      {"the hammer's row, another column", 10, 3, 2, 1, 0, 0},
      {"the hammer's column, another row", 10, 3, 1, 0, 0, 0},
      {"the hammer's reminder", 11, 3, 2, 2, 0, 0},
      {"on the diagonal", 16, 4, 3, 3, 1, 0},
      {"below the diagonal", 16, 4, 4, 3, 1, 0},
      {"just above the diagonal", 16, 4, 3, 4, 0, 0},
      {"the arrow at the blue colour", 18, 4, 0, 1, 0, 0},
      {"a blue cell, the blue to finish", 22, 4, 0, 1, 1, 0},
      {"a cloud cell, the blue to finish", 22, 4, 0, 8, 0, 0},
      {"a cloud cell, the clouds to finish", 23, 4, 0, 8, 1, 0},
      {"a blue cell, the clouds to finish", 23, 4, 0, 1, 0, 0},
  };
  int loaded = 0;
  for (const CellCase& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.level != loaded) {
      StartTutorialLevel(k.level);
      if (HasFatalFailure()) return;
      loaded = k.level;
    }
    const Ref<TTutorialTip> tip = FindTutorialTip(k.lesson);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->isTileAvailable_SHOW(0, k.row, k.col), k.show);
    EXPECT_EQ(tip->isTileAvailable_BRAKE(0, k.row, k.col), k.brake);
  }
}

// ---- When a tip ends

struct EndCase {
  const char* what;
  bool first, second;  // the placement's two cells to play are done
  bool lit;            // the highlight's cell is done
  int ends;
};

TEST_F(RulesTest, ATipEndsOnlyWhenEveryCellOfItsPlacementsAndEveryHighlightIsDone) {
  StartTutorialLevel(1);
  if (HasFatalFailure()) return;
  // A placement whose cells to play are (0, 0) and (0, 3), and a highlight on (0, 1).
  Ref<TTutorialLesson> lesson = New<TTutorialLesson>();
  lesson->Add(CreateTutorialWariantSwitcher({CreateTutorialSingleWariant({{0, 0}, {0, 3}}, {})}, {{0, 0}, {0, 3}}));
  lesson->Add(CreateTutorialTileLighter(0, 1));
  const EndCase cases[] = {
      {"nothing done", false, false, false, 0},
      {"the placement's first cell", true, false, false, 0},
      {"the whole placement, not the highlight", true, true, false, 0},
      {"the highlight, not the placement", false, false, true, 0},
      {"the highlight and the placement's first cell", true, false, true, 0},
      {"the highlight and the placement's second cell", false, true, true, 0},
      {"everything", true, true, true, 1},
  };
  for (const EndCase& k : cases) {
    SCOPED_TRACE(k.what);
    level->TileAt(level->CurrColor, 0, 0)->isUncovered = k.first ? 1 : 0;
    level->TileAt(level->CurrColor, 0, 3)->isUncovered = k.second ? 1 : 0;
    level->TileAt(level->CurrColor, 0, 1)->isUncovered = k.lit ? 1 : 0;
    EXPECT_EQ(lesson->CheckHide(*displayer), k.ends);
  }
}

// ---- When a tip hides and when it is gone

struct GoCase {
  const char* what;
  float showA, dShowA;  // the panel's alpha and its target
  bool ended;           // the tip's end condition holds
  bool gone;            // the displayer lets the tip go
  int steps;            // how far the tutorial step moves on
};

TEST_F(RulesTest, ATipHidesOnceWhenItEndsAndIsGoneOnlyOnceItsPanelHasFadedOut) {
  StartTutorialLevel(1);
  if (HasFatalFailure()) return;
  const GoCase cases[] = {
      {"faded out after hiding", 0, 0, true, true, 0},
      {"just started, not ended", 0, 1, false, false, 0},
      {"just started, ended at once", 0, 1, true, false, 1},
      {"showing, not ended", 0.5f, 1, false, false, 0},
      {"showing and ended", 0.5f, 1, true, false, 1},
      {"fading out, still ended", 0.5f, 0, true, false, 0},
  };
  for (const GoCase& k : cases) {
    SCOPED_TRACE(k.what);
    Ref<TTutorialLesson> tip = New<TTutorialLesson>();
    if (!k.ended) tip->Add(CreateTutorialTileLighter(4, 4));  // a cell not yet played
    displayer->CurrTip = tip;
    displayer->ShowA = k.showA;
    displayer->dShowA = k.dShowA;
    const int state = CurrentProfile->TutorialState;
    displayer->UpdateCurrTip();
    EXPECT_EQ(!displayer->CurrTip, k.gone);
    EXPECT_EQ(CurrentProfile->TutorialState - state, k.steps);
  }
  displayer->ClearTutorial();
}

// ---- Which tip comes first

TEST_F(RulesTest, OfTheTipsThatMatchTheFirstStartsAndOnlyWhileTheBoardIsPlayed) {
  StartTutorialLevel(1);
  if (HasFatalFailure()) return;
  auto at = [](int state) {
    Ref<TTutorialLesson> l = New<TTutorialLesson>();
    l->LessonLevel = 1;
    l->LessonState = state;
    return l;
  };
  // The step after the player's comes first in the list, then two at the player's step.
  const Ref<TTutorialLesson> next = at(2), first = at(1), second = at(1);
  const std::vector<Ref<TTutorialTip>> shipped = TutorialTips();
  TutorialTips() = {next, first, second};
  displayer->ClearTutorial();
  CurrentProfile->TutorialState = 1;
  game->State = TMainGame::kHint;
  displayer->OnUpdate();
  EXPECT_FALSE(displayer->CurrTip) << "a tip started while the board was not being played";
  game->State = TMainGame::kGame;
  displayer->OnUpdate();
  EXPECT_EQ(displayer->CurrTip.Get(), first.Get());
  TutorialTips() = shipped;
  displayer->ClearTutorial();
}

// ---- When a waiting tip's objects start and a placement gives way to the next

TEST_F(RulesTest, AWaitingTipsObjectsStartTheMomentItsWaitIsOver) {
  StartTutorialLevel(1);
  if (HasFatalFailure()) return;
  Ref<TTutorialTip> tip = New<TTutorialTip>();
  tip->WaitTime = 1000;
  const Ref<TTutorialTileLighter> lighter = CreateTutorialTileLighter(0, 0);
  tip->Add(lighter);
  tip->Start();
  now_ += 999;
  tip->Draw(1.0f);
  EXPECT_NE(tip->Time, 0) << "a millisecond early";
  EXPECT_EQ(lighter->dA, 0.0f) << "a millisecond early";
  now_ += 1;
  tip->Draw(1.0f);
  EXPECT_EQ(tip->Time, 0);
  EXPECT_EQ(lighter->dA, 1.0f);
}

TEST_F(RulesTest, APlacementGivesWayToTheNextJustPastItsSecondAndAHalfAndRoundToTheFirst) {
  StartTutorialLevel(1);
  if (HasFatalFailure()) return;
  const Ref<TTutorialWariantSwitcher> s = CreateTutorialWariantSwitcher(
      {CreateTutorialSingleWariant({{0, 0}}, {}), CreateTutorialSingleWariant({{0, 1}}, {})}, {{0, 0}});
  s->OnTipStart();
  now_ += 1500;
  s->Draw();
  EXPECT_EQ(s->CurrWariantId, 0) << "at a second and a half";
  now_ += 1;
  s->Draw();
  EXPECT_EQ(s->CurrWariantId, 1);
  now_ += 1501;
  s->Draw();
  EXPECT_EQ(s->CurrWariantId, 0);
  // Without placements it shows none, however long it waits.
  const Ref<TTutorialWariantSwitcher> empty = CreateTutorialWariantSwitcher({}, {{0, 0}});
  empty->OnTipStart();
  now_ += 3000;
  empty->Draw();
  EXPECT_FALSE(empty->CurrWariant);
}

TEST_F(RulesTest, APlacementsCellToPlayIsAskedByItsPlaceInTheListFromTheFirstToTheLast) {
  StartTutorialLevel(1);
  if (HasFatalFailure()) return;
  const Ref<TTutorialWariantSwitcher> s = CreateTutorialWariantSwitcher({}, {{0, 0}, {0, 1}, {0, 2}});
  level->TileAt(level->CurrColor, 0, 0)->isUncovered = 1;
  level->TileAt(level->CurrColor, 0, 2)->isUncovered = 1;
  const std::pair<int, int> cases[] = {{-1, 0}, {0, 1}, {1, 0}, {2, 1}, {3, 0}};
  for (const auto& [index, done] : cases) EXPECT_EQ(s->isTileDone(index), done) << index;
}

// ---- Which cells a lesson may name on a board

struct FitCellCase {
  const char* what;
  int kind;  // 0 a highlight, 1 a highlight for the hammer, 2 a dark veil, 3 a placement's cell to
             // play, 4 a cell only lit in a placement
  int row, col;
  const char* says;  // part of the reason it does not fit, empty when it does
};

TEST_F(RulesTest, ALessonFitsABoardWithEachCellOnItAndOfTheKindItsObjectNeeds) {
  // Three rows of two: colour at (0, 0), (1, 1) and (2, 0).
  Start(maingametest::LevelText("2", {"2 0", "0 2", "2 0"}));
  if (HasFatalFailure()) return;
  const FitCellCase cases[] = {
      {"a colour cell", 0, 0, 0, ""},
      {"the last row's colour cell", 0, 2, 0, ""},
      {"the last column's colour cell", 0, 1, 1, ""},
      {"the row past the last", 0, 3, 0, "outside"},
      {"the column past the last", 0, 0, 2, "outside"},
      {"the row before the first", 0, -1, 0, "outside"},
      {"the column before the first", 0, 0, -1, "outside"},
      {"an empty cell to uncover", 0, 0, 1, "no colour"},
      {"an empty cell for the hammer", 1, 0, 1, ""},
      {"a colour cell for the hammer", 1, 0, 0, "holds a colour"},
      {"a dark veil on an empty cell", 2, 0, 1, ""},
      {"a dark veil past the board", 2, 3, 1, "outside"},
      {"a placement's empty cell to play", 3, 0, 1, "no colour"},
      {"a placement's empty lit cell", 4, 0, 1, ""},
      {"a placement's lit cell past the board", 4, 1, 2, "outside"},
  };
  for (const FitCellCase& k : cases) {
    SCOPED_TRACE(k.what);
    Ref<TTutorialTip> tip = New<TTutorialTip>();
    if (k.kind == 0 || k.kind == 1) tip->Add(CreateTutorialTileLighter(k.row, k.col));
    if (k.kind == 1) tip->TilesAreToBeShow = 0;
    if (k.kind == 2) tip->Add(CreateTutorialTileLighter2(k.row, k.col));
    if (k.kind == 3) tip->Add(CreateTutorialWariantSwitcher({}, {{k.row, k.col}}));
    if (k.kind == 4)
      tip->Add(CreateTutorialWariantSwitcher({CreateTutorialSingleWariant({{k.row, k.col}}, {})}, {{0, 0}}));
    const std::string why = platform::ToUtf8(CheckTipCells(*tip, *level));
    if (std::string(k.says).empty())
      EXPECT_EQ(why, "");
    else
      EXPECT_NE(why.find(k.says), std::string::npos) << why;
  }
}

// ---- The highlights drawn with their own cell

TEST_F(RulesTest, AHighlightIsDrawnWithItsOwnCellNotWithTheRestOfItsRowOrColumn) {
  StartTutorialLevel(1);
  if (HasFatalFailure()) return;
  Ref<TTutorialTip> tip = New<TTutorialTip>();
  const Ref<TTutorialTileLighter> lighter = CreateTutorialTileLighter(1, 2);
  tip->Add(lighter);
  lighter->OnTipStart();
  displayer->CurrTip = tip;
  const std::pair<int, int> cells[] = {{1, 2}, {1, 3}, {2, 2}, {0, 1}};
  for (const auto& [r, c] : cells) {
    platform::DrawRecorder rec;
    displayer->DrawTileLighter(*level->TileAt(0, r, c));
    int rects = 0;
    for (const platform::DrawCall& call : rec.Calls())
      if (call.op == platform::DrawOp::Rect) ++rects;
    EXPECT_EQ(rects, r == 1 && c == 2 ? 1 : 0) << r << ", " << c;
  }
  displayer->ClearTutorial();
  platform::ResetDrawState();
}

// ---- The traveller beside the tips

TEST_F(RulesTest, WithoutATravellersPictureTheNameEntrysPictureOfItsIndexShowsHeldToTheTwelve) {
  const auto seam = GetProfileSeams().CharImage;
  GetProfileSeams().CharImage = nullptr;
  const std::pair<int, const char*> cases[] = {
      {-1, "Char-0.png"}, {0, "Char-0.png"}, {5, "Char-5.png"}, {11, "Char-11.png"}, {12, "Char-11.png"}};
  for (const auto& [index, file] : cases) {
    CurrentProfile->CurrChar = index;
    const Ref<TAppImage> image = TutorialCharImage();
    ASSERT_TRUE(image) << index;
    // Image paths are kept in capitals.
    const std::string url = platform::ToUtf8(image->Url);
    const std::string wanted =
        platform::ToUtf8(platform::ToUpper(platform::FromUtf8(std::string("/EnterName/") + file)));
    EXPECT_TRUE(url.ends_with(wanted)) << index << ": " << url;
  }
  GetProfileSeams().CharImage = seam;
}

}  // namespace
}  // namespace tutorialtest
