// Draws queued out of turn: a frame of many mixed draws comes out pixel for pixel the same as the
// same calls each sent to the renderer on its own, on the headless renderer and on a real window's,
// and draws of one kind on separate pixels share a call while overlapping ones keep their order.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/DrawRecorder.h"
#include "platform/Image.h"
#include "platform/Texture.h"
#include "tests/platform/draw/PixelTestSupport.h"

using namespace platform;

namespace {

constexpr int kWidth = 200, kHeight = 150;

struct Pictures {
  std::vector<Ref<Image>> images;
};

// Small pictures with soft edges and holes, filtered and not, so blending and filtering both show.
Pictures MakePictures() {
  Pictures p;
  for (int k = 0; k < 5; ++k) {
    const int w = 6 + 5 * k, h = 8 + 3 * k;
    Pixmap px(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned a = static_cast<unsigned>((x * 53 + y * 31 + k * 17) % 256);
        px.At(x, y) = Argb(a, (x * 40 + k * 60) % 256, (y * 30) % 256, (k * 90 + x * y) % 256);
      }
    p.images.push_back(Image::Create(px, k % 2 ? kImageDefaultFlags : 0));
  }
  return p;
}

class Lcg {
public:
  explicit Lcg(uint32_t seed) : s_(seed) {}
  int Below(int n) {
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<int>((s_ >> 8) % static_cast<uint32_t>(n));
  }
  float Between(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Below(10001)) / 10000.0f; }

private:
  uint32_t s_;
};

// A board of touching tiles with marks and numbers between them, then loose draws of every kind
// with every blend mode, rotations, scales, viewports and origins; `eachAlone` sends each draw to
// the renderer before the next.
void DrawScene(const Pictures& p, uint32_t seed, bool eachAlone) {
  ResetDrawState();
  for (const Ref<Image>& image : p.images) image->SetHandle(0, 0);
  SetClsColor(40, 60, 80);
  Cls();
  auto done = [eachAlone] {
    if (eachAlone) FlushDrawing();
  };
  done();
  Lcg rnd(seed);
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 10; ++col) {
      const float x = 20.0f + col * 16.0f, y = 10.0f + row * 16.0f;
      SetColor(200, 180 - row * 10, 100 + col * 10);
      DrawSubImageRect(p.images[0], x, y, 16, 16, 0, 0, 6, 8);
      done();
      if ((row + col) % 3 == 0) {
        SetColor(255, 255, 255);
        DrawImage(p.images[1 + (row * 10 + col) % 3], x + 2, y + 2);
        done();
      }
      if ((row * col) % 4 == 1) {
        SetAlpha(0.5f);
        SetColor(0, 0, 0);
        DrawRect(x, y, 16, 16);
        SetAlpha(1);
        done();
      }
    }
  // Rows of draws of two kinds in turn, each over its neighbour's edge by less than a pixel.
  for (int row = 0; row < 6; ++row)
    for (int i = 0; i < 24; ++i) {
      const float x = 3.3f + row * 0.37f + i * 7.9f, y = 136.0f + row * 0.23f - (row % 2) * 3;
      SetColor(255, 255 - i * 8, 40 * row);
      SetAlpha(0.6f);
      if (i % 2)
        DrawRect(x, y, 8.0f + row * 0.15f, 6.5f);
      else
        DrawSubImageRect(p.images[3], x, y, 8.4f, 6.5f, 0, 0, 10, 6);
      SetAlpha(1);
      done();
    }
  for (int i = 0; i < 300; ++i) {
    SetColor(rnd.Below(256), rnd.Below(256), rnd.Below(256));
    SetAlpha(rnd.Between(0, 1));
    SetBlend(1 + rnd.Below(5));
    SetRotation(rnd.Below(4) == 0 ? rnd.Between(-180, 180) : 0);
    const float s = rnd.Below(3) == 0 ? rnd.Between(0.5f, 2) : 1;
    SetScale(s, rnd.Below(5) == 0 ? -s : s);
    if (rnd.Below(25) == 0) SetViewport(rnd.Below(60), rnd.Below(40), 40 + rnd.Below(160), 30 + rnd.Below(120));
    if (rnd.Below(25) == 0) SetViewport(0, 0, kWidth, kHeight);
    if (rnd.Below(30) == 0) SetOrigin(rnd.Between(-5, 5), rnd.Between(-5, 5));
    const float x = rnd.Between(-10, kWidth), y = rnd.Between(-10, kHeight);
    switch (rnd.Below(6)) {
      case 0: DrawRect(x, y, rnd.Between(1, 30), rnd.Between(1, 30)); break;
      case 1: DrawLine(x, y, rnd.Between(0, kWidth), rnd.Between(0, kHeight)); break;
      case 2: DrawOval(x, y, rnd.Between(2, 30), rnd.Between(2, 30)); break;
      case 3: DrawText(u"Ag7", x, y); break;
      default: {
        const Ref<Image>& image = p.images[static_cast<size_t>(rnd.Below(5))];
        if (rnd.Below(2))
          image->MidHandle();
        else
          image->SetHandle(0, 0);
        DrawImage(image, x, y);
      }
    }
    done();
  }
  FlushDrawing();
}

