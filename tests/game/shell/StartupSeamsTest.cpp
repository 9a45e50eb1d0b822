// The game's own start-up over the shipped data folder: the board fills the profile's level
// hooks, so a player's level in progress is read when the loading screen ends (before any play
// screen has set the board up) and written back unchanged by the application end.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/Mouse.h"
#include "game/diary/Diary.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezTile.h"
#include "gamebase/screens/PopUp.h"
#include "game/profiles/EnterName.h"
#include "game/profiles/ProfileManager.h"
#include "game/shell/AppEnd.h"
#include "game/shell/GameStartup.h"
#include "game/shell/LoadingScreen.h"
#include "game/maingame/MainGameSeams.h"
#include "game/map/MapSeams.h"
#include "minigames/frame/MiniGames.h"
#include "game/title/GameMenus.h"
#include "game/title/TitleScreen.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/ImageDecode.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

namespace {

class StartupSeamsTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = {BaseDir, ScreensFolder, PopUpsFolder, LocalFolder, UserFolder};
    autoTexts_ = AutoSaveScreensTextFiles;
    autoFolders_ = AutoCreateScreensFolder;
    BaseDir = ScreensFolder = PopUpsFolder = platform::FromUtf8(testsupport::DataFolder()) + u"/";
    LocalFolder = BaseDir + u"Local/en/";
    UserFolder = platform::FromUtf8(dir_.Path().string()) + u"/";
    platform::ForgetFolderCache();
    MainLoop::ResetState();
    Loader::Clear();
    ResetAppEnd();
    ClearRecentReports();
    GetProfileSeams() = ProfileSeams{};
    ForgetBoard();
    platform::SetHeadlessDisplay(true);
    ASSERT_TRUE(platform::OpenDisplay(320, 240));
  }
  void TearDown() override {
    ForgetPlayers();
    ForgetBoard();
    GetProfileSeams() = ProfileSeams{};
    GetFrontSeams() = FrontSeams{};
    GetMainGameSeams() = MainGameSeams{};
    InfoPopUp() = nullptr;
    EnterNamePopUp() = nullptr;
    ProfileManagerPopUp() = nullptr;
    MainLoop::SetProcessEndFunction({});
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    platform::ShutdownDisplay();
    BaseDir = saved_[0];
    ScreensFolder = saved_[1];
    PopUpsFolder = saved_[2];
    LocalFolder = saved_[3];
    UserFolder = saved_[4];
    AutoSaveScreensTextFiles = autoTexts_;
    AutoCreateScreensFolder = autoFolders_;
    platform::ForgetFolderCache();
  }
  static void ForgetPlayers() {
    ProfilesList.clear();
    CurrentProfile = nullptr;
    ProfilesLoaded = 0;
    ProfilesFileUnreadable = false;
  }
  static void ForgetBoard() {
    SetCurrentDurezezLogic(nullptr);
    SetCurrentDurezezLevel(nullptr);
  }
  // The game's own start-up up to the frame loop (no engine, no window of its own).
  static void StartUp() {
    RegisterGameClasses();
    CreateGameGlobals();
    AutoCreateScreensFolder = 0;
    AutoSaveScreensTextFiles = 0;
  }
  static String Text(const String& url) {
    String text;
    EXPECT_TRUE(platform::LoadText(url, text)) << platform::ToUtf8(url);
    return text;
  }

  testsupport::TempDir dir_;
  std::vector<String> saved_;
  int autoTexts_ = 0, autoFolders_ = 0;
};

