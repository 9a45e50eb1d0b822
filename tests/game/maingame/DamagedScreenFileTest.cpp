// The play screen with a shipped file that lacks an object it cannot be played without: the
// program ends naming the file, the object and its class, rather than showing a board the player
// cannot use or leave.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/system/FatalError.h"
#include "game/maingame/MainGameFixture.h"
#include "support/BuildPaths.h"

namespace maingametest {
namespace {

using DamagedScreenFileTest = MainGameFixture;

// Breaks a temporary copy of the play screen's file once per required object and checks that
// setting up a game from it stops with one exact fatal message. Each case renames a single object
// in the intact text, writes the file and creates a new game, whose `SetupNow` must throw. The
// screens folder, the fatal error function and the current game, host and logic are global, so
// they are put back after the last case.
TEST_F(DamagedScreenFileTest, ThePlayScreenEndsNamingWhatItsFileLacks) {
  namespace fs = std::filesystem;
  const fs::path copy = dir_.Path() / "Screens";
  fs::create_directories(copy);
  fs::copy(fs::path(testsupport::DataFolder()) / "MainGame", copy / "MainGame", fs::copy_options::recursive);
  const fs::path file = copy / "MainGame" / "MainGame.AppScreen";
  std::string whole;
  {
    std::ifstream in(file, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  const String screens = ScreensFolder;
  ScreensFolder = platform::FromUtf8(copy.string()) + u"/";
  struct Case {
    const char* object;
    const char16_t* className;
  };
  const Case cases[] = {{"MenuButton", u"TUILightButton"},
                        {"DisplayerTiles", u"TDisplayer_Tiles"},
                        {"Colors", u"TColorsPanel"},
                        {"Tools", u"TToolsPanel"}};
  std::vector<String> fatal;
  SetFatalErrorFunction([&fatal](const String& text) { fatal.push_back(text); });
  // Holds the fixture's game while the cases create others, so it can be made current again at the
  // end.
  const Ref<TMainGame> shipped = game;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    // Starting from the whole text keeps cases independent: only one object is lacking at a time,
    // so the message can name no other.
    std::string cut = whole;
    const std::string base = std::string("Base = \"") + c.object + "\"";
    const size_t at = cut.find(base);
    ASSERT_NE(at, std::string::npos);
    // The object stays in the file under another name, such as "Colors-gone", so the lookup by
    // name fails while the rest of the file still parses.
    cut.replace(at, base.size(), std::string("Base = \"") + c.object + "-gone\"");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // game reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << cut;
    platform::ForgetFolderCache();
    fatal.clear();
    const Ref<TMainGame> broken = CreateMainGame();
    EXPECT_THROW(broken->SetupNow(), AppTerminated);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0], u"Screen file '" + broken->FileUrl + u"' needs an object '" + platform::FromUtf8(c.object) +
                            u"' of class '" + c.className + u"', but has none! App terminated.");
    EXPECT_NE(broken->FileUrl.find(u"MainGame.AppScreen"), String::npos);
    // Setup was cut short, so the logic may not exist yet.
    if (broken->Logic) broken->Logic->Free();
    broken->Free();
  }
  SetFatalErrorFunction({});
  ScreensFolder = screens;
  MainGame() = shipped;
  SetDurezezHost(&shipped->Host());
  SetCurrentDurezezLogic(shipped->Logic);
}

}  // namespace
}  // namespace maingametest
