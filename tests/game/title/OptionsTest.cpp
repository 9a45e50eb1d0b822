// The options pop-up over its shipped screen file: the switches and the buttons that show them,
// the volume buttons and bars, Back saving the options and the players, what is read from a
// stored "Settings.txt", and that nothing is saved before the options were read.
#include "tests/game/title/FrontFixture.h"

#include <fstream>
#include <iterator>

#include "support/FileFaults.h"

namespace {

using fronttest::FrontFixture;

class OptionsTest : public FrontFixture {
protected:
  void OpenOptions() {
    MakeFront();
    GivePlayer();
    Click(TitleScreen()->ButtonOptions);
    ASSERT_TRUE(Open(OptionsPopUp()));
  }
  std::string Stored() const { return dir_.Read("User/Settings.txt"); }
  Ref<TOptions> options() const { return OptionsPopUp(); }
};

TEST_F(OptionsTest, EachSwitchFlipsOnAClickAndShowsItsOtherButton) {
  OpenOptions();
  struct Case {
    const char* name;
    TOptions::Pair TOptions::*pair;
    int* setting;  // Null: the right-mouse switch of the pop-up
  };
  const Case cases[] = {
      {"music", &TOptions::Button_MusicOn, &MusicOn},
      {"sound", &TOptions::Button_SoundOn, &SoundOn},
      {"custom cursor", &TOptions::Button_Tutorial, &CustomCursor},
      {"right mouse", &TOptions::Button_RightMouse, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int& value = c.setting ? *c.setting : options()->isRightMouseAvailable;
    const TOptions::Pair& pair = (*options()).*c.pair;
    ASSERT_TRUE(pair[0] && pair[1]);
    for (int round = 0; round < 2; ++round) {
      const int before = value;
      EXPECT_EQ(pair[1]->isEnabled, before);
      EXPECT_EQ(pair[0]->isEnabled, 1 - before);
      Click(pair[before ? 1 : 0]);
      EXPECT_EQ(value, 1 - before);
      EXPECT_EQ(pair[1]->isEnabled, 1 - before);
      EXPECT_EQ(pair[0]->isEnabled, before);
    }
  }
  // The full-screen pair is bound too (its click reopens the display, left to the real game).
  EXPECT_TRUE(options()->Button_FullScreen[0] && options()->Button_FullScreen[1]);
  EXPECT_TRUE(options()->Button_Credits && options()->Button_Back);
}

TEST_F(OptionsTest, VolumeButtonsStepWithinZeroAndOneAndTheBarsFollow) {
  OpenOptions();
  MusicVolume = 0.8f;
  for (int i = 0; i < 9; ++i) Click(options()->Button_Music_Minus);
  EXPECT_FLOAT_EQ(MusicVolume, 0);
  EXPECT_FLOAT_EQ(options()->MusicBar->DrawRectW, 0);
  SoundVolume = 0.5f;
  for (int i = 0; i < 7; ++i) Click(options()->Button_Sound_Plus);
  EXPECT_FLOAT_EQ(SoundVolume, 1);
  EXPECT_FLOAT_EQ(options()->SoundBar->DrawRectW, 169);
  Click(options()->Button_Music_Plus);
  EXPECT_NEAR(MusicVolume, 0.1f, 1e-6);
  Click(options()->Button_Sound_Minus);
  EXPECT_NEAR(SoundVolume, 0.9f, 1e-6);
}

TEST_F(OptionsTest, AClickOnABarSetsItsVolumeByWhereItFalls) {
  OpenOptions();
  struct Case {
    Ref<TUIImage> TOptions::*bar;
    float* volume;
    int dx;  // from the bar's left end
    float expected;
  };
  const Case cases[] = {
      {&TOptions::MusicBar, &MusicVolume, 84, 84 / 169.0f},
      {&TOptions::SoundBar, &SoundVolume, 84, 84 / 169.0f},
      {&TOptions::MusicBar, &MusicVolume, 0, 0},
      {&TOptions::SoundBar, &SoundVolume, 169, 1},
  };
  for (const Case& c : cases) {
    const Ref<TUIImage> bar = (*options()).*c.bar;
    ASSERT_TRUE(bar);
    ASSERT_EQ(UIImageWidth(bar), 169);
    *c.volume = 0.3f;
    ClickAt(platform::FloatToInt(bar->x) + c.dx, platform::FloatToInt(bar->y) + 14);
    EXPECT_NEAR(*c.volume, c.expected, 1e-6);
    EXPECT_NEAR(bar->DrawRectW, 169 * c.expected, 1e-3);
    EXPECT_FLOAT_EQ(bar->DrawRectH, 28);
  }
  // A click beside the bars changes nothing.
  MusicVolume = 0.3f;
  const Ref<TUIImage> bar = options()->MusicBar;
  ClickAt(platform::FloatToInt(bar->x) + 180, platform::FloatToInt(bar->y) + 14);
  EXPECT_FLOAT_EQ(MusicVolume, 0.3f);
}

TEST_F(OptionsTest, BackClosesAndSavesTheOptionsAndEveryPlayer) {
  OpenOptions();
  ProfilesList = {CurrentProfile};
  ProfilesLoaded = 1;
  Click(options()->Button_RightMouse[1]);
  Click(options()->Button_Back);
  EXPECT_FALSE(Open(OptionsPopUp()));
  EXPECT_NE(Stored().find("RightMouseAvailable = 0\n"), std::string::npos) << Stored();
  EXPECT_NE(Stored().find("MusicVolume = "), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "User" / "Profiles.dat"));
  EXPECT_TRUE(std::filesystem::exists(platform::ToUtf8(CurrentProfile->GetProfileUrl())));
}

// Back saves the options and the players; a kill or a failed write at any of its steps leaves
// each file as it was or as it was being saved, and a failed one is told and saved at the end.
class OptionsSaveFaults : public OptionsTest, public ::testing::WithParamInterface<testsupport::Fault> {};

TEST_P(OptionsSaveFaults, BackLosesNothing) {
  const testsupport::Fault fault = GetParam();
  OpenOptions();
  ProfilesList = {CurrentProfile};
  ProfilesLoaded = 1;
  const std::string oldOptions = "SoundVolume = 0.5\nMusicVolume = 0.5\nMusicOn = 1\nSoundOn = 1\nRightMouseAvailable = 1\n";
  const String profileUrl = CurrentProfile->GetProfileUrl();
  auto gold = [&profileUrl] { return BlockGetInt(LoadBlockFile(profileUrl), u"Data::Gold"); };
  auto prepare = [&] {
    dir_.Write("User/Settings.txt", oldOptions);
    CurrentProfile->Gold = 50;
    ASSERT_TRUE(SaveProfiles());
    CurrentProfile->Gold = 60;
    options()->isRightMouseAvailable = 0;
    PendingNotices().clear();
    FailingSaves().clear();
    platform::ForgetFolderCache();
    GetCurrentScreen()->HideAllPopUps();
    ShowPopUp(OptionsPopUp());
    Frames(40);
  };
  // The options as Back writes them without a fault.
  prepare();
  Click(options()->Button_Back);
  const std::string newOptions = Stored();
  ASSERT_NE(newOptions.find("RightMouseAvailable = 0\n"), std::string::npos) << newOptions;
  const int steps = testsupport::ForEachFileStep(
      fault, prepare, [&] { Click(options()->Button_Back); },
      [&](const testsupport::FaultPoint& at) {
        EXPECT_TRUE(Stored() == oldOptions || Stored() == newOptions) << Stored();
        EXPECT_TRUE(gold() == 50 || gold() == 60) << gold();
        if (fault == testsupport::Fault::Kill) return;
        if (at.step != platform::FileStep::SyncFolder) {
          // Told on screen, by the file's name.
          Frames(40);
          ASSERT_TRUE(Open(InfoPopUp()));
          EXPECT_NE(InfoText().find(platform::FromUtf8(at.path)), String::npos) << platform::ToUtf8(InfoText());
        }
        ResetAppEnd();
        OnAppEnd();
        EXPECT_EQ(Stored(), newOptions);
        EXPECT_EQ(gold(), 60);
      });
  EXPECT_GE(steps, 12);
}

INSTANTIATE_TEST_SUITE_P(Faults, OptionsSaveFaults,
                         ::testing::Values(testsupport::Fault::Kill, testsupport::Fault::Fail),
                         [](const ::testing::TestParamInfo<testsupport::Fault>& info) {
                           return std::string(info.param == testsupport::Fault::Kill ? "Kill" : "Fail");
                         });

TEST_F(OptionsTest, TheStoredRightMouseSwitchIsReadAndOnWhenMissing) {
  struct Case {
    const char* stored;  // nullptr: no file
    int expected;
  };
  const Case cases[] = {
      {"MusicOn = 1\nSoundOn = 1\nRightMouseAvailable = 0\n", 0},
      {"MusicOn = 1\nSoundOn = 0\n", 1},
      {nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "no file");
    std::filesystem::remove(dir_.Path() / "User" / "Settings.txt");
    if (c.stored) dir_.Write("User/Settings.txt", c.stored);
    platform::ForgetFolderCache();
    CreateOptions()->Setup();
    EXPECT_EQ(OptionsPopUp()->isRightMouseAvailable, c.expected);
    EXPECT_EQ(IsRightMouseAvailable(), c.expected);
  }
  EXPECT_EQ(SoundOn, 1);  // no file: music and sound on
}

// Quitting before the options were read (during the logos or the loading) used to write the
// start values over the player's file, turning a stored right-mouse switch that was off on again.
TEST_F(OptionsTest, QuittingBeforeTheOptionsWereReadLeavesTheStoredFileAsItIs) {
  const std::string stored = "SoundVolume = 0.25\nMusicVolume = 0.75\nMusicOn = 1\nSoundOn = 1\nRightMouseAvailable = 0\n";
  dir_.Write("User/Settings.txt", stored);
  CreateOptions();
  OnAppEnd();
  EXPECT_EQ(ends_, std::vector<int>{0});
  EXPECT_EQ(Stored(), stored);

  // Once read, the end saves them, the switch kept off.
  ResetAppEnd();
  OptionsPopUp()->Setup();
  OnAppEnd();
  EXPECT_NE(Stored(), stored);
  EXPECT_NE(Stored().find("RightMouseAvailable = 0\n"), std::string::npos) << Stored();
  EXPECT_NE(Stored().find("SoundVolume = 0.25"), std::string::npos) << Stored();
}

TEST_F(OptionsTest, TheMusicSwitchOverTheTitleStartsItsMusicAgainWhenTurnedOn) {
  OpenOptions();
  int started = 0;
  TAppScreen::MusicHooks().Start = [&started](const Ref<TAppAsset>&) { ++started; };
  TitleScreen()->ScreenMusic = New<TAppAsset>();
  MusicOn = 1;
  Click(options()->Button_MusicOn[1]);
  EXPECT_EQ(MusicOn, 0);
  EXPECT_EQ(started, 0);
  Click(options()->Button_MusicOn[0]);
  EXPECT_EQ(MusicOn, 1);
  EXPECT_EQ(started, 1);
  TAppScreen::MusicHooks().Start = nullptr;
}

}  // namespace
