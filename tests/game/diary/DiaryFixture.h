#pragma once
// The diary on the shipped data folder: its screen file, texts, pictures and pictures file, a
// headless display, a replaced clock, the pointer set by hand and a player in a temporary folder.
#include <gtest/gtest.h>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIImage.h"
#include "game/diary/Diary.h"
#include "game/shell/GameStartup.h"
#include "gamebase/profiles/Profile.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "support/FrameDriver.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace diarytest {

class DiaryFixture : public ::testing::Test, protected testsupport::FrameDriver {
protected:
  void SetUp() override {
    folders_.Save(dir_.Path());
    BaseDir = platform::FromUtf8(QT_DATA_FOLDER) + u"/";
    ScreensFolder = PopUpsFolder = BaseDir;
    AppDataFolder = FontsFolder = BaseDir + u"App/";
    LocalFolder = BaseDir + u"Local/en/";
    UserFolder = platform::FromUtf8(dir_.Path().string()) + u"/";
    platform::ForgetFolderCache();
    AutoSaveScreensTextFiles = 0;
    platform::SetHeadlessDisplay(true);
    ASSERT_TRUE(platform::OpenDisplay(320, 180));
    platform::ResetDrawState();
    platform::SetVirtualResolution(1920, 1080);
    platform::SetViewport(0, 0, 1920, 1080);
    testsupport::ReplaceClock(now_);
    platform::SeedRnd(7);
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    ClearRecentReports();
    RegisterGameClasses();
    TUIImage::StaticClass();
    TUILabel::StaticClass();
    TUILightButton::StaticClass();
    ClassManager::ResetState();
    ClassManager::LoadClasses();
    InstallWidgetScreenHooks();
    InstallAnimatorComponent();
    RegisterDiaryPrototypes();
    CurrentProfile = New<TProfile>();
    CurrentProfile->Name = u"Tester";
    diary = CreateDiary();
    diary->SetupNow();
  }
  void TearDown() override {
    CurrentProfile = nullptr;
    if (diary) diary->Free();
    diary = nullptr;
    DiaryScreen() = nullptr;
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    testsupport::RestoreClock();
    folders_.Restore();
  }

  // Records played (won once) and unlocked for every level before (stage, level), and the level
  // itself unlocked, as a player who won them in order has them.
  void PlayUpTo(int stage, int level) {
    for (int s = 1; s <= stage; ++s)
      for (int l = 1; l <= 5 && (s < stage || l < level); ++l) {
        Ref<TProfileLevel> r = CurrentProfile->GetLevelData(l, s, 1);
        r->Played = 1;
        r->unlocked = 1;
      }
    CurrentProfile->FLOW_UnlockLevel(stage, level);
  }
  // The diary entered as the flow enters it.
  void Enter() {
    MainLoop::SetCurrScreen(diary);
    diary->Start();
    diary->Prepare();
  }
  // A click on the middle of a widget (two frames).
  void ClickOn(const Ref<TGameObject>& o) {
    ASSERT_TRUE(o);
    Click(static_cast<int>(o->x + o->Dim->w / 2), static_cast<int>(o->y + o->Dim->h / 2));
  }

  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
  Ref<TDiary> diary;
};

}  // namespace diarytest
