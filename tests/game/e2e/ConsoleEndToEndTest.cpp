// The real game with "console.txt" in its working folder, under a virtual X server: the key left
// of 1 opens the console, a typed command line runs on Enter, and its answer (an error line in the
// error colour) shows in the panel.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ImageDecode.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

pid_t Start(const std::vector<std::string>& args, int outFd = -1, int extraFd = -1) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

int RunProgram(const std::vector<std::string>& args, std::string* output = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = Start(args, fds[1]);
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

bool StillRunning(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// A key held for longer than a frame, so the game's per-frame poll sees it.
void HoldKey(const std::string& key) {
  RunProgram({"xdotool", "keydown", key});
  std::this_thread::sleep_for(80ms);
  RunProgram({"xdotool", "keyup", key});
  std::this_thread::sleep_for(60ms);
}

// Pixels of the upper half of a screenshot: grey panel, blue input text, red error text.
struct Counts {
  int grey = 0, blue = 0, red = 0, all = 0;
};

Counts Look(const std::string& shot) {
  EXPECT_EQ(RunProgram({"import", "-window", "root", shot}), 0);
  std::ifstream in(shot, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  platform::Pixmap frame = platform::DecodeImage(bytes, "shot.png");
  Counts c;
  if (frame.Empty()) return c;
  for (int y = 0; y < frame.height / 2; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const uint32_t argb = frame.pixels[static_cast<size_t>(y) * frame.width + x];
      const int r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
      ++c.all;
      if (std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 100 && r < 210) ++c.grey;
      if (b > 170 && r < 90 && g < 90) ++c.blue;
      if (r > 100 && g < 70 && b < 70) ++c.red;
    }
  }
  return c;
}

class ConsoleEndToEndTest : public ::testing::Test {
protected:
  void TearDown() override {
    for (pid_t* pid : {&game_, &xvfb_}) {
      if (*pid <= 0) continue;
      kill(*pid, pid == &game_ ? SIGKILL : SIGTERM);
      waitpid(*pid, nullptr, 0);
    }
  }
  pid_t xvfb_ = 0;
  pid_t game_ = 0;
  testsupport::TempDir dir_;
};

TEST_F(ConsoleEndToEndTest, TheConsoleKeyOpensItAndATypedCommandShowsItsAnswer) {
  for (const char* tool : {"Xvfb", "xdotool", "import"})
    if (RunProgram({"sh", "-c", std::string("command -v ") + tool}) != 0) GTEST_SKIP() << tool << " is not installed";
  ASSERT_TRUE(fs::exists(QT_GAME_EXECUTABLE));

  // The game's working folder is its executable's: a copy of it with the data folder beside it
  // and the console switch, so the shared build folder is left as it is.
  const fs::path game = dir_.Path() / "QuillmereTapestry";
  fs::copy_file(QT_GAME_EXECUTABLE, game);
  fs::create_directory_symlink(QT_GAME_DATA_FOLDER, dir_.Path() / "DataFolder");
  dir_.Write("console.txt", "");

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  xvfb_ = Start({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp"}, -1, fds[1]);
  close(fds[1]);
  ASSERT_GT(xvfb_, 0);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(fds[0]);
  ASSERT_FALSE(number.empty()) << "the X server did not start";
  setenv("DISPLAY", (":" + number).c_str(), 1);

  game_ = Start({game.string()});
  ASSERT_GT(game_, 0);
  std::string window;
  for (int i = 0; i < 100 && window.empty(); ++i) {
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(StillRunning(game_)) << "the game ended before its window opened";
    RunProgram({"xdotool", "search", "--pid", std::to_string(game_)}, &window);
  }
  ASSERT_FALSE(window.empty()) << "no window";
  std::istringstream ids(window);
  std::string id;
  while (ids >> window) id = window;
  std::this_thread::sleep_for(1000ms);  // the frame loop is running
  RunProgram({"xdotool", "windowfocus", "--sync", id});

  // Each step waits for the frame that shows it: a slow frame (the loader's) takes every key
  // pressed during it at once, and the console's key forgets what was typed with it.
  const Counts closed = Look(dir_.File("closed.png"));
  const auto waitFor = [&](const char* shot, auto shown) {
    Counts c;
    for (int i = 0; i < 20; ++i) {
      c = Look(dir_.File(shot));
      if (shown(c)) break;
      std::this_thread::sleep_for(200ms);
    }
    return c;
  };
  HoldKey("grave");
  const Counts open = waitFor("open.png", [&](const Counts& c) { return c.grey > closed.grey + c.all / 2; });
  for (const char* key : {"h", "e", "l", "l", "o"}) HoldKey(key);
  const Counts typed = waitFor("typed.png", [](const Counts& c) { return c.blue > 10; });
  HoldKey("Return");
  const Counts answered = waitFor("answered.png", [&](const Counts& c) { return c.red > typed.red + 10; });
  ASSERT_TRUE(StillRunning(game_));
  // QT_E2E_SHOTS names a folder to keep the screenshots in, for looking at them.
  if (const char* keep = std::getenv("QT_E2E_SHOTS"))
    for (const char* shot : {"closed.png", "open.png", "typed.png", "answered.png"})
      fs::copy_file(dir_.File(shot), fs::path(keep) / shot, fs::copy_options::overwrite_existing);

  // The half-screen grey panel is open, the typed line shows in blue, and after Enter the answer
  // "ERROR: Unknown command "hello" !" adds text in the error colour.
  EXPECT_GT(open.grey, closed.grey + open.all / 2) << "no console panel";
  EXPECT_GT(typed.blue, 10) << "no typed line";
  EXPECT_GT(answered.red, typed.red + 10) << "no error line";
}

}  // namespace
