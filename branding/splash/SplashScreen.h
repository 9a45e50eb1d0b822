#pragma once
// The logo splash at start-up: our logos one after another, each for its time, black between
// them, a click skipping one, then the change to the loading screen.
#include <cstdint>

#include "engine/core/appcore/AppScreen.h"
#include "engine/presentation/media/AppImage.h"

// One logo of the splash.
class TSplash : public Object {
  QT_CLASS(TSplash);
  int WaitTime = 0;  // ms on screen
  Ref<TAppImage> Image;
};

// The screen "Logos" that shows the logos of its "Splash.BlockFile".
class TSplashScreen : public TAppScreen {
  QT_CLASS(TSplashScreen);
  TList<TSplash> SplashesList;  // the logos still to show, in file order
  Ref<TSplash> CurrSplash;
  int64_t WaitTime = 0;  // application time at which the current logo's time is up; 0 = not set
  float Fade = 0;        // opacity of the black cover
  float dFade = 0;       // target of Fade

  // Fade speed per 60-fps frame.
  static constexpr float kFadeStep = 0.05f;

  // To black for the next logo, or the change to the loading screen once none is left.
  virtual void GetNextSplash();

  String GetUrl() override;
  void OnSetup() override;
  void OnDraw() override;
  void OnUpdate() override;
  void OnPrepare() override;
  void Interface() override;
};

// The one splash screen, registered as "Logos" with id 4.
Ref<TSplashScreen> CreateSplashScreen();
