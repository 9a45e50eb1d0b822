#pragma once
// Coin captions: a spinning coin rising from every correctly uncovered tile, fading in and out
// over its 400 ms, drawn by the play screen's "CashCaptions" object.
#include <vector>

#include "engine/core/objects/GameObject.h"
#include "engine/presentation/media/AppImage.h"
#include "platform/List.h"

// A short-lived effect the captions displayer walks each frame; does nothing on its own.
class TCaption : public Object {
  QT_CLASS(TCaption);
  float x = 0, y = 0;
  float Alpha = 0;
  int StartTime = 0;

  virtual void Start(int) {}
  virtual void Draw() {}
  // -1 waiting, 0 running (draw it), 1 finished (drop it).
  virtual int Update() { return 0; }
};

class TCashCaption : public TCaption {
  QT_CLASS(TCashCaption);
  int Frame = 0;       // the coin frame shown
  int StartFrame = 0;  // where the spin begins, 0 to 20
  int NextFrame = 0;
  int LifeTime = 0;  // the application time at which it ends
  float Scale = 1;

  // The coin strip, each frame with its handle at its centre.
  static inline std::vector<Ref<TAppImage>> CoinFrames;
  static constexpr float kRiseSpeed = 2.0f;  // pixels a frame at 60 frames per second
  static constexpr int kDuration = 400;      // ms
  static constexpr int kSpinFrames = 20;

  // Loads the coin strip (the play screen's set-up).
  static void Setup();

  void Start(int delay) override;
  void Draw() override;
  int Update() override;
};

// The play screen's "CashCaptions": runs and draws the captions, dropping the finished ones.
class TCaptionsDisplayer : public TGameObject {
  QT_CLASS(TCaptionsDisplayer);
  TList<TCaption> Captions;

  void OnDraw() override;
  void OnUpdate() override {}
  virtual void AddCashCaption(int px, int py, int delay);
};