void ExpectQueuedLikeAlone() {
  const Pictures p = MakePictures();
  for (uint32_t seed : {1u, 2u, 3u}) {
    int64_t before = DrawBatchesFlushed();
    DrawScene(p, seed, true);
    const int64_t aloneCalls = DrawBatchesFlushed() - before;
    const Pixmap alone = ReadPixels();
    before = DrawBatchesFlushed();
    DrawScene(p, seed, false);
    const int64_t calls = DrawBatchesFlushed() - before;
    const Pixmap queued = ReadPixels();
    ASSERT_EQ(queued.pixels.size(), alone.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < alone.pixels.size(); ++i) differ += alone.pixels[i] != queued.pixels[i];
    EXPECT_EQ(differ, 0u) << "seed " << seed << ": pixels differ from the draws sent one by one";
    // The board's tiles and marks alone are well over a hundred draws of a handful of kinds.
    EXPECT_LT(calls, aloneCalls - 100) << "seed " << seed;
    Flip(0);
  }
}

TEST(DrawOrder, QueuedDrawsMatchDrawsSentAloneOnTheHeadlessRenderer) {
  SetHeadlessDisplay(true);
  ASSERT_TRUE(OpenDisplay(kWidth, kHeight));
  ExpectQueuedLikeAlone();
}

TEST(DrawOrder, QueuedDrawsMatchDrawsSentAloneOnTheWindowsRenderer) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  // The GL driver stays loaded for the leak checker (see the window tests of the display).
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
  SetHeadlessDisplay(false);
  ASSERT_TRUE(OpenDisplay(kWidth, kHeight)) << "no window";
  ExpectQueuedLikeAlone();
  ShutdownDisplay();
}

