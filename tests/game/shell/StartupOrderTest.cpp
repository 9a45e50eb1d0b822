// The game's start-up over the shipped data folder: which screens, pop-ups, prototypes and classes
// it makes, and in which order.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "game/maingame/MainGame.h"
#include "game/maingame/Panels.h"
#include "game/shell/AppEnd.h"
#include "game/shell/GameStartup.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

namespace {

using platform::FromUtf8;
using platform::ToUtf8;

bool Known(const char* className) { return platform::FindClass(FromUtf8(className)) != nullptr; }

class StartupOrderTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = {BaseDir, ScreensFolder, PopUpsFolder, LocalFolder, UserFolder};
    BaseDir = ScreensFolder = PopUpsFolder = FromUtf8(testsupport::DataFolder()) + u"/";
    LocalFolder = BaseDir + u"Local/en/";
    UserFolder = FromUtf8(dir_.Path().string()) + u"/";
    platform::ForgetFolderCache();
    MainLoop::ResetState();
    Loader::Clear();
    ClearPrototypes();
    ResetAppEnd();
    ClearRecentReports();
    RegisterGameClasses();
    CreateGameGlobals();
  }
  void TearDown() override {
    ClearPrototypes();
    MainLoop::ResetState();
    Loader::Clear();
    BaseDir = saved_[0];
    ScreensFolder = saved_[1];
    PopUpsFolder = saved_[2];
    LocalFolder = saved_[3];
    UserFolder = saved_[4];
    platform::ForgetFolderCache();
  }
  testsupport::TempDir dir_;
  std::vector<String> saved_;
};

struct Made {
  const char* className;
  const char* name;
  int id;
  bool popUp;
};

// Creation order: each screen's and pop-up's class, name and id.
const Made kCreated[] = {
    {"TLoadingScreen", "LoadingScreen", 0, false},
    {"TEnterName", "EnterName", 103, true},
    {"TProfileManager", "Profiles", 104, true},
    {"TInfoPopUp", "Info", 105, true},
    {"TOptions", "Options", 106, true},
    {"TPickGameMode", "GameMode", 107, true},
    {"TContinueGame", "ContinueGame", 108, true},
    {"TInGameMenu", "InGameMenu", 123, true},
    {"TCredits", "Credits", 9889, true},
    {"TMainGame", "MainGame", 1, false},
    {"TSummary", "Summary", 112, true},
    {"TLoseLevel", "Lose", 113, true},
    {"TTitleScreen", "Title", 0, false},
    {"TDiary", "Diary", 101, false},
    {"TMapScreen", "Map", 2, false},
    {"TMiniTutorialPopUp", "MiniTutorial", 123123, true},
    {"TBattleShips", "Mini_BattleShips", 201, false},
    {"TBattleShips_PutShips", "Mini_BattleshipsPutShips", 150, true},
    {"TMiniSuperKulki", "Mini_Balls", 202, false},
    {"TMiniTetris", "Mini_Blocks", 203, false},
    {"TMiniWordSearch", "Mini_WordSearch", 204, false},
    {"TMiniMineSweeper", "Mini_Mines", 205, false},
    {"TMiniPickPuzzles", "Mini_PuzzlesPick", 1001, true},
    {"TMiniPuzzles", "Mini_Puzzles", 205, false},
    {"TMiniGames", "MiniGames", 102, true},
    {"TPickMiniGames", "PickMiniGames", 109, true},
    {"TMiniSummary", "MiniSummary", 110, true},
    {"TMiniLose", "MiniLose", 111, true},
    {"TLockedBonusGamePopUp", "LockedBonusGame", 3233, true},
    {"TUnlockMiniGamePopUp", "UnlockMini", 5123, true},
    {"TPayForMiniGame", "PayForMiniGame", 21324, true},
    {"TSplashScreen", "Logos", 4, false},
    {"TAwardsScreen", "Awards", 2345234, true},
};

