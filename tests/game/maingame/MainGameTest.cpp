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

// A hint takes two covered tiles of the selected layer; only where it has fewer does it take the
// rest from the other layers, and with none anywhere it takes nothing and costs nothing.
TEST_F(MainGameTest, AHintTakesTheSelectedLayersTilesFirstAndTheOthersOnlyForWhatIsMissing) {
  struct Case {
    int ownLeft;  // covered colour tiles of the selected layer (0) before the hint
    int otherLeft;
    int own, other;  // the hints of each
  };
  for (const Case& c : {Case{3, 3, 2, 0}, Case{2, 3, 2, 0}, Case{1, 3, 1, 1}, Case{0, 3, 0, 2}, Case{0, 1, 0, 1},
                        Case{0, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.ownLeft << " of its own, " << c.otherLeft << " of the other");
    Play(2);
    int own = 3, other = 3;
    for (int i = 0; i < 3; ++i) {
      if (own > c.ownLeft) level->Tile[0][i][i]->isUncovered = 1, --own;
      if (other > c.otherLeft) level->Tile[1][i][(i + 1) % 3]->isUncovered = 1, --other;
    }
    const int stats = CurrentProfile->Stats[2];
    game->UseHint();
    int ownHints = 0, otherHints = 0;
    for (const Ref<TFlyingHint>& h : game->HintDisplayer->FlyingHints) {
      EXPECT_EQ(h->Tile->isUncovered, 0);
      (h->Tile->ColorIndex == 0 ? ownHints : otherHints) += 1;
    }
    EXPECT_EQ(ownHints, c.own);
    EXPECT_EQ(otherHints, c.other);
    const bool taken = c.own + c.other > 0;
    EXPECT_EQ(level->Hints, taken ? 1 : 2);
    EXPECT_EQ(CurrentProfile->Stats[2], stats + (taken ? 1 : 0));
    RunUntilState(TMainGame::kGame, 200);
  }
}

// While hints fly the hint button takes no click: the flight's two tiles are all a hint gives.
TEST_F(MainGameTest, NoHintIsTakenWhileOneIsFlying) {
  Play(2);
  PointAtObject(game->ButtonHint);
  Click();
  ASSERT_EQ(game->State, TMainGame::kHint);
  ASSERT_TRUE(game->ButtonHint->isEnabled);
  Click();
  EXPECT_EQ(game->HintDisplayer->FlyingHints.Count(), 2);
  EXPECT_EQ(level->Hints, 1);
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
  // Beside the lose pop-up the panel says the limit was passed rather than counting "6/5".
  EXPECT_EQ(game->InfoPanel->MistakesLabel->CurrText, u"More than 5 mistakes");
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

// A game ended after the finished board was saved and before the win was recorded leaves that
// board in progress: continued, it is won as soon as it shows.
TEST_F(MainGameTest, AFinishedBoardInProgressIsWonAsSoonAsItShows) {
  Play();
  for (int r = 0; r < level->Rows; ++r)
    for (int c = 0; c < level->Cols; ++c) level->CheatResolve(r, c);
  const String saved = platform::FromUtf8(dir_.File("saved.Level"));
  ASSERT_TRUE(SaveDurezezLevel(level, saved));
  game->Logic->SetLevel(nullptr);
  level->Free();
  level = LoadDurezezLevel(saved);
  ASSERT_TRUE(level);
  GetProfileSeams().SetLevel(level);
  game->Prepare();
  EXPECT_LT(RunUntilState(TMainGame::kWin), 200);
  EXPECT_EQ(game->State, TMainGame::kWin);
  Frames(25);
  EXPECT_TRUE(game->isPopUp(SummaryPopUp()));
}

// A won lesson's Back, Skip and Next leave with its board: under the summary they neither show
// nor take a click, and the next preparation of the screen (a replay) brings them back.
TEST_F(MainGameTest, ALessonsButtonsLeaveUnderItsSummaryAndComeBackWithTheNextBoard) {
  CurrentProfile->TutorialLevel = 2;
  Play();
  const auto shown = [](const Ref<TUIButton>& b) { return b && b->isEnabled && !b->isAnyParentDisabled(); };
  for (const Ref<TUIButton>& b : {game->TutorialPrev, game->TutorialSkip, game->TutorialNext})
    ASSERT_TRUE(shown(b)) << "a lesson's buttons show while it is played";
  game->CheatWin();
  for (int i = 0; i < 300 && !game->isPopUp(SummaryPopUp()); ++i) Frame();
  ASSERT_TRUE(game->isPopUp(SummaryPopUp()));
  for (const Ref<TUIButton>& b : {game->TutorialPrev, game->TutorialSkip, game->TutorialNext}) {
    EXPECT_FALSE(shown(b)) << platform::ToUtf8(b->Name);
    PointAtObject(b);
    Click();
    EXPECT_FALSE(game->isPopUp(InfoPopUp())) << platform::ToUtf8(b->Name) << " asked under the summary";
  }
  game->HideAllPopUps();
  game->Prepare();
  for (const Ref<TUIButton>& b : {game->TutorialPrev, game->TutorialSkip, game->TutorialNext})
    EXPECT_TRUE(shown(b)) << platform::ToUtf8(b->Name) << " after a replay";
  CurrentProfile->TutorialLevel = 0;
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
  for (const Case& c : {Case{3, 7, u"03:07"}, Case{0, 0, u"00:00"}, Case{12, 59, u"12:59"}, Case{123, 5, u"123:05"},
                      Case{10, 9, u"10:09"}, Case{9, 10, u"09:10"}}) {
    level->Minutes = c.m;
    level->Seconds = c.s;
    EXPECT_EQ(game->GetTimeSTring(), c.text);
  }
}

// The clock moves on a second once its second has passed, not when it is only due, and the
// sixtieth second is a minute.
TEST_F(MainGameTest, TheClockTicksOncePastItsSecondAndSixtySecondsMakeAMinute) {
  Play();
  struct Case {
    int seconds;
    int after;  // ms past the moment the next second was due 1000 ms ahead
    int wantSeconds, wantMinutes;
  };
  for (const Case& c : {Case{10, 1000, 10, 0}, Case{10, 1001, 11, 0}, Case{58, 1001, 59, 0}, Case{59, 1001, 0, 1}}) {
    level->Seconds = c.seconds;
    level->Minutes = 0;
    game->NextSecond = AppTime() + 1000;
    now_ += c.after;
    game->UpdateTime();
    EXPECT_EQ(level->Seconds, c.wantSeconds) << c.seconds << " " << c.after;
    EXPECT_EQ(level->Minutes, c.wantMinutes) << c.seconds << " " << c.after;
  }
}

// The counter is a display: once the due time has passed it counts down by one, never below 1,
// and is due again 2000 ms later; a negative counter shows 1 at once, 0 (a mistake) waits.
TEST_F(MainGameTest, TheCounterCountsDownToOneEveryTwoSeconds) {
  Play();
  struct Case {
    int counter;
    int dueIn;  // ms from now
    int after;  // ms that pass before the update
    int shown;
    bool dueAgain;  // the next count 2000 ms after the update
  };
  for (const Case& c : {
           Case{3, 2000, 1999, 3, false},
           Case{3, 2000, 2000, 3, false},  // due, not yet passed
           Case{3, 2000, 2001, 2, true},
           Case{2, 0, 1, 1, true},
           Case{1, 0, 5000, 1, true},
           Case{0, 1000, 10, 0, false},
           Case{0, 1000, 1001, 1, true},
           Case{-3, 1000, 10, 1, false},
       }) {
    game->Counter = c.counter;
    game->CounterTime = AppTime() + c.dueIn;
    const int64_t before = game->CounterTime;
    now_ += c.after;
    game->UpdateCounter();
    EXPECT_EQ(game->Counter, c.shown) << c.counter << " " << c.after;
    EXPECT_EQ(game->TimeLabel->CurrText, platform::IntToString(c.shown)) << c.counter << " " << c.after;
    EXPECT_EQ(game->CounterTime, c.dueAgain ? AppTime() + 2000 : before) << c.counter << " " << c.after;
  }
  // A correct uncover's 3 then reads 3, 2, 1 and stays at 1.
  game->Counter = 3;
  game->CounterTime = AppTime() + 2000;
  std::vector<int> shown;
  for (int i = 0; i < 14; ++i) {
    now_ += 500;
    game->UpdateCounter();
    shown.push_back(game->Counter);
  }
  EXPECT_EQ(shown, (std::vector<int>{3, 3, 3, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1}));
}

// The backs: the top one as wide as the board and as tall as a tile plus the column clues, the
// left one as wide as a tile plus the row clues and as tall as the board, the main one the board;
// each picture is 128 pixels in the direction it is stretched by the clues.
TEST_F(MainGameTest, TheBacksAreScaledToTheBoardAndItsClues) {
  struct Case {
    std::vector<std::string> rows;
    int size;
  };
  for (const Case& c : {
           Case{kRows, 3},
           Case{{"1 1 0 1 1 2 0 1", "0 1 1 0 1 0 2 1"}, 2},                  // wide: long column clues
           Case{{"1", "0", "1", "2", "0", "1", "1", "0", "2", "1"}, 5},  // tall: long row clues
           Case{kRows, 0},
       }) {
    const Ref<TDurezezLevel> old = level;
    Start(LevelText("1 2", c.rows, 1, c.size));
    if (old) old->Free();
    const float tile = static_cast<float>(level->GetCurrTileSize());
    const float width = level->Width, height = level->Height;
    ASSERT_GT(tile, 0);
    ASSERT_GT(width, 0);
    const float clueRows = static_cast<float>(level->NumbersHeight());
    const float clueCols = static_cast<float>(level->NumbersWidth());
    const std::pair<float, float> top{game->BackTop->TFR->sx, game->BackTop->TFR->sy};
    const std::pair<float, float> left{game->BackLeft->TFR->sx, game->BackLeft->TFR->sy};
    const std::pair<float, float> main{game->BackMain->TFR->sx, game->BackMain->TFR->sy};
    EXPECT_EQ(top, std::make_pair(width, (tile + clueRows) / 128)) << c.size;
    EXPECT_EQ(left, std::make_pair((tile + clueCols) / 128, height)) << c.size;
    EXPECT_EQ(main, std::make_pair(width, height)) << c.size;
  }
}

// Preparing the screen for a tutorial level shows the lesson and locks the colours; lesson 1 has
// no way back and lesson 4 no way on; outside the tutorial the lesson is hidden and the colours
// free. The Skip button keeps whatever state it had.
// Back and Next ask whether to leave the lesson for the one they name.
TEST_F(MainGameTest, BackAndNextNameTheLessonTheyLeadTo) {
  Start(LevelText("1 2", kRows));
  struct Case {
    int tutorial;
    bool next;
    const char16_t* question;
  };
  for (const Case& c : {Case{1, true, u"Leave this lesson and go on to Tutorial 2?"},
                        Case{3, true, u"Leave this lesson and go on to Tutorial 4?"},
                        Case{2, false, u"Leave this lesson and go back to Tutorial 1?"},
                        Case{4, false, u"Leave this lesson and go back to Tutorial 3?"}}) {
    CurrentProfile->TutorialLevel = c.tutorial;
    c.next ? game->GoNextTutorial() : game->GoPrevTutorial();
    ASSERT_TRUE(InfoPopUp()->Text);
    EXPECT_EQ(InfoPopUp()->Text->CurrText, c.question) << c.tutorial;
    game->HideAllPopUps();
  }
  CurrentProfile->TutorialLevel = 0;
}

TEST_F(MainGameTest, PreparingATutorialLevelSetsTheLessonButtonsAndTheColourLock) {
  Start(LevelText("1 2", kRows));
  ASSERT_TRUE(game->TutorialDisplayer);
  for (const Ref<TGameObject>& b : game->TutorialButtonObject) ASSERT_TRUE(b);
  struct Case {
    int tutorial;
    int shown, locked, prev, next;
  };
  for (const Case& c : {
           Case{0, 0, 0, -1, -1},  // -1: left as it was
           Case{1, 1, 1, 0, 1},
           Case{2, 1, 1, 1, 1},
           Case{3, 1, 1, 1, 1},
           Case{4, 1, 1, 1, 0},
       }) {
    for (int skip : {0, 1}) {
      const int before = 1 - skip;
      for (const Ref<TGameObject>& b : game->TutorialButtonObject) b->isEnabled = before;
      game->TutorialButtonObject[1]->isEnabled = skip;
      game->isColorChangingLocked = 1 - c.locked;
      CurrentProfile->TutorialLevel = c.tutorial;
      game->PrepareTutorial();
      EXPECT_EQ(game->TutorialDisplayer->isEnabled, c.shown) << c.tutorial;
      EXPECT_EQ(game->isColorChangingLocked, c.locked) << c.tutorial;
      EXPECT_EQ(game->TutorialButtonObject[0]->isEnabled, c.prev < 0 ? before : c.prev) << c.tutorial;
      EXPECT_EQ(game->TutorialButtonObject[2]->isEnabled, c.next < 0 ? before : c.next) << c.tutorial;
      EXPECT_EQ(game->TutorialButtonObject[1]->isEnabled, skip) << c.tutorial;
    }
  }
  CurrentProfile->TutorialLevel = 0;
}

// A lesson starts with the tool the tutorial gives for it, whichever the last level left picked;
// a regular level, and a lesson the tutorial gives none for, keep that one.
TEST_F(MainGameTest, ALessonStartsWithTheToolTheTutorialGivesAndARegularLevelKeepsTheLast) {
  Start(LevelText("1 2", kRows));
  struct Case {
    int tutorial, last, given, tool;  // tools: 1 the hand, 2 the hammer
  };
  for (const Case& c : {Case{2, 1, 2, 2}, Case{3, 2, 1, 1}, Case{1, 2, 0, 2}, Case{0, 1, 2, 1}, Case{0, 2, 1, 2}}) {
    game->Logic->SetCurrHand(c.last);
    tutorial.startTool = c.given;
    tutorial.toolAsked.clear();
    CurrentProfile->TutorialLevel = c.tutorial;
    game->Prepare();
    EXPECT_EQ(game->Logic->CurrHand, c.tool) << "tutorial " << c.tutorial << ", tool " << c.last << " picked, "
                                             << c.given << " given";
    if (c.tutorial != 0) {
      EXPECT_EQ(tutorial.toolAsked, std::vector<int>{c.tutorial});
    }
  }
  CurrentProfile->TutorialLevel = 0;
}

// The tutorial is told of a won level once, as it is won, with the screen's tip displayer; a lost
// level tells it nothing. Both end in play: every cell resolved, and one mistake past the limit.
TEST_F(MainGameTest, AWonLevelIsToldToTheTutorialOnceAndALostOneNever) {
  struct Case {
    const char* name;
    void (*end)(TMainGame&);
    int state;
    size_t told;
  };
  for (const Case& k : {Case{"won", [](TMainGame& g) { g.CheatWin(); }, TMainGame::kWin, 1},
                        Case{"lost", [](TMainGame& g) { g.Level->Mistakes = g.Level->MaxMistakes + 1; },
                             TMainGame::kLose, 0}}) {
    SCOPED_TRACE(k.name);
    game->HideAllPopUps();
    if (level) {
      game->Logic->SetLevel(nullptr);
      level->Free();
    }
    CurrentProfile->TutorialLevel = 2;
    ASSERT_NO_FATAL_FAILURE(Play());
    ASSERT_TRUE(tutorial.won.empty());
    k.end(*game);
    RunUntilState(k.state, 100);
    ASSERT_EQ(game->State, k.state);
    EXPECT_EQ(tutorial.won.size(), k.told) << "as it ends";
    Frames(60);
    EXPECT_EQ(tutorial.won.size(), k.told) << "a second on";
    for (const TGameObject* displayer : tutorial.won) EXPECT_EQ(displayer, game->TutorialDisplayer.Get());
    tutorial.won.clear();
  }
  CurrentProfile->TutorialLevel = 0;
}

// The sign-up's reward is written to the player's file as it is paid: the sign-up marks the
// player subscribed for good right after, so a game killed then must still hold the gold.
TEST_F(MainGameTest, TheSignUpsRewardIsInThePlayersFileAtOnce) {
  Play();
  CurrentProfile->Gold = 730;
  TMainGame::AddCashFunc();
  EXPECT_EQ(CurrentProfile->Gold, 1730);
  String stored;
  ASSERT_TRUE(platform::LoadText(CurrentProfile->GetProfileUrl(), stored));
  EXPECT_NE(stored.find(u"\tGold = 1730\n"), String::npos) << platform::ToUtf8(stored);
}

}  // namespace
}  // namespace maingametest
