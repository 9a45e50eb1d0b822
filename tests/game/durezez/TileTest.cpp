// The judging of the hand and the hammer with every side effect, the action covers, and clue
// lines completing in easy and hard mode.
#include "game/durezez/BoardFixture.h"

namespace boardtest {
namespace {

// Row 0 of layer 0 (palette 1): a colour cell, an empty cell, a cell of colour 2 not yet
// revealed, and one already revealed in its own layer.
const char* kCells = "1 0 2 2";

int ActionCovers(const Ref<TDurezezTile>& t) {
  int n = 0;
  for (Ref<TDurezezTileCover> c : t->Covers) n += c->isSpecialTileCover();
  return n;
}

TEST_F(BoardFixture, TheJudgingTable) {
  enum Cover { NONE, SHOW_OK, SHOW_X, BRAKE_OK, BRAKE_X };
  struct Case {
    const char* what;
    int tool;  // 1 hand, 2 hammer
    int col;
    int result;
    int cross;
    int mistakes;
    int score;
    int statIndex;  // -1 none
    const char16_t* sound;
    int counter;  // -1 untouched
    int otherLayerDone;
    Cover cover;
  };
  const Case cases[] = {
      {"hand on a colour tile", 1, 0, 1, 0, 0, 1, 3, u"Tile_Ok", 3, 1, SHOW_OK},
      {"hand on an empty cell", 1, 1, 0, 1, 1, 0, 5, u"Tile_Wrong", 0, 0, SHOW_X},
      {"hand on another colour", 1, 2, 0, 1, 1, 0, 5, u"Tile_Wrong", 0, 0, SHOW_X},
      {"hand on another colour revealed", 1, 3, 1, 0, 0, 0, -1, nullptr, -1, 1, NONE},
      {"hammer on a colour tile", 2, 0, 0, 1, 1, 0, 5, u"Tile_Wrong", 0, 1, BRAKE_X},
      {"hammer on an empty cell", 2, 1, 1, 0, 0, 0, 4, u"Tile_Ok", -1, 0, BRAKE_OK},
      {"hammer on another colour", 2, 2, 1, 0, 0, 0, 4, u"Tile_Ok", -1, 0, BRAKE_OK},
      {"hammer on another colour revealed", 2, 3, 1, 0, 0, 0, -1, nullptr, -1, 1, NONE},
  };
  for (const Case& c : cases) {
    host = FakeHost();
    Play(MlText("1 2", {kCells, "0 0 0 0", "0 0 0 0", "0 0 0 0"}));
    level->TileAt(1, 0, 3)->isUncovered = 1;
    Ref<TDurezezTile> t = level->TileAt(0, 0, c.col);
    const int otherBefore = level->TileAt(1, 0, c.col)->isUncovered;
    const int result = c.tool == 1 ? t->Show(0) : t->Brake(0);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(t->isUncovered, 1) << c.what;
    EXPECT_EQ(t->isX, c.cross) << c.what;
    EXPECT_EQ(level->Mistakes, c.mistakes) << c.what;
    EXPECT_EQ(host.mistakesSeen, c.mistakes) << c.what;
    EXPECT_EQ(logic->CatchEvent_MistakeMade(), c.mistakes) << c.what;
    EXPECT_EQ(logic->CatchEvent_MistakeMade(), 0) << c.what;
    EXPECT_EQ(level->Score, c.score) << c.what;
    EXPECT_EQ(host.captions, c.score) << c.what;
    for (int s = 0; s < 8; ++s) EXPECT_EQ(host.stats[s], s == c.statIndex ? 1 : 0) << c.what << " stat " << s;
    if (c.sound)
      EXPECT_EQ(host.sounds, std::vector<String>{c.sound}) << c.what;
    else
      EXPECT_TRUE(host.sounds.empty()) << c.what;
    EXPECT_EQ(host.counter, c.counter) << c.what;
    EXPECT_EQ(level->TileAt(1, 0, c.col)->isUncovered, c.otherLayerDone ? 1 : otherBefore) << c.what;
    EXPECT_EQ(ActionCovers(t), c.cover == NONE ? 0 : 1) << c.what;
    if (c.cover != NONE) {
      Ref<TDurezezTileCover> last = t->Covers.Last();
      const ClassInfo* expected[] = {nullptr, &TDurezezTileCover_Show_OK::StaticClass(),
                                     &TDurezezTileCover_Show_X::StaticClass(),
                                     &TDurezezTileCover_Brake_OK::StaticClass(),
                                     &TDurezezTileCover_Brake_X::StaticClass()};
      EXPECT_EQ(last->GetClass(), expected[c.cover]) << c.what;
    }
    // Acting on a done tile again changes nothing.
    host.sounds.clear();
    EXPECT_EQ(c.tool == 1 ? t->Show(0) : t->Brake(0), 1) << c.what;
    EXPECT_EQ(level->Mistakes, c.mistakes) << c.what;
    EXPECT_TRUE(host.sounds.empty()) << c.what;
    level->Free();
  }
}

TEST_F(BoardFixture, ATileTheTutorialRefusesStaysAsItWas) {
  Play(MlText("1", {"1 0", "0 1"}));
  host.blockedR = 0;
  host.blockedC = 1;
  Ref<TDurezezTile> t = level->TileAt(0, 0, 1);
  EXPECT_EQ(t->Show(0), 0);
  EXPECT_EQ(t->Brake(0), 0);
  EXPECT_EQ(t->Save(), u"-1|0|0|0");
  EXPECT_EQ(level->Mistakes, 0);
  EXPECT_TRUE(host.sounds.empty());
  EXPECT_EQ(ActionCovers(t), 0);
}

TEST_F(BoardFixture, AnActionCoverWaitsItsDelayFadesOverTenFramesAndLeavesItsTile) {
  Play(MlText("1", {"1 0", "0 1"}));
  logic->LineMoveTimeInterval = 100;
  Ref<TDurezezTile> t = level->TileAt(0, 0, 0);
  const int standard = t->Covers.Count();
  EXPECT_EQ(standard, 3);
  t->Show(2);  // the third tile of a line starts 200 ms later
  Ref<TDurezezTileCover_Action> cover = Cast<TDurezezTileCover_Action>(t->Covers.Last());
  ASSERT_TRUE(cover);
  int frames = 0;
  while (cover->Per == 0.0f && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_GE(frames * 17, 200);
  EXPECT_LE(frames * 17, 200 + 2 * 17);
  for (int i = 0; i < 9; ++i) Frame();
  EXPECT_FLOAT_EQ(cover->Per, 1.0f);
  EXPECT_EQ(t->Covers.Count(), standard + 1);
  EXPECT_EQ(logic->CountSpecialCovers, 1);
  Frame();  // the finished cover leaves, counted one last time
  EXPECT_EQ(t->Covers.Count(), standard);
  EXPECT_EQ(logic->CountSpecialCovers, 1);
  Frame();
  EXPECT_EQ(logic->CountSpecialCovers, 0);
  EXPECT_FALSE(cover->Tile);
}

TEST_F(BoardFixture, EasyModeCompletesALineOnceItsRunsAreUncoveredAndFillsTheRest) {
  Play(MlText("1", {"1 1 0 1", "0 0 0 0", "0 0 1 0", "1 0 0 0"}));
  logic->Update();
  Ref<TDurezezNumberLine> row0 = level->LeftNumbers[0][0];
  EXPECT_EQ(row0->isDoneNow, 0);
  EXPECT_EQ(level->LeftNumbers[0][1]->isDoneNow, 1);  // a 0 clue completes at once
  EXPECT_EQ(level->TileAt(0, 1, 2)->isUncovered, 1);   // and shows the dot in its cells
  const std::vector<Ref<TDurezezNumber>> numbers = row0->Numbers.ToArray();
  level->TileAt(0, 0, 3)->Show(0);
  // The run "1" at the right edge: uncovered, its left neighbour (0, 2) still covered.
  EXPECT_EQ(numbers[0]->isDoneTileOnly(), 1);
  EXPECT_EQ(numbers[0]->isDone(), 0);
  level->TileAt(0, 0, 0)->Show(0);
  level->TileAt(0, 0, 1)->Show(0);
  // The run "2" at the left edge: uncovered, its right neighbour (0, 2) still covered.
  EXPECT_EQ(numbers[1]->isDoneTileOnly(), 1);
  EXPECT_EQ(numbers[1]->isDone(), 0);
  logic->Update();
  EXPECT_EQ(row0->isDoneNow, 1);
  EXPECT_EQ(level->TileAt(0, 0, 2)->isUncovered, 1);
  EXPECT_EQ(level->TileAt(0, 0, 2)->isX, 0);
  EXPECT_EQ(numbers[0]->isDone(), 1);
  EXPECT_EQ(numbers[1]->isDone(), 1);
  EXPECT_EQ(level->Mistakes, 0);
}

TEST_F(BoardFixture, HardModeCompletesALineOnlyOnceEveryCellIsStruck) {
  logic->isHard = 1;
  Play(MlText("1", {"1 1 0 1", "0 0 0 0", "0 0 1 0", "1 0 0 0"}));
  Ref<TDurezezNumberLine> row0 = level->LeftNumbers[0][0];
  const std::vector<Ref<TDurezezNumber>> numbers = row0->Numbers.ToArray();
  for (int c : {0, 1, 3}) level->TileAt(0, 0, c)->Show(0);
  logic->Update();
  EXPECT_EQ(row0->isDoneNow, 0);
  EXPECT_EQ(level->TileAt(0, 0, 2)->isUncovered, 0);
  EXPECT_EQ(numbers[0]->isDone(), 0);
  EXPECT_EQ(level->TileAt(0, 0, 2)->Brake(0), 1);
  logic->Update();
  EXPECT_EQ(row0->isDoneNow, 1);
  EXPECT_EQ(numbers[0]->isDone(), 1);
  EXPECT_EQ(level->LeftNumbers[0][1]->isDoneNow, 1);  // the 0 clue in hard mode too
  // The done cross shows on a done number and lowers its target alpha.
  Ref<TDurezezNumberCover_Done> cross = Cast<TDurezezNumberCover_Done>(numbers[0]->Covers.First());
  ASSERT_TRUE(cross);
  cross->Update();
  EXPECT_EQ(cross->isVisible, 1);
  EXPECT_FLOAT_EQ(numbers[0]->dAlpha, 0.5f);
}

// A 0 clue is done at once, unless the zero setting is on in easy mode: then once its line is.
TEST_F(BoardFixture, AZeroClueWaitsForItsLineOnlyInEasyModeWithTheZeroSettingOn) {
  struct Case {
    int hard, zeroSetting;
    bool waits;
  };
  for (const Case& c : {Case{0, 0, false}, Case{0, 1, true}, Case{1, 1, false}}) {
    logic->isHard = c.hard;
    logic->isZeroModeSensitive = c.zeroSetting;
    Play(MlText("1", {"1 1", "0 0"}));
    const Ref<TDurezezNumber> zero = level->LeftNumbers[0][1]->Numbers.First();
    ASSERT_TRUE(zero->Tiles.IsEmpty());
    EXPECT_EQ(zero->isDone(), c.waits ? 0 : 1) << c.hard << c.zeroSetting;
    level->ClearRow(0, 1);
    EXPECT_EQ(zero->isDone(), 1) << c.hard << c.zeroSetting;
    level->Free();
  }
}

TEST_F(BoardFixture, TheLevelIsWonWhenEveryLineOfEveryLayerIsDone) {
  Play(MlText("1 2", {"1 2", "2 1"}));
  logic->Update();
  EXPECT_EQ(level->isColorDone(0), 0);
  EXPECT_EQ(logic->GetAllUncoveredTiles()->Count(), 4);  // the colour tiles, not the empty cells
  level->TileAt(0, 0, 0)->Show(0);
  level->TileAt(0, 1, 1)->Show(0);
  logic->Update();
  EXPECT_EQ(level->isColorDone(0), 1);
  EXPECT_EQ(level->isColorDone(1), 0);  // layer 1's own cells are still covered there
  EXPECT_EQ(level->isTileColored(0, 1), -1);
  EXPECT_EQ(logic->GetAllUncoveredTiles()->Count(), 2);
  logic->SetCurrColorByIndex(1);
  level->TileAt(1, 0, 1)->Show(0);
  level->TileAt(1, 1, 0)->Show(0);
  logic->Update();
  EXPECT_EQ(level->isColorDone(1), 1);
  EXPECT_EQ(level->isColorDone(2), 0);  // past the last layer
  EXPECT_EQ(level->isTileColored(0, 1), 1);
  EXPECT_TRUE(logic->GetAllUncoveredTiles()->IsEmpty());
  EXPECT_EQ(level->Score, 4);
}

}  // namespace
}  // namespace boardtest

namespace boardtest {
namespace {

TEST_F(BoardFixture, TheHoverPulseRunsUpAndDownWithoutOvershooting) {
  TDurezezTileCover::CoverPulse = 0;
  TDurezezTileCover::CoverPulseTarget = 0;
  int frames = 0;
  do {
    TDurezezTileCover::UpdateTileCoverA();
    ++frames;
  } while (TDurezezTileCover::CoverPulse < 1.0f && frames < 1000);
  EXPECT_NEAR(frames, 50, 1);  // 0.02 a frame at 60 frames per second
  EXPECT_FLOAT_EQ(TDurezezTileCover::CoverPulse, 1.0f);
  TDurezezTileCover::UpdateTileCoverA();
  EXPECT_FLOAT_EQ(TDurezezTileCover::CoverPulseTarget, 0.0f);
  EXPECT_LT(TDurezezTileCover::CoverPulse, 1.0f);
  TDurezezTileCover::CoverPulse = 0;
  TDurezezTileCover::CoverPulseTarget = 0;
}

}  // namespace
}  // namespace boardtest
