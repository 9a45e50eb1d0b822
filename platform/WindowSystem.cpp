#include "platform/WindowSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace platform {
namespace {

using GetGeometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);

// The X library is SDL's: its functions are looked up where SDL has them, so the game links no X
// library of its own and runs where SDL runs without one.
void* XFunctionOfSdl(const char* name) {
  void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  return dlsym(lib ? lib : RTLD_DEFAULT, name);
}

GetGeometry XGetGeometryOfSdl() {
  static const GetGeometry get = reinterpret_cast<GetGeometry>(XFunctionOfSdl("XGetGeometry"));
  return get;
}

GetAttributes XGetWindowAttributesOfSdl() {
  static const GetAttributes get = reinterpret_cast<GetAttributes>(XFunctionOfSdl("XGetWindowAttributes"));
  return get;
}

// The window's X display and id; false for a window of another video driver.
bool X11Window(SDL_Window* window, Display*& display, Window& id) {
  if (!window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  id = info.info.x11.window;
  return true;
}

}  // namespace

bool SystemWindowSize(SDL_Window* window, int& width, int& height) {
  Display* display = nullptr;
  Window id = 0;
  const GetGeometry get = XGetGeometryOfSdl();
  if (!X11Window(window, display, id) || !get) return false;
  Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  // A round trip: the answer holds every request SDL has sent before it.
  if (!get(display, id, &root, &x, &y, &w, &h, &border, &depth)) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool SystemWindowViewable(SDL_Window* window) {
  Display* display = nullptr;
  Window id = 0;
  const GetAttributes get = XGetWindowAttributesOfSdl();
  if (!X11Window(window, display, id) || !get) return false;
  // The focus given to a window that is not viewable is an X error, and SDL ends the program on one.
  XWindowAttributes attributes{};
  return get(display, id, &attributes) && attributes.map_state == IsViewable;
}

}  // namespace platform
