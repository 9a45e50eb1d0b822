#include "platform/Input.h"

#include <array>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/String.h"

namespace platform {

int VirtualKeyFromScancode(int sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return VK_A + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return VK_F13 + (sc - SDL_SCANCODE_F13);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0: return VK_0;
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_RETURN2: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;  // the same key on ISO boards
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_COMMA: return VK_SEPARATOR;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_MENU: return VK_APPS;
    case SDL_SCANCODE_EXECUTE: return VK_EXECUTE;
    case SDL_SCANCODE_HELP: return VK_HELP;
    case SDL_SCANCODE_SELECT: return VK_SELECT;
    case SDL_SCANCODE_CLEAR: return VK_CLEAR;
    case SDL_SCANCODE_MUTE: return VK_VOLUME_MUTE;
    case SDL_SCANCODE_VOLUMEUP: return VK_VOLUME_UP;
    case SDL_SCANCODE_VOLUMEDOWN: return VK_VOLUME_DOWN;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_AUDIONEXT: return VK_MEDIA_NEXT_TRACK;
    case SDL_SCANCODE_AUDIOPREV: return VK_MEDIA_PREV_TRACK;
    case SDL_SCANCODE_AUDIOSTOP: return VK_MEDIA_STOP;
    case SDL_SCANCODE_AUDIOPLAY: return VK_MEDIA_PLAY_PAUSE;
    case SDL_SCANCODE_AUDIOMUTE: return VK_VOLUME_MUTE;
    case SDL_SCANCODE_MEDIASELECT: return VK_LAUNCH_MEDIA_SELECT;
    case SDL_SCANCODE_WWW: return VK_BROWSER_HOME;
    case SDL_SCANCODE_MAIL: return VK_LAUNCH_MAIL;
    case SDL_SCANCODE_CALCULATOR: return VK_LAUNCH_APP2;
    case SDL_SCANCODE_COMPUTER: return VK_LAUNCH_APP1;
    case SDL_SCANCODE_AC_SEARCH: return VK_BROWSER_SEARCH;
    case SDL_SCANCODE_AC_HOME: return VK_BROWSER_HOME;
    case SDL_SCANCODE_AC_BACK: return VK_BROWSER_BACK;
    case SDL_SCANCODE_AC_FORWARD: return VK_BROWSER_FORWARD;
    case SDL_SCANCODE_AC_STOP: return VK_BROWSER_STOP;
    case SDL_SCANCODE_AC_REFRESH: return VK_BROWSER_REFRESH;
    case SDL_SCANCODE_AC_BOOKMARKS: return VK_BROWSER_FAVORITES;
    case SDL_SCANCODE_SLEEP: return VK_SLEEP;
    default: return 0;
  }
}

namespace {

// Everything the input layer remembers between frames.
struct InputState {
  std::array<int, 256> keyHits{};
  std::array<bool, 256> keyDown{};
  std::array<char16_t, kCharQueueSize> chars{};
  int charHead = 0;  // next to take
  int charCount = 0;
  std::array<int, 4> mouseHits{};  // index 1..3
  std::array<bool, 4> mouseDown{};
  int mouseX = 0, mouseY = 0, mouseZ = 0;
  bool pointerShown = true;
  bool closeRequested = false;
  // Left Alt with F4, Enter or S, pressed since the last take of each.
  bool quitChord = false;
  bool fullScreenChord = false;
  bool stretchChord = false;
  // A window key just taken with left Alt: SDL still sends the character the key types, which is
  // no typing either while left Alt stays held and no other key has been pressed.
  bool chordTyped = false;
  bool focused = true;  // a window starts active; only a focus loss says otherwise
  bool minimised = false;
  // The click that brings the window back to the front is no press of the game's: a press while
  // the window has no focus, or the first one just after the focus came back, is dropped, and so
  // is its hold until its release.
  bool refocused = false;
  Uint32 refocusedAt = 0;  // SDL's event time of the focus gain
  bool flushed = false;    // held keys forgotten since the last poll
};

// A window manager hands the focus over with the click that asked for it, a few milliseconds
// apart; a later press is the player's own.
constexpr Uint32 kRefocusClickMs = 250;

InputState& State() {
  static InputState s;
  return s;
}

std::function<bool(int)>& KeyboardSource() {
  static std::function<bool(int)> source;
  return source;
}

bool ScancodeDown(int sc) {
  if (const std::function<bool(int)>& source = KeyboardSource()) return source(sc);
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  return keys && sc < count && keys[sc];
}

bool ValidKey(int vk) { return vk >= 0 && vk < 256; }
bool ValidButton(int b) { return b >= 1 && b <= 3; }

void PushChar(char16_t c) {
  InputState& s = State();
  if (s.charCount == kCharQueueSize) return;  // a full queue drops new characters
  s.chars[static_cast<size_t>((s.charHead + s.charCount) % kCharQueueSize)] = c;
  ++s.charCount;
}

// The generic Shift, Control and Alt codes follow their two sided keys.
int GenericOf(int vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return 0;
  }
}

