#pragma once
// The diary on the shipped data folder (see ShippedScreensFixture.h), its pictures file included,
// with the pointer set by hand.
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
#include "tests/game/ShippedScreensFixture.h"

namespace diarytest {

class DiaryFixture : public gametest::ShippedScreensFixture, protected testsupport::FrameDriver {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenShippedScreens(320, now_, 7));
    RegisterDiaryPrototypes();
    diary = CreateDiary();
    diary->SetupNow();
  }
  void TearDown() override {
    CurrentProfile = nullptr;
    if (diary) diary->Free();
    diary = nullptr;
    DiaryScreen() = nullptr;
    CloseShippedScreens();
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

  Ref<TDiary> diary;
};

}  // namespace diarytest
