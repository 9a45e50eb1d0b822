// The engine's load-time initialisation: the process tree over a replaced process list, the
// single-instance guard on the player folder's lock file, the title file, "App.ini", the tables
// and the marker-file switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/FatalError.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace {

class EngineStartupTest : public ::testing::Test {
protected:
  void SetUp() override {
    folders_.Save(dir_.Path());
    platform::ForgetFolderCache();
    AppDataFolder = platform::FromUtf8(dir_.Path().string()) + u"/App/";
    LocalFolder = platform::FromUtf8(dir_.Path().string()) + u"/Local/en/";
    ResetEngineStartup();
    MainLoop::ResetState();
    MainLoop::SetProcessEndFunction([this](int code) { ends.push_back(code); });
    SetAppMessageFunction([this](const String& text) { messages.push_back(text); });
    ClearRecentReports();
  }
  void TearDown() override {
    SetAppMessageFunction({});
    platform::LetGoOfLockPlaces();
    MainLoop::ResetState();
    ResetEngineStartup();
    platform::SetUserDataRoot(u"");
    folders_.Restore();
  }
  // Copies already running on this copy's player folder: each holds a place of its lock file, as
  // a copy of the game holds it (another open of the file, so the places meet as another
  // process's would).
  void RunningCopies(int count) {
    std::filesystem::create_directories(dir_.Path() / "user");
    UserFolder = platform::FromUtf8((dir_.Path() / "user").string()) + u"/";
    for (int k = 0; k < count; ++k)
      ASSERT_EQ(platform::HoldLockPlace(UserFolder + u"Instances.lock", k + 1), platform::LockPlace::Held);
  }
  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
  std::vector<int> ends;
  std::vector<String> messages;
};

TEST_F(EngineStartupTest, ProcessesArrangeIntoATreeOfTheirParents) {
  // Children listed before their parents, and a parent that is not in the snapshot.
  SetProcessSnapshotFunction([](std::vector<platform::ProcessEntry>& out) {
    out = {{30, 20, u"leaf"}, {20, 10, u"mid"}, {10, 1, u"top"}, {40, 999, u"orphan"}, {31, 20, u"leaf"}};
    return true;
  });
  ASSERT_EQ(TWinProc::GetProcesses(), 1);
  std::vector<Ref<TWinProc>> roots = ProcessList().ToArray();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->szExeFile, u"top");
  EXPECT_EQ(roots[1]->szExeFile, u"orphan");
  EXPECT_EQ(roots[0]->dwSize, 296);
  EXPECT_EQ(TWinProc::Count(u"leaf"), 2);
  EXPECT_EQ(TWinProc::Count(u"LEAF"), 0);  // case matters
  Ref<TWinProc> leaf = TWinProc::Find(u"leaf");
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->th32ProcessID, 30);
  EXPECT_EQ(TWinProc::Count(u"leaf", &roots[1]->kids), 0);
  EXPECT_FALSE(TWinProc::Find(u"none"));

  SetProcessSnapshotFunction([](std::vector<platform::ProcessEntry>&) { return false; });
  EXPECT_EQ(TWinProc::GetProcesses(), 0);
  EXPECT_EQ(ProcessList().Count(), 0);
}

TEST_F(EngineStartupTest, InstancesFileLimitsTheRunningCopies) {
  struct Case {
    const char* file;    // nullptr: no "Instances.dat"; "(folder)": a folder of that name
    int running;         // copies already on the player folder
    bool ends;
  };
  const Case cases[] = {
      {nullptr, 4, false}, {"0", 0, false}, {"0", 1, true}, {"many", 0, false}, {"many", 1, true},
      {" 2\r\n", 1, false}, {"2", 2, true}, {"3 copies", 2, false}, {"3 copies", 3, true},
      // Below 1 counts as 1.
      {"-1", 0, false}, {"-7", 1, true},
      // A number past the integers' range is no number: one copy, never a number it wraps into.
      {"2147483647", 3, false}, {"2147483648", 0, false}, {"2147483648", 1, true},
      {"4294967298", 1, true}, {"99999999999999999999", 1, true},
      // A folder in the file's place is there, and gives no number.
      {"(folder)", 0, false}, {"(folder)", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file ? c.file : "(none)") + ", running " + std::to_string(c.running));
    std::filesystem::remove_all(dir_.Path() / "Instances.dat");
    if (c.file && std::string(c.file) == "(folder)")
      std::filesystem::create_directories(dir_.Path() / "Instances.dat");
    else if (c.file)
      dir_.Write("Instances.dat", c.file);
    platform::ForgetFolderCache();
    ends.clear();
    messages.clear();
    platform::LetGoOfLockPlaces();
    ASSERT_NO_FATAL_FAILURE(RunningCopies(c.running));
    CheckSingleInstance();
    if (c.ends) {
      EXPECT_EQ(ends, std::vector<int>{0});
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], u"One instance of program is allready running!");
    } else {
      EXPECT_TRUE(ends.empty());
      EXPECT_TRUE(messages.empty());
    }
  }
}

