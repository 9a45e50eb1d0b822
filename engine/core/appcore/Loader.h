#pragma once
// Start-up loading spread over many frames: queues of screens, pop-ups, assets and functions that
// the loading screen works off one step per frame.
#include <deque>
#include <functional>

#include "engine/core/appcore/AppAsset.h"
#include "platform/Rtti.h"

class TAppScreen;
class TAppPopUp;

// One queued loading function.
class TLoaderFunction : public Object {
  QT_CLASS(TLoaderFunction);
  std::function<void()> f;

  void Run() const {
    if (f) f();
  }
};

// The loading queues, first in first out.
class Loader : public Object {
  QT_CLASS(Loader);
  // An asset whose Load takes longer than this ends the run of assets of one step.
  static constexpr int kAssetSliceMs = 16;

  static void AddScreen(const Ref<TAppScreen>& screen);
  static void AddPopUp(const Ref<TAppPopUp>& popup);
  static void AddFunction(std::function<void()> f);
  // One step: a screen, else a pop-up, else a run of assets, else a function. 1 when every queue
  // is empty, else 0. With timing set, each step's time goes to the debug log.
  static int LoadNext(bool timing = false);

  // The queues as they stand (the loading screen's progress, tests).
  static const std::deque<Ref<TAppScreen>>& Screens();
  static const std::deque<Ref<TAppPopUp>>& PopUps();
  static const std::deque<Ref<TAppAsset>>& Assets();
  static const std::deque<Ref<TLoaderFunction>>& Functions();
  // Empties every queue (tests start from nothing).
  static void Clear();
};

void QueueLoaderFunction(std::function<void()> f);
void AddAsset(const Ref<TAppAsset>& asset);
// Queues every registered screen and pop-up that its queue does not hold yet, screens first, in
// registration order.
void QueueScreensForLoader();
