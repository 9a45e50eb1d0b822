#pragma once
// What the end-to-end tests share (POSIX only): programs started with an argument vector (no
// shell), screenshots and the count of the game's frames read straight from the X server, and a
// fixture that starts a virtual X server and the game under it, looks and acts as a player does,
// waits as long as the game lives and draws, and ends both.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Pixmap.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"
#include "tools/levels/BoardLayout.h"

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

// Starts a program as the leader of a session of its own whose controlling terminal is `terminal`
// (the far end of a pseudo-terminal), its standard input, output and error that terminal, as a
// shell started in a terminal's window has it. 0 when it could not be started.
inline pid_t SpawnOnTerminal(const std::vector<std::string>& args, const std::string& terminal) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opened by the leader of a session that has none yet, the terminal becomes its controlling one.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, terminal.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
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
// The fixture's own PollUntil counts the limit in the game's time instead.
inline bool PollUntil(const std::function<bool()>& shows, std::chrono::milliseconds limit,
                      std::chrono::milliseconds period = 100ms) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (shows()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(period);
  }
}

// Programs run beside the game (their output dropped), ended and waited for however the test ends.
struct Others {
  int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::vector<pid_t> pids;
  bool Start(const std::vector<std::string>& args) {
    const pid_t pid = Spawn(args, quiet, -1, quiet);
    if (pid > 0) pids.push_back(pid);
    return pid > 0;
  }
  // A window manager started and waited for until it has said so on the root window (the
  // standard check window it names there), so the game's window opens under it.
  bool StartWindowManager(const std::vector<std::string>& args) {
    if (!Start(args)) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < until) {
      std::string said;
      RunTool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &said);
      if (said.find("window id") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  ~Others() {
    for (pid_t pid : pids) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (quiet >= 0) close(quiet);
  }
};

// One report of the X server's damage extension: a picture was put into the watched window.
struct DamageNotify {
  int type;
  unsigned long serial;
  Bool sendEvent;
  Display* display;
  Drawable drawable;
  unsigned long damage;
  int level;
  Bool more;
  Time timestamp;
  XRectangle area, geometry;
};

// Screenshots taken as "import" takes them (the server's picture of a window, or of the whole
// screen), but in a few milliseconds instead of a second: libX11 is opened at run time, so the
// tests need no X development files to link. The test asks the server only for pictures, and for
// a report of each picture the game puts into its window, which counts the game's frames.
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
    damage_ = 0;
  }
  // Counts from now on the frames drawn into the window (one picture put into it per frame);
  // whether they can be counted (the server has the damage extension).
  bool WatchFrames(unsigned long window) {
    damage_ = 0;
    frames_ = 0;
    lastFrameAt_ = 0;
    if (!display_ || !LoadDamage()) return false;
    int error = 0;
    if (!queryDamage_(display_, &damageEvent_, &error)) return false;
    damage_ = createDamage_(display_, window, 0);  // a report for every picture put into it
    flush_(display_);
    return damage_ != 0;
  }
  // The frames drawn since WatchFrames; -1 when they are not counted. The reports of one picture
  // put in parts carry one server time.
  long Frames() {
    if (!display_ || !damage_) return -1;
    while (pending_(display_) > 0) {
      XEvent e;
      nextEvent_(display_, &e);
      if (e.type != damageEvent_) continue;
      const Time at = reinterpret_cast<const DamageNotify&>(e).timestamp;
      if (at != lastFrameAt_) ++frames_;
      lastFrameAt_ = at;
    }
    return frames_;
  }
  // The window's picture as it is now (0: the whole screen); empty when there is no such
  // window (the game has ended, say).
  platform::Pixmap Take(unsigned long window = 0) { return TakeArea(window, 0, 0, 1 << 20, 1 << 20); }
  // The part of the window's picture from (x, y), w x h pixels at most (cut at the window's edges).
  platform::Pixmap TakeArea(unsigned long window, int x, int y, int width, int height) {
    platform::Pixmap shot;
    if (!display_) return shot;
    const Window w = window ? window : DefaultRootWindow(display_);
    XWindowAttributes attrs;
    if (!getAttributes_(display_, w, &attrs) || attrs.map_state != IsViewable) return shot;
    x = std::clamp(x, 0, attrs.width - 1);
    y = std::clamp(y, 0, attrs.height - 1);
    width = std::min(width, attrs.width - x);
    height = std::min(height, attrs.height - y);
    if (width <= 0 || height <= 0) return shot;
    XImage* image = getImage_(display_, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                              ZPixmap);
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

  bool LoadDamage() {
    if (createDamage_) return true;
    void* lib = dlopen("libXdamage.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    queryDamage_ = reinterpret_cast<decltype(queryDamage_)>(dlsym(lib, "XDamageQueryExtension"));
    createDamage_ = reinterpret_cast<decltype(createDamage_)>(dlsym(lib, "XDamageCreate"));
    if (!queryDamage_ || !createDamage_) createDamage_ = nullptr;
    return createDamage_ != nullptr;
  }

  bool Load() {
    if (open_) return true;
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    open_ = reinterpret_cast<decltype(open_)>(dlsym(lib, "XOpenDisplay"));
    close_ = reinterpret_cast<decltype(close_)>(dlsym(lib, "XCloseDisplay"));
    getAttributes_ = reinterpret_cast<decltype(getAttributes_)>(dlsym(lib, "XGetWindowAttributes"));
    getImage_ = reinterpret_cast<decltype(getImage_)>(dlsym(lib, "XGetImage"));
    pending_ = reinterpret_cast<decltype(pending_)>(dlsym(lib, "XPending"));
    nextEvent_ = reinterpret_cast<decltype(nextEvent_)>(dlsym(lib, "XNextEvent"));
    flush_ = reinterpret_cast<decltype(flush_)>(dlsym(lib, "XFlush"));
    const auto setHandler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(lib, "XSetErrorHandler"));
    if (!open_ || !close_ || !getAttributes_ || !getImage_ || !pending_ || !nextEvent_ || !flush_ || !setHandler) {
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
  int (*pending_)(Display*) = nullptr;
  int (*nextEvent_)(Display*, XEvent*) = nullptr;
  int (*flush_)(Display*) = nullptr;
  Bool (*queryDamage_)(Display*, int*, int*) = nullptr;
  unsigned long (*createDamage_)(Display*, Drawable, int) = nullptr;
  Display* display_ = nullptr;
  unsigned long damage_ = 0;
  int damageEvent_ = 0;  // the extension's first event, its damage report
  long frames_ = 0;
  Time lastFrameAt_ = 0;
};

// The shown windows of the X server by name, through libX11 opened at run time as the screenshots
// open it, whatever encoding a name is written in (SDL's own message box writes its title as
// "UTF-8", which xdotool does not read). A window manager's frames are looked into.
class TopWindows {
public:
  TopWindows() = default;
  TopWindows(const TopWindows&) = delete;
  TopWindows& operator=(const TopWindows&) = delete;
  ~TopWindows() {
    if (display_) close_(display_);
  }
  // The id of a shown window of that name; 0 when there is none.
  unsigned long Find(const std::string& name) {
    if (!Open()) return 0;
    return FindBelow(DefaultRootWindow(display_), name, 0);
  }

private:
  static int IgnoreError(Display*, XErrorEvent*) { return 0; }
  unsigned long FindBelow(Window at, const std::string& name, int depth) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (!queryTree_(display_, at, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      // The name as written (the one looked for is plain ASCII).
      XTextProperty title{};
      XWindowAttributes attrs;
      if (getWMName_(display_, children[i], &title) && title.value) {
        const std::string written(reinterpret_cast<const char*>(title.value), title.nitems);
        if (written == name && getAttributes_(display_, children[i], &attrs) && attrs.map_state == IsViewable)
          found = children[i];
        free_(title.value);
      }
      // A top-level window is a child of the root, or of a frame that is.
      if (!found && depth < 2) found = FindBelow(children[i], name, depth + 1);
    }
    if (children) free_(children);
    return found;
  }
  bool Open() {
    if (display_) return true;
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
    close_ = reinterpret_cast<decltype(close_)>(dlsym(lib, "XCloseDisplay"));
    queryTree_ = reinterpret_cast<decltype(queryTree_)>(dlsym(lib, "XQueryTree"));
    getWMName_ = reinterpret_cast<decltype(getWMName_)>(dlsym(lib, "XGetWMName"));
    getAttributes_ = reinterpret_cast<decltype(getAttributes_)>(dlsym(lib, "XGetWindowAttributes"));
    free_ = reinterpret_cast<decltype(free_)>(dlsym(lib, "XFree"));
    const auto setHandler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(lib, "XSetErrorHandler"));
    if (!open || !close_ || !queryTree_ || !getWMName_ || !getAttributes_ || !free_ || !setHandler) return false;
    setHandler(IgnoreError);
    display_ = open(std::getenv("DISPLAY"));
    return display_ != nullptr;
  }

  Display* display_ = nullptr;
  int (*close_)(Display*) = nullptr;
  Status (*queryTree_)(Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
  Status (*getWMName_)(Display*, Window, XTextProperty*) = nullptr;
  Status (*getAttributes_)(Display*, Window, XWindowAttributes*) = nullptr;
  int (*free_)(void*) = nullptr;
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

// A place in the game's virtual 1920 x 1080 (or another virtual size the caller names).
struct Point {
  int x, y;
};

// A message box's OK button is framed in this blue, which marks it as the button Enter presses.
inline constexpr uint32_t kOkRing = 0x0078D7;

// The middle of a message box's OK button in the screenshot of the box; false when no OK shows.
inline bool FindOk(const platform::Pixmap& shot, Point& middle) {
  int left = shot.width, top = shot.height, right = -1, bottom = -1;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if ((shot.At(x, y) & 0xFFFFFF) == kOkRing) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  middle = {(left + right) / 2, (top + bottom) / 2};
  return right - left > 20 && bottom - top > 10;
}

// Places of the game's screens in virtual (1920 x 1080) coordinates, where the screen files put
// them.
inline constexpr Point kTitlePlay{760, 452};         // the title's Play button, left of its label
inline constexpr Point kBonusGames{960, 820};        // the title's bonus games button
inline constexpr Point kNameOk{836, 792};            // the name entry's Ok button
inline constexpr Point kNamePanel{640, 540};         // inside the name entry's panel, left of the picture
inline constexpr Point kEasy{780, 520};              // the easy pace's button
inline constexpr Point kEasyLeft{700, 560};          // left in it, beside its picture
inline constexpr Point kHardLeft{1060, 560};         // the same in the hard pace's button
inline constexpr Point kMenuButton{1710, 962};       // the play screen's menu button
inline constexpr Point kMenuButtonLeft{1620, 964};   // left in it, beside its label
inline constexpr Point kMenuResume{804, 318};        // the in-game menu's Resume button, left of its label
inline constexpr Point kMenuMainMenu{804, 766};      // its Main menu button, left of its label
inline constexpr Point kTutorialSkip{760, 1022};     // the tutorial's Skip button, left of its label
inline constexpr Point kSummaryPlay{1088, 796};      // the summary's Play button
inline constexpr Point kSummaryPlayLeft{1022, 791};  // left in it, beside its arrow
inline constexpr Point kInfoOkLeft{790, 636};        // the question's Ok button, left of its tick
inline constexpr Point kContinue{960, 418};          // the continue question's Continue button
inline constexpr Point kContinueLeft{791, 418};      // left in it, beside its label
inline constexpr Point kDiaryPlayLeft{215, 980};     // the diary's Play button, left of its label
inline constexpr Point kDiaryBackLeft{1660, 1010};   // its Back button, left of its label
// The middle cell of the diary's first picture (the heart of level 1-1).
inline constexpr Point kHeartMiddle{888, 372};
inline constexpr Point kChooserClose{1598, 138};     // the mini-game chooser's red close button, above its cross
inline constexpr Point kChooserPanel{770, 520};      // its cream panel between the tiles
inline constexpr Point kMiniSummaryPanel{560, 300};  // a mini-game's summary: its cream panel
inline constexpr Point kMiniSummaryMenu{1084, 764};  // and its blue Menu button
inline constexpr Point kMiniHelp{1714, 76};          // a mini-game's blue Help button
inline constexpr Point kHelpClose{1210, 780};        // the help pop-up's green Close button
inline constexpr Point kTitleOptionsLeft{820, 712};  // the title's Options button, left of its label
inline constexpr Point kOptionsRibbonLeft{780, 162};   // the options' red ribbon, either side of its title
inline constexpr Point kOptionsRibbonRight{1140, 162};
inline constexpr Point kOptionsMusicBox{536, 310};     // inside the options' boxes, clear of their ticks
inline constexpr Point kOptionsSoundBox{536, 410};
inline constexpr Point kOptionsFullScreenBox{536, 512};

// A file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The numbers after "<key> = " on the line of a level or profile file that holds it.
inline std::vector<int> Numbers(const std::string& text, const std::string& key) {
  std::vector<int> out;
  const size_t at = text.find("\t" + key + " = ");
  if (at == std::string::npos) return out;
  std::string line = text.substr(at + key.size() + 4, text.find('\n', at) - at - key.size() - 4);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == ',' || c == '"'; }, ' ');
  std::istringstream in(line);
  for (int n; in >> n;) out.push_back(n);
  return out;
}

// What a level file says of its board on the play screen: where its cells are and what they hold.
struct Board {
  int x = 0, y = 0, tile = 0;
  std::vector<int> colors;              // the palette numbers, in the colour panel's order
  std::vector<std::vector<int>> cells;  // the palette number of every cell, 0 for an empty one
  // The middle of a cell on the screen: a gap before the first cell and after every fifth.
  Point Cell(int r, int c) const {
    return {x + levels::kGroupGap * (c / 5 + 1) + c * tile + tile / 2,
            y + levels::kGroupGap * (r / 5 + 1) + r * tile + tile / 2};
  }
};

// The board of a level file's text; no cells when the file says no position or size.
inline Board ReadBoard(const std::string& text) {
  Board b;
  const std::vector<int> pos = Numbers(text, "Position");
  const std::vector<int> size = Numbers(text, "Size");
  if (pos.size() != 2 || size.size() != 1 || size[0] < 0 || size[0] >= levels::kTileSizes) return b;
  b.x = pos[0];
  b.y = pos[1];
  b.tile = levels::kTilePixels[size[0]];
  b.colors = Numbers(text, "Colors");
  for (int r = 0;; ++r) {
    std::vector<int> row = Numbers(text, "Row" + std::to_string(r));
    if (row.empty()) break;
    b.cells.push_back(row);
  }
  return b;
}

// A shipped level's board.
inline Board ShippedBoard(const std::string& level) {
  return ReadBoard(ReadAll(std::filesystem::path(testsupport::DataFolder()) / "MainGame/Levels" / (level + ".ml")));
}

// The loudest 16-bit sample of a raw audio file (what SDL's "disk" driver writes) from byte
// `from` on; the file's size goes to `size` when given.
inline int AudioPeak(const std::string& file, size_t from = 0, size_t* size = nullptr) {
  const std::string bytes = ReadAll(file);
  if (size) *size = bytes.size();
  int peak = 0;
  for (size_t k = from & ~size_t{1}; k + 1 < bytes.size(); k += 2) {
    const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[k]) | static_cast<uint8_t>(bytes[k + 1]) << 8);
    peak = std::max(peak, std::abs(static_cast<int>(v)));
  }
  return peak;
}

