// Three mini-games on the built data folder in a 1920 x 1080 window, each in play: battleships
// with both cannons firing (a cannonball always in flight over each board, and its hole fading),
// marbles (a board of marbles, one picked and pulsing, the pointer over another) and falling
// blocks (a well half full, the shape falling step by step and a new one coming in when it lands).
// One frame of the screen's update and draw against a bare SDL loop drawing as many textured quads
// (the game's own pictures, at the places and sizes of one frame's pictures, rectangles and
// glyphs) on the same renderer, the two in turns within one benchmark; the ratios of their frames
// are "vs_bare" (wall) and "vs_bare_cpu" (the drawing thread's own time), with the drawing batches
// a frame sends and the load average of the run ("load"). Needs an X display (run it under
// xvfb-run at 1920 x 1080); the renderer is the one the game gets (OpenGL wherever one opens).
// QT_BENCH_SHOTS=<folder> saves each game's frame there (see Shot).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/ui/UIImage.h"
#include "game/shell/GameStartup.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/screens/PopUp.h"
#include "minigames/battleships/BattleShips.h"
#include "minigames/battleships/PutShips.h"
#include "minigames/blocks/Blocks.h"
#include "minigames/frame/MiniGames.h"
#include "minigames/marbles/Marbles.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Image.h"
#include "platform/JpegEncode.h"
#include "platform/Random.h"
#include "platform/Texture.h"

#include "BareFrame.h"
#include "BenchClock.h"
#include "BuildFolder.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
int64_t g_now = 100000;

void Frame() {
  g_now += 17;
  MainLoop::Update();
  platform::Cls();
  MainLoop::Draw();
  platform::Flip(0);
  MainLoop::Interface();
}

// The engine and the game's classes once a process, with a player who has seen every game's help
// question.
bool Engine() {
  static const bool ok = [] {
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    if (!std::getenv("DISPLAY") || !platform::OpenDisplay(kWidth, kHeight)) return false;
    platform::ResetDrawState();
    BaseDir = platform::FromUtf8(BuildFolder() + "/DataFolder/");
    ScreensFolder = PopUpsFolder = BaseDir;
    AppDataFolder = FontsFolder = BaseDir + u"App/";
    LocalFolder = BaseDir + u"Local/en/";
    UserFolder = platform::FromUtf8((std::filesystem::temp_directory_path() / "").string());
    AutoSaveScreensTextFiles = 0;
    platform::SetMillisecsSource([] { return g_now; });
    platform::SeedRnd(1234);
    RegisterGameClasses();
    ClassManager::LoadClasses();
    InstallWidgetScreenHooks();
    InstallAnimatorComponent();
    CreateInfoPopUp();
    CreateMiniGameFramePopUps();
    CurrentProfile = New<TProfile>();
    CurrentProfile->Name = u"Bench";
    for (int& asked : CurrentProfile->MiniGamesTutorialQuestion) asked = 1;
    return true;
  }();
  return ok;
}

struct Scene {
  bool ok = false;
  benchbare::Frame bare;  // one frame of the game in play, for the bare loop
  std::function<void()> keepGoing;  // before each frame: what keeps the game in play
};

// With QT_BENCH_SHOTS=<folder>, the frame the bare loop copies is saved there as "<name>.jpg", to
// see that the game is in play as a player would have it.
void Shot(const char* name) {
  const char* folder = std::getenv("QT_BENCH_SHOTS");
  if (!folder) return;
  platform::Cls();
  MainLoop::Draw();
  platform::FlushDrawing();
  platform::SaveJpeg(platform::ReadPixels(), platform::FromUtf8(std::string(folder) + "/" + name + ".jpg"), 90);
}

// The screen shown and settled, then `start` puts the game in play.
void Enter(Scene& s, const char* name, const Ref<TAppScreen>& screen, const std::function<void()>& start) {
  screen->SetupNow();
  MainLoop::SetCurrScreen(screen);
  screen->Start();
  screen->Prepare();
  for (int i = 0; i < 90; ++i) Frame();
  start();
  for (int i = 0; i < 60; ++i) {
    s.keepGoing();
    Frame();
  }
  s.bare.Record();
  Shot(name);
  // The renderer's first frames with these pictures build its caches; neither loop pays for that.
  for (int i = 0; i < 20; ++i) {
    s.keepGoing();
    Frame();
  }
  s.ok = !s.bare.quads.empty();
}

Scene& BattleShips() {
  static Scene scene = [] {
    Scene s;
    if (!Engine()) return s;
    CreateBattleShips();
    CreateBattleShipsPutShips();
    BattleShipsPutShipsPopUp()->SetupNow();
    const Ref<TBattleShips> screen = BattleShipsScreen();
    // Both cannons fire at cells of the other side's board in turn, without hitting them, so the
    // boards stay as they are while a ball is always in the air.
    int shot = 0;
    s.keepGoing = [screen, shot]() mutable {
      for (int side = 0; side < 2; ++side) {
        const Ref<TBSCannon>& cannon = screen->PlayerCannon[static_cast<size_t>(side)];
        const Ref<TBSPlayField>& board = screen->Game->Fields[static_cast<size_t>(side)];
        if (!cannon || !board || cannon->CannonBall) continue;
        const Ref<TBSField> cell = board->At((shot * 3) % kBSRows, (shot * 7) % kBSCols);
        ++shot;
        if (cell) cannon->Fire(cell->GetMidX(), cell->GetMidY(), nullptr);
      }
    };
    Enter(s, "battleships", screen, [&] {
      // The fleet placed as the placement pop-up's Ok places it.
      if (GetCurrentScreen() && GetCurrentScreen()->isPopUp(BattleShipsPutShipsPopUp()))
        BattleShipsPutShipsPopUp()->GoOk();
      for (int i = 0; i < 40; ++i) Frame();
      screen->Game->State = TBattleShipGame::kPlayer;
      screen->Game->Moves = 3;
    });
    return s;
  }();
  return scene;
}

