#pragma once
// The title screen, the game's main menu: play or continue, the players, the options, the
// mini-games, the awards and quitting. It insists on a current player: while there is none it
// opens the name entry for a new one and its buttons do nothing.
#include <functional>

#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIImage.h"
#include "gamebase/screens/PopUp.h"

#include "engine/presentation/ui/UIAnimImage.h"

// What the front screens reach in parts built elsewhere. Each hook does nothing while empty; the
// part that owns the call fills it.
struct FrontSeams {
  // The profile manager's AddNewProfile: the name entry for a new player.
  std::function<void()> AddNewProfile;
  // Opens the profile manager "Profiles".
  std::function<void()> ShowProfiles;
  // Opens the mini-game chooser.
  std::function<void()> ShowMiniGames;
  // Opens the awards pop-up.
  std::function<void()> ShowAwards;
  // The change to the world map.
  std::function<void()> GoMap;
  // The play screen's CheckMusic: the level music again when music is on.
  std::function<void()> PlayScreenCheckMusic;
};
FrontSeams& GetFrontSeams();

// The screen "Title".
class TTitleScreen : public TGameScreen {
  QT_CLASS(TTitleScreen);

  Ref<TUIButton> ButtonPlay;          // "Play"
  Ref<TUILightButton> ButtonPlayers;  // "Profiles"
  Ref<TUILightButton> ButtonOptions;  // "Settings"
  Ref<TUILightButton> ButtonGames;    // "BonusGames"
  Ref<TUILightButton> ButtonQuit;     // "Quit"
  Ref<TUILightButton> ButtonAwards;   // "Credits"
  int WasFirstTime = 0;
  Ref<TGameObject> Logo;  // "Logo"

  void OnUpdate() override;
  void OnSetup() override;
  // The logo and the buttons fade out while a pop-up is shown: the pop-ups' ribbons and panels
  // stand where its ribbon and the buttons are, and neither should peek out from under the other.
  void DrawFirst() override;
  // Ignored entirely while there is no current player.
  void Interface() override;
  // The continue pop-up when the player has a game to continue, else the game-mode pop-up.
  virtual void GoPlay();
  // Every animator of the tree that has a default animation plays it from its start.
  virtual void StartDefaultAnims();
  // With music on, the screen's music starts again.
  virtual void CheckMusic();
};

// The one title screen, "Title" with id 0. Start-up.
Ref<TTitleScreen> CreateTitleScreen();
// Null until CreateTitleScreen.
Ref<TTitleScreen>& TitleScreen();

// A part of a logo in screen files; it has no behaviour of its own.
class TLogoPart : public TGameObject {
  QT_CLASS(TLogoPart);

  Ref<TUIAnimImage> AnimImg;
  Ref<TUIImage> Text;

  void OnSetup() override {}
};
