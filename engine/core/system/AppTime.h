#pragma once
// The application clock every timer and animation reads, and the frame factor every per-frame
// speed is multiplied by.
#include <cstdint>

// Advances the application clock by one step and returns it (milliseconds, never falls).
int64_t AppTime();
// One clock step: adds the platform time since the last step and returns the clock.
int64_t AppClockStep();
// Forgets the last step's time, so the stretch until the next step (a suspension) is not counted.
void ClockSkipPause();
// Length of the last step in milliseconds.
int64_t AppClockLastStep();

// The last frame's length in 60-frames-per-second frames (1.0 at 60 fps), set by UpdateDeltaTime.
float FrameFactor();
