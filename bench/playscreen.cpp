// The play screen in its GAME state on a shipped 25 x 25 four-colour level ("Level-20-3"), the
// pointer resting on a tile so its row and column light up: one frame of the screen's update and
// draw into a 1920 x 1080 window, against a bare SDL loop drawing as many textured quads (the
// board's tile picture, tinted) on the same renderer in the same run. Needs an X display (run it
// under xvfb-run at 1920 x 1080); each bare quad has the place and size of one picture,
// rectangle or glyph the screen draws. The renderer is the one the game gets (OpenGL wherever one
// opens). The two loops take turns in blocks of frames within one benchmark, which reports the
// screen's frame time over the bare loop's as "vs_bare", the same for the time the drawing thread
// itself spends (the software rasteriser of a virtual display works in threads of its own) as
// "vs_bare_cpu", the screen's own work a frame (its update and the queueing of its draws) over
// the bare loop's CPU a frame as "own_vs_bare_cpu", the ratio of the median frames as
// "vs_bare_median" (each loop also gives its median and 10th/90th percentile frame), the drawing
// batches a frame sends, the process's peak resident memory with the play screen loaded as
// "peak_MB", the pixel bytes of the textures
// alive then as "textures_MB", the drawing thread's time a frame in the update, the queueing of
// the draw calls and the flush with the present ("update_cpu_ms", "draw_cpu_ms",
// "present_cpu_ms") and the load average of the run ("load"). A last benchmark runs the real game
// to the play screen for its peak memory there and at the title.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/media/AppImage.h"
#include "engine/presentation/particles/Particle.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIImage.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezTile.h"
#include "game/hud/Summary.h"
#include "game/maingame/MainGame.h"
#include "game/shell/GameStartup.h"
#include "gamebase/profiles/Profile.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/DrawRecorder.h"
#include "platform/Image.h"
#include "platform/Texture.h"

#include "BenchClock.h"
#include "BuildFolder.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Scene {
  bool ok = false;
  Ref<TMainGame> game;
  Ref<TDurezezLevel> level;
  int quads = 0;                // what one frame of the screen draws
  std::vector<SDL_FRect> rects;  // where and how large, in the order drawn
  double peakMB = 0;
  double textureMB = 0;  // the pixel bytes of the textures alive with the screen shown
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
double TextureMB() { return static_cast<double>(platform::Texture::LiveBytes()) / (1024.0 * 1024.0); }

// The drawing thread's time in each part of the frames counted: the update, the draw calls
// queued, and the flush with the present.
struct Phases {
  bool counting = false;
  double update = 0, draw = 0, present = 0;
};
Phases g_phases;

void Frame() {
  g_now += 17;
  const double t0 = benchclock::ThreadCpuSeconds();
  MainLoop::Update();
  const double t1 = benchclock::ThreadCpuSeconds();
  platform::Cls();
  MainLoop::Draw();
  const double t2 = benchclock::ThreadCpuSeconds();
  platform::Flip(0);
  const double t3 = benchclock::ThreadCpuSeconds();
  MainLoop::Interface();
  if (g_phases.counting) {
    g_phases.update += t1 - t0;
    g_phases.draw += t2 - t1;
    g_phases.present += t3 - t2;
  }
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
    BaseDir = platform::FromUtf8(BuildFolder() + "/DataFolder/");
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
        if (call.op == platform::DrawOp::Image && call.image)
          s.rects.push_back({x, y, call.image->Width() * call.state.scaleX, call.image->Height() * call.state.scaleY});
        if (call.op == platform::DrawOp::SubImage && call.args.size() > 3)
          s.rects.push_back({x, y, call.args[2] * call.state.scaleX, call.args[3] * call.state.scaleY});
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
    s.textureMB = TextureMB();
    s.ok = s.quads > 0;
    return s;
  }();
  return scene;
}

// The real game's start-up and loop in a child process (its globals and singletons are made once
// a process): the more-games panel off and the logos skipped, the title's first presented frame,
// then a new player sent to "Level-20-3" by the map's flow; the peak resident memory at the title
// and once the play screen has been in its GAME state for 30 frames. Argument 1: the window's renderer (OpenGL wherever one
// opens, like the game); 0: the headless software renderer the start-up benchmark uses. Runs
// first, before this process has a display of its own for the children to inherit.
struct RealPeaks {
  double titleKb = 0;
  double playKb = 0;
  double titleTextureMB = 0;  // the pixel bytes of the textures alive then
  double playTextureMB = 0;
};

double StatusKb(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  const size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0) kb = std::atof(line + n);
  std::fclose(f);
  return kb;
}

