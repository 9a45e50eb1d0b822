#pragma once
// The three small pop-ups that steer the game's flow: the game mode of a new game, continuing a
// saved game or starting anew, and the menu over the play screen.
#include "engine/presentation/ui/UIButton.h"
#include "gamebase/screens/PopUp.h"

// "GameMode": easy or hard, then a new game.
class TPickGameMode : public TPopUp {
  QT_CLASS(TPickGameMode);

  Ref<TUILightButton> ModeEasy;  // "ButtonEasy"
  Ref<TUILightButton> ModeHard;  // "ButtonHard"

  void OnSetup() override;
  void OnInterface() override;
};

// "ContinueGame": the saved game, a new one (after a question) or back to the title.
class TContinueGame : public TPopUp {
  QT_CLASS(TContinueGame);

  Ref<TUILightButton> ButtonContinue;  // "ButtonContinue"
  Ref<TUILightButton> ButtonStartNew;  // "ButtonStartNew"
  Ref<TUILightButton> ButtonMenu;      // "ButtonMainMenu"

  virtual void GoContinue();
  // Asks first; the answer Ok runs CStartNewGame.
  virtual void GoStartNew();
  // The continue pop-up hides and the game-mode pop-up shows, so a new game asks for its mode.
  static void CStartNewGame();

  void OnSetup() override;
  void OnInterface() override;
};

// "InGameMenu" over the play screen: resume, restart, the options, the map and the title.
class TInGameMenu : public TPopUp {
  QT_CLASS(TInGameMenu);

  Ref<TUILightButton> ButtonResume;    // "ButtonContinue"
  Ref<TUILightButton> ButtonRestart;   // "ButtonRestart"
  Ref<TUILightButton> ButtonSettings;  // "ButtonSettings"
  Ref<TUILightButton> ButtonMenu;      // "ButtonMainMenu"
  Ref<TUILightButton> ButtonMap;       // "ButtonMap"

  static void GoMapFunc();
  static void RestartLevelFunction();

  void OnSetup() override;
  void OnInterface() override;
};

// The pop-ups, "GameMode" 107, "ContinueGame" 108 and "InGameMenu" 123. Start-up.
Ref<TPickGameMode> CreatePickGameMode();
Ref<TContinueGame> CreateContinueGame();
Ref<TInGameMenu> CreateInGameMenu();
// Null until created.
Ref<TPickGameMode>& GameModePopUp();
Ref<TContinueGame>& ContinueGamePopUp();
Ref<TInGameMenu>& InGameMenuPopUp();
