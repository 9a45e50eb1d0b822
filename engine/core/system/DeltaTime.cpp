/*
 * Measures the time between updates and expresses it as a number of target frames. UpdateDeltaTime
 * drives the engine's own object once per call and stores its result as the shared factor that
 * FrameFactor returns, so that factor changes only when UpdateDeltaTime runs. Create also puts
 * each object into a shared list, which keeps it alive until Destroy.
 */
#include "engine/core/system/DeltaTime.h"

#include <algorithm>

#include "engine/core/system/AppTime.h"
#include "platform/Clock.h"

namespace {

std::vector<Ref<TDeltaTime>>& List() {
  static std::vector<Ref<TDeltaTime>> list;
  return list;
}

float& Factor() {
  static float factor = 1.0f;
  return factor;
}

}  // namespace

QT_REGISTER_CLASS(TDeltaTime, Object) {
  c.Field("TheDelta", &TDeltaTime::TheDelta);
  c.Field("OldTime", &TDeltaTime::OldTime, "Long");
  c.Field("ElapsedTime", &TDeltaTime::ElapsedTime, "Long");
  c.Field("dFps", &TDeltaTime::dFps);
  c.Field("dDelta", &TDeltaTime::dDelta);
  c.Field("CurrFps", &TDeltaTime::CurrFps);
  c.Field("FPSCounter", &TDeltaTime::FPSCounter);
  c.Field("CurrTime", &TDeltaTime::CurrTime, "Long");
  c.Field("CheckTime", &TDeltaTime::CheckTime, "Long");
  c.Method("SetFPS", &TDeltaTime::SetFPS);
  c.Method("Update", &TDeltaTime::Update);
  c.Method("FPS", &TDeltaTime::FPS);
  c.Method("CurrDelta", &TDeltaTime::CurrDelta);
  c.Method("Destroy", &TDeltaTime::Destroy);
}

Ref<TDeltaTime> TDeltaTime::Create(float fps) {
  Ref<TDeltaTime> d = New<TDeltaTime>();
  d->SetFPS(fps);
  List().push_back(d);
  return d;
}

void TDeltaTime::SetFPS(float fps) {
  dFps = fps;
  // At 60 frames per second a frame lasts about 16.67 ms, so 50 ms between updates gives a
  // CurrDelta of about 3.
  dDelta = 1000.0f / fps;
}

void TDeltaTime::Update() {
  CurrTime = platform::Millisecs();
  // A clock that steps back gives an empty frame, never a negative one.
  ElapsedTime = std::max<int64_t>(0, CurrTime - OldTime);
  OldTime = CurrTime;
  // CheckTime starts at 0, so the first update on a running clock opens a new second and sets
  // CurrFps to 0.
  if (CurrTime > CheckTime) {
    CheckTime = CurrTime + 1000;
    CurrFps = FPSCounter;
    FPSCounter = 0;
  } else {
    ++FPSCounter;
  }
}

float TDeltaTime::CurrDelta() const {
  const float delta = static_cast<float>(ElapsedTime) / dDelta;
  // A rate of 0 (dDelta infinite or NaN) counts as no time.
  return delta > 0.0f ? delta : 0.0f;
}

void TDeltaTime::Destroy() {
  auto& list = List();
  auto it = std::find_if(list.begin(), list.end(), [this](const Ref<TDeltaTime>& d) { return d.Get() == this; });
  if (it != list.end()) {
    // The list may hold the last reference; without this one, erasing could delete the object
    // while its own method is running.
    Ref<TDeltaTime> keep = *it;
    list.erase(it);
  }
}

const std::vector<Ref<TDeltaTime>>& DeltaTimes() { return List(); }

const Ref<TDeltaTime>& EngineDeltaTime() {
  static Ref<TDeltaTime> engine = TDeltaTime::Create(60.0f);
  return engine;
}

void UpdateDeltaTime() {
  const Ref<TDeltaTime>& d = EngineDeltaTime();
  d->Update();
  Factor() = d->CurrDelta();
  d->TheDelta = Factor();
}

void SettleDeltaTime() {
  // The first update takes in the whole pause; the later ones see just the time between loop
  // turns, which leaves the factor near 0.
  for (int i = 0; i < 100; ++i) UpdateDeltaTime();
}

void ResetDeltaTime() { SettleDeltaTime(); }

int GetEngineFPS() { return EngineDeltaTime()->FPS(); }

float FrameFactor() { return Factor(); }
