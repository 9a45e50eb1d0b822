#pragma once
// The frame loop and the registry of screens and pop-ups: one current screen, one frame after
// another (update, draw, present, input, suspend and exit checks, window keys), screen changes at
// once or through the cross-fade, and the end of the program through an application-end function.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/system/SystemUpdate.h"
#include "platform/Rtti.h"

// A function run at the application's end (for one screen or any) or once per update.
class TAtEndFunction : public Object {
  QT_CLASS(TAtEndFunction);
  Ref<TAppScreen> ifScreen;  // Null: any screen
  std::function<void()> Func;
};

// What other modules do inside the frame. Each module sets its own; an empty function does
// nothing, so a frame runs without the module.
struct TMainLoopHooks {
  std::function<void()> ConsoleUpdate;
  std::function<void()> ConsoleDraw;
  std::function<void()> DrawCursor;          // the custom cursor
  std::function<void()> MouseResetVectors;   // the movement since the last frame forgotten
  std::function<void()> PauseAllSounds;
  std::function<void()> UnPauseAllSounds;
  std::function<void()> ToggleFullScreen;    // left Alt + Enter: reopen the display
  std::function<void()> ToggleStretched;     // left Alt + S: reopen the display
  std::function<void()> DrawSpecialInfo;     // the timed on-screen messages
};

// The frame loop, with class-level state only.
class MainLoop : public Object {
  QT_CLASS(MainLoop);

  // Left Alt, F4, Enter and 'S' as the window keys test them.
  static constexpr int kAltKey = 164;
  static constexpr int kF4Key = 115;
  static constexpr int kEnterKey = 13;
  static constexpr int kSKey = 83;
  // How long each pass of the suspend loop sleeps, so a suspended program leaves the core alone.
  static constexpr int kSuspendSleepMs = 20;

  static inline int FPSCounterOn = 0;
  // Set at start-up when "AppSuspendInsensitive.txt" exists: the loop never suspends.
  static inline int isSuspendInsensitive = 0;

  static void SaveAllScreensAndPopUps();
  static void AddScreen(const Ref<TAppScreen>& screen);
  static void AddPopUp(const Ref<TAppPopUp>& popup);
  // Without regard to case; screens first, then pop-ups. Null when none.
  static Ref<TAppScreen> FindScreen(StringView name);
  static Ref<TAppScreen> FindScreenId(int id);
  // The FPS flag as the boolean variable "FPSCounterOn".
  static void RegisterVariables();
  static void Update();
  static void Draw();
  static void Interface();
  static void DrawSpecialInfo();
  static void DrawFPS() {}
  // The frame loop; it ends only through the exit path.
  [[noreturn]] static void Start();
  // One frame of Start.
  static void Frame();
  static void SaveScreenshot();
  static String GetScreenshotPath();
  static void GoSuspend();
  static void GoExit();
  static Ref<TAppScreen> GetCurrScreenPopUp();
  static void SetCurrScreen(const Ref<TAppScreen>& screen);
  static void ShowPopUpNow(const Ref<TAppPopUp>& popup);
  static void HidePopUpNow(const Ref<TAppPopUp>& popup);
  static void ShowFPS() { FPSCounterOn = 1; }
  static void HideFPS() { FPSCounterOn = 0; }

  static Ref<TAppScreen> CurrentScreen();
  static const std::vector<Ref<TAppScreen>>& Screens();
  static const std::vector<Ref<TAppPopUp>>& PopUps();
  static const std::vector<Ref<TAtEndFunction>>& AtEndFunctions();
  static const std::vector<Ref<TAtEndFunction>>& UpdateFunctions();
  static const std::vector<Ref<TInSystemFunction>>& DrawFunctions();
  static TMainLoopHooks& Hooks();
  // Milliseconds the last frame took.
  static int64_t LastFrameTime();

  // How the process ends (std::exit by default) and how the suspend loop sleeps
  // (platform::Delay by default); tests replace them. An empty function restores the default.
  static void SetProcessEndFunction(std::function<void(int)> end);
  static void SetSleepFunction(std::function<void(int64_t)> sleep);

  // Forgets every screen, function, hook and setting (tests start from nothing).
  static void ResetState();
};

// Ends the process with that exit code through the process-end function (which only a test's
// replacement returns from).
void EndProcess(int code);

// Cross-faded switch to screen; func runs at the switch (after the old screen was left, before
// the new one is started). A call while a change runs retargets that change.
void ChangeScreen(const Ref<TAppScreen>& screen, std::function<void()> func = nullptr);
// Switch at once: the screen becomes current (started the first time), then func, then Prepare.
void ChangeScreenInstantly(const Ref<TAppScreen>& screen, std::function<void()> func = nullptr);
void SetScreen(const Ref<TAppScreen>& screen);
Ref<TAppScreen> GetCurrentScreen();
String GetCurrentScreenName();
Ref<TAppPopUp> GetCurrentPopUp();
Ref<TAppScreen> GetCurrScreenPopUpWrapper();
Ref<TAppScreen> FindScreenByName(StringView name);
Ref<TAppScreen> FindScreenById(int id);
// The game's application-end function, which replaces CloseApp; and the function every pass of
// the suspend loop calls.
void SetOnExitFunction(std::function<void()> func);
void SetOnSuspendFunction(std::function<void()> func);
// The engine's own shutdown, used only when no application-end function is set.
void CloseApp();
// MainLoop::RegisterVariables (engine start-up).
void RegisterMainLoopVariables();
void AddAtEndFunction(std::function<void()> func, const Ref<TAppScreen>& screen = nullptr);
void AddUpdateFunction(std::function<void()> func);
void AddDrawFunction(std::function<void()> func);
