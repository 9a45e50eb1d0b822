// Sprites per second: rotated, tinted, alpha-blended 64 x 64 sprites into a 1920 x 1080 window,
// through the drawing layer (its whole state set for every sprite) and through a bare SDL loop
// (SDL_RenderCopyEx) on the same renderer. Needs an X display (run it under xvfb-run); the
// renderer is the one the game gets (OpenGL wherever one opens). BM_SpritesInTurns runs the two
// in turns and gives their ratios.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Image.h"

#include "BenchClock.h"

namespace {

struct Sprite {
  float x, y, rotation, scale, alpha;
  int r, g, b;
};

constexpr int kWidth = 1920, kHeight = 1080, kSide = 64;

// A soft white disc with a darker ring, so tint and alpha both show.
platform::Pixmap SpritePixels() {
  platform::Pixmap p(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      float dx = x - 31.5f, dy = y - 31.5f, d = std::sqrt(dx * dx + dy * dy) / 32.0f;
      unsigned a = d >= 1 ? 0 : static_cast<unsigned>(255 * (1 - d * d));
      unsigned v = d > 0.7f ? 160 : 255;
      p.At(x, y) = platform::Argb(a, v, v, v);
    }
  return p;
}

struct Scene {
  bool ok = false;
  Ref<platform::Image> image;
  std::vector<Sprite> sprites;
};

Scene& GetScene() {
  static Scene scene = [] {
    Scene s;
    // Mesa would otherwise keep a shader cache in the user's home folder.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    if (!std::getenv("DISPLAY") || !platform::OpenDisplay(kWidth, kHeight)) return s;
    s.image = platform::Image::Create(SpritePixels());
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) / 16777216.0f;
    };
    s.sprites.resize(10000);
    for (Sprite& sp : s.sprites) {
      sp.x = next() * kWidth;
      sp.y = next() * kHeight;
      sp.rotation = next() * 360;
      sp.scale = 0.5f + next();
      sp.alpha = 0.3f + 0.7f * next();
      sp.r = static_cast<int>(next() * 255);
      sp.g = static_cast<int>(next() * 255);
      sp.b = static_cast<int>(next() * 255);
    }
    s.ok = true;
    return s;
  }();
  return scene;
}

void Report(benchmark::State& state, int count) {
  state.counters["sprites_per_second"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(platform::DisplayRendererName());
}

void BM_SpritesDrawingLayer(benchmark::State& state) {
  Scene& scene = GetScene();
  if (!scene.ok) {
    state.SkipWithError("no window (run under xvfb-run)");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  scene.image->MidHandle();
  for (auto _ : state) {
    platform::SetBlend(platform::kAlphaBlend);
    platform::SetRotation(0);
    platform::SetScale(1, 1);
    platform::Cls();
    for (int i = 0; i < count; ++i) {
      const Sprite& sp = scene.sprites[static_cast<size_t>(i)];
      platform::SetColor(sp.r, sp.g, sp.b);
      platform::SetAlpha(sp.alpha);
      platform::SetRotation(sp.rotation);
      platform::SetScale(sp.scale, sp.scale);
      platform::DrawImage(scene.image, sp.x, sp.y);
    }
    platform::Flip(0);
  }
  Report(state, count);
}

void BM_SpritesBareSdl(benchmark::State& state) {
  Scene& scene = GetScene();
  if (!scene.ok) {
    state.SkipWithError("no window (run under xvfb-run)");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  SDL_Renderer* renderer = platform::DisplayRenderer();
  SDL_Texture* texture = scene.image->FrameTexture(0).Get();
  platform::FlushDrawing();
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (int i = 0; i < count; ++i) {
      const Sprite& sp = scene.sprites[static_cast<size_t>(i)];
      float side = kSide * sp.scale;
      SDL_FRect dst{sp.x - side / 2, sp.y - side / 2, side, side};
      SDL_FPoint centre{side / 2, side / 2};
      SDL_SetTextureColorMod(texture, static_cast<Uint8>(sp.r), static_cast<Uint8>(sp.g), static_cast<Uint8>(sp.b));
      SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(sp.alpha * 255));
      SDL_RenderCopyExF(renderer, texture, nullptr, &dst, sp.rotation, &centre, SDL_FLIP_NONE);
    }
    SDL_RenderPresent(renderer);
  }
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  Report(state, count);
}

// The two in turns within one benchmark, blocks of frames each, so that whatever else the machine
// does weighs on both alike; the first frame of a block, which may still wait on the other's last,
// is not counted. "vs_bare" is the drawing layer's frame time over the bare loop's (below 1: more
// sprites a second), "vs_bare_cpu" the same for the time the drawing thread itself spends, with
// the load average of the run.
void BM_SpritesInTurns(benchmark::State& state) {
  Scene& scene = GetScene();
  if (!scene.ok) {
    state.SkipWithError("no window (run under xvfb-run)");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  scene.image->MidHandle();
  SDL_Renderer* renderer = platform::DisplayRenderer();
  SDL_Texture* texture = scene.image->FrameTexture(0).Get();
  const auto layer = [&] {
    platform::SetBlend(platform::kAlphaBlend);
    platform::SetRotation(0);
    platform::SetScale(1, 1);
    platform::Cls();
    for (int i = 0; i < count; ++i) {
      const Sprite& sp = scene.sprites[static_cast<size_t>(i)];
      platform::SetColor(sp.r, sp.g, sp.b);
      platform::SetAlpha(sp.alpha);
      platform::SetRotation(sp.rotation);
      platform::SetScale(sp.scale, sp.scale);
      platform::DrawImage(scene.image, sp.x, sp.y);
    }
    platform::Flip(0);
  };
  const auto bare = [&] {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (int i = 0; i < count; ++i) {
      const Sprite& sp = scene.sprites[static_cast<size_t>(i)];
      float side = kSide * sp.scale;
      SDL_FRect dst{sp.x - side / 2, sp.y - side / 2, side, side};
      SDL_FPoint centre{side / 2, side / 2};
      SDL_SetTextureColorMod(texture, static_cast<Uint8>(sp.r), static_cast<Uint8>(sp.g), static_cast<Uint8>(sp.b));
      SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(sp.alpha * 255));
      SDL_RenderCopyExF(renderer, texture, nullptr, &dst, sp.rotation, &centre, SDL_FLIP_NONE);
    }
    SDL_RenderPresent(renderer);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  };
  constexpr int kBlock = 4;
  benchclock::FrameTimes drawn, plain, ignored;
  int64_t batches = 0;
  for (auto _ : state) {
    ignored.Time(layer);
    const double wall = drawn.Wall();
    const int64_t before = platform::DrawBatchesFlushed();
    for (int k = 1; k < kBlock; ++k) drawn.Time(layer);
    batches += platform::DrawBatchesFlushed() - before;
    state.SetIterationTime((drawn.Wall() - wall) / (kBlock - 1));
    platform::FlushDrawing();
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ignored.Time(bare);
    for (int k = 1; k < kBlock; ++k) plain.Time(bare);
  }
  benchclock::ReportRatios(state, drawn, plain);
  state.counters["batches"] = static_cast<double>(batches) / drawn.Frames();
  Report(state, count);
}

}  // namespace

BENCHMARK(BM_SpritesInTurns)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesDrawingLayer)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesBareSdl)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
