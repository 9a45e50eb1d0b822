// Lua scripts per frame: 1,000 game objects, each running a small OnUpdate that reads the delta
// time and writes two fields of its object, as the owners' update runs them. Reports the time per
// object per frame; the peer is the same work done by a C++ step on each object, and the ratio is
// the cost of going through the script bridge.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/objects/GameObject.h"
#include "engine/core/system/DeltaTime.h"
#include "engine/presentation/components/LuaScript.h"
#include "engine/presentation/components/ScriptComponents.h"
#include "platform/Files.h"

namespace {

constexpr int kObjects = 1000;

const char* kScript =
    "n = 0\n"
    "function OnUpdate()\n"
    "  n = n + DeltaTime.TheDelta\n"
    "  GameObject.Alpha = n % 1\n"
    "  GameObject.ColorRed = GameObject.ColorRed % 255 + 1\n"
    "end\n";

// The time of one object's step in one frame, shown with its unit ("1.28us").
benchmark::Counter PerObjectFrame(const benchmark::State& state) {
  return benchmark::Counter(static_cast<double>(state.iterations()) * kObjects,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The peer's time of one frame, which the script run compares itself with.
double g_nativeSeconds = 0;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Scene {
  std::vector<Ref<TGameObject>> objects;
};

Scene& GetScene() {
  static Scene scene = [] {
    Scene s;
    InstallScriptComponents();
    EngineDeltaTime()->TheDelta = 1.0f;
    const std::string path = (std::filesystem::temp_directory_path() / "bench_scripts_OnUpdate.lua").string();
    platform::WriteFileAtomic(platform::FromUtf8(path), kScript);
    for (int i = 0; i < kObjects; ++i) {
      Ref<TGameObject> g = New<TGameObject>();
      CreateLuaScript(*g, platform::FromUtf8(path));
      StartScripts(*g);
      s.objects.push_back(g);
    }
    std::filesystem::remove(path);
    return s;
  }();
  return scene;
}

// The peer, run first: the same reads and writes in C++, through the same run-time type
// information.
void BM_NativeOnUpdate(benchmark::State& state) {
  Scene& s = GetScene();
  const FieldInfo* alpha = TGameObject::StaticClass().FindField(u"Alpha");
  const FieldInfo* red = TGameObject::StaticClass().FindField(u"ColorRed");
  const FieldInfo* delta = TDeltaTime::StaticClass().FindField(u"TheDelta");
  std::vector<float> n(s.objects.size(), 0.0f);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (size_t i = 0; i < s.objects.size(); ++i) {
      TGameObject* g = s.objects[i].Get();
      n[i] += delta->Get(EngineDeltaTime().Get()).AsFloat();
      alpha->Set(g, platform::Value(n[i] - static_cast<float>(static_cast<int>(n[i]))));
      red->Set(g, platform::Value(red->Get(g).AsInt() % 255 + 1));
    }
    benchmark::DoNotOptimize(n.data());
  }
  g_nativeSeconds = Seconds(start) / static_cast<double>(state.iterations());
  state.counters["per_object_frame"] = PerObjectFrame(state);
}
BENCHMARK(BM_NativeOnUpdate)->Unit(benchmark::kMillisecond);

// The script bridge, against the peer's time of the same run.
void BM_LuaOnUpdate(benchmark::State& state) {
  Scene& s = GetScene();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (const Ref<TGameObject>& g : s.objects) UpdateScripts(*g);
  const double seconds = Seconds(start) / static_cast<double>(state.iterations());
  state.counters["per_object_frame"] = PerObjectFrame(state);
  if (g_nativeSeconds > 0) state.counters["vs_native"] = seconds / g_nativeSeconds;
}
BENCHMARK(BM_LuaOnUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