// With QT_BENCH_SMAPS=<folder>, the child's memory map with its resident sizes is copied there
// at each moment ("<folder>/title.smaps", "<folder>/play.smaps"), for a breakdown by mapping.
void CopySmaps(const char* moment) {
  const char* folder = std::getenv("QT_BENCH_SMAPS");
  if (!folder) return;
  // /proc files report no size, so they are read to their end rather than copied.
  FILE* in = std::fopen("/proc/self/smaps", "r");
  FILE* out = std::fopen((std::string(folder) + "/" + moment + ".smaps").c_str(), "w");
  char buffer[4096];
  for (size_t n; in && out && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) std::fwrite(buffer, 1, n, out);
  if (in) std::fclose(in);
  if (out) std::fclose(out);
}

// With QT_BENCH_SMAPS=<folder>, the loaded pictures by size go to "<folder>/<moment>.textures".
void ListTextures(const char* moment) {
  const char* folder = std::getenv("QT_BENCH_SMAPS");
  if (!folder) return;
  FILE* out = std::fopen((std::string(folder) + "/" + moment + ".textures").c_str(), "w");
  if (!out) return;
  for (const Ref<TAppTexture>& t : ImagesManager::Textures()) {
    if (!t->Img) continue;
    const long long bytes = 4LL * t->Img->Width() * t->Img->Height() * t->Img->FrameCount();
    std::fprintf(out, "%10lld %5d x %5d x %3d %s\n", bytes, t->Img->Width(), t->Img->Height(), t->Img->FrameCount(),
                 platform::ToUtf8(t->Url).c_str());
  }
  std::fclose(out);
}