// How many renderer calls a few pictures make, by where they lie: apart they share a call per
// kind; one over another keeps the order, so each kind change on shared pixels costs a call.
TEST(DrawOrder, DrawsOfOneKindOnSeparatePixelsShareACall) {
  SetHeadlessDisplay(true);
  ASSERT_TRUE(OpenDisplay(kWidth, kHeight));
  ResetDrawState();
  const Pictures p = MakePictures();
  const Ref<Image>& a = p.images[0];
  const Ref<Image>& b = p.images[2];
  struct Case {
    const char* what;
    std::vector<int> pictures;  // 0: a, 1: b, in drawing order
    std::vector<float> xs;      // where each goes
    std::vector<float> ys;      // (20 when not given)
    int64_t calls;
  };
  // Twenty places, ten along a row and ten back along the row below, each with an a under a b:
  // every new place lies within the box around those before it, but on none of their pixels.
  Case turns{"a under b at each of twenty places, back and forth", {}, {}, {}, 2};
  for (int i = 0; i < 20; ++i) {
    const float x = static_cast<float>(i < 10 ? i * 19 : (19 - i) * 19), y = i < 10 ? 20.0f : 60.0f;
    turns.pictures.insert(turns.pictures.end(), {0, 1});
    turns.xs.insert(turns.xs.end(), {x, x});
    turns.ys.insert(turns.ys.end(), {y, y});
  }
  // A b apart, then seventeen a apart (more than a group keeps boxes for), then a b over the second
  // a alone: it must stay drawn over that a, so it cannot join the first b.
  Case many{"b, seventeen a apart, b over the second a", {1}, {0}, {100}, 3};
  for (int i = 0; i < 17; ++i) {
    many.pictures.push_back(0);
    many.xs.push_back(static_cast<float>(i % 8 * 24));
    many.ys.push_back(i < 8 ? 20.0f : 60.0f);
  }
  many.pictures.push_back(1);
  many.xs.push_back(24);
  many.ys.push_back(20);
  const Case cases[] = {
      {"a and b taking turns, all apart", {0, 1, 0, 1, 0, 1}, {0, 30, 60, 90, 120, 150}, {}, 2},
      // b (16 x 14) apart from the first a on one side only: the second a joins the first.
      {"a again left of b", {0, 1, 0}, {60, 60, 40}, {20, 60, 60}, 2},
      {"a again right of b", {0, 1, 0}, {60, 60, 80}, {20, 60, 60}, 2},
      {"a again above b", {0, 1, 0}, {60, 60, 60}, {100, 60, 48}, 2},
      {"a again below b", {0, 1, 0}, {60, 60, 60}, {20, 60, 78}, 2},
      many,
      {"a and b taking turns on one spot", {0, 1, 0, 1}, {10, 10, 10, 10}, {}, 4},
      {"b over the first a, a again apart", {0, 1, 0}, {10, 12, 100}, {}, 2},
      {"b over the first a, a again over b", {0, 1, 0}, {10, 12, 14}, {}, 3},
      turns,
  };
  for (const Case& c : cases) {
    FlushDrawing();
    const int64_t before = DrawBatchesFlushed();
    for (size_t i = 0; i < c.pictures.size(); ++i)
      DrawImage(c.pictures[i] ? b : a, c.xs[i], c.ys.empty() ? 20 : c.ys[i]);
    FlushDrawing();
    EXPECT_EQ(DrawBatchesFlushed() - before, c.calls) << c.what;
  }
}

// Sprites of every kind: alphas outside 0..1 and not a number, turned, mirrored, tinted past 255,
// some wholly off the viewport.
std::vector<Sprite> MixedSprites(uint32_t seed, size_t count) {
  Lcg rnd(seed);
  std::vector<Sprite> sprites(count);
  for (Sprite& s : sprites) {
    s.x = rnd.Between(-40, kWidth + 40);
    s.y = rnd.Between(-40, kHeight + 40);
    s.scaleX = rnd.Between(0.3f, 2.5f);
    s.scaleY = rnd.Below(6) == 0 ? -s.scaleX : s.scaleX;
    s.rotation = rnd.Below(3) == 0 ? 0 : rnd.Between(-720, 720);
    const int a = rnd.Below(12);
    s.alpha = a == 0 ? 0.0f : a == 1 ? 1.5f : a == 2 ? std::nanf("") : a == 3 ? 1.0f : rnd.Between(0, 1);
    s.red = rnd.Below(300) - 20;
    s.green = rnd.Below(256);
    s.blue = rnd.Below(256);
  }
  return sprites;
}

