/*
 * Drives the main menu. OnSetup looks up the buttons and the logo by their screen names, and
 * Interface sends a click on one of the buttons either to a pop-up opened here or to a hook in the
 * shared FrontSeams, which other parts fill. OnUpdate clears away the loading screen once and asks
 * for a new player while there is none, and DrawFirst fades the menu against the pop-ups. The
 * single screen lives in the static reference behind TitleScreen(), which stays null until
 * CreateTitleScreen has run.
 */
#include "game/title/TitleScreen.h"

#include <algorithm>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/AppTime.h"
#include "engine/presentation/components/Animator.h"
#include "game/shell/AppEnd.h"
#include "game/shell/LoadingScreen.h"
#include "game/title/GameMenus.h"
#include "game/title/Options.h"
#include "gamebase/profiles/Profile.h"

QT_REGISTER_CLASS(TTitleScreen, TGameScreen) {
  c.Field("ButtonPlay", &TTitleScreen::ButtonPlay);
  c.Field("ButtonPlayers", &TTitleScreen::ButtonPlayers);
  c.Field("ButtonOptions", &TTitleScreen::ButtonOptions);
  c.Field("ButtonGames", &TTitleScreen::ButtonGames);
  c.Field("ButtonQuit", &TTitleScreen::ButtonQuit);
  c.Field("ButtonAwards", &TTitleScreen::ButtonAwards);
  c.Field("WasFirstTime", &TTitleScreen::WasFirstTime);
}
QT_REGISTER_CLASS(TLogoPart, TGameObject) {
  c.Field("AnimImg", &TLogoPart::AnimImg);
  c.Field("Text", &TLogoPart::Text);
}

// The function-local static is built on the first call, so a hook can be filled from any start-up
// code, whatever order that runs in.
FrontSeams& GetFrontSeams() {
  static FrontSeams seams;
  return seams;
}

namespace {

// Calling an empty std::function throws, so a hook that nobody has filled is skipped here.
void Run(const std::function<void()>& hook) {
  if (hook) hook();
}

// Compares identity, not content. The null test keeps a button that was not found from matching.
bool Is(const Ref<TGameObject>& clicked, const Ref<TGameObject>& button) {
  return button && clicked.Get() == button.Get();
}

}  // namespace

void TTitleScreen::OnSetup() {
  ButtonPlay = BindScreenObject<TUIButton>(*this, u"Play");
  ButtonPlayers = BindScreenObject<TUILightButton>(*this, u"Profiles");
  ButtonOptions = BindScreenObject<TUILightButton>(*this, u"Settings");
  ButtonGames = BindScreenObject<TUILightButton>(*this, u"BonusGames");
  ButtonQuit = BindScreenObject<TUILightButton>(*this, u"Quit");
  ButtonAwards = BindScreenObject<TUILightButton>(*this, u"Credits");
  Logo = FindGameObject(u"Logo");
}

void TTitleScreen::DrawFirst() {
  // About a sixth of a second either way, at any frame rate.
  constexpr float kLogoFadeStep = 0.1f;
  const float step = kLogoFadeStep * FrameFactor();
  // The direction is chosen anew at each draw, so a pop-up that closes in mid-fade turns the fade
  // round from the alpha reached.
  const bool away = isPopUpShowed() != 0;
  const Ref<TGameObject> fading[] = {Logo,        ButtonPlay,   ButtonPlayers, ButtonOptions,
                                     ButtonGames, ButtonAwards, ButtonQuit};
  for (const Ref<TGameObject>& object : fading) {
    if (!object || !object->RGB) continue;
    float& a = object->RGB->a;
    // The clamp ends the fade exactly at 0 or 1: from 0.95 with a step of 0.1 it gives 1, not
    // 1.05.
    a = away ? std::max(0.0f, a - step) : std::min(1.0f, a + step);
  }
}

void TTitleScreen::OnUpdate() {
  if (!WasFirstTime) {
    // The loading screen's bar is never shown again.
    if (const Ref<TLoadingScreen> loading = Cast<TLoadingScreen>(FindScreenByName(u"LoadingScreen")))
      loading->Free2();
    WasFirstTime = 1;
  }
  // While the name entry is shown this screen is not updated, so it opens once.
  if (!CurrentProfile) Run(GetFrontSeams().AddNewProfile);
}

void TTitleScreen::Interface() {
  if (!CurrentProfile) return;
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  if (Is(clicked, ButtonPlay)) {
    GoPlay();
  } else if (Is(clicked, ButtonPlayers)) {
    Run(GetFrontSeams().ShowProfiles);
  } else if (Is(clicked, ButtonOptions)) {
    ShowPopUp(OptionsPopUp());
  } else if (Is(clicked, ButtonGames)) {
    Run(GetFrontSeams().ShowMiniGames);
  } else if (Is(clicked, ButtonAwards)) {
    Run(GetFrontSeams().ShowAwards);
  } else if (Is(clicked, ButtonQuit)) {
    // The first callback ends the application and the second does nothing. The leading :: selects
    // the global function even if the class has a member of that name.
    ShowInfo(GetTxt(5), [] { ::OnAppEnd(); }, [] {});
  }
}

void TTitleScreen::GoPlay() {
  // Interface has already ruled out a null profile, but another caller of GoPlay may not have;
  // without a profile the game-mode pop-up opens.
  if (CurrentProfile && CurrentProfile->isContinueAvailable())
    ShowPopUp(ContinueGamePopUp());
  else
    ShowPopUp(GameModePopUp());
}

void TTitleScreen::StartDefaultAnims() {
  TList<TAppObj> all;
  FindAllObjects(all);
  for (const Ref<TAppObj>& obj : all) {
    // The list holds TAppObj references, while AnimatorOf is given a TGameObject, so objects of
    // other kinds are passed over.
    const auto* object = dynamic_cast<const TGameObject*>(obj.Get());
    if (!object) continue;
    const Ref<TAppAnimator> animator = AnimatorOf(*object);
    if (animator && animator->DefaultAnim) animator->Start();
  }
}

void TTitleScreen::CheckMusic() {
  if (MusicOn) PrepareMusic();
}

Ref<TTitleScreen>& TitleScreen() {
  static Ref<TTitleScreen> title;
  return title;
}

Ref<TTitleScreen> CreateTitleScreen() {
  // Stored before Init, so code that runs during Init can already reach the screen through
  // TitleScreen(). A second call would replace the reference with a new screen.
  TitleScreen() = New<TTitleScreen>();
  TitleScreen()->Init(0, u"Title");
  return TitleScreen();
}
