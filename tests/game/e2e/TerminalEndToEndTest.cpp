// The game and the terminal it was started from. The terminal is closed while a player plays:
// the game runs as the leader of the terminal's session, as a shell in a terminal's window does,
// so the closed terminal sends it the hang-up itself. The game saves what only its end saves (an
// option switched on the options pop-up, which the pop-up's Back would save) and ends with exit
// code 0. And the game's standard error piped into a program that has ended (the `tee` of a
// closed terminal): the warning the game writes there fails as a write and ends nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// A pseudo-terminal: the test holds the near end, as a terminal's window does, and reads all
// that is written to it; the game is started on the far end. Closing the near end is closing the
// terminal's window.
class Terminal {
public:
  Terminal() {
    near_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (near_ < 0 || grantpt(near_) != 0 || unlockpt(near_) != 0) return;
    if (const char* far = ptsname(near_)) far_ = far;
    reader_ = std::thread([this] { Read(); });
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() { Close(); }

  const std::string& FarEnd() const { return far_; }
  // Closes the window: the terminal hangs up.
  void Close() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (near_ >= 0) close(near_);
    near_ = -1;
  }
  std::string Said() {
    std::lock_guard<std::mutex> lock(mutex_);
    return said_;
  }

private:
  // A terminal shows what it is sent at once; a full one would hold up the program writing to it.
  void Read() {
    while (!stop_) {
      pollfd p{near_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) continue;
      char buf[512];
      const ssize_t n = read(near_, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      said_.append(buf, static_cast<size_t>(n));
    }
  }

  int near_ = -1;
  std::string far_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string said_;
};

class TerminalEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    user_ = UserFolder();
    failedShot_ = "terminal";
    fs::remove_all(user_);
    fs::create_directories(user_);
    SavePlayer("72-117-103-111", "Hugo");
    SaveSettings();
  }

  fs::path user_;
};

TEST_F(TerminalEndToEndTest, ClosingTheTerminalSavesAndEndsTheGameWithZero) {
  Terminal terminal;
  ASSERT_FALSE(terminal.FarEnd().empty()) << "no pseudo-terminal";
  terminal_ = terminal.FarEnd();
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return Green(kTitlePlay); })) << terminal.Said();
  ASSERT_NO_FATAL_FAILURE(OpenTheOptions());
  ASSERT_TRUE(Green(kOptionsMusicBox)) << "music on to begin with";
  ClickAt(kOptionsMusicBox);
  ASSERT_TRUE(Until([this] { return OptionsPanelShows() && !Green(kOptionsMusicBox); }, 20s))
      << "the music box did not take the click";
  ASSERT_NE(ReadAll(user_ / "Settings.txt").find("MusicOn = 1\n"), std::string::npos) << "saved before the end";

  const std::string said = terminal.Said();
  terminal.Close();
  EXPECT_EQ(WaitForGame(20s), 0) << "the game printed:\n" << said;
  const std::string saved = ReadAll(user_ / "Settings.txt");
  EXPECT_NE(saved.find("MusicOn = 0\n"), std::string::npos) << saved;
}

// Full screen asked for with left Alt and Enter where no window manager grants it: the game writes
// its warning to standard error and shows it in its message box. Enter answers the box, and the
// keys go to the game's window again: left Alt with F4 ends the game with exit code 0.
TEST_F(TerminalEndToEndTest, AWarningWrittenToAPipeWhoseReaderHasEndedEndsNothing) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  close(fds[0]);
  errorFd_ = fds[1];
  StartGame(testsupport::GameExecutable());
  close(fds[1]);
  errorFd_ = -1;
  ASSERT_FALSE(HasFatalFailure());
  Pause(1500ms);  // the first logo fades in
  KeyByTheClock("Alt_L+Return");
  unsigned long box = 0;
  e2e::PollUntil([&] { return (box = WaitForWindowNamed("Warning", 0ms)) != 0 || !GameRunning(); }, 20s);
  ASSERT_NE(box, 0u) << "no warning; the game "
                     << (GameRunning() ? "runs on" : "has ended, exit code " + std::to_string(ended_));
  Keep(Shot(true), "warning-box.png");
  KeyByTheClock("Return");
  ASSERT_TRUE(e2e::PollUntil([] { return WaitForWindowNamed("Warning", 0ms) == 0; }, 10s)) << "the box stayed";
  EXPECT_TRUE(GameRunning());
  Key("Alt_L+F4");
  EXPECT_EQ(WaitForGame(15s), 0);
}

}  // namespace