// A run of sprites in one call, under every blend, gives the frame, the drawing state after it and
// the recorded calls that the same sprites give set and drawn one by one.
TEST(DrawOrder, DrawImagesDrawsWhatEachSpriteDrawnInTurnDraws) {
  SetHeadlessDisplay(true);
  ASSERT_TRUE(OpenDisplay(kWidth, kHeight));
  const Pictures p = MakePictures();
  struct Drawn {
    Pixmap frame;
    DrawState after;
    std::vector<DrawCall> calls;
  };
  // An opaque picture too: at full alpha it blends as a plain copy.
  const Ref<Image> opaque = Image::Create(Pixmap(9, 7, Argb(255, 30, 200, 90)), 0);
  const auto draw = [&](int blend, const std::vector<Sprite>& sprites, bool inTurn, bool recorded) {
    ResetDrawState();
    SetClsColor(40, 60, 80);
    Cls();
    SetViewport(10, 5, kWidth - 30, kHeight - 20);
    SetOrigin(1.5f, -2.25f);
    const Ref<Image>& image = blend == 3 ? opaque : p.images[static_cast<size_t>(blend) % p.images.size()];
    image->MidHandle();
    std::optional<DrawRecorder> recorder;
    if (recorded) recorder.emplace();
    // Two runs, the state between them left as the first ended.
    for (size_t half = 0; half < 2; ++half) {
      const size_t from = half * sprites.size() / 2, to = (half + 1) * sprites.size() / 2;
      if (inTurn) {
        for (size_t i = from; i < to; ++i) {
          const Sprite& s = sprites[i];
          SetBlend(blend);
          SetAlpha(s.alpha);
          SetRotation(s.rotation);
          SetScale(s.scaleX, s.scaleY);
          SetColor(s.red, s.green, s.blue);
          DrawImage(image, s.x, s.y);
        }
      } else {
        DrawImages(image, 0, blend, sprites.data() + from, to - from);
      }
    }
    FlushDrawing();
    Drawn d{ReadPixels(), GetDrawState(), recorder ? recorder->Calls() : std::vector<DrawCall>()};
    return d;
  };
  for (int blend = 1; blend <= 6; ++blend) {  // 6 draws as alpha blending, with a soft picture
    const std::vector<Sprite> sprites = MixedSprites(static_cast<uint32_t>(blend), 200);
    const Drawn inTurn = draw(blend, sprites, true, false), atOnce = draw(blend, sprites, false, false);
    size_t differ = 0;
    for (size_t i = 0; i < inTurn.frame.pixels.size(); ++i) differ += inTurn.frame.pixels[i] != atOnce.frame.pixels[i];
    EXPECT_EQ(differ, 0u) << "blend " << blend;
    const DrawState &a = inTurn.after, &b = atOnce.after;
    EXPECT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue && a.blend == b.blend &&
                a.rotation == b.rotation && a.scaleX == b.scaleX && a.scaleY == b.scaleY &&
                (a.alpha == b.alpha || (std::isnan(a.alpha) && std::isnan(b.alpha))))
        << "blend " << blend << ": the state after differs";

    const Drawn recordedInTurn = draw(blend, sprites, true, true), recordedAtOnce = draw(blend, sprites, false, true);
    ASSERT_EQ(recordedAtOnce.calls.size(), recordedInTurn.calls.size()) << "blend " << blend;
    for (size_t i = 0; i < recordedInTurn.calls.size(); ++i) {
      const DrawCall &x = recordedInTurn.calls[i], &y = recordedAtOnce.calls[i];
      EXPECT_TRUE(x.op == y.op && x.args == y.args && x.image.Get() == y.image.Get() &&
                  x.state.rotation == y.state.rotation && x.state.scaleX == y.state.scaleX &&
                  x.state.red == y.state.red && x.state.blend == y.state.blend)
          << "blend " << blend << ", call " << i;
    }
  }
}

