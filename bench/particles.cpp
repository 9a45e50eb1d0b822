// One frame of 10,000 live particles into a 1920 x 1080 window: a particle-system emitter's pool
// updated and drawn (every property eased along its curve, half the particles alpha-blended and
// half light-blended, the dead ones emitted again so 10,000 stay live), against a bare SDL loop
// that runs the same particles the same way and draws their 10,000 textured quads itself
// (SDL_RenderCopyExF, tinted, turned and scaled) with the same picture on the same renderer. The
// particles have lived long enough to be spread over every age, as they are while the pool runs,
// before either is timed. Needs an X display (run it under xvfb-run at 1920 x 1080); the renderer
// is the one the game gets (OpenGL wherever one opens). The two run in turns within one benchmark,
// which reports the pool's frame time over the bare loop's as "vs_bare", and the same for the time
// the drawing thread itself spends (the software rasteriser of a virtual display works in threads
// of its own) as "vs_bare_cpu", with the drawing batches a frame sends and the load average of the
// run ("load").
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/datafiles/Folders.h"
#include "engine/presentation/particles/ParticleSystem.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Image.h"

#include "BenchClock.h"
#include "BuildFolder.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kParticles = 10000;

struct Scene {
  bool ok = false;
  Ref<TParticleSystemEmitter> emitter;
  Ref<TAppImage> dot;
  std::vector<TSysParticleParams> params;  // what each emission takes, in turn
  size_t next = 0;
};

Scene& GetScene() {
  static Scene scene = [] {
    Scene s;
    // Mesa would otherwise keep a shader cache in the user's home folder.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    if (!std::getenv("DISPLAY") || !platform::OpenDisplay(kWidth, kHeight)) return s;
    AppDataFolder = platform::FromUtf8(BuildFolder() + "/DataFolder/App/");
    LoadParticleImages();
    s.dot = ParticleImage(0);
    if (!s.dot || !s.dot->Texture || !s.dot->Texture->Img) return s;
    s.emitter = CreateParticleSystemEmitter(kParticles, nullptr);
    s.emitter->Images = {s.dot};
    uint32_t seed = 4242;
    auto rnd = [&seed](float lo, float hi) {
      seed = seed * 1664525u + 1013904223u;
      return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    s.params.resize(kParticles);
    for (size_t i = 0; i < s.params.size(); ++i) {
      TSysParticleParams& v = s.params[i];
      v.x1 = static_cast<int>(rnd(0, kWidth));
      v.y1 = static_cast<int>(rnd(0, kHeight));
      v.x2 = v.x1 + static_cast<int>(rnd(-120, 120));
      v.y2 = v.y1 + static_cast<int>(rnd(-120, 120));
      v.mx1 = v.x1 + static_cast<int>(rnd(-60, 60));
      v.my1 = v.y1 + static_cast<int>(rnd(-60, 60));
      v.mx2 = v.x2 + static_cast<int>(rnd(-60, 60));
      v.my2 = v.y2 + static_cast<int>(rnd(-60, 60));
      v.r1 = static_cast<int>(rnd(0, 255));
      v.g1 = static_cast<int>(rnd(0, 255));
      v.b1 = static_cast<int>(rnd(0, 255));
      v.a1 = 0;
      v.a2 = rnd(0.5f, 1);
      v.sx1 = v.sy1 = rnd(0.5f, 1);
      v.sx2 = v.sy2 = rnd(1, 1.5f);
      v.rot2 = rnd(-360, 360);
      v.blend = i % 2 ? kParticleBlendLight : kParticleBlendAlpha;
      v.life = static_cast<int>(rnd(1000, 2000));
    }
    s.ok = true;
    return s;
  }();
  return scene;
}

// Emits until the pool is full again.
void TopUp(Scene& s) {
  while (EmitSysParticle(s.emitter, s.params[s.next])) s.next = (s.next + 1) % s.params.size();
}

// Frames of updates without drawing, until the particles are of every age (the longest life is
// 120 frames).
void Settle(Scene& s) {
  for (int frame = 0; frame < 240; ++frame) {
    TopUp(s);
    const auto update = [](TParticle* p) { p->Update(); };
    s.emitter->Package->AlphaPart.Walk(update);
    s.emitter->Package->LightPart.Walk(update);
  }
  TopUp(s);
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What the pool draws of a particle, as the bare loop draws it: the picture about its middle,
// scaled, turned and tinted.
void BareQuad(SDL_Renderer* renderer, SDL_Texture* texture, float side, float poolAlpha, const TParticle& p) {
  const float w = side * p.ScaleX, h = side * p.ScaleY;
  const float alpha = std::clamp(p.Alpha * poolAlpha, 0.0f, 1.0f);
  const SDL_FRect dst{p.x - w / 2, p.y - h / 2, w, h};
  const SDL_FPoint centre{w / 2, h / 2};
  SDL_SetTextureColorMod(texture, static_cast<Uint8>(std::clamp(p.Red, 0, 255)),
                         static_cast<Uint8>(std::clamp(p.Green, 0, 255)), static_cast<Uint8>(std::clamp(p.Blue, 0, 255)));
  SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(std::lround(alpha * 255)));
  SDL_RenderCopyExF(renderer, texture, nullptr, &dst, p.Rotation, &centre, SDL_FLIP_NONE);
}

// The bare loop runs the pool's own particles as the pool's frame does: each is updated as the
// pool's pass updates it and, when live, drawn straight away, alpha-blended ones first, then light
// ones; then the dead are emitted again. Only the drawing differs: a loop of its own without the
// drawing layer would still have its particles to move. Gives the quads drawn.
int BareFrame(Scene& s, SDL_Renderer* renderer, SDL_Texture* texture) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  TParticlePackage& pool = *s.emitter->Package;
  const float side = static_cast<float>(s.dot->Texture->Img->Width()), poolAlpha = pool.Alpha;
  int quads = 0;
  const auto step = [&](TParticle* p) {
    if (p->Update() != 1) return;
    BareQuad(renderer, texture, side, poolAlpha, *p);
    ++quads;
  };
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  pool.AlphaPart.Walk(step);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
  pool.LightPart.Walk(step);
  TopUp(s);
  SDL_RenderPresent(renderer);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return quads;
}

