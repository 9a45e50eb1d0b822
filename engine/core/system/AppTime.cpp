#include "engine/core/system/AppTime.h"

#include "platform/Clock.h"

namespace {

struct AppClock {
  int64_t value = 0;     // sum of all steps
  int64_t lastTime = 0;  // platform time of the last step, 0 = none yet
  int64_t lastStep = 0;
  bool noted = false;
};

AppClock& Clock() {
  static AppClock clock;
  return clock;
}

}  // namespace

int64_t AppClockStep() {
  AppClock& c = Clock();
  const int64_t now = platform::Millisecs();
  if (!c.noted) {
    c.lastTime = now;
    c.noted = true;
  }
  // Absolute, so a platform clock jumping back still moves the clock forward.
  const int64_t step = now >= c.lastTime ? now - c.lastTime : c.lastTime - now;
  c.lastStep = step;
  c.value += step;
  c.lastTime = now;
  return c.value;
}

int64_t AppTime() { return AppClockStep(); }

void ClockSkipPause() { Clock().noted = false; }

int64_t AppClockLastStep() { return Clock().lastStep; }
