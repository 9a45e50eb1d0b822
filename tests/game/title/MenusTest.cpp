// The game-mode, continue and in-game menu pop-ups over their shipped screen files: the mode of a
// new game, continuing or starting anew after a question, and the menu over the play screen with
// its questions.
#include "tests/game/title/FrontFixture.h"

namespace {

using fronttest::FrontFixture;

class MenusTest : public FrontFixture {
protected:
  void SetUp() override {
    FrontFixture::SetUp();
    MakeFront();
    GivePlayer();
    // The play screen stands in as a plain screen of its name; levels are counted, not read.
    play_ = New<TAppScreen>();
    play_->Init(1, u"MainGame");
    play_->Setup();
    GetProfileSeams().LoadLevel = [this](StringView path) {
      loads_.push_back(String(path));
      return Ref<Object>();
    };
  }
  // A progressed player: gold, statistics and levels.
  void Progress() {
    CurrentProfile->Gold = 500;
    CurrentProfile->TutorialLevel = 0;
    CurrentProfile->Stats[2] = 7;
    CurrentProfile->FLOW_UnlockLevel(1, 5);
    loads_.clear();
  }
  // Frames until the cross-fade has reached the screen (or gives up).
  void UntilCurrent(const Ref<TAppScreen>& screen) {
    for (int i = 0; i < 300 && GetCurrentScreen() != screen; ++i) Frames(1);
  }
  void OnThePlayScreenWithTheMenu() {
    SetScreen(play_);
    ShowPopUp(InGameMenuPopUp());
    Frames(40);
    ASSERT_TRUE(Open(InGameMenuPopUp()));
  }

  Ref<TAppScreen> play_;
  std::vector<String> loads_;
};

TEST_F(MenusTest, EasyOrHardSetsTheModeAndStartsTheFirstLesson) {
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    SetScreen(TitleScreen());
    Progress();
    CurrentProfile->Mode = 1 - mode;
    ShowPopUp(GameModePopUp());
    Frames(40);
    Click(mode == 0 ? GameModePopUp()->ModeEasy : GameModePopUp()->ModeHard);
    EXPECT_EQ(CurrentProfile->Mode, mode);
    EXPECT_EQ(CurrentProfile->TutorialLevel, 1);
    EXPECT_EQ(CurrentProfile->Gold, 0);
    EXPECT_EQ(loads_.size(), 1u);
    UntilCurrent(play_);
    EXPECT_EQ(GetCurrentScreen(), play_);
  }
}

TEST_F(MenusTest, StartingAnewAsksFirstThenAsksForTheModeAgain) {
  Progress();
  CurrentProfile->Screen = play_;
  Click(TitleScreen()->ButtonPlay);
  ASSERT_TRUE(Open(ContinueGamePopUp()));

  // Cancelled: the continue pop-up stays and the player keeps the progress.
  Click(ContinueGamePopUp()->ButtonStartNew);
  ASSERT_TRUE(Open(InfoPopUp()));
  EXPECT_EQ(InfoText(), ContinueGamePopUp()->GetTxt(4));
  Click(InfoPopUp()->Button_Cancel);
  EXPECT_EQ(Top(), ContinueGamePopUp());
  EXPECT_EQ(CurrentProfile->Gold, 500);

  // Confirmed: the mode is asked for, and hard restarts the lessons with everything cleared.
  Click(ContinueGamePopUp()->ButtonStartNew);
  Click(InfoPopUp()->Button_Ok);
  EXPECT_EQ(Top(), GameModePopUp());
  Click(GameModePopUp()->ModeHard);
  EXPECT_EQ(CurrentProfile->Mode, 1);
  EXPECT_EQ(CurrentProfile->TutorialLevel, 1);
  EXPECT_EQ(CurrentProfile->Gold, 0);
  EXPECT_EQ(CurrentProfile->Stats[2], 0);
  EXPECT_EQ(CurrentProfile->isLevelUnlocked(5, 1), 0);
  UntilCurrent(play_);
  EXPECT_EQ(GetCurrentScreen(), play_);
}

