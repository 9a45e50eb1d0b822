// Pixel tests of the drawing layer on the headless software renderer: small frames, exact checks at
// points well inside or outside the shapes (edges are left to the rasteriser).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Fault.h"
#include "platform/Font.h"
#include "platform/GlyphAtlas.h"
#include "platform/Image.h"
#include "platform/Texture.h"
#include "tests/platform/draw/PixelTestSupport.h"

using namespace platform;
using drawtest::PixelIs;
using drawtest::Rgb;
using drawtest::RgbOf;

namespace {

class DrawPixels : public drawtest::HeadlessDisplay {};

// 20 x 10: the left half red, the right half blue; unfiltered so every texel stays exact.
Ref<Image> RedBlue() {
  Pixmap p(20, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) p.At(x, y) = x < 10 ? Argb(255, 255, 0, 0) : Argb(255, 0, 0, 255);
  return Image::Create(p, 0);
}

TEST_F(DrawPixels, RectFillsItsBoxInTheDrawingColour) {
  SetColor(255, 0, 0);
  DrawRect(10, 10, 20, 10);
  Pixmap f = ReadPixels();
  ASSERT_EQ(f.width, 64);
  EXPECT_TRUE(PixelIs(f, 10, 10, {255, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 29, 19, {255, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 30, 19, kBackground));
  EXPECT_TRUE(PixelIs(f, 29, 20, kBackground));
  EXPECT_TRUE(PixelIs(f, 9, 10, kBackground));
}

// One 4 x 1 picture drawn over the grey background in each blend mode: opaque (200, 40, 0), alpha
// 128 blue, alpha 100 green and fully transparent white.
TEST_F(DrawPixels, EachBlendModeCombinesAsItsNumberSays) {
  Pixmap p(4, 1);
  p.At(0, 0) = Argb(255, 200, 40, 0);
  p.At(1, 0) = Argb(128, 0, 0, 255);
  p.At(2, 0) = Argb(100, 0, 255, 0);
  p.At(3, 0) = Argb(0, 255, 255, 255);
  Ref<Image> image = Image::Create(p, 0);
  struct Case {
    int blend;
    float alpha;
    Rgb opaque, half, low, clear;
  };
  const Rgb bg = kBackground;
  const Case cases[] = {
      // Mask: the texels reaching alpha 0.5 are drawn unblended; the others leave the background.
      {kMaskBlend, 1.0f, {200, 40, 0}, {0, 0, 255}, bg, bg},
      // At drawing alpha 0.6 only texels of alpha 213 and more pass; below 0.5 nothing does.
      {kMaskBlend, 0.6f, {200, 40, 0}, bg, bg, bg},
      {kMaskBlend, 0.4f, bg, bg, bg, bg},
      // Solid copies the colour whatever the alpha.
      {kSolidBlend, 1.0f, {200, 40, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 255}},
      // Alpha: source over destination by the source alpha.
      {kAlphaBlend, 1.0f, {200, 40, 0}, {50, 50, 177}, {61, 160, 61}, bg},
      // Light: the source colour times its alpha added.
      {kLightBlend, 1.0f, {255, 140, 100}, {100, 100, 228}, {100, 200, 100}, bg},
      // Shade: the destination multiplied by the source colour (alpha plays no part).
      {kShadeBlend, 1.0f, {78, 15, 0}, {0, 0, 100}, {0, 100, 0}, {100, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("blend " + std::to_string(c.blend) + " alpha " + std::to_string(c.alpha));
    SetBlend(kSolidBlend);
    Cls();
    SetBlend(c.blend);
    SetAlpha(c.alpha);
    SetScale(8, 8);
    DrawImage(image, 0, 0);
    Pixmap f = ReadPixels();
    EXPECT_TRUE(PixelIs(f, 4, 4, c.opaque, 2));
    EXPECT_TRUE(PixelIs(f, 12, 4, c.half, 2));
    EXPECT_TRUE(PixelIs(f, 20, 4, c.low, 2));
    EXPECT_TRUE(PixelIs(f, 28, 4, c.clear, 2));
    EXPECT_TRUE(PixelIs(f, 4, 12, bg));
  }
}

TEST_F(DrawPixels, PlainShapesBlendLikeImages) {
  SetColor(0, 200, 0);
  SetBlend(kLightBlend);
  SetAlpha(0.5f);
  DrawRect(0, 0, 10, 10);
  SetBlend(kMaskBlend);
  DrawRect(20, 0, 10, 10);  // alpha 0.5 passes the mask test and is drawn opaque
  SetAlpha(0.4f);
  DrawRect(40, 0, 10, 10);  // below it nothing is drawn
  Pixmap f = ReadPixels();
  EXPECT_TRUE(PixelIs(f, 5, 5, {100, 200, 100}, 2));
  EXPECT_TRUE(PixelIs(f, 25, 5, {0, 200, 0}));
  EXPECT_TRUE(PixelIs(f, 45, 5, kBackground));
}

TEST_F(DrawPixels, ColourTintsImages) {
  Pixmap white(4, 4, Argb(255, 255, 255, 255));
  SetColor(255, 128, 0);
  DrawImage(Image::Create(white, 0), 10, 10);
  Pixmap f = ReadPixels();
  EXPECT_TRUE(PixelIs(f, 11, 11, {255, 128, 0}, 1));
}

TEST_F(DrawPixels, RotationTurnsAnImageAboutItsHandle) {
  Ref<Image> image = RedBlue();
  image->SetHandle(0, 5);  // the middle of the left edge
  SetRotation(90);         // clockwise: the image now hangs down from the handle
  DrawImage(image, 32, 20);
  Pixmap f = ReadPixels();
  EXPECT_TRUE(PixelIs(f, 32, 24, {255, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 29, 28, {255, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 35, 35, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(f, 40, 20, kBackground));  // where the unturned image would lie
  EXPECT_TRUE(PixelIs(f, 32, 18, kBackground));
}

TEST_F(DrawPixels, ScaleAndRotationComposeAboutTheHandle) {
  Ref<Image> image = RedBlue();
  image->MidHandle();  // (10, 5)
  SetScale(2, 2);
  SetRotation(180);
  DrawImage(image, 32, 32);
  Pixmap f = ReadPixels();
  // Turned half round and doubled: red now to the right of the centre, blue to the left.
  EXPECT_TRUE(PixelIs(f, 42, 32, {255, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 22, 32, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(f, 32, 45, kBackground));
  EXPECT_TRUE(PixelIs(f, 32, 40, {255, 0, 0}));
}

TEST_F(DrawPixels, NegativeScaleMirrorsAboutTheHandle) {
  Ref<Image> image = RedBlue();
  SetScale(-1, 1);
  DrawImage(image, 40, 10);
  SetScale(1, -2);
  DrawImage(image, 0, 60);
  Pixmap f = ReadPixels();
  // Mirrored left to right: it covers 20..40 with red on the right.
  EXPECT_TRUE(PixelIs(f, 35, 15, {255, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 25, 15, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(f, 45, 15, kBackground));
  // Flipped upwards and doubled: rows 40..60.
  EXPECT_TRUE(PixelIs(f, 5, 45, {255, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 15, 55, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(f, 5, 38, kBackground));
}

TEST_F(DrawPixels, OriginShiftsEverything) {
  SetOrigin(20, 30);
  SetColor(0, 0, 255);
  DrawRect(0, 0, 4, 4);
  DrawImage(RedBlue(), 10, 0);
  Pixmap f = ReadPixels();
  EXPECT_TRUE(PixelIs(f, 21, 31, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(f, 1, 1, kBackground));
  // The image, tinted blue: its red half comes out black.
  EXPECT_TRUE(PixelIs(f, 35, 35, {0, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 45, 35, {0, 0, 255}));
}

TEST_F(DrawPixels, ViewportClipsDrawingAndCls) {
  SetViewport(10, 10, 20, 20);
  SetClsColor(0, 0, 0);
  Cls();
  SetColor(255, 255, 255);
  DrawRect(0, 0, 64, 25);
  Pixmap f = ReadPixels();
  EXPECT_TRUE(PixelIs(f, 5, 5, kBackground));
  EXPECT_TRUE(PixelIs(f, 15, 15, {255, 255, 255}));
  EXPECT_TRUE(PixelIs(f, 29, 29, {0, 0, 0}));  // cleared, below the rectangle
  EXPECT_TRUE(PixelIs(f, 29, 22, {255, 255, 255}));
  EXPECT_TRUE(PixelIs(f, 30, 15, kBackground));
  EXPECT_TRUE(PixelIs(f, 15, 30, kBackground));
}

TEST_F(DrawPixels, ClsOfTheWholeDisplayCoversWhatWasDrawnBeforeIt) {
  SetColor(255, 255, 255);
  DrawRect(0, 0, 30, 30);
  SetClsColor(0, 90, 0);
  Cls();
  SetColor(200, 0, 0);
  DrawRect(20, 20, 10, 10);
  Pixmap f = ReadPixels();
  EXPECT_TRUE(PixelIs(f, 5, 5, {0, 90, 0}));
  EXPECT_TRUE(PixelIs(f, 25, 25, {200, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 60, 60, {0, 90, 0}));
}

// An opaque picture at full alpha is copied; once a write leaves a pixel half see-through, that
// pixel blends again with what lies beneath.
TEST_F(DrawPixels, AWriteThatLetsThroughMakesAnOpaquePictureBlendAgain) {
  Ref<Image> image = Image::Create(Pixmap(4, 4, Argb(255, 200, 0, 0)), 0);
  SetClsColor(0, 0, 200);
  Cls();
  SetScale(8, 8);
  DrawImage(image, 0, 0);
  const uint32_t half = Argb(128, 200, 0, 0);
  image->FrameTexture(0).Write(0, 0, 1, 1, &half);
  DrawImage(image, 32, 0);
  Pixmap f = ReadPixels();
  EXPECT_TRUE(PixelIs(f, 4, 4, {200, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 36, 4, {100, 0, 100}, 2));
  EXPECT_TRUE(PixelIs(f, 44, 4, {200, 0, 0}));
}

TEST_F(DrawPixels, AnEmptyViewportDrawsNothing) {
  FlushDrawing();
  const int64_t before = DrawBatchesFlushed();
  SetViewport(10, 10, 0, 20);
  SetColor(255, 255, 255);
  DrawRect(0, 0, 64, 64);
  SetViewport(100, 100, 20, 20);  // wholly off the display
  DrawRect(0, 0, 64, 64);
  SetViewport(10, 10, 20, 0);
  DrawRect(0, 0, 64, 64);
  FlushDrawing();
  EXPECT_EQ(DrawBatchesFlushed(), before) << "draws under an empty viewport were sent";
  Pixmap f = ReadPixels();
  EXPECT_TRUE(PixelIs(f, 12, 12, kBackground));
  EXPECT_TRUE(PixelIs(f, 60, 60, kBackground));
}

TEST_F(DrawPixels, SubImageRectStretchesTheSourceOverTheTarget) {
  // 8 x 8 in four quadrants: red, green / blue, white.
  Pixmap p(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      p.At(x, y) = y < 4 ? (x < 4 ? Argb(255, 255, 0, 0) : Argb(255, 0, 255, 0))
                         : (x < 4 ? Argb(255, 0, 0, 255) : Argb(255, 255, 255, 255));
  Ref<Image> image = Image::Create(p, 0);
  DrawSubImageRect(image, 10, 10, 16, 16, 4, 0, 4, 4);  // the green quadrant, four times larger
  DrawSubImageRect(image, 50, 50, 8, 4, 0, 4, 8, 4, 8, 4);  // the bottom half, handle at its far corner
  Pixmap f = ReadPixels();
  EXPECT_TRUE(PixelIs(f, 11, 11, {0, 255, 0}));
  EXPECT_TRUE(PixelIs(f, 24, 24, {0, 255, 0}));
  EXPECT_TRUE(PixelIs(f, 27, 27, kBackground));
  EXPECT_TRUE(PixelIs(f, 43, 47, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(f, 47, 47, {255, 255, 255}));
  EXPECT_TRUE(PixelIs(f, 51, 51, kBackground));
}

// SDL's own renderer takes each texture coordinate back to a texel by truncation: every one-texel
// rectangle of a 300 texels wide strip, stretched, shows that texel and not its left neighbour,
// also where the quotient of the texel by the width falls a little short in floats.
TEST_F(DrawPixels, SubImageRectStartsAndEndsOnTheTexelsItNames) {
  constexpr int kWidth = 300;
  Pixmap p(kWidth, 1);
  for (int x = 0; x < kWidth; ++x) p.At(x, 0) = Argb(255, x % 256, x / 256 * 100, 50);
  Ref<Image> image = Image::Create(p, 0);
  int wrong = 0;
  for (int x = 0; x < kWidth; ++x) {
    Cls();
    DrawSubImageRect(image, 10, 10, 6, 6, static_cast<float>(x), 0, 1, 1);
    const Pixmap f = ReadPixels();
    if (!PixelIs(f, 10, 10, {x % 256, x / 256 * 100, 50}) || !PixelIs(f, 15, 15, {x % 256, x / 256 * 100, 50})) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "one-texel rectangles drawn from another texel";
}

TEST_F(DrawPixels, LineIncludesBothEndPixels) {
  SetColor(255, 255, 0);
  DrawLine(5, 5, 15, 5);
  DrawLine(30, 10, 30, 20);
  SetLineWidth(3);
  DrawLine(40, 40, 50, 40);
  Pixmap f = ReadPixels();
  EXPECT_TRUE(PixelIs(f, 5, 5, {255, 255, 0}));
  EXPECT_TRUE(PixelIs(f, 15, 5, {255, 255, 0}));
  EXPECT_TRUE(PixelIs(f, 16, 5, kBackground));
  EXPECT_TRUE(PixelIs(f, 4, 5, kBackground));
  EXPECT_TRUE(PixelIs(f, 10, 6, kBackground));
  EXPECT_TRUE(PixelIs(f, 30, 10, {255, 255, 0}));
  EXPECT_TRUE(PixelIs(f, 30, 20, {255, 255, 0}));
  EXPECT_TRUE(PixelIs(f, 30, 21, kBackground));
  EXPECT_TRUE(PixelIs(f, 45, 39, {255, 255, 0}));
  EXPECT_TRUE(PixelIs(f, 45, 41, {255, 255, 0}));
  EXPECT_TRUE(PixelIs(f, 45, 43, kBackground));
}

TEST_F(DrawPixels, OvalFillsItsBoxButNotTheCorners) {
  SetColor(0, 255, 255);
  DrawOval(10, 10, 40, 20);
  Pixmap f = ReadPixels();
  EXPECT_TRUE(PixelIs(f, 30, 20, {0, 255, 255}));
  EXPECT_TRUE(PixelIs(f, 12, 20, {0, 255, 255}));
  EXPECT_TRUE(PixelIs(f, 30, 11, {0, 255, 255}));
  EXPECT_TRUE(PixelIs(f, 11, 11, kBackground));
  EXPECT_TRUE(PixelIs(f, 48, 28, kBackground));
  EXPECT_TRUE(PixelIs(f, 30, 31, kBackground));
}

// A 100 x 50 display showing a 40 x 40 workbench letterboxed (uniform scale 1.25, picture centred,
// borders cleared, drawing clipped to the picture), set up from the layer's own calls as the
// aspect code does it: a virtual area of 80 x 40 with the picture at 20..60 of it.
TEST_F(DrawPixels, LetterboxedVirtualResolution) {
  Open(100, 50);
  const float s = 1.25f;
  SetVirtualResolution(100 / s, 50 / s);
  float offX = (100 / s - 40) * 0.5f, offY = (50 / s - 40) * 0.5f;
  SetClsColor(255, 0, 255);  // the border colour over the whole display
  Cls();
  SetClsColor(0, 0, 0);
  SetViewport(static_cast<int>(offX), static_cast<int>(offY), 40, 40);
  SetOrigin(offX, offY);
  Cls();
  SetColor(255, 255, 255);
  DrawRect(0, 0, 10, 10);      // the picture's top-left corner
  DrawRect(-10, 20, 8, 8);     // in the border: clipped away
  DrawRect(30, 30, 10, 10);    // the picture's bottom-right corner
  Pixmap f = ReadPixels();
  EXPECT_TRUE(PixelIs(f, 10, 25, {255, 0, 255}));
  EXPECT_TRUE(PixelIs(f, 90, 25, {255, 0, 255}));
  EXPECT_TRUE(PixelIs(f, 15, 30, {255, 0, 255}));
  EXPECT_TRUE(PixelIs(f, 26, 1, {255, 255, 255}));
  EXPECT_TRUE(PixelIs(f, 36, 11, {255, 255, 255}));
  EXPECT_TRUE(PixelIs(f, 40, 14, {0, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 74, 49, {255, 255, 255}));
  EXPECT_TRUE(PixelIs(f, 62, 37, {255, 255, 255}));
  EXPECT_TRUE(PixelIs(f, 60, 36, {0, 0, 0}));
  // The pointer at pixel (50, 25) is the middle of the picture.
  float vx, vy;
  PixelToVirtual(50, 25, vx, vy);
  EXPECT_FLOAT_EQ(vx - offX, 20);
  EXPECT_FLOAT_EQ(vy - offY, 20);
  VirtualToPixel(offX + 40, offY + 40, vx, vy);
  EXPECT_FLOAT_EQ(vx, 75);
  EXPECT_FLOAT_EQ(vy, 50);
}

TEST_F(DrawPixels, GrabbedImageDrawsWhatWasGrabbed) {
  SetColor(255, 0, 0);
  DrawRect(0, 0, 4, 4);
  SetColor(0, 0, 255);
  DrawRect(4, 0, 4, 4);
  Ref<Image> grabbed = GrabImage(0, 0, 8, 4, 0);
  ASSERT_TRUE(grabbed);
  EXPECT_EQ(grabbed->Width(), 8);
  EXPECT_EQ(grabbed->Height(), 4);
  SetColor(255, 255, 255);
  DrawImage(grabbed, 30, 30);
  Pixmap f = ReadPixels();
  EXPECT_TRUE(PixelIs(f, 31, 31, {255, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 36, 33, {0, 0, 255}));
  Pixmap part = GrabPixmap(60, 60, 10, 10);  // clipped to the display
  EXPECT_EQ(part.width, 4);
  EXPECT_EQ(part.height, 4);
  EXPECT_EQ(part.At(0, 0), Argb(255, 100, 100, 100));
}

TEST_F(DrawPixels, PixelsOfAnImageReadBackUnchanged) {
  Pixmap p(3, 2);
  for (int i = 0; i < 6; ++i) p.pixels[i] = Argb(40 * i, 10 * i, 255 - i, 7 * i);
  Ref<Image> image = Image::Create(p);
  EXPECT_EQ(image->GetPixmap().pixels, p.pixels);
}

TEST_F(DrawPixels, FramesAreCutRowByRowFromTheStrip) {
  Pixmap strip(6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) strip.At(x, y) = Argb(255, (x / 2 + 3 * (y / 2)) * 40, 0, 0);
  Ref<Image> image = Image::CreateFrames(strip, 2, 2, 1, 4, 0);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->FrameCount(), 4);
  EXPECT_EQ(image->Width(), 2);
  for (int frame = 0; frame < 4; ++frame) EXPECT_EQ(image->GetPixmap(frame).At(1, 1) >> 16 & 0xFF, (frame + 1) * 40u);
  DrawImage(image, 10, 10, 3);
  EXPECT_TRUE(PixelIs(ReadPixels(), 11, 11, {160, 0, 0}));
  EXPECT_FALSE(Image::CreateFrames(strip, 2, 2, 3, 4, 0));  // the last cell would lie outside
}

TEST_F(DrawPixels, BadFramesAndNullImagesAreFaults) {
  Ref<Image> image = RedBlue();
  EXPECT_THROW(DrawImage(image, 0, 0, 1), Fault);
  EXPECT_THROW(DrawSubImageRect(image, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, -1), Fault);
  EXPECT_THROW(DrawImage(nullptr, 0, 0), Fault);
}

TEST_F(DrawPixels, TexturesSurviveReopeningTheDisplay) {
  Ref<Image> image = RedBlue();
  ASSERT_TRUE(OpenDisplay(48, 32));
  EXPECT_EQ(DisplayWidth(), 48);
  EXPECT_EQ(DisplayHeight(), 32);
  EXPECT_EQ(VirtualResolutionWidth(), 48);
  int x, y, w, h;
  GetViewport(x, y, w, h);
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 32);
  SetClsColor(0, 0, 0);
  Cls();
  DrawImage(image, 20, 10);
  Pixmap f = ReadPixels();
  ASSERT_EQ(f.width, 48);
  EXPECT_TRUE(PixelIs(f, 25, 15, {255, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 35, 15, {0, 0, 255}));
  EXPECT_TRUE(PixelIs(f, 45, 30, {0, 0, 0}));
}

TEST_F(DrawPixels, DrawsOfOneTextureAndBlendGoOutTogether) {
  Ref<Image> a = RedBlue(), b = RedBlue();
  FlushDrawing();
  int64_t before = DrawBatchesFlushed();
  for (int i = 0; i < 100; ++i) DrawImage(a, static_cast<float>(i % 40), 5);
  FlushDrawing();
  EXPECT_EQ(DrawBatchesFlushed() - before, 1);
  before = DrawBatchesFlushed();
  for (int i = 0; i < 10; ++i) DrawImage(i % 2 ? a : b, 0, 0);
  FlushDrawing();
  EXPECT_EQ(DrawBatchesFlushed() - before, 10);
}

}  // namespace

namespace {

class DrawTextPixels : public drawtest::HeadlessDisplay {
protected:
  void SetUp() override { Open(120, 60); }

  // No glyph of any font on a page yet, whatever tests drew before.
  static void FreshGlyphPages() {
    FlushDrawing();
    GlyphAtlas::DropAll();
  }

  // The box of every pixel that differs from the background; empty (right < left) when none.
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  };
  static Box Drawn(const Pixmap& f) {
    Box b;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        if (f.At(x, y) != Argb(255, kBackground.r, kBackground.g, kBackground.b)) {
          b.left = std::min(b.left, x);
          b.top = std::min(b.top, y);
          b.right = std::max(b.right, x);
          b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
};

TEST_F(DrawTextPixels, BuiltInFontDrawsEachGlyphsCoverageAtItsPlace) {
  Ref<Font> font = Font::BuiltIn();
  const Glyph* h = font->GetGlyph(U'H');
  ASSERT_GT(h->width * h->height, 0);
  SetColor(255, 255, 255);
  DrawText(u"H", 10, 20);
  Pixmap f = ReadPixels();
  int lit = 0;
  for (int y = 0; y < h->height; ++y)
    for (int x = 0; x < h->width; ++x) {
      int cov = h->coverage[static_cast<size_t>(y) * h->width + x];
      int px = 10 + h->bearingX + x, py = 20 + font->Ascent() - h->bearingY + y;
      int want = kBackground.r + (255 - kBackground.r) * cov / 255;
      EXPECT_TRUE(PixelIs(f, px, py, {want, want, want}, 2));
      lit += cov > 0;
    }
  EXPECT_GT(lit, 0);
}

TEST_F(DrawTextPixels, TextStaysInsideItsMeasuredWidthAndHeight) {
  struct Case {
    const char* name;
    Ref<Font> font;
  };
  const Case cases[] = {
      {"built-in", nullptr},
      {"DejaVu Sans 18", Font::Load(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 18)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBlend(kSolidBlend);
    Cls();
    SetBlend(kAlphaBlend);
    SetFont(c.font);
    SetColor(255, 255, 0);
    const String text = u"Hello\nWorld";
    DrawText(text, 8, 4);
    Box b = Drawn(ReadPixels());
    ASSERT_GE(b.right, b.left) << "nothing drawn";
    EXPECT_GE(b.left, 8);
    EXPECT_GE(b.top, 4);
    EXPECT_LT(b.right, 8 + TextWidth(text));
    EXPECT_LT(b.bottom, 4 + TextHeight(text));
    // The second line is drawn a line lower, so the ink reaches into it.
    EXPECT_GE(b.bottom, 4 + TextHeight(u"Hello"));
    // Most of the width is used: the widest line's last glyph ends near the measured width.
    EXPECT_GT(b.right, 8 + TextWidth(text) * 3 / 4);
  }
}

// A font's glyph page starts small and grows in place as glyphs arrive; a glyph drawn before the
// page grew is drawn the same after it, from its new place.
TEST_F(DrawTextPixels, GlyphsDrawTheSameAfterTheirPageGrows) {
  FreshGlyphPages();
  Ref<Font> font = Font::Load(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 40);
  ASSERT_TRUE(font);
  SetFont(font);
  SetColor(255, 255, 255);
  auto drawA = [] {
    SetBlend(kSolidBlend);
    Cls();
    SetBlend(kAlphaBlend);
    DrawText(u"Ag", 10, 5);
    return ReadPixels();
  };
  const Pixmap before = drawA();
  GlyphAtlas& atlas = GlyphAtlas::For(*font);
  const int firstSide = atlas.Page(0).Width();
  EXPECT_LT(firstSide, 512) << "a font with two glyphs needs no full page";
  String many;
  for (char16_t c = u'!'; c <= u'~'; ++c) many += c;
  DrawText(many, 0, 0);
  EXPECT_GT(atlas.Page(0).Width(), firstSide);
  const Pixmap after = drawA();
  ASSERT_EQ(after.pixels.size(), before.pixels.size());
  EXPECT_TRUE(after.pixels == before.pixels) << "the glyphs moved or changed when their page grew";
  SetFont(nullptr);
}

// Two typefaces' glyphs share their pages: labels of two fonts drawn one after the other go to the
// renderer in one batch, and a font's glyphs draw the same after another font's made their page grow.
TEST_F(DrawTextPixels, TwoFontsShareTheirGlyphPages) {
  FreshGlyphPages();
  Ref<Font> small = Font::Load(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12);
  Ref<Font> large = Font::Load(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 40);
  ASSERT_TRUE(small && large);
  SetColor(255, 255, 255);
  // Each font's glyphs are on the page once drawn: the second drawing makes no page.
  auto drawBoth = [&](bool counted) {
    SetBlend(kSolidBlend);
    Cls();
    SetBlend(kAlphaBlend);
    FlushDrawing();
    const int64_t before = DrawBatchesFlushed();
    SetFont(small);
    DrawText(u"Ab", 4, 4);
    SetFont(large);
    DrawText(u"Cd", 40, 10);
    FlushDrawing();
    if (counted) {
      EXPECT_EQ(DrawBatchesFlushed() - before, 1) << "the two fonts' labels went in batches of their own";
    }
    return ReadPixels();
  };
  drawBoth(false);
  const Pixmap before = drawBoth(true);
  EXPECT_EQ(&GlyphAtlas::For(*small).Page(0), &GlyphAtlas::For(*large).Page(0));
  String many;
  for (char16_t c = u'!'; c <= u'~'; ++c) many += c;
  const int side = GlyphAtlas::For(*small).Page(0).Width();
  SetFont(large);
  DrawText(many, 0, 0);
  ASSERT_GT(GlyphAtlas::For(*small).Page(0).Width(), side) << "the page the small font's glyphs are on was to grow";
  const Pixmap after = drawBoth(true);
  ASSERT_EQ(after.pixels.size(), before.pixels.size());
  EXPECT_TRUE(after.pixels == before.pixels) << "a font's glyphs moved or changed when another's made the page grow";
  SetFont(nullptr);
}

// A text draws each of its characters at the pen, moved on by each advance: the same as its
// characters drawn one at a time where the pen stands for each; a return is no character, a
// surrogate pair is one, and a high surrogate before anything else stands alone.
TEST_F(DrawTextPixels, TextDrawsItsCharactersOneAfterAnotherAtThePen) {
  Ref<Font> font = Font::Load(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16);
  ASSERT_TRUE(font);
  const int line = font->LineHeight();
  const auto advance = [&](char32_t c) { return font->GetGlyph(c)->advance; };
  struct Piece {
    String text;
    int x, y;  // the pen, from the text's own place
  };
  struct Case {
    const char* what;
    String text;
    std::vector<Piece> pieces;
  };
  const String face = FromUtf8("\xF0\x9F\x98\x80");  // one character, a surrogate pair
  const Case cases[] = {
      {"letters of differing advances", u"WiW", {{u"W", 0, 0}, {u"i", advance(U'W'), 0}, {u"W", advance(U'W') + advance(U'i'), 0}}},
      {"a return before a new line", u"A\r\nB", {{u"A", 0, 0}, {u"B", 0, line}}},
      {"a surrogate pair", face + u"x", {{face, 0, 0}, {u"x", advance(0x1F600), 0}}},
      {"a high surrogate before a letter", String(u"\xD83D") + u"x",
       {{String(u"\xD83D"), 0, 0}, {u"x", advance(0xD83D), 0}}},
  };
  const auto frame = [&](const std::function<void()>& draw) {
    SetBlend(kSolidBlend);
    Cls();
    SetBlend(kAlphaBlend);
    SetColor(255, 255, 255);
    SetFont(font);
    draw();
    return ReadPixels();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame([&] { DrawText(c.text, 6, 4); });  // every glyph on its page first
    const Pixmap whole = frame([&] { DrawText(c.text, 6, 4); });
    const Pixmap apart = frame([&] {
      for (const Piece& p : c.pieces) DrawText(p.text, 6.0f + p.x, 4.0f + p.y);
    });
    ASSERT_EQ(whole.pixels.size(), apart.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < whole.pixels.size(); ++i) differ += whole.pixels[i] != apart.pixels[i];
    EXPECT_EQ(differ, 0u);
  }
  SetFont(nullptr);
}

// A typeface of block glyphs, each `width` x `height` pixels with a coverage of its own character's
// pattern, so a glyph drawn from another's place or with a neighbour's texels shows.
class BlockFont : public Font {
public:
  BlockFont(int width, int height, int salt) : width_(width), height_(height), salt_(salt) {}
  int LineHeight() const override { return height_ + 2; }
  int Ascent() const override { return height_; }
  const Glyph* GetGlyph(char32_t c) override {
    Glyph& g = glyphs_[c];
    if (g.coverage.empty()) {
      g.width = width_;
      g.height = height_;
      g.bearingY = height_;
      g.advance = width_ + 1;
      g.coverage.resize(static_cast<size_t>(width_) * height_);
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
          g.coverage[static_cast<size_t>(y) * width_ + x] =
              static_cast<uint8_t>(60 + (static_cast<int>(c) * 7 + salt_ * 13 + x * 5 + y * 3) % 196);
    }
    return &g;
  }

private:
  int width_, height_, salt_;
  std::unordered_map<char32_t, Glyph> glyphs_;
};

// Two fonts' glyphs on shared pages: the first page starts at the first glyph's size, doubles in
// place (every font's glyphs on it moving with it) and fills; the next glyphs start a second page.
// Each glyph, of either font, below 256 or above, still draws its own coverage at its place and
// nothing beside it.
TEST_F(DrawTextPixels, EveryGlyphDrawsItsOwnCoverageWhileItsPagesGrowAndFill) {
  Open(240, 170);
  struct Case {
    const char* what;
    int firstWidth, firstHeight;  // the glyphs of the font drawn first
    bool startsSmall;
  };
  const Case cases[] = {
      {"small square glyphs first", 14, 14, true},
      {"a glyph wider than the first page first", 200, 20, false},
      {"a glyph taller than the first page first", 20, 150, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FreshGlyphPages();
    Ref<Font> large = New<BlockFont>(62, 62, 1);  // with its padding 64: 64 fill a full page
    Ref<Font> small = New<BlockFont>(k.firstWidth, k.firstHeight, 2);
    struct Drawn {
      Ref<Font> font;
      char32_t c;
    };
    std::vector<Drawn> drawn;
    const auto draw = [&](const Ref<Font>& font, char32_t c) {
      SetFont(font);
      const char16_t text[] = {static_cast<char16_t>(c), 0};
      DrawText(text, 0, 0);
      FlushDrawing();
      drawn.push_back({font, c});
    };
    draw(small, U'a');
    draw(small, U'\u0416');
    draw(small, U'\u0100');  // the first past the glyphs kept in place
    GlyphAtlas& smallAtlas = GlyphAtlas::For(*small);
    GlyphAtlas& largeAtlas = GlyphAtlas::For(*large);
    const int firstSide = smallAtlas.Page(0).Width();
    for (int i = 0; i < 70; ++i) {
      draw(large, i % 3 ? static_cast<char32_t>(U'0' + i) : static_cast<char32_t>(0x0400 + i));
      if (i % 10 == 5) draw(small, static_cast<char32_t>(U'b' + i / 10));
    }
    draw(small, U'!');
    draw(small, U'\'');
    EXPECT_EQ(&smallAtlas.Page(0), &largeAtlas.Page(0)) << "fonts that scale alike share their pages";
    if (k.startsSmall) {
      ASSERT_LT(firstSide, 256) << "the first page starts small";
      ASSERT_EQ(smallAtlas.Get(*small, U'a').page, 0);
      EXPECT_EQ(smallAtlas.Page(0).Width(), 512) << "the first page doubles up to full size";
      ASSERT_EQ(largeAtlas.Get(*large, drawn.back().c).page, 1)
          << "a glyph that no longer fits the full first page starts a second one";
      EXPECT_EQ(largeAtlas.Get(*large, U'0' + 1).page, 0);
    }

    const auto drawAlone = [&](const Drawn& d) {
      SetBlend(kSolidBlend);
      SetClsColor(0, 0, 0);
      Cls();
      SetBlend(kAlphaBlend);
      SetColor(255, 255, 255);
      SetFont(d.font);
      const char16_t text[] = {static_cast<char16_t>(d.c), 0};
      DrawText(text, 10, 6);
      return ReadPixels();
    };
    int wrong = 0;
    for (const Drawn& d : drawn) {
      const Pixmap f = drawAlone(d);
      const Glyph* g = d.font->GetGlyph(d.c);
      int bad = 0;
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
          const int gx = x - 10 - g->bearingX, gy = y - 6 - (d.font->Ascent() - g->bearingY);
          const bool inside = gx >= 0 && gy >= 0 && gx < g->width && gy < g->height;
          const int want = inside ? g->coverage[static_cast<size_t>(gy) * g->width + gx] : 0;
          bad += !PixelIs(f, x, y, {want, want, want}, 2);
        }
      if (bad) {
        ADD_FAILURE() << "glyph " << static_cast<int>(d.c) << " of " << g->width << " x " << g->height << ": "
                      << bad << " pixels wrong";
        ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  SetClsColor(kBackground.r, kBackground.g, kBackground.b);
  SetFont(nullptr);
}

// Glyphs fill a page in rows, each row as tall as its tallest glyph: after a row led by a tall
// glyph, two rows of short ones still fit the first page without it growing.
TEST_F(DrawTextPixels, EachRowOfAGlyphPageIsAsTallAsItsTallestGlyph) {
  FreshGlyphPages();
  Ref<Font> tall = New<BlockFont>(60, 60, 4);   // 62 with its padding
  Ref<Font> small = New<BlockFont>(30, 30, 5);  // 32: four to a row of the first page
  SetFont(tall);
  DrawText(u"T", 0, 0);
  SetFont(small);
  DrawText(u"ab", 0, 0);    // the rest of the tall glyph's row
  DrawText(u"cdef", 0, 0);  // a row of its own, 32 high
  DrawText(u"ghij", 0, 0);  // and one more: 62 + 32 + 32 rows fit in 128
  FlushDrawing();
  GlyphAtlas& atlas = GlyphAtlas::For(*small);
  EXPECT_EQ(atlas.Get(*small, U'j').page, 0);
  EXPECT_EQ(atlas.Page(0).Height(), 128) << "the page grew for rows it had room for";
  SetFont(nullptr);
}

// The built-in bitmap font stays crisp when scaled, typefaces scale smoothly: each kind on pages
// of its own, whichever is drawn first.
TEST_F(DrawTextPixels, TheBuiltInFontStaysCrispAndTypefacesScaleSmoothly) {
  for (const bool builtInFirst : {true, false}) {
    SCOPED_TRACE(builtInFirst ? "the built-in font first" : "a typeface first");
    FreshGlyphPages();
    Ref<Font> typeface = New<BlockFont>(6, 6, 3);
    SetBlend(kSolidBlend);
    Cls();
    SetBlend(kAlphaBlend);
    SetColor(255, 255, 255);
    SetScale(4, 4);
    for (int pass = 0; pass < 2; ++pass) {
      const bool builtIn = (pass == 0) == builtInFirst;
      SetFont(builtIn ? nullptr : typeface);
      DrawText(u"H", builtIn ? 2.0f : 60.0f, 2);
    }
    SetScale(1, 1);
    SetFont(nullptr);
    const Pixmap f = ReadPixels();
    // Crisp: each texel of the glyph drawn as a 4 x 4 block of one colour; smooth: blocks shaded
    // towards their neighbours.
    const auto shadedBlocks = [&f](Font& font, int x, int y) {
      const Glyph* g = font.GetGlyph(U'H');
      const int x0 = x + 4 * g->bearingX, y0 = y + 4 * (font.Ascent() - g->bearingY);
      int shaded = 0;
      for (int ty = 0; ty < g->height; ++ty)
        for (int tx = 0; tx < g->width; ++tx) {
          const uint32_t first = f.At(x0 + 4 * tx, y0 + 4 * ty);
          bool one = true;
          for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx) one = one && f.At(x0 + 4 * tx + dx, y0 + 4 * ty + dy) == first;
          shaded += !one;
        }
      return shaded;
    };
    EXPECT_EQ(shadedBlocks(*Font::BuiltIn(), 2, 2), 0) << "the built-in font's glyphs were smoothed";
    EXPECT_GT(shadedBlocks(*typeface, 60, 2), 12) << "the typeface's glyphs were not smoothed";
    EXPECT_NE(&GlyphAtlas::For(*Font::BuiltIn()).Page(0), &GlyphAtlas::For(*typeface).Page(0));
  }
}

// The masked copy a picture is drawn from under mask blending follows the picture: a write shows in
// the next masked draw, and a copy cut anew at another alpha leaves the draws queued before as
// they were asked for.
TEST_F(DrawPixels, MaskedCopiesFollowTheirPicture) {
  const uint32_t kSeeThrough = Argb(170, 0, 200, 0);  // passes the cut at alpha 1, not at 0.6
  struct Case {
    const char* what;
    std::function<void(const Ref<Image>&)> draw;
    Rgb first, second;  // at (4, 4) and at (4, 20)
  };
  const Case cases[] = {
      {"a write shows in the next masked draw at the same alpha",
       [](const Ref<Image>& image) {
         DrawImage(image, 0, 0);
         FlushDrawing();
         const uint32_t clear = Argb(0, 0, 0, 0);
         image->FrameTexture(0).Write(0, 0, 1, 1, &clear);
         DrawImage(image, 0, 16);
       },
       {0, 200, 0}, kBackground},
      {"a cut at another alpha leaves the draw queued before it as it was",
       [](const Ref<Image>& image) {
         DrawImage(image, 0, 0);
         SetAlpha(0.6f);
         DrawImage(image, 0, 16);
       },
       {0, 200, 0}, kBackground},
      {"a cut at another alpha after a flush",
       [](const Ref<Image>& image) {
         SetAlpha(0.6f);
         DrawImage(image, 0, 0);
         FlushDrawing();
         SetAlpha(1);
         DrawImage(image, 0, 16);
       },
       kBackground, {0, 200, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDrawState();
    SetClsColor(kBackground.r, kBackground.g, kBackground.b);
    Cls();
    Ref<Image> image = Image::Create(Pixmap(1, 1, kSeeThrough), 0);
    SetBlend(kMaskBlend);
    SetScale(8, 8);
    c.draw(image);
    const Pixmap f = ReadPixels();
    EXPECT_TRUE(PixelIs(f, 4, 4, c.first));
    EXPECT_TRUE(PixelIs(f, 4, 20, c.second));
  }
  ResetDrawState();
}

// A write lands only on the picture's own pixels, however far the block reaches past its edges.
TEST_F(DrawPixels, AWriteIsClippedToThePicture) {
  struct Case {
    const char* what;
    int x, y, w, h;
    std::vector<int> written;  // the picture's pixels (row by row of 4) the write sets
  };
  const Case cases[] = {
      {"over the left edge", -2, 1, 4, 1, {4, 5}},
      {"over the top edge", 2, -1, 1, 3, {2, 6}},
      {"over the right and bottom edges", 3, 3, 2, 2, {15}},
      {"all round it", -1, -1, 6, 6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"just past the right edge", 4, 0, 1, 4, {}},
      {"just past the bottom edge", 0, 4, 4, 1, {}},
      {"just before the left edge", -1, 0, 1, 4, {}},
      {"just before the top edge", 0, -1, 4, 1, {}},
  };
  for (const bool onRenderer : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (onRenderer ? ", on the renderer" : ", before the display opens"));
      if (!onRenderer) ShutdownDisplay();
      Texture texture(Pixmap(4, 4, Argb(255, 0, 0, 0)), false);
      // Each pixel of the block tells where in the block it lies.
      std::vector<uint32_t> block(static_cast<size_t>(c.w) * c.h);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) block[static_cast<size_t>(y) * c.w + x] = Argb(255, 10 + x, 20 + y, 1);
      texture.Write(c.x, c.y, c.w, c.h, block.data());
      if (!onRenderer) {
        SetHeadlessDisplay(true);
        ASSERT_TRUE(OpenDisplay(64, 64));
        ASSERT_TRUE(texture.Get()) << "the picture is made on the renderer once there is one";
      }
      const Pixmap got = texture.ReadPixels();
      ASSERT_EQ(got.pixels.size(), 16u);
      for (int i = 0; i < 16; ++i) {
        const int px = i % 4, py = i / 4;
        const bool set = std::find(c.written.begin(), c.written.end(), i) != c.written.end();
        const uint32_t want = set ? Argb(255, 10 + px - c.x, 20 + py - c.y, 1) : Argb(255, 0, 0, 0);
        EXPECT_EQ(got.pixels[static_cast<size_t>(i)], want) << "pixel " << i;
      }
    }
  }
}

// A large picture let go is kept for the next of its size, but not across a new renderer: the
// texture went with the renderer it was made on.
TEST_F(DrawPixels, ALargePictureLetGoIsTakenAgainOnlyOnItsOwnRenderer) {
  const auto newRenderer = [] {
    ShutdownDisplay();
    SetHeadlessDisplay(true);
    ASSERT_TRUE(OpenDisplay(64, 64));
  };
  newRenderer();
  // A picture of the size made now finds only textures of gone renderers, and lets go of them.
  const Ref<Image> probe = Image::Create(Pixmap(512, 512, Argb(255, 0, 0, 0)), 0);
  const int64_t bytes = Texture::LiveBytes();
  Ref<Image> first = Image::Create(Pixmap(512, 512, Argb(255, 200, 0, 0)), 0);
  first = nullptr;
  newRenderer();
  Ref<Image> second = Image::Create(Pixmap(512, 512, Argb(255, 0, 0, 200)), 0);
  SetScale(0.1f, 0.1f);
  DrawImage(second, 0, 0);
  SetScale(1, 1);
  EXPECT_TRUE(PixelIs(ReadPixels(), 20, 20, {0, 0, 200}));
  second = nullptr;
  // The second is kept for the next picture; the first went with its renderer and is not counted.
  EXPECT_EQ(Texture::LiveBytes() - bytes, 512 * 512 * 4);
}

// A clear fills the viewport alone, also one that starts at the display's corner but is narrower
// or shorter than it.
TEST_F(DrawPixels, ClsFillsTheViewportOnly) {
  struct Case {
    Viewport v;
    int insideX, insideY, outsideX, outsideY;
  };
  const Case cases[] = {
      {{0, 0, 32, 64}, 30, 60, 34, 10},
      {{0, 0, 64, 32}, 60, 30, 10, 34},
      {{10, 10, 44, 44}, 12, 12, 5, 5},
      {{0, 0, 64, 64}, 63, 63, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.v.width) + " x " + std::to_string(c.v.height));
    ResetDrawState();
    SetClsColor(kBackground.r, kBackground.g, kBackground.b);
    Cls();
    SetViewport(c.v.x, c.v.y, c.v.width, c.v.height);
    SetClsColor(0, 0, 200);
    Cls();
    const Pixmap f = ReadPixels();
    EXPECT_TRUE(PixelIs(f, c.insideX, c.insideY, {0, 0, 200}));
    if (c.outsideX >= 0) {
      EXPECT_TRUE(PixelIs(f, c.outsideX, c.outsideY, kBackground));
    }
  }
  ResetDrawState();
}

// However thin the line width is set, a line covers at least one pixel across.
TEST_F(DrawPixels, ALineIsAtLeastAPixelWide) {
  for (const float width : {1.0f, 0.5f, 0.1f, 0.0f}) {
    SCOPED_TRACE(std::to_string(width));
    ResetDrawState();
    SetClsColor(kBackground.r, kBackground.g, kBackground.b);
    Cls();
    SetColor(255, 255, 0);
    SetLineWidth(width);
    DrawLine(5, 20, 40, 20);
    DrawLine(50, 5, 50, 40);
    const Pixmap f = ReadPixels();
    EXPECT_TRUE(PixelIs(f, 20, 20, {255, 255, 0}));
    EXPECT_TRUE(PixelIs(f, 50, 30, {255, 255, 0}));
    EXPECT_TRUE(PixelIs(f, 20, 21, kBackground));
  }
  ResetDrawState();
}

// A grab reaching past any edge of the display gives the part on it.
TEST_F(DrawPixels, AGrabIsClippedToTheDisplay) {
  SetColor(255, 0, 0);
  DrawRect(0, 0, 2, 2);
  SetColor(0, 0, 255);
  DrawRect(62, 62, 2, 2);
  struct Case {
    int x, y, w, h;
    int width, height;
    uint32_t first;  // the grab's top-left pixel
  };
  const uint32_t red = Argb(255, 255, 0, 0), blue = Argb(255, 0, 0, 255);
  const Case cases[] = {
      {-5, 0, 10, 4, 5, 4, red},
      {0, -3, 4, 10, 4, 7, red},
      {-5, -5, 200, 200, 64, 64, red},
      {62, 62, 10, 10, 2, 2, blue},
      {64, 0, 4, 4, 0, 0, 0},
      {0, -4, 4, 4, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    const Pixmap p = GrabPixmap(c.x, c.y, c.w, c.h);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    if (c.width > 0 && p.width > 0) {
      EXPECT_EQ(p.At(0, 0), c.first);
    }
  }
}

// A virtual area of no size, either way, is ignored: drawing keeps the one set before.
TEST_F(DrawPixels, AVirtualResolutionOfNoSizeIsIgnored) {
  for (const auto& [w, h] : std::vector<std::pair<float, float>>{{0, 32}, {32, 0}, {-1, 32}, {32, -1}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    ResetDrawState();
    SetVirtualResolution(32, 32);
    SetVirtualResolution(w, h);
    EXPECT_EQ(VirtualResolutionWidth(), 32);
    EXPECT_EQ(VirtualResolutionHeight(), 32);
    SetClsColor(kBackground.r, kBackground.g, kBackground.b);
    Cls();
    SetColor(255, 0, 0);
    DrawRect(16, 16, 8, 8);  // at twice the size: pixels 32..47
    const Pixmap f = ReadPixels();
    EXPECT_TRUE(PixelIs(f, 40, 40, {255, 0, 0}));
    EXPECT_TRUE(PixelIs(f, 20, 20, kBackground));
  }
  ResetDrawState();
}

// An alpha is drawn as the nearest of the 255 steps: half is step 128 (127.5 rounded up), as
// 0.502 is, and unlike 0.498 (step 127).
TEST_F(DrawPixels, AlphaIsDrawnAtTheNearestStep) {
  const auto red = [](float alpha) {
    SetClsColor(0, 0, 0);
    Cls();
    SetColor(255, 0, 0);
    SetAlpha(alpha);
    DrawRect(0, 0, 10, 10);
    SetAlpha(1);
    return RgbOf(ReadPixels().At(5, 5)).r;
  };
  EXPECT_EQ(red(0.5f), red(0.502f));
  EXPECT_NE(red(0.5f), red(0.498f));
}

// An opaque picture blends again once any row of a write lets through, whichever row it is.
TEST_F(DrawPixels, AnOpaquePictureBlendsAgainOnceAnyRowOfAWriteLetsThrough) {
  const uint32_t solid = Argb(255, 200, 0, 0), half = Argb(128, 200, 0, 0);
  struct Case {
    const char* what;
    std::vector<uint32_t> block;  // 1 x 2, rows 0 and 1
    Rgb top, bottom;
  };
  const Case cases[] = {
      {"the first row lets through", {half, solid}, {100, 0, 100}, {200, 0, 0}},
      {"the second row lets through", {solid, half}, {200, 0, 0}, {100, 0, 100}},
      {"neither", {solid, solid}, {200, 0, 0}, {200, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDrawState();
    SetClsColor(0, 0, 200);
    Cls();
    Ref<Image> image = Image::Create(Pixmap(1, 2, solid), 0);
    image->FrameTexture(0).Write(0, 0, 1, 2, c.block.data());
    SetScale(8, 8);
    DrawImage(image, 0, 0);
    const Pixmap f = ReadPixels();
    EXPECT_TRUE(PixelIs(f, 4, 4, c.top, 2));
    EXPECT_TRUE(PixelIs(f, 4, 12, c.bottom, 2));
  }
  ResetDrawState();
}

// A large texture let go is taken again only by a picture of its own kind: a smoothly scaled one
// let go leaves a crisp picture of its size crisp.
TEST_F(DrawPixels, ALargeTextureLetGoIsTakenOnlyByAPictureOfItsKind) {
  // Any texture of the size that earlier tests let go is taken first, and held.
  const Ref<Image> held[] = {Image::Create(Pixmap(512, 512, Argb(255, 0, 0, 0)), 0),
                             Image::Create(Pixmap(512, 512, Argb(255, 0, 0, 0)), 0)};
  Image::Create(Pixmap(512, 512, Argb(255, 0, 0, 0)), kImageFiltered);
  Pixmap p(512, 512, Argb(255, 0, 0, 0));
  p.At(1, 0) = Argb(255, 255, 255, 255);
  Ref<Image> crisp = Image::Create(p, 0);
  SetScale(16, 16);
  DrawSubImageRect(crisp, 0, 0, 2, 1, 0, 0, 2, 1);
  SetScale(1, 1);
  const Pixmap f = ReadPixels();
  // Texel 0 black and texel 1 white, each 16 pixels wide with no blend between them.
  EXPECT_TRUE(PixelIs(f, 14, 8, {0, 0, 0}));
  EXPECT_TRUE(PixelIs(f, 17, 8, {255, 255, 255}));
}

// Large textures let go wait for the next picture of their size, but only a couple of them.
TEST_F(DrawPixels, OnlyAFewLargeTexturesLetGoAreKept) {
  const int64_t bytes = Texture::LiveBytes();
  std::vector<Ref<Image>> large;
  for (int i = 0; i < 5; ++i) large.push_back(Image::Create(Pixmap(512, 512, Argb(255, 0, 0, 0)), 0));
  large.clear();
  EXPECT_LE(Texture::LiveBytes() - bytes, 2 * 512 * 512 * 4);
}

TEST_F(DrawPixels, TexturesCountTheirBytesWhileTheyLive) {
  const int64_t bytes = Texture::LiveBytes();
  const int count = Texture::LiveCount();
  Ref<Image> image = RedBlue();
  EXPECT_EQ(Texture::LiveBytes() - bytes, 20 * 10 * 4);
  EXPECT_EQ(Texture::LiveCount() - count, 1);
  SetBlend(kMaskBlend);
  DrawImage(image, 0, 0);  // the masked copy is a texture of its own
  SetBlend(kAlphaBlend);
  FlushDrawing();
  EXPECT_EQ(Texture::LiveBytes() - bytes, 2 * 20 * 10 * 4);
  image = nullptr;
  EXPECT_EQ(Texture::LiveBytes(), bytes);
  EXPECT_EQ(Texture::LiveCount(), count);
}

}  // namespace