std::string Describe(const TAppScreen& s) {
  return ToUtf8(s.GetClass()->Name()) + " \"" + ToUtf8(s.Name) + "\" " + std::to_string(s.Id);
}

// Screens and pop-ups are kept (and loaded) on two lists; each list holds its kind in creation
// order.
TEST_F(StartupOrderTest, ScreensAndPopUpsAreMadeInCreationOrderWithTheirNamesAndIds) {
  std::vector<std::string> screens, popUps;
  for (const Made& m : kCreated) {
    ASSERT_TRUE(Known(m.className)) << m.className;
    const std::string line = std::string(m.className) + " \"" + m.name + "\" " + std::to_string(m.id);
    (m.popUp ? popUps : screens).push_back(line);
  }
  std::vector<std::string> madeScreens, madePopUps, queuedScreens, queuedPopUps;
  for (const Ref<TAppScreen>& s : MainLoop::Screens()) madeScreens.push_back(Describe(*s));
  for (const Ref<TAppPopUp>& p : MainLoop::PopUps()) madePopUps.push_back(Describe(*p));
  for (const Ref<TAppScreen>& s : Loader::Screens()) queuedScreens.push_back(Describe(*s));
  for (const Ref<TAppPopUp>& p : Loader::PopUps()) queuedPopUps.push_back(Describe(*p));
  EXPECT_EQ(madeScreens, screens);
  EXPECT_EQ(madePopUps, popUps);
  EXPECT_EQ(queuedScreens, screens);
  EXPECT_EQ(queuedPopUps, popUps);

  // Ids repeat: the first one made answers; names compare without regard to case.
  struct Lookup {
    int id;
    const char16_t* first;
  };
  for (const Lookup& l : {Lookup{0, u"LoadingScreen"}, Lookup{123, u"InGameMenu"}, Lookup{205, u"Mini_Mines"},
                          Lookup{4, u"Logos"}}) {
    const Ref<TAppScreen> found = FindScreenById(l.id);
    ASSERT_TRUE(found) << l.id;
    EXPECT_EQ(found->Name, l.first) << l.id;
  }
  ASSERT_TRUE(FindScreenByName(u"mAINgAME"));
  EXPECT_EQ(FindScreenByName(u"mAINgAME")->Name, u"MainGame");
}

// Lines "Base = name, id" of a screen file, in order: the objects it holds.
std::vector<std::string> Objects(const String& text) {
  std::vector<std::string> objects;
  const std::string t = ToUtf8(text);
  for (size_t at = t.find("Base = "); at != std::string::npos; at = t.find("Base = ", at + 1))
    objects.push_back(t.substr(at, t.find('\n', at) - at));
  return objects;
}

// With every class and prototype known, each shipped screen and pop-up file reads with all its
// objects, and what it writes reads back and writes again the same.
TEST_F(StartupOrderTest, EveryScreenFileLoadsAndSavesBackUnchanged) {
  platform::SetHeadlessDisplay(true);
  ASSERT_TRUE(platform::OpenDisplay(320, 240));
  SetupPrototypes();
  std::vector<Ref<TAppScreen>> all(MainLoop::Screens().begin(), MainLoop::Screens().end());
  all.insert(all.end(), MainLoop::PopUps().begin(), MainLoop::PopUps().end());
  const String first = FromUtf8((dir_.Path() / "First.AppScreen").string());
  const String second = FromUtf8((dir_.Path() / "Second.AppScreen").string());
  for (const Ref<TAppScreen>& screen : all) {
    SCOPED_TRACE(ToUtf8(screen->Name));
    ClearRecentReports();
    screen->Setup();
    for (const ReportLine& r : RecentReports())
      EXPECT_EQ(r.text.find(u"not registered type"), String::npos) << ToUtf8(r.text);
    String shipped, once, twice;
    // The logos are made in code from their block file alone.
    if (!platform::LoadText(screen->FileUrl, shipped)) {
      EXPECT_EQ(screen->Name, u"Logos");
      continue;
    }
    const String url = screen->FileUrl;
    screen->FileUrl = first;
    screen->SaveScreen(0);
    screen->FileUrl = url;
    ASSERT_TRUE(platform::LoadText(first, once));
    EXPECT_FALSE(Objects(shipped).empty());
    EXPECT_EQ(Objects(once), Objects(shipped));

    const Ref<TAppScreen> again = Cast<TAppScreen>(screen->GetClass()->New());
    ASSERT_TRUE(again);
    again->Name = screen->Name;
    again->FileUrl = first;
    again->LoadScreen();
    again->FileUrl = second;
    again->SaveScreen(0);
    ASSERT_TRUE(platform::LoadText(second, twice));
    EXPECT_EQ(ToUtf8(twice), ToUtf8(once));
  }
  platform::ShutdownDisplay();
}