void UpdateGeneric(int generic) {
  InputState& s = State();
  switch (generic) {
    case VK_SHIFT: s.keyDown[VK_SHIFT] = s.keyDown[VK_LSHIFT] || s.keyDown[VK_RSHIFT]; break;
    case VK_CONTROL: s.keyDown[VK_CONTROL] = s.keyDown[VK_LCONTROL] || s.keyDown[VK_RCONTROL]; break;
    case VK_MENU: s.keyDown[VK_MENU] = s.keyDown[VK_LMENU] || s.keyDown[VK_RMENU]; break;
    default: break;
  }
}

// The window key that goes with left Alt, or null for any other key.
bool* ChordOf(int vk) {
  InputState& s = State();
  switch (vk) {
    case VK_F4: return &s.quitChord;
    case VK_RETURN: return &s.fullScreenChord;
    case 'S': return &s.stretchChord;
    default: return nullptr;
  }
}

bool Take(bool& chord) {
  const bool taken = chord;
  chord = false;
  return taken;
}

void OnKey(const SDL_KeyboardEvent& e, bool pressed) {
  InputState& s = State();
  const int vk = VirtualKeyFromScancode(e.keysym.scancode);
  if (pressed) {
    // Left Alt with F4, Enter or S is taken as it happens: a long frame may see both keys up
    // again, and a developer key on F4 or a question's Enter must not use the hit up first. The
    // chord types nothing either (its Enter would answer a question as well).
    if (bool* chord = s.keyDown[VK_LMENU] ? ChordOf(vk) : nullptr) {
      s.chordTyped = true;  // a repeat types the character again
      if (e.repeat) return;
      *chord = true;
      s.keyDown[static_cast<size_t>(vk)] = true;
      return;
    }
    s.chordTyped = false;
    // Key repeat types characters again but is no new press.
    if (vk == VK_BACK || vk == VK_RETURN || vk == VK_ESCAPE) PushChar(static_cast<char16_t>(vk));
    if (vk == 0 || e.repeat) return;
    const int generic = GenericOf(vk);
    ++s.keyHits[static_cast<size_t>(vk)];
    s.keyDown[static_cast<size_t>(vk)] = true;
    if (generic) {
      ++s.keyHits[static_cast<size_t>(generic)];
      UpdateGeneric(generic);
    }
  } else {
    if (vk == 0) return;
    s.keyDown[static_cast<size_t>(vk)] = false;
    UpdateGeneric(GenericOf(vk));
  }
}

void OnText(const char* utf8) {
  InputState& s = State();
  const bool chordCharacter = s.chordTyped && s.keyDown[VK_LMENU];
  s.chordTyped = false;
  if (chordCharacter) return;
  const String text = FromUtf8(std::string_view(utf8));
  for (char16_t c : text) {
    // Characters beyond 16 bits arrive as surrogate pairs; the queue holds none of them.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    PushChar(c);
  }
}

int ButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
  }
}

void OnWindow(const SDL_WindowEvent& e) {
  InputState& s = State();
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: s.closeRequested = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (!s.focused) {
        s.refocused = true;
        s.refocusedAt = e.timestamp;
      }
      s.focused = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      s.focused = false;
      // Keys released while another window has the focus never report their release.
      s.keyDown.fill(false);
      break;
    case SDL_WINDOWEVENT_MINIMIZED: s.minimised = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: s.minimised = false; break;
    default: break;
  }
}

// After a flush, the keys still down are held again: a key held while a pop-up closes (or the
// screen changes) sends no second press, so it would otherwise stay up until pressed anew.
void HoldKeysStillDown() {
  InputState& s = State();
  if (!s.flushed) return;
  s.flushed = false;
  if (!s.focused) return;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const int vk = VirtualKeyFromScancode(sc);
    if (vk == 0 || !ScancodeDown(sc)) continue;
    s.keyDown[static_cast<size_t>(vk)] = true;
    UpdateGeneric(GenericOf(vk));
  }
}

}  // namespace