// The colours the probes tell apart, as the game's pictures draw them.
struct Rgb {
  int r = 0, g = 0, b = 0;
};
inline bool IsGreen(Rgb c) { return c.g > c.r + 50 && c.g > c.b + 50; }
inline bool IsRed(Rgb c) { return c.r > c.g + 80 && c.r > c.b + 80; }
inline bool IsBlue(Rgb c) { return c.b > c.r + 60; }
inline bool IsLight(Rgb c) { return c.r > 200 && c.g > 190 && c.b > 160; }
inline bool IsCream(Rgb c) { return c.r > 220 && c.g > 200 && c.b > 160; }
inline bool IsOrange(Rgb c) { return c.r > 180 && c.g > 90 && c.g < 190 && c.b < 110; }
inline bool IsGold(Rgb c) { return c.r > 200 && c.g > 140 && c.b < 120; }
inline bool IsGrey(Rgb c) { return std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12; }
inline bool IsBrown(Rgb c) { return c.r > 90 && c.r < 170 && c.r > c.g + 25 && c.g > c.b + 15; }

// A seat among the end-to-end runs that play at once on this machine, whichever build tree or test
// run they belong to: QT_E2E_SEATS of them (3 unless set), each a lock file in the temporary folder.
// A lock goes with its holder however the holder ends, so no seat is ever lost.
class PlaySeat {
public:
  PlaySeat() = default;
  PlaySeat(const PlaySeat&) = delete;
  PlaySeat& operator=(const PlaySeat&) = delete;
  ~PlaySeat() {
    if (fd_ >= 0) close(fd_);
  }
  bool Held() const { return fd_ >= 0; }
  // Waits until a seat is free. Where no seat's file can be opened at all, plays without one.
  void Take() {
    const char* asked = std::getenv("QT_E2E_SEATS");
    const int seats = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 3;
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    while (fd_ < 0) {
      int opened = 0;
      for (int i = 0; i < seats && fd_ < 0; ++i) {
        const std::string path = (dir / ("quillmere-e2e-seat-" + std::to_string(i))).string();
        // Read only: a seat's file that another user's run made can be locked all the same.
        const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) continue;
        ++opened;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
          fd_ = fd;
        else
          close(fd);
      }
      if (opened == 0) return;
      if (fd_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }

private:
  int fd_ = -1;
};

class E2EFixture : public ::testing::Test {
protected:
  void TearDown() override {
    // A failed run says whether the game was still there and what it printed (a sanitizer's
    // report, say), whatever the failed check printed itself.
    if (HasFailure())
      std::cerr << "the game " << (GameRunning() ? "was still running" : "had ended") << "; it printed:\n"
                << Log() << "\n";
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
    // The shared build's game runs from a folder of the test's own, so the switches laid beside it
    // (NoLauncher.txt, Cheats.txt) are seen by this test's game alone while other runs go on.
    if (executable == testsupport::GameExecutable()) {
      const std::filesystem::path own = dir_.Path() / "game" / "QuillmereTapestry";
      if (!std::filesystem::exists(own)) CopyOfTheGame(false, !runAs_.empty());
      StartGame(own.string(), screen);
      return;
    }
    if (xvfb_ <= 0 || screen != screen_) {
      ASSERT_NO_FATAL_FAILURE(StartServer(screen));
    }

    // The more-games panel stays off unless the test asks for it: it runs before the game.
    const std::string folder = executable.substr(0, executable.rfind('/') + 1);
    if (!withLauncher_ && access((folder + "NoLauncher.txt").c_str(), F_OK) != 0) {
      noLauncher_ = folder + "NoLauncher.txt";
      close(open(noLauncher_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    }

    // What the game prints is kept, so a start that goes wrong says why (a game on a terminal
    // prints there).
    const std::string log = dir_.File("game.log");
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::string> command = runAs_;
    if (!runAs_.empty()) {
      command.push_back("env");
      for (const std::string& option : OptionsForAnotherUser()) command.push_back(option);
    }
    command.push_back(executable);
    game_ = terminal_.empty() ? Spawn(command, logFd, -1, errorFd_ >= 0 ? errorFd_ : logFd)
                              : SpawnOnTerminal(command, terminal_);
    ended_ = -1;
    logSeen_ = -1;
    fatalShown_ = false;
    if (logFd >= 0) close(logFd);
    ASSERT_GT(game_, 0);
    std::string window;
    window_.clear();
    shot_ = platform::Pixmap();
    pointer_ = {-1, -1};
    parked_ = false;
    // A busy machine starts the game slowly: its window is waited for while it runs.
    const auto until = std::chrono::steady_clock::now() + kHardCap;
    while (window.empty()) {
      ASSERT_TRUE(GameRunning()) << "the game ended before its window opened:\n" << dir_.Read("game.log");
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "no window; the game printed:\n" << dir_.Read("game.log");
      RunTool({"xdotool", "search", "--pid", std::to_string(game_)}, &window);
      if (window.empty()) std::this_thread::sleep_for(100ms);
    }
    std::istringstream ids(window);
    while (ids >> window) window_ = window;  // the last window the search names
    shots_.WatchFrames(std::stoul(window_));
  }

  void StartServer(const std::string& screen) {
    if (!seat_.Held()) seat_.Take();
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

  // Whether the game has said it met a fatal error, which it shows in its box and ends after.
  bool FatalShown() {
    const std::string log = dir_.File("game.log");
    struct stat st {};
    if (stat(log.c_str(), &st) != 0 || st.st_size == logSeen_) return fatalShown_;
    logSeen_ = st.st_size;
    fatalShown_ = ReadAll(log).find("FATAL: ") != std::string::npos;
    return fatalShown_;
  }
  // Whether the game is still running; once it has ended it is forgotten, and its exit code kept.
  bool GameRunning() {
    if (game_ <= 0) return false;
    const int code = WaitFor(game_, 0ms);
    if (code == -2) return true;
    ended_ = code;
    game_ = 0;
    return false;
  }
  // Waits for the game to end, for `limit` of its own time (see Over); its exit code, -2 when it
  // is still running, -1 when it ended by a signal (or none was started).
  int WaitForGame(std::chrono::milliseconds limit) {
    Patience wait = PatienceFor(limit);
    while (GameRunning()) {
      if (Over(wait)) return -2;
      std::this_thread::sleep_for(50ms);
    }
    return ended_;
  }

  // ---- Waiting as a player waits: as long as the game is alive and drawing. A wait's `limit` is
  // the game's own time: it has passed once the clock has gone on that long and the game has
  // drawn kFramesPerSecond frames a second of it meanwhile (or the `frames` asked), so a busy
  // machine that draws slowly stretches it. The game paces itself to 60 a second; at half that
  // its animations, which mostly run by the clock, still keep their time. A wait ends sooner when
  // the game has ended or has drawn nothing for kStuck, and at kHardCap (or four limits, when
  // longer) at the latest. Where the frames cannot be counted, the clock alone.
  static constexpr int kFramesPerSecond = 30;
  static constexpr std::chrono::seconds kStuck{90};
  static constexpr std::chrono::minutes kHardCap{5};
  struct Patience {
    std::chrono::milliseconds limit;
    long needed;  // frames
    std::chrono::steady_clock::time_point start, drewAt;  // the wait's start, the last new frame seen
    long startFrames, frames;
  };
  Patience PatienceFor(std::chrono::milliseconds limit, long frames = -1) {
    const auto now = std::chrono::steady_clock::now();
    const long drawn = shots_.Frames();
    return {limit, frames >= 0 ? frames : limit.count() * kFramesPerSecond / 1000, now, now, drawn, drawn};
  }
  // Whether the wait is over (see above). A game that has shown its fatal box shows nothing more.
  bool Over(Patience& wait) {
    if (!GameRunning() || FatalShown()) return true;
    const auto now = std::chrono::steady_clock::now();
    const auto waited = now - wait.start;
    if (waited >= std::max<std::chrono::steady_clock::duration>(kHardCap, 4 * wait.limit)) return true;
    const long frames = shots_.Frames();
    if (frames < 0) return waited >= wait.limit;
    if (wait.startFrames < 0) wait.startFrames = frames;
    if (frames != wait.frames) {
      wait.frames = frames;
      wait.drewAt = now;
    } else if (now - wait.drewAt >= kStuck) {
      return true;
    }
    return waited >= wait.limit && frames - wait.startFrames >= wait.needed;
  }
  // Looks every `period` until `shows` holds, for `limit` of the game's time at most (at least
  // once); whether it held.
  bool PollUntil(const std::function<bool()>& shows, std::chrono::milliseconds limit,
                 std::chrono::milliseconds period = 100ms) {
    Patience wait = PatienceFor(limit);
    for (;;) {
      if (shows()) return true;
      if (Over(wait)) return false;
      std::this_thread::sleep_for(period);
    }
  }
  // Lets `time` of the game's own time go by: an animation's, say.
  void Pause(std::chrono::milliseconds time) { WaitOut(PatienceFor(time)); }
  // A hand's rest or hold: `time` on the clock, and two frames drawn meanwhile at least, so that
  // the game has taken what the hand did in a frame of its own, however slowly it draws.
  void Hold(std::chrono::milliseconds time) { WaitOut(PatienceFor(time, 2)); }
  void WaitOut(Patience wait) {
    while (!Over(wait)) std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(wait.limit, 10ms));
  }

  PlaySeat seat_;  // held from the first X server to the end of the test
  pid_t xvfb_ = 0;
  pid_t game_ = 0;
  int ended_ = -1;  // the exit code of the game that ended last (-1: a signal, or none yet)
  off_t logSeen_ = -1;  // the size of the game's log when FatalShown last read it
  bool fatalShown_ = false;
  // The game's window as it is now (`whole`: the whole screen); empty when it could not be taken.
  platform::Pixmap Shot(bool whole = false) { return shots_.Take(whole || window_.empty() ? 0 : std::stoul(window_)); }

  // ---- Looking and acting as a player does. The probes read the last screenshot (`shot_`), in
  // virtual units of 1920 x 1080 unless told another size.

  // The game's window as it is now, kept as the last screenshot. The game draws its own pointer
  // into the picture, so the pointer is first put aside, as a player's eye sees past it (`park`
  // false: it stays, for a picture of a drag, say).
  platform::Pixmap Look(bool park = true) {
    if (park) ParkPointer();
    shot_ = Shot();
    return shot_;
  }
  // A virtual point of a w x h area in the window's pixels (the picture fills the window).
  Point InWindow(Point p, int w = 1920, int h = 1080) const {
    return {p.x * shot_.width / w, p.y * shot_.height / h};
  }
  Rgb ColourAt(Point p, int w = 1920, int h = 1080) const { return ColourIn(shot_, p, w, h); }
  // The colour at a virtual point of any screenshot (one kept from before, say).
  static Rgb ColourIn(const platform::Pixmap& shot, Point p, int w = 1920, int h = 1080) {
    const Point at{p.x * shot.width / w, p.y * shot.height / h};
    const uint32_t argb = shot.At(std::clamp(at.x, 0, shot.width - 1), std::clamp(at.y, 0, shot.height - 1));
    return {static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF), static_cast<int>(argb & 0xFF)};
  }
  // Whether the last screenshot's colour at the point passes `test`; false without a screenshot.
  bool Is(Point p, const std::function<bool(Rgb)>& test, int w = 1920, int h = 1080) const {
    return !shot_.Empty() && test(ColourAt(p, w, h));
  }
  bool Green(Point p, int w = 1920, int h = 1080) const { return Is(p, IsGreen, w, h); }
  bool Red(Point p, int w = 1920, int h = 1080) const { return Is(p, IsRed, w, h); }
  bool Blue(Point p, int w = 1920, int h = 1080) const { return Is(p, IsBlue, w, h); }
  bool Light(Point p, int w = 1920, int h = 1080) const { return Is(p, IsLight, w, h); }
  bool Cream(Point p, int w = 1920, int h = 1080) const { return Is(p, IsCream, w, h); }
  bool Orange(Point p, int w = 1920, int h = 1080) const { return Is(p, IsOrange, w, h); }
  bool Gold(Point p, int w = 1920, int h = 1080) const { return Is(p, IsGold, w, h); }
  bool Grey(Point p, int w = 1920, int h = 1080) const { return Is(p, IsGrey, w, h); }
  bool Brown(Point p, int w = 1920, int h = 1080) const { return Is(p, IsBrown, w, h); }

  // The screens and pop-ups many runs pass through.
  bool NameEntryShows() const { return Green(kNameOk) && Light(kNamePanel); }
  // The options' panel with its ribbon whole at the top, where the screen file puts it.
  bool OptionsPanelShows() const {
    return Red(kOptionsRibbonLeft) && Red(kOptionsRibbonRight) && Green(kOptionsSoundBox);
  }
  // A mini-game's help: its cream panel along the top and its green Close button.
  bool HelpShows() const {
    return Green(kHelpClose) && Cream({560, 245}) && Cream({760, 245}) && Cream({1160, 245}) && Cream({1360, 245});
  }
  // A mini-game's help page opened with its Help button, kept as "help-<name>.png" for a person
  // to read, and closed; whether it opened and closed.
  bool LookAtHelp(const std::string& name) {
    ClickAt(kMiniHelp);
    if (!Until([this] { return HelpShows(); }, std::chrono::seconds(20))) return false;
    Settle();
    Keep("help-" + name + ".png");
    ClickAt(kHelpClose);
    return Until([this] { return !HelpShows(); }, std::chrono::seconds(20));
  }
  bool PaceShows() const { return Green(kEasyLeft) && Red(kHardLeft); }

  // Screenshots until `shows` holds, for `limit` of the game's time at most; between them
  // `between` (a click through a logo, say). Whether it came; when not, what showed instead is
  // kept as "<failedShot_>-failed.png".
  bool Until(const std::function<bool()>& shows, std::chrono::milliseconds limit = std::chrono::seconds(30),
             const std::function<void()>& between = {}) {
    const bool came = PollUntil(
        [&] {
          Look();
          if (shows()) return true;
          if (between && !shot_.Empty()) between();
          return false;
        },
        limit);
    if (!came && !shot_.Empty() && !failedShot_.empty()) Keep(failedShot_ + "-failed.png");
    return came;
  }
  // As Until, for play that goes on until `shows` holds: while the picture changes from one look
  // to the next (the game answering the moves `between` makes, or playing its own turn), the wait
  // goes on, up to the hard cap; it fails once `limit` of the game's time has gone by with the
  // picture unchanged. A screen with a running clock always changes: the hard cap ends its wait.
  bool PlayUntil(const std::function<bool()>& shows, std::chrono::milliseconds limit,
                 const std::function<void()>& between = {}) {
    const auto start = std::chrono::steady_clock::now();
    const auto cap = std::max<std::chrono::steady_clock::duration>(kHardCap, 4 * limit);
    Patience still = PatienceFor(limit);
    platform::Pixmap seen;
    for (;;) {
      Look();
      if (shows()) return true;
      if (!shot_.Empty() && shot_.pixels != seen.pixels) {
        seen = shot_;
        still = PatienceFor(limit);
      }
      if (Over(still) || std::chrono::steady_clock::now() - start >= cap) break;
      if (between) between();
      std::this_thread::sleep_for(100ms);
    }
    if (!shot_.Empty() && !failedShot_.empty()) Keep(failedShot_ + "-failed.png");
    return false;
  }
  // Clicks `at` until `shows` holds, for `limit` at most. A click the game did not take (one
  // that came while a pop-up was still opening, say) is given again, as a player would, after a
  // few seconds of the game's time while `unanswered` says it went unseen. The seconds count from
  // the frame that took the click, the first to draw the game's pointer where the pointer went
  // after it: a frame that loads what the click opens can take seconds on a loaded machine, and a
  // click given again meanwhile would land on what the first one opened.
  bool ClickUntil(Point at, const std::function<bool()>& unanswered, const std::function<bool()>& shows,
                  std::chrono::milliseconds limit) {
    const auto click = [&] {
      ClickAt(at);
      ShowPointerAt({at.x + 24, at.y + 8}, std::min(limit, std::chrono::milliseconds(20000)));
      return PatienceFor(std::chrono::seconds(5));
    };
    Patience answer = click();
    return Until(shows, limit, [&] {
      if (!Over(answer) || !unanswered()) return;
      answer = click();
    });
  }
  // The title's Play, clicked again while the title shows with nothing over it.
  bool PlayFromTheTitle(const std::function<bool()>& shows, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return ClickUntil(
        kTitlePlay,
        [this] { return Green(kTitlePlay) && !PaceShows() && !NameEntryShows() && !Green(kContinueLeft); }, shows,
        limit);
  }
  // Continue on the continue question, clicked again while the question stays open.
  bool ContinueFromTheQuestion(const std::function<bool()>& shows,
                               std::chrono::milliseconds limit = std::chrono::seconds(40)) {
    return ClickUntil(kContinue, [this] { return Green(kContinueLeft); }, shows, limit);
  }
  // The options opened with the title's Options, clicked again while the title stays, and settled;
  // a failure when they do not come.
  void OpenTheOptions() {
    ASSERT_TRUE(ClickUntil(kTitleOptionsLeft, [this] { return Green(kTitlePlay); },
                           [this] { return OptionsPanelShows(); }, std::chrono::seconds(30)))
        << "no options after the title's Options";
    Settle();
  }
  // From the play screen back to the title (`titleShows` tells it has come) through the in-game
  // menu's Main menu, each settled; a failure when either does not come.
  void ToTheTitleThroughTheMenu(const std::function<bool()>& titleShows) {
    ClickAt(kMenuButton);
    ASSERT_TRUE(Until([this] { return Green(kMenuResume); })) << "no in-game menu";
    Settle();
    ClickAt(kMenuMainMenu);
    ASSERT_TRUE(Until(titleShows, std::chrono::seconds(30))) << "the main menu button did not lead to the title";
    Settle();
  }
  // Clicks through the logos until `shows` holds. A click skips a logo once it has faded in, so
  // the clicks come often.
  bool ThroughTheLogos(const std::function<bool()>& shows) {
    return Until(shows, std::chrono::seconds(120), [this] { ClickAt(kAside); });
  }
  // A pop-up's hide (or a screen's show) has ended, and the last screenshot is taken after it.
  void Settle(std::chrono::milliseconds wait = std::chrono::milliseconds(1200)) {
    Pause(wait);
    Look();
  }

  // The pointer moved to the point of a w x h virtual area, the way a hand moves it.
  void MoveTo(Point p, int w = 1920, int h = 1080) {
    if (shot_.Empty()) shot_ = Shot();
    const Point at = InWindow(p, w, h);
    RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(at.x), std::to_string(at.y)});
    pointer_ = at;
    parked_ = false;
  }
  // A press of `button` (1 left, 3 right) held for `hold_` and a release, at the point, after
  // the pointer has rested there for `rest_` (each as Hold: the game sees the pointer there and
  // then the press in frames of their own, however slowly it draws).
  void Press(Point p, const char* button, int w = 1920, int h = 1080) {
    MoveTo(p, w, h);
    Hold(rest_);
    RunTool({"xdotool", "mousedown", button});
    Hold(hold_);
    LetGo(button);
  }
  // A release, and two frames of the game's own before the hand moves on: the game reads the
  // pointer once a frame, so one moved in the release's frame would let go wherever it went (a
  // ship dropped off the board instead of where it was carried, on a busy machine).
  void LetGo(const char* button = "1") {
    RunTool({"xdotool", "mouseup", button});
    Hold(std::chrono::milliseconds(0));
  }
  void ClickAt(Point p, int w = 1920, int h = 1080) { Press(p, "1", w, h); }
  // The pointer moved off what is looked at, to the window's bottom-right corner, where the
  // game's pointer picture lies almost wholly outside the window and nothing is hovered. The
  // next picture is taken once the game has drawn a frame without the pointer where it was.
  void ParkPointer() {
    if (parked_ || window_.empty()) return;
    if (shot_.Empty()) shot_ = Shot();
    if (shot_.Empty()) return;
    const Point at{shot_.width - 1, shot_.height - 1};
    const Point was = pointer_;
    // The pointer picture's square (64 virtual units) below and right of where it was.
    const int side = 64 * shot_.width / 1920 + 1;
    const unsigned long window = std::stoul(window_);
    const platform::Pixmap before = was.x < 0 ? platform::Pixmap() : shots_.TakeArea(window, was.x, was.y, side, side);
    RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(at.x), std::to_string(at.y)});
    parked_ = true;
    pointer_ = at;
    if (before.Empty()) return;
    PollUntil(
        [&] {
          const platform::Pixmap now = shots_.TakeArea(window, was.x, was.y, side, side);
          return now.Empty() || now.pixels != before.pixels;
        },
        std::chrono::milliseconds(500), std::chrono::milliseconds(10));
  }
  // A press at `from` carried to `to` in `steps` moves, as a hand drags; `whileHeld` runs before
  // the release (a picture of the drag, say).
  void Drag(Point from, Point to, const std::function<void()>& whileHeld = {}, int steps = 5) {
    MoveTo(from);
    Hold(rest_);
    RunTool({"xdotool", "mousedown", "1"});
    for (int k = 1; k <= steps; ++k) {
      Hold(std::chrono::milliseconds(60));
      MoveTo({from.x + (to.x - from.x) * k / steps, from.y + (to.y - from.y) * k / steps});
    }
    Hold(std::chrono::milliseconds(150));
    if (whileHeld) whileHeld();
    LetGo();
  }
  // Whether the last screenshot shows the game's own pointer with its tip at the point: the gold
  // of its vane and the cream of its tail where the pointer picture puts them.
  bool PointerDrawnAt(Point p) const {
    return Is({p.x + 5, p.y + 17}, IsGold) &&
           Is({p.x + 15, p.y + 31}, [](Rgb c) { return c.r > 235 && c.g > 225 && c.b > 200; });
  }
  // The pointer moved to the point and left there, screenshots taken until the game has drawn its
  // own pointer there (for `limit` at most); whether it did.
  bool ShowPointerAt(Point p, std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    MoveTo(p);
    return PollUntil(
        [&] {
          Look(false);
          return PointerDrawnAt(p);
        },
        limit);
  }
  // The pointer moved aside (kept for the callers that say so where they do it).
  void PointAway() { ParkPointer(); }

  // Keys held for `hold` (as Hold: longer than a frame), pressed in turn and let go together in
  // the reverse order; `keys` as xdotool names them, joined by "+" ("a", "Return", "Alt_L+F4").
  // The X server has no auto-repeat, so a long hold types once.
  void Key(const std::string& keys, std::chrono::milliseconds hold = std::chrono::milliseconds(120)) {
    std::vector<std::string> parts;
    std::istringstream in(keys);
    for (std::string part; std::getline(in, part, '+');) parts.push_back(part);
    for (size_t k = 0; k < parts.size(); ++k) {
      if (k > 0) Hold(std::chrono::milliseconds(80));
      RunTool({"xdotool", "keydown", parts[k]});
    }
    Hold(hold);
    std::vector<std::string> up = {"xdotool"};
    for (auto k = parts.rbegin(); k != parts.rend(); ++k) up.insert(up.end(), {"keyup", *k});
    RunTool(up);
    Hold(std::chrono::milliseconds(80));
  }

  // As Key, but held by the clock alone: the game draws no frame while its message box is up.
  static void KeyByTheClock(const std::string& keys) {
    std::vector<std::string> parts;
    std::istringstream in(keys);
    for (std::string part; std::getline(in, part, '+');) parts.push_back(part);
    for (const std::string& part : parts) {
      RunTool({"xdotool", "keydown", part});
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::vector<std::string> up = {"xdotool"};
    for (auto k = parts.rbegin(); k != parts.rend(); ++k) up.insert(up.end(), {"keyup", *k});
    RunTool(up);
  }
  // The id of a shown window of that name (a message box's title), waited for on the clock for
  // `limit` at most; 0 when none came.
  static unsigned long WaitForWindowNamed(const std::string& name, std::chrono::milliseconds limit) {
    TopWindows windows;
    unsigned long found = 0;
    e2e::PollUntil([&] { return (found = windows.Find(name)) != 0; }, limit);
    return found;
  }

  // The last screenshot (or `shot`) kept beside the game, for a person to look at.
  void Keep(const std::string& name) { Keep(shot_, name); }
  void Keep(const platform::Pixmap& shot, const std::string& name) {
    const std::filesystem::path kept = std::filesystem::path(testsupport::GameExecutable()).parent_path() / "screenshots" / name;
    std::filesystem::create_directories(kept.parent_path());
    EXPECT_TRUE(SavePng(shot, kept.string())) << kept;
  }
  // What the game printed so far.
  std::string Log() { return dir_.Read("game.log"); }
  // The game's per-user folder under the test's private home.
  static std::filesystem::path UserFolder() {
    const char* home = std::getenv("XDG_DATA_HOME");
    return std::filesystem::path(home ? home : "") / "QuillmereTapestry";
  }
  // The first of the tools missing from the path (the caller skips the test), or null.
  static const char* MissingTool(const std::vector<const char*>& tools = {"Xvfb", "xdotool"}) {
    for (const char* tool : tools)
      if (!OnPath(tool)) return tool;
    return nullptr;
  }
  // A returning player, the current one, saved in the per-user folder: the players' list names
  // `name`, and the player's own file holds `data` and `log` (the lines inside its "Data" and "Log"
  // blocks), the name alone when no `data` is given. The file is there as the game leaves it: a
  // listed player whose file is gone is told of on screen.
  static void SavePlayer(const std::string& id, const std::string& name, const std::string& data = "",
                         const std::string& log = "") {
    const std::filesystem::path user = UserFolder();
    std::filesystem::create_directories(user);
    std::ofstream(user / "Profiles.dat") << "CurrProfile = \"" << id << "\"\nProfile{\n\tName = \"" << name
                                         << "\"\n\tId = \"" << id << "\"\n}\n";
    std::ofstream(user / (id + ".Profile")) << "Data{\n\tName = \"" << name << "\"\n" << data << "}\nLog{\n" << log << "}\n";
  }
  // The settings a player in a window leaves, saved in the per-user folder.
  static void SaveSettings(int fullScreen = 0, int musicOn = 1, int customCursor = 1) {
    const std::filesystem::path user = UserFolder();
    std::filesystem::create_directories(user);
    std::ofstream(user / "Settings.txt") << "SoundVolume = 0.8\nMusicVolume = 0.6\nAmbientVolume = 0.6\nFullScreen = "
                                         << fullScreen << "\nMusicOn = " << musicOn
                                         << "\nSoundOn = 1\nStretched = 0\nCustomCursor = " << customCursor
                                         << "\nRightMouseAvailable = 0\n";
  }
  // StartGame with the game's sound written to the raw file `raw` by SDL's "disk" driver.
  void StartGameHeard(const std::string& executable, const std::string& raw, const std::string& screen = "1280x720x24") {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    StartGame(executable, screen);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  // `to` as a hard link to `from` (the sanitizer's game is a few hundred megabytes), or a copy
  // where the two folders lie on different file systems.
  static void LinkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::create_hard_link(from, to, ec);
    if (ec) std::filesystem::copy_file(from, to);
  }
  // The settings ("NAME=value") a game started as another user is given in place of this one's:
  // the leak check's suppressions, which may lie in a checkout only its owner can enter, from a
  // copy in the test's folder.
  std::vector<std::string> OptionsForAnotherUser() {
    const char* leaks = std::getenv("LSAN_OPTIONS");
    std::string options = leaks ? leaks : "";
    const std::string key = "suppressions=";
    const size_t at = options.find(key);
    if (at == std::string::npos) return {};
    const size_t end = std::min(options.find(':', at), options.size());
    const std::filesystem::path copy = dir_.Path() / "lsan.supp";
    std::filesystem::copy_file(options.substr(at + key.size(), end - at - key.size()), copy,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
    return {"LSAN_OPTIONS=" + options.replace(at + key.size(), end - at - key.size(), copy.string())};
  }
  // A copy of the game of its own beside a link to the shipped data folder and the shipped
  // instance limit in the test's folder `name`, with the developer keys on when `cheats`; its
  // executable. For a game run as another user (`forAnotherUser`) the data folder itself lies in
  // the copy's folder, which that user may enter: the build's may lie in a checkout that only its
  // owner can enter.
  std::filesystem::path CopyOfTheGame(bool cheats, bool forAnotherUser = false, const std::string& name = "game") {
    namespace fs = std::filesystem;
    const fs::path folder = dir_.Path() / name;
    fs::create_directories(folder);
    LinkOrCopy(testsupport::GameExecutable(), folder / "QuillmereTapestry");
    if (forAnotherUser) {
      // Hard links where the two lie on one file system: a few megabytes less to copy.
      std::error_code ec;
      const fs::path data = folder / "DataFolder";
      fs::copy(testsupport::DataFolder(), data, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
      if (ec) {
        fs::remove_all(data);
        fs::copy(testsupport::DataFolder(), data, fs::copy_options::recursive);
      }
      const fs::perms enter = fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec;
      for (const fs::path& open : {dir_.Path(), folder}) fs::permissions(open, enter, fs::perm_options::add);
    } else {
      fs::create_directory_symlink(testsupport::DataFolder(), folder / "DataFolder");
    }
    // The instance limit shipped beside the game holds the test's copy as it holds a player's.
    const std::filesystem::path limit =
        std::filesystem::path(testsupport::GameExecutable()).parent_path() / "Instances.dat";
    if (std::filesystem::exists(limit)) LinkOrCopy(limit, folder / "Instances.dat");
    if (cheats) std::ofstream(folder / "Cheats.txt") << "\n";
    return folder / "QuillmereTapestry";
  }

  // Where the logos are clicked through: the sky of the title, a logo, the loading screen.
  static constexpr Point kAside{40, 40};
  platform::Pixmap shot_;
  std::string failedShot_;  // the kept picture's name when an Until fails, before "-failed.png"
  std::chrono::milliseconds rest_{120};  // the pointer's rest before a press
  std::chrono::milliseconds hold_{120};  // a press's length
  Point pointer_{-1, -1};  // where the test last put the pointer, in the window's pixels
  bool parked_ = false;

  std::string window_;
  std::string screen_;  // of the running X server
  bool withLauncher_ = false;  // set before StartGame to see the more-games panel
  std::string terminal_;       // set before StartGame to start the game on a terminal (SpawnOnTerminal)
  int errorFd_ = -1;           // set before StartGame: the game's standard error instead of the log
  std::vector<std::string> runAs_;  // set before StartGame: the command the game runs under (setpriv ...)
  std::string noLauncher_;     // the switch StartGame made, removed at the end
  XScreenshots shots_;
  testsupport::TempDir dir_;
};

}  // namespace e2e
