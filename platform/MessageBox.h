#pragma once
// The program's own modal message box, drawn with plain SDL in the program's own process: a window
// of its own with the message word-wrapped in the built-in bitmap font beside a sign, and an OK
// button. It takes the keyboard focus itself, so its keys work with or without a window manager,
// and it starts no other process, so nothing stays behind when the program is ended while it
// shows. Main thread only.
#include <SDL.h>

#include <vector>

#include "platform/Font.h"
#include "platform/Pixmap.h"
#include "platform/String.h"

namespace platform {

// Shows the box and waits until it is answered: Enter, Escape, Alt+F4, the window's close button,
// a click on OK, or a quit request (SIGINT, SIGTERM, a hang-up), which then stays queued for the
// program. Events of the program's other windows wait for the program too. Starts SDL's video for
// its own time when it is not running and DISPLAY or WAYLAND_DISPLAY names a display. False, with
// nothing shown, when no window opens on a screen (no display, or a video driver that shows none,
// as the headless one) or while another box is up.
bool RunMessageBox(StringView title, StringView text, bool isError);

// ---- Its parts, which need no display.

// The text in lines no wider than maxWidth pixels of the font: broken at spaces (which the break
// drops), a word wider than a line after its last character that fits. "\n" starts a line, "\r"
// is dropped and a tab is a space.
std::vector<String> WrapText(Font& font, StringView text, int maxWidth);

// Where the box puts its parts, in pixels of its window.
struct MessageBoxLayout {
  int width = 0, height = 0;
  int scale = 1;  // each pixel of the font is drawn scale x scale
  SDL_Rect sign{};
  SDL_Rect text{};  // the lines, lineStep apart
  std::vector<String> lines;
  SDL_Rect button{};
  int lineStep = 0;  // from one line's top to the next one's
};

// The box for the text, sized for a screen of screenWidth x screenHeight pixels (0 when unknown):
// its font drawn larger on a large screen, and no wider or taller than the screen allows (a text
// too long for it ends in "...").
MessageBoxLayout LayOutMessageBox(Font& font, StringView text, int screenWidth, int screenHeight);

// The box's picture at the layout's size; `pressed` draws OK held down.
Pixmap DrawMessageBox(Font& font, const MessageBoxLayout& layout, bool isError, bool pressed);

// What the events so far have done to a box.
struct MessageBoxInput {
  bool pressed = false;  // the left button went down on OK and is still down
  bool quit = false;     // a quit request answered the box
};
// Whether the event answers the box whose window has the id `window`; every event of another
// window answers nothing.
bool MessageBoxAnsweredBy(const SDL_Event& e, Uint32 window, const MessageBoxLayout& layout, MessageBoxInput& input);

// The window an event belongs to; 0 for one that belongs to none (a quit request, say).
Uint32 EventWindowId(const SDL_Event& e);

}  // namespace platform
