// The play screen in its GAME state on a shipped 25 x 25 four-colour level ("Level-20-3"), the
// pointer resting on a tile so its row and column light up: one frame of the screen's update and
// draw into a 1920 x 1080 window, against a bare SDL loop drawing as many textured quads (the
// board's tile picture, tinted) on the same renderer in the same run. Needs an X display (run it
// under xvfb-run at 1920 x 1080); each bare quad has the place and size of one picture,
// rectangle or glyph the screen draws. The renderer is the one the game gets (OpenGL wherever one
// opens). The screen's benchmark reports its frame time over the bare loop's as "vs_bare", the same
// for the time the drawing thread itself spends (the software rasteriser of a virtual display
// works in threads of its own) as "vs_bare_cpu", and the process's peak resident memory with the
// play screen loaded as "peak_MB".
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/particles/Particle.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIImage.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezTile.h"
#include "game/hud/Summary.h"
#include "game/maingame/MainGame.h"
#include "game/shell/GameStartup.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/DrawRecorder.h"
#include "platform/Image.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Scene {
  bool ok = false;
  Ref<TMainGame> game;
  Ref<TDurezezLevel> level;
  int quads = 0;                // what one frame of the screen draws
  std::vector<SDL_FRect> rects;  // where and how large, in the order drawn
  double peakMB = 0;
};

int64_t g_now = 100000;

// The process's peak resident set ("VmHWM"), in megabytes.
double PeakResidentMB() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
  std::fclose(f);
  return kb / 1024.0;
}

// With QT_BENCH_MEMSTEPS set, the resident set and heap at each step of the set-up go to stderr.
void Step(const char* what) {
  if (!std::getenv("QT_BENCH_MEMSTEPS")) return;
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return;
  char line[256];
  double rss = 0, hwm = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) rss = std::atof(line + 6);
    if (std::strncmp(line, "VmHWM:", 6) == 0) hwm = std::atof(line + 6);
  }
  std::fclose(f);
  std::fprintf(stderr, "step %-28s rss %7.1f MB  hwm %7.1f MB\n", what, rss / 1024, hwm / 1024);
}

// One frame as the game's loop runs it, presented: a renderer that batches keeps every queued
// command (and the driver every binned triangle) until the next present, so frames left unpresented
// would pile up hundreds of megabytes the game never holds.
void Frame() {
  g_now += 17;
  MainLoop::Update();
  platform::Cls();
  MainLoop::Draw();
  platform::Flip(0);
  MainLoop::Interface();
}