// The factory's prototypes, in registration order; our map's picture follows its other objects.
const char* const kPrototypes[] = {
    "TBackground",       "TCreditsObject",     "TDisplayer_Numbers", "TDisplayer_Tiles",     "TColorsPanel",
    "TColorButton",      "THand",              "THammer",            "TToolsPanel",          "THintsPanel",
    "TInfoPanel",        "TStarsPanel",        "TGameStar",          "TGoldPanel",           "THintDisplayer",
    "TCaptionsDisplayer", "TBackCover",        "TTilesFantomsObject", "TLogoPart",           "TDiaryScene",
    "TDiaryMiniPic",     "TDiaryMiniLevel",    "TDiaryShowEffect",   "TDiaryBackground",     "TDiaryStarBackground",
    "TMapLevelDrawer",   "TMapTraveler",       "TBonusGameLevel",    "TMapPicture",          "TTutorialDisplayer",
    "TBattleShipGame",   "TBSCannon",          "TBSFieldEditor",     "TSuperKulkiGame",      "TSuperKulkiNext",
    "TTetrisGame",       "TTetrisNext",        "TWordSearchGame",    "TWordSearchList",      "TMineSweeperGame",
    "TPuzzleGameObject", "TUILightButton2",    "TEnterTextObject",   "TGiveAwardObject",
};

std::vector<std::string> PrototypeClasses() {
  std::vector<std::string> names;
  for (const Ref<TGameObject>& p : Prototypes()) names.push_back(ToUtf8(p->GetClass()->Name()));
  return names;
}

TEST_F(StartupOrderTest, EachPrototypeIsRegisteredOnceInOrderAndOnlyTheAwardsPopInHasATypeIdAbove1000) {
  std::vector<std::string> expected;
  for (const char* name : kPrototypes) {
    ASSERT_TRUE(Known(name)) << "no such class in the game: " << name;
    expected.push_back(name);
  }
  ASSERT_EQ(PrototypeClasses(), expected);
  std::set<std::string> distinct(expected.begin(), expected.end());
  EXPECT_EQ(distinct.size(), expected.size()) << "a class registered twice";
  // The factory finds a prototype by a type id above 1000, so such an id may be taken once only.
  // The mini-games' button keeps the type id of the light button it extends.
  std::set<int> typeIds;
  for (const Ref<TGameObject>& p : Prototypes()) {
    const String name = p->GetClass()->Name();
    const int type = p->GetType();
    EXPECT_EQ(type, name == u"TGiveAwardObject" ? 1048 : name == u"TUILightButton2" ? 14 : 0) << ToUtf8(name);
    if (type > 1000) {
      EXPECT_TRUE(typeIds.insert(type).second) << "type id " << type << " taken twice";
    }
  }

  // The engine's set-up sorts them by type id, the rest keeping their order, and names each after
  // its class.
  SetupPrototypes();
  std::vector<std::string> sorted;
  for (const std::string& name : expected)
    if (name != "TUILightButton2" && name != "TGiveAwardObject") sorted.push_back(name);
  sorted.push_back("TUILightButton2");
  sorted.push_back("TGiveAwardObject");
  EXPECT_EQ(PrototypeClasses(), sorted);
  for (const Ref<TGameObject>& p : Prototypes()) EXPECT_EQ(p->Name, p->GetClass()->Name());

  // The factory makes each by its class name in any letter case, the pop-in also by its id alone.
  for (const std::string& name : expected) {
    String upper = FromUtf8(name);
    for (char16_t& ch : upper)
      if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
    const Ref<TGameObject> made = CreateGameObjectByType(0, upper);
    ASSERT_TRUE(made);
    EXPECT_EQ(ToUtf8(made->GetClass()->Name()), name);
    EXPECT_TRUE(IsPrototypeClassName(upper)) << name;
  }
  ClearRecentReports();
  const Ref<TGameObject> byId = CreateGameObjectByType(1048, u"");
  EXPECT_EQ(byId->GetClass()->Name(), u"TGiveAwardObject");
  EXPECT_TRUE(RecentReports().empty());
}

