// Kept drawing on the headless software renderer: a run queued again gives the frame, the batches
// and the drawing state after it that drawing the same steps anew gives, or it is refused (nothing
// queued, the state untouched) once anything it follows has changed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/DrawRecorder.h"
#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/Texture.h"
#include "tests/platform/draw/PixelTestSupport.h"

using namespace platform;

namespace {

constexpr int kSide = 64;
const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The pictures a run draws; a row may replace any of them between keeping and replaying.
struct Pictures {
  Ref<Image> soft;    // see-through in part, so what lies beneath shows
  Ref<Image> opaque;  // drawn as a plain copy at full alpha
  Ref<Image> other;   // another texture of the soft one's kind
  Ref<Image> big;     // large enough that its texture is kept for the next picture of its size
  Ref<Font> font;
};

Pixmap Soft(int w, int h, int salt) {
  Pixmap p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.At(x, y) = Argb(static_cast<unsigned>(80 + (x * 37 + y * 11 + salt) % 176), (x * 40 + salt) % 256,
                        (y * 50) % 256, (salt * 90 + x * y) % 256);
  return p;
}

Pictures MakePictures() {
  Pictures p;
  p.soft = Image::Create(Soft(12, 9, 0), 0);
  p.opaque = Image::Create(Pixmap(8, 6, Argb(255, 200, 120, 10)), 0);
  p.other = Image::Create(Soft(12, 9, 77), 0);
  p.big = Image::Create(Pixmap(512, 512, Argb(255, 0, 160, 0)), 0);
  p.font = Font::Load(FromUtf8(kSans), 14);
  return p;
}

bool SameDrawState(const DrawState& a, const DrawState& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha && a.blend == b.blend &&
         a.rotation == b.rotation && a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.originX == b.originX &&
         a.originY == b.originY && a.viewport == b.viewport && a.virtualWidth == b.virtualWidth &&
         a.virtualHeight == b.virtualHeight && a.clsRed == b.clsRed && a.clsGreen == b.clsGreen &&
         a.clsBlue == b.clsBlue && a.lineWidth == b.lineWidth && a.font.Get() == b.font.Get();
}

size_t Differing(const Pixmap& a, const Pixmap& b) {
  if (a.pixels.size() != b.pixels.size()) return a.pixels.size() + b.pixels.size();
  size_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

// The background straight on the renderer: a clear that leaves the drawing state and any kept
// run alone (Cls would end the run, and keeps to the viewport).
void Clear() {
  SDL_Renderer* r = DisplayRenderer();
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawColor(r, 100, 100, 100, 255);
  SDL_RenderClear(r);
}

// Every part of the drawing state away from the defaults, so that a replay that leaves any part as
// it found it shows.
void LeaveEveryPartChanged(const Pictures& p) {
  SetColor(10, 20, 200);
  SetAlpha(0.75f);
  SetBlend(kLightBlend);
  SetRotation(12);
  SetScale(1.25f, 0.5f);
  SetOrigin(3, -2);
  SetViewport(4, 6, 50, 40);
  SetVirtualResolution(80, 72);
  SetClsColor(9, 8, 7);
  SetLineWidth(2.5f);
  SetFont(p.font);
}

// A run of every kind of quad: plain ones over pictures and pictures over plain ones, a turned and
// scaled one, text in two fonts, a stretched part of a picture and a batch of sprites; it ends
// with every part of the state changed.
void Steps(const Pictures& p) {
  SetColor(255, 0, 0);
  DrawRect(2, 2, 20, 10);
  SetColor(255, 255, 255);
  DrawImage(p.soft, 10, 6);
  SetColor(0, 255, 0);
  SetAlpha(0.5f);
  DrawRect(14, 8, 20, 10);
  SetAlpha(1);
  SetColor(255, 255, 255);
  DrawText(u"Ag", 30, 30);
  SetFont(p.font);
  DrawText(u"Qk", 4, 40);
  SetFont(nullptr);
  SetRotation(30);
  SetScale(1.5f, 1);
  DrawImage(p.opaque, 40, 10);
  SetRotation(0);
  SetScale(1, 1);
  DrawSubImageRect(p.other, 44, 44, 16, 12, 2, 2, 6, 4);
  const Sprite sprites[] = {{50, 30, 1, 1, 0, 1, 255, 255, 255}, {54, 34, 1, 2, 45, 0.5f, 255, 0, 0}};
  DrawImages(p.soft, 0, kAlphaBlend, sprites, 2);
  SetBlend(kAlphaBlend);
  LeaveEveryPartChanged(p);
}

// A run whose every part the newest group may take whole: pictures of the soft kind only.
void SoftRun(const Pictures& p) {
  DrawImage(p.soft, 30, 30);
  DrawImage(p.soft, 44, 30);
  DrawImage(p.soft, 30, 44);
}


// The run with `extra` done half way through it.
std::function<void(Pictures&)> With(std::function<void(Pictures&)> extra) {
  return [extra](Pictures& p) {
    SetColor(255, 0, 0);
    DrawRect(2, 2, 20, 10);
    DrawImage(p.soft, 10, 6);
    extra(p);
    SetColor(255, 255, 255);
    DrawImage(p.soft, 30, 30);
    DrawText(u"Ag", 30, 40);
  };
}

// A part of the state changed from what the run was kept at.
std::function<void(Pictures&)> Starting(std::function<void()> change) {
  return [change](Pictures&) { change(); };
}

// The large picture, shrunk onto the frame.
void BigRun(const Pictures& p) {
  SetScale(0.05f, 0.05f);
  DrawImage(p.big, 10, 10);
  SetScale(1, 1);
  DrawImage(p.soft, 20, 20);
}

// The soft picture under the viewport `a` and then under `b`, where the second crosses b's edges.
std::function<void(Pictures&)> AcrossViewports(Viewport a, Viewport b) {
  return [a, b](Pictures& p) {
    SetScale(4, 4);
    SetViewport(a.x, a.y, a.width, a.height);
    DrawImage(p.soft, 0, 0);
    SetViewport(b.x, b.y, b.width, b.height);
    DrawImage(p.soft, 4, 4);
    SetViewport(0, 0, kSide, kSide);
    SetScale(1, 1);
  };
}

// The frame before: a group of the soft picture's kind is the newest, under `v`, `blend`.
std::function<void(Pictures&)> SoftGroupFirst(Viewport v = {0, 0, kSide, kSide}, int blend = kAlphaBlend) {
  return [v, blend](Pictures& p) {
    SetViewport(v.x, v.y, v.width, v.height);
    SetBlend(blend);
    DrawImage(p.soft, 2, 30);  // inside every viewport the rows use
    SetBlend(kAlphaBlend);
    SetViewport(0, 0, kSide, kSide);
  };
}

struct Row {
  const char* what;
  std::function<void(Pictures&)> steps = Steps;
  // Drawn in the frame before the run is queued again (or drawn anew); it ends with the state
  // it found.
  std::function<void(Pictures&)> before = nullptr;
  // What happens between keeping the run and queuing it again.
  std::function<void(Pictures&)> between = nullptr;
  // The drawing state at the start, when keeping (and in the frame drawn anew) ...
  std::function<void(Pictures&)> keptStart = nullptr;
  // ... and when queuing it again (none: as when it was kept).
  std::function<void(Pictures&)> replayStart = nullptr;
  bool replays = true;
};

class KeptDrawsTest : public drawtest::HeadlessDisplay {
protected:
  void SetUp() override {
    Open(kSide, kSide);
    // Two pictures of the large size held for the test: no texture let go by another test is left
    // over for the next picture of that size, which then takes the one this test lets go.
    for (Ref<Image>& hold : holds_) hold = Image::Create(Pixmap(512, 512, Argb(255, 1, 2, 3)), 0);
    p_ = MakePictures();
    ASSERT_TRUE(p_.font);
  }
  void TearDown() override {
    recorder_.reset();
    ResetDrawState();
    FlushDrawing();
  }

  struct Frame {
    Pixmap pixels;
    DrawState after;
    int64_t batches = 0;
  };

  // The frame drawn anew, or (replay) with the kept run queued again; `replayed` tells which.
  Frame Draw(const Row& row, KeptDraws* kept, bool* replayed = nullptr) {
    ResetDrawState();
    if (row.keptStart) row.keptStart(p_);
    FlushDrawing();
    Clear();
    if (row.before) row.before(p_);
    if (kept && row.replayStart) row.replayStart(p_);
    const DrawState start = GetDrawState();
    const int64_t flushed = DrawBatchesFlushed();
    if (kept) {
      *replayed = kept->Replay();
      if (!*replayed) {
        EXPECT_TRUE(SameDrawState(GetDrawState(), start)) << "a refused replay changed the drawing state";
      }
    } else {
      row.steps(p_);
    }
    Frame f;
    f.after = GetDrawState();
    // What the state the run left draws: a replay must leave the worked-out state behind it too.
    DrawRect(1, 1, 6, 5);
    FlushDrawing();
    f.batches = DrawBatchesFlushed() - flushed;
    f.pixels = ReadPixels();
    return f;
  }

  void Check(const Row& row) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(OpenDisplay(kSide, kSide));
    // The last row's pictures go first, so a picture made now may take their textures.
    p_ = Pictures();
    p_ = MakePictures();
    // Once first, as a frame before: the glyphs the run draws are then on their page already.
    Draw(row, nullptr);
    recorder_.reset();
    KeptDraws kept;
    ResetDrawState();
    if (row.keptStart) row.keptStart(p_);
    FlushDrawing();
    Clear();
    ASSERT_TRUE(kept.Keep());
    row.steps(p_);
    kept.EndKeep();
    FlushDrawing();
    if (row.between) row.between(p_);
    bool replayed = false;
    const Frame again = Draw(row, &kept, &replayed);
    ASSERT_EQ(replayed, row.replays);
    if (!replayed) {
      // Only the rectangle drawn after it.
      ResetDrawState();
      if (row.keptStart) row.keptStart(p_);
      FlushDrawing();
      Clear();
      if (row.before) row.before(p_);
      if (row.replayStart) row.replayStart(p_);
      const int64_t flushed = DrawBatchesFlushed();
      DrawRect(1, 1, 6, 5);
      FlushDrawing();
      EXPECT_EQ(again.batches, DrawBatchesFlushed() - flushed) << "a refused replay queued something";
      EXPECT_EQ(Differing(again.pixels, ReadPixels()), 0u) << "a refused replay drew something";
      recorder_.reset();
      return;
    }
    const Frame anew = Draw(row, nullptr);
    EXPECT_EQ(Differing(again.pixels, anew.pixels), 0u) << "the replay's pixels differ from drawing anew";
    EXPECT_EQ(again.batches, anew.batches);
    EXPECT_TRUE(SameDrawState(again.after, anew.after)) << "the replay left another drawing state";
  }

  Ref<Image> holds_[2];
  Pictures p_;
  std::optional<DrawRecorder> recorder_;
};

// A run is queued again while nothing it follows changed, and gives what drawing anew gives.
TEST_F(KeptDrawsTest, AReplayDrawsWhatTheStepsDrawAnew) {
  const Row rows[] = {
      {"the whole run on a cleared frame"},
      {"after a draw of the run's first kind, which the run joins",
       Steps,
       [](Pictures&) {
         SetColor(255, 0, 0);
         DrawRect(30, 50, 8, 8);
         SetColor(255, 255, 255);
       }},
      {"a run of one kind merged into the newest group of its kind", SoftRun,
       [](Pictures& p) { DrawImage(p.soft, 2, 2); }},
      {"a run of one kind over an earlier draw of another kind", SoftRun,
       [](Pictures& p) {
         DrawImage(p.soft, 2, 2);
         DrawImage(p.other, 36, 36);
       }},
      {"a run of one kind over the newest draw, of another kind, after a group of the run's kind", SoftRun,
       [](Pictures& p) {
         DrawImage(p.soft, 36, 30);
         DrawImage(p.other, 40, 40);
       }},
      {"a run at another starting state that it was kept at too", Steps, nullptr, nullptr,
       [](Pictures& p) { LeaveEveryPartChanged(p); }},
  };
  for (const Row& row : rows) Check(row);
}

// Each row: the one thing that alone decides the replay. Quads that the newest group takes whole
// go into it as they would one by one, and a quad of another kind starts its own.
TEST_F(KeptDrawsTest, AReplayedRunMeetsTheQueueAsItsQuadsWouldOneByOne) {
  const Viewport whole{0, 0, kSide, kSide};
  const Row rows[] = {
      {"another texture half way", [](Pictures& p) {
         DrawImage(p.soft, 10, 10);
         DrawImage(p.other, 40, 10);
       }, SoftGroupFirst()},
      {"another blend half way", [](Pictures& p) {
         DrawImage(p.soft, 10, 10);
         SetBlend(kLightBlend);
         DrawImage(p.soft, 40, 10);
         SetBlend(kAlphaBlend);
       }, SoftGroupFirst()},
      {"a viewport of another left edge half way", AcrossViewports({0, 0, 40, kSide}, {10, 0, 40, kSide}),
       SoftGroupFirst({0, 0, 40, kSide})},
      {"a viewport of another top edge half way", AcrossViewports({0, 0, kSide, 40}, {0, 10, kSide, 40}),
       SoftGroupFirst({0, 0, kSide, 40})},
      {"a viewport of another width half way", AcrossViewports(whole, {0, 0, 30, kSide}), SoftGroupFirst()},
      {"a viewport of another height half way", AcrossViewports(whole, {0, 0, kSide, 30}), SoftGroupFirst()},
      {"the newest group of another texture", SoftRun, [](Pictures& p) { DrawImage(p.other, 2, 2); }},
      {"the newest group of another blend", SoftRun, SoftGroupFirst(whole, kLightBlend)},
      {"the newest group under another viewport", SoftRun, SoftGroupFirst({0, 0, 40, 40})},
      {"plain quads after a plain group of their kind, unblended at half alpha",
       [](Pictures&) {
         SetBlend(kSolidBlend);
         SetAlpha(0.5f);
         SetColor(200, 30, 30);
         DrawRect(10, 10, 20, 20);
         DrawRect(34, 10, 20, 20);
         SetAlpha(1);
         SetBlend(kAlphaBlend);
         SetColor(255, 255, 255);
       },
       [](Pictures&) {
         SetBlend(kSolidBlend);
         SetAlpha(0.5f);
         SetColor(30, 200, 30);
         DrawRect(2, 40, 20, 20);
         SetAlpha(1);
         SetBlend(kAlphaBlend);
         SetColor(255, 255, 255);
       }},
      {"a run longer than the queue holds", [](Pictures& p) {
         for (int i = 0; i < 20000; ++i) DrawImage(p.soft, static_cast<float>(i % 50), static_cast<float>(i % 53));
       }, SoftGroupFirst()},
      {"a long run mostly outside the viewport", [](Pictures& p) {
         SetViewport(0, 0, 20, 20);
         for (int i = 0; i < 20000; ++i)
           DrawImage(p.soft, i % 4 ? 40.0f : static_cast<float>(i % 17), static_cast<float>(i % 19));
         SetViewport(0, 0, kSide, kSide);
       }, [](Pictures& p) {
         for (int i = 0; i < 10000; ++i) DrawImage(p.soft, static_cast<float>(i % 50), 2);
       }},
  };
  for (const Row& row : rows) Check(row);
}

// Each row: the one thing, of all a run follows, that changed, so that the run is refused.
TEST_F(KeptDrawsTest, ARunIsRefusedOnceAnythingItFollowsChanged) {
  const Row rows[] = {
      // Between keeping and queuing again.
      {"a picture of it let go, its texture taken by the next picture of its size", BigRun, nullptr,
       [](Pictures& p) {
         SDL_Texture* const was = p.big->FrameTexture(0).Get();
         p.big = nullptr;
         p.big = Image::Create(Pixmap(512, 512, Argb(128, 250, 0, 250)), 0);
         ASSERT_EQ(p.big->FrameTexture(0).Get(), was) << "the new picture was to take the texture let go";
       }, nullptr, nullptr, false},
      {"a picture of it let go", Steps, nullptr, [](Pictures& p) { p.other = nullptr; }, nullptr, nullptr, false},
      {"a picture of it written, so that it is no longer opaque", Steps, nullptr,
       [](Pictures& p) {
         const uint32_t half = Argb(100, 0, 0, 255);
         p.opaque->FrameTexture(0).Write(0, 0, 1, 1, &half);
       }, nullptr, nullptr, false},
      {"the masked copy of a picture of it cut at another alpha",
       [](Pictures& p) {
         SetBlend(kMaskBlend);
         DrawImage(p.soft, 10, 10);
         SetBlend(kAlphaBlend);
       },
       nullptr,
       [](Pictures& p) {
         SetBlend(kMaskBlend);
         SetAlpha(0.7f);
         DrawImage(p.soft, 10, 10);
         FlushDrawing();
         ResetDrawState();
       }, nullptr, nullptr, false},
      {"a glyph new to the page its text is on", Steps, nullptr,
       [](Pictures&) {
         Ref<Font> font = Font::Load(FromUtf8(kSans), 14);
         SetFont(font);
         DrawText(u"W", 0, 0);
         FlushDrawing();
         ResetDrawState();
       }, nullptr, nullptr, false},
      {"the drawing let go of its textures", Steps, nullptr, [](Pictures&) { DiscardDrawing(); }, nullptr, nullptr,
       false},
      // No glyph page is left to let go: the drawing's own count of what it let go decides.
      {"the drawing let go of its textures, with no glyph page", SoftRun, nullptr, nullptr,
       [](Pictures&) { DiscardDrawing(); }, nullptr, false},
      {"the display of another width", Steps, nullptr, [](Pictures&) { ASSERT_TRUE(OpenDisplay(48, kSide)); },
       [](Pictures&) {
         SetVirtualResolution(kSide, kSide);
         SetViewport(0, 0, kSide, kSide);
       }, nullptr, false},
      {"the display of another height", Steps, nullptr, [](Pictures&) { ASSERT_TRUE(OpenDisplay(kSide, 48)); },
       [](Pictures&) {
         SetVirtualResolution(kSide, kSide);
         SetViewport(0, 0, kSide, kSide);
       }, nullptr, false},
      {"another renderer", Steps, nullptr,
       [](Pictures&) {
         ShutdownDisplay();
         SetHeadlessDisplay(true);
         ASSERT_TRUE(OpenDisplay(kSide, kSide));
       }, nullptr, nullptr, false},
      // In the run itself.
      {"a line in it", With([](Pictures&) { DrawLine(0, 0, 10, 10); }), nullptr, nullptr, nullptr, nullptr, false},
      {"an oval in it", With([](Pictures&) { DrawOval(40, 40, 10, 8); }), nullptr, nullptr, nullptr, nullptr, false},
      {"a clear of the whole display in it", With([](Pictures&) { Cls(); }), nullptr, nullptr, nullptr, nullptr, false},
      {"a clear of a viewport in it", With([](Pictures&) {
         SetViewport(0, 0, 20, 20);
         Cls();
         SetViewport(0, 0, kSide, kSide);
       }), nullptr, nullptr, nullptr, nullptr, false},
      {"a flush in it", With([](Pictures&) { FlushDrawing(); }), nullptr, nullptr, nullptr, nullptr, false},
      {"a frame shown in it", With([](Pictures&) { Flip(0); }), nullptr, nullptr, nullptr, nullptr, false},
      {"a picture of it written in it", With([](Pictures& p) {
         const uint32_t red = Argb(255, 255, 0, 0);
         p.other->FrameTexture(0).Write(0, 0, 1, 1, &red);
       }), nullptr, nullptr, nullptr, nullptr, false},
      {"a picture let go in it", With([](Pictures&) { Image::Create(Pixmap(3, 3, Argb(255, 0, 0, 0)), 0); }), nullptr,
       nullptr, nullptr, nullptr, false},
      {"the drawing letting go of its textures in it", With([](Pictures&) { DiscardDrawing(); }), nullptr, nullptr,
       nullptr, nullptr, false},
      {"a glyph new to its page in it", With([](Pictures&) {
         Ref<Font> font = Font::Load(FromUtf8(kSans), 14);
         SetFont(font);
         DrawText(u"W", 0, 0);
         SetFont(nullptr);
       }), nullptr, nullptr, nullptr, nullptr, false},
      // The drawing state when it is queued again, one part each.
      {"another red", Steps, nullptr, nullptr, nullptr, Starting([] { SetColor(254, 255, 255); }), false},
      {"another green", Steps, nullptr, nullptr, nullptr, Starting([] { SetColor(255, 254, 255); }), false},
      {"another blue", Steps, nullptr, nullptr, nullptr, Starting([] { SetColor(255, 255, 254); }), false},
      {"another alpha", Steps, nullptr, nullptr, nullptr, Starting([] { SetAlpha(0.9f); }), false},
      {"another blend", Steps, nullptr, nullptr, nullptr, Starting([] { SetBlend(kSolidBlend); }), false},
      {"another rotation", Steps, nullptr, nullptr, nullptr, Starting([] { SetRotation(1); }), false},
      {"another horizontal scale", Steps, nullptr, nullptr, nullptr, Starting([] { SetScale(2, 1); }), false},
      {"another vertical scale", Steps, nullptr, nullptr, nullptr, Starting([] { SetScale(1, 2); }), false},
      {"another horizontal origin", Steps, nullptr, nullptr, nullptr, Starting([] { SetOrigin(1, 0); }), false},
      {"another vertical origin", Steps, nullptr, nullptr, nullptr, Starting([] { SetOrigin(0, 1); }), false},
      {"another viewport", Steps, nullptr, nullptr, nullptr, Starting([] { SetViewport(0, 0, kSide, 63); }), false},
      {"another virtual width", Steps, nullptr, nullptr, nullptr,
       Starting([] { SetVirtualResolution(kSide + 1, kSide); }), false},
      {"another virtual height", Steps, nullptr, nullptr, nullptr,
       Starting([] { SetVirtualResolution(kSide, kSide + 1); }), false},
      {"another clear red", Steps, nullptr, nullptr, nullptr, Starting([] { SetClsColor(1, 0, 0); }), false},
      {"another clear green", Steps, nullptr, nullptr, nullptr, Starting([] { SetClsColor(0, 1, 0); }), false},
      {"another clear blue", Steps, nullptr, nullptr, nullptr, Starting([] { SetClsColor(0, 0, 1); }), false},
      {"another line width", Steps, nullptr, nullptr, nullptr, Starting([] { SetLineWidth(2); }), false},
      {"another font", Steps, nullptr, nullptr, nullptr, [](Pictures& p) { SetFont(p.font); }, false},
  };
  for (const Row& row : rows) Check(row);
}

// A recorder logs every draw: a run kept or queued again while one is on would log nothing.
TEST_F(KeptDrawsTest, ARunIsRefusedWhileARecorderIsOn) {
  const Row rows[] = {
      {"a recorder switched on after it was kept", Steps, nullptr, nullptr, nullptr,
       [this](Pictures&) { recorder_.emplace(); }, false},
      {"a recorder switched on in it, and off before it is queued again",
       With([this](Pictures&) { recorder_.emplace(); }), nullptr, [this](Pictures&) { recorder_.reset(); }, nullptr,
       nullptr, false},
  };
  for (const Row& row : rows) Check(row);
}

// Keep, EndKeep, Drop and the end of a run: one run is kept at a time, and a run queues again
// exactly what was drawn between its own Keep and EndKeep.
TEST_F(KeptDrawsTest, OneRunIsKeptAtATimeAndEachQueuesOnlyItsOwn) {
  // The frame `draw` gives from the default state, glyphs already on their page.
  const auto frameOf = [this](const std::function<void()>& draw) {
    for (int pass = 0; pass < 2; ++pass) {
      ResetDrawState();
      FlushDrawing();
      Clear();
      draw();
      FlushDrawing();
    }
    return ReadPixels();
  };
  const auto soft = [this] { SoftRun(p_); };
  const auto plain = [] {
    SetColor(0, 0, 255);
    DrawRect(5, 5, 10, 10);
    SetColor(255, 255, 255);
  };
  const auto replayed = [&](KeptDraws& k) {
    return frameOf([&] { EXPECT_TRUE(k.Replay()); });
  };
  // `draw` kept from the default state, between the run's own Keep and EndKeep.
  const auto kept = [](KeptDraws& k, const std::function<void()>& draw) {
    ResetDrawState();
    if (!k.Keep()) return false;
    draw();
    k.EndKeep();
    return true;
  };
  struct Case {
    const char* what;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a second run started while one is kept is refused, and the first keeps all of its own",
       [&] {
         frameOf(soft);
         KeptDraws first, second;
         ResetDrawState();
         ASSERT_TRUE(first.Keep());
         plain();
         EXPECT_FALSE(second.Keep());
         soft();
         second.EndKeep();
         first.EndKeep();
         EXPECT_FALSE(second.Replay());
         EXPECT_EQ(Differing(replayed(first), frameOf([&] {
                     plain();
                     soft();
                   })),
                   0u);
       }},
      {"the end of a run that is not being kept leaves the run being kept alone",
       [&] {
         frameOf(soft);
         KeptDraws first, other;
         ResetDrawState();
         ASSERT_TRUE(first.Keep());
         plain();
         other.EndKeep();
         soft();
         first.EndKeep();
         EXPECT_EQ(Differing(replayed(first), frameOf([&] {
                     plain();
                     soft();
                   })),
                   0u);
       }},
      {"keeping again drops what was kept before",
       [&] {
         frameOf(soft);
         KeptDraws k;
         ASSERT_TRUE(kept(k, plain));
         ASSERT_TRUE(kept(k, soft));
         EXPECT_EQ(Differing(replayed(k), frameOf(soft)), 0u);
       }},
      {"a dropped run is refused",
       [&] {
         KeptDraws k;
         ASSERT_TRUE(kept(k, plain));
         k.Drop();
         ResetDrawState();
         EXPECT_FALSE(k.Replay());
       }},
      {"nothing kept yet, or still being kept, is refused",
       [&] {
         KeptDraws k;
         ResetDrawState();
         EXPECT_FALSE(k.Replay());
         ASSERT_TRUE(k.Keep());
         plain();
         EXPECT_FALSE(k.Replay());
         k.EndKeep();
       }},
      {"a run dropped while being kept lets another be kept",
       [&] {
         frameOf(soft);
         KeptDraws first, second;
         ResetDrawState();
         ASSERT_TRUE(first.Keep());
         plain();
         first.Drop();
         ASSERT_TRUE(second.Keep());
         soft();
         second.EndKeep();
         first.EndKeep();
         EXPECT_FALSE(first.Replay());
         EXPECT_EQ(Differing(replayed(second), frameOf(soft)), 0u);
       }},
      {"a run gone while being kept lets another be kept",
       [&] {
         frameOf(soft);
         KeptDraws k;
         auto gone = std::make_unique<KeptDraws>();
         ResetDrawState();
         ASSERT_TRUE(gone->Keep());
         plain();
         gone.reset();
         ASSERT_TRUE(k.Keep());
         soft();
         k.EndKeep();
         EXPECT_EQ(Differing(replayed(k), frameOf(soft)), 0u);
       }},
      {"a run kept anew after one that a line ended keeps",
       [&] {
         frameOf(soft);
         KeptDraws k;
         ASSERT_TRUE(kept(k, [] { DrawLine(0, 0, 5, 5); }));
         EXPECT_FALSE(k.Replay());
         ASSERT_TRUE(kept(k, soft));
         EXPECT_EQ(Differing(replayed(k), frameOf(soft)), 0u);
       }},
      {"a run queued twice draws the same both times",
       [&] {
         frameOf(soft);
         KeptDraws k;
         ASSERT_TRUE(kept(k, soft));
         const Pixmap want = frameOf(soft);
         EXPECT_EQ(Differing(replayed(k), want), 0u);
         EXPECT_EQ(Differing(replayed(k), want), 0u);
       }},
      {"a run queued again inside another run is kept by that one",
       [&] {
         frameOf(soft);
         KeptDraws inner, outer;
         ASSERT_TRUE(kept(inner, soft));
         ASSERT_TRUE(kept(outer, [&] {
           plain();
           EXPECT_TRUE(inner.Replay());
           plain();
         }));
         EXPECT_EQ(Differing(replayed(outer), frameOf([&] {
                     plain();
                     soft();
                     plain();
                   })),
                   0u);
       }},
      {"no run is kept with a recorder on",
       [&] {
         KeptDraws k;
         DrawRecorder recorder;
         EXPECT_FALSE(k.Keep());
         plain();
         k.EndKeep();
         EXPECT_FALSE(k.Replay());
       }},
      {"no run is kept with no display",
       [&] {
         ShutdownDisplay();
         KeptDraws k;
         EXPECT_FALSE(k.Keep());
         k.EndKeep();
         SetHeadlessDisplay(true);
         ASSERT_TRUE(OpenDisplay(kSide, kSide));
         ResetDrawState();
         EXPECT_FALSE(k.Replay());
         // Nothing was left keeping: another run is kept.
         KeptDraws other;
         EXPECT_TRUE(other.Keep());
         other.EndKeep();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(OpenDisplay(kSide, kSide));
    p_ = Pictures();
    p_ = MakePictures();
    c.check();
  }
}

}  // namespace
