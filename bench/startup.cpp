// The game's start-up end to end with the built data folder on the headless display: time to
// the first presented frame, time until every loader queue is empty, and the peak memory.
// The start-up runs once per process (its globals and singletons), so each iteration forks a
// child that runs it and reports its moments through a pipe.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "game/shell/GameStartup.h"
#include "platform/Display.h"

namespace {

// A child that has not finished loading by then is reported as a failure, not waited for.
constexpr int64_t kChildLimitNs = 120'000'000'000;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What one child reports: the moments (steady clock, shared by parent and child) after the first
// frame was presented and when the loader had nothing left; 0 for one that never came.
struct ChildTimes {
  int64_t firstPresent = 0;
  int64_t loaded = 0;
};

bool LoaderEmpty() {
  return Loader::Screens().empty() && Loader::PopUps().empty() && Loader::Assets().empty() &&
         Loader::Functions().empty();
}

void WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0) return;
    p += n;
    size -= static_cast<size_t>(n);
  }
}

// The child: the real start-up with an update function that watches the frames. The update
// functions of the second frame run after the first frame's present; the loader queues are filled
// during the engine's start-up and emptied by the loading screen's updates.
[[noreturn]] void RunChild(int fd, const std::string& userDir, const std::string& buildDir, int64_t started) {
  setenv("HOME", userDir.c_str(), 1);
  setenv("XDG_DATA_HOME", userDir.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (chdir(buildDir.c_str()) != 0) _exit(3);
  platform::SetHeadlessDisplay(true);

  static ChildTimes times;
  static int frames = 0;
  static int fdOut = fd;
  static int64_t limit = started + kChildLimitNs;
  AddUpdateFunction([] {
    ++frames;
    const int64_t now = NowNs();
    if (frames == 2) times.firstPresent = now;
    if (frames >= 2 && times.loaded == 0 && LoaderEmpty()) times.loaded = now;
    if ((times.firstPresent != 0 && times.loaded != 0) || now > limit) {
      WriteAll(fdOut, &times, sizeof times);
      close(fdOut);
      _exit(0);
    }
  });
  AppInit();
  _exit(4);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t mid = v.size() / 2;
  return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

void BM_StartUp(benchmark::State& state) {
  const std::string buildDir = QT_BINARY_DIR;
  if (!std::filesystem::is_directory(buildDir + "/DataFolder")) {
    state.SkipWithError("no DataFolder in the build folder (build the data_folder target)");
    return;
  }
  std::vector<double> firstPresentMs, loadedMs;
  long peakKb = 0;
  for (auto _ : state) {
    std::string userDir = (std::filesystem::temp_directory_path() / "qt-bench-startup-XXXXXX").string();
    if (!mkdtemp(userDir.data())) {
      state.SkipWithError("no temporary user folder");
      break;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    const int64_t started = NowNs();
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      RunChild(fds[1], userDir, buildDir, started);
    }
    close(fds[1]);
    ChildTimes times;
    size_t got = 0;
    while (pid > 0 && got < sizeof times) {
      const ssize_t n = read(fds[0], reinterpret_cast<char*>(&times) + got, sizeof times - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    const bool waited = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
    std::error_code ignored;
    std::filesystem::remove_all(userDir, ignored);
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || got != sizeof times ||
        times.firstPresent == 0 || times.loaded == 0) {
      state.SkipWithError("the start-up did not reach a loaded game");
      break;
    }
    firstPresentMs.push_back(static_cast<double>(times.firstPresent - started) / 1e6);
    loadedMs.push_back(static_cast<double>(times.loaded - started) / 1e6);
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  state.counters["first_frame_ms"] = Median(firstPresentMs);
  state.counters["loaded_ms"] = Median(loadedMs);
  state.counters["peak_rss_kb"] = static_cast<double>(peakKb);
}

}  // namespace

BENCHMARK(BM_StartUp)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
