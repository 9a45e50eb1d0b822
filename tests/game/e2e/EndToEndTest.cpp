// The real game binary under a virtual X server with a temporary home folder: its window shows
// the logos (a screenshot that is neither black nor empty), and left Alt with F4 ends it through
// the application-end function with exit code 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

// Starts a program with an argument vector (no shell); its standard output goes to outFd and
// extraFd becomes its descriptor 3, each when one is given. 0 when it could not be started.
pid_t Spawn(const std::vector<std::string>& args, int outFd = -1, int extraFd = -1) {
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

// Runs a program to its end; its exit code (-1 when it did not end normally) and its output.
int RunTool(const std::vector<std::string>& args, std::string* output = nullptr) {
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

// Waits up to `limit` for the process to end; its exit code, or -2 when it is still running and
// -1 when it ended by a signal.
int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(50ms);
  }
  return -2;
}

bool OnPath(const std::string& program) { return RunTool({"sh", "-c", "command -v " + program}) == 0; }

class EndToEndTest : public ::testing::Test {
protected:
  void TearDown() override {
    if (game_ > 0 && WaitFor(game_, 0ms) == -2) {
      kill(game_, SIGKILL);
      waitpid(game_, nullptr, 0);
    }
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }
  // Starts the X server and the game; the id of the game's window, empty when none opened.
  std::string StartGame() {
    int fds[2];
    if (pipe(fds) != 0) return "";
    xvfb_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp"}, -1, fds[1]);
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (number.empty()) return "";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    game_ = Spawn({QT_GAME_EXECUTABLE});
    std::string window;
    for (int i = 0; i < 300 && window.empty() && game_ > 0 && WaitFor(game_, 100ms) == -2; ++i)
      RunTool({"xdotool", "search", "--pid", std::to_string(game_)}, &window);
    std::istringstream ids(window);
    std::string id;
    while (ids >> window) id = window;
    return id;
  }
  pid_t xvfb_ = 0;
  pid_t game_ = 0;
  testsupport::TempDir dir_;
};

TEST_F(EndToEndTest, TheGameShowsItsLogosAndAltF4EndsItWithZero) {
  for (const char* tool : {"Xvfb", "xdotool", "import"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  ASSERT_TRUE(std::filesystem::exists(QT_GAME_EXECUTABLE));
  ASSERT_TRUE(std::filesystem::exists(std::string(QT_GAME_DATA_FOLDER) + "/App/Graphics.ini"));

  // The server picks a free display and writes its number to its descriptor 3.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  xvfb_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp"}, -1, fds[1]);
  close(fds[1]);
  ASSERT_GT(xvfb_, 0);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(fds[0]);
  ASSERT_FALSE(number.empty()) << "the X server did not start";
  setenv("DISPLAY", (":" + number).c_str(), 1);

  // HOME and XDG_DATA_HOME are the test's private folders, which the game inherits.
  game_ = Spawn({QT_GAME_EXECUTABLE});
  ASSERT_GT(game_, 0);
  std::string window;
  for (int i = 0; i < 100 && window.empty(); ++i) {
    ASSERT_EQ(WaitFor(game_, 100ms), -2) << "the game ended before its window opened";
    RunTool({"xdotool", "search", "--pid", std::to_string(game_)}, &window);
  }
  ASSERT_FALSE(window.empty()) << "no window";
  std::istringstream ids(window);
  std::string id;
  while (ids >> window) id = window;  // the last window the search names

  // The first logo shows once the cross-fade's 1.2 s are over; a slow build may take longer to
  // get there, so the screen is looked at every half second for a while.
  const std::string shot = dir_.File("shot.png");
  int lit = 0;
  size_t size = 0;
  for (int i = 0; i < 30 && lit <= static_cast<int>(size / 100); ++i) {
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(RunTool({"import", "-window", "root", shot}), 0);
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::Pixmap frame = platform::DecodeImage(bytes, "shot.png");
    ASSERT_FALSE(frame.Empty());
    size = frame.pixels.size();
    lit = 0;
    for (uint32_t argb : frame.pixels) {
      const unsigned r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
      if (r + g + b > 60) ++lit;
    }
  }
  EXPECT_GT(lit, static_cast<int>(size / 100)) << "the screenshot is black";

  // Left Alt held while F4 is hit, sent to the game's window.
  RunTool({"xdotool", "windowfocus", "--sync", id});
  RunTool({"xdotool", "keydown", "Alt_L"});
  std::this_thread::sleep_for(200ms);
  RunTool({"xdotool", "key", "F4"});
  std::this_thread::sleep_for(200ms);
  RunTool({"xdotool", "keyup", "Alt_L"});
  const int code = WaitFor(game_, 10000ms);
  EXPECT_EQ(code, 0);
  if (code != -2) game_ = 0;
  // The application end saved the options into the private per-user folder.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "QuillmereTapestry" /
                                      "Settings.txt"));
}

// SDL's "disk" driver writes what the game plays to a file. The logos have no widget to click:
// a click on the screen skips a logo and the loading screen that follows starts its music (the
// title music its screen file names), so the file holds silence first and then music.
TEST_F(EndToEndTest, TheGamePlaysAudibleSoundAfterTheLogoIsClicked) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  const std::string raw = dir_.File("audio.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  const std::string id = StartGame();
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  ASSERT_FALSE(id.empty()) << "no window";

  // Past the cross-fade to the first logo, then a click on it, each logo in turn, until sound
  // comes out (a slow build takes longer to get there).
  bool audible = false;
  for (int i = 0; i < 20 && !audible; ++i) {
    std::this_thread::sleep_for(1000ms);
    RunTool({"xdotool", "mousemove", "--window", id, "400", "300", "click", "1"});
    std::ifstream in(raw, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int peak = 0;
    for (size_t k = 0; k + 1 < bytes.size(); k += 2) {
      const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[k]) | static_cast<uint8_t>(bytes[k + 1]) << 8);
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    audible = peak > 300;
  }
  EXPECT_TRUE(audible) << "the audio written stays silent";
}

}  // namespace
