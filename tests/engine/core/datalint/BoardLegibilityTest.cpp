// Whether the shipped board reads at a glance, measured on the shipped pictures as the board draws
// them: every palette colour's clue numbers stand out from what they are drawn on, two-digit clues
// side by side keep a gap at the smallest size, and a found white tile differs from a covered one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "platform/ImageDecode.h"
#include "support/BuildPaths.h"

namespace fs = std::filesystem;
using platform::FromUtf8;

namespace {

const fs::path kData = fs::path(testsupport::DataFolder());

platform::Pixmap Picture(const std::string& file) { return platform::LoadImageFile(FromUtf8((kData / file).string())); }

struct Rgb {
  double r = 0, g = 0, b = 0;
};

Rgb Of(uint32_t argb) {
  return {static_cast<double>(argb >> 16 & 0xFF), static_cast<double>(argb >> 8 & 0xFF), static_cast<double>(argb & 0xFF)};
}
unsigned AlphaOf(uint32_t argb) { return argb >> 24; }

// Relative luminance of an sRGB colour (0..255 channels), as the usual contrast rule defines it.
double Luminance(const Rgb& c) {
  auto lin = [](double v) {
    v = std::clamp(v, 0.0, 255.0) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double Contrast(const Rgb& a, const Rgb& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb Mean(const std::vector<Rgb>& colours) {
  Rgb m;
  for (const Rgb& c : colours) m = {m.r + c.r, m.g + c.g, m.b + c.b};
  const double n = std::max<size_t>(colours.size(), 1);
  return {m.r / n, m.g / n, m.b / n};
}

// The opaque pixels of a picture, brightest first.
std::vector<Rgb> OpaqueByBrightness(const platform::Pixmap& p) {
  std::vector<Rgb> out;
  for (uint32_t px : p.pixels)
    if (AlphaOf(px) >= 250) out.push_back(Of(px));
  std::sort(out.begin(), out.end(), [](const Rgb& a, const Rgb& b) { return Luminance(a) > Luminance(b); });
  return out;
}

// The mean of the brightest or the darkest share of the opaque pixels. The digits' fill is a small
// share of a number's picture, its plate most of it.
Rgb Part(const std::vector<Rgb>& sorted, bool bright, size_t percent) {
  const size_t n = std::max<size_t>(sorted.size() * percent / 100, 1);
  std::vector<Rgb> part = bright ? std::vector<Rgb>(sorted.begin(), sorted.begin() + n)
                                 : std::vector<Rgb>(sorted.end() - n, sorted.end());
  return Mean(part);
}
Rgb Digits(const std::vector<Rgb>& sorted, bool bright) { return Part(sorted, bright, 5); }
Rgb Plate(const std::vector<Rgb>& sorted, bool bright) { return Part(sorted, bright, 50); }

Rgb Tint(const Rgb& c, const Rgb& by) { return {c.r * by.r / 255, c.g * by.g / 255, c.b * by.b / 255}; }
// The light pass the board adds over numbers of darkish colours: the picture again at alpha 0.3.
Rgb Lit(const Rgb& c) { return {std::min(255.0, c.r * 1.3), std::min(255.0, c.g * 1.3), std::min(255.0, c.b * 1.3)}; }

std::vector<Rgb> Palette() {
  const Ref<TBlockFile> root = LoadBlockFile(FromUtf8((kData / "MainGame/DurezezData/RGBS.txt").string()));
  std::vector<Rgb> out;
  const int count = BlockGetInt(root, u"RGBS::i");
  for (int k = 1; k <= count; ++k) {
    const String entry = u"RGBS::RGB" + FromUtf8(std::to_string(k));
    out.push_back({static_cast<double>(BlockGetInt(root, entry, 0)), static_cast<double>(BlockGetInt(root, entry, 1)),
                   static_cast<double>(BlockGetInt(root, entry, 2))});
  }
  return out;
}

// The board's own tests of a colour: the dark number set below 60 in every channel, the extra
// light pass below 160, 160 and 200.
bool UsesDarkSet(const Rgb& c) { return c.r < 60 && c.g < 60 && c.b < 60; }
bool GetsLightPass(const Rgb& c) { return c.r < 160 && c.g < 160 && c.b < 200; }

// A clue number is read by its fill against what surrounds it: its own plate and edge, drawn in
// the same tint. 3:1 is the usual floor for large text.
TEST(BoardLegibility, EveryPaletteColoursClueNumbersStandOutFromTheirPlate) {
  const std::vector<Rgb> palette = Palette();
  ASSERT_FALSE(palette.empty());
  for (int size = 0; size < 6; ++size) {
    const std::string suffix = "-Num-" + std::to_string(size) + "-8.png";
    const std::vector<Rgb> light = OpaqueByBrightness(Picture("MainGame/DurezezData/Set-0" + suffix));
    const std::vector<Rgb> dark = OpaqueByBrightness(Picture("MainGame/DurezezData/Dark_Set-0" + suffix));
    ASSERT_FALSE(light.empty() || dark.empty()) << "size " << size;
    // The plate is what the digits are read on: it must fill the picture around them.
    const platform::Pixmap whole = Picture("MainGame/DurezezData/Set-0" + suffix);
    EXPECT_GE(light.size() * 10, whole.pixels.size() * 6) << "the number's plate at size " << size;
    for (size_t k = 0; k < palette.size(); ++k) {
      const Rgb& colour = palette[k];
      const bool darkSet = UsesDarkSet(colour);
      // The dark set is drawn white, the light one in the colour.
      const Rgb by = darkSet ? Rgb{255, 255, 255} : colour;
      Rgb fill = Tint(Digits(darkSet ? dark : light, !darkSet), by);
      Rgb plate = Tint(Plate(darkSet ? dark : light, darkSet), by);
      if (GetsLightPass(colour)) {
        fill = Lit(fill);
        plate = Lit(plate);
      }
      EXPECT_GE(Contrast(fill, plate), 3.0) << "palette colour " << k + 1 << " at number size " << size;
    }
  }
}

// The ink's width: the columns holding any pixel more than half opaque.
int InkWidth(const platform::Pixmap& p) {
  int left = p.width, right = -1;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (AlphaOf(p.At(x, y)) > 127) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return right < left ? 0 : right - left + 1;
}

// Row clues stand int(1.3 x the picture's width) apart; the widest two-digit numbers beside each
// other must not run together even at the smallest size.
TEST(BoardLegibility, NeighbouringTwoDigitCluesKeepAGap) {
  for (int size = 0; size < 6; ++size) {
    const platform::Pixmap widest = Picture("MainGame/DurezezData/Set-0-Num-" + std::to_string(size) + "-25.png");
    ASSERT_FALSE(widest.Empty());
    const int step = static_cast<int>(1.3 * widest.width);
    int ink = 0;
    for (int v = 10; v <= 25; ++v)
      ink = std::max(ink, InkWidth(Picture("MainGame/DurezezData/Set-0-Num-" + std::to_string(size) + "-" +
                                           std::to_string(v) + ".png")));
    const int gap = step - ink;
    EXPECT_GE(gap, std::max(3, widest.width / 6)) << "number size " << size << ": ink " << ink << " of step " << step;
  }
}

// A tile's face: the mean of the opaque middle of the picture.
Rgb Face(const platform::Pixmap& p) {
  std::vector<Rgb> inner;
  for (int y = p.height / 4; y < p.height * 3 / 4; ++y)
    for (int x = p.width / 4; x < p.width * 3 / 4; ++x)
      if (AlphaOf(p.At(x, y)) >= 250) inner.push_back(Of(p.At(x, y)));
  return Mean(inner);
}

// CIE76 colour difference: about 2 is just noticeable, from 10 on it is plainly another colour.
double DeltaE(const Rgb& a, const Rgb& b) {
  auto lab = [](const Rgb& c) {
    auto lin = [](double v) {
      v /= 255.0;
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double r = lin(c.r), g = lin(c.g), bl = lin(c.b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * bl) / 0.95047, y = 0.2126 * r + 0.7152 * g + 0.0722 * bl,
                 z = (0.0193 * r + 0.1192 * g + 0.9505 * bl) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
  };
  const auto la = lab(a), lb = lab(b);
  return std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                   (la[2] - lb[2]) * (la[2] - lb[2]));
}

TEST(BoardLegibility, AFoundTileOfEveryPaletteColourDiffersFromACoveredOne) {
  const std::vector<Rgb> palette = Palette();
  for (int size = 0; size < 7; ++size) {
    const Rgb covered = Face(Picture("MainGame/DurezezData/Set-0-Empty-" + std::to_string(size) + ".png"));
    const Rgb tile = Face(Picture("MainGame/DurezezData/Set-0-Tile-" + std::to_string(size) + ".png"));
    for (size_t k = 0; k < palette.size(); ++k)
      EXPECT_GE(DeltaE(Tint(tile, palette[k]), covered), 10.0) << "palette colour " << k + 1 << " at tile size " << size;
  }
}

}  // namespace
