#pragma once
// The shipped screen files and texts of the title, its pop-ups and the message pop-up, copied
// into a temporary data folder and run over the real frame steps with an injected clock and a
// scripted pointer. The pictures are left out but for the volume bar, whose size the options use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/media/MediaFixture.h"
#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIText.h"
#include "game/shell/AppEnd.h"
#include "game/title/Credits.h"
#include "game/title/Front.h"
#include "game/title/GameMenus.h"
#include "game/title/Options.h"
#include "game/title/TitleScreen.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/profiles/ProfilesFile.h"
#include "gamebase/screens/PopUp.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "support/BuildPaths.h"
#include "support/FrameDriver.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace fronttest {

class FrontFixture : public ::testing::Test, protected testsupport::FrameDriver {
protected:
  void SetUp() override {
    TUIImage::StaticClass();
    TUILightButton::StaticClass();
    TUIButton::StaticClass();
    TUILabel::StaticClass();
    TUITextBox::StaticClass();
    TAppAnimator::StaticClass();
    TInfoPopUp::StaticClass();
    RegisterFrontClasses();
    InstallAnimatorComponent();
    InstallWidgetScreenHooks();
    platform::SetHeadlessDisplay(true);
    ASSERT_TRUE(platform::OpenDisplay(320, 240));

    namespace fs = std::filesystem;
    folders_.Save(dir_.Path());
    const fs::path shipped = fs::path(testsupport::SourceDir()) / "data";
    for (const char* folder :
         {"Title", "Options", "GameMode", "ContinueGame", "InGameMenu", "Credits", "Info", "Menus"}) {
      fs::copy(shipped / folder, dir_.Path() / folder, fs::copy_options::recursive);
      // A small stand-in for each picture the build would render from its source.
      for (const fs::directory_entry& e : fs::directory_iterator(dir_.Path() / folder))
        if (e.path().extension() == ".svg")
          dir_.Write((fs::path(folder) / e.path().stem()).string() + ".png", mediatest::Bmp(8, 8));
    }
    fs::create_directories(dir_.Path() / "Local/en");
    fs::copy(shipped / "Local/en/txt", dir_.Path() / "Local/en/txt", fs::copy_options::recursive);
    fs::create_directories(dir_.Path() / "User");
    fs::create_directories(dir_.Path() / "App");
    dir_.Write("Options/BarFill.png", mediatest::Bmp(169, 28));
    const String root = platform::FromUtf8(dir_.Path().string()) + u"/";
    BaseDir = ScreensFolder = PopUpsFolder = root;
    LocalFolder = root + u"Local/en/";
    UserFolder = root + u"User/";
    AppDataFolder = root + u"App/";
    platform::ForgetFolderCache();
    oldAutoSave_ = AutoSaveScreensTextFiles;
    AutoSaveScreensTextFiles = 0;

    testsupport::ReplaceClock(now_);
    MainLoop::ResetState();
    MainLoop::SetProcessEndFunction([this](int code) { ends_.push_back(code); });
    Loader::Clear();
    Mouse::ResetState();
    ResetAppEnd();
    ClearRecentReports();
    saved_volumes_ = {SoundVolume, MusicVolume};
    saved_switches_ = {MusicOn, SoundOn, CustomCursor, FullScreen};
  }

  void TearDown() override {
    TitleScreen() = nullptr;
    OptionsPopUp() = nullptr;
    GameModePopUp() = nullptr;
    ContinueGamePopUp() = nullptr;
    InGameMenuPopUp() = nullptr;
    CreditsPopUp() = nullptr;
    InfoPopUp() = nullptr;
    CurrentProfile = nullptr;
    ProfilesList.clear();
    ProfilesLoaded = 0;
    GetFrontSeams() = {};
    GetProfileSeams() = {};
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    testsupport::RestoreClock();
    AutoSaveScreensTextFiles = oldAutoSave_;
    SoundVolume = saved_volumes_[0];
    MusicVolume = saved_volumes_[1];
    MusicOn = saved_switches_[0];
    SoundOn = saved_switches_[1];
    CustomCursor = saved_switches_[2];
    FullScreen = saved_switches_[3];
    folders_.Restore();
    platform::ShutdownDisplay();
  }

  // Every screen and pop-up of the front made and set up as the loader would, with the pictures
  // there are loaded; the title is the current screen.
  void MakeFront() {
    CreateInfoPopUp();
    CreateFrontScreens();
    for (Ref<TAppScreen> s :
         {Ref<TAppScreen>(InfoPopUp()), Ref<TAppScreen>(OptionsPopUp()), Ref<TAppScreen>(GameModePopUp()),
          Ref<TAppScreen>(ContinueGamePopUp()), Ref<TAppScreen>(InGameMenuPopUp()),
          Ref<TAppScreen>(CreditsPopUp()), Ref<TAppScreen>(TitleScreen())})
      s->SetupNow();
    SetScreen(TitleScreen());
  }

  void GivePlayer() {
    CurrentProfile = New<TProfile>();
    CurrentProfile->Name = u"Pip";
  }

  // A press and release on the middle of the widget (two frames), then time for any pop-up's
  // animation to end.
  void Click(const Ref<TGameObject>& widget) {
    ASSERT_TRUE(widget);
    const int x = platform::FloatToInt(widget->x + widget->Dim->w / 2);
    const int y = platform::FloatToInt(widget->y + widget->Dim->h / 2);
    ClickAt(x, y);
  }
  void ClickAt(int x, int y) {
    FrameDriver::Click(x, y);
    Frames(40);
  }
  // The pop-up on top of the current screen, or Null.
  Ref<TAppPopUp> Top() const {
    const Ref<TAppScreen> s = GetCurrentScreen();
    return s && s->PopUps.Count() > 0 ? s->PopUps.Last() : Ref<TAppPopUp>();
  }
  bool Open(const Ref<TAppPopUp>& p) const { return GetCurrentScreen() && GetCurrentScreen()->isPopUp(p) != 0; }
  String InfoText() const { return InfoPopUp()->Text ? InfoPopUp()->Text->CurrText : String(); }

  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
  std::vector<float> saved_volumes_;
  std::vector<int> saved_switches_;
  int oldAutoSave_ = 0;
  std::vector<int> ends_;
};

}  // namespace fronttest
