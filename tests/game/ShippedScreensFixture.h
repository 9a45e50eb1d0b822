#pragma once
// What the fixtures of the game's own screens share: the shipped data folder (screen files, texts
// and pictures) as the data folders, a per-user folder in the test's temporary folder, a headless
// display onto the virtual 1920 x 1080, a replaced clock, the loop, loader, pointer and keys reset,
// and the game's classes loaded as the start-up loads them. Header only, for the tests that link
// the game.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIImage.h"
#include "engine/presentation/ui/UIText.h"
#include "game/shell/GameStartup.h"
#include "gamebase/profiles/Profile.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "support/BuildPaths.h"
#include "support/FrameDriver.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace gametest {

class ShippedScreensFixture : public ::testing::Test {
protected:
  // The folders pointed at the shipped data and the temporary folder, a headless display `width`
  // pixels wide at 16:9 (a small one keeps the software renderer quick), every clock reading `now`
  // (which must outlive the test), the random numbers from `seed` (0: left as they are), the
  // engine's state reset, the game's classes and widgets loaded and the developer keys off; a
  // player named "Tester" is current. Callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void OpenShippedScreens(int width, const int64_t& now, int seed = 0) {
    folders_.Save(dir_.Path());
    BaseDir = platform::FromUtf8(testsupport::DataFolder()) + u"/";
    ScreensFolder = PopUpsFolder = BaseDir;
    AppDataFolder = FontsFolder = BaseDir + u"App/";
    LocalFolder = BaseDir + u"Local/en/";
    UserFolder = platform::FromUtf8(dir_.Path().string()) + u"/";
    platform::ForgetFolderCache();
    AutoSaveScreensTextFiles = 0;
    platform::SetHeadlessDisplay(true);
    ASSERT_TRUE(platform::OpenDisplay(width, width * 9 / 16));
    platform::ResetDrawState();
    platform::SetVirtualResolution(1920, 1080);
    platform::SetViewport(0, 0, 1920, 1080);
    testsupport::ReplaceClock(now);
    if (seed) platform::SeedRnd(seed);
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    platform::FlushKeys();
    ClearRecentReports();
    RegisterGameClasses();
    TUIImage::StaticClass();
    TUILabel::StaticClass();
    TUILightButton::StaticClass();
    TUIButton::StaticClass();
    ClassManager::ResetState();
    ClassManager::LoadClasses();
    CheatsEnabled = 0;
    InstallWidgetScreenHooks();
    InstallAnimatorComponent();
    CurrentProfile = New<TProfile>();
    CurrentProfile->Name = u"Tester";
  }
  // What OpenShippedScreens set put back; the screens the test made are its own to free first.
  void CloseShippedScreens() {
    CurrentProfile = nullptr;
    CheatsEnabled = 0;
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    platform::FlushKeys();
    testsupport::RestoreClock();
    folders_.Restore();
  }

  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
};

}  // namespace gametest