void HandleEvent(const SDL_Event& e) {
  InputState& s = State();
  switch (e.type) {
    case SDL_KEYDOWN: OnKey(e.key, true); break;
    case SDL_KEYUP: OnKey(e.key, false); break;
    case SDL_TEXTINPUT: OnText(e.text.text); break;
    case SDL_MOUSEMOTION:
      s.mouseX = e.motion.x;
      s.mouseY = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int b = ButtonOf(e.button.button);
      if (!b) break;
      s.mouseX = e.button.x;
      s.mouseY = e.button.y;
      const size_t i = static_cast<size_t>(b);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        const bool focusClick = !s.focused || (s.refocused && e.button.timestamp - s.refocusedAt <= kRefocusClickMs);
        s.refocused = false;
        if (focusClick) break;
        ++s.mouseHits[i];
        s.mouseDown[i] = true;
      } else {
        s.mouseDown[i] = false;
      }
      break;
    }
    case SDL_MOUSEWHEEL:
      s.mouseZ += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      break;
    case SDL_WINDOWEVENT: OnWindow(e.window); break;
    case SDL_QUIT: s.closeRequested = true; break;
    default: break;
  }
}

void PollSystem() {
  if (SDL_WasInit(SDL_INIT_VIDEO) && !SDL_IsTextInputActive()) SDL_StartTextInput();
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
  }
  if (TakeHangUp()) State().closeRequested = true;
  HoldKeysStillDown();
}

namespace {

// Written by the handler, which may do nothing else: it interrupts any code on any thread.
volatile sig_atomic_t gHungUp = 0;
bool gTakingHangUps = false;

extern "C" void OnHangUp(int) { gHungUp = 1; }

}  // namespace

void StartTakingHangUps() {
  if (gTakingHangUps) return;
  struct sigaction was{};
  if (::sigaction(SIGHUP, nullptr, &was) != 0) return;
  if ((was.sa_flags & SA_SIGINFO) || was.sa_handler != SIG_DFL) return;
  struct sigaction sa{};
  sa.sa_handler = OnHangUp;
  sigemptyset(&sa.sa_mask);
  // A save the hang-up comes in the middle of goes on with its writes.
  sa.sa_flags = SA_RESTART;
  if (::sigaction(SIGHUP, &sa, nullptr) == 0) gTakingHangUps = true;
}

void StopTakingHangUps() {
  if (!gTakingHangUps) return;
  struct sigaction sa{};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGHUP, &sa, nullptr);
  gTakingHangUps = false;
  gHungUp = 0;
}

bool TakeHangUp() {
  if (!gHungUp) return false;
  gHungUp = 0;
  return true;
}

int KeyHit(int vk) {
  if (!ValidKey(vk)) return 0;
  int& hits = State().keyHits[static_cast<size_t>(vk)];
  const int n = hits;
  hits = 0;
  return n;
}

bool KeyDown(int vk) { return ValidKey(vk) && State().keyDown[static_cast<size_t>(vk)]; }

void SetKeyboardSource(std::function<bool(int scancode)> down) { KeyboardSource() = std::move(down); }

int GetChar() {
  InputState& s = State();
  if (s.charCount == 0) return 0;
  const char16_t c = s.chars[static_cast<size_t>(s.charHead)];
  s.charHead = (s.charHead + 1) % kCharQueueSize;
  --s.charCount;
  return c;
}

int PeekChar() {
  const InputState& s = State();
  return s.charCount ? s.chars[static_cast<size_t>(s.charHead)] : 0;
}

void FlushKeyPresses() {
  InputState& s = State();
  s.keyHits.fill(0);
  s.keyDown.fill(false);
  s.flushed = true;
}

void FlushKeys() {
  FlushKeyPresses();
  InputState& s = State();
  s.charHead = 0;
  s.charCount = 0;
}

int MouseX() { return State().mouseX; }
int MouseY() { return State().mouseY; }
int MouseZ() { return State().mouseZ; }

int MouseHit(int button) {
  if (!ValidButton(button)) return 0;
  int& hits = State().mouseHits[static_cast<size_t>(button)];
  const int n = hits;
  hits = 0;
  return n;
}

bool MouseDown(int button) { return ValidButton(button) && State().mouseDown[static_cast<size_t>(button)]; }

void FlushMouse() {
  InputState& s = State();
  s.mouseHits.fill(0);
  s.mouseDown.fill(false);
  s.refocused = false;
}

void ShowPointer() {
  State().pointerShown = true;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
}

void HidePointer() {
  State().pointerShown = false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
}

bool PointerShown() { return State().pointerShown; }

bool CloseRequested() { return State().closeRequested; }

bool TakeQuitChord() { return Take(State().quitChord); }
bool TakeFullScreenChord() { return Take(State().fullScreenChord); }
bool TakeStretchChord() { return Take(State().stretchChord); }
void ClearCloseRequest() { State().closeRequested = false; }

bool WindowActive() {
  const InputState& s = State();
  return s.focused && !s.minimised;
}

}  // namespace platform
