// One frame of the diary's reveal of a 25 x 25 painting: 625 cells in flight at once from a
// miniature to the painting (each along its eased curve, scaled between the two tile sizes, tinted
// with its palette colour and drawn with the unit tile picture), against a bare SDL loop drawing
// the same 625 tinted quads with the same picture on the same renderer. Needs an X display (run it
// under xvfb-run at 1920 x 1080). The reveal reports its frame time over the bare loop's as
// "vs_bare", with the drawing batches a frame sends and the load average of the run ("load");
// BM_RevealInTurns runs the two in turns and gives the ratios of their wall and CPU times.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/core/datafiles/Folders.h"
#include "engine/presentation/media/AppImage.h"
#include "game/diary/Diary.h"
#include "game/durezez/DurezezSettings.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Image.h"

#include "BenchClock.h"
#include "BuildFolder.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kSide = 25;

struct Reveal {
  bool ok = false;
  Ref<TDiaryMiniLevel> mini;
  Ref<TDiaryMiniPic> painting;
  Ref<TDiaryShowEffect> effect;
};

Reveal& GetReveal() {
  static Reveal r = [] {
    Reveal s;
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    if (!std::getenv("DISPLAY") || !platform::OpenDisplay(kWidth, kHeight)) return s;
    platform::SetVirtualResolution(kWidth, kHeight);
    BaseDir = platform::FromUtf8(BuildFolder() + "/DataFolder/");
    DiaryPalette& palette = GetDiaryPalette();
    palette.Colors = LoadRGBS(BaseDir + u"MainGame/DurezezData/RGBS.txt");
    palette.Grays = MakeGrayScale(palette.Colors);
    palette.Tile = LoadAppImage(BaseDir + u"Diary/Pix.png", 6);
    if (palette.Colors.empty() || !palette.Tile || !palette.Tile->Texture || !palette.Tile->Texture->Img) return s;
    palette.Tile->SetDrawScale(1.0f / AppImageWidth(palette.Tile, 1), 1.0f / AppImageHeight(palette.Tile, 1));
    s.painting = New<TDiaryMiniPic>();
    s.painting->Init(kSide, kSide);
    for (int i = 0; i < kSide; ++i)
      for (int j = 0; j < kSide; ++j)
        s.painting->SetTile(i, j, 1 + (i * 7 + j * 3) % static_cast<int>(palette.Colors.size()));
    s.painting->x = 1188;
    s.painting->y = 540;
    s.painting->ScaleX = s.painting->ScaleY = 9.2f;
    s.painting->HandleX = s.painting->HandleY = kSide / 2.0f;
    s.painting->DrawPicImage();  // records where every cell lands
    s.mini = New<TDiaryMiniLevel>();
    s.mini->LevelObj = s.painting;
    s.mini->OnSetup();
    s.mini->_isPlayed = 1;
    s.mini->x = 104;
    s.mini->y = 176;
    s.mini->DrawLevel();  // records where every cell starts
    s.effect = New<TDiaryShowEffect>();
    s.effect->Level = s.mini;
    s.effect->Picture = s.painting;
    s.effect->EffectIsStarted = 1;
    s.effect->OnStartEffect();
    for (const Ref<TDSETile>& t : s.effect->Tiles) {
      t->WaitTime = 0;
      t->Per = static_cast<float>((t->r * kSide + t->c) % 90) / 100.0f;
    }
    s.ok = s.effect->Tiles.Count() == kSide * kSide;
    return s;
  }();
  return r;
}

double g_bareSeconds = 0;