// The guard holds the player folder, so it comes with the folders: after them, before any file of
// that folder is read.
TEST_F(EngineStartupTest, FoldersBringTheGuardOnThePlayerFolder) {
  const std::filesystem::path root = dir_.Path() / "share";
  platform::SetUserDataRoot(platform::FromUtf8(root.string()));
  dir_.Write("Instances.dat", "1");
  std::filesystem::create_directories(root / "Game");
  ASSERT_EQ(platform::HoldLockPlace(platform::FromUtf8((root / "Game" / "Instances.lock").string()), 1),
            platform::LockPlace::Held);
  InitEngineGlobals();
  EXPECT_TRUE(ends.empty());
  InitEngineFolders(u"", u"Game", u"en", platform::FromUtf8((dir_.Path() / "DataFolder").string()));
  EXPECT_EQ(ends, std::vector<int>{0});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"One instance of program is allready running!");
}

TEST_F(EngineStartupTest, GlobalsFillTablesPresetsAndSwitchesOnce) {
  dir_.Write("console.txt", "");
  dir_.Write("AppSuspendInsensitive.txt", "");
  SetProcessSnapshotFunction([](std::vector<platform::ProcessEntry>& out) {
    out = {{1, 0, u"init"}};
    return true;
  });
  InitEngineGlobals();
  EXPECT_EQ(isConsoleOn, 1);
  EXPECT_EQ(isNoSounds, 0);
  EXPECT_EQ(MainLoop::isSuspendInsensitive, 1);
  EXPECT_FLOAT_EQ(CosTable()[0], 1.0f);
  EXPECT_NEAR(CosTable()[90], 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(SinTable()[90], 1.0f);
  EXPECT_NEAR(SinTable()[360], 0.0f, 1e-6);
  ASSERT_EQ(ColorPresets().size(), 10u);
  EXPECT_EQ(ColorPresets()[kColorRed]->r, 255);
  EXPECT_EQ(ColorPresets()[kColorRed]->g, 0);
  EXPECT_EQ(ColorPresets()[kColorOrange]->g, 155);
  EXPECT_EQ(ColorPresets()[9]->r, 0);
  EXPECT_TRUE(platform::FindClass(u"twinproc"));
  EXPECT_TRUE(platform::FindClass(u"Loader"));
  EXPECT_EQ(ProcessList().Count(), 1);

  // A second call changes nothing.
  dir_.Write("NoSounds.txt", "");
  platform::ForgetFolderCache();
  InitEngineGlobals();
  EXPECT_EQ(isNoSounds, 0);
}

TEST_F(EngineStartupTest, TitleComesTrimmedFromTheTitleFile) {
  SetAppTitle(u"");
  EXPECT_EQ(AppTitle, u"App Engine Application");
  dir_.Write("Local/en/txt/AppName.txt", "  Quillmere Tapestry \r\n");
  platform::ForgetFolderCache();
  SetAppTitle(u"");
  EXPECT_EQ(AppTitle, u"Quillmere Tapestry");
  dir_.Write("Other/AppName.txt", "\tOther\n");
  SetAppTitle(platform::FromUtf8(dir_.Path().string()) + u"/Other/");
  EXPECT_EQ(AppTitle, u"Other");
  SetAppTitle(platform::FromUtf8(dir_.Path().string()) + u"/Missing/");
  EXPECT_EQ(AppTitle, u"Other");
}

TEST_F(EngineStartupTest, AppIniSetsTheFourOptionsFromAnySection) {
  AutoCreateScreensFolder = 0;
  AutoSaveScreensTextFiles = 0;
  LoadAppIni();
  EXPECT_EQ(AutoSaveScreensTextFiles, 0);
  ASSERT_FALSE(RecentReports().empty());
  EXPECT_NE(RecentReports().back().text.find(u"App.ini"), String::npos);

  dir_.Write("App/App.ini",
             "[First]\nAutoSaveScreensTextFiles = TRUE\nOther = 3\n[Second]\nMAXSOUNDSCOUNT = 8\n"
             "AUTOCREATEPOPUPSFOLDER = false\nAUTOCREATESCREENSFOLDER = TRUE\n");
  platform::ForgetFolderCache();
  LoadAppIni();
  EXPECT_EQ(AutoSaveScreensTextFiles, 1);
  EXPECT_EQ(MaxSoundsCount, 8);
  EXPECT_EQ(AutoCreatePopUpsFolder, 0);
  EXPECT_EQ(AutoCreateScreensFolder, 1);
  AutoCreatePopUpsFolder = 1;
  AutoSaveScreensTextFiles = 1;
}

TEST_F(EngineStartupTest, ConfigurationStepsRunInTheirOrder) {
  std::vector<std::string> ran;
  for (TEngineStep& step : InitEngineSteps()) step.Run = [&ran, name = step.Name] { ran.push_back(name); };
  InitEngine();
  EXPECT_EQ(ran, (std::vector<std::string>{"App.ini", "Settings", "Graphics.ini", "Formats.BlockFile", "Classes.txt",
                                           "Console", "Crosser", "Loader", "MainLoop variables", "ParticlesList.txt",
                                           "GlobalVariables.ini", "Sounds", "Cursor", "TaggedTexts.txt"}));
}

}  // namespace
