// The award table and its conditions, queueing in play and at the summary, the pop-in's timing and
// which pop-in shows, and awards kept across a save and load of the player.
#include "tests/game/awards/AwardsFixture.h"

#include <algorithm>

#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezNumber.h"
#include "game/durezez/DurezezSettings.h"
#include "game/durezez/DurezezTile.h"

namespace {

using awardstest::AwardBlock;
using awardstest::AwardsFixture;

class AwardsTest : public AwardsFixture {};

TEST_F(AwardsTest, ConditionsNameAStatisticWithoutRegardToCaseAndAThreshold) {
  struct Case {
    const char* condition;
    int variable;
    int value;
    int warnings;
  };
  const Case cases[] = {
      {"TilesUncovered=100", 3, 100, 0}, {"tilesuncovered=100", 3, 100, 0}, {" Stars = 30 ", 7, 30, 0},
      {"Sparkles=5", -1, 0, 1},          {"TilesUncovered", -1, 0, 1},      {"", -1, 0, 1},
  };
  std::string blocks;
  for (size_t i = 0; i < std::size(cases); ++i) blocks += AwardBlock(static_cast<int>(i) + 1, 0, cases[i].condition);
  WriteAwards(blocks);
  LoadAwards();
  ASSERT_EQ(AwardList().size(), std::size(cases));
  CurrentProfile->Stats.fill(100000);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].condition);
    const Ref<TAward>& award = AwardList()[i];
    EXPECT_EQ(award->id, static_cast<int>(i) + 1);
    EXPECT_EQ(award->Name, u"Award " + platform::IntToString(award->id));
    EXPECT_EQ(award->Descr, u"How to earn " + platform::IntToString(award->id));
    EXPECT_EQ(award->Variable, cases[i].variable);
    EXPECT_EQ(award->Value, cases[i].value);
    EXPECT_EQ(Warnings((u"Award " + platform::IntToString(award->id) + u" of").c_str()), cases[i].warnings);
  }
  // A refused condition never earns its award, however high the statistics.
  CheckGameAwards();
  EXPECT_EQ(CurrentProfile->AwaitingAwards, (std::vector<String>{u"1", u"2", u"3"}));
  EXPECT_EQ(FindAward(2), AwardList()[1]);
  EXPECT_FALSE(FindAward(33));
}

TEST_F(AwardsTest, WithoutTheTextsTheAwardsStillLoadNamelessWithOneWarning) {
  std::filesystem::remove(dir_.Path() / "Local/en/txt/Awards.txt");
  platform::ForgetFolderCache();
  WriteAwards(AwardBlock(1, 0, "HintsUsed=1") + AwardBlock(2, 0, "HintsUsed=2"));
  LoadAwards();
  ASSERT_EQ(AwardList().size(), 2u);
  EXPECT_TRUE(AwardList()[1]->Name.empty());
  EXPECT_EQ(AwardList()[1]->Variable, 2);
  EXPECT_EQ(Warnings(u"award texts"), 1);
}

TEST_F(AwardsTest, AThresholdCrossingQueuesOnceAndAGivenAwardNeverAgain) {
  WriteAwards(AwardBlock(1, 0, "TilesUncovered=100") + AwardBlock(2, 1, "TilesUncovered=50"));
  MakeScreens();
  std::vector<String>& waiting = CurrentProfile->AwaitingAwards;
  CurrentProfile->Stats[3] = 99;
  PlayFrame();
  EXPECT_TRUE(waiting.empty());
  EXPECT_FALSE(popIn_->isEnabled);

  // The hundredth tile: queued and, the pop-in being idle, shown in the same frame.
  CurrentProfile->Stats[3] = 100;
  Frame();
  CheckGameAwards();
  CheckGameAwards();
  EXPECT_EQ(waiting, std::vector<String>{u"1"});
  EXPECT_EQ(IsAwardAwaiting(FindAward(1)), 1);
  GiveNextAwaitingAward();
  EXPECT_TRUE(waiting.empty());
  EXPECT_EQ(CurrentProfile->Awards, std::vector<String>{u"1"});
  EXPECT_TRUE(popIn_->isEnabled);
  EXPECT_EQ(popIn_->Title->CurrText, u"Award 1");
  EXPECT_EQ(popIn_->SubTitle->CurrText, u"How to earn 1");

  // Given: never queued again. The summary's award waits for the summary.
  CurrentProfile->Stats[3] = 500;
  for (int i = 0; i < 400; ++i) PlayFrame();
  EXPECT_TRUE(waiting.empty());
  EXPECT_EQ(CurrentProfile->Awards, std::vector<String>{u"1"});
  EXPECT_FALSE(popIn_->isEnabled);
  CheckSummaryAwards();
  EXPECT_EQ(waiting, std::vector<String>{u"2"});
}

