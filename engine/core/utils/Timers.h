#pragma once
// Small clocks that turn time into a progress value from 0 to 1: millisecond timers on the
// application clock, frame timers that advance by the frame factor, pulsars that swing between 0
// and 1, and a partition that maps one overall progress onto consecutive parts. Driven by the
// caller's per-frame calls.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/Object.h"

// The base of every timer: a period in ms and a progress toward a target.
class TAppTimer : public Object {
public:
  int Time = 0;  // period in ms
  float Per = 0;
  float dPer = 1;
  int isPaused = 0;

  virtual void Start();
  virtual void Pause() {}
  virtual int Update() { return 0; }
  virtual float Count(bool loop);
  virtual void Randomize() {}
};

// A timer on the application clock: its progress is the time since StartTime over Time, exact
// however long the frames take.
class TAppPerTimer : public TAppTimer {
public:
  int64_t StartTime = 0;  // application-clock ms
  int PerFinished = 0;
  int64_t PauseTime = 0;

  void Start() override;
  // Pauses, or resumes with StartTime moved on by the paused span.
  void Pause() override;
  // A timer of 0 ms or less counts as finished at once.
  float Count(bool loop) override;
  // A random phase.
  void Randomize() override;
  virtual void Reset(int ms);
};

// A timer that advances by the frame factor; Update gives 1 on the frame it completes a period.
class TAppFrameTimer : public TAppTimer {
public:
  int Update() override;
};

// A frame timer counted like TAppPerTimer.
class TAppPerFrameTimer : public TAppFrameTimer {
public:
  int PerFinished = 0;

  float Count(bool loop) override;
  void Randomize() override;
  virtual void Reset(int ms);
};

// A value that swings between 0 and 1 at a fixed per-frame speed, for blinking and glowing.
class TPulsar : public Object {
public:
  float p = 0;
  float dp = 0;
  float speed = 0;  // per-frame step

  virtual float Update();
  virtual void Randomize();
};

// A pulsar that takes Time ms for one swing. Update gives 0; callers read p.
class TTimePulsar : public TPulsar {
public:
  int Time = 0;

  float Update() override;
};

// A pulse in four timed phases: rise, hold at 1, fall, hold at 0.
class TAdvTimePulsar : public TPulsar {
public:
  int State = 0;                   // 0 raise, 1 show, 2 lie down, 3 hide
  std::array<int, 4> Time{};       // ms of each phase

  // p toward dp at the step covering 0 to 1 in ms, kept within 0 and 1.
  virtual void UpdatePer(int ms);
  float Update() override;
  virtual float Update_Raise();
  virtual float Update_Show();
  virtual float Update_LieDown();
  virtual float Update_Hide();
};

// One part of a partition: the overall progress from PerA to PerB.
class TAppPerPart : public Object {
public:
  int Index = 0;
  float PerA = 0;
  float PerB = 0;
  float D = 0;  // PerB - PerA
};

// Maps one overall progress onto consecutive parts: the part that holds it and the progress
// within that part.
class TAppPerPartition : public Object {
public:
  std::vector<Ref<TAppPerPart>> Parts;
  int Index = 0;
  float Per = 0;

  void AddPart(float start, float end);
  // A part of no width holds only 0, and counts as done there (Per 1).
  void Calculate(float x);
  void Free();
};

Ref<TAppPerTimer> CreatePerTimer(int ms);
Ref<TAppFrameTimer> CreateFrameTimer(int ms);
Ref<TAppPerFrameTimer> CreatePerFrameTimer(int ms);
// start -1 starts at 0 or 1 at random; the target is the other end.
Ref<TPulsar> CreatePulsar(float speed, float start);
// Starts at 0 or 1 at random, heading for the other end.
Ref<TTimePulsar> CreateTimePulsar(int ms);
Ref<TAdvTimePulsar> CreateAdvTimePulsar(int raise, int show, int lieDown, int hide);
Ref<TAppPerPart> CreatePerPart(float start, float end, int index);
Ref<TAppPerPartition> CreatePerPartition();
