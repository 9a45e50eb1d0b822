#pragma once
// The play screen on the shipped data folder (see ShippedScreensFixture.h), scripted mouse and
// keys, and a small level of our own.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIButton.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezTile.h"
#include "game/hud/Summary.h"
#include "game/maingame/BoardDisplayers.h"
#include "game/maingame/HintFlight.h"
#include "game/maingame/MainGame.h"
#include "game/maingame/MainGameSeams.h"
#include "game/maingame/Panels.h"
#include "game/maingame/TileFantoms.h"
#include "game/shell/GameStartup.h"
#include "gamebase/profiles/Profile.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "support/FrameDriver.h"
#include "tests/game/ShippedScreensFixture.h"

namespace maingametest {

// A ".ml" text: palette numbers of the layers, rows of cells ("1 0 2"), tile size index, position.
inline std::string LevelText(const std::string& colors, const std::vector<std::string>& rows, int hints = 1,
                             int size = 3, int x = 300, int y = 300) {
  std::string s = "Data{\n\tColors = \"" + colors + "\"\n\tSize = " + std::to_string(size) +
                  "\n\tNumberSize = 2\n\tDims = " + std::to_string(rows.size()) + ", " +
                  std::to_string((rows[0].size() + 1) / 2) + "\n\tScore = 0\n\tMistakes = 0, 5\n\tPosition = " +
                  std::to_string(x) + ", " + std::to_string(y) + "\n\tHints = " + std::to_string(hints) +
                  "\n\tSecondsForStars = 0\n\tTime = 0, 0\n\tStarsLost = 0\n}\nRows{\n";
  for (size_t r = 0; r < rows.size(); ++r) s += "\tRow" + std::to_string(r) + " = \"" + rows[r] + "\"\n";
  return s + "}\n";
}

// The in-game menu is not built yet: its seam counts.
struct MenuStandIn {
  int menus = 0;
  void Install() {
    GetMainGameSeams() = MainGameSeams();
    GetMainGameSeams().ShowInGameMenu = [this] { ++menus; };
  }
};

// The tutorial's answers stand in for it: no tool for a lesson (0) until a test gives one, and
// the asks and the wins told are recorded.
struct TutorialStandIn {
  int startTool = 0;
  std::vector<int> toolAsked;          // the tutorial levels the start tool was asked for
  std::vector<const TGameObject*> won;  // the displayer given at each win told
  void Install() {
    GetMainGameSeams().TutorialStartTool = [this](int tutorialLevel) {
      toolAsked.push_back(tutorialLevel);
      return startTool;
    };
    GetMainGameSeams().TutorialLevelWon = [this](const Ref<TGameObject>& displayer) { won.push_back(displayer.Get()); };
  }
};

class MainGameFixture : public gametest::ShippedScreensFixture {
protected:
  void SetUp() override {
    // A small window onto the workbench's 1920 x 1080 keeps the software renderer quick.
    ASSERT_NO_FATAL_FAILURE(OpenShippedScreens(displayWidth_, now_, 11));
    stand.Install();
    tutorial.Install();
    CurrentProfile->Stage = 2;
    CurrentProfile->Level = 4;
    CreateInfoPopUp();
    CreateSummary();
    CreateLoseLevel();
    for (const Ref<TAppPopUp>& p : std::vector<Ref<TAppPopUp>>{InfoPopUp(), SummaryPopUp(), LoseLevelPopUp()}) p->SetupNow();
    game = CreateMainGame();
    game->SetupNow();
  }
  void TearDown() override {
    GetMainGameSeams() = MainGameSeams();
    GetProfileSeams().SetLevel = nullptr;
    ClearTileFantoms();
    TileOverlayAlpha = 1.0f;
    CurrentProfile = nullptr;
    if (level) level->Free();
    level = nullptr;
    if (game) {
      game->Logic->SetLevel(nullptr);
      game->Logic->Free();
      game->Free();
    }
    game = nullptr;
    MainGame() = nullptr;
    InfoPopUp() = nullptr;
    SummaryPopUp() = nullptr;
    LoseLevelPopUp() = nullptr;
    SetCurrentDurezezLogic(nullptr);
    SetCurrentDurezezLevel(nullptr);
    SetDurezezHost(nullptr);
    CloseShippedScreens();
  }

  // The level handed to the screen, then the screen shown and prepared, as the game flow does.
  void Start(const std::string& text) {
    const std::string path = dir_.Write("test.ml", text);
    platform::ForgetFolderCache();
    level = LoadDurezezLevel(platform::FromUtf8(path));
    ASSERT_TRUE(level);
    GetProfileSeams().SetLevel(level);
    MainLoop::SetCurrScreen(game);
    game->Start();
    game->Prepare();
  }

  // One 60-fps frame of the loop: update, draw, input, with the pointer so.
  void Frame() {
    now_ += 17;
    MainLoop::Update();
    MainLoop::Draw();
    MainLoop::Interface();
    Mouse::hit[1] = Mouse::hit[2] = 0;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // One frame of the loop, drawn on a cleared display and read back.
  platform::Pixmap Shot() {
    now_ += 17;
    MainLoop::Update();
    platform::Cls();
    MainLoop::Draw();
    MainLoop::Interface();
    Mouse::hit[1] = Mouse::hit[2] = 0;
    platform::FlushDrawing();
    return platform::ReadPixels();
  }
  // The same state drawn again with nothing kept from earlier frames.
  platform::Pixmap Redrawn() {
    platform::DiscardDrawing();
    platform::Cls();
    MainLoop::Draw();
    platform::FlushDrawing();
    return platform::ReadPixels();
  }
  // Frames until the screen is in the state (at most limit); the frames it took.
  int RunUntilState(int state, int limit = 600) {
    int n = 0;
    while (game->State != state && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }

  void PointAt(float x, float y) {
    Mouse::x = static_cast<int>(x);
    Mouse::y = static_cast<int>(y);
  }
  void PointAtTile(int r, int c) {
    Ref<TDurezezTile> t = level->TileAt(level->CurrColor, r, c);
    PointAt(t->x + t->Width() / 2, t->y + t->Width() / 2);
  }
  void PointAtObject(const Ref<TGameObject>& o) { PointAt(o->x + o->Dim->w / 2, o->y + o->Dim->h / 2); }
  // A press and release of the left button where the pointer is: two frames.
  void Click() {
    Mouse::down[1] = 1;
    Mouse::hit[1] = 1;
    Frame();
    Mouse::down[1] = 0;
    Frame();
  }
  // On the board a line is built while the button is held, so a click on a tile takes a frame
  // more: press, hold, release.
  void ClickTile(int r, int c) {
    PointAtTile(r, c);
    Mouse::down[1] = 1;
    Mouse::hit[1] = 1;
    Frame();
    Frame();
    Mouse::down[1] = 0;
    Frame();
  }
  void TapKey(SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = sc;
    platform::HandleEvent(e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    platform::HandleEvent(e);
  }

  int64_t now_ = 100000;
  int displayWidth_ = 480;
  MenuStandIn stand;
  TutorialStandIn tutorial;
  Ref<TMainGame> game;
  Ref<TDurezezLevel> level;
};

}  // namespace maingametest