TEST_F(AwardsTest, TwoAwardsOfOneFrameShowOneAfterTheOtherAboutFiveSecondsApart) {
  WriteAwards(AwardBlock(1, 0, "HintsUsed=1") + AwardBlock(2, 0, "MistakesDone=1"));
  MakeScreens();
  CurrentProfile->Stats[2] = 1;
  CurrentProfile->Stats[5] = 1;
  std::vector<int64_t> shown;
  std::vector<int64_t> hidden;
  bool was = false;
  // Looked at after the frame's drawing (where the pop-in leaves) and after its award calls.
  const auto look = [&] {
    if (static_cast<bool>(popIn_->isEnabled) != was) (was ? hidden : shown).push_back(now_);
    was = popIn_->isEnabled;
  };
  for (int i = 0; i < 800; ++i) {
    Frame();
    look();
    CheckGameAwards();
    GiveNextAwaitingAward();
    look();
    // The second waits on the queue, not yet given, while the first shows.
    if (shown.size() == 1 && hidden.empty()) {
      ASSERT_EQ(CurrentProfile->AwaitingAwards, std::vector<String>{u"2"});
      ASSERT_EQ(CurrentProfile->Awards, std::vector<String>{u"1"});
    }
  }
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_EQ(hidden.size(), 2u);
  EXPECT_NEAR(static_cast<double>(hidden[0] - shown[0]), 5000, 80);
  EXPECT_NEAR(static_cast<double>(shown[1] - shown[0]), 5000, 80);
  EXPECT_EQ(CurrentProfile->Awards, (std::vector<String>{u"1", u"2"}));
  EXPECT_EQ(popIn_->Title->CurrText, u"Award 2");
}

// An award is written to the player's file as its pop-in shows it: a game killed during the
// pop-in keeps the award it showed.
TEST_F(AwardsTest, AnAwardIsInThePlayersFileAsItShows) {
  WriteAwards(AwardBlock(1, 0, "HintsUsed=1"));
  MakeScreens();
  CurrentProfile->Stats[2] = 1;
  for (int i = 0; i < 10 && !popIn_->isEnabled; ++i) {
    Frame();
    CheckGameAwards();
    GiveNextAwaitingAward();
  }
  ASSERT_TRUE(popIn_->isEnabled);
  String stored;
  ASSERT_TRUE(platform::LoadText(CurrentProfile->GetProfileUrl(), stored));
  EXPECT_NE(stored.find(u"\tAwards = \"1\"\n"), String::npos) << platform::ToUtf8(stored);
}

TEST_F(AwardsTest, APopInWithoutAnimatorStillLeavesAfterItsTime) {
  dir_.Write("MainGame/MainGame.AppScreen", "Data{\n\tType = 0\n}\n" + awardstest::PopIn(98, "0,0,0,0", false));
  WriteAwards(AwardBlock(1, 0, "HintsUsed=1") + AwardBlock(2, 0, "HintsUsed=2"));
  MakeScreens();
  CurrentProfile->Stats[2] = 2;
  PlayFrame();
  EXPECT_TRUE(popIn_->isEnabled);
  for (int i = 0; i < 200; ++i) PlayFrame();
  EXPECT_EQ(CurrentProfile->Awards, (std::vector<String>{u"1", u"2"}));
}

TEST_F(AwardsTest, NoPopInOffThePlayScreenSoTheAwardWaits) {
  WriteAwards(AwardBlock(1, 0, "HintsUsed=1"));
  MakeScreens();
  Ref<TTempScreen> map = New<TTempScreen>();
  map->Init(2, u"Map");
  SetScreen(map);
  CurrentProfile->Stats[2] = 1;
  CheckGameAwards();
  EXPECT_FALSE(GetGiveAwardObject());
  GiveNextAwaitingAward();
  EXPECT_EQ(CurrentProfile->AwaitingAwards, std::vector<String>{u"1"});
  EXPECT_TRUE(CurrentProfile->Awards.empty());
}

