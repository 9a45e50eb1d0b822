#pragma once
// The loading screen between the logos and the title: one loader step a frame under a progress
// bar, then a cover fading in and the switch to the title. Also the play screen's background
// object and its loader.
#include <cstdint>
#include <functional>

#include "engine/core/appcore/AppScreen.h"
#include "engine/presentation/ui/UIImage.h"

// The screen "LoadingScreen" that works off the loader's queues.
class TLoadingScreen : public TAppScreen {
  QT_CLASS(TLoadingScreen);
  // The bar's full width in virtual pixels, and the cover's fade per 60-fps frame.
  static constexpr float kBarWidth = 1024.0f;
  static constexpr float kCoverFadeStep = 0.05f;

  int MaxCounter = 29;  // loading steps that fill the bar
  int Counter = 0;
  float LoadingPer = 0;
  Ref<TUIImage> LoadingBar;    // "BarBack"
  Ref<TUIImage> LoadingBack;   // "ImageBack"
  Ref<TUIImage> LoadingImage;  // "Bar"
  Ref<TUIImage> LoadingCover;  // "ImageBack2"
  int64_t StartTime = 0;
  int State = 0;  // 0 loading, 1 fading the cover in, 2 switching to the title, 3 done
  int isGameLoaded = 0;
  float Per = 0;   // alpha of the cover
  float dPer = 0;  // kept at 0
  int64_t LastUpdateTime = 0;

  void OnUpdate() override;
  void OnSetup() override;
  // The title screen calls it on its first update.
  virtual void Free2();
  virtual void CountLoadingBar();
  virtual float GetABSSin(float degrees);
  virtual void UpdateNext();
};

// The one loading screen, "LoadingScreen" with id 0, running on while the window is inactive.
Ref<TLoadingScreen> CreateLoadingScreen();

// The hook the loading screen calls once everything is loaded; empty.
void AfterLoading();

// The loader steps queued now (a run of assets at the least when any is queued), and the frame
// that finds the queues empty: a bar given this count reaches its end when loading does. Steps
// queued later, and asset runs cut short by slow assets, only keep it full a little longer.
int QueuedLoadingSteps();

// The play screen's background: a game object with the number of its picture set.
class TBackground : public TGameObject {
  QT_CLASS(TBackground);
  int BackgroundIndex = 0;

  void OnRegisterFields() override;
};

// The background object of "Backgrounds/Background-<n>/Background.GameObject", unsaved and
// started; Null (with the not-loaded warning for a missing file) when it is no TBackground.
Ref<TBackground> LoadBackgroundObject(int n);