Scene& GetScene() {
  static Scene scene = [] {
    Scene s;
    // Mesa would otherwise keep a shader cache in the user's home folder.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    Step("start");
    if (!std::getenv("DISPLAY") || !platform::OpenDisplay(kWidth, kHeight)) return s;
    Step("display");
    platform::ResetDrawState();
    BaseDir = platform::FromUtf8(QT_BINARY_DIR "/DataFolder/");
    ScreensFolder = PopUpsFolder = BaseDir;
    AppDataFolder = FontsFolder = BaseDir + u"App/";
    LocalFolder = BaseDir + u"Local/en/";
    AutoSaveScreensTextFiles = 0;
    // A clock of exact 60-per-second frames, so the build-up takes the same frames every run.
    platform::SetMillisecsSource([] { return g_now; });
    RegisterGameClasses();
    ClassManager::LoadClasses();
    Step("classes");
    LoadParticleImages();
    Step("particle images");
    InstallWidgetScreenHooks();
    InstallAnimatorComponent();
    CreateSummary();
    CreateLoseLevel();
    Step("pop-ups");
    s.game = CreateMainGame();
    s.game->SetupNow();
    Step("play screen set up");
    s.level = LoadDurezezLevel(BaseDir + u"MainGame/Levels/Level-20-3.ml");
    if (!s.level || s.level->Rows != 25 || s.level->LayerCount() != 4) return s;
    Step("level loaded");
    s.game->SetLevel(s.level);
    Step("level set");
    MainLoop::SetCurrScreen(s.game);
    s.game->Start();
    s.game->Prepare();
    Step("prepared");
    for (int i = 0; i < 600 && s.game->State != TMainGame::kGame; ++i) {
      Frame();
      if (i % 50 == 0) Step("build-up frame");
    }
    Step("GAME state");
    if (s.game->State != TMainGame::kGame) return s;
    const Ref<TDurezezTile> t = s.level->TileAt(0, 12, 12);
    Mouse::x = t->GetX() + t->Width() / 2;
    Mouse::y = t->GetY() + t->Width() / 2;
    for (int i = 0; i < 30; ++i) Frame();
    {
      platform::DrawRecorder rec;
      MainLoop::Draw();
      // Pictures at their drawn size, rectangles at theirs, text as a glyph quad a character.
      for (const platform::DrawCall& call : rec.Calls()) {
        const float x = call.args.size() > 1 ? call.args[0] : 0, y = call.args.size() > 1 ? call.args[1] : 0;
        if ((call.op == platform::DrawOp::Image || call.op == platform::DrawOp::SubImage) && call.image)
          s.rects.push_back({x, y, call.image->Width() * call.state.scaleX, call.image->Height() * call.state.scaleY});
        if (call.op == platform::DrawOp::Rect && call.args.size() > 3) s.rects.push_back({x, y, call.args[2], call.args[3]});
        if (call.op == platform::DrawOp::Text)
          for (size_t i = 0; i < call.text.size(); ++i) s.rects.push_back({x + 16.0f * static_cast<float>(i), y, 16, 28});
      }
      s.quads = static_cast<int>(s.rects.size());
    }
    // The renderer's first frames build its shaders and caches; neither loop should pay for that.
    for (int i = 0; i < 20; ++i) Frame();
    Step("presented");
    s.peakMB = PeakResidentMB();
    s.ok = s.quads > 0;
    return s;
  }();
  return scene;
}

double g_bareSeconds = 0, g_bareCpuSeconds = 0;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_PlayScreenBareSdl(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) {
    state.SkipWithError("no window or no data folder (run under xvfb-run, build data_folder)");
    return;
  }
  const Ref<TAppImage> tile = GetTileImage(-1);
  SDL_Renderer* renderer = platform::DisplayRenderer();
  SDL_Texture* texture = tile->Texture->Img->FrameTexture(0).Get();
  const std::vector<SDL_FRect>& quads = s.rects;
  platform::FlushDrawing();
  SDL_RenderSetClipRect(renderer, nullptr);
  auto frame = [&] {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    for (size_t i = 0; i < quads.size(); ++i) {
      SDL_SetTextureColorMod(texture, static_cast<Uint8>(i * 37), static_cast<Uint8>(i * 91), 200);
      SDL_RenderCopyF(renderer, texture, nullptr, &quads[i]);
    }
    SDL_RenderPresent(renderer);
  };
  for (int i = 0; i < 20; ++i) frame();
  const double cpuStart = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  g_bareCpuSeconds = (ThreadCpuSeconds() - cpuStart) / static_cast<double>(state.iterations());
  g_bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                  static_cast<double>(state.iterations());
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  state.counters["quads"] = s.quads;
  state.SetLabel(platform::DisplayRendererName());
}
BENCHMARK(BM_PlayScreenBareSdl)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlayScreenUpdateAndDraw(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) {
    state.SkipWithError("no window or no data folder (run under xvfb-run, build data_folder)");
    return;
  }
  const double cpuStart = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) Frame();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  const double cpuSeconds = (ThreadCpuSeconds() - cpuStart) / static_cast<double>(state.iterations());
  if (s.game->State != TMainGame::kGame) state.SkipWithError("the screen left its GAME state");
  state.counters["quads"] = s.quads;
  state.counters["peak_MB"] = std::max(s.peakMB, PeakResidentMB());
  if (g_bareSeconds > 0) state.counters["vs_bare"] = seconds / g_bareSeconds;
  if (g_bareCpuSeconds > 0) state.counters["vs_bare_cpu"] = cpuSeconds / g_bareCpuSeconds;
  state.SetLabel(platform::DisplayRendererName());
}
BENCHMARK(BM_PlayScreenUpdateAndDraw)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
