// The play screen's panels: colour switching with two, three and four layers, the lock of a
// missing layer and of the tutorial, the tools' highlight, the stars, the mistakes label and the
// landing of hints.
#include "game/maingame/MainGameFixture.h"

namespace maingametest {
namespace {

// Each colour once in every row and column, so no line is done before it is played.
std::vector<std::string> LatinRows(int n) {
  std::vector<std::string> rows;
  for (int r = 0; r < n; ++r) {
    std::string row;
    for (int c = 0; c < n; ++c) row += (c ? " " : "") + std::to_string((r + c) % n + 1);
    rows.push_back(row);
  }
  return rows;
}

class PanelsTest : public MainGameFixture {
protected:
  void Play(int layers) {
    std::string colors;
    for (int i = 1; i <= layers; ++i) colors += std::to_string(i) + " ";
    Start(LevelText(colors, LatinRows(layers), 2));
    RunUntilState(TMainGame::kGame);
    ASSERT_EQ(game->State, TMainGame::kGame);
  }
  void FinishLayer(int layer) {
    for (auto& row : level->Tile[layer])
      for (auto& t : row)
        if (t->isColor()) t->isUncovered = 1;
    game->Logic->UpdateNumbers();
  }
};

TEST_F(PanelsTest, FinishingAColourSelectsTheNextUnfinishedOne) {
  struct Case {
    int layers, current;
    std::vector<int> done;
    int next;
  };
  const Case cases[] = {
      {2, 0, {0}, 1},    {2, 1, {1}, 0},                                   // two layers
      {3, 0, {0}, 1},    {3, 1, {1}, 0},    {3, 1, {0, 1}, 2}, {3, 2, {2}, 0},  // finishing 1 restarts at 0
      {4, 1, {1}, 2},    {4, 2, {2}, 0},    {4, 2, {0, 2}, 1}, {4, 3, {3}, 0},  // finishing 2 restarts at 0
      {4, 0, {0, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layers << " layers, finishing " << c.current);
    Play(c.layers);
    level->CurrColor = c.current;
    for (int d : c.done) FinishLayer(d);
    Frame();
    EXPECT_EQ(level->CurrColor, c.next);
    EXPECT_EQ(game->ColorPanel->AreAllColorsDone, 0);
  }
}

TEST_F(PanelsTest, AMissingLayerIsLockedAndTheTutorialLocksEveryChange) {
  Play(3);
  const Ref<TColorButton> fourth = game->ColorPanel->ColorPanels[3];
  EXPECT_FALSE(fourth->CurrRGB);
  EXPECT_EQ(fourth->ImageLock->isEnabled, 1);
  EXPECT_EQ(fourth->ImageTick->isEnabled, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(game->ColorPanel->ColorPanels[i]->ImageLock->isEnabled, 0);
  PointAtObject(fourth);
  Click();
  EXPECT_EQ(level->CurrColor, 0);
  // A click on an available colour selects it, unless colour changes are locked.
  game->LockColorChanging();
  PointAtObject(game->ColorPanel->ColorPanels[2]);
  Frames(10);
  Click();
  EXPECT_EQ(level->CurrColor, 0);
  FinishLayer(0);
  Frame();
  EXPECT_EQ(level->CurrColor, 0) << "no switching while locked";
  game->UnLockColorChanging();
  Click();
  EXPECT_EQ(level->CurrColor, 2);
  // The selected colour's gear turns, the finished one's tick fades in.
  const Ref<TColorButton> first = game->ColorPanel->ColorPanels[0], third = game->ColorPanel->ColorPanels[2];
  EXPECT_EQ(third->State_Current, 1);
  EXPECT_EQ(third->ImageGear->isEnabled, 1);
  EXPECT_EQ(third->ImageStandard->isEnabled, 0);
  const float turned = third->ImageGear->TFR->Rotation;
  Frames(10);
  EXPECT_NEAR(third->ImageGear->TFR->Rotation - turned, 10, 0.5);
  EXPECT_EQ(first->State_Done, 1);
  Frames(10);
  EXPECT_FLOAT_EQ(first->ImageTick->RGB->a, 1);
  // A finished colour neither lights under the pointer nor is selected by a click.
  PointAtObject(first);
  Frames(10);
  EXPECT_FLOAT_EQ(first->OverA, 0);
  Click();
  EXPECT_EQ(level->CurrColor, 2);
}

TEST_F(PanelsTest, TheToolHighlightFadesWhileALineIsHeldAndAClickPicksATool) {
  Play(2);
  const Ref<THandTool> hand = game->ToolsPanel->Tools[0], hammer = game->ToolsPanel->Tools[1];
  EXPECT_FLOAT_EQ(hand->Picked->RGB->a, 1);
  EXPECT_FLOAT_EQ(hammer->Picked->RGB->a, 0);
  PointAtTile(0, 1);
  Mouse::down[1] = 1;
  Frames(10);
  EXPECT_NEAR(hand->Picked->RGB->a, 0.5, 0.06);  // gradually, 0.05 a frame
  Frames(15);
  EXPECT_FLOAT_EQ(hand->Picked->RGB->a, 0);
  Mouse::down[1] = 0;
  Frames(25);
  EXPECT_FLOAT_EQ(hand->Picked->RGB->a, 1);
  PointAtObject(hammer);
  Frames(5);
  EXPECT_GT(hammer->Hover->RGB->a, 0);
  Click();
  EXPECT_EQ(game->Logic->CurrHand, 2);
  Frames(25);
  EXPECT_FLOAT_EQ(hammer->Picked->RGB->a, 1);
  EXPECT_FLOAT_EQ(hand->Picked->RGB->a, 0);
}

// A tool lights and is picked only while the board is played and no line is held.
TEST_F(PanelsTest, AToolLightsAndIsPickedOnlyInPlayWithNoLineHeld) {
  Play(2);
  const Ref<THandTool> hammer = game->ToolsPanel->Tools[1];
  PointAtTile(0, 1);
  Mouse::down[1] = 1;
  Mouse::hit[1] = 1;
  Frames(3);
  ASSERT_NE(game->Logic->isHolded, 0);
  PointAtObject(hammer);
  Frames(10);
  EXPECT_FLOAT_EQ(hammer->Hover->RGB->a, 0) << "with a line held";
  Mouse::down[1] = 0;
  Frames(30);
  // The next board's build-up.
  Start(LevelText("1 2 ", LatinRows(2), 2));
  ASSERT_EQ(game->State, TMainGame::kBegin);
  PointAtObject(hammer);
  Frames(5);
  EXPECT_FLOAT_EQ(hammer->Hover->RGB->a, 0) << "during the build-up";
  Click();
  EXPECT_EQ(game->Logic->CurrHand, 1);
  ASSERT_EQ(game->State, TMainGame::kBegin);
}

TEST_F(PanelsTest, StarsDropAndHideByTheStarsLost) {
  Play(2);
  const Ref<TStarsPanel> panel = game->StarsPanel;
  struct Case {
    int lost;
    int drops;       // the star DropStar lets fall (0 none)
    int shownMask;   // stars 1 to 3 left shown by OnSetLevel
  };
  for (const Case& c : {Case{0, 3, 0b111}, Case{1, 1, 0b011}, Case{2, 2, 0b010}, Case{3, 0, 0b000}, Case{4, 0, -1}}) {
    SCOPED_TRACE(c.lost);
    for (const Ref<TGameStar>& s : panel->Stars) s->Show();
    level->StarsLost = c.lost;
    panel->DropStar(level);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(panel->Stars[i]->isDropping, c.drops == i + 1 ? 1 : 0) << i;
    panel->OnSetLevel(level);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(panel->Stars[i]->isEnabled, c.shownMask < 0 ? 1 : (c.shownMask >> i) & 1) << i;
  }
  // A falling star moves, turns and speeds up (frames of 17 ms are a little more than 1/60 s).
  const Ref<TGameStar> star = panel->Stars[0];
  star->Show();
  star->Drop();
  Frames(10);
  EXPECT_GT(star->Dim->y, 20);
  EXPECT_NEAR(star->ay, 2.0f + 10 * 0.3f, 0.1);
  EXPECT_NEAR(star->TFR->Rotation / star->ax, 10, 0.25);
}

TEST_F(PanelsTest, AContinuedLevelShowsOnlyTheStarsItHasLeft) {
  const std::string path = dir_.Write("lost.ml", LevelText("1 2", LatinRows(2)));
  platform::ForgetFolderCache();
  level = LoadDurezezLevel(platform::FromUtf8(path));
  ASSERT_TRUE(level);
  level->StarsLost = 2;
  GetProfileSeams().SetLevel(level);
  MainLoop::SetCurrScreen(game);
  game->Start();
  game->Prepare();
  EXPECT_EQ(game->StarsPanel->Stars[0]->isEnabled, 0);
  EXPECT_EQ(game->StarsPanel->Stars[1]->isEnabled, 1);
  EXPECT_EQ(game->StarsPanel->Stars[2]->isEnabled, 0);
}

TEST_F(PanelsTest, TheMistakesLabelFollowsOnlyChangesOfTheCount) {
  Play(2);
  level->Mistakes = 3;
  Frame();
  EXPECT_EQ(game->InfoPanel->MistakesLabel->CurrText, u"3/5 mistakes");
  game->InfoPanel->MistakesLabel->SetText(u"x");
  Frames(3);
  EXPECT_EQ(game->InfoPanel->MistakesLabel->CurrText, u"x");
  level->Mistakes = 4;
  Frame();
  EXPECT_EQ(game->InfoPanel->MistakesLabel->CurrText, u"4/5 mistakes");
}

TEST_F(PanelsTest, TwoHintsKeepTheScreenWaitingUntilBothHaveLanded) {
  Play(2);
  const Ref<TDurezezTile> a = level->Tile[0][0][0], b = level->Tile[0][1][1];
  CreateFlyingHint(a, 90);
  EXPECT_EQ(game->State, TMainGame::kHint);
  EXPECT_EQ(game->HintDisplayer->isEnabled, 1);
  Frames(50);
  CreateFlyingHint(b, 90);
  int frames = 0;
  while (!a->isUncovered && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_NEAR(frames, 51, 3);
  EXPECT_EQ(game->State, TMainGame::kHint);
  EXPECT_EQ(b->isUncovered, 0);
  EXPECT_NEAR(RunUntilState(TMainGame::kGame, 200), 51, 3);
  EXPECT_EQ(b->isUncovered, 1);
  EXPECT_EQ(game->HintDisplayer->isEnabled, 0);
  EXPECT_EQ(level->Score, 2);
  EXPECT_EQ(level->Mistakes, 0);
}

}  // namespace
}  // namespace maingametest