Scene& Marbles() {
  static Scene scene = [] {
    Scene s;
    if (!Engine()) return s;
    CreateMiniSuperKulki();
    const Ref<TMiniSuperKulki> screen = MiniSuperKulkiScreen();
    s.keepGoing = [] {};
    Enter(s, "marbles", screen, [&] {
      TSuperKulkiGame& game = *screen->Game;
      // Some forty marbles on the board, one of them picked and the pointer over another.
      for (int i = 0; i < 12 && game.CountFreeTiles().size() > 60; ++i) game.MoveMade();
      for (int i = 0; i < 30; ++i) Frame();
      Ref<TKulkiField> picked, over;
      for (const auto& row : game.Tile)
        for (const Ref<TKulkiField>& cell : row) {
          if (!cell || !cell->Kulka) continue;
          if (!picked)
            picked = cell;
          else if (!over)
            over = cell;
        }
      if (picked) game.ClickTile(picked);
      if (over) {
        Mouse::x = over->x;
        Mouse::y = over->y;
      }
    });
    return s;
  }();
  return scene;
}

Scene& Blocks() {
  static Scene scene = [] {
    Scene s;
    if (!Engine()) return s;
    CreateMiniTetris();
    const Ref<TMiniTetris> screen = MiniTetrisScreen();
    // The lower half of the well filled but for a gap a row, so no row clears; a game that ends
    // starts again the same way.
    auto fill = [screen] {
      TTetrisGame& game = *screen->Game;
      for (int r = kTetrisRows / 2; r < kTetrisRows; ++r)
        for (int c = 0; c < kTetrisCols; ++c)
          if (const Ref<TTetrisTile>& tile = game.Tile[static_cast<size_t>(r)][static_cast<size_t>(c)])
            tile->id = c == (r * 3) % kTetrisCols ? 0 : 1 + (r + c) % 6;
    };
    s.keepGoing = [screen, fill] {
      TTetrisGame& game = *screen->Game;
      bool high = false;
      for (const Ref<TTetrisTile>& tile : game.Tile[2])
        high = high || (tile && tile->id != 0);
      if (game.isStoped || high) {
        game.NewTetrisGame();
        fill();
      }
    };
    Enter(s, "blocks", screen, [&] {
      screen->Game->NewTetrisGame();
      fill();
    });
    return s;
  }();
  return scene;
}

// Each iteration is a block of the game's frames and a block of the bare loop's, so that whatever
// else the machine does weighs on both alike; the first frame of a block, which may still wait on
// the other's last, is not counted. The benchmark's time is the game's frame.
void Run(benchmark::State& state, Scene& s, const Ref<TAppScreen>& screen) {
  if (!s.ok) {
    state.SkipWithError("no window or no data folder (run under xvfb-run, build data_folder)");
    return;
  }
  MainLoop::SetCurrScreen(screen);
  SDL_Renderer* renderer = platform::DisplayRenderer();
  constexpr int kBlock = 4;
  benchclock::FrameTimes game, bare, ignored;
  int64_t batches = 0;
  const auto frame = [&] {
    s.keepGoing();
    Frame();
  };
  for (auto _ : state) {
    ignored.Time(frame);
    const int64_t before = platform::DrawBatchesFlushed();
    const double wall = game.Wall();
    for (int k = 1; k < kBlock; ++k) game.Time(frame);
    batches += platform::DrawBatchesFlushed() - before;
    state.SetIterationTime((game.Wall() - wall) / (kBlock - 1));
    platform::FlushDrawing();
    SDL_RenderSetClipRect(renderer, nullptr);
    ignored.Time([&] { s.bare.Draw(renderer); });
    for (int k = 1; k < kBlock; ++k) bare.Time([&] { s.bare.Draw(renderer); });
  }
  benchclock::ReportRatios(state, game, bare);
  state.counters["batches"] = static_cast<double>(batches) / game.Frames();
  state.counters["quads"] = static_cast<double>(s.bare.quads.size() + s.bare.other);
  game.Report(state, "");
  bare.Report(state, "bare_");
  state.SetLabel(platform::DisplayRendererName());
}

void BM_BattleShipsWithCannonballs(benchmark::State& state) {
  Scene& s = BattleShips();
  Run(state, s, BattleShipsScreen());
}

void BM_Marbles(benchmark::State& state) {
  Scene& s = Marbles();
  Run(state, s, MiniSuperKulkiScreen());
}

void BM_FallingBlocks(benchmark::State& state) {
  Scene& s = Blocks();
  Run(state, s, MiniTetrisScreen());
}

}  // namespace

BENCHMARK(BM_BattleShipsWithCannonballs)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Marbles)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FallingBlocks)->UseManualTime()->Unit(benchmark::kMillisecond);
