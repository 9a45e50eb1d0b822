#pragma once
// The pop-ups over the real frame steps on a replaced clock: their classes, the folders in a
// temporary folder, and the loop, the loader and the mouse reset before and after each test.
#include <gtest/gtest.h>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/text/TextBox.h"
#include "engine/presentation/ui/UIButton.h"
#include "gamebase/screens/PopUp.h"
#include "platform/Files.h"
#include "support/FrameDriver.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace popuptest {

// Center with a 500 ms show (0) and hide (1), Ok and Cancel side by side and the text.
inline const char* const kPopUpFile =
    "Data{\n\tType = 0\n\tFlags = \"1 0 0 0 1 0\"\n}\n"
    "Object{\n\tType = 0, \"TGameObject\"\n\tBase = \"Center\", 1\n\tState = \"960,540\"\n"
    "\tAnimator{\n\t\tAnim{\n\t\t\tId = 0\n\t\t\tName = \"Show\"\n\t\t\tStandardPlayTime = 500\n"
    "\t\t\tGradient = \"255,255,255,0,0,0#255,255,255,1,1,0\"\n\t\t}\n"
    "\t\tAnim{\n\t\t\tId = 1\n\t\t\tName = \"Hide\"\n\t\t\tStandardPlayTime = 500\n"
    "\t\t\tGradient = \"255,255,255,1,0,0#255,255,255,0,1,0\"\n\t\t}\n\t}\n"
    "\tObject{\n\t\tType = 5, \"TUITextBox\"\n\t\tBase = \"Text\", 2\n\t\tText = \"-\"\n\t}\n"
    "\tObject{\n\t\tType = 14, \"TUILightButton\"\n\t\tBase = \"Button_Ok\", 3\n\t\tState = \"-200,100,100,50\"\n\t}\n"
    "\tObject{\n\t\tType = 14, \"TUILightButton\"\n\t\tBase = \"Button_Cancel\", 4\n\t\tState = \"100,100,100,50\"\n\t}\n"
    "}\n";

class PopUpFixture : public ::testing::Test, protected testsupport::FrameDriver {
protected:
  void SetUp() override {
    TUITextBox::StaticClass();
    TUILightButton::StaticClass();
    TAppAnimator::StaticClass();
    TInfoPopUp::StaticClass();
    InstallAnimatorComponent();
    folders_.Save(dir_.Path());
    BaseDir = ScreensFolder = PopUpsFolder = platform::FromUtf8(dir_.Path().string()) + u"/";
    LocalFolder = BaseDir + u"Local/en/";
    platform::CreateDir(LocalFolder + u"txt/", true);
    platform::ForgetFolderCache();
    testsupport::ReplaceClock(now_);
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    ClearRecentReports();
  }
  void TearDown() override {
    InfoPopUp() = nullptr;
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    testsupport::RestoreClock();
    folders_.Restore();
  }

  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
};

}  // namespace popuptest
