#pragma once
// Keyboard, mouse and window state in the polled form the engine reads once per frame. PollSystem
// drains SDL's event queue into it; tests feed scripted events through HandleEvent. Key codes are
// Windows virtual-key codes (VirtualKeys.h). Main thread only.
#include <SDL.h>

#include <functional>

#include "platform/VirtualKeys.h"

namespace platform {

// Handles every pending SDL event (and starts SDL's text input once video is up).
void PollSystem();
// Folds one event into the keyboard, mouse and window state.
void HandleEvent(const SDL_Event& event);

// Keyboard. A code outside 0..255 is no key: never hit, never held.
int KeyHit(int vk);    // presses since the last query of that key (or FlushKeys); the query clears it
bool KeyDown(int vk);  // held now
// Typed characters, oldest first: text input plus 8, 13 and 27 from Backspace, Enter and Escape.
int GetChar();   // takes the next one; 0 when none
int PeekChar();  // the next one without taking it; 0 when none
void FlushKeys();  // hit counts, held keys and typed characters forgotten
void FlushKeyPresses();  // hit counts and held keys forgotten; the typed characters stay queued
// A key still down on the keyboard after a flush is held again from the next PollSystem (no press
// is counted for it): a flush forgets what was pressed, not what is held. The keyboard is SDL's
// state unless `down` replaces it (tests; an empty function puts SDL's back): whether the key of
// an SDL scancode is down now.
void SetKeyboardSource(std::function<bool(int scancode)> down);

inline constexpr int kCharQueueSize = 256;

// Mouse: buttons 1 left, 2 right, 3 middle; position in window pixels; the wheel accumulated.
int MouseX();
int MouseY();
int MouseZ();
int MouseHit(int button);    // presses since the last query of that button (or FlushMouse)
bool MouseDown(int button);  // held now
void FlushMouse();           // hit counts and held buttons forgotten

// The system pointer over the window.
void ShowPointer();
void HidePointer();
bool PointerShown();

// Window state.
bool CloseRequested();    // the window's close button or a quit request since the last clear
void ClearCloseRequest();
// Whether F4, Enter or S was pressed while left Alt was held since the last call of each; such a
// key counts no hit and types no character.
bool TakeQuitChord();
bool TakeFullScreenChord();
bool TakeStretchChord();
bool WindowActive();      // focused and not minimised

// A hang-up (SIGHUP: the terminal the program was started from has closed) is a close request, as
// SDL makes one of SIGINT and SIGTERM while its events run. The display starts taking hang-ups
// when SDL's video starts and stops when SDL's events end; before, a hang-up ends the program at
// once, as SIGTERM does then, with nothing to save yet. A hang-up that is ignored already (nohup)
// stays ignored. Each PollSystem turns a hang-up that came into a close request.
void StartTakingHangUps();
void StopTakingHangUps();
// Whether a hang-up came since the last call; the message box reads it as its own quit request.
bool TakeHangUp();

}  // namespace platform