[[noreturn]] void RunRealGame(int fd, const std::string& userDir, bool window) {
  setenv("HOME", userDir.c_str(), 1);
  setenv("XDG_DATA_HOME", userDir.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  if (!window) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform::SetHeadlessDisplay(true);
  }
  // A working folder of its own: the game's data folder, and the file that keeps the more-games
  // panel (a loop of its own, waiting for a click) from opening at the start.
  const std::string work = userDir + "/work";
  std::error_code made;
  std::filesystem::create_directories(work, made);
  std::filesystem::create_directory_symlink(BuildFolder() + "/DataFolder", work + "/DataFolder", made);
  if (made || chdir(work.c_str()) != 0) _exit(3);
  if (FILE* f = std::fopen("NoLauncher.txt", "w")) std::fclose(f);
  static int out = fd;
  static int frames = 0, titleFrame = 0, gameFrames = 0;
  static RealPeaks peaks;
  static bool sent = false;
  AddUpdateFunction([] {
    ++frames;
    if (frames == 1) ChangeScreenInstantly(FindScreenByName(u"LoadingScreen"));
    if (titleFrame == 0 && GetCurrentScreenName() == u"Title") titleFrame = frames;
    if (titleFrame != 0 && frames == titleFrame + 1) {
      peaks.titleKb = StatusKb("VmHWM:");
      peaks.titleTextureMB = TextureMB();
      CopySmaps("title");
      ListTextures("title");
      CurrentProfile = platform::New<TProfile>();
      CurrentProfile->Name = u"Bench";
      CurrentProfile->TutorialLevel = 0;
      CurrentProfile->FLOW_PlayLevelFromMap(20, 3);
      sent = true;
    }
    const Ref<TMainGame> game = platform::Cast<TMainGame>(FindScreenByName(u"MainGame"));
    if (sent && game && GetCurrentScreenName() == u"MainGame" && game->State == TMainGame::kGame) ++gameFrames;
    if (gameFrames == 30 || frames > 60 * 120) {
      if (gameFrames == 30) {
        peaks.playKb = StatusKb("VmHWM:");
        peaks.playTextureMB = TextureMB();
      }
      CopySmaps("play");
      ListTextures("play");
      const char* p = reinterpret_cast<const char*>(&peaks);
      for (size_t left = sizeof peaks; left > 0;) {
        const ssize_t n = write(out, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
      }
      _exit(0);
    }
  });
  AppInit();
  _exit(4);
}

void BM_RealGamePeakMemory(benchmark::State& state) {
  const bool window = state.range(0) != 0;
  if (window && !std::getenv("DISPLAY")) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  RealPeaks peaks;
  for (auto _ : state) {
    std::string userDir = (std::filesystem::temp_directory_path() / "qt-bench-play-XXXXXX").string();
    int fds[2];
    if (!mkdtemp(userDir.data()) || pipe(fds) != 0) {
      state.SkipWithError("no temporary user folder or pipe");
      return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      RunRealGame(fds[1], userDir, window);
    }
    close(fds[1]);
    RealPeaks got;
    size_t have = 0;
    while (pid > 0 && have < sizeof got) {
      const ssize_t n = read(fds[0], reinterpret_cast<char*>(&got) + have, sizeof got - have);
      if (n <= 0) break;
      have += static_cast<size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(userDir, ignored);
    if (have != sizeof got || got.playKb == 0) {
      state.SkipWithError("the game did not reach the play screen's GAME state");
      return;
    }
    peaks.titleKb = std::max(peaks.titleKb, got.titleKb);
    peaks.playKb = std::max(peaks.playKb, got.playKb);
    peaks.titleTextureMB = got.titleTextureMB;
    peaks.playTextureMB = got.playTextureMB;
  }
  state.counters["title_peak_MB"] = peaks.titleKb / 1024.0;
  state.counters["play_peak_MB"] = peaks.playKb / 1024.0;
  state.counters["title_textures_MB"] = peaks.titleTextureMB;
  state.counters["play_textures_MB"] = peaks.playTextureMB;
  state.SetLabel(window ? "window" : "headless");
}
BENCHMARK(BM_RealGamePeakMemory)->Arg(1)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The bare loop: the screen's quads as copies of the tile picture, each tinted, on the same renderer.
void BareFrame(SDL_Renderer* renderer, SDL_Texture* texture, const std::vector<SDL_FRect>& quads) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  for (size_t i = 0; i < quads.size(); ++i) {
    SDL_SetTextureColorMod(texture, static_cast<Uint8>(i * 37), static_cast<Uint8>(i * 91), 200);
    SDL_RenderCopyF(renderer, texture, nullptr, &quads[i]);
  }
  SDL_RenderPresent(renderer);
}

// Each iteration is a block of the screen's frames and a block of the bare loop's, so that whatever
// else the machine does weighs on both alike; the first frame of a block, which may still wait on
// the other's last, is not counted. The benchmark's time is the screen's frame.
void BM_PlayScreenUpdateAndDraw(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) {
    state.SkipWithError("no window or no data folder (run under xvfb-run, build data_folder)");
    return;
  }
  SDL_Renderer* renderer = platform::DisplayRenderer();
  SDL_Texture* texture = GetTileImage(-1)->Texture->Img->FrameTexture(0).Get();
  constexpr int kBlock = 4;
  benchclock::FrameTimes screen, bare, ignored;
  int64_t batches = 0;
  g_phases = Phases();
  for (auto _ : state) {
    ignored.Time(Frame);
    const int64_t before = platform::DrawBatchesFlushed();
    const double wall = screen.Wall();
    g_phases.counting = true;
    for (int k = 1; k < kBlock; ++k) screen.Time(Frame);
    g_phases.counting = false;
    batches += platform::DrawBatchesFlushed() - before;
    state.SetIterationTime((screen.Wall() - wall) / (kBlock - 1));
    platform::FlushDrawing();
    SDL_RenderSetClipRect(renderer, nullptr);
    ignored.Time([&] { BareFrame(renderer, texture, s.rects); });
    for (int k = 1; k < kBlock; ++k) bare.Time([&] { BareFrame(renderer, texture, s.rects); });
    SDL_SetTextureColorMod(texture, 255, 255, 255);
  }
  if (s.game->State != TMainGame::kGame) state.SkipWithError("the screen left its GAME state");
  state.counters["quads"] = s.quads;
  state.counters["peak_MB"] = std::max(s.peakMB, PeakResidentMB());
  state.counters["textures_MB"] = s.textureMB;
  state.counters["batches"] = static_cast<double>(batches) / screen.Frames();
  state.counters["cpu_ms"] = screen.Cpu() / screen.Frames() * 1e3;
  state.counters["update_cpu_ms"] = g_phases.update / screen.Frames() * 1e3;
  state.counters["draw_cpu_ms"] = g_phases.draw / screen.Frames() * 1e3;
  state.counters["present_cpu_ms"] = g_phases.present / screen.Frames() * 1e3;
  state.counters["load"] = benchclock::LoadAverage();
  state.counters["bare_ms"] = bare.Wall() / bare.Frames() * 1e3;
  state.counters["bare_cpu_ms"] = bare.Cpu() / bare.Frames() * 1e3;
  if (bare.Wall() > 0) state.counters["vs_bare"] = screen.Wall() / bare.Wall();
  if (bare.Cpu() > 0) state.counters["vs_bare_cpu"] = screen.Cpu() / bare.Cpu();
  // The screen's own work a frame, the update and the queueing of its draws, against the bare
  // loop's whole frame.
  if (bare.Cpu() > 0)
    state.counters["own_vs_bare_cpu"] =
        (g_phases.update + g_phases.draw) / screen.Frames() / (bare.Cpu() / bare.Frames());
  if (bare.Percentile(0.5) > 0) state.counters["vs_bare_median"] = screen.Percentile(0.5) / bare.Percentile(0.5);
  screen.Report(state, "");
  bare.Report(state, "bare_");
  state.SetLabel(platform::DisplayRendererName());
}
BENCHMARK(BM_PlayScreenUpdateAndDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
