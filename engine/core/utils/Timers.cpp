/*
 * Turns elapsed time into progress from 0 to 1 in two ways. The clock timer divides the time since
 * StartTime by its period, so it is right however seldom it is counted. The frame timers and
 * pulsars step a value toward a target by an amount scaled with FrameFactor, so a second call in
 * one frame moves them twice. A finished period shows in PerFinished or in Update's result, and a
 * looped count clears the flag again, so it has to be read after each count. The partition keeps
 * no time and only maps a progress its caller supplies.
 */
#include "engine/core/utils/Timers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/system/AppTime.h"
#include "engine/core/utils/Maths.h"
#include "platform/Random.h"

namespace {

// Per toward its target at the step that covers 0 to 1 in ms at 60 frames per second.
float StepToward(float value, float target, int ms) {
  return Approach(value, target, StepPerFrame(static_cast<float>(ms), 60), FrameFactor());
}

}  // namespace

// ---- TAppTimer

void TAppTimer::Start() {
  Per = 0;
  dPer = 1;
}

float TAppTimer::Count(bool) { return 0; }

// ---- TAppPerTimer

void TAppPerTimer::Start() {
  TAppTimer::Start();
  PerFinished = 0;
}

// One call pauses and the next resumes. Moving StartTime by the paused span hides the gap: started
// at 0, paused at 300 and resumed at 800, StartTime becomes 500, so at 900 the elapsed time is
// 400.
void TAppPerTimer::Pause() {
  if (!isPaused) {
    isPaused = 1;
    PauseTime = AppTime();
  } else {
    isPaused = 0;
    StartTime += AppTime() - PauseTime;
  }
}

float TAppPerTimer::Count(bool loop) {
  if (isPaused) return Per;
  // A finished one-shot stays at 1 until Start, Reset or a looped count clears the flag.
  if (!loop && PerFinished) return 1;
  PerFinished = 0;
  const int64_t now = AppTime();
  if (Time <= 0) {
    // No period to divide by: every count completes it.
    PerFinished = 1;
    StartTime = now;
    Per = loop ? 0.0f : 1.0f;
    return Per;
  }
  const int64_t elapsed = now - StartTime;
  Per = static_cast<float>(elapsed) / static_cast<float>(Time);
  if (loop) {
    if (Per >= 1) {
      // Whole periods dropped at once; taking 1 off at a time never ends for a large value.
      Per -= std::floor(Per);
      // This equals StartTime + Time, one period on. After 2500 ms of a 1000 ms period Per is 0.5,
      // and the next count reports a finished period again.
      StartTime = now - (elapsed - Time);
      PerFinished = 1;
    }
    return Per;
  }
  if (Per > 1) {
    Per = 1;
    PerFinished = 1;
  } else if (Per == 1) {
    StartTime = now;
    PerFinished = 1;
  }
  return Per;
}

// Setting StartTime back makes part of the period already elapsed: 250 of 1000 ms gives 0.25 at
// the next count.
void TAppPerTimer::Randomize() { StartTime = AppTime() - platform::Rand(0, Time); }

void TAppPerTimer::Reset(int ms) {
  Time = ms;
  PerFinished = 0;
  Per = 0;
  Start();
  // Start leaves StartTime alone, so a new run needs it set here.
  StartTime = AppTime();
}

Ref<TAppPerTimer> CreatePerTimer(int ms) {
  Ref<TAppPerTimer> t = New<TAppPerTimer>();
  t->Time = ms;
  t->Reset(ms);
  return t;
}

// ---- TAppFrameTimer

int TAppFrameTimer::Update() {
  Per = StepToward(Per, dPer, Time);
  // Start puts Per back to 0 before the 1 is returned, so the caller learns of the end from the
  // result, not from Per.
  if (Per == dPer) {
    Start();
    return 1;
  }
  return 0;
}

Ref<TAppFrameTimer> CreateFrameTimer(int ms) {
  Ref<TAppFrameTimer> t = New<TAppFrameTimer>();
  t->Time = ms;
  t->Start();
  return t;
}

// ---- TAppPerFrameTimer

float TAppPerFrameTimer::Count(bool loop) {
  PerFinished = 0;
  Per = StepToward(Per, dPer, Time);
  if (Per > 1) {
    if (loop) {
      // The overshoot carries into the next lap: 1.02 becomes 0.02. An exact 1 is handled below
      // and restarts at 0.
      Per -= 1;
      PerFinished = 1;
    } else {
      Per = 1;
    }
  }
  if (Per == 1) {
    PerFinished = 1;
    if (loop) Per = 0;
  }
  if (Per < 0) Per = 0;
  return Per;
}

void TAppPerFrameTimer::Randomize() {
  // The generator's float may round up to 1; a random phase stays short of the end.
  Per = std::min(platform::Rnd(0, 1), std::nextafter(1.0f, 0.0f));
}

