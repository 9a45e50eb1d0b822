// The play screen's states on a small level and a replaced clock: the build-up, play with its
// clock, a hint flight, mistakes dropping the stars in the order 3, 1, 2, the loss after the last
// cross animation, the win after the last uncover animation, and the developer keys.
#include "game/maingame/MainGameFixture.h"

namespace maingametest {
namespace {

// Layer 0 (palette 1) holds the diagonal, layer 1 (palette 2) (0,1), (1,2), (2,0): every line of
// both layers has a clue, so no cell is dotted before it is played.
const std::vector<std::string> kRows = {"1 2 0", "0 1 2", "2 0 1"};

class MainGameTest : public MainGameFixture {
protected:
  // From the build-up into play.
  void Play(int hints = 1) {
    Start(LevelText("1 2", kRows, hints));
    RunUntilState(TMainGame::kGame);
    ASSERT_EQ(game->State, TMainGame::kGame);
  }
  int Dropping() const {
    int mask = 0;
    for (int i = 0; i < 3; ++i)
      if (game->StarsPanel->Stars[i]->isDropping) mask |= 1 << i;
    return mask;
  }
};

TEST_F(MainGameTest, TheBoardBuildsUpDiagonallyThenTheNumbersFadeInAndOnlyThenTheClockRuns) {
  Start(LevelText("1 2", kRows));
  ASSERT_TRUE(game->ColorPanel && game->ToolsPanel && game->InfoPanel && game->StarsPanel && game->HintDisplayer);
  EXPECT_EQ(game->State, TMainGame::kBegin);
  // One ghost a cell; the last, at (2, 2), starts (2 + 2) x 50 + 500 ms after the preparation.
  ASSERT_EQ(TileFantomsList.Count(), 9);
  EXPECT_EQ(TileFantomsList.Last()->WaitTime - AppTime(), 700);
  EXPECT_EQ(game->DisplayerNumbers->RGB->a, 0);
  EXPECT_EQ(game->TimeLabel->CurrText, u"1");
  EXPECT_EQ(game->InfoPanel->LevelLabel->CurrText, u"Level 2 - 4");
  EXPECT_EQ(game->InfoPanel->MistakesLabel->CurrText, u"0/5 mistakes");
  EXPECT_EQ(game->HintsLabel->CurrText, u"1");

  const int seconds = level->Seconds;
  int frames = 0;
  for (; frames < 200; ++frames) {
    Frame();
    if (game->TileFantoms->isFinished()) break;
    EXPECT_EQ(game->State, TMainGame::kBegin);
    EXPECT_EQ(game->DisplayerNumbers->RGB->a, 0);
  }
  // The last ghost's 700 ms and its slide of about 14 frames.
  EXPECT_NEAR(frames, 700 / 17 + 14, 2);
  // The numbers take 20 frames to fade in, the backs following them.
  frames = RunUntilState(TMainGame::kGame);
  EXPECT_NEAR(frames, 20, 2);
  EXPECT_FLOAT_EQ(game->NumbersBacks->RGB->a, 1);
  EXPECT_EQ(game->TileFantoms->isEnabled, 0);
  EXPECT_EQ(level->Seconds, seconds);
  EXPECT_EQ(level->Minutes, 0);
  // The clock ticks from now on, a second a second.
  Frames(58);
  EXPECT_EQ(level->Seconds, seconds);
  Frames(2);
  EXPECT_EQ(level->Seconds, seconds + 1);
}

TEST_F(MainGameTest, ATutorialBoardIsHeadedWithItsLessonNotAsAStageLevel) {
  CurrentProfile->TutorialLevel = 3;
  Start(LevelText("1 2", kRows));
  EXPECT_EQ(game->InfoPanel->LevelLabel->CurrText, u"Tutorial 3");
}

TEST_F(MainGameTest, AHintFliesToTwoTilesOfTheSelectedLayerWhileTheBoardAndClockWait) {
  Play();
  const int seconds = level->Seconds;
  PointAtObject(game->ButtonHint);
  Click();
  ASSERT_EQ(game->State, TMainGame::kHint);
  EXPECT_EQ(game->HintDisplayer->FlyingHints.Count(), 2);
  for (const Ref<TFlyingHint>& h : game->HintDisplayer->FlyingHints) EXPECT_EQ(h->Tile->ColorIndex, level->Tile[0][0][0]->ColorIndex);
  EXPECT_EQ(level->Hints, 0);
  EXPECT_EQ(CurrentProfile->Stats[2], 1);
  // About 100 frames of flight, the clock standing still; both land, then play goes on.
  const int frames = RunUntilState(TMainGame::kGame);
  EXPECT_NEAR(frames, 101, 3);
  EXPECT_EQ(level->Seconds, seconds);
  int uncovered = 0;
  for (auto& row : level->Tile[0])
    for (auto& t : row) uncovered += t->isColor() && t->isUncovered;
  EXPECT_EQ(uncovered, 2);
  EXPECT_EQ(level->Score, 2);
  Frame();
  EXPECT_EQ(game->ButtonHint->isEnabled, 0);  // no hint left
  PointAtObject(game->ButtonHint);
  Click();
  EXPECT_EQ(game->State, TMainGame::kGame);
}

TEST_F(MainGameTest, MistakesDropStarThreeThenOneThenTwoAndTheSixthLosesAfterItsCross) {
  Play();
  // Every empty cell of layer 0 is a mistake for the hand.
  const std::vector<std::pair<int, int>> empties = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
  const int expected[] = {0b100, 0b101, 0b111, 0b111, 0b111};
  for (int i = 0; i < 5; ++i) {
    ClickTile(empties[i].first, empties[i].second);
    EXPECT_EQ(level->Mistakes, i + 1);
    EXPECT_EQ(level->StarsLost, i + 1);
    EXPECT_EQ(Dropping(), expected[i]) << i;
    Frames(30);
    EXPECT_EQ(game->State, TMainGame::kGame) << "five mistakes do not lose";
  }
  EXPECT_EQ(game->InfoPanel->MistakesLabel->CurrText, u"5/5 mistakes");
  ClickTile(empties[5].first, empties[5].second);
  ASSERT_EQ(level->Mistakes, 6);
  ASSERT_TRUE(game->isAnyTileAnimating());
  int frames = 0;
  while (game->isAnyTileAnimating() && frames < 100) {
    EXPECT_EQ(game->State, TMainGame::kGame);
    Frame();
    ++frames;
  }
  EXPECT_GT(frames, 0);
  EXPECT_EQ(game->State, TMainGame::kLose);
  // Every tile of the selected layer is blown away (a lose ghost stands in the list twice).
  EXPECT_EQ(TileFantomsList.Count(), 18);
  // The lose pop-up once the board has faded, not before.
  EXPECT_FALSE(game->isPopUp(LoseLevelPopUp()));
  Frames(25);
  EXPECT_TRUE(game->isPopUp(LoseLevelPopUp()));
}

TEST_F(MainGameTest, TheLevelIsWonOnlyAfterTheLastUncoverAnimation) {
  Play();
  // A new line starts only once the last one's animations have ended.
  for (auto [r, c] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}}) {
    ClickTile(r, c);
    Frames(20);
  }
  // The colour panel has selected the unfinished layer once layer 0 was done.
  ASSERT_EQ(level->CurrColor, 1);
  ClickTile(0, 1);
  Frames(20);
  ClickTile(1, 2);
  Frames(20);
  ClickTile(2, 0);  // the release applies the last tile; its animation starts
  ASSERT_TRUE(game->Logic->isCoverAnimating);
  int frames = 0;
  while (game->Logic->isCoverAnimating && frames < 100) {
    EXPECT_EQ(game->State, TMainGame::kGame);
    Frame();
    ++frames;
  }
  EXPECT_GT(frames, 1);
  EXPECT_TRUE(game->isWin());
  EXPECT_EQ(game->State, TMainGame::kWin);
  EXPECT_FALSE(game->isPopUp(SummaryPopUp()));
  Frames(25);
  EXPECT_TRUE(game->isPopUp(SummaryPopUp()));
  EXPECT_EQ(game->DisplayerTiles->isEnabled, 0);
  EXPECT_EQ(level->StarsLost, 0);
}

