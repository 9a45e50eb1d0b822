/*
 * Handles the clicks of three pop-ups and turns them into calls on the current profile, screen
 * changes or further pop-ups. Each pop-up binds its buttons by name in OnSetup and compares the
 * clicked object with them in OnInterface. Choices that would drop progress go through ShowInfo
 * first, which receives static functions as its answers; these have no instance, so they reach
 * pop-ups and profile through global accessors. The create functions fill those accessors.
 */
#include "game/title/GameMenus.h"

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenBinding.h"
#include "game/title/Options.h"
#include "game/title/TitleScreen.h"
#include "gamebase/profiles/Profile.h"

QT_REGISTER_CLASS(TPickGameMode, TPopUp) {
  c.Field("ModeEasy", &TPickGameMode::ModeEasy);
  c.Field("ModeHard", &TPickGameMode::ModeHard);
}
QT_REGISTER_CLASS(TContinueGame, TPopUp) {
  c.Field("ButtonContinue", &TContinueGame::ButtonContinue);
  c.Field("ButtonStartNew", &TContinueGame::ButtonStartNew);
  c.Field("ButtonMenu", &TContinueGame::ButtonMenu);
}
QT_REGISTER_CLASS(TInGameMenu, TPopUp) {
  c.Field("ButtonResume", &TInGameMenu::ButtonResume);
  c.Field("ButtonRestart", &TInGameMenu::ButtonRestart);
  c.Field("ButtonSettings", &TInGameMenu::ButtonSettings);
  c.Field("ButtonMenu", &TInGameMenu::ButtonMenu);
  c.Field("ButtonMap", &TInGameMenu::ButtonMap);
}

namespace {

// Every button of these pop-ups is one the player needs.
Ref<TUILightButton> Button(TAppScreen& popup, StringView name) { return BindScreenObject<TUILightButton>(popup, name); }

// Compares identity, not names. The null checks keep "nothing clicked" from matching a button that
// is not bound.
bool Is(const Ref<TGameObject>& clicked, const Ref<TUILightButton>& button) {
  return clicked && button && clicked.Get() == button.Get();
}

}  // namespace

// ---- Game mode

void TPickGameMode::OnSetup() {
  ModeEasy = Button(*this, u"ButtonEasy");
  ModeHard = Button(*this, u"ButtonHard");
}

void TPickGameMode::OnInterface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  // Easy gives 0, hard 1, and a click elsewhere or no click gives -1, which the next line turns
  // away.
  const int mode = Is(clicked, ModeEasy) ? 0 : Is(clicked, ModeHard) ? 1 : -1;
  if (mode < 0 || !CurrentProfile) return;
  // The mode is stored before the flow call, so the new game starts with the chosen one already in
  // the profile.
  CurrentProfile->Mode = mode;
  CurrentProfile->FLOW_StartNewGame();
}

// ---- Continue

void TContinueGame::OnSetup() {
  ButtonContinue = Button(*this, u"ButtonContinue");
  ButtonStartNew = Button(*this, u"ButtonStartNew");
  ButtonMenu = Button(*this, u"ButtonMainMenu");
}

// The menu button only hides this pop-up and changes no screen; whatever lies beneath is shown
// again.
void TContinueGame::OnInterface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (Is(clicked, ButtonContinue))
    GoContinue();
  else if (Is(clicked, ButtonStartNew))
    GoStartNew();
  else if (Is(clicked, ButtonMenu))
    HidePopUp(RefTo(this));
}

void TContinueGame::GoContinue() {
  if (CurrentProfile) CurrentProfile->FLOW_ContinueGame();
}

// The second function is the refusing answer and is empty, so the continue pop-up simply stays.
void TContinueGame::GoStartNew() { ShowInfo(GetTxt(4), CStartNewGame, [] {}); }

void TContinueGame::CStartNewGame() {
  HidePopUp(ContinueGamePopUp());
  ShowPopUp(GameModePopUp());
}

// ---- In-game menu

void TInGameMenu::OnSetup() {
  ButtonResume = Button(*this, u"ButtonContinue");
  ButtonRestart = Button(*this, u"ButtonRestart");
  ButtonSettings = Button(*this, u"ButtonSettings");
  ButtonMenu = Button(*this, u"ButtonMainMenu");
  ButtonMap = Button(*this, u"ButtonMap");
}

// Resume and settings act at once, while restart and the map ask first. With a tutorial level the
// map button only shows a message, as that ShowInfo call has no accepting function; without a
// profile the ordinary map question is asked. The main menu button switches to the title without a
// question.
void TInGameMenu::OnInterface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (Is(clicked, ButtonResume)) {
    HidePopUp(RefTo(this));
  } else if (Is(clicked, ButtonRestart)) {
    ShowInfo(GetTxt(5), RestartLevelFunction, [] {});
  } else if (Is(clicked, ButtonSettings)) {
    ShowPopUp(OptionsPopUp());
  } else if (Is(clicked, ButtonMap)) {
    // A tutorial level cannot be left for the map.
    if (CurrentProfile && CurrentProfile->TutorialLevel != 0)
      ShowInfo(GetTxt(7), [] {});
    else
      ShowInfo(GetTxt(6), GoMapFunc, [] {});
  } else if (Is(clicked, ButtonMenu)) {
    ChangeScreen(TitleScreen());
  }
}

// The map is reached through a hook; while it is unset, accepting the question has no effect.
void TInGameMenu::GoMapFunc() {
  if (GetFrontSeams().GoMap) GetFrontSeams().GoMap();
}

void TInGameMenu::RestartLevelFunction() {
  if (CurrentProfile) CurrentProfile->FLOW_RestartLevel();
}

// ---- Creation

Ref<TPickGameMode>& GameModePopUp() {
  static Ref<TPickGameMode> popup;
  return popup;
}
Ref<TContinueGame>& ContinueGamePopUp() {
  static Ref<TContinueGame> popup;
  return popup;
}
Ref<TInGameMenu>& InGameMenuPopUp() {
  static Ref<TInGameMenu> popup;
  return popup;
}

Ref<TPickGameMode> CreatePickGameMode() {
  // The accessor is filled before Init, so code running inside Init can already reach the pop-up
  // through it. The other two create functions keep the same order.
  GameModePopUp() = New<TPickGameMode>();
  GameModePopUp()->Init(107, u"GameMode");
  return GameModePopUp();
}

Ref<TContinueGame> CreateContinueGame() {
  ContinueGamePopUp() = New<TContinueGame>();
  ContinueGamePopUp()->Init(108, u"ContinueGame");
  return ContinueGamePopUp();
}

Ref<TInGameMenu> CreateInGameMenu() {
  InGameMenuPopUp() = New<TInGameMenu>();
  InGameMenuPopUp()->Init(123, u"InGameMenu");
  return InGameMenuPopUp();
}
