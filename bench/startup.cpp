// The game's start-up end to end with the built data folder on the headless display: time to
// the first presented frame, time until every loader queue is empty, and the peak memory; and,
// with the logos skipped, the time to the title's first frame and the peak memory there.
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

#include "BuildFolder.h"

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
  int64_t titlePresent = 0;  // after the title's first frame was presented (title runs only)
  long titlePeakKb = 0;      // the peak memory then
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
// With toTitle the logos are skipped (the loading screen replaces them on the first update, as
// clicking through them would) and the child runs on to the title's first presented frame.
[[noreturn]] void RunChild(int fd, const std::string& userDir, const std::string& buildDir, int64_t started,
                           bool toTitle) {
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
  static bool title = toTitle;
  static int titleFrame = 0;  // the update in which the title was first current
  AddUpdateFunction([] {
    ++frames;
    const int64_t now = NowNs();
    if (frames == 1 && title) ChangeScreenInstantly(FindScreenByName(u"LoadingScreen"));
    if (frames == 2) times.firstPresent = now;
    if (frames >= 2 && times.loaded == 0 && LoaderEmpty()) times.loaded = now;
    if (title && titleFrame == 0 && GetCurrentScreenName() == u"Title") titleFrame = frames;
    if (title && titleFrame != 0 && frames == titleFrame + 1) {
      times.titlePresent = now;
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      times.titlePeakKb = usage.ru_maxrss;
    }
    const bool done = times.firstPresent != 0 && times.loaded != 0 && (!title || times.titlePresent != 0);
    if (done || now > limit) {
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

// One start-up in a child process; false (with the state's error) when it failed.
bool RunOnce(benchmark::State& state, bool toTitle, int64_t& started, ChildTimes& times, long& peakKb) {
  const std::string buildDir = BuildFolder();
  std::string userDir = (std::filesystem::temp_directory_path() / "qt-bench-startup-XXXXXX").string();
  if (!mkdtemp(userDir.data())) {
    state.SkipWithError("no temporary user folder");
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    state.SkipWithError("no pipe");
    return false;
  }
  started = NowNs();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    RunChild(fds[1], userDir, buildDir, started, toTitle);
  }
  close(fds[1]);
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
  if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || got != sizeof times || times.firstPresent == 0 ||
      times.loaded == 0 || (toTitle && times.titlePresent == 0)) {
    state.SkipWithError(toTitle ? "the start-up did not reach the title" : "the start-up did not reach a loaded game");
    return false;
  }
  peakKb = usage.ru_maxrss;
  return true;
}

void BM_StartUp(benchmark::State& state) {
  if (!std::filesystem::is_directory(BuildFolder() + "/DataFolder")) {
    state.SkipWithError("no DataFolder in the build folder (build the data_folder target)");
    return;
  }
  std::vector<double> firstPresentMs, loadedMs;
  long peakKb = 0;
  for (auto _ : state) {
    int64_t started = 0;
    ChildTimes times;
    long childPeakKb = 0;
    if (!RunOnce(state, false, started, times, childPeakKb)) break;
    firstPresentMs.push_back(static_cast<double>(times.firstPresent - started) / 1e6);
    loadedMs.push_back(static_cast<double>(times.loaded - started) / 1e6);
    peakKb = std::max(peakKb, childPeakKb);
  }
  state.counters["first_frame_ms"] = Median(firstPresentMs);
  state.counters["loaded_ms"] = Median(loadedMs);
  state.counters["peak_rss_kb"] = static_cast<double>(peakKb);
}

BENCHMARK(BM_StartUp)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the process start to the first frame and to the title's first frame, the logos skipped,
// with the whole data folder; the peak memory when the title is first on screen.
void BM_StartUpToTitle(benchmark::State& state) {
  if (!std::filesystem::is_directory(BuildFolder() + "/DataFolder")) {
    state.SkipWithError("no DataFolder in the build folder (build the data_folder target)");
    return;
  }
  std::vector<double> firstPresentMs, titleMs;
  long titlePeakKb = 0;
  for (auto _ : state) {
    int64_t started = 0;
    ChildTimes times;
    long peakKb = 0;
    if (!RunOnce(state, true, started, times, peakKb)) break;
    firstPresentMs.push_back(static_cast<double>(times.firstPresent - started) / 1e6);
    titleMs.push_back(static_cast<double>(times.titlePresent - started) / 1e6);
    titlePeakKb = std::max(titlePeakKb, times.titlePeakKb);
  }
  state.counters["first_frame_ms"] = Median(firstPresentMs);
  state.counters["title_first_frame_ms"] = Median(titleMs);
  state.counters["peak_rss_kb_at_title"] = static_cast<double>(titlePeakKb);
}

BENCHMARK(BM_StartUpToTitle)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
