#pragma once
// The shipped screen files and texts of the mini-game frame and of its games, copied into a
// temporary data folder (with small stand-ins for the pictures) and run over the real frame steps
// with a replaced clock and a scripted pointer. A bare "Title" and "Map" stand for the game's
// screens a mini-game returns to; a player with gold is current and the players' list is loaded,
// so purchases write the player's file into the temporary per-user folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/core/utils/TaggedTexts.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/media/MediaFixture.h"
#include "engine/presentation/objects/Primitive.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIText.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/profiles/ProfilesFile.h"
#include "gamebase/screens/PopUp.h"
#include "minigames/battleships/BattleShips.h"
#include "minigames/battleships/PutShips.h"
#include "minigames/frame/MiniGames.h"
#include "minigames/minesweeper/MineSweeper.h"
#include "minigames/wordsearch/WordSearch.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "support/BuildPaths.h"
#include "support/FrameDriver.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace minitest {

class MiniFixture : public ::testing::Test, protected testsupport::FrameDriver {
protected:
  void SetUp() override {
    TUIImage::StaticClass();
    TUILightButton::StaticClass();
    TUIButton::StaticClass();
    TUILabel::StaticClass();
    TUITextBox::StaticClass();
    TAppPrimitive::StaticClass();
    TAppAnimator::StaticClass();
    TGameScreen::StaticClass();
    TInfoPopUp::StaticClass();
    RegisterMiniGameFrameClasses();
    RegisterBattleShipsClasses();
    RegisterMineSweeperClasses();
    RegisterWordSearchClasses();
    InstallAnimatorComponent();
    InstallWidgetScreenHooks();
    platform::SetHeadlessDisplay(true);
    ASSERT_TRUE(platform::OpenDisplay(320, 240));

    namespace fs = std::filesystem;
    folders_.Save(dir_.Path());
    const fs::path shipped = fs::path(testsupport::SourceDir()) / "data";
    for (const char* folder : {"Info", "Lose", "Menus", "MiniFrame", "PickMiniGames", "PayForMiniGame", "UnlockMini",
                               "LockedBonusGame", "MiniSummary", "MiniLose", "MiniGames", "Mini_BattleShips",
                               "Mini_BattleshipsPutShips", "Mini_Mines", "Mini_WordSearch"}) {
      fs::copy(shipped / folder, dir_.Path() / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      for (const fs::directory_entry& e : fs::directory_iterator(dir_.Path() / folder))
        if (e.path().extension() == ".svg")
          dir_.Write((fs::path(folder) / e.path().stem()).string() + ".png", mediatest::Bmp(8, 8));
    }
    dir_.Write("Title/Title.AppScreen", "Data{\n\tType = 0\n}\n");
    dir_.Write("Map/Map.AppScreen", "Data{\n\tType = 0\n}\n");
    fs::create_directories(dir_.Path() / "Local/en");
    fs::copy(shipped / "Local/en/txt", dir_.Path() / "Local/en/txt",
            fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(dir_.Path() / "User");
    fs::create_directories(dir_.Path() / "App");
    const String root = platform::FromUtf8(dir_.Path().string()) + u"/";
    BaseDir = ScreensFolder = PopUpsFolder = root;
    LocalFolder = root + u"Local/en/";
    UserFolder = root + u"User/";
    AppDataFolder = root + u"App/";
    platform::ForgetFolderCache();
    oldAutoSave_ = AutoSaveScreensTextFiles;
    AutoSaveScreensTextFiles = 0;
    LoadTaggedTexts();
    // The two price styles, told apart by name.
    for (const char16_t* name : {u"MiniGamesCantAfford", u"MiniGameText_Normal"}) {
      Ref<TTextClass> style = CreatePlainTextClass();
      style->Name = name;
      ClassManager::AddClass(style);
    }

    testsupport::ReplaceClock(now_);
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    ClearRecentReports();
    platform::SeedRnd(4242);
    MiniGamePrices() = {50, 120, 200, 300, 400, 500};
  }

  void TearDown() override {
    // A summary or lose pop-up left open over its game holds the game that holds it.
    if (MiniSummaryPopUp()) MiniSummaryPopUp()->Source = nullptr;
    if (MiniLosePopUp()) MiniLosePopUp()->Source = nullptr;
    for (const Ref<TAppScreen>& s : {Ref<TAppScreen>(BattleShipsScreen()), Ref<TAppScreen>(MineSweeperScreen()), Ref<TAppScreen>(WordSearchScreen()), title_, map_})
      if (s) s->HideAllPopUps();
    for (Ref<TAppScreen>* s : screens_) *s = nullptr;
    BattleShipsScreen() = nullptr;
    MineSweeperScreen() = nullptr;
    WordSearchScreen() = nullptr;
    WordSearchAllWords().clear();
    WordSearchPool().clear();
    GetWordSearchStyles() = {};
    GetMineSweeperImages() = {};
    GetMineSweeperSeams() = {};
    BattleShipsPutShipsPopUp() = nullptr;
    InfoPopUp() = nullptr;
    MiniGamesPopUp() = nullptr;
    PickMiniGamesPopUp() = nullptr;
    MiniSummaryPopUp() = nullptr;
    MiniLosePopUp() = nullptr;
    LockedBonusGamePopUp() = nullptr;
    UnlockMiniGamePopUp() = nullptr;
    PayForMiniGamePopUp() = nullptr;
    GetBattleShipsImages() = {};
    GetMiniGamesSeams() = {};
    MiniGamePrices() = {};
    TPickMiniGames::PriceClasses = {};
    CurrentProfile = nullptr;
    ProfilesList.clear();
    ProfilesLoaded = 0;
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    testsupport::RestoreClock();
    AutoSaveScreensTextFiles = oldAutoSave_;
    folders_.Restore();
    platform::ShutdownDisplay();
  }

  // Every screen and pop-up made and set up as the loader would; the title is the current screen.
  void MakeAll() {
    CreateInfoPopUp();
    CreateBattleShips();
    CreateBattleShipsPutShips();
    CreateMiniMineSweeper();
    CreateMiniWordSearch();
    CreateMiniGameFramePopUps();
    title_ = New<TGameScreen>();
    title_->Init(0, u"Title");
    map_ = New<TGameScreen>();
    map_->Init(2, u"Map");
    for (Ref<TAppScreen> s :
         {Ref<TAppScreen>(InfoPopUp()), Ref<TAppScreen>(BattleShipsScreen()), Ref<TAppScreen>(BattleShipsPutShipsPopUp()),
          Ref<TAppScreen>(MineSweeperScreen()), Ref<TAppScreen>(WordSearchScreen()),
          Ref<TAppScreen>(MiniGamesPopUp()), Ref<TAppScreen>(PickMiniGamesPopUp()), Ref<TAppScreen>(MiniSummaryPopUp()),
          Ref<TAppScreen>(MiniLosePopUp()), Ref<TAppScreen>(LockedBonusGamePopUp()),
          Ref<TAppScreen>(UnlockMiniGamePopUp()), Ref<TAppScreen>(PayForMiniGamePopUp()), title_, map_})
      s->SetupNow();
    SetScreen(title_);
  }

  // A player with the gold, current and in the loaded list (so purchases save it).
  void GivePlayer(int gold) {
    CurrentProfile = New<TProfile>();
    CurrentProfile->Name = u"Pip";
    CurrentProfile->Gold = gold;
    ProfilesList = {CurrentProfile};
    ProfilesLoaded = 1;
  }

  // A press and release on the middle of the widget, then time for any pop-up's animation.
  void ClickOn(const Ref<TGameObject>& widget) {
    ASSERT_TRUE(widget);
    ClickAt(platform::FloatToInt(widget->x + widget->Dim->w / 2), platform::FloatToInt(widget->y + widget->Dim->h / 2));
  }
  // The pointer rests over the point for a frame first, as a hand's would (a four-state button
  // takes a press only once it is over).
  void ClickAt(int x, int y) {
    Frame(x, y);
    FrameDriver::Click(x, y);
    Frames(40);
  }
  // Frames until the screen is current, its fade-in is over and a pop-up it opened has shown
  // (the cross-fade takes 1.2 s, a pop-up's show 0.5 s).
  void SettleOn(const Ref<TAppScreen>& screen) {
    for (int i = 0; i < 200 && GetCurrentScreen().Get() != screen.Get(); ++i) Frame();
    Frames(40);
  }
  Ref<TAppPopUp> Top() const {
    const Ref<TAppScreen> s = GetCurrentScreen();
    return s && s->PopUps.Count() > 0 ? s->PopUps.Last() : Ref<TAppPopUp>();
  }
  bool Open(const Ref<TAppPopUp>& p) const { return GetCurrentScreen() && GetCurrentScreen()->isPopUp(p) != 0; }
  String InfoText() const { return InfoPopUp()->Text ? InfoPopUp()->Text->CurrText : String(); }

  // Battleships started and its fleet placed with Ok; the first turn is drawn.
  void StartBattle() {
    ChangeScreen(BattleShipsScreen());
    SettleOn(BattleShipsScreen());
    ASSERT_TRUE(Open(BattleShipsPutShipsPopUp()));
    ClickOn(BattleShipsPutShipsPopUp()->ButtonOk);
    ASSERT_FALSE(Open(BattleShipsPutShipsPopUp()));
    Frames(2);
  }

  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
  int oldAutoSave_ = 0;
  Ref<TAppScreen> title_, map_;
  std::vector<Ref<TAppScreen>*> screens_ = {&title_, &map_};
};

}  // namespace minitest
