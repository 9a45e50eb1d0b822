#pragma once
// Helpers of the pixel tests: a small headless display, pictures made in place, and pixel checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Pixmap.h"

namespace drawtest {

struct Rgb {
  int r, g, b;
};

inline Rgb RgbOf(uint32_t argb) {
  return Rgb{static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF), static_cast<int>(argb & 0xFF)};
}

// Each channel within `tolerance` of the expected value.
inline ::testing::AssertionResult PixelIs(const platform::Pixmap& frame, int x, int y, Rgb want, int tolerance = 0) {
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the frame";
  Rgb got = RgbOf(frame.At(x, y));
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.r << ", " << got.g << ", "
                                       << got.b << "; wanted " << want.r << ", " << want.g << ", " << want.b;
}

// A headless display of the given size, cleared to the background colour.
class HeadlessDisplay : public ::testing::Test {
protected:
  static constexpr Rgb kBackground{100, 100, 100};

  void Open(int w, int h) {
    platform::SetHeadlessDisplay(true);
    ASSERT_TRUE(platform::OpenDisplay(w, h)) << "no headless display";
    platform::SetClsColor(kBackground.r, kBackground.g, kBackground.b);
    platform::Cls();
  }
  void SetUp() override { Open(64, 64); }
};

}  // namespace drawtest