void PoolFrame(Scene& s) {
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetColor(255, 255, 255);
  platform::SetAlpha(1);
  platform::SetRotation(0);
  platform::SetScale(1, 1);
  platform::Cls();
  s.emitter->Draw();
  TopUp(s);
  platform::Flip(0);
}

// Each iteration is a block of the pool's frames and a block of the bare loop's, so that whatever
// else the machine does weighs on both alike; the first frame of a block, which may still wait on
// the other's last, is not counted. The benchmark's time is the pool's frame.
void BM_ParticlesUpdateAndDraw(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) {
    state.SkipWithError("no window or no particle picture (run under xvfb-run, build data_folder)");
    return;
  }
  Settle(s);
  int quads = 0;
  SDL_Renderer* renderer = platform::DisplayRenderer();
  SDL_Texture* texture = s.dot->Texture->Img->FrameTexture(0).Get();
  constexpr int kBlock = 4;
  double pool = 0, poolCpu = 0, bare = 0, bareCpu = 0;
  int64_t counted = 0;
  const auto timed = [](double& wall, double& cpu, const auto& frame) {
    const double cpuStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    frame();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += ThreadCpuSeconds() - cpuStart;
  };
  double ignored = 0, ignoredCpu = 0;
  int64_t batches = 0;
  for (auto _ : state) {
    double blockWall = 0, blockCpu = 0;
    timed(ignored, ignoredCpu, [&] { PoolFrame(s); });
    const int64_t before = platform::DrawBatchesFlushed();
    for (int k = 1; k < kBlock; ++k) timed(blockWall, blockCpu, [&] { PoolFrame(s); });
    batches += platform::DrawBatchesFlushed() - before;
    pool += blockWall;
    poolCpu += blockCpu;
    platform::FlushDrawing();
    SDL_RenderSetClipRect(renderer, nullptr);
    timed(ignored, ignoredCpu, [&] { quads = BareFrame(s, renderer, texture); });
    for (int k = 1; k < kBlock; ++k) timed(bare, bareCpu, [&] { quads = BareFrame(s, renderer, texture); });
    counted += kBlock - 1;
    state.SetIterationTime(blockWall / (kBlock - 1));
  }
  const double frames = static_cast<double>(std::max<int64_t>(counted, 1));
  state.counters["live"] = s.emitter->GetCounter();
  state.counters["quads"] = quads;
  state.counters["cpu_ms"] = poolCpu / frames * 1e3;
  state.counters["bare_ms"] = bare / frames * 1e3;
  state.counters["bare_cpu_ms"] = bareCpu / frames * 1e3;
  if (bare > 0) state.counters["vs_bare"] = pool / bare;
  if (bareCpu > 0) state.counters["vs_bare_cpu"] = poolCpu / bareCpu;
  state.counters["batches"] = static_cast<double>(batches) / frames;
  state.counters["load"] = benchclock::LoadAverage();
  state.SetLabel(platform::DisplayRendererName());
}
BENCHMARK(BM_ParticlesUpdateAndDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
