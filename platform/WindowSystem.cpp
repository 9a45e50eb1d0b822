#include "platform/WindowSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace platform {
namespace {

using GetGeometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);

// The X library is SDL's: its function is looked up where SDL has it, so the game links no X
// library of its own and runs where SDL runs without one.
GetGeometry XGetGeometryOfSdl() {
  static const GetGeometry get = [] {
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    void* fn = dlsym(lib ? lib : RTLD_DEFAULT, "XGetGeometry");
    return reinterpret_cast<GetGeometry>(fn);
  }();
  return get;
}

}  // namespace

bool SystemWindowSize(SDL_Window* window, int& width, int& height) {
  if (!window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  const GetGeometry get = XGetGeometryOfSdl();
  if (!get) return false;
  Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  // A round trip: the answer holds every request SDL has sent before it.
  if (!get(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth)) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace platform
