// The game's screens and pop-ups over shipped files that lack an object they cannot be used or left
// without: set up at loading, each ends the program naming its file, the object and its class,
// rather than showing the player a screen without a way on or out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/FatalError.h"
#include "game/shell/AppEnd.h"
#include "game/shell/GameStartup.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using platform::FromUtf8;

// Fixture that runs the game's own classes and globals against the shipped data, except that
// screens, pop-ups and the user folder point into a temporary folder, so a test can damage copies.
// Fatal error texts are collected in fatal_ for the test to compare.
class DamagedScreenFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // TearDown restores these by index, from BaseDir at 0 to FontsFolder at 6, so a folder added
    // or moved here must change there too.
    saved_ = {BaseDir, ScreensFolder, PopUpsFolder, LocalFolder, UserFolder, AppDataFolder, FontsFolder};
    BaseDir = FromUtf8(testsupport::DataFolder()) + u"/";
    AppDataFolder = FontsFolder = BaseDir + u"App/";
    LocalFolder = BaseDir + u"Local/en/";
    UserFolder = FromUtf8(dir_.Path().string()) + u"/";
    ScreensFolder = PopUpsFolder = FromUtf8((dir_.Path() / "Screens").string()) + u"/";
    platform::SetHeadlessDisplay(true);
    ASSERT_TRUE(platform::OpenDisplay(320, 180));
    platform::SetVirtualResolution(1920, 1080);
    platform::ForgetFolderCache();
    // The state left by an earlier test in this process is cleared before the game's classes and
    // globals are registered anew.
    MainLoop::ResetState();
    Loader::Clear();
    ClearPrototypes();
    ResetAppEnd();
    ClearRecentReports();
    RegisterGameClasses();
    CreateGameGlobals();
    SetFatalErrorFunction([this](const String& text) { fatal_.push_back(text); });
  }
  void TearDown() override {
    // The handler captures this fixture, so it must be gone before the fixture is destroyed.
    SetFatalErrorFunction({});
    ClearPrototypes();
    MainLoop::ResetState();
    Loader::Clear();
    BaseDir = saved_[0];
    ScreensFolder = saved_[1];
    PopUpsFolder = saved_[2];
    LocalFolder = saved_[3];
    UserFolder = saved_[4];
    AppDataFolder = saved_[5];
    FontsFolder = saved_[6];
    platform::ForgetFolderCache();
  }
  testsupport::TempDir dir_;
  std::vector<String> saved_;
  std::vector<String> fatal_;
};

TEST_F(DamagedScreenFilesTest, EachScreenEndsNamingTheObjectItsFileLacks) {
  struct Case {
    const char* screen;  // its name, which is its folder and file
    const char* object;
    // Used only in the expected message; the damaged file keeps the object's own class.
    const char16_t* className;
  };
  const Case cases[] = {
      {"Map", "Play", u"TUILightButton"},
      {"Diary", "Button_Exit", u"TUILightButton"},
      {"Awards", "Button_Ok", u"TUILightButton"},
      {"MiniTutorial", "Close", u"TUILightButton"},
      {"Mini_Balls", "Menu", u"TUILightButton"},
      {"Mini_WordSearch", "Menu", u"TUILightButton"},
      {"PickMiniGames", "ExitButton", u"TUILightButton"},
      {"LockedBonusGame", "Button_Ok", u"TUILightButton"},
      {"PayForMiniGame", "Button_Cancel", u"TUILightButton"},
      {"UnlockMini", "Button_Ok", u"TUILightButton"},
      {"MiniSummary", "Menu", u"TUILightButton"},
      {"MiniLose", "Replay", u"TUILightButton"},
      {"Mini_BattleshipsPutShips", "ButtonOk", u"TUIButton"},
      {"Mini_PuzzlesPick", "Button_Back", u"TUILightButton"},
  };
  const fs::path shipped = testsupport::DataFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    const fs::path folder = dir_.Path() / "Screens" / c.screen;
    fs::create_directories(folder);
    fs::copy(shipped / c.screen, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path file = folder / (std::string(c.screen) + ".AppScreen");
    std::string text;
    {
      // The block closes the reader before the same file is rewritten below; binary mode both ways
      // keeps the line endings.
      std::ifstream in(file, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The quotes and the comma make the whole name match: for Map, Base = "Play", becomes Base =
    // "Play-gone", and the object stays in the file but can't be found by its name.
    const std::string base = std::string("Base = \"") + c.object + "\",";
    const size_t at = text.find(base);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, base.size(), std::string("Base = \"") + c.object + "-gone\",");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the screen is set up.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    platform::ForgetFolderCache();
    const Ref<TAppScreen> screen = FindScreenByName(FromUtf8(c.screen));
    ASSERT_TRUE(screen);
    // Texts add up across rows; clearing here makes the count of one below belong to this row's
    // SetupNow.
    fatal_.clear();
    EXPECT_THROW(screen->SetupNow(), AppTerminated);
    ASSERT_EQ(fatal_.size(), 1u);
    // The message must give the name the screen asked for, such as 'Play', not the renamed one.
    EXPECT_EQ(fatal_[0], u"Screen file '" + screen->FileUrl + u"' needs an object '" + FromUtf8(c.object) +
                             u"' of class '" + c.className + u"', but has none! App terminated.");
    // The expected text above is built from FileUrl itself, so only this check ties it to the
    // damaged screen's file.
    EXPECT_NE(screen->FileUrl.find(FromUtf8(c.screen) + u".AppScreen"), String::npos);
  }
}

}  // namespace
