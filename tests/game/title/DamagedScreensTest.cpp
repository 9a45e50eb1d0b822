// Every screen and pop-up of the game with a shipped file that lacks an object it cannot work
// without (cut short, edited by hand): the program ends with a message naming the file, the
// object and its class, rather than showing a screen the player is stuck on.
#include "FrontFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/system/FatalError.h"
#include "game/hud/Summary.h"
#include "game/profiles/EnterName.h"
#include "game/profiles/ProfileManager.h"
#include "support/BuildPaths.h"

namespace fronttest {
namespace {

// Adds the folders of four more pop-ups to the data folder the base fixture builds, so that the
// test below can damage a copy of a screen file and leave the shipped one alone.
class DamagedScreensTest : public FrontFixture {
protected:
  // The base runs first because it makes the data folder and points the program's folders at it.
  // These copies come after the base's own ForgetFolderCache, so the test calls that again before
  // it makes a screen.
  void SetUp() override {
    FrontFixture::SetUp();
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(testsupport::SourceDir()) / "data";
    for (const char* folder : {"Profiles", "EnterName", "Summary", "Lose"}) {
      fs::copy(shipped / folder, dir_.Path() / folder, fs::copy_options::recursive);
      // The .png files written during the walk cannot be taken up by it, as only .svg names are
      // acted on.
      for (const fs::directory_entry& e : fs::directory_iterator(dir_.Path() / folder))
        if (e.path().extension() == ".svg")
          dir_.Write((fs::path(folder) / e.path().stem()).string() + ".png", mediatest::Bmp(8, 8));
    }
    TProfileManager::StaticClass();
    TEnterName::StaticClass();
    TSummary::StaticClass();
    TLoseLevel::StaticClass();
  }
  // Binary, so that writing the text back restores the file byte for byte. A file that cannot be
  // opened gives an empty string, which the test's search for the object then catches.
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_.Path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Adapts a pop-up whose create function returns nothing to the table's shape: create runs first,
// then get reads the slot it is expected to have filled. Both pointers are captured by value, as
// the returned function outlives this call.
template <class P>
std::function<Ref<TAppScreen>()> Made(void (*create)(), Ref<P>& (*get)()) {
  return [create, get] {
    create();
    return Ref<TAppScreen>(get());
  };
}

TEST_F(DamagedScreensTest, EveryScreenEndsNamingTheFileTheObjectAndTheClassItLacks) {
  struct Case {
    const char* file;
    const char* object;  // the first object of that name loses it
    std::function<Ref<TAppScreen>()> make;
    // The middle of the expected message, with the object's path where it is nested: the first
    // Button_0 of the options is reported as 'Music/Button_0'.
    const char16_t* says;
  };
  const Case cases[] = {
      {"Title/Title.AppScreen", "Play", [] { return Ref<TAppScreen>(CreateTitleScreen()); },
       u"an object 'Play' of class 'TUIButton'"},
      {"Title/Title.AppScreen", "Quit", [] { return Ref<TAppScreen>(CreateTitleScreen()); },
       u"an object 'Quit' of class 'TUILightButton'"},
      {"Options/Options.AppScreen", "Button_Back", [] { return Ref<TAppScreen>(CreateOptions()); },
       u"an object 'Button_Back' of class 'TUILightButton'"},
      {"Options/Options.AppScreen", "Button_0", [] { return Ref<TAppScreen>(CreateOptions()); },
       u"an object 'Music/Button_0' of class 'TUILightButton'"},
      {"GameMode/GameMode.AppScreen", "ButtonEasy", [] { return Ref<TAppScreen>(CreatePickGameMode()); },
       u"an object 'ButtonEasy' of class 'TUILightButton'"},
      {"ContinueGame/ContinueGame.AppScreen", "ButtonContinue",
       [] { return Ref<TAppScreen>(CreateContinueGame()); }, u"an object 'ButtonContinue' of class 'TUILightButton'"},
      {"InGameMenu/InGameMenu.AppScreen", "ButtonMainMenu", [] { return Ref<TAppScreen>(CreateInGameMenu()); },
       u"an object 'ButtonMainMenu' of class 'TUILightButton'"},
      {"Credits/Credits.AppScreen", "Credits", [] { return Ref<TAppScreen>(CreateCredits()); },
       u"an object 'Credits' of class 'TCreditsObject'"},
      {"Info/Info.AppScreen", "Button_Ok", Made(CreateInfoPopUp, InfoPopUp),
       u"an object 'Button_Ok' of class 'TUILightButton'"},
      {"Info/Info.AppScreen", "Text", Made(CreateInfoPopUp, InfoPopUp), u"an object 'Text' of class 'TUITextBox'"},
      {"Profiles/Profiles.AppScreen", "Button_Add", Made(CreateProfileManager, ProfileManagerPopUp),
       u"an object 'Button_Add' of class 'TUILightButton'"},
      {"Profiles/Profiles.AppScreen", "Profile_1", Made(CreateProfileManager, ProfileManagerPopUp),
       u"an object 'Profile_1' of class 'TUIButton'"},
      {"EnterName/EnterName.AppScreen", "Entry", Made(CreateEnterName, EnterNamePopUp),
       u"an object 'Entry' of class 'TUILabel'"},
      {"EnterName/EnterName.AppScreen", "Button_Cancel", Made(CreateEnterName, EnterNamePopUp),
       u"an object 'Button_Cancel' of class 'TUILightButton'"},
      {"Summary/Summary.AppScreen", "ButtonPlay", Made(CreateSummary, SummaryPopUp),
       u"an object 'ButtonPlay' of class 'TUILightButton'"},
      {"Lose/Lose.AppScreen", "MainMenu", Made(CreateLoseLevel, LoseLevelPopUp),
       u"an object 'MainMenu' of class 'TUILightButton'"},
  };
  std::vector<String> fatal;
  // The handler only records and returns, so ending the setup is left to the AppTerminated
  // exception. It holds a reference to a local, hence its removal at the end of the test.
  SetFatalErrorFunction([&fatal](const String& text) { fatal.push_back(text); });
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " without " + c.object);
    const std::string whole = Read(c.file);
    std::string cut = whole;
    // The closing quote is part of the search, so "Play" cannot match a longer name such as
    // "Players". The object is renamed to "Play-gone", not removed, which leaves the rest of the
    // file as it was.
    const std::string base = std::string("Base = \"") + c.object + "\"";
    const size_t at = cut.find(base);
    // Without this a renamed object in the shipped file would leave nothing cut.
    ASSERT_NE(at, std::string::npos);
    cut.replace(at, base.size(), std::string("Base = \"") + c.object + "-gone\"");
    dir_.Write(c.file, cut);
    platform::ForgetFolderCache();
    fatal.clear();
    MainLoop::ResetState();
    const Ref<TAppScreen> screen = c.make();
    EXPECT_THROW(screen->SetupNow(), AppTerminated);
    // Exactly one message, which also makes fatal[0] below valid.
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0], u"Screen file '" + screen->FileUrl + u"' needs " + String(c.says) +
                            u", but has none! App terminated.");
    // The message was compared with the screen's own FileUrl, so that path is checked against the
    // table separately.
    EXPECT_NE(screen->FileUrl.find(platform::FromUtf8(c.file)), String::npos) << platform::ToUtf8(screen->FileUrl);
    // Later cases cut the same file again, and the closing loop needs it whole.
    dir_.Write(c.file, whole);
  }
  // Whole, every one of them sets up.
  fatal.clear();
  // Shows that the failures above came from the cut alone.
  for (const Case& c : cases) {
    MainLoop::ResetState();
    c.make()->SetupNow();
  }
  EXPECT_TRUE(fatal.empty());
  SetFatalErrorFunction({});
  // The base's TearDown does not clear these slots.
  SummaryPopUp() = nullptr;
  LoseLevelPopUp() = nullptr;
  ProfileManagerPopUp() = nullptr;
  EnterNamePopUp() = nullptr;
}

}  // namespace
}  // namespace fronttest
