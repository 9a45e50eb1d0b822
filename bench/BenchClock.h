#pragma once
// What the drawing benchmarks share: the drawing thread's own CPU time (the software rasteriser
// of a virtual display works in threads of its own), a block of frames timed both ways, and the
// machine's load average over the last minute, which every ratio is read against.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace benchclock {

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The one-minute load average, or -1 when it cannot be read.
inline double LoadAverage() {
  double load[1] = {-1};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The wall and thread CPU time of each frame, for the totals, the median and the spread (10th and
// 90th percentiles) that a machine shared with other work needs beside the mean.
class FrameTimes {
public:
  template <typename F>
  void Time(const F& frame) {
    const double cpuStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cpu_ += ThreadCpuSeconds() - cpuStart;
    wall_ += ms / 1e3;
    ms_.push_back(ms);
  }
  double Wall() const { return wall_; }
  double Cpu() const { return cpu_; }
  double Frames() const { return static_cast<double>(std::max<size_t>(ms_.size(), 1)); }
  double Percentile(double p) {
    if (ms_.empty()) return 0;
    std::sort(ms_.begin(), ms_.end());
    return ms_[static_cast<size_t>(p * static_cast<double>(ms_.size() - 1) + 0.5)];
  }
  void Report(benchmark::State& state, const std::string& prefix) {
    state.counters[prefix + "median_ms"] = Percentile(0.5);
    state.counters[prefix + "p10_ms"] = Percentile(0.1);
    state.counters[prefix + "p90_ms"] = Percentile(0.9);
  }

private:
  double wall_ = 0, cpu_ = 0;
  std::vector<double> ms_;
};

// A loop's frames against its bare loop's: the ratios of their mean wall and CPU times a frame,
// their means, and the load average at the end of the run.
inline void ReportRatios(benchmark::State& state, FrameTimes& screen, FrameTimes& bare) {
  state.counters["ms"] = screen.Wall() / screen.Frames() * 1e3;
  state.counters["cpu_ms"] = screen.Cpu() / screen.Frames() * 1e3;
  state.counters["bare_ms"] = bare.Wall() / bare.Frames() * 1e3;
  state.counters["bare_cpu_ms"] = bare.Cpu() / bare.Frames() * 1e3;
  if (bare.Wall() > 0) state.counters["vs_bare"] = (screen.Wall() / screen.Frames()) / (bare.Wall() / bare.Frames());
  if (bare.Cpu() > 0) state.counters["vs_bare_cpu"] = (screen.Cpu() / screen.Frames()) / (bare.Cpu() / bare.Frames());
  if (bare.Percentile(0.5) > 0) state.counters["vs_bare_median"] = screen.Percentile(0.5) / bare.Percentile(0.5);
  state.counters["load"] = LoadAverage();
}

}  // namespace benchclock
