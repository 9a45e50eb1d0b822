// The profile: its records, its file (every entry, the log, the awards), the level in progress,
// and the game flow from one level to the next.
#include "ProfileFixture.h"

#include "engine/core/datafiles/BlockFile.h"

namespace profiletest {
namespace {

using ProfileTest = ProfileFixture;

TEST(ProfileLevelTest, TextFormReadsBackAndShortTextsKeepTheRest) {
  TProfileLevel record;
  record.FromString(u"3 5 2 1200 4 7 1");
  EXPECT_EQ(record.ToString(), u"3 5 2 1200 4 7 1");
  EXPECT_EQ(record.Stage, 3);
  EXPECT_EQ(record.Level, 5);
  record.FromString(u"9 $A");  // missing pieces leave their fields; "$" is hexadecimal
  EXPECT_EQ(record.ToString(), u"9 10 2 1200 4 7 1");
  record.FromString(u"1 2 3 4 5 6 0 99 98");
  EXPECT_EQ(record.ToString(), u"1 2 3 4 5 6 0");
}

TEST(ProfileNameTest, NameIdsAndFiles) {
  EXPECT_EQ(NameId(u"Ann"), u"65-110-110");
  EXPECT_EQ(NameId(u""), u"");
  TProfile p;
  p.Name = u"AB";
  EXPECT_EQ(p.GetProfileUrl(), UserFolder + u"65-66.Profile");
  EXPECT_EQ(p.GetProfileLevelUrl(), UserFolder + u"65-66.Level");
}

TEST_F(ProfileTest, EveryEntryLogAndAwardsRoundTrip) {
  Ref<TProfile> p = Named(u"ANN");
  p->Mode = 1;
  p->Gold = 345;
  p->Level = 4;
  p->Stage = 7;
  p->CurrChar = 9;
  p->isMapShowEffectShowed = 1;
  p->MapX = -120;
  p->MapY = 640;
  p->MiniGamesUnlocked = {1, 0, 1, 0, 0, 1};
  p->MiniGamesUnlockAnimShowed = {1, 0, 0, 0, 0, 1};
  p->MiniGamesQuestion = {0, 1, 0, 0, 1, 0};
  p->MiniGamesTutorialQuestion = {1, 1, 0, 0, 0, 0};
  p->Stats = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
  p->TutorialState = 5;
  p->Screen = FindScreenByName(u"Map");
  p->Awards = {u"FirstStar", u"Gold100"};
  p->AwaitingAwards = {u"Gold100", u"NoMistakes"};
  p->GetLevelData(1, 1, 1)->FromString(u"1 1 3 900 0 2 1");
  p->GetLevelData(2, 1, 1)->FromString(u"1 2 0 0 0 0 1");
  p->GetLevelData(5, 6, 1)->FromString(u"6 5 2 1500 1 1 1");
  ASSERT_TRUE(p->Save());

  String text;
  ASSERT_TRUE(platform::LoadText(p->GetProfileUrl(), text));
  EXPECT_EQ(text,
            u"Data{\n\tName = \"ANN\"\n\tMode = 1\n\tGold = 345\n\tLevel = 4\n\tStage = 7\n\tChar = 9\n"
            u"\tTutorialLevel = 0\n\tisMapShowEffectShowed = 1\n\tMapX = -120\n\tMapY = 640\n"
            u"\tMiniGames = \"1 0 1 0 0 1\"\n\tMiniGamesEffectShowed = \"1 0 0 0 0 1\"\n"
            u"\tMiniGamesQuestion = \"0 1 0 0 1 0\"\n\tMiniGamesTutorialQuestion = \"1 1 0 0 0 0\"\n"
            u"\tStats = \"1 2 3 4 5 6 7 8 0 0\"\n\tTutorialState = 5\n\tScreen = \"Map\"\n"
            u"\tAwards = \"FirstStar Gold100\"\n\tAwaitingAwards = \"Gold100 NoMistakes\"\n}\n"
            u"Log{\n\tLevel = \"1 1 3 900 0 2 1\"\n\tLevel = \"1 2 0 0 0 0 1\"\n\tLevel = \"6 5 2 1500 1 1 1\"\n}\n\n");

  Ref<TProfile> q = Named(u"ANN");
  q->Load();
  EXPECT_EQ(Warnings(), 0);
  EXPECT_EQ(q->Name, u"ANN");
  EXPECT_EQ(q->Mode, 1);
  EXPECT_EQ(q->Gold, 345);
  EXPECT_EQ(q->Level, 4);
  EXPECT_EQ(q->Stage, 7);
  EXPECT_EQ(q->CurrChar, 9);
  EXPECT_EQ(q->isMapShowEffectShowed, 1);
  EXPECT_EQ(q->MapX, -120);
  EXPECT_EQ(q->MapY, 640);
  EXPECT_EQ(q->MiniGamesUnlocked, p->MiniGamesUnlocked);
  EXPECT_EQ(q->MiniGamesUnlockAnimShowed, p->MiniGamesUnlockAnimShowed);
  EXPECT_EQ(q->MiniGamesQuestion, p->MiniGamesQuestion);
  EXPECT_EQ(q->MiniGamesTutorialQuestion, p->MiniGamesTutorialQuestion);
  EXPECT_EQ(q->Stats, p->Stats);
  EXPECT_EQ(q->TutorialState, 1);  // never read back
  EXPECT_EQ(q->Screen, FindScreenByName(u"Map"));
  EXPECT_EQ(q->Awards, p->Awards);
  // An award already given is not awaited again.
  EXPECT_EQ(q->AwaitingAwards, std::vector<String>{u"NoMistakes"});
  ASSERT_EQ(q->Levels.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(q->Levels[i]->ToString(), p->Levels[i]->ToString());
  EXPECT_FALSE(q->CurrLevel);

  // The award table decides which ids are awards, once it exists.
  GetProfileSeams().IsAwardId = [](StringView id) { return id != u"Gold100"; };
  q->Load();
  EXPECT_EQ(q->Awards, std::vector<String>{u"FirstStar"});
  EXPECT_EQ(q->AwaitingAwards, std::vector<String>{u"NoMistakes"});
}

TEST_F(ProfileTest, TheLevelInProgressIsSavedAndReloadedAndTheTutorialRestarts) {
  Ref<TProfile> p = Named(u"ANN");
  p->Stage = 2;
  p->Level = 3;
  p->Screen = FindScreenByName(u"MainGame");
  p->LoadCurrLevel();
  EXPECT_EQ(LevelPath(p), Level("Level-2-3.ml"));
  ASSERT_TRUE(p->Save());
  String progress;
  ASSERT_TRUE(platform::LoadText(p->GetProfileLevelUrl(), progress));
  EXPECT_EQ(progress, Level("Level-2-3.ml"));

  Ref<TProfile> q = Named(u"ANN");
  q->Load();
  EXPECT_EQ(LevelPath(q), p->GetProfileLevelUrl());
  EXPECT_EQ(q->isContinueAvailable(), 1);
  q->FLOW_ContinueGame();
  EXPECT_EQ(setLevels.back(), q->CurrLevel);
  EXPECT_EQ(Target(), u"MainGame");

  // Saved in tutorial level 3: it restarts from its first step, the old level file unread.
  p->TutorialLevel = 3;
  p->TutorialState = 4;
  ASSERT_TRUE(p->Save());
  Ref<TProfile> t = Named(u"ANN");
  t->Load();
  EXPECT_EQ(t->TutorialLevel, 3);
  EXPECT_EQ(t->TutorialState, 1);
  EXPECT_EQ(LevelPath(t), Level("Tutorial-Level-3.ml"));
}

TEST_F(ProfileTest, ARecordedWinIsNoLongerKeptInProgress) {
  // Closing the game while the summary is open must not let the next Continue win it again.
  Ref<TProfile> p = Named(u"ANN");
  p->Screen = FindScreenByName(u"MainGame");
  p->Stage = 3;
  p->Level = 2;
  p->LoadCurrLevel();
  ASSERT_TRUE(p->Save());  // saved when the level was prepared
  Cast<FakeLevel>(p->CurrLevel)->score = 500;
  ASSERT_TRUE(p->FLOW_UpdateLevelData());
  p->AddGold(500);
  p->FLOW_LevelWonRecorded();
  EXPECT_FALSE(p->CurrLevel);
  ASSERT_TRUE(p->Save());  // the summary's save
  EXPECT_EQ(platform::FileType(p->GetProfileLevelUrl()), platform::FILETYPE_NONE);
  ASSERT_TRUE(p->Save());  // the application end

  Ref<TProfile> q = Named(u"ANN");
  q->Load();
  EXPECT_FALSE(q->CurrLevel);
  EXPECT_EQ(q->Gold, 500);
  q->FLOW_ContinueGame();
  // Not the won level again, to be won and paid twice: on where the summary's Play leads, the
  // diary after this first win.
  EXPECT_EQ(Target(), u"Diary");
  EXPECT_FALSE(q->CurrLevel);
  EXPECT_EQ(q->GetLevelData(2, 3, 0)->Played, 1);
}

// A game closed while the summary shows goes on as the summary's Play would: the file saved then
// holds Play's place, and a Continue from it lands where Play leads, a first win's reveal kept
// for the diary; the summary itself still plays, replays and leads on from the won level.
TEST_F(ProfileTest, AGameClosedOnTheSummaryGoesOnAsItsPlayWould) {
  struct Case {
    const char* name;
    int stage, level, tutorial, wonBefore;
    const char16_t* screen;  // where Play and the Continue lead
    int nextStage, nextLevel, nextTutorial;
    int reveal;  // a reveal kept for the diary
  };
  const Case cases[] = {
      {"a replay", 2, 3, 0, 1, u"Map", 2, 4, 0, 0},
      {"a replay of a stage's last level", 3, 5, 0, 2, u"Map", 4, 1, 0, 0},
      {"a replay of the last level", 20, 5, 0, 1, u"Map", 20, 5, 0, 0},
      {"a first win", 4, 2, 0, 0, u"Diary", 4, 2, 0, 1},
      {"a tutorial level", 1, 1, 2, 0, u"MainGame", 1, 1, 3, 0},
      {"the last tutorial level", 1, 1, 4, 0, u"Map", 1, 1, 0, 0},
      {"a replay of a stage's fourth level", 2, 4, 0, 1, u"Map", 2, 5, 0, 0},
      {"a replay of the last but one stage's last level", 19, 5, 0, 1, u"Map", 20, 1, 0, 0},
      {"a replay in the last stage", 20, 4, 0, 1, u"Map", 20, 5, 0, 0},
      {"the last but one tutorial level", 1, 1, 3, 0, u"MainGame", 1, 1, 4, 0},
      {"a first win in the last stage", 20, 4, 0, 0, u"Diary", 20, 4, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<TProfile> p = Named(u"ANN");
    CurrentProfile = p;
    p->Stage = c.stage;
    p->Level = c.level;
    p->TutorialLevel = c.tutorial;
    if (c.wonBefore) p->GetLevelData(c.level, c.stage, 1)->Played = c.wonBefore;
    p->Screen = FindScreenByName(u"MainGame");
    p->LoadCurrLevel();
    ASSERT_TRUE(p->Save());  // as the play screen saves it
    p->FLOW_UpdateLevelData();
    p->FLOW_LevelWonRecorded();
    ASSERT_TRUE(p->Save());  // the summary's save, then the game closed

    Ref<TProfile> q = Named(u"ANN");
    q->Load();
    CurrentProfile = q;
    q->FLOW_ContinueGame();
    EXPECT_EQ(Target(), c.screen);
    EXPECT_EQ(q->Stage, c.nextStage);
    EXPECT_EQ(q->Level, c.nextLevel);
    EXPECT_EQ(q->TutorialLevel, c.nextTutorial);
    EXPECT_EQ(q->RevealStage, c.reveal ? c.stage : 0);
    EXPECT_EQ(q->RevealLevel, c.reveal ? c.level : 0);
    EXPECT_EQ(q->DiaryLeadsOn, c.reveal);
    if (c.nextTutorial) {
      EXPECT_EQ(LevelPath(q), Level("Tutorial-Level-" + std::to_string(c.nextTutorial) + ".ml"));
    } else {
      EXPECT_FALSE(q->CurrLevel);
    }

    // The summary still stands on the won level: its Play leads to the same place.
    CurrentProfile = p;
    EXPECT_EQ(p->Stage, c.stage);
    EXPECT_EQ(p->Level, c.level);
    EXPECT_EQ(p->TutorialLevel, c.tutorial);
    p->FLOW_PlayFromSummary(1);
    EXPECT_EQ(Target(), c.screen);
    EXPECT_EQ(p->Stage, c.nextStage);
    EXPECT_EQ(p->Level, c.nextLevel);
    EXPECT_EQ(p->TutorialLevel, c.nextTutorial);
    EXPECT_EQ(p->DiaryLeadsOn, c.reveal);
  }
  // Replay on the summary: from then on the won level is the place again.
  Ref<TProfile> p = Named(u"BEN");
  CurrentProfile = p;
  p->Stage = 2;
  p->Level = 3;
  p->GetLevelData(3, 2, 1)->Played = 1;
  p->LoadCurrLevel();
  p->FLOW_UpdateLevelData();
  p->FLOW_LevelWonRecorded();
  p->FLOW_RestartLevel();
  ASSERT_TRUE(p->Save());
  Ref<TProfile> q = Named(u"BEN");
  q->Load();
  EXPECT_EQ(q->Stage, 2);
  EXPECT_EQ(q->Level, 3);
}

// The screen a player goes on from is the play screen, the map or the diary; any other name in the
// file (a pop-up, the title, a damaged entry) goes on from the map, with a warning, so the player
// is never left with only a new game over their progress.
TEST_F(ProfileTest, AScreenToGoOnFromThatIsNoneOfTheGamesIsTheMap) {
  New<TTempScreen>()->Init(112, u"Summary");
  New<TTempScreen>()->Init(0, u"Title");
  struct Case {
    const char* stored;
    const char16_t* screen;  // empty: none
    bool warned;
  };
  const Case cases[] = {{"MainGame", u"MainGame", false}, {"map", u"Map", false},     {"Diary", u"Diary", false},
                        {"Summary", u"Map", true},        {"Title", u"Map", true},     {"Nowhere", u"Map", true},
                        {"", u"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteUser("65-78-78.Profile", std::string("Data{\n\tName = \"ANN\"\n") +
                                      (*c.stored ? std::string("\tScreen = \"") + c.stored + "\"\n" : std::string()) +
                                      "}\nLog{\n\tLevel = \"1 1 3 10 0 1 1\"\n}\n");
    ClearRecentReports();
    Ref<TProfile> p = Named(u"ANN");
    p->Load();
    EXPECT_EQ(p->Screen ? p->Screen->Name : String(), c.screen);
    EXPECT_EQ(Warnings() > 0, c.warned);
  }
}

// The mini-game flags read as set or not, and the statistics as counts of none or more, whatever
// a hand or a damaged disk left in the file.
TEST_F(ProfileTest, MiniGameFlagsAndCountsReadAsWhatTheyCanBe) {
  WriteUser("65-78-78.Profile",
            "Data{\n\tName = \"ANN\"\n\tMiniGames = \"7 -1 0 x 1 2\"\n\tMiniGamesQuestion = \"0 3\"\n"
            "\tStats = \"-5 4 x -2147483648 9\"\n}\nLog{\n}\n");
  Ref<TProfile> p = Named(u"ANN");
  p->Load();
  EXPECT_EQ(p->MiniGamesUnlocked, (std::array<int, kMiniGamesCount>{1, 1, 0, 0, 1, 1}));
  EXPECT_EQ(p->MiniGamesQuestion, (std::array<int, kMiniGamesCount>{0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(p->Stats, (std::array<int, kStatsCount>{0, 4, 0, 0, 9, 0, 0, 0, 0, 0}));
}

// A level's record reads as what the game could have written: a won level holds up to three
// stars and a level past the map none, so a hand's 99 neither shows on the map's total nor earns
// the stars' awards; its counts are never below none and its unlock is set or not.
TEST_F(ProfileTest, LevelRecordsReadAsWhatTheGameCouldHaveWritten) {
  WriteUser("65-78-78.Profile",
            "Data{\n\tName = \"ANN\"\n}\nLog{\n\tLevel = \"1 1 99 -5 -2 -1 7\"\n\tLevel = \"1 2 -4 10 3 1 1\"\n"
            "\tLevel = \"999 999 3 0 0 1 1\"\n\tLevel = \"21 1 3 0 0 0 1\"\n\tLevel = \"2 5 2 40 1 2 1\"\n}\n");
  Ref<TProfile> p = Named(u"ANN");
  p->Load();
  ASSERT_EQ(p->Levels.size(), 5u);
  const struct {
    int stage, level, stars, cash, mistakes, played, unlocked;
  } cases[] = {
      {1, 1, 3, 0, 0, 0, 1}, {1, 2, 0, 10, 3, 1, 1}, {999, 999, 0, 0, 0, 1, 1}, {21, 1, 0, 0, 0, 0, 1}, {2, 5, 2, 40, 1, 2, 1}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const Ref<TProfileLevel>& r = p->Levels[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r->Stage, c.stage);
    EXPECT_EQ(r->Level, c.level);
    EXPECT_EQ(r->Stars, c.stars);
    EXPECT_EQ(r->Cash, c.cash);
    EXPECT_EQ(r->Mistakes, c.mistakes);
    EXPECT_EQ(r->Played, c.played);
    EXPECT_EQ(r->unlocked, c.unlocked);
  }
  p->CountStats();
  EXPECT_EQ(p->Stars, 3 + 0 + 2);
  // The unlocked record past the last stage still leads on, as the game wrote it.
  EXPECT_EQ(p->isLevelUnlocked(1, 21), 1);
}

TEST_F(ProfileTest, ANewGameStartsTheFirstTutorialLevel) {
  Ref<TProfile> p = Named(u"ANN");
  p->Mode = 1;
  p->CurrChar = 4;
  p->Gold = 50;
  p->Stage = 6;
  p->MiniGamesQuestion = {1, 1, 1, 1, 1, 1};
  p->MiniGamesUnlocked = {1, 1, 1, 1, 1, 1};
  p->Stats[3] = 9;
  p->Awards = {u"A"};
  p->AwaitingAwards = {u"B"};
  p->GetLevelData(3, 6, 1);
  CurrentProfile = p;
  p->FLOW_StartNewGame();
  EXPECT_EQ(p->Stage, 1);
  EXPECT_EQ(p->Level, 1);
  EXPECT_EQ(p->TutorialLevel, 1);
  EXPECT_EQ(p->Gold, 0);
  ASSERT_EQ(p->Levels.size(), 1u);
  EXPECT_EQ(p->Levels[0]->ToString(), u"1 1 0 0 0 0 1");
  EXPECT_EQ(LevelPath(p), Level("Tutorial-Level-1.ml"));
  EXPECT_EQ(setLevels.back(), p->CurrLevel);
  EXPECT_EQ(Target(), u"MainGame");
  EXPECT_EQ(p->MiniGamesUnlocked, (std::array<int, 6>{}));
  EXPECT_EQ(p->Stats, (std::array<int, 10>{}));
  EXPECT_TRUE(p->Awards.empty() && p->AwaitingAwards.empty());
  // What a new game keeps.
  EXPECT_EQ(p->Mode, 1);
  EXPECT_EQ(p->CurrChar, 4);
  EXPECT_EQ(p->MiniGamesQuestion, (std::array<int, 6>{1, 1, 1, 1, 1, 1}));
}

TEST_F(ProfileTest, TheTutorialRunsOneToFourThenTheMapAndCanBeSkipped) {
  Ref<TProfile> p = Named(u"ANN");
  CurrentProfile = p;
  p->FLOW_StartNewGame();
  for (int next = 2; next <= 4; ++next) {
    p->TutorialState = 3;
    EXPECT_EQ(p->FLOW_UpdateLevelData(), nullptr);  // tutorial wins are not recorded
    EXPECT_EQ(p->FLOW_PlayFromSummary(1), 0);
    EXPECT_EQ(p->TutorialLevel, next);
    EXPECT_EQ(p->TutorialState, 1);
    EXPECT_EQ(LevelPath(p), Level("Tutorial-Level-" + std::to_string(next) + ".ml"));
    EXPECT_EQ(Target(), u"MainGame");
  }
  EXPECT_EQ(p->FLOW_PlayFromSummary(1), 0);
  EXPECT_EQ(p->TutorialLevel, 0);
  EXPECT_EQ(LevelPath(p), Level("Level-1-1.ml"));
  EXPECT_EQ(Target(), u"Map");

  // The play screen's buttons: next and previous restart at the switch, skip goes to the map.
  p->TutorialLevel = 2;
  TProfile::GoNextTutorialFunc();
  EXPECT_EQ(p->TutorialLevel, 3);
  EXPECT_EQ(Target(), u"MainGame");
  RunSwitchFunction();
  EXPECT_EQ(LevelPath(p), Level("Tutorial-Level-3.ml"));
  TProfile::GoPrevTutorialFunc();
  RunSwitchFunction();
  EXPECT_EQ(LevelPath(p), Level("Tutorial-Level-2.ml"));
  TProfile::GoSkipTutorialFunc();
  EXPECT_EQ(p->TutorialLevel, 0);
  EXPECT_EQ(Target(), u"Map");
  // Skipped, the board in hand is the regular level, whatever route leads back to play.
  EXPECT_EQ(LevelPath(p), Level("Level-1-1.ml"));
}

TEST_F(ProfileTest, WinsReplaysAndTheLastLevel) {
  Ref<TProfile> p = Named(u"ANN");
  CurrentProfile = p;
  struct Case {
    int stage, level;
    int starsLost, score;
    int result;  // FLOW_PlayFromSummary: 1 diary
    const char16_t* screen;
    int nextStage, nextLevel;
    int bestStars, bestCash;
  };
  const Case cases[] = {
      {3, 5, 0, 800, 1, u"Diary", 3, 5, 3, 800},  // first win: the diary, the next stage unlocked
      {3, 5, 1, 500, 0, u"Map", 4, 1, 3, 800},    // a replay: best stars and score kept, on to the map
      {4, 1, 2, 300, 1, u"Diary", 4, 1, 1, 300},
      {20, 5, 0, 100, 1, u"Diary", 20, 5, 3, 100},
      {20, 5, 0, 90, 0, u"Map", 20, 5, 3, 100},  // the last level stays the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stage << "-" << c.level << " score " << c.score);
    p->FLOW_PlayLevelFromMap(c.stage, c.level);
    EXPECT_EQ(Target(), u"MainGame");
    EXPECT_EQ(LevelPath(p), Level("Level-" + std::to_string(c.stage) + "-" + std::to_string(c.level) + ".ml"));
    Cast<FakeLevel>(p->CurrLevel)->starsLost = c.starsLost;
    Cast<FakeLevel>(p->CurrLevel)->score = c.score;
    Ref<TProfileLevel> record = p->FLOW_UpdateLevelData();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Stars, c.bestStars);
    EXPECT_EQ(record->Cash, c.bestCash);
    EXPECT_EQ(p->FLOW_PlayFromSummary(1), c.result);
    EXPECT_EQ(Target(), c.screen);
    if (c.result == 1) {
      EXPECT_EQ(diary, std::make_pair(c.stage, c.level));
      p->FLOW_NextLevel(1);  // leaving the diary
      EXPECT_EQ(Target(), u"Map");
    }
    const int ns = c.level == 5 ? std::min(c.stage + 1, 20) : c.stage;
    const int nl = c.level == 5 ? (c.stage == 20 ? 5 : 1) : c.level + 1;
    EXPECT_EQ(p->Stage, ns);
    EXPECT_EQ(p->Level, nl);
    EXPECT_EQ(p->isLevelUnlocked(nl, ns), 1);
  }
  // Winning 20-5 unlocks a record for 21-1 that no screen shows.
  EXPECT_EQ(p->isLevelUnlocked(1, 21), 1);
  EXPECT_EQ(p->GetMaxStage(), 21);
  EXPECT_EQ(p->GetMaxLevel(4), 2);
  EXPECT_EQ(p->GetMaxLevel(3), 0);  // 3-5 was played from the map, never unlocked

  // Replay from the in-game menu: the level file is loaded again at the switch.
  p->FLOW_PlayLevelFromDiary(4, 1);
  p->FLOW_RestartLevel();
  EXPECT_EQ(Target(), u"MainGame");
  const size_t before = loads.size();
  RunSwitchFunction();
  EXPECT_EQ(loads.size(), before + 1);
  EXPECT_EQ(LevelPath(p), Level("Level-4-1.ml"));
  EXPECT_EQ(setLevels.back(), p->CurrLevel);

  EXPECT_EQ(p->GetProfileStars(1, 4), 1);
  EXPECT_EQ(p->GetProfileStars(2, 4), 0);  // unlocked, never won
  EXPECT_EQ(p->GetProfileStars(3, 4), -1);
  EXPECT_EQ(p->isSceneAvailable(1), 1);
  EXPECT_EQ(p->isSceneAvailable(4), 1);
  EXPECT_EQ(p->isSceneAvailable(5), 0);
  p->CountStats();
  EXPECT_EQ(p->Stars, 3 + 1 + 3);
  EXPECT_EQ(p->Stats[7], 7);
  p->AddGold(40);
  EXPECT_EQ(p->Stats[6], 40);
  EXPECT_EQ(p->CanAffordToPay(40), 1);
  EXPECT_EQ(p->CanAffordToPay(41), 0);
  p->PayGold(15);
  EXPECT_EQ(p->Gold, 25);
}

TEST_F(ProfileTest, FlowWithoutTheScreensDoesNothingButKeepsTheProfile) {
  MainLoop::ResetState();
  Ref<TProfile> p = Named(u"ANN");
  p->FLOW_PlayLevelFromMap(2, 2);
  p->FLOW_NextLevel(1);
  EXPECT_EQ(p->Level, 3);
  EXPECT_EQ(p->isLevelUnlocked(3, 2), 1);
  EXPECT_EQ(GetCurrentScreen(), nullptr);
}

TEST_F(ProfileTest, DamagedProfilesLoadWhatTheyCan) {
  Ref<TProfile> p = Named(u"BO");
  p->Gold = 77;
  p->Stage = 5;
  p->Level = 2;
  p->Stats = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  p->GetLevelData(1, 5, 1)->FromString(u"5 1 2 100 0 1 1");
  ASSERT_TRUE(p->Save());
  String whole;
  ASSERT_TRUE(platform::LoadText(p->GetProfileUrl(), whole));

  // Every truncation: never a throw, a warning, and nothing past the cut invented.
  for (size_t cut = 0; cut + 2 < whole.size(); ++cut) {
    // Every line end and the characters beside it, and every fifth place between.
    const bool nearLineEnd = whole[cut] == u'\n' || (cut > 0 && whole[cut - 1] == u'\n');
    if (!nearLineEnd && cut % 5 != 0) continue;
    SCOPED_TRACE(cut);
    WriteUser("66-79.Profile", platform::ToUtf8(whole.substr(0, cut)));
    ClearRecentReports();
    Ref<TProfile> q = Named(u"BO");
    q->Load();
    EXPECT_GE(Warnings(), 1);
    EXPECT_EQ(q->Name, u"BO");
    EXPECT_TRUE(q->Gold == 0 || q->Gold == 77);
    EXPECT_TRUE(q->Stage == 1 || q->Stage == 5);  // a lost entry keeps a new profile's value
    EXPECT_TRUE(q->Level == 1 || q->Level == 2);
    EXPECT_LE(q->Levels.size(), 1u);
  }

  struct Case {
    const char* name;
    std::string text;
    int gold;
    std::array<int, 10> stats;
    std::array<int, 6> miniGames;
    int warnings;
  };
  const Case cases[] = {
      {"short lists are padded", "Data{\nName = \"BO\"\nGold = 5\nStats = \"4 5\"\nMiniGames = \"1\"\n}\nLog{\n}\n", 5,
       {4, 5}, {1}, 0},
      {"long lists are cut",
       "Data{\nStats = \"1 1 1 1 1 1 1 1 1 1 1 1\"\nMiniGames = \"1 1 1 1 1 1 1 1\"\n}\nLog{\n}\n", 0,
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, 0},
      {"an entry without a value", "Data{\nGold =\nStats =\n}\nLog{\nLevel =\n}\n", 0, {}, {}, 0},
      {"garbage", std::string("\x01\xff}}{{\"=,;\n", 11), 0, {}, {}, 1},
      {"a Data that is an entry", "Data = 5\nLog = 3\n", 0, {}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteUser("66-79.Profile", c.text);
    ClearRecentReports();
    Ref<TProfile> q = Named(u"BO");
    q->Load();
    EXPECT_EQ(Warnings(), c.warnings);
    EXPECT_EQ(q->Gold, c.gold);
    EXPECT_EQ(q->Stats, c.stats);
    EXPECT_EQ(q->MiniGamesUnlocked, c.miniGames);
    EXPECT_EQ(q->Name, u"BO");  // a file without a name keeps the listed one
  }

  // A listed profile without its file starts afresh, with a warning.
  platform::DeleteFile(UserFolder + u"66-79.Profile");
  ClearRecentReports();
  Ref<TProfile> fresh = Named(u"BO");
  fresh->Load();
  EXPECT_EQ(Warnings(), 1);
  EXPECT_EQ(fresh->Name, u"BO");
  EXPECT_EQ(fresh->Stage, 1);
  EXPECT_EQ(fresh->Level, 1);
  EXPECT_TRUE(fresh->Levels.empty());
}

}  // namespace
}  // namespace profiletest
