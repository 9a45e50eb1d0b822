#pragma once
// What the window system itself says of the game's window. SDL reports the size it asked for
// (full screen, say) until the system answers otherwise, and a system without a window manager
// never answers a full-screen request: only the system knows the window it gave.
struct SDL_Window;

namespace platform {

// The window's size in pixels as the window system holds it now; false where the system cannot
// be asked (a video driver other than X11), and then SDL's own size is all there is to go by.
bool SystemWindowSize(SDL_Window* window, int& width, int& height);

// Whether the window system shows the window now (it and every window it lies in are mapped): only
// such a window may be given the keyboard focus. False where the system cannot be asked.
bool SystemWindowViewable(SDL_Window* window);

}  // namespace platform
