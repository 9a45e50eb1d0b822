#pragma once
// Frame timing: objects that measure the time between updates in frames of a target rate, and
// the engine's own one that gives the frame factor.
#include <cstdint>
#include <vector>

#include "platform/Object.h"
#include "platform/Rtti.h"

// Measures the time between its updates in frames of a target rate, and counts frames a second.
class TDeltaTime : public Object {
  QT_CLASS(TDeltaTime);
  float TheDelta = 0.0f;    // the last frame factor handed out
  int64_t OldTime = 0;      // platform time of the previous update
  int64_t ElapsedTime = 0;  // milliseconds between the last two updates, never below 0
  float dFps = 0.0f;        // target frames per second
  float dDelta = 0.0f;      // milliseconds per target frame
  int CurrFps = 0;          // frames counted in the last completed second
  int FPSCounter = 0;       // frames counted in the running second
  int64_t CurrTime = 0;     // platform time of the last update
  int64_t CheckTime = 0;    // when the running second ends

  // A new object at that rate, added to the class-level list.
  static Ref<TDeltaTime> Create(float fps);
  void SetFPS(float fps);
  void Update();
  int FPS() const { return CurrFps; }
  float CurrDelta() const;
  // Leaves the class-level list.
  void Destroy();
};

// Every TDeltaTime made and not destroyed, in creation order.
const std::vector<Ref<TDeltaTime>>& DeltaTimes();

// The engine's delta time at 60 frames per second, made on first use.
const Ref<TDeltaTime>& EngineDeltaTime();
// Updates the engine's delta time and the frame factor from it.
void UpdateDeltaTime();
// 100 updates in a row, so that a long pause (loading) does not become one huge frame.
void SettleDeltaTime();
void ResetDeltaTime();
int GetEngineFPS();