// A registered prototype's class is a field type that a screen's objects bind to by name.
TEST_F(StartupOrderTest, AFieldOfAPrototypesClassIsBoundByName) {
  const Ref<TMainGame> screen = New<TMainGame>();
  Ref<TColorsPanel> panel = New<TColorsPanel>();
  panel->Name = u"ColorPanel";
  screen->AddChild(panel);
  ClearRecentReports();
  screen->AutoRegisterFields();
  EXPECT_EQ(screen->ColorPanel, panel);
  for (const ReportLine& r : RecentReports()) EXPECT_EQ(r.text.find(u"not registered type"), String::npos);
}

// Every class of the game's list is known by name to the type registry (the picture-swap
// puzzle's classes are checked by its own tests; the blocks' shapes are plain records read from
// their file, no objects).
TEST_F(StartupOrderTest, EveryGameClassIsKnownByName) {
  const char* const classes[] = {
      "TProfile", "TProfileLevel", "TGameScreen", "TPopUp", "TBackground", "TLoadingScreen", "EnterNameSettings",
      "TEnterName", "ProfileManagerSettings", "TProfileManager", "TInfoPopUp", "TOptions", "TPickGameMode",
      "TContinueGame", "TInGameMenu", "GameSounds", "TCreditText", "TCreditsObject", "TCredits", "DurezezSettings",
      "TDurezezLogic", "TDurezezNumber", "TDurezezNumberLine", "TDurezezLevel", "TDurezezTile", "TDurezezCover",
      "TDurezezTileCover", "TDurezezNumberCover", "TDurezezTileCover_Over", "TDurezezTileCover_OverLine",
      "TDurezezTileCover_Hold", "TDurezezNumberCover_Done", "TDurezezTileCover_Action", "TDurezezTileCover_Show_OK",
      "TDurezezTileCover_Show_X", "TDurezezTileCover_Brake_OK", "TDurezezTileCover_Brake_X", "TDurezezColor",
      "TDisplayer_Numbers", "TDisplayer_Tiles", "TColorsPanel", "TColorButton", "TToolsPanel", "THandTool", "THand",
      "THammer", "THintsPanel", "TInfoPanel", "TStarsPanel", "TGameStar", "TGoldPanel", "TFlyingHint",
      "THintDisplayer", "TCaption", "TCashCaption", "TCaptionsDisplayer", "TBackCover", "TTilesFantomsObject",
      "TTileFantom", "TTileFantom_LoseBlow", "TMainGame", "TSummary", "TSummaryLevel", "TLoseLevel", "TLogoPart",
      "TTitleScreen", "TDiaryScene", "TDiaryMiniPic", "TDiaryMiniLevel", "TDSETile", "TDiaryShowEffect",
      "TDiaryBackground", "TDiaryStarBackground", "TDiary", "TMapLevel", "TMapLevelDrawer", "TMapScroller",
      "TMapScrollToPoint", "TMapTraveler", "TBonusGameLevel", "TMapScreen", "TTutorialDisplayer", "TTutorialTile",
      "TTutorialTileLighter", "TTutorialTileLighter2", "TTutorialTileLighter3", "TTutorialObject", "TTutorialTip",
      "TLesson_1_FirstFive_Horizontal", "TLesson_4_TheLastWhiteTiles", "TTutorialWariantSwitcher",
      "TTutorialSingleWariant", "TTutorialWariantLine", "TTutorialArrow", "TMiniTutorialPopUp", "TBSCannon",
      "TBSCannonball", "TBSShip", "TBSField", "TBSPlayField", "TBattleShipGame", "TBattleShips",
      "TBattleShips_PutShips", "TBSFieldEditor", "TKulka", "TKulkiField", "TMovingKulka", "TSuperKulkiNext",
      "TSuperKulkiGame", "TMiniSuperKulki", "TTetrisBlock", "TTetrisTile", "TTetrisGame", "TTetrisNext",
      "TMiniTetris", "TWSLine", "TWSChar", "TWSWord", "TWordSearchList", "TWordSearchGame", "TMiniWordSearch",
      "TMSTile", "TMineSweeperGame", "TMiniMineSweeper", "TMiniGames", "TMiniGameBase", "TUILightButton2",
      "TPickMiniGames", "TMiniSummary", "TMiniLose", "TLockedBonusGamePopUp", "TUnlockMiniGamePopUp",
      "TPayForMiniGame", "TSplash", "TSplashScreen", "TLauncherIcon", "TLauncherBaner", "TLauncherButton",
      "TLauncher", "TEnterTextObject", "TNewsletter", "tsendhttp", "thttpinput", "TNewsletterSender", "TKVGEntry",
      "TKVGGroup", "TKVGFile", "TAwardsScreen", "TAward", "TGiveAwardObject", "TTempScreen",
  };
  for (const char* name : classes) EXPECT_TRUE(Known(name)) << name;
}

