// The engine's load-time initialisation: the process tree and the single-instance guard over a
// replaced process list, the title file, "App.ini", the tables and the marker-file switches.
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
    MainLoop::ResetState();
    ResetEngineStartup();
    platform::SetUserDataRoot(u"");
    folders_.Restore();
  }
  // A snapshot of init, one process of another name and the copies of our own executable that
  // `copies` names, one letter each:
  //   s  this user's, on this copy's data folder (the test's "share")
  //   l  the same, through a link to that folder; d  the same, written with "/./" and a "/" at its end
  //   u  this user's, whose environment could not be read
  //   o  another user's, whose environment names this copy's folder
  //   e  this user's, on a folder beside it whose name starts as this one's ("share-2")
  //   i  this user's, on a folder inside this one; h  this user's, on another home's folder
  void RunningCopies(const std::string& copies) {
    const std::string share = (dir_.Path() / "share").string();
    std::filesystem::create_directories(share);
    std::filesystem::create_directories(dir_.Path() / "share-2");
    if (!std::filesystem::exists(dir_.Path() / "link"))
      std::filesystem::create_directory_symlink(share, dir_.Path() / "link");
    platform::SetUserDataRoot(platform::FromUtf8(share));
    const String name = platform::ExecutableName();
    std::vector<platform::ProcessEntry> list = {{1, 0, u"init"}};
    list.push_back({50, 1, name + u"-other", true, platform::FromUtf8(share)});
    int id = 100;
    for (char c : copies) {
      platform::ProcessEntry e{id++, 1, name};
      const auto at = [&](const std::string& folder) { e.DataRoot = platform::FromUtf8(folder); };
      switch (c) {
        case 's': at(share); break;
        case 'l': at((dir_.Path() / "link").string()); break;
        case 'd': at(dir_.Path().string() + "/./share/"); break;
        case 'u': break;
        case 'o': e.isOwnUser = false; at(share); break;
        case 'e': at(share + "-2"); break;
        case 'i': at(share + "/inner"); break;
        case 'h': at("/home/someone-else/.local/share"); break;
        default: ADD_FAILURE() << "no copy " << c;
      }
      list.push_back(e);
    }
    SetProcessSnapshotFunction([list](std::vector<platform::ProcessEntry>& out) {
      out = list;
      return true;
    });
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
    const char* file;  // nullptr: no "Instances.dat"
    const char* copies;  // as RunningCopies names them; the first is this copy itself
    bool ends;
  };
  const Case cases[] = {
      {nullptr, "sssss", false}, {"0", "s", false}, {"0", "ss", true}, {"many", "s", false},
      {"many", "ss", true}, {" 2\r\n", "ss", false}, {"2", "sss", true},
      // Below 1 counts as 1.
      {"-1", "s", false}, {"-7", "ss", true},
      // Only the copies that would share this copy's player files count: this user's on the same
      // data folder, however its path is written.
      {"1", "sooo", false}, {"2", "ssso", true}, {"1", "se", false}, {"1", "si", false}, {"1", "sh", false},
      {"1", "seih", false}, {"1", "sl", true}, {"1", "sd", true}, {"2", "sel", false}, {"2", "slde", true},
      // A copy whose environment could not be read may share them.
      {"1", "su", true}, {"2", "su", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file ? c.file : "(none)") + " copies " + c.copies);
    std::filesystem::remove(dir_.Path() / "Instances.dat");
    if (c.file) dir_.Write("Instances.dat", c.file);
    platform::ForgetFolderCache();
    ends.clear();
    messages.clear();
    RunningCopies(c.copies);
    TWinProc::GetProcesses();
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

TEST_F(EngineStartupTest, GlobalsFillTablesPresetsAndSwitchesOnce) {
  dir_.Write("console.txt", "");
  dir_.Write("AppSuspendInsensitive.txt", "");
  RunningCopies("s");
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
