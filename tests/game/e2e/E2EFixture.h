#pragma once
// What the end-to-end tests share (POSIX only): programs started with an argument vector (no
// shell), and a fixture that starts a virtual X server and the game under it, and ends both.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace e2e {

using namespace std::chrono_literals;

// Starts a program with an argument vector (no shell); its standard output goes to outFd, its
// standard error to errFd and extraFd becomes its descriptor 3, each when one is given. 0 when it
// could not be started.
inline pid_t Spawn(const std::vector<std::string>& args, int outFd = -1, int extraFd = -1, int errFd = -1) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
  if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

// Runs a program to its end; its exit code (-1 when it did not end normally) and its output.
inline int RunTool(const std::vector<std::string>& args, std::string* output = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = Spawn(args, fds[1]);
  close(fds[1]);
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  if (pid == 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits up to `limit` for the process to end (it is looked at once at least); its exit code, or
// -2 when it is still running and -1 when it ended by a signal.
inline int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() >= until) return -2;
    std::this_thread::sleep_for(50ms);
  }
}

inline bool OnPath(const std::string& program) { return RunTool({"sh", "-c", "command -v " + program}) == 0; }

class E2EFixture : public ::testing::Test {
protected:
  void TearDown() override {
    if (GameRunning()) {
      kill(game_, SIGKILL);
      waitpid(game_, nullptr, 0);
    }
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }

  // Starts the X server and then the game at `executable`, and waits for the game's window; its
  // id goes to window_. A fatal failure when either does not come up (callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE). HOME and XDG_DATA_HOME are the test's private folders, which the
  // game inherits.
  void StartGame(const std::string& executable) {
    // The server picks a free display and writes its number to its descriptor 3.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp"}, -1, fds[1]);
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    ASSERT_GT(xvfb_, 0);
    ASSERT_FALSE(number.empty()) << "the X server did not start";
    setenv("DISPLAY", (":" + number).c_str(), 1);

    // What the game prints is kept, so a start that goes wrong says why.
    const std::string log = dir_.File("game.log");
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    game_ = Spawn({executable}, logFd, -1, logFd);
    if (logFd >= 0) close(logFd);
    ASSERT_GT(game_, 0);
    std::string window;
    for (int i = 0; i < 300 && window.empty(); ++i) {
      ASSERT_EQ(WaitForGame(100ms), -2) << "the game ended before its window opened:\n" << dir_.Read("game.log");
      RunTool({"xdotool", "search", "--pid", std::to_string(game_)}, &window);
    }
    ASSERT_FALSE(window.empty()) << "no window; the game printed:\n" << dir_.Read("game.log");
    std::istringstream ids(window);
    while (ids >> window) window_ = window;  // the last window the search names
  }

  // Waits up to `limit` for the game to end, as WaitFor; once it has ended, it is forgotten.
  int WaitForGame(std::chrono::milliseconds limit) {
    if (game_ <= 0) return -1;
    const int code = WaitFor(game_, limit);
    if (code != -2) game_ = 0;
    return code;
  }
  bool GameRunning() { return WaitForGame(0ms) == -2; }

  pid_t xvfb_ = 0;
  pid_t game_ = 0;
  std::string window_;
  testsupport::TempDir dir_;
};

}  // namespace e2e
