#pragma once
// The transition screen of cross-faded screen changes.
#include <functional>
#include <vector>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/utils/Timers.h"

// The single transition screen: fades the old screen to black, switches at the mid-point and
// fades the new screen in.
class TAppScreenCrosser : public TAppScreen {
  QT_CLASS(TAppScreenCrosser);
  // Each half of the transition takes this long.
  static constexpr int kFadeMs = 600;

  TAppScreenCrosser();

  Ref<TAppPerFrameTimer> Percent;     // progress of the current half, 0 to 1
  std::vector<Ref<TAppScreen>> Screen;  // 0 the screen being left, 1 the screen being entered
  int State = 0;                      // 0 fading out, 1 fading in
  std::function<void()> Func;         // run at the switch
  int Bylo = 0;                       // the timer has been seen at its end once

  virtual void DrawFade(float alpha);
  virtual void SwitchCrosser();
  virtual void ExecuteFunction();
  virtual void SetData(const Ref<TAppScreen>& from, const Ref<TAppScreen>& to, std::function<void()> func);
  virtual void Reset();
  // A change asked for while this one runs: it now ends on `to`, running func at its switch. Before
  // the switch only the target changes; after it, the screen being entered fades out again from
  // its present brightness.
  virtual void Retarget(const Ref<TAppScreen>& to, std::function<void()> func);

  void OnDraw() override;
  void UpdateOwn() override;
};

// The transition screen, made on first use.
const Ref<TAppScreenCrosser>& GetScreenCrosser();
