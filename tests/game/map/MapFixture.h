#pragma once
// The world map on the shipped data folder (see ShippedScreensFixture.h), a scripted mouse, and
// stand-ins for the screens and pieces the map hands over to (each counts what it was asked).
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenCrosser.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIImage.h"
#include "engine/presentation/ui/UIText.h"
#include "game/map/MapPicture.h"
#include "game/map/MapScreen.h"
#include "game/map/MapSeams.h"
#include "game/map/MapTraveler.h"
#include "game/shell/GameStartup.h"
#include "game/title/TitleScreen.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/screens/PopUp.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "support/FrameDriver.h"
#include "tests/game/ShippedScreensFixture.h"

namespace maptest {

// What the map asked of the pieces it hands over to.
struct Asked {
  int levels = 0;      // levels started (the play screen's SetLevel)
  int miniGames = 0;   // mini-games started
  int lastMiniGame = -1;
  int diaries = 0;     // the diary told to come back to the map
  int price = 500;
};

class MapFixture : public gametest::ShippedScreensFixture {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenShippedScreens(480, now_));
    CreateInfoPopUp();
    InfoPopUp()->SetupNow();
    for (auto [id, name] : {std::pair{0, u"Title"}, std::pair{1, u"MainGame"}, std::pair{3, u"Diary"}}) {
      Ref<TGameScreen> screen = New<TGameScreen>();
      screen->Init(id, name);
    }
    GetProfileSeams().SetLevel = [this](const Ref<Object>&) { ++asked.levels; };
    GetMapSeams().MiniGamePrice = [this](int) { return asked.price; };
    GetMapSeams().PlayMiniGame = [this](int game, const Ref<TAppScreen>&) {
      ++asked.miniGames;
      asked.lastMiniGame = game;
    };
    GetMapSeams().SetDiaryGoToScreen = [this](const Ref<TAppScreen>&) { ++asked.diaries; };
    CurrentProfile->FLOW_UnlockLevel(1, 1);
    map = CreateMapScreen();
    map->SetupNow();
  }
  void TearDown() override {
    GetProfileSeams() = ProfileSeams();
    GetMapSeams() = MapSeams();
    GetFrontSeams() = FrontSeams();
    CurrentProfile = nullptr;
    if (map) map->Free();
    map = nullptr;
    MapScreen() = nullptr;
    InfoPopUp() = nullptr;
    CloseShippedScreens();
  }

  // The map shown and prepared, as a change of screen does.
  void Enter() {
    MainLoop::SetCurrScreen(map);
    map->Start();
    map->Prepare();
  }
  // A visit after the first one: no glide over the whole map.
  void EnterAgain() {
    CurrentProfile->isMapShowEffectShowed = 1;
    Enter();
  }

  // One 60-fps frame with the pointer so: update, draw, input.
  void Frame(int x = 0, int y = 0, bool down = false, int dy = 0, int dz = 0) {
    now_ += 17;
    AppTime();
    Mouse::hit[1] = down && !Mouse::down[1] ? 1 : 0;
    Mouse::x = x;
    Mouse::y = y;
    Mouse::down[1] = down ? 1 : 0;
    Mouse::dy = dy;
    Mouse::dz = dz;
    MainLoop::Update();
    MainLoop::Draw();
    MainLoop::Interface();
    Mouse::hit[1] = 0;
    Mouse::dy = Mouse::dz = 0;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame(5, 500);
  }
  // A press and a release on the point without moving.
  void Click(int x, int y) {
    Frame(x, y, true);
    Frame(x, y, false);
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
  float MapY() const { return map->Map->Dim->y; }
  // Where a spot is drawn once the map lies at y (one frame places it).
  void ShowMapAt(float y) {
    map->Map->Dim->y = y;
    Frame(5, 500);
  }
  Ref<TMapLevel> Spot(int id) const { return map->MapLevels->MapLevels.at(id - 1); }
  Ref<TAppScreen> ChangingTo() const {
    const Ref<TAppScreenCrosser>& crosser = GetScreenCrosser();
    return MainLoop::CurrentScreen().Get() == crosser.Get() && crosser->Screen.size() > 1 ? crosser->Screen[1] : nullptr;
  }
  bool InfoShown() const { return map->isPopUp(InfoPopUp()) != 0; }

  int64_t now_ = 100000;
  Asked asked;
  Ref<TMapScreen> map;
};

}  // namespace maptest