TEST_F(StartupSeamsTest, ALevelInProgressIsReadAtTheEndOfLoadingAndWrittenBackAtTheEnd) {
  StartUp();
  const ProfileSeams& seams = GetProfileSeams();
  ASSERT_TRUE(seams.LoadLevel);
  ASSERT_TRUE(seams.SaveLevel);
  ASSERT_TRUE(seams.FreeLevel);
  ASSERT_TRUE(seams.LevelStarsLost);
  ASSERT_TRUE(seams.LevelScore);

  // A player in the middle of level 2-3 when the game last ended: a cell of each layer found,
  // a cell crossed out, two stars lost.
  Ref<TProfile> ann = New<TProfile>();
  ann->Name = u"ANN";
  ann->Stage = 2;
  ann->Level = 3;
  ann->CurrLevel = seams.LoadLevel(BaseDir + u"MainGame/Levels/Level-2-3.ml");
  Ref<TDurezezLevel> level = Cast<TDurezezLevel>(ann->CurrLevel);
  ASSERT_TRUE(level);
  ASSERT_FALSE(GetCurrentDurezezLogic()->RGBS.empty());
  int found = 0, crossed = 0;
  for (int i = 0; i < level->LayerCount(); ++i)
    for (int r = 0; r < level->Rows && found <= i; ++r)
      for (int c = 0; c < level->Cols && found <= i; ++c)
        if (level->Tile[i][r][c]->isColor()) {
          level->Tile[i][r][c]->isUncovered = 1;
          ++found;
        }
  for (int c = 0; c < level->Cols && !crossed; ++c)
    if (!level->Tile[0][0][c]->isColor()) level->Tile[0][0][c]->isX = crossed = 1;
  ASSERT_EQ(found, level->LayerCount());
  ASSERT_EQ(crossed, 1);
  level->Score = 321;
  level->StarsLost = 2;
  level->Mistakes = 2;
  ProfilesList = {ann};
  CurrentProfile = ann;
  ProfilesLoaded = 1;
  ASSERT_TRUE(SaveProfiles());
  const String inProgress = Text(ann->GetProfileLevelUrl());
  ann = nullptr;
  level = nullptr;

  // A new run: no player and no board until the loading screen's end reads the players.
  ForgetPlayers();
  ForgetBoard();
  Ref<TLoadingScreen> loading = Cast<TLoadingScreen>(FindScreenByName(u"LoadingScreen"));
  ASSERT_TRUE(loading);
  loading->State = 2;
  // Until the title exists the loading screen stays current: the players are read once.
  for (int frame = 0; frame < 3; ++frame) loading->UpdateNext();
  ASSERT_EQ(ProfilesList.size(), 1u);
  ASSERT_TRUE(CurrentProfile);
  Ref<TDurezezLevel> back = Cast<TDurezezLevel>(CurrentProfile->CurrLevel);
  ASSERT_TRUE(back) << "the level in progress was not read";
  EXPECT_EQ(seams.LevelScore(back), 321);
  EXPECT_EQ(seams.LevelStarsLost(back), 2);
  EXPECT_EQ(back->Mistakes, 2);
  int uncovered = 0, crosses = 0;
  for (int i = 0; i < back->LayerCount(); ++i)
    for (int r = 0; r < back->Rows; ++r)
      for (int c = 0; c < back->Cols; ++c) {
        uncovered += back->Tile[i][r][c]->isUncovered;
        crosses += back->Tile[i][r][c]->isX;
      }
  EXPECT_EQ(uncovered, back->LayerCount());
  EXPECT_EQ(crosses, 1);

  // The application end writes it back as it was read.
  std::vector<int> ends;
  MainLoop::SetProcessEndFunction([&ends](int code) { ends.push_back(code); });
  std::filesystem::remove(platform::ToUtf8(CurrentProfile->GetProfileLevelUrl()));
  OnAppEnd();
  EXPECT_EQ(ends, std::vector<int>{0});
  EXPECT_EQ(Text(CurrentProfile->GetProfileLevelUrl()), inProgress);
}

// A won level is let go while the board still shows it under the summary: it stays whole until
// the next level has been loaded.
TEST_F(StartupSeamsTest, ALevelLetGoWhileShownIsFreedOnceTheNextIsLoaded) {
  StartUp();
  Ref<TProfile> bo = New<TProfile>();
  bo->Name = u"BO";
  bo->CurrLevel = GetProfileSeams().LoadLevel(BaseDir + u"MainGame/Levels/Level-1-1.ml");
  Ref<TDurezezLevel> won = Cast<TDurezezLevel>(bo->CurrLevel);
  ASSERT_TRUE(won);
  GetCurrentDurezezLogic()->SetLevel(won);
  ASSERT_TRUE(bo->Save());
  bo->FLOW_LevelWonRecorded();
  EXPECT_FALSE(bo->CurrLevel);
  ASSERT_TRUE(bo->Save());
  EXPECT_FALSE(platform::FileType(bo->GetProfileLevelUrl()) == platform::FILETYPE_FILE);
  EXPECT_GT(won->LayerCount(), 0) << "the board under the summary lost its tiles";
  bo->Level = 2;
  bo->LoadCurrLevel();
  ASSERT_TRUE(bo->CurrLevel);
  EXPECT_EQ(won->LayerCount(), 0);

  // A level the board does not show is freed at once.
  Ref<TDurezezLevel> shown = Cast<TDurezezLevel>(bo->CurrLevel);
  Ref<TDurezezLevel> other = Cast<TDurezezLevel>(GetProfileSeams().LoadLevel(BaseDir + u"MainGame/Levels/Level-1-3.ml"));
  GetCurrentDurezezLogic()->SetLevel(other);
  bo->Free();
  EXPECT_EQ(shown->LayerCount(), 0);
  EXPECT_GT(other->LayerCount(), 0);
}

}  // namespace

