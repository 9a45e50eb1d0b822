#pragma once
// What the end-to-end tests share (POSIX only): programs started with an argument vector (no
// shell), screenshots read straight from the X server, and a fixture that starts a virtual X
// server and the game under it, and ends both.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Pixmap.h"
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

// Looks every `period` until `shows` holds, for `limit` at most (at least once); whether it held.
// The limits are generous: a loaded machine runs the game's frames slowly.
inline bool PollUntil(const std::function<bool()>& shows, std::chrono::milliseconds limit,
                      std::chrono::milliseconds period = 100ms) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (shows()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(period);
  }
}

// Screenshots taken as "import" takes them (the server's picture of a window, or of the whole
// screen), but in a few milliseconds instead of a second: libX11 is opened at run time, so the
// tests need no X development files to link. The test asks the server only for pictures.
class XScreenshots {
public:
  XScreenshots() = default;
  XScreenshots(const XScreenshots&) = delete;
  XScreenshots& operator=(const XScreenshots&) = delete;
  ~XScreenshots() { Close(); }

  // Connects to the display named; whether it could.
  bool Open(const std::string& display) {
    Close();
    if (!Load()) return false;
    display_ = open_(display.c_str());
    return display_ != nullptr;
  }
  void Close() {
    if (display_) close_(display_);
    display_ = nullptr;
  }
  // The window's picture as it is now (0: the whole screen); empty when there is no such
  // window (the game has ended, say).
  platform::Pixmap Take(unsigned long window = 0) {
    platform::Pixmap shot;
    if (!display_) return shot;
    const Window w = window ? window : DefaultRootWindow(display_);
    XWindowAttributes attrs;
    if (!getAttributes_(display_, w, &attrs) || attrs.map_state != IsViewable) return shot;
    XImage* image = getImage_(display_, w, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
    if (!image) return shot;
    shot = platform::Pixmap(image->width, image->height);
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) {
        uint32_t rgb;
        if (direct) {
          rgb = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line)[x];
        } else {
          const unsigned long p = XGetPixel(image, x, y);
          rgb = platform::Argb(0, Scale(p, image->red_mask), Scale(p, image->green_mask), Scale(p, image->blue_mask));
        }
        shot.At(x, y) = 0xFF000000u | (rgb & 0xFFFFFFu);
      }
    XDestroyImage(image);
    return shot;
  }

private:
  // A channel of a pixel, from its mask, as 0..255.
  static unsigned Scale(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<unsigned>((pixel & mask) >> shift) * 255u / static_cast<unsigned>(max);
  }
  // A window that went away between the look and the picture is no reason to end the test.
  static int IgnoreError(Display*, XErrorEvent*) { return 0; }

  bool Load() {
    if (open_) return true;
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    open_ = reinterpret_cast<decltype(open_)>(dlsym(lib, "XOpenDisplay"));
    close_ = reinterpret_cast<decltype(close_)>(dlsym(lib, "XCloseDisplay"));
    getAttributes_ = reinterpret_cast<decltype(getAttributes_)>(dlsym(lib, "XGetWindowAttributes"));
    getImage_ = reinterpret_cast<decltype(getImage_)>(dlsym(lib, "XGetImage"));
    const auto setHandler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(lib, "XSetErrorHandler"));
    if (!open_ || !close_ || !getAttributes_ || !getImage_ || !setHandler) {
      open_ = nullptr;
      return false;
    }
    setHandler(IgnoreError);
    return true;
  }

  Display* (*open_)(const char*) = nullptr;
  int (*close_)(Display*) = nullptr;
  Status (*getAttributes_)(Display*, Window, XWindowAttributes*) = nullptr;
  XImage* (*getImage_)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
  Display* display_ = nullptr;
};

// Writes the picture as a PNG file; whether it could.
inline bool SavePng(const platform::Pixmap& shot, const std::string& file) {
  if (shot.Empty()) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(shot.width);
  image.height = static_cast<png_uint_32>(shot.height);
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words, least significant byte first
  const bool ok = png_image_write_to_file(&image, file.c_str(), 0, shot.pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

class E2EFixture : public ::testing::Test {
protected:
  void TearDown() override {
    if (GameRunning()) {
      kill(game_, SIGKILL);
      waitpid(game_, nullptr, 0);
    }
    if (!noLauncher_.empty()) unlink(noLauncher_.c_str());
    noLauncher_.clear();
    shots_.Close();
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }

  // Starts the X server and then the game at `executable`, and waits for the game's window; its
  // id goes to window_. A fatal failure when either does not come up (callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE). HOME and XDG_DATA_HOME are the test's private folders, which the
  // game inherits.
  // `screen` is the X server's screen, "<width>x<height>x<depth>". The server of an earlier game
  // of the test, once that game has ended, serves the next one when its screen is the same.
  void StartGame(const std::string& executable, const std::string& screen = "1280x720x24") {
    ASSERT_FALSE(GameRunning()) << "a game is running already";
    if (xvfb_ <= 0 || screen != screen_) {
      ASSERT_NO_FATAL_FAILURE(StartServer(screen));
    }

    // The more-games panel stays off unless the test asks for it: it runs before the game.
    const std::string folder = executable.substr(0, executable.rfind('/') + 1);
    if (!withLauncher_ && access((folder + "NoLauncher.txt").c_str(), F_OK) != 0) {
      noLauncher_ = folder + "NoLauncher.txt";
      close(open(noLauncher_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    }

    // What the game prints is kept, so a start that goes wrong says why.
    const std::string log = dir_.File("game.log");
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    game_ = Spawn({executable}, logFd, -1, logFd);
    if (logFd >= 0) close(logFd);
    ASSERT_GT(game_, 0);
    std::string window;
    window_.clear();
    for (int i = 0; i < 300 && window.empty(); ++i) {
      ASSERT_EQ(WaitForGame(100ms), -2) << "the game ended before its window opened:\n" << dir_.Read("game.log");
      RunTool({"xdotool", "search", "--pid", std::to_string(game_)}, &window);
    }
    ASSERT_FALSE(window.empty()) << "no window; the game printed:\n" << dir_.Read("game.log");
    std::istringstream ids(window);
    while (ids >> window) window_ = window;  // the last window the search names
  }

  void StartServer(const std::string& screen) {
    shots_.Close();
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
      xvfb_ = 0;
    }
    // The server picks a free display and writes its number to its descriptor 3.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // No auto-repeat: on a busy machine a key held a little long would otherwise type twice.
    xvfb_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-r"}, -1, fds[1]);
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    ASSERT_GT(xvfb_, 0);
    ASSERT_FALSE(number.empty()) << "the X server did not start";
    screen_ = screen;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    ASSERT_TRUE(shots_.Open(":" + number)) << "no connection to the X server for screenshots";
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
  // The game's window as it is now (`whole`: the whole screen); empty when it could not be taken.
  platform::Pixmap Shot(bool whole = false) { return shots_.Take(whole || window_.empty() ? 0 : std::stoul(window_)); }

  std::string window_;
  std::string screen_;  // of the running X server
  bool withLauncher_ = false;  // set before StartGame to see the more-games panel
  std::string noLauncher_;     // the switch StartGame made, removed at the end
  XScreenshots shots_;
  testsupport::TempDir dir_;
};

}  // namespace e2e