TEST_F(AwardsTest, TheSummaryQueuesItsAwardsAndShowsOneQueuedInPlay) {
  WriteAwards(AwardBlock(1, 0, "HintsUsed=1") + AwardBlock(2, 0, "MistakesDone=1") +
              AwardBlock(3, 1, "LevelsWithNoMistakes=1"));
  MakeScreens();
  CurrentProfile->Stats[1] = 1;
  CurrentProfile->Stats[2] = 1;
  CurrentProfile->Stats[5] = 1;
  PlayFrame();  // the first shows in play, the second waits
  EXPECT_EQ(CurrentProfile->AwaitingAwards, std::vector<String>{u"2"});
  EXPECT_EQ(GetGiveAwardObject(), popIn_);

  ShowPopUp(SummaryPopUp());
  const Ref<TGiveAwardObject> summaryPopIn = Cast<TGiveAwardObject>(SummaryPopUp()->GiveAwardInfo);
  ASSERT_TRUE(summaryPopIn);
  EXPECT_EQ(GetGiveAwardObject(), summaryPopIn);
  std::vector<String> order;
  bool was = false;
  for (int i = 0; i < 800; ++i) {
    Frame();
    if (summaryPopIn->isEnabled && !was) order.push_back(summaryPopIn->Title->CurrText);
    was = summaryPopIn->isEnabled;
  }
  EXPECT_EQ(order, (std::vector<String>{u"Award 2", u"Award 3"}));
  EXPECT_EQ(CurrentProfile->Awards, (std::vector<String>{u"1", u"2", u"3"}));
  EXPECT_TRUE(CurrentProfile->AwaitingAwards.empty());
}

// A tutorial level's tip panel stands where the play screen's pop-in comes in: the award waits
// on the queue through the level and comes in on the summary.
TEST_F(AwardsTest, InATutorialLevelTheAwardWaitsForTheSummaryOverNoTip) {
  WriteAwards(AwardBlock(1, 0, "TilesUncovered=10"));
  MakeScreens();
  CurrentProfile->TutorialLevel = 1;
  CurrentProfile->Stats[3] = 10;
  for (int i = 0; i < 300; ++i) {
    PlayFrame();
    ASSERT_FALSE(popIn_->isEnabled) << "the pop-in came in over the tip, frame " << i;
  }
  EXPECT_EQ(CurrentProfile->AwaitingAwards, std::vector<String>{u"1"});
  EXPECT_TRUE(CurrentProfile->Awards.empty());

  ShowPopUp(SummaryPopUp());
  const Ref<TGiveAwardObject> summaryPopIn = Cast<TGiveAwardObject>(SummaryPopUp()->GiveAwardInfo);
  ASSERT_TRUE(summaryPopIn);
  Frame();
  EXPECT_TRUE(summaryPopIn->isEnabled);
  EXPECT_EQ(summaryPopIn->Title->CurrText, u"Award 1");
  EXPECT_EQ(CurrentProfile->Awards, std::vector<String>{u"1"});
  EXPECT_FALSE(popIn_->isEnabled);
}

TEST_F(AwardsTest, APopInStillShowingWhenTheSummaryOpensLeavesBeforeTheSummarysOwn) {
  WriteAwards(AwardBlock(1, 0, "HintsUsed=1") + AwardBlock(2, 1, "LevelsWithNoMistakes=1"));
  MakeScreens();
  CurrentProfile->Stats[1] = 1;
  CurrentProfile->Stats[2] = 1;
  PlayFrame();
  ASSERT_TRUE(popIn_->isEnabled);
  const int64_t given = now_;
  for (int i = 0; i < 60; ++i) PlayFrame();  // a second in, the level is won
  ShowPopUp(SummaryPopUp());
  const Ref<TGiveAwardObject> summaryPopIn = Cast<TGiveAwardObject>(SummaryPopUp()->GiveAwardInfo);
  ASSERT_TRUE(summaryPopIn);
  int64_t left = 0, shown = 0;
  for (int i = 0; i < 400; ++i) {
    Frame();
    ASSERT_FALSE(popIn_->isEnabled && summaryPopIn->isEnabled) << "two pop-ins at once";
    if (!popIn_->isEnabled && !left) left = now_;
    if (summaryPopIn->isEnabled && !shown) shown = now_;
  }
  ASSERT_TRUE(left && shown);
  EXPECT_NEAR(static_cast<double>(left - given), 5000, 80);  // it kept to its time
  EXPECT_GT(shown, left);
  EXPECT_LE(shown - left, 40);
  EXPECT_EQ(CurrentProfile->Awards, (std::vector<String>{u"1", u"2"}));
}

