#pragma once
// The display: one SDL window and one SDL renderer kept for the life of the process. Opening it
// again changes size, full screen and vertical sync on the same window, so every texture made on
// the renderer survives. A headless mode (SDL's offscreen video driver and the software renderer)
// serves tests and CI; the frame is read back with ReadPixels. Main thread only.
#include <cstdint>
#include <string>

#include "platform/Pixmap.h"
#include "platform/String.h"

struct SDL_Window;
struct SDL_Renderer;

namespace platform {

// Opens the display, or changes the one that is open. depth 0 gives a window of width x height;
// any other depth gives full screen (the desktop itself when the size is the desktop's, else the
// nearest display mode of that size and refresh rate `hertz`). Full screen waits for vertical sync
// at each Flip; a window is paced by FramePacer. The drawing state is reset to its defaults over
// the new size. False plus a warning when no display could be opened, or full screen could not be
// entered (the window is then left as a window of its former size). Headless, every display is a
// window.
bool OpenDisplay(int width, int height, int depth = 0, int hertz = 60);
bool IsDisplayOpen();
bool IsFullScreen();
// The back buffer's size in pixels; 0 while no display is open.
int DisplayWidth();
int DisplayHeight();
// The desktop's size in pixels (the video system is started when needed); 0 when there is none.
int DesktopWidth();
int DesktopHeight();

// Kept and applied to the window whenever there is one.
void SetWindowTitle(StringView title);
void SetWindowIcon(const Pixmap& icon);

// Chooses the offscreen video driver ("dummy" when that is missing) and the software renderer.
// Takes effect at the next OpenDisplay; an open display of the other kind is shut down first.
void SetHeadlessDisplay(bool headless);
// Whether SDL's video driver of that name puts a window on a screen (the desktop's drivers; the
// console's only without a desktop; any driver named in SDL_VIDEODRIVER). Outside a headless run
// the display opens on no other: the game never runs on unseen.
bool VideoDriverShowsWindows(const char* driver);
bool IsHeadlessDisplay();

// The whole back buffer of the frame being drawn (queued drawing is flushed first), alpha 255.
// Empty when no display is open.
Pixmap ReadPixels();

// Puts the frame on screen. sync -1: wait as the display's kind says (vertical sync in full screen,
// the frame pacer in a window, nothing headless); 0: at once (still vertical sync in full screen).
void PresentDisplay(int sync = -1);

// Ends the window, the renderer and the video system (program end, and tests that switch kind).
// Every texture made so far is gone; images keep drawing nothing.
void ShutdownDisplay();

// For the input side and benchmarks: the SDL objects (null while no display is open), the name of
// the renderer in use ("opengl", "software"...) and a count that changes whenever the renderer is
// replaced, so caches of renderer objects know when to drop them.
SDL_Window* DisplayWindow();
SDL_Renderer* DisplayRenderer();
std::string DisplayRendererName();
// Whether the renderer keeps texture pixels red byte first (the OpenGL one), so that pixels
// handed over in that order need no converting on upload.
bool DisplayStoresRedFirst();
uint64_t DisplayGeneration();

// Paces frames in a window: each frame is due 16 ms after the previous one, 17 ms on 40 of every
// 60 frames (one second per 60 frames); it sleeps until the due time, and a frame that is already
// late moves the due time to now instead of catching up.
class FramePacer {
public:
  // The previous frame counts as due at `now`.
  void Reset(int64_t now);
  // Milliseconds to sleep before the frame noted at `now` is presented.
  int64_t NextDelay(int64_t now);
  int64_t LastDue() const { return due_; }

private:
  int64_t due_ = 0;
  int frame_ = 0;
};

}  // namespace platform
