/*
 * Plays a queue of logos with a black cover that fades between them. OnSetup fills the queue from
 * the screen's block file and OnPrepare takes the first logo off it. In OnUpdate, once WaitTime
 * has passed, GetNextSplash raises dFade to 1, Fade follows, and the logo is swapped under full
 * black. When the queue is empty the same call changes to the loading screen instead.
 */
#include "branding/splash/SplashScreen.h"

#include <algorithm>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "platform/Draw.h"
#include "platform/Files.h"

QT_REGISTER_CLASS(TSplash, Object) {
  c.Field("WaitTime", &TSplash::WaitTime);
  c.Field("Image", &TSplash::Image);
}

QT_REGISTER_CLASS(TSplashScreen, TAppScreen) {
  c.Field("CurrSplash", &TSplashScreen::CurrSplash);
  c.Field("Fade", &TSplashScreen::Fade);
  c.Field("dFade", &TSplashScreen::dFade);
}

String TSplashScreen::GetUrl() { return BaseDir + u"Branding/" + Name + u"/"; }

void TSplashScreen::OnSetup() {
  isMouseDrawed = 0;
  if (platform::FileType(u"NoLogos.txt") == platform::FILETYPE_FILE) return;
  SplashesList.Clear();
  const String folder = GetUrl();
  Ref<TBlockFile> root = LoadBlockFile(folder + u"Splash.BlockFile");
  for (const Ref<TBlockFile>& block : root->SubFiles) {
    if (!block->isABlock() || !platform::EqualsNoCase(block->name, u"Splash")) continue;
    Ref<TSplash> splash = New<TSplash>();
    splash->Image = LoadAppImage(folder + BlockGetString(block, u"Url"), -1, 0, 1.0f, 1.0f);
    splash->WaitTime = BlockGetInt(block, u"Time");
    SplashesList.AddLast(splash);
  }
}

void TSplashScreen::OnPrepare() {
  if (!SplashesList.IsEmpty()) {
    CurrSplash = SplashesList.First();
    SplashesList.Remove(CurrSplash);
  }
  Fade = 0;
  dFade = 0;
}

void TSplashScreen::OnUpdate() {
  const float step = kFadeStep * FrameFactor();
  // The clamp lands Fade exactly on dFade, which the comparison with 1 below relies on. At a frame
  // factor of 1 the cover takes about 20 frames from 0 to 1.
  Fade = Fade < dFade ? std::min(dFade, Fade + step) : std::max(dFade, Fade - step);
  if (Fade == 1 && dFade == 1) {
    CurrSplash = SplashesList.First();
    if (CurrSplash) {
      SplashesList.Remove(CurrSplash);
      WaitTime = AppTime() + CurrSplash->WaitTime;
    }
    dFade = 0;
  }
  if (WaitTime == 0 && CurrSplash) WaitTime = AppTime() + CurrSplash->WaitTime;
  // After a timeout this holds again on each frame of the fade, but the next logo leaves the queue
  // only at full black, so the repeated calls just set dFade to 1 again.
  if (WaitTime < AppTime()) GetNextSplash();
}

void TSplashScreen::GetNextSplash() {
  if (SplashesList.IsEmpty()) {
    ChangeScreen(FindScreenByName(u"LoadingScreen"));
    return;
  }
  dFade = 1;
}

void TSplashScreen::Interface() {
  // A click while the cover is closing is ignored. On the last logo it changes the screen at once,
  // without a fade.
  if (dFade == 0 && Mouse::Hit(1)) GetNextSplash();
}

void TSplashScreen::OnDraw() {
  if (CurrSplash) {
    platform::SetColor(255, 255, 255);
    platform::SetRotation(0);
    platform::SetScale(1, 1);
    platform::SetAlpha(1);
    platform::SetBlend(3);
    DrawAppImage(CurrSplash->Image, 0, 0);
  }
  if (Fade != 0) {
    platform::SetColor(0, 0, 0);
    platform::SetAlpha(Fade);
    platform::SetBlend(3);
    platform::SetScale(1, 1);
    platform::SetRotation(0);
    platform::DrawRect(-1000, -1000, 5000, 5000);
  }
}

Ref<TSplashScreen> CreateSplashScreen() {
  Ref<TSplashScreen> screen = New<TSplashScreen>();
  screen->Init(4, u"Logos");
  return screen;
}