// The real start-up runs once per process, so a child runs it and writes, through a pipe, each
// screen as it first becomes current, until the title. The child clicks through the logos, as a
// player may, once they are current.
std::string ScreensUntilTheTitle(const std::filesystem::path& home) {
  // The game's folder: the built data, and the more-games panel kept from running its own loop
  // before the game's.
  const std::filesystem::path run = home / "Game";
  std::filesystem::create_directories(run);
  std::filesystem::create_directory_symlink(testsupport::DataFolder(), run / "DataFolder");
  std::ofstream(run / "NoLauncher.txt") << "";
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(run.c_str()) != 0) _exit(3);
    platform::SetHeadlessDisplay(true);
    static int out = fds[1];
    static std::string seen;
    AddUpdateFunction([] {
      const String name = GetCurrentScreenName();
      // The cross-fade's own screen between two screens is not one of the game's.
      if (name.empty() || name == u"Crosser" || (!seen.empty() && seen.substr(seen.rfind(' ') + 1) == ToUtf8(name))) return;
      seen += " " + ToUtf8(name);
      if (name == u"Logos") ChangeScreenInstantly(FindScreenByName(u"LoadingScreen"));
      if (name == u"Title") {
        if (write(out, seen.data(), seen.size()) < 0) _exit(5);
        _exit(0);
      }
    });
    AppInit();
    _exit(4);
  }
  close(fds[1]);
  std::string got;
  char buffer[256];
  pollfd wait{fds[0], POLLIN, 0};
  // A start-up that never gets there is ended rather than waited for.
  bool stuck = false;
  for (;;) {
    if (poll(&wait, 1, 120000) <= 0) {
      stuck = true;
      break;
    }
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (stuck) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (stuck) return "stopped after:" + got;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "ended with " + std::to_string(status) + " after:" + got;
  return got;
}

TEST(StartupRun, TheLogosComeFirstThenTheLoadingScreenThenTheTitle) {
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(testsupport::DataFolder()) / "App" / "Graphics.ini"));
  testsupport::TempDir home;
  EXPECT_EQ(ScreensUntilTheTitle(home.Path()), " Logos LoadingScreen Title");
}

}  // namespace
