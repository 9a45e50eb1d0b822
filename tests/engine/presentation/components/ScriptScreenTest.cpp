// Scripts and triggers in a screen file: read from their object blocks, bound to the screen's
// objects, run by the owners' start and update, and written back in the form they were read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/LuaScript.h"
#include "engine/presentation/components/ScriptComponents.h"
#include "engine/presentation/components/Trigger.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "support/FrameDriver.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace {

using platform::FromUtf8;
using platform::ToUtf8;

class ScriptScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallScriptComponents();
    now_ = 3000;
    testsupport::ReplaceClock(now_);
    Mouse::ResetState();
    ClearRecentReports();
    folders_.Save(dir_.Path());
    BaseDir = FromUtf8(dir_.Path().string()) + u"/";
    ScreensFolder = BaseDir + u"Screens/";
    PopUpsFolder = BaseDir + u"PopUps/";
    LocalFolder = BaseDir + u"Local/en/";
    platform::CreateDir(LocalFolder + u"txt/", true);
    platform::ForgetFolderCache();
  }
  void TearDown() override {
    folders_.Restore();
    Mouse::ResetState();
    testsupport::RestoreClock();
  }

  static void Frame(const Ref<TAppScreen>& s) {
    s->CalculateChildren();
    s->UpdateScreen();
  }

  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
  int64_t now_ = 0;
};

// A click on the door waits 100 ms, then moves the target 10 right; the door's script follows the
// target by name through the screen.
TEST_F(ScriptScreenTest, AScreenFileWithAScriptAndATriggerRunsAndSavesBackUnchanged) {
  const std::string file =
      "Data{\n\tType = 0\n\tFlags = \"1 0 0 0 1 0\"\n}\nObject{\n\tType = 0, \"TGameObject\"\n"
      "\tBase = \"Door\", 4\n\tLuaScript{\n\t\turl = \"[SCR]Door.lua\"\n\t}\n"
      "\tTriggers{\n\t\tTrigger{\n\t\t\tName = \"Open\"\n\t\t\tId = 1\n\t\t\tRepeatable = 0\n"
      "\t\t\tCondition = \"10002 1\", 0\n\t\t\tAction = \"20001 100\"\n"
      "\t\t\tAction = \"20004 5 10.0000000 0.00000000 0\"\n\t\t}\n\t}\n}\n"
      "Object{\n\tType = 0, \"TGameObject\"\n\tBase = \"Target\", 5\n}\n\n";
  Ref<TAppScreen> s = New<TAppScreen>();
  s->Name = u"Doors";
  platform::CreateDir(s->GetUrl(), true);
  const String path = s->GetUrl() + u"Doors.AppScreen";
  ASSERT_TRUE(platform::WriteFileAtomic(path, file));
  ASSERT_TRUE(platform::WriteFileAtomic(s->GetUrl() + u"Door.lua",
                                        "function OnUpdate() GameObject.ColorRed = Target.Dim == nil and 1 or 0;"
                                        " GameObject.ColorGreen = Doors.Id end\n"
                                        "function OnStart() GameObject.ColorBlue = 7 end\n"));
  platform::ForgetFolderCache();
  s->Setup();
  s->Start();
  Ref<TGameObject> door = s->FindGameObject(u"Door");
  Ref<TGameObject> target = s->FindGameObject(u"Target");
  ASSERT_FALSE(door.IsNull());
  ASSERT_FALSE(target.IsNull());
  ASSERT_EQ(door->Script.size(), 1u);
  ASSERT_EQ(door->Triggers.size(), 1u);
  EXPECT_EQ(door->TriggersToPlay.Count(), 1);
  EXPECT_EQ(door->ColorBlue, 7);  // OnStart ran with the object's start
  EXPECT_TRUE(RecentReports().empty()) << ToUtf8(RecentReports().front().text);

  Frame(s);
  EXPECT_EQ(door->ColorRed, 1);  // Dim is no field a script reads: nil
  EXPECT_EQ(door->ColorGreen, s->Id);
  Mouse::hit[1] = 1;
  Frame(s);  // the click starts the delay
  Mouse::hit[1] = 0;
  now_ += 100;
  Frame(s);  // the delay is over
  EXPECT_EQ(target->Dim->x, 0);
  Frame(s);
  EXPECT_EQ(target->Dim->x, 10);
  EXPECT_EQ(door->TriggersToPlay.Count(), 0);

  target->Dim->x = 0;
  ASSERT_TRUE(platform::DeleteFile(path));
  s->FileUrl = path;
  s->SaveScreen(0);
  std::string savedText;
  ASSERT_TRUE(platform::ReadFileBytes(path, savedText));
  EXPECT_EQ(savedText, file);
  s->Free();
}

}  // namespace
