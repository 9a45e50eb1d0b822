// Block-file throughput: parsing and writing a generated 10 MB text shaped like a screen file
// (nested object blocks with typed entries, components, fields and key lists).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/datafiles/BlockFile.h"

namespace {

String ScreenText(size_t targetBytes) {
  std::string s = "Data{\n\tType = 1\n\tFlags = 0, 0, 1\n\tMusic = \"[BDIR]Music/Title.ogg\"\n}\n";
  for (int i = 0; s.size() < targetBytes; ++i) {
    const std::string n = std::to_string(i);
    s += "Object{\n\tType = " + std::to_string(i % 40) + "\n\tBase = \"Button" + n + "\"\n";
    s += "\tLayers = 2, 3\n\tBlend = 3\n\tState = 1\n\tFlags = 1, 0, 0, 1\n";
    s += "\tPos = " + n + ".5000000, 240.000000\n\tScale = 1.00000000, 1.00000000\n\tisVisible = TRUE\n";
    s += "\tCollider{\n\t\tShape = 4, 0.000000000, 0.000000000, 128.000000, 64.0000000\n\t}\n";
    s += "\tAnimator{\n\t\tAnim{\n\t\t\tName = \"Show\"\n\t\t\tTime = 400\n";
    s += "\t\t\tTrack = \"0,0,0.5,1,0\", \"1,0,1,1,0\"\n\t\t}\n\t}\n";
    s += "\tFields{\n\t\tCaption = \"Start the game, please\"\n\t\tTarget = " + n + "\n\t}\n";
    s += "\tVars{\n\t\tVar = \"Alpha\", 0.0500000007, 0.0500000007, 1\n\t}\n}\n";
  }
  return String(s.begin(), s.end());
}

const String& Text() {
  static const String text = ScreenText(10u << 20);
  return text;
}

void BM_ParseScreenFile(benchmark::State& state) {
  const String& text = Text();
  for (auto _ : state) {
    Ref<TBlockFile> root = ParseBlockText(text, u"bench.AppScreen");
    benchmark::DoNotOptimize(root.Get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseScreenFile)->Unit(benchmark::kMillisecond);

void BM_WriteScreenFile(benchmark::State& state) {
  Ref<TBlockFile> root = ParseBlockText(Text(), u"bench.AppScreen");
  size_t bytes = 0;
  for (auto _ : state) {
    String written = BlockFileText(*root);
    bytes = written.size();
    benchmark::DoNotOptimize(written.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteScreenFile)->Unit(benchmark::kMillisecond);

}  // namespace
