#include "platform/Display.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Draw.h"
#include "platform/ImageDecode.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/WindowSystem.h"

namespace platform {
namespace {

struct DisplayState {
  bool headless = false;
  bool videoUp = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  uint64_t generation = 0;
  bool fullScreen = false;
  int width = 0, height = 0;
  std::string title;
  Pixmap icon;
  FramePacer pacer;
  std::string rendererName;
};

// Never destroyed: images held by other statics may still let go of their textures at exit.
DisplayState& g = *new DisplayState;

}  // namespace

bool VideoDriverShowsWindows(const char* driver) {
  if (std::getenv("SDL_VIDEODRIVER")) return true;
  if (!driver) return false;
  for (const char* shown : {"x11", "wayland", "cocoa", "windows"})
    if (std::strcmp(driver, shown) == 0) return true;
  // The console's own screen, when no desktop is there to show a window on.
  return std::strcmp(driver, "kmsdrm") == 0 && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

namespace {

bool StartVideo() {
  if (g.videoUp) return true;
  // SDL would drop a press read together with a focus gain on its own, and the input layer, which
  // drops the one press that brings the focus back, would take the player's next one for it. Every
  // press comes through; the input layer alone decides (Input.cpp).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A software rasteriser takes and frees megabytes of vertex room at every large draw. Left to
  // itself, the allocator hands such blocks back to the system and takes them again as fresh
  // pages to fault in, every frame; kept, they serve the next frame. (A frame of 10,000 particles
  // spent more than twice its time so.)
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  if (g.headless) {
    // Some SDL builds lack the offscreen driver; the dummy one has a framebuffer as well.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    for (const char* driver : {"offscreen", "dummy"}) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        g.videoUp = true;
        break;
      }
    }
  } else {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    g.videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (g.videoUp && !VideoDriverShowsWindows(SDL_GetCurrentVideoDriver())) {
      // A desktop that was slow to answer (a busy machine) can leave SDL on a driver with no
      // screen: the game would run on unseen. The desktop's own driver is asked once more.
      const std::string fallen = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none";
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      g.videoUp = false;
      for (const char* driver : {"x11", "wayland"}) {
        if (!std::getenv(std::strcmp(driver, "x11") == 0 ? "DISPLAY" : "WAYLAND_DISPLAY")) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        g.videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (g.videoUp) break;
      }
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
      if (!g.videoUp) {
        Warn("Can't open a window: the video system found only the '" + fallen + "' driver, which shows nothing");
        return false;
      }
    }
  }
  if (!g.videoUp) {
    Warn(std::string("Can't start the video system: ") + SDL_GetError());
    return false;
  }
  // From now on SDL takes SIGINT and SIGTERM as a quit request, and a hang-up goes the same way.
  StartTakingHangUps();
  return true;
}

void ApplyIcon() {
  if (!g.window || g.icon.Empty()) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(g.icon.pixels.data(), g.icon.width, g.icon.height, 32,
                                                      g.icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  SDL_SetWindowIcon(g.window, s);
  SDL_FreeSurface(s);
}

int DriverIndex(const char* name) {
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
  }
  return -1;
}

SDL_Renderer* MakeRenderer(SDL_Window* window, bool headless) {
  // The drawing layer touches no GL state of its own, so SDL may batch its commands.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  if (headless) return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Renderer* r = nullptr;
  if (std::getenv("SDL_RENDER_DRIVER")) {
    // Whoever runs the program picked a renderer (benchmarks compare them); SDL honours it.
    r = SDL_CreateRenderer(window, -1, 0);
  } else {
    int gl = DriverIndex("opengl");
    if (gl >= 0) r = SDL_CreateRenderer(window, gl, SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  }
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return r;
}

bool EnterFullScreen(int width, int height, int hertz) {
  SDL_DisplayMode desktop;
  int index = SDL_GetWindowDisplayIndex(g.window);
  if (index < 0) index = 0;
  if (SDL_GetDesktopDisplayMode(index, &desktop) == 0 && desktop.w == width && desktop.h == height)
    return SDL_SetWindowFullscreen(g.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  SDL_DisplayMode want{}, got{};
  want.w = width;
  want.h = height;
  want.refresh_rate = hertz;
  if (!SDL_GetClosestDisplayMode(index, &want, &got) || got.w != width || got.h != height) {
    SDL_SetError("no display mode of %d x %d", width, height);
    return false;
  }
  if (SDL_SetWindowDisplayMode(g.window, &got) != 0) return false;
  return SDL_SetWindowFullscreen(g.window, SDL_WINDOW_FULLSCREEN) == 0;
}

void ReadOutputSize() {
  g.width = g.height = 0;
  if (g.renderer) SDL_GetRendererOutputSize(g.renderer, &g.width, &g.height);
}

// A window manager answers a full-screen request within a moment, a loaded machine's a little
// later; a display without one never does. Waited for in real time, whatever clock the program
// reads.
constexpr int kFullScreenAnswerLooks = 60;
constexpr int kFullScreenAnswerStepMs = 10;

// Whether the window system gave the window the size SDL went to for full screen, waiting a while
// for its answer; realW and realH say what it gave. True where the system cannot be asked.
bool FullScreenGranted(int& realW, int& realH) {
  for (int look = 1;; ++look) {
    // SDL takes the system's answer in as events (the input side keeps them queued).
    SDL_PumpEvents();
    int sdlW = 0, sdlH = 0;
    SDL_GetWindowSize(g.window, &sdlW, &sdlH);
    if (!SystemWindowSize(g.window, realW, realH)) return true;
    if (realW == sdlW && realH == sdlH) return true;
    if (look == kFullScreenAnswerLooks) return false;
    SDL_Delay(kFullScreenAnswerStepMs);
  }
}

// Back to a window after a full screen that did not come; SDL is told the size the window kept,
// so the drawing and the pointer follow the window that is there.
void LeaveFailedFullScreen(int width, int height) {
  SDL_SetWindowFullscreen(g.window, 0);
  if (width > 0 && height > 0) SDL_SetWindowSize(g.window, width, height);
  g.fullScreen = false;
  SDL_PumpEvents();
  ReadOutputSize();
  ResetDrawState();
}

}  // namespace

void FramePacer::Reset(int64_t now) {
  due_ = now;
  frame_ = 0;
}

int64_t FramePacer::NextDelay(int64_t now) {
  // Two frames in three take 17 ms and the third 16 ms: 1000 ms for every 60 frames.
  due_ += (frame_ % 3 == 2) ? 16 : 17;
  frame_ = (frame_ + 1) % 60;
  if (due_ <= now) {
    due_ = now;
    return 0;
  }
  return due_ - now;
}

bool OpenDisplay(int width, int height, int depth, int hertz) {
  if (width <= 0 || height <= 0) {
    Warn("Can't open a display of " + std::to_string(width) + " x " + std::to_string(height));
    return false;
  }
  if (!StartVideo()) return false;
  bool fullScreen = depth != 0 && !g.headless;
  if (!g.window) {
    Uint32 flags = g.headless ? 0 : SDL_WINDOW_OPENGL;
    // The 2D renderer never tests depth; without this SDL asks for a depth buffer the size of the
    // window (8 MB at 1920 x 1080, in system memory on a software rasteriser).
    if (!g.headless) SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    g.window = SDL_CreateWindow(g.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!g.window) {
      Warn(std::string("Can't open a window: ") + SDL_GetError());
      return false;
    }
    ApplyIcon();
    g.renderer = MakeRenderer(g.window, g.headless);
    if (!g.renderer) {
      Warn(std::string("Can't make a renderer: ") + SDL_GetError());
      SDL_DestroyWindow(g.window);
      g.window = nullptr;
      return false;
    }
    ++g.generation;
    DiscardDrawing();
    SDL_RendererInfo info;
    const bool known = SDL_GetRendererInfo(g.renderer, &info) == 0;
    g.rendererName = known ? info.name : "";
    SetMaxTextureSide(known ? static_cast<int>(std::min(info.max_texture_width, info.max_texture_height)) : 0);
    g.fullScreen = false;
  }
  if (fullScreen) {
    int keptW = 0, keptH = 0;
    SDL_GetWindowSize(g.window, &keptW, &keptH);
    if (!EnterFullScreen(width, height, hertz)) {
      Warn("Can't open full screen " + std::to_string(width) + " x " + std::to_string(height) + ": " +
           SDL_GetError());
      LeaveFailedFullScreen(keptW, keptH);
      return false;
    }
    int realW = 0, realH = 0;
    if (!FullScreenGranted(realW, realH)) {
      Warn("Can't open full screen " + std::to_string(width) + " x " + std::to_string(height) +
           ": the window system left the window at " + std::to_string(realW) + " x " + std::to_string(realH));
      LeaveFailedFullScreen(realW, realH);
      return false;
    }
  } else {
    if (g.fullScreen) SDL_SetWindowFullscreen(g.window, 0);
    SDL_SetWindowSize(g.window, width, height);
    SDL_SetWindowPosition(g.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  g.fullScreen = fullScreen;
  SDL_RenderSetVSync(g.renderer, fullScreen ? 1 : 0);
  // Lets the renderer see the new size now (the events stay queued for the input side).
  SDL_PumpEvents();
  FlushDrawing();
  ReadOutputSize();
  g.pacer.Reset(Millisecs());
  ResetDrawState();
  return true;
}

bool IsDisplayOpen() { return g.renderer != nullptr; }
bool IsFullScreen() { return g.renderer && g.fullScreen; }
int DisplayWidth() { return g.width; }
int DisplayHeight() { return g.height; }

int DesktopWidth() {
  SDL_DisplayMode mode;
  if (!StartVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return mode.w;
}

int DesktopHeight() {
  SDL_DisplayMode mode;
  if (!StartVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return mode.h;
}

void SetWindowTitle(StringView title) {
  g.title = ToUtf8(title);
  if (g.window) SDL_SetWindowTitle(g.window, g.title.c_str());
}

void SetWindowIcon(const Pixmap& icon) {
  g.icon = icon;
  ApplyIcon();
}

void SetHeadlessDisplay(bool headless) {
  if (headless == g.headless) return;
  if (g.videoUp) ShutdownDisplay();
  g.headless = headless;
}

bool IsHeadlessDisplay() { return g.headless; }

Pixmap ReadPixels() { return GrabPixmap(0, 0, g.width, g.height); }

void PresentDisplay(int sync) {
  if (!g.renderer) return;
  if (sync != 0 && !g.fullScreen && !g.headless) {
    int64_t wait = g.pacer.NextDelay(Millisecs());
    if (wait > 0) Delay(wait);
  }
  SDL_RenderPresent(g.renderer);
}

void ShutdownDisplay() {
  DiscardDrawing();
  if (g.renderer) SDL_DestroyRenderer(g.renderer);
  if (g.window) SDL_DestroyWindow(g.window);
  g.renderer = nullptr;
  g.window = nullptr;
  ++g.generation;
  g.fullScreen = false;
  g.width = g.height = 0;
  g.rendererName.clear();
  SetMaxTextureSide(0);
  if (g.videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g.videoUp = false;
  if (!SDL_WasInit(SDL_INIT_EVENTS)) StopTakingHangUps();
  // With nothing else of SDL in use, SDL_Quit also lets go of what video start-up took (D-Bus).
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

SDL_Window* DisplayWindow() { return g.window; }
SDL_Renderer* DisplayRenderer() { return g.renderer; }
std::string DisplayRendererName() { return g.rendererName; }
bool DisplayStoresRedFirst() { return g.renderer && g.rendererName == "opengl"; }
uint64_t DisplayGeneration() { return g.generation; }

}  // namespace platform
