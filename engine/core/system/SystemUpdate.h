#pragma once
// The per-frame system step: frame factor, sound, mouse, application clock, then the system
// functions callers added.
#include <functional>
#include <vector>

#include "platform/Object.h"
#include "platform/Rtti.h"

// A function run by every system step.
class TInSystemFunction : public Object {
  QT_CLASS(TInSystemFunction);
  std::function<void()> f;
  void run() const {
    if (f) f();
  }
};

void AddSystemFunction(std::function<void()> f);
const std::vector<Ref<TInSystemFunction>>& SystemFunctions();

// The sound manager's and the mouse's per-frame updates; they live in other modules and set
// themselves here.
void SetSystemSoundUpdate(std::function<void()> update);
void SetSystemMouseUpdate(std::function<void()> update);

// Run once at the start of every frame's update.
void SystemUpdate();