TEST_F(StartupSeamsTest, TheTitlesPlayerCallsOpenTheNameEntryAndTheProfileManager) {
  StartUp();
  const FrontSeams& front = GetFrontSeams();
  ASSERT_TRUE(front.AddNewProfile);
  ASSERT_TRUE(front.ShowProfiles);
  // They open over the title, as they would when its buttons are clicked.
  SetScreen(TitleScreen());
  front.AddNewProfile();
  EXPECT_EQ(GetCurrentPopUp(), Ref<TAppPopUp>(EnterNamePopUp()));
  front.ShowProfiles();
  EXPECT_EQ(GetCurrentPopUp(), Ref<TAppPopUp>(ProfileManagerPopUp()));
}

TEST_F(StartupSeamsTest, ThePlayScreensMenuButtonOpensTheInGameMenuAndItReadsTheRightMouseSwitch) {
  StartUp();
  const MainGameSeams& play = GetMainGameSeams();
  ASSERT_TRUE(play.ShowInGameMenu);
  ASSERT_TRUE(play.RightMouseAvailable);
  ASSERT_TRUE(GetFrontSeams().PlayScreenCheckMusic);
  // A player without stored options has the right mouse.
  EXPECT_EQ(play.RightMouseAvailable(), 1);
  SetScreen(TitleScreen());
  play.ShowInGameMenu();
  EXPECT_EQ(GetCurrentPopUp(), Ref<TAppPopUp>(InGameMenuPopUp()));
}

// The map's spots reach the mini-game frame and the diary, and the mini-games' Help the help pop-up.
TEST_F(StartupSeamsTest, TheMapAndTheMiniGamesAreWiredToWhatTheyOpen) {
  StartUp();
  MapSeams& map = GetMapSeams();
  ASSERT_TRUE(map.MiniGamePrice && map.PlayMiniGame && map.SetDiaryGoToScreen && map.LevelMiniature);
  ASSERT_TRUE(GetMiniGamesSeams().ShowHelp);
  for (int game = 0; game < kMiniGamesCount; ++game) EXPECT_EQ(map.MiniGamePrice(game), MiniGamePrice(game)) << game;
  const Ref<TAppScreen> mapScreen = FindScreenByName(u"Map");
  ASSERT_TRUE(mapScreen);
  ASSERT_TRUE(DiaryScreen());
  map.SetDiaryGoToScreen(mapScreen);
  EXPECT_EQ(DiaryScreen()->GoToScreen, mapScreen);
  EXPECT_EQ(map.LevelMiniature(1).Get(), static_cast<Object*>(DiaryScreen()->GetLevelMiniature(1).Get()));
  GetMapSeams() = MapSeams{};
  GetMiniGamesSeams() = MiniGamesSeams{};
}

// The game's own pointer: named at start-up, loaded from the shipped data folder with the engine,
// its hot spot on an opaque pixel of the arrow's tip.
TEST_F(StartupSeamsTest, TheGameSetsItsOwnPointerAndTheEngineLoadsIt) {
  StartUp();
  EXPECT_EQ(platform::ToUtf8(Mouse::CursorPath), "App/Pointer.png");
  LoadCursorImage();
  ASSERT_TRUE(Mouse::CursorImage) << "the pointer picture did not load";
  EXPECT_EQ(Mouse::CursorImage->HandleX(), 3);
  EXPECT_EQ(Mouse::CursorImage->HandleY(), 3);
  const platform::Pixmap pixels = platform::LoadImageFile(BaseDir + Mouse::CursorPath);
  ASSERT_FALSE(pixels.Empty());
  EXPECT_EQ(pixels.width, Mouse::CursorImage->Width());
  EXPECT_GE(pixels.At(3, 3) >> 24, 0x80u) << "the hot spot lies off the arrow";
  EXPECT_EQ(pixels.At(0, pixels.height - 1) >> 24, 0u) << "the arrow fills its picture's corner";
}
