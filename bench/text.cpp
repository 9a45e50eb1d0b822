// Number-to-text and text-to-number conversions, which every data file goes through.
#include <benchmark/benchmark.h>

#include "platform/String.h"

static void BM_FloatToString(benchmark::State& state) {
  float v = 0.1234f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::FloatToString(v));
    v += 1.5f;
  }
}
BENCHMARK(BM_FloatToString);

static void BM_ToInt(benchmark::State& state) {
  const String text = u"  -$7FFF1234";
  for (auto _ : state) benchmark::DoNotOptimize(platform::ToInt(text));
}
BENCHMARK(BM_ToInt);
