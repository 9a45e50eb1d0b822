// The mosaic board: loading a 25 x 25 four-colour level with its clues (against parsing the same
// file's text alone), and one board update with a line held across the whole board.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/system/Mouse.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezTile.h"
#include "platform/Random.h"

namespace {

// Builds the text on first use and returns the same string afterwards. The fixed seed comes before
// the first Rand, so the tile values repeat from run to run and timings stay comparable.
const String& LevelText() {
  static const String text = [] {
    platform::SeedRnd(11);
    std::string s =
        "Data{\n\tColors = \"1 2 3 4\"\n\tSize = 2\n\tNumberSize = 1\n\tDims = 25, 25\n\tScore = 0\n"
        "\tMistakes = 0, 5\n\tPosition = 400, 200\n\tSecondsForStars = 0\n\tTime = 0, 0\n\tStarsLost = 0\n}\nRows{\n";
    for (int r = 0; r < 25; ++r) {
      s += "\tRow";
      s += std::to_string(r);
      s += " = \"";
      for (int c = 0; c < 25; ++c) {
        if (c) s += ' ';
        s += std::to_string(platform::Rand(0, 4));
      }
      s += "\"\n";
    }
    s += "}\n";
    // Widening char by char is enough here because the generated text is pure ASCII.
    return String(s.begin(), s.end());
  }();
  return text;
}

// Sets up by hand the colours, sizes and picture tables, without reading any file. The caller must
// Free the result.
Ref<TDurezezLogic> BenchLogic() {
  Ref<TDurezezLogic> logic = New<TDurezezLogic>();
  for (int k = 0; k < 4; ++k) {
    Ref<TRGB> c = New<TRGB>();
    // Gives four distinct colours: k = 0 passes 60 * 0 = 0 and 200, k = 3 passes 180 and 80.
    c->SetData(60 * k, 200 - 40 * k, 90, 1, 1, k);
    logic->RGBS.push_back(c);
  }
  logic->TileSize = {10, 15, 20, 30, 40, 50, 60};
  logic->isLoaded = 1;
  // One set of seven image slots, as many as TileSize has entries; no picture is loaded into them.
  for (auto* sets : {&logic->TileImg, &logic->DotImg, &logic->XImg, &logic->EmptyImg})
    sets->assign(1, std::vector<Ref<TAppImage>>(7));
  // The innermost 26 slots take indexes 0 to 25, and 25 is the side of the board.
  logic->NumberImg.assign(2, std::vector<DurezezSettings::ImageSets>(
                                 1, DurezezSettings::ImageSets(6, std::vector<Ref<TAppImage>>(26))));
  return logic;
}

void BM_ParseLevelText(benchmark::State& state) {
  for (auto _ : state) {
    Ref<TBlockFile> root = ParseBlockText(LevelText(), u"bench.ml");
    benchmark::DoNotOptimize(root.Get());
  }
}
BENCHMARK(BM_ParseLevelText)->Unit(benchmark::kMicrosecond);

void BM_LoadLevelWithClues(benchmark::State& state) {
  Ref<TDurezezLogic> logic = BenchLogic();
  for (auto _ : state) {
    Ref<TDurezezLevel> level = LoadDurezezLevelFromBlock(ParseBlockText(LevelText(), u"bench.ml"), u"bench.ml");
    logic->SetLevel(level);
    benchmark::DoNotOptimize(level.Get());
    state.PauseTiming();
    // The level is detached from the logic before it is freed, and the pause keeps this teardown
    // out of the measured time.
    logic->SetLevel(nullptr);
    level->Free();
    state.ResumeTiming();
  }
  logic->Free();
  SetCurrentDurezezLogic(nullptr);
  SetCurrentDurezezLevel(nullptr);
}
BENCHMARK(BM_LoadLevelWithClues)->Unit(benchmark::kMicrosecond);

void BM_BoardUpdateWithHeldLine(benchmark::State& state) {
  Ref<TDurezezLogic> logic = BenchLogic();
  Ref<TDurezezLevel> level = LoadDurezezLevelFromBlock(ParseBlockText(LevelText(), u"bench.ml"), u"bench.ml");
  logic->SetLevel(level);
  Ref<TDurezezTile> start = level->TileAt(0, 12, 0);
  Mouse::x = start->GetX() + 5;
  Mouse::y = start->GetY() + 5;
  // Stays down through every update below, so the hold is never released while timing.
  Mouse::down[1] = 1;
  logic->Update();  // the hold begins on the first tile
  Mouse::x = 1900;  // and reaches across the row
  // The first pass stretches the line; later ones repeat the update with the mouse still.
  for (auto _ : state) logic->Update();
  // 25 is one tile per column, so a shorter line reports an error.
  if (logic->HoldedList.Count() != 25) state.SkipWithError("the held line does not cross the board");
  // Mouse state is global, so a button left down would carry over into later benchmarks.
  Mouse::ResetState();
  logic->SetLevel(nullptr);
  level->Free();
  logic->Free();
  SetCurrentDurezezLogic(nullptr);
  SetCurrentDurezezLevel(nullptr);
}
BENCHMARK(BM_BoardUpdateWithHeldLine)->Unit(benchmark::kMicrosecond);

}  // namespace
