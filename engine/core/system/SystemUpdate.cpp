/*
 * Keeps the frame's callbacks in one shared SystemStep that the registering calls write and the
 * step reads. Sound and mouse have one slot each, so a later setter replaces the earlier update,
 * while added functions pile up and run in the order they were added.
 */
#include "engine/core/system/SystemUpdate.h"

#include "engine/core/system/AppTime.h"
#include "engine/core/system/DeltaTime.h"

namespace {

struct SystemStep {
  std::vector<Ref<TInSystemFunction>> functions;
  std::function<void()> sound;
  std::function<void()> mouse;
};

SystemStep& Step() {
  // Built on first use, so a module registering during static initialisation finds it ready.
  static SystemStep step;
  return step;
}

}  // namespace

QT_REGISTER_CLASS(TInSystemFunction, Object) {
  c.Field("f", &TInSystemFunction::f, "Function");
  c.Method("run", &TInSystemFunction::run);
}

void AddSystemFunction(std::function<void()> f) {
  Ref<TInSystemFunction> fn = New<TInSystemFunction>();
  fn->f = std::move(f);
  Step().functions.push_back(fn);
}

const std::vector<Ref<TInSystemFunction>>& SystemFunctions() { return Step().functions; }

void SetSystemSoundUpdate(std::function<void()> update) { Step().sound = std::move(update); }

void SetSystemMouseUpdate(std::function<void()> update) { Step().mouse = std::move(update); }

void SystemUpdate() {
  SystemStep& s = Step();
  UpdateDeltaTime();
  // An unset slot is skipped, because calling an empty std::function throws.
  if (s.sound) s.sound();
  if (s.mouse) s.mouse();
  AppTime();
  // A function may add another; the copy runs the ones present when the step began.
  const std::vector<Ref<TInSystemFunction>> functions = s.functions;
  for (const auto& fn : functions) fn->run();
}