// The game killed at a point of a won level's summary: the next start finds the awards that win
// earned (awaiting, or given once their pop-in showed them), shows each that had not shown yet
// once, and neither its play nor the next summary shows or gives one a second time.
class AwardsKilledAtTheSummary : public AwardsFixture {
protected:
  void TearDown() override {
    SetCurrentDurezezLevel(nullptr);
    AwardsFixture::TearDown();
  }
  // The play screen's level at its win: what the summary counts and pays.
  static void WonLevel(int mistakes, int score) {
    Ref<TDurezezLevel> level = New<TDurezezLevel>();
    level->Mistakes = mistakes;
    level->Score = score;
    SetCurrentDurezezLevel(level);
  }
  // The frames' pop-ins that came in, by title, on the play screen and on the summary.
  void Run(int frames, bool play, std::vector<String>& shown) {
    const Ref<TGiveAwardObject> summaryPopIn = Cast<TGiveAwardObject>(SummaryPopUp()->GiveAwardInfo);
    ASSERT_TRUE(summaryPopIn);
    // A pop-in may leave and take the next award within one frame: each award it takes sets its
    // time to leave anew.
    const Ref<TGiveAwardObject> both[2] = {popIn_, summaryPopIn};
    int64_t taken[2] = {both[0]->WaitTime, both[1]->WaitTime};
    for (int i = 0; i < frames; ++i) {
      if (play)
        PlayFrame();
      else
        Frame();
      for (int k = 0; k < 2; ++k) {
        if (both[k]->isEnabled && both[k]->WaitTime != 0 && both[k]->WaitTime != taken[k])
          shown.push_back(both[k]->Title->CurrText);
        taken[k] = both[k]->WaitTime;
      }
    }
  }
};

TEST_F(AwardsKilledAtTheSummary, EachAwardOfTheWinIsKeptAndShownOnce) {
  struct Case {
    const char* when;
    int frames;  // of the summary before the kill
    std::vector<String> shownBefore;
  };
  const Case cases[] = {
      {"after the summary's save, before the pop-in", 0, {}},
      {"as the first award shows", 1, {u"Award 1"}},
      {"after both showed", 700, {u"Award 1", u"Award 2"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.when);
    std::filesystem::remove_all(dir_.Path() / "User");
    std::filesystem::create_directories(dir_.Path() / "User");
    platform::ForgetFolderCache();
    MainLoop::ResetState();
    CurrentProfile = New<TProfile>();
    CurrentProfile->Name = u"Ann";
    WriteAwards(AwardBlock(1, 1, "LevelsWithNoMistakes=1") + AwardBlock(2, 1, "CashEarned=250") +
                AwardBlock(3, 1, "LevelsWith4or5Mistakes=1"));
    MakeScreens();
    WonLevel(0, 300);
    ShowPopUp(SummaryPopUp());
    std::vector<String> shown;
    Run(k.frames, false, shown);
    EXPECT_EQ(shown, k.shownBefore);

    // Killed: the next start reads what was saved.
    MainLoop::ResetState();
    SetCurrentDurezezLevel(nullptr);
    AwardList().clear();
    CurrentProfile = New<TProfile>();
    CurrentProfile->Name = u"Ann";
    MakeScreens();
    CurrentProfile->Load();
    std::vector<String> saved = CurrentProfile->Awards;
    saved.insert(saved.end(), CurrentProfile->AwaitingAwards.begin(), CurrentProfile->AwaitingAwards.end());
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (std::vector<String>{u"1", u"2"}));
    Run(700, true, shown);  // the next level's play
    WonLevel(1, 0);
    ShowPopUp(SummaryPopUp());
    Run(700, false, shown);  // and its summary
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<String>{u"Award 1", u"Award 2"}));
    std::vector<String> given = CurrentProfile->Awards;
    std::sort(given.begin(), given.end());
    EXPECT_EQ(given, (std::vector<String>{u"1", u"2"}));
    EXPECT_TRUE(CurrentProfile->AwaitingAwards.empty());
  }
}

TEST_F(AwardsTest, AwardsSurviveASaveAndLoadOfThePlayer) {
  WriteAwards(AwardBlock(1, 0, "HintsUsed=1") + AwardBlock(2, 0, "HintsUsed=2") + AwardBlock(3, 0, "HintsUsed=3"));
  LoadAwards();
  GetProfileSeams().IsAwardId = IsAwardId;
  CurrentProfile->Awards = {u"1", u"3"};
  CurrentProfile->AwaitingAwards = {u"2", u"99"};
  ASSERT_TRUE(CurrentProfile->Save());
  Ref<TProfile> again = New<TProfile>();
  again->Name = u"Ann";
  again->Load();
  EXPECT_EQ(again->Awards, (std::vector<String>{u"1", u"3"}));
  // An id the table does not know is dropped.
  EXPECT_EQ(again->AwaitingAwards, std::vector<String>{u"2"});
  EXPECT_TRUE(IsAwardId(u"3"));
  EXPECT_FALSE(IsAwardId(u"03"));
  EXPECT_FALSE(IsAwardId(u""));
  // Without a table every id is kept, so a missing file loses no player's awards.
  AwardList().clear();
  EXPECT_TRUE(IsAwardId(u"99"));
}

}  // namespace