TEST_F(MainGameTest, DeveloperKeysDoNothingWithoutCheatsTxt) {
  struct Case {
    SDL_Scancode key;
    const char* what;
  };
  const Case keys[] = {{SDL_SCANCODE_W, "win"},  {SDL_SCANCODE_L, "lose"},   {SDL_SCANCODE_1, "tile size"},
                       {SDL_SCANCODE_F1, "number size"}, {SDL_SCANCODE_F6, "number size"}};
  for (int cheats : {0, 1}) {
    SCOPED_TRACE(cheats);
    CheatsEnabled = cheats;
    platform::FlushKeys();
    Play();
    const int size = level->CurrTileSize, numbers = level->CurrNumberSize;
    const float x = level->CurrX;
    for (const Case& k : keys) {
      if (cheats && k.key != SDL_SCANCODE_F1) continue;
      TapKey(k.key);
      Frame();
      SCOPED_TRACE(k.what);
      EXPECT_EQ(game->State, TMainGame::kGame);
      EXPECT_EQ(level->CurrTileSize, size);
      EXPECT_EQ(level->CurrColor, 0);
      EXPECT_EQ(game->Logic->GetAllUncoveredTiles()->Count(), 6);
      if (!cheats) {
        EXPECT_EQ(level->CurrNumberSize, numbers);
      }
    }
    const SDL_Scancode arrow = SDL_SCANCODE_RIGHT;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = arrow;
    platform::HandleEvent(e);
    Frames(2);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    platform::HandleEvent(e);
    if (!cheats) {
      EXPECT_EQ(level->CurrX, x);
      continue;
    }
    // With the file present the same keys act.
    EXPECT_EQ(level->CurrNumberSize, 0);
    EXPECT_EQ(level->CurrX, x + 6);
    TapKey(SDL_SCANCODE_W);
    Frame();
    EXPECT_EQ(game->Logic->GetAllUncoveredTiles()->Count(), 0);
    EXPECT_EQ(RunUntilState(TMainGame::kWin, 100) < 100, true);
  }
}

TEST_F(MainGameTest, TimeTextHasTwoDigitsEach) {
  Start(LevelText("1 2", kRows));
  struct Case {
    int m, s;
    const char16_t* text;
  };
  for (const Case& c : {Case{3, 7, u"03:07"}, Case{0, 0, u"00:00"}, Case{12, 59, u"12:59"}, Case{123, 5, u"123:05"}}) {
    level->Minutes = c.m;
    level->Seconds = c.s;
    EXPECT_EQ(game->GetTimeSTring(), c.text);
  }
}

}  // namespace
}  // namespace maingametest