void TAppPerFrameTimer::Reset(int ms) {
  Time = ms;
  PerFinished = 0;
  Start();
}

Ref<TAppPerFrameTimer> CreatePerFrameTimer(int ms) {
  Ref<TAppPerFrameTimer> t = New<TAppPerFrameTimer>();
  t->Time = ms;
  t->Start();
  return t;
}

// ---- Pulsars

float TPulsar::Update() {
  p = Approach(p, dp, speed, FrameFactor());
  if (p == dp) dp = dp == 0 ? 1.0f : 0.0f;
  return p;
}

void TPulsar::Randomize() {
  p = platform::Rnd(0, 1);
  dp = static_cast<float>(platform::Rand(0, 1));
}

Ref<TPulsar> CreatePulsar(float speed, float start) {
  Ref<TPulsar> pulsar = New<TPulsar>();
  pulsar->speed = speed;
  pulsar->p = start == -1 ? static_cast<float>(platform::Rand(0, 1)) : start;
  // A start between the ends heads for 0, such as 0.3.
  pulsar->dp = pulsar->p == 0 ? 1.0f : 0.0f;
  return pulsar;
}

float TTimePulsar::Update() {
  p = StepToward(p, dp, Time);
  if (p == dp) dp = dp == 0 ? 1.0f : 0.0f;
  return 0;
}

Ref<TTimePulsar> CreateTimePulsar(int ms) {
  Ref<TTimePulsar> pulsar = New<TTimePulsar>();
  pulsar->p = static_cast<float>(platform::Rand(0, 1));
  pulsar->dp = 1 - pulsar->p;
  pulsar->Time = ms;
  return pulsar;
}

// The clamp makes an overshoot land exactly on 0 or 1, which the phase changes test with ==.
void TAdvTimePulsar::UpdatePer(int ms) { p = std::clamp(StepToward(p, dp, ms), 0.0f, 1.0f); }

float TAdvTimePulsar::Update() {
  switch (State) {
    case 0: return Update_Raise();
    case 1: return Update_Show();
    case 2: return Update_LieDown();
    case 3: return Update_Hide();
    default: return 0;
  }
}

float TAdvTimePulsar::Update_Raise() {
  dp = 1;
  UpdatePer(Time[0]);
  if (p == 1) {
    State = 1;
    p = 0;
    return 1;
  }
  return p;
}

// Here p only times the hold, running from 0 to 1 while the result stays 1. At the end it is left
// at 1 with target 0, where the fall begins.
float TAdvTimePulsar::Update_Show() {
  UpdatePer(Time[1]);
  if (p == 1) {
    State = 2;
    p = 1;
    dp = 0;
  }
  return 1;
}

float TAdvTimePulsar::Update_LieDown() {
  UpdatePer(Time[2]);
  if (p == 0) {
    State = 3;
    dp = 1;
  }
  return p;
}

float TAdvTimePulsar::Update_Hide() {
  UpdatePer(Time[3]);
  if (p == 1) {
    State = 0;
    p = 0;
    dp = 1;
  }
  return 0;
}

Ref<TAdvTimePulsar> CreateAdvTimePulsar(int raise, int show, int lieDown, int hide) {
  Ref<TAdvTimePulsar> t = New<TAdvTimePulsar>();
  t->Time = {raise, show, lieDown, hide};
  t->p = 0;
  t->dp = 1;
  t->State = 0;
  return t;
}

// ---- Progress partitions

Ref<TAppPerPart> CreatePerPart(float start, float end, int index) {
  Ref<TAppPerPart> part = New<TAppPerPart>();
  part->PerA = start;
  part->PerB = end;
  part->D = end - start;
  part->Index = index;
  return part;
}

void TAppPerPartition::AddPart(float start, float end) {
  Parts.push_back(CreatePerPart(start, end, static_cast<int>(Parts.size())));
}

void TAppPerPartition::Calculate(float x) {
  for (const Ref<TAppPerPart>& part : Parts) {
    // Parts exclude their start and include their end, except that 0 belongs to a part starting
    // there. With parts 0 to 0.4 and 0.4 to 1, 0.4 gives part 0 at 1 and 0.7 gives part 1 at 0.5.
    // Outside all parts, Index and Per keep their last values.
    const bool holds = (x > part->PerA || (x == part->PerA && part->PerA == 0)) && x <= part->PerB;
    if (!holds) continue;
    Index = part->Index;
    // Only 0 lies in a part of no width, and being there means being through it.
    Per = part->D == 0 ? 1.0f : (x - part->PerA) / part->D;
    return;
  }
}

void TAppPerPartition::Free() { Parts.clear(); }

Ref<TAppPerPartition> CreatePerPartition() { return New<TAppPerPartition>(); }