TEST_F(MenusTest, ContinueGoesBackToTheSavedScreenAndMainMenuOnlyCloses) {
  const Ref<TAppScreen> saved = New<TAppScreen>();
  saved->Init(7, u"Saved");
  saved->Setup();
  CurrentProfile->Screen = saved;
  Click(TitleScreen()->ButtonPlay);
  Click(ContinueGamePopUp()->ButtonMenu);
  EXPECT_FALSE(Top());
  EXPECT_EQ(GetCurrentScreen(), TitleScreen());
  Click(TitleScreen()->ButtonPlay);
  Click(ContinueGamePopUp()->ButtonContinue);
  UntilCurrent(saved);
  EXPECT_EQ(GetCurrentScreen(), saved);
}

TEST_F(MenusTest, TheInGameMenuResumesRestartsAfterAQuestionAndOpensTheOptionsOverItself) {
  Progress();
  ASSERT_NO_FATAL_FAILURE(OnThePlayScreenWithTheMenu());
  Click(InGameMenuPopUp()->ButtonRestart);
  ASSERT_TRUE(Open(InfoPopUp()));
  EXPECT_EQ(InfoText(), InGameMenuPopUp()->GetTxt(5));
  Click(InfoPopUp()->Button_Cancel);
  Frames(100);
  EXPECT_TRUE(loads_.empty());  // the level as it was
  EXPECT_EQ(Top(), InGameMenuPopUp());

  Click(InGameMenuPopUp()->ButtonSettings);
  EXPECT_EQ(Top(), OptionsPopUp());
  EXPECT_TRUE(Open(InGameMenuPopUp()));
  Click(OptionsPopUp()->Button_Back);
  EXPECT_EQ(Top(), InGameMenuPopUp());

  Click(InGameMenuPopUp()->ButtonResume);
  EXPECT_FALSE(Top());
  EXPECT_EQ(GetCurrentScreen(), play_);

  ShowPopUp(InGameMenuPopUp());
  Frames(40);
  Click(InGameMenuPopUp()->ButtonRestart);
  Click(InfoPopUp()->Button_Ok);
  Frames(120);
  EXPECT_EQ(loads_.size(), 1u);  // the level read again at the restart's switch
}

TEST_F(MenusTest, TheMapIsAskedForOutsideTheLessonsAndRefusedDuringThem) {
  int maps = 0;
  GetFrontSeams().GoMap = [&maps] { ++maps; };
  struct Case {
    int tutorialLevel;
    int line;
    bool cancel;
  };
  for (const Case& c : {Case{2, 7, false}, Case{0, 6, true}}) {
    SCOPED_TRACE(c.tutorialLevel);
    CurrentProfile->TutorialLevel = c.tutorialLevel;
    ASSERT_NO_FATAL_FAILURE(OnThePlayScreenWithTheMenu());
    Click(InGameMenuPopUp()->ButtonMap);
    ASSERT_TRUE(Open(InfoPopUp()));
    EXPECT_EQ(InfoText(), InGameMenuPopUp()->GetTxt(c.line));
    EXPECT_EQ(InfoPopUp()->Button_Ok->isEnabled, 1);
    EXPECT_EQ(InfoPopUp()->Button_Cancel->isEnabled, c.cancel ? 1 : 0);
    Click(InfoPopUp()->Button_Ok);
    EXPECT_EQ(maps, c.cancel ? 1 : 0);
    EXPECT_EQ(GetCurrentScreen(), play_);  // the level keeps running
    GetCurrentScreen()->HideAllPopUps();
  }
}

TEST_F(MenusTest, MainMenuGoesToTheTitleWithoutAQuestion) {
  ASSERT_NO_FATAL_FAILURE(OnThePlayScreenWithTheMenu());
  Click(InGameMenuPopUp()->ButtonMenu);
  UntilCurrent(TitleScreen());
  EXPECT_EQ(GetCurrentScreen(), TitleScreen());
  EXPECT_FALSE(Open(InfoPopUp()));
}

}  // namespace
