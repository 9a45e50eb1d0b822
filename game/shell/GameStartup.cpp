#include "game/shell/GameStartup.h"

#include "branding/launcher/Launcher.h"
#include "branding/newsletter/Newsletter.h"
#include "branding/splash/SplashScreen.h"
#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/GlobalAccess.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/PresentationStartup.h"
#include "game/awards/Awards.h"
#include "game/awards/AwardsScreen.h"
#include "game/diary/Diary.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezProfileSeams.h"
#include "gamebase/screens/PopUp.h"
#include "game/maingame/BoardDisplayers.h"
#include "game/hud/Summary.h"
#include "game/map/MapScreen.h"
#include "game/profiles/EnterName.h"
#include "game/maingame/MainGame.h"
#include "game/maingame/MainGameSeams.h"
#include "gamebase/profiles/Profile.h"
#include "game/profiles/ProfileManager.h"
#include "game/shell/AppEnd.h"
#include "game/shell/LoadingScreen.h"
#include "game/shell/MiniGameLinks.h"
#include "game/shell/TempScreen.h"
#include "gamebase/sound/GameSounds.h"
#include "game/title/Credits.h"
#include "game/title/Front.h"
#include "game/title/TitleScreen.h"
#include "game/tutorial/MiniTutorial.h"
#include "game/tutorial/TutorialDisplayer.h"
#include "game/tutorial/TutorialStartup.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Random.h"

namespace {

bool g_ran = false;

std::vector<Ref<TRGB>> MakeMineColors() {
  // The classic colours, each dark enough to read on the light uncovered tile.
  static const int kColors[8][3] = {{0, 0, 255},  {0, 128, 0},   {255, 0, 0}, {0, 0, 128},
                                    {128, 0, 0},  {0, 128, 128}, {0, 0, 0},   {128, 128, 128}};
  std::vector<Ref<TRGB>> colors;
  for (const auto& rgb : kColors) {
    Ref<TRGB> c = New<TRGB>();
    c->SetData(rgb[0], rgb[1], rgb[2], 1, 1, 0);
    colors.push_back(c);
  }
  return colors;
}

}  // namespace

const std::vector<String>& StatNames() {
  static const std::vector<String> names = {u"LevelsWith4or5Mistakes", u"LevelsWithNoMistakes", u"HintsUsed",
                                            u"TilesUncovered",         u"TilesDoted",           u"MistakesDone",
                                            u"CashEarned",             u"Stars"};
  return names;
}

const std::vector<Ref<TRGB>>& MineSweeperColors() {
  static const std::vector<Ref<TRGB>> colors = MakeMineColors();
  return colors;
}

void RegisterGameClasses() {
  TProfile::StaticClass();
  TProfileLevel::StaticClass();
  TBackground::StaticClass();
  TLoadingScreen::StaticClass();
  EnterNameSettings::StaticClass();
  TEnterName::StaticClass();
  ProfileManagerSettings::StaticClass();
  TProfileManager::StaticClass();
  GameSounds::StaticClass();
  TSplash::StaticClass();
  TSplashScreen::StaticClass();
  TTempScreen::StaticClass();
  RegisterDurezezClasses();
  RegisterBoardDisplayClasses();
  TGameScreen::StaticClass();
  TPopUp::StaticClass();
  TInfoPopUp::StaticClass();
  RegisterFrontClasses();
  TSummary::StaticClass();
  TSummaryLevel::StaticClass();
  TLoseLevel::StaticClass();
  RegisterMainGameClasses();
  RegisterTutorialClasses();
  RegisterAwardClasses();
  RegisterDiaryClasses();
  RegisterMapClasses();
  RegisterMiniGameClasses();
}

void RegisterGamePrototypes() {
  RegisterPrototype(New<TBackground>());
  RegisterPrototype(New<TCreditsObject>());
  RegisterMainGamePrototypes();
  RegisterPrototype(New<TLogoPart>());
  RegisterDiaryPrototypes();
  RegisterMapPrototypes();
  RegisterPrototype(New<TTutorialDisplayer>());
  RegisterMiniGamePrototypes();
  RegisterPrototype(New<TEnterTextObject>());
  // Its type id 1048 lets a screen file name it by id alone.
  RegisterPrototype(New<TGiveAwardObject>());
}

