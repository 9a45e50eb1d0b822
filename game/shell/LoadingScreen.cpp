/*
 * Runs the loader one step per frame behind a growing bar, then fades a cover in and hands over to
 * the title. State drives it: 0 loads, 1 fades, 2 reads the players and switches screens, 3 does
 * nothing more. Per is the cover's alpha, while Counter and MaxCounter give the bar its length.
 * Backgrounds are loaded here too, apart from that sequence.
 */
#include "game/shell/LoadingScreen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/ObjectBlocks.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/DeltaTime.h"
#include "game/title/TitleScreen.h"
#include "gamebase/profiles/ProfilesFile.h"
#include "platform/Clock.h"

QT_REGISTER_CLASS(TLoadingScreen, TAppScreen) {
  c.Field("MaxCounter", &TLoadingScreen::MaxCounter);
  c.Field("Counter", &TLoadingScreen::Counter);
  c.Field("LoadingPer", &TLoadingScreen::LoadingPer);
  c.Field("LoadingBar", &TLoadingScreen::LoadingBar);
  c.Field("LoadingBack", &TLoadingScreen::LoadingBack);
  c.Field("LoadingImage", &TLoadingScreen::LoadingImage);
  c.Field("LoadingCover", &TLoadingScreen::LoadingCover);
  c.Field("State", &TLoadingScreen::State);
  c.Field("isGameLoaded", &TLoadingScreen::isGameLoaded);
  c.Field("Per", &TLoadingScreen::Per);
  c.Field("dPer", &TLoadingScreen::dPer);
}

QT_REGISTER_CLASS(TBackground, TGameObject) { c.Field("BackgroundIndex", &TBackground::BackgroundIndex); }

void TLoadingScreen::OnSetup() {
  LoadingBack = BindScreenObject<TUIImage>(*this, u"ImageBack");
  // Left out of the reloads below: Per starts at 0, so the cover stays invisible until loading is
  // over.
  LoadingCover = BindScreenObject<TUIImage>(*this, u"ImageBack2");
  // LoadingBar is the bar's backing; the part that grows is LoadingImage.
  LoadingBar = BindScreenObject<TUIImage>(*this, u"BarBack");
  LoadingImage = BindScreenObject<TUIImage>(*this, u"Bar");
  // The loader has loaded nothing yet, so these three load their pictures now.
  LoadingBack->Reload2();
  LoadingBar->Reload2();
  LoadingImage->Reload2();
  CountLoadingBar();
  StartTime = platform::Millisecs();
  Per = 0;
  dPer = 0;
}

void TLoadingScreen::CountLoadingBar() {
  const float w = kBarWidth * LoadingPer;
  LoadingImage->SetRect(w, 147, 0, 0, w, 147);
}

void TLoadingScreen::OnUpdate() {
  // The cover's own alpha: its world alpha is worked out from it at every draw.
  LoadingCover->RGB->a = Per;
  if (State != 0) {
    UpdateNext();
    return;
  }
  if (Loader::LoadNext() == 1) {
    isGameLoaded = 1;
    State = 1;
    // The title is drawn once beneath this screen's own drawing, so it is ready when shown.
    if (const Ref<TTitleScreen> title = TitleScreen()) {
      title->Start();
      title->Prepare();
      title->DrawScreen();
    }
    ResetDeltaTime();
  }
  Counter = std::min(Counter + 1, MaxCounter);
  // The casts keep this from being an integer division: step 3 of 12 gives 0.25, not 0.
  LoadingPer = std::min(1.0f, static_cast<float>(Counter) / static_cast<float>(MaxCounter));
  CountLoadingBar();
  LastUpdateTime = platform::Millisecs();
}

void TLoadingScreen::UpdateNext() {
  if (State == 1) {
    // Tested before Per is raised, so the frame that reaches 1 stays in state 1 and the players
    // are read only on a later update, with the cover already full. The equality is reliable
    // because std::min clamps to exactly 1.
    if (Per == 1) State = 2;
    Per = std::min(1.0f, Per + kCoverFadeStep * FrameFactor());
    LoadingCover->RGB->a = Per;
  } else if (State == 2) {
    // Once only: while no title takes over, this screen stays current, and the players must
    // not be read (and listed) again every frame.
    State = 3;
    LoadProfiles();
    AfterLoading();
    if (const Ref<TTitleScreen> title = TitleScreen()) {
      SetScreen(title);
      title->StartDefaultAnims();
    }
    ResetDeltaTime();
  }
}

void TLoadingScreen::Free2() {
  LoadingBar->FreeAsset();
  LoadingImage->FreeAsset();
}

// Repeats every 180 degrees within 0 to 1: 90 and 270 both give 1.
float TLoadingScreen::GetABSSin(float degrees) {
  return std::fabs(std::sin(degrees * std::numbers::pi_v<float> / 180.0f));
}

Ref<TLoadingScreen> CreateLoadingScreen() {
  Ref<TLoadingScreen> screen = New<TLoadingScreen>();
  screen->isNotSuspentionAware = 1;
  screen->Init(0, u"LoadingScreen");
  return screen;
}

// Called once the players are read and before the title becomes the current screen.
void AfterLoading() {}

// Queued assets count as one step however many there are: 8 screens, 3 pop-ups, 2 functions and
// some assets give 14 + 1 = 15. The extra 1 also keeps the bar's divisor above zero when nothing
// is queued.
int QueuedLoadingSteps() {
  const size_t queued = Loader::Screens().size() + Loader::PopUps().size() + Loader::Functions().size() +
                        (Loader::Assets().empty() ? 0 : 1);
  return static_cast<int>(queued) + 1;
}

void TBackground::OnRegisterFields() { RegisterField(u"BackgroundIndex"); }

// Null when the load gives no TBackground, so callers must check; otherwise the object comes back
// already started.
Ref<TBackground> LoadBackgroundObject(int n) {
  const String path = BaseDir + u"Backgrounds/Background-" + platform::IntToString(n) + u"/Background.GameObject";
  Ref<TBackground> background = Cast<TBackground>(LoadGameObjectFile(path, nullptr));
  if (!background) return nullptr;
  background->isNotSaved = 1;
  background->Start();
  return background;
}
