// The logo splash: logos in file order for their times, a click skipping the one on screen, black
// between logos, and the change to the loading screen once none is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "branding/splash/SplashScreen.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenCrosser.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/DeltaTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/media/MediaFixture.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace {

class SplashTest : public ::testing::Test {
protected:
  void SetUp() override {
    folders_.Save(dir_.Path());
    platform::ForgetFolderCache();
    const String root = platform::FromUtf8(dir_.Path().string()) + u"/";
    BaseDir = ScreensFolder = root;
    LocalFolder = root + u"Local/en/";
    MainLoop::ResetState();
    Mouse::ResetState();
    platform::SetMillisecsSource([this] { return now_; });
    // The application clock has run for a while, as it has after the engine's first frames.
    AppTime();
    now_ += 100;
    AppTime();
    platform::SetHeadlessDisplay(true);
    ASSERT_TRUE(platform::OpenDisplay(320, 240));
    dir_.Write("Branding/Logos/Splash.BlockFile",
               "Splash{\n\tUrl = \"A.bmp\"\n\tTime = 2000\n}\nOther{\n\tUrl = \"A.bmp\"\n}\n"
               "Splash{\n\tUrl = \"B.bmp\"\n\tTime = 0\n}\nSplash{\n\tUrl = \"C.bmp\"\n\tTime = 1000\n}\n");
    for (const char* name : {"A.bmp", "B.bmp", "C.bmp"})
      dir_.Write(std::string("Branding/Logos/") + name, mediatest::Bmp(4, 4));
    loading = New<TAppScreen>();
    loading->Init(0, u"LoadingScreen");
  }
  void TearDown() override {
    platform::SetMillisecsSource(nullptr);
    platform::ShutdownDisplay();
    MainLoop::ResetState();
    Mouse::ResetState();
    folders_.Restore();
  }
  Ref<TSplashScreen> Show() {
    Ref<TSplashScreen> splash = CreateSplashScreen();
    splash->SetupNow();
    ChangeScreenInstantly(splash);
    // The frame factor of one 60-fps frame for every update that follows.
    now_ += 17;
    UpdateDeltaTime();
    return splash;
  }
  // Updates until the cover is black and back, at most n frames.
  void FadeThrough(TSplashScreen& s, int n = 60) {
    for (int i = 0; i < n && (s.dFade != 0 || s.Fade != 0); ++i) s.UpdateScreen();
  }
  bool ChangedToLoading() {
    const Ref<TAppScreenCrosser>& crosser = GetScreenCrosser();
    return GetCurrentScreen() == crosser && crosser->Screen.size() == 2 && crosser->Screen[1] == loading;
  }
  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
  int64_t now_ = 10000;
  Ref<TAppScreen> loading;
};

TEST_F(SplashTest, LogosShowForTheirTimesAndAClickSkipsOne) {
  Ref<TSplashScreen> s = Show();
  EXPECT_EQ(s->isMouseDrawed, 0);
  EXPECT_EQ(FindScreenById(4), s);
  ASSERT_TRUE(s->CurrSplash);
  EXPECT_EQ(s->CurrSplash->WaitTime, 2000);
  EXPECT_EQ(s->SplashesList.Count(), 2);
  EXPECT_EQ(s->Fade, 0);  // the first logo shows without a fade

  s->UpdateScreen();
  now_ += 1000;
  s->UpdateScreen();
  EXPECT_EQ(s->dFade, 0);  // half its time: still on screen

  // A click starts the fade at once; a click during the fade does nothing.
  Mouse::hit[1] = 1;
  s->Interface();
  EXPECT_EQ(s->dFade, 1);
  s->UpdateScreen();
  s->Interface();
  EXPECT_EQ(s->SplashesList.Count(), 2);
  FadeThrough(*s);
  Mouse::hit[1] = 0;
  ASSERT_TRUE(s->CurrSplash);
  EXPECT_EQ(s->CurrSplash->WaitTime, 0);
  EXPECT_EQ(s->SplashesList.Count(), 1);

  // A logo of time 0 starts fading on the next update.
  now_ += 1;
  s->UpdateScreen();
  EXPECT_EQ(s->dFade, 1);
  FadeThrough(*s);
  EXPECT_EQ(s->CurrSplash->WaitTime, 1000);
  EXPECT_TRUE(s->SplashesList.IsEmpty());

  // The last logo stays for its time, then the change to the loading screen without going black.
  now_ += 900;
  s->UpdateScreen();
  EXPECT_EQ(GetCurrentScreen(), s);
  now_ += 200;
  s->UpdateScreen();
  EXPECT_EQ(s->dFade, 0);
  EXPECT_TRUE(ChangedToLoading());
}

TEST_F(SplashTest, WithNoLogosTheFirstUpdateHandsOver) {
  dir_.Write("NoLogos.txt", "");
  platform::ForgetFolderCache();
  Ref<TSplashScreen> s = Show();
  EXPECT_EQ(s->isMouseDrawed, 0);
  EXPECT_FALSE(s->CurrSplash);
  s->UpdateScreen();
  EXPECT_TRUE(ChangedToLoading());
}

}  // namespace