// A draw wholly outside the viewport is not sent to the renderer; one that reaches a single pixel
// of it is.
TEST(DrawOrder, ADrawOutsideTheViewportIsNotSent) {
  SetHeadlessDisplay(true);
  ASSERT_TRUE(OpenDisplay(kWidth, kHeight));
  ResetDrawState();
  Ref<Image> image = Image::Create(Pixmap(10, 10, Argb(255, 255, 0, 0)), 0);
  SetViewport(50, 50, 40, 40);
  FlushDrawing();
  int64_t before = DrawBatchesFlushed();
  for (const float x : {30.0f, 95.0f, 60.0f}) DrawImage(image, x, x == 60.0f ? 95.0f : 60.0f);
  SetRotation(45);
  DrawImage(image, 38, 38);  // its corner stops short of the viewport's
  SetRotation(0);
  FlushDrawing();
  EXPECT_EQ(DrawBatchesFlushed() - before, 0);
  before = DrawBatchesFlushed();
  DrawImage(image, 81, 81);  // its top-left pixel is the viewport's last
  FlushDrawing();
  EXPECT_EQ(DrawBatchesFlushed() - before, 1);
  EXPECT_TRUE(drawtest::PixelIs(ReadPixels(), 89, 89, {255, 0, 0}));
}

// A long run of draws of one kind goes to the renderer in parts, so a frame of many sprites never
// holds all of them at once: 16,384 quads a part.
TEST(DrawOrder, AVeryLongRunOfOneKindGoesOutInParts) {
  SetHeadlessDisplay(true);
  ASSERT_TRUE(OpenDisplay(kWidth, kHeight));
  ResetDrawState();
  Ref<Image> image = Image::Create(Pixmap(2, 2, Argb(255, 0, 200, 0)), 0);
  FlushDrawing();
  const int64_t before = DrawBatchesFlushed();
  for (int i = 0; i < 40000; ++i) DrawImage(image, static_cast<float>(i % 150), static_cast<float>(i % 120));
  FlushDrawing();
  EXPECT_EQ(DrawBatchesFlushed() - before, 3);
  EXPECT_TRUE(drawtest::PixelIs(ReadPixels(), 149, 29, {0, 200, 0}));
}

// A clear of the whole display forgets what was queued before it, so the draws after it have the
// whole queue to themselves: 16,000 quads, cleared, and 16,000 more go out in one call.
TEST(DrawOrder, AClearOfTheWholeDisplayForgetsWhatWasQueued) {
  SetHeadlessDisplay(true);
  ASSERT_TRUE(OpenDisplay(kWidth, kHeight));
  ResetDrawState();
  Ref<Image> red = Image::Create(Pixmap(2, 2, Argb(255, 200, 0, 0)), 0);
  Ref<Image> green = Image::Create(Pixmap(2, 2, Argb(255, 0, 200, 0)), 0);
  FlushDrawing();
  const int64_t before = DrawBatchesFlushed();
  for (int i = 0; i < 16000; ++i) DrawImage(red, static_cast<float>(i % 150), static_cast<float>(i % 120));
  Cls();
  for (int i = 0; i < 16000; ++i) DrawImage(green, static_cast<float>(i % 150), static_cast<float>(i % 120));
  FlushDrawing();
  EXPECT_EQ(DrawBatchesFlushed() - before, 1);
  const Pixmap frame = ReadPixels();
  EXPECT_TRUE(drawtest::PixelIs(frame, 149, 29, {0, 200, 0}));
  EXPECT_TRUE(drawtest::PixelIs(frame, 199, 149, {0, 0, 0}));
}

// A picture written over while draws of it are still queued: those draws show what it held when
// they were asked for, the later ones what was written.
TEST(DrawOrder, DrawsQueuedBeforeAWriteShowTheOldPixels) {
  SetHeadlessDisplay(true);
  ASSERT_TRUE(OpenDisplay(kWidth, kHeight));
  ResetDrawState();
  Ref<Image> image = Image::Create(Pixmap(10, 10, Argb(255, 255, 0, 0)), 0);
  DrawImage(image, 0, 0);
  const std::vector<uint32_t> blue(100, Argb(255, 0, 0, 255));
  image->FrameTexture(0).Write(0, 0, 10, 10, blue.data());
  DrawImage(image, 20, 0);
  const Pixmap frame = ReadPixels();
  EXPECT_TRUE(drawtest::PixelIs(frame, 5, 5, {255, 0, 0}));
  EXPECT_TRUE(drawtest::PixelIs(frame, 25, 5, {0, 0, 255}));
}

}  // namespace