void BM_RevealBareSdl(benchmark::State& state) {
  Reveal& s = GetReveal();
  if (!s.ok) {
    state.SkipWithError("no window or no diary pictures (run under xvfb-run, build data_folder)");
    return;
  }
  struct Quad {
    SDL_FRect dst;
    Uint8 r, g, b;
  };
  std::vector<Quad> quads;
  const DiaryPalette& palette = GetDiaryPalette();
  for (const Ref<TDSETile>& t : s.effect->Tiles) {
    const float scale = t->s1 + (t->s2 - t->s1) * t->Per;
    const TRGB& c = *palette.Colors[static_cast<size_t>(t->v - 1)];
    quads.push_back({{t->x1 + (t->x2 - t->x1) * t->Per, t->y1 + (t->y2 - t->y1) * t->Per, scale, scale},
                     static_cast<Uint8>(c.r), static_cast<Uint8>(c.g), static_cast<Uint8>(c.b)});
  }
  SDL_Renderer* renderer = platform::DisplayRenderer();
  SDL_Texture* texture = palette.Tile->Texture->Img->FrameTexture(0).Get();
  platform::FlushDrawing();
  SDL_RenderSetClipRect(renderer, nullptr);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    for (const Quad& q : quads) {
      SDL_SetTextureColorMod(texture, q.r, q.g, q.b);
      SDL_RenderCopyF(renderer, texture, nullptr, &q.dst);
    }
    SDL_RenderPresent(renderer);
  }
  g_bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                  static_cast<double>(state.iterations());
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  state.counters["quads"] = static_cast<double>(quads.size());
  state.counters["load"] = benchclock::LoadAverage();
  state.SetLabel(platform::DisplayRendererName());
}
BENCHMARK(BM_RevealBareSdl)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RevealFrame(benchmark::State& state) {
  Reveal& s = GetReveal();
  if (!s.ok) {
    state.SkipWithError("no window or no diary pictures (run under xvfb-run, build data_folder)");
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  const int64_t before = platform::DrawBatchesFlushed();
  for (auto _ : state) {
    platform::SetBlend(platform::kAlphaBlend);
    platform::SetColor(255, 255, 255);
    platform::SetAlpha(1);
    platform::Cls();
    s.effect->OnDraw();
    platform::Flip(0);
    // Cells about to land start again, so that all 625 stay in flight.
    for (const Ref<TDSETile>& t : s.effect->Tiles)
      if (t->Per > 0.95f) t->Per = 0;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  state.counters["flying"] = s.effect->Tiles.Count();
  if (g_bareSeconds > 0) state.counters["vs_bare"] = seconds / g_bareSeconds;
  state.counters["batches"] =
      static_cast<double>(platform::DrawBatchesFlushed() - before) / static_cast<double>(state.iterations());
  state.counters["load"] = benchclock::LoadAverage();
  state.SetLabel(platform::DisplayRendererName());
}
BENCHMARK(BM_RevealFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// The reveal and the bare loop in turns within one benchmark, blocks of frames each, so that
// whatever else the machine does weighs on both alike (the first frame of a block, which may still
// wait on the other's last, is not counted): "vs_bare" and "vs_bare_cpu" are the ratios of their
// frames' wall and drawing-thread times.
void BM_RevealInTurns(benchmark::State& state) {
  Reveal& s = GetReveal();
  if (!s.ok) {
    state.SkipWithError("no window or no diary pictures (run under xvfb-run, build data_folder)");
    return;
  }
  struct Quad {
    SDL_FRect dst;
    Uint8 r, g, b;
  };
  const DiaryPalette& palette = GetDiaryPalette();
  SDL_Renderer* renderer = platform::DisplayRenderer();
  SDL_Texture* texture = palette.Tile->Texture->Img->FrameTexture(0).Get();
  std::vector<Quad> quads;
  const auto reveal = [&] {
    platform::SetBlend(platform::kAlphaBlend);
    platform::SetColor(255, 255, 255);
    platform::SetAlpha(1);
    platform::Cls();
    s.effect->OnDraw();
    platform::Flip(0);
    for (const Ref<TDSETile>& t : s.effect->Tiles)
      if (t->Per > 0.95f) t->Per = 0;
  };
  // The cells where the reveal has them now, as the bare loop draws them.
  const auto take = [&] {
    quads.clear();
    for (const Ref<TDSETile>& t : s.effect->Tiles) {
      const float scale = t->s1 + (t->s2 - t->s1) * t->Per;
      const TRGB& c = *palette.Colors[static_cast<size_t>(t->v - 1)];
      quads.push_back({{t->x1 + (t->x2 - t->x1) * t->Per, t->y1 + (t->y2 - t->y1) * t->Per, scale, scale},
                       static_cast<Uint8>(c.r), static_cast<Uint8>(c.g), static_cast<Uint8>(c.b)});
    }
  };
  const auto bare = [&] {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    for (const Quad& q : quads) {
      SDL_SetTextureColorMod(texture, q.r, q.g, q.b);
      SDL_RenderCopyF(renderer, texture, nullptr, &q.dst);
    }
    SDL_RenderPresent(renderer);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
  };
  constexpr int kBlock = 4;
  benchclock::FrameTimes drawn, plain, ignored;
  int64_t batches = 0;
  for (auto _ : state) {
    ignored.Time(reveal);
    const double wall = drawn.Wall();
    const int64_t before = platform::DrawBatchesFlushed();
    for (int k = 1; k < kBlock; ++k) drawn.Time(reveal);
    batches += platform::DrawBatchesFlushed() - before;
    state.SetIterationTime((drawn.Wall() - wall) / (kBlock - 1));
    platform::FlushDrawing();
    SDL_RenderSetClipRect(renderer, nullptr);
    take();
    ignored.Time(bare);
    for (int k = 1; k < kBlock; ++k) plain.Time(bare);
  }
  benchclock::ReportRatios(state, drawn, plain);
  state.counters["batches"] = static_cast<double>(batches) / drawn.Frames();
  state.counters["flying"] = s.effect->Tiles.Count();
  state.SetLabel(platform::DisplayRendererName());
}
BENCHMARK(BM_RevealInTurns)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
