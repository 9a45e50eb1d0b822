#pragma once
// The frame steps the pop-up and menu tests drive by hand: a replaced clock, the pointer set before
// each frame, and the loop's update, draw (recorded, so nothing reaches a screen) and input.
// Header only: it needs the engine's core, which the support library (linked into the platform's
// tests too) does not link.
#include <cstdint>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "platform/Clock.h"
#include "platform/DrawRecorder.h"

namespace testsupport {

// The pointer as the next frame samples it: where, whether button 1 is held, and its presses since
// the last frame.
inline void SetPointer(int x, int y, bool down, int hit = 0) {
  Mouse::x = x;
  Mouse::y = y;
  Mouse::down[1] = down ? 1 : 0;
  Mouse::hit[1] = hit;
}

// Every clock reads now (which must outlive the replacement), counted from a fresh step.
inline void ReplaceClock(const int64_t& now) {
  platform::SetMillisecsSource([&now] { return now; });
  ClockSkipPause();
  AppTime();
}
// The system's clock back, with no pause counted against it.
inline void RestoreClock() {
  platform::SetMillisecsSource({});
  ClockSkipPause();
}

// A fixture's part that owns the replaced clock's time and runs whole 17 ms (60 fps) frames.
class FrameDriver {
protected:
  // One frame: the clock on, the pointer so, then update, draw (recorded) and input.
  void Frame(int x = 0, int y = 0, bool down = false, int hit = 0) {
    now_ += 17;
    AppTime();
    SetPointer(x, y, down, hit);
    MainLoop::Update();
    platform::DrawRecorder rec;
    MainLoop::Draw();
    MainLoop::Interface();
  }
  // n frames with the pointer at rest in the corner.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // A press and release on the point (two frames).
  void Click(int x, int y) {
    Frame(x, y, true, 1);
    Frame(x, y, false);
  }

  int64_t now_ = 10000;
};

}  // namespace testsupport