void CreateGameScreens() {
  CreateLoadingScreen();
  CreateEnterName();
  CreateProfileManager();
  CreateInfoPopUp();
  CreateFrontPopUps();
  CreateMainGame();
  CreateSummary();
  CreateLoseLevel();
  CreateTitleScreen();
  CreateDiary();
  CreateMapScreen();
  CreateMiniTutorialPopUp();
  CreateMiniGameScreens();
  CreateSplashScreen();
  // The awards pop-up reads the award table while loading, before the players' files are read.
  CreateAwardsScreen();
}

void InstallGameSeams() {
  ConnectFrontToProfiles();
  // The profiles load their levels in progress through the board.
  InstallDurezezProfileSeams();
  ConnectFrontToPlayScreen();
  // The play screen's lessons, pointers and tile gate.
  InstallTutorialSeams();
  InstallAwardSeams();
  InstallDiarySeams();
  ConnectMiniGames();
  ConnectMapSeams();
}

void CreateGameGlobals() {
  StatNames();
  RegisterVarInt(&StarTimes[0], u"StarTime3");
  RegisterVarInt(&StarTimes[1], u"StarTime2");
  RegisterVarInt(&StarTimes[2], u"StarTime1");
  MineSweeperColors();
  RegisterGamePrototypes();
  CreateGameScreens();
  InstallGameSeams();
  // Our own pointer, its hot spot at the arrow's tip; the engine loads it at start-up and the
  // options switch between it and the system's.
  SetCursorImage(u"App/Pointer.png", 3, 3);
}

void SeedFromClock() { platform::SeedRnd(static_cast<int32_t>(platform::WallMillisecs() & 0x7FFFFFFF)); }

void AppInit() { MainProgram(); }

void StartBranding() {
  GetMainGameSeams().ShowNewsletterIfDue = [] { ShowNewsletterIfDue(); };
  GetMainGameSeams().SetNewsletterReward = [](std::function<void()> reward) {
    return SetNewsletterReward(std::move(reward));
  };
  NewsletterHooks().ShowMessage = [](StringView text) { ShowInfo(text, [] {}); };
  NewsletterHooks().CheatsOn = [] { return CheatsEnabled != 0; };
  InitNewsletter();
  // Another of the maker's games: its own icon and banner stay out of the panel.
  InitLauncher(u"kestrelHollowCards5", u"www.tesmoro.example");
  RunLauncherAtStart();
}

void MainProgram() {
  if (g_ran) return;
  g_ran = true;
  InstallPresentationStartup();
  InitEngineGlobals();
  RegisterGameClasses();
  CreateGameGlobals();
  // Only an "App.ini" that names them turns these on.
  AutoCreateScreensFolder = 0;
  AutoSaveScreensTextFiles = 0;
  CheatsEnabled = platform::FileType(u"Cheats.txt") == platform::FILETYPE_FILE ? 1 : 0;
  SeedFromClock();

  FolderNames::SetScreensFolderTitle(u"");
  FolderNames::SetPopUpsFolderTitle(u"");
  SetBaseFolder(u"DataFolder");
  InitEngineFolders(u"", u"QuillmereTapestry", u"en", u"DataFolder");
  SetAppTitle(u"");
  InitEngine();
  SetGameIcon();
  StartBranding();

  SetOnExitFunction(OnAppEnd);
  InstallGameSounds();
  FindScreenByName(u"LoadingScreen")->Setup();
  // The bar fills over the steps the loader has before it, not a fixed count.
  if (const Ref<TLoadingScreen> loading = Cast<TLoadingScreen>(FindScreenByName(u"LoadingScreen")))
    loading->MaxCounter = QueuedLoadingSteps();
  Ref<TAppScreen> logos = FindScreenByName(u"Logos");
  logos->SetupNow();
  ChangeScreen(logos);
  RunEngine();
}
