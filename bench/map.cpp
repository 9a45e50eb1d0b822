// The world map on the built data folder in a 1920 x 1080 window: the frames of the screen's
// update and draw over one whole glide from one end of the road to the other (strips coming into
// reach and going, the same stretch every time), against a bare SDL loop drawing the same textures
// at the same places (those one frame of the glide drew) on the same renderer, the two in turns;
// the ratios of their frames are "vs_bare" (wall) and "vs_bare_cpu" (the drawing thread's own
// time), with the load average of the run as "load". Also the change to the map from a place far
// off (its preparation and first presented frame, the strips near the new place loading), and with
// the map shown the process's peak resident memory ("peak_MB"), the pixel bytes of the live
// textures ("textures_MB") and how many of the twenty strips hold a texture ("strips"). Needs an X
// display (run it under xvfb-run at 1920 x 1080); the play screen's figures come from
// bench_playscreen.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppTime.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIImage.h"
#include "game/map/MapPicture.h"
#include "game/map/MapScreen.h"
#include "game/shell/GameStartup.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/screens/PopUp.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Image.h"
#include "platform/Texture.h"

#include "BareFrame.h"
#include "BenchClock.h"
#include "BuildFolder.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
int64_t g_now = 100000;

struct Scene {
  bool ok = false;
  Ref<TMapScreen> map;
  Ref<TMapPicture> picture;
  benchbare::Frame bare;  // one glide frame, for the bare loop
};

double StatusMB(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  const size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0) kb = std::atof(line + n);
  std::fclose(f);
  return kb / 1024.0;
}

double TextureMB() { return static_cast<double>(platform::Texture::LiveBytes()) / (1024.0 * 1024.0); }

void Frame() {
  g_now += 17;
  MainLoop::Update();
  platform::Cls();
  MainLoop::Draw();
  platform::Flip(0);
  MainLoop::Interface();
}

// The next glide, from the end of the road the map is at to the other.
void StartGlide(Scene& s) {
  const bool atTop = s.map->Map->Dim->y > (kMapBottomY / 2);
  const Ref<TMapLevel> spot = s.map->GetMapLevel(atTop ? 20 : 1, atTop ? 5 : 1);
  s.map->ScrollMap(static_cast<float>(spot->x), static_cast<float>(spot->y));
}

Scene& GetScene() {
  static Scene scene = [] {
    Scene s;
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    if (!std::getenv("DISPLAY") || !platform::OpenDisplay(kWidth, kHeight)) return s;
    platform::ResetDrawState();
    BaseDir = platform::FromUtf8(BuildFolder() + "/DataFolder/");
    ScreensFolder = PopUpsFolder = BaseDir;
    AppDataFolder = FontsFolder = BaseDir + u"App/";
    LocalFolder = BaseDir + u"Local/en/";
    UserFolder = platform::FromUtf8((std::filesystem::temp_directory_path() / "").string());
    AutoSaveScreensTextFiles = 0;
    platform::SetMillisecsSource([] { return g_now; });
    RegisterGameClasses();
    ClassManager::LoadClasses();
    InstallWidgetScreenHooks();
    InstallAnimatorComponent();
    CreateInfoPopUp();
    s.map = CreateMapScreen();
    s.map->SetupNow();
    s.picture = Cast<TMapPicture>(s.map->FindGameObject(u"Picture"));
    if (!s.picture || !s.map->Map) return s;
    CurrentProfile = New<TProfile>();
    CurrentProfile->Name = u"Bench";
    CurrentProfile->isMapShowEffectShowed = 1;
    for (int stage = 1; stage <= 20; ++stage)
      for (int level = 1; level <= 5; ++level) CurrentProfile->FLOW_UnlockLevel(stage, level);
    MainLoop::SetCurrScreen(s.map);
    s.map->Start();
    s.map->Prepare();
    for (int i = 0; i < 120; ++i) Frame();
    StartGlide(s);
    for (int i = 0; i < 50; ++i) Frame();  // mid-glide: the road's spots and strips on the move
    s.bare.Record();
    for (int i = 0; i < 20; ++i) Frame();
    s.ok = !s.bare.quads.empty();
    return s;
  }();
  return scene;
}

// Each iteration is one whole glide from one end of the road to the other (a fixed stretch: the
// same frames and the same strips coming into reach every time), then as many frames of the bare
// loop, so that whatever else the machine does weighs on both alike; the first frame of each
// block, which may still wait on the other's last, is not counted. The benchmark's time is the
// glide's frame.
void BM_MapGlide(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) {
    state.SkipWithError("no window or no data folder (run under xvfb-run, build data_folder)");
    return;
  }
  SDL_Renderer* renderer = platform::DisplayRenderer();
  benchclock::FrameTimes glide, bare, ignored;
  int most = 0, frames = 0;
  int64_t batches = 0;
  for (auto _ : state) {
    // From rest at one end, as a player's glide starts.
    while (s.map->ScrollingToPoint) Frame();
    StartGlide(s);
    ignored.Time(Frame);
    const double wall = glide.Wall();
    const int64_t before = platform::DrawBatchesFlushed();
    int n = 0;
    while (s.map->ScrollingToPoint) {
      glide.Time(Frame);
      most = std::max(most, s.picture->ResidentStrips());
      ++n;
    }
    batches += platform::DrawBatchesFlushed() - before;
    frames = n;
    state.SetIterationTime((glide.Wall() - wall) / std::max(n, 1));
    platform::FlushDrawing();
    SDL_RenderSetClipRect(renderer, nullptr);
    ignored.Time([&] { s.bare.Draw(renderer); });
    for (int k = 0; k < n; ++k) bare.Time([&] { s.bare.Draw(renderer); });
  }
  benchclock::ReportRatios(state, glide, bare);
  state.counters["glide_frames"] = frames;
  state.counters["batches"] = static_cast<double>(batches) / glide.Frames();
  state.counters["quads"] = static_cast<double>(s.bare.quads.size() + s.bare.other);
  state.counters["strips_most"] = most;
  state.counters["strips"] = s.picture->ResidentStrips();
  state.counters["peak_MB"] = StatusMB("VmHWM:");
  state.counters["rss_MB"] = StatusMB("VmRSS:");
  state.counters["textures_MB"] = TextureMB();
  glide.Report(state, "");
  bare.Report(state, "bare_");
  state.SetLabel(platform::DisplayRendererName());
}

void BM_MapSwitchTo(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) {
    state.SkipWithError("no window or no data folder (run under xvfb-run, build data_folder)");
    return;
  }
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // From the other end of the map, so the strips near the new place have been let go.
    CurrentProfile->MapY = (n++ % 2 == 0) ? -1500 : -10000;
    s.map->Map->Dim->y = static_cast<float>(CurrentProfile->MapY == -1500 ? -10000 : -1500);
    Frame();
    state.ResumeTiming();
    s.map->Prepare();
    Frame();
  }
  state.counters["strips"] = s.picture->ResidentStrips();
}

}  // namespace

// A few whole glides: each iteration is some hundred frames of each loop.
BENCHMARK(BM_MapGlide)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapSwitchTo)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
