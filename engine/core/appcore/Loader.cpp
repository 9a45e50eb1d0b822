/*
 * Holds start-up work in four queues that LoadNext drains a step at a time. Items join at the back
 * and leave from the front, and a queue is served only once those ranked above it are empty:
 * screens, pop-ups, assets, functions. So a function queued during a screen's Setup still waits
 * for the remaining screens, pop-ups and assets. QueueScreensForLoader fills the first two queues
 * again from MainLoop's registry.
 */
#include "engine/core/appcore/Loader.h"

#include <algorithm>
#include <utility>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/system/AppError.h"
#include "platform/Clock.h"

using platform::FromUtf8;
using platform::IntToString;

QT_REGISTER_CLASS(TLoaderFunction, Object) {}
QT_REGISTER_CLASS(Loader, Object) {}

namespace {

struct Queues {
  std::deque<Ref<TAppScreen>> screens;
  std::deque<Ref<TAppPopUp>> popups;
  std::deque<Ref<TAppAsset>> assets;
  std::deque<Ref<TLoaderFunction>> functions;
};

// Being local to the function, the queues are built on the first call, so code running during
// static initialisation can already add to them.
Queues& Q() {
  static Queues q;
  return q;
}

template <typename T>
Ref<T> TakeFirst(std::deque<Ref<T>>& queue) {
  // The item leaves the queue before its work runs, so that work may add to the queue or clear it
  // while the returned reference keeps the item alive.
  Ref<T> first = std::move(queue.front());
  queue.pop_front();
  return first;
}

template <typename T>
bool Holds(const std::deque<Ref<T>>& queue, const T* item) {
  return std::any_of(queue.begin(), queue.end(), [item](const Ref<T>& r) { return r.Get() == item; });
}

void LogTime(bool timing, const char* what, const String& name, int64_t ms) {
  if (!timing) return;
  DebugLog(FromUtf8(what) + name + u"  Time: " + IntToString(static_cast<int>(ms)));
}

// Sets up one screen or pop-up taken from its queue; one whose automatic set-up is off is dropped.
void SetupQueued(const Ref<TAppScreen>& screen, bool timing, const char* what) {
  const int64_t start = platform::Millisecs();
  if (screen->isAutoSetup) screen->Setup();
  LogTime(timing, what, screen->Name, platform::Millisecs() - start);
}

}  // namespace

void Loader::AddScreen(const Ref<TAppScreen>& screen) { Q().screens.push_back(screen); }

void Loader::AddPopUp(const Ref<TAppPopUp>& popup) { Q().popups.push_back(popup); }

void Loader::AddFunction(std::function<void()> f) {
  if (!f) return;
  Ref<TLoaderFunction> fn = New<TLoaderFunction>();
  fn->f = std::move(f);
  Q().functions.push_back(fn);
}

int Loader::LoadNext(bool timing) {
  Queues& q = Q();
  if (!q.screens.empty()) {
    SetupQueued(TakeFirst(q.screens), timing, "Setting up screen: ");
    return 0;
  }
  if (!q.popups.empty()) {
    SetupQueued(TakeFirst(q.popups), timing, "Setting up popup: ");
    return 0;
  }
  if (!q.assets.empty()) {
    // The limit applies to one asset's time, not to the sum: with loads of 5, 16, 20 and 3 ms, the
    // first three run in this step, 20 ends it, and the last waits for the next call.
    while (!q.assets.empty()) {
      const Ref<TAppAsset> asset = TakeFirst(q.assets);
      const int64_t start = platform::Millisecs();
      asset->Load();
      const int64_t took = platform::Millisecs() - start;
      LogTime(timing, "Loading Asset: ", asset->Url, took);
      if (took > kAssetSliceMs) break;
    }
    return 0;
  }
  if (!q.functions.empty()) {
    TakeFirst(q.functions)->Run();
    return 0;
  }
  return 1;
}

const std::deque<Ref<TAppScreen>>& Loader::Screens() { return Q().screens; }
const std::deque<Ref<TAppPopUp>>& Loader::PopUps() { return Q().popups; }
const std::deque<Ref<TAppAsset>>& Loader::Assets() { return Q().assets; }
const std::deque<Ref<TLoaderFunction>>& Loader::Functions() { return Q().functions; }

void Loader::Clear() {
  Queues& q = Q();
  q.screens.clear();
  q.popups.clear();
  q.assets.clear();
  q.functions.clear();
}

void QueueLoaderFunction(std::function<void()> f) { Loader::AddFunction(std::move(f)); }

void AddAsset(const Ref<TAppAsset>& asset) { Q().assets.push_back(asset); }

void QueueScreensForLoader() {
  Queues& q = Q();
  // Items are matched by identity against what is still waiting, so a screen already taken by
  // LoadNext is queued again.
  for (const Ref<TAppScreen>& screen : MainLoop::Screens()) {
    if (!Holds(q.screens, screen.Get())) q.screens.push_back(screen);
  }
  for (const Ref<TAppPopUp>& popup : MainLoop::PopUps()) {
    if (!Holds(q.popups, popup.Get())) q.popups.push_back(popup);
  }
}
