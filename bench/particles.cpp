// One frame of 10,000 live particles into a 1920 x 1080 window: a particle-system emitter's pool
// updated and drawn (every property eased along its curve, half the particles alpha-blended and
// half light-blended, the dead ones emitted again so 10,000 stay live), against a bare SDL loop
// drawing the same 10,000 textured quads (SDL_RenderCopyExF, tinted, turned and scaled) with the
// same picture on the same renderer. Needs an X display (run it under xvfb-run at 1920 x 1080);
// the renderer is the one the game gets (OpenGL wherever one opens). The particle benchmark
// reports its frame time over the bare loop's as "vs_bare", and the same for the time the drawing
// thread itself spends (the software rasteriser of a virtual display works in threads of its own)
// as "vs_bare_cpu".
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/core/datafiles/Folders.h"
#include "engine/presentation/particles/ParticleSystem.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Image.h"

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
    AppDataFolder = platform::FromUtf8(QT_BINARY_DIR "/DataFolder/App/");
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

double g_bareSeconds = 0, g_bareCpuSeconds = 0;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_ParticlesBareSdl(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) {
    state.SkipWithError("no window or no particle picture (run under xvfb-run, build data_folder)");
    return;
  }
  struct Quad {
    SDL_FRect dst;
    double rotation;
    Uint8 r, g, b, a;
  };
  const float side = static_cast<float>(s.dot->Texture->Img->Width());
  std::vector<Quad> quads;
  for (const TSysParticleParams& v : s.params) {
    const float scale = (v.sx1 + v.sx2) / 2;
    quads.push_back({{static_cast<float>(v.x1) - side * scale / 2, static_cast<float>(v.y1) - side * scale / 2,
                      side * scale, side * scale},
                     v.rot2 / 2, static_cast<Uint8>(v.r1), static_cast<Uint8>(v.g1), static_cast<Uint8>(v.b1),
                     static_cast<Uint8>(v.a2 * 255)});
  }
  SDL_Renderer* renderer = platform::DisplayRenderer();
  SDL_Texture* texture = s.dot->Texture->Img->FrameTexture(0).Get();
  platform::FlushDrawing();
  SDL_RenderSetClipRect(renderer, nullptr);
  const double cpuStart = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Alpha-blended first, light ones after, as the pool draws them.
    for (int pass = 0; pass < 2; ++pass) {
      SDL_SetTextureBlendMode(texture, pass ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
      for (size_t i = static_cast<size_t>(pass); i < quads.size(); i += 2) {
        const Quad& q = quads[i];
        SDL_FPoint centre{q.dst.w / 2, q.dst.h / 2};
        SDL_SetTextureColorMod(texture, q.r, q.g, q.b);
        SDL_SetTextureAlphaMod(texture, q.a);
        SDL_RenderCopyExF(renderer, texture, nullptr, &q.dst, q.rotation, &centre, SDL_FLIP_NONE);
      }
    }
    SDL_RenderPresent(renderer);
  }
  g_bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                  static_cast<double>(state.iterations());
  g_bareCpuSeconds = (ThreadCpuSeconds() - cpuStart) / static_cast<double>(state.iterations());
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  state.counters["quads"] = kParticles;
  state.SetLabel(platform::DisplayRendererName());
}
BENCHMARK(BM_ParticlesBareSdl)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ParticlesUpdateAndDraw(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) {
    state.SkipWithError("no window or no particle picture (run under xvfb-run, build data_folder)");
    return;
  }
  TopUp(s);
  int live = 0;
  const double cpuStart = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    platform::SetBlend(platform::kAlphaBlend);
    platform::SetColor(255, 255, 255);
    platform::SetAlpha(1);
    platform::SetRotation(0);
    platform::SetScale(1, 1);
    platform::Cls();
    s.emitter->Draw();
    live = s.emitter->GetCounter();
    TopUp(s);
    platform::Flip(0);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  const double cpuSeconds = (ThreadCpuSeconds() - cpuStart) / static_cast<double>(state.iterations());
  state.counters["live"] = live;
  if (g_bareSeconds > 0) state.counters["vs_bare"] = seconds / g_bareSeconds;
  if (g_bareCpuSeconds > 0) state.counters["vs_bare_cpu"] = cpuSeconds / g_bareCpuSeconds;
  state.SetLabel(platform::DisplayRendererName());
}
BENCHMARK(BM_ParticlesUpdateAndDraw)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
