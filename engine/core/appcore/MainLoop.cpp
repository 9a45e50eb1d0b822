/*
 * Runs the program frame by frame and keeps what the frames work on (current screen, registries,
 * function lists, hooks) in one static LoopState. Frame clears, updates, draws, flips, polls and
 * passes input on, then checks for suspension, exit and the window keys. A screen change replaces
 * the current screen through SetCurrScreen, either directly or by making the crosser current,
 * which sets the target itself when its fade ends. Exit runs from GoExit to the installed function
 * or to CloseApp, which finishes in EndProcess.
 */
#include "engine/core/appcore/MainLoop.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/ScreenCrosser.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/DeltaTime.h"
#include "engine/core/system/GlobalAccess.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/JpegEncode.h"

using platform::EqualsNoCase;
using platform::FromUtf8;

QT_REGISTER_CLASS(TAtEndFunction, Object) {
  c.Field("ifScreen", &TAtEndFunction::ifScreen);
  c.Field("Func", &TAtEndFunction::Func, "Function");
}

QT_REGISTER_CLASS(MainLoop, Object) {}

namespace {

struct LoopState {
  Ref<TAppScreen> current;
  std::vector<Ref<TAppScreen>> screens;
  std::vector<Ref<TAppPopUp>> popups;
  std::vector<Ref<TAtEndFunction>> atEnd;
  std::vector<Ref<TAtEndFunction>> update;
  std::vector<Ref<TInSystemFunction>> draw;
  std::function<void()> onExit;
  std::function<void()> onSuspend;
  std::function<void(int)> processEnd;
  std::function<void(int64_t)> sleep;
  TMainLoopHooks hooks;
  int64_t lastFrameTime = 0;
};

LoopState& L() {
  static LoopState state;
  return state;
}

void Call(const std::function<void()>& f) {
  if (f) f();
}

// The window keys go with left Alt; their hits are read (and so cleared) only while it is held.
bool AltWith(int key) { return platform::KeyDown(MainLoop::kAltKey) && platform::KeyHit(key) > 0; }

// Read once per frame; reading clears it.
bool TakeCloseRequest() {
  // The request has to be copied before it is cleared, or it would be lost.
  const bool asked = platform::CloseRequested();
  platform::ClearCloseRequest();
  return asked;
}

}  // namespace

// ---- Registry

void MainLoop::SaveAllScreensAndPopUps() {
  for (const Ref<TAppScreen>& screen : Screens()) screen->SaveScreen(0);
  for (const Ref<TAppPopUp>& popup : PopUps()) popup->SaveScreen(0);
}

void MainLoop::AddScreen(const Ref<TAppScreen>& screen) {
  // This entry stays until ResetState, while the one in Loader's queue goes when its loading step
  // is taken.
  L().screens.push_back(screen);
  Loader::AddScreen(screen);
}

void MainLoop::AddPopUp(const Ref<TAppPopUp>& popup) {
  L().popups.push_back(popup);
  Loader::AddPopUp(popup);
}

// When several screens share a name, the one registered first is returned.
Ref<TAppScreen> MainLoop::FindScreen(StringView name) {
  for (const Ref<TAppScreen>& screen : Screens())
    if (EqualsNoCase(screen->Name, name)) return screen;
  for (const Ref<TAppPopUp>& popup : PopUps())
    if (EqualsNoCase(popup->Name, name)) return popup;
  return nullptr;
}

Ref<TAppScreen> MainLoop::FindScreenId(int id) {
  for (const Ref<TAppScreen>& screen : Screens())
    if (screen->Id == id) return screen;
  for (const Ref<TAppPopUp>& popup : PopUps())
    if (popup->Id == id) return popup;
  return nullptr;
}

void MainLoop::RegisterVariables() { RegisterVarBool(&FPSCounterOn, u"FPSCounterOn"); }

// ---- The frame

void MainLoop::Update() {
  SystemUpdate();
  // The local reference keeps the screen alive even if its own update makes another screen
  // current.
  if (const Ref<TAppScreen> screen = L().current) {
    // The screen's own UpdateScreen is not called from here while a pop-up is showing.
    if (screen->isPopUpShowed())
      screen->UpdatePopUps();
    else
      screen->UpdateScreen();
  }
  // A function may add another; the copy runs the ones present when the step began.
  const std::vector<Ref<TAtEndFunction>> functions = L().update;
  for (const Ref<TAtEndFunction>& fn : functions) Call(fn->Func);
  Call(L().hooks.ConsoleUpdate);
}

void MainLoop::Draw() {
  if (const Ref<TAppScreen> screen = L().current) {
    if (!screen->isAnyPopUpHidingScreen()) screen->DrawScreen();
    screen->DrawPopUps();
  }
  // Drawn after the screen and its pop-ups, so the console and the messages lie on top of them;
  // the registered draw functions come last.
  Call(L().hooks.ConsoleDraw);
  DrawSpecialInfo();
  DrawFPS();
  const std::vector<Ref<TInSystemFunction>> functions = L().draw;
  for (const Ref<TInSystemFunction>& fn : functions) fn->run();
}

void MainLoop::Interface() {
  // Only the last pop-up gets input, or the screen itself when it has none. ResetUI goes to this
  // same target even if Interface has changed the screen meanwhile.
  const Ref<TAppScreen> target = GetCurrScreenPopUp();
  if (!target || target->isLocked) return;
  target->Interface();
  target->ResetUI();
}

void MainLoop::Start() {
  for (;;) Frame();
}

void MainLoop::Frame() {
  LoopState& s = L();
  // Input is polled after the flip and handled at the end of the frame, so its effects are first
  // drawn in the next one.
  const int64_t started = platform::Millisecs();
  platform::Cls();
  Update();
  Draw();
  if (!s.current || s.current->isMouseDrawed) Call(s.hooks.DrawCursor);
  platform::Flip(-1);
  platform::PollSystem();
  Interface();
  // This has to come before TakeCloseRequest, which clears the flag that GoSuspend's loop watches
  // in order to end.
  if (!platform::WindowActive() && !isSuspendInsensitive) GoSuspend();
  // Both requests are read into variables first, so the || below cannot skip one of the reads and
  // leave it for a later frame.
  const bool close = TakeCloseRequest();
  const bool chord = platform::TakeQuitChord();
  if (close || chord || AltWith(kF4Key)) GoExit();
  if (platform::TakeFullScreenChord() || AltWith(kEnterKey)) Call(s.hooks.ToggleFullScreen);
  if (platform::TakeStretchChord() || AltWith(kSKey)) Call(s.hooks.ToggleStretched);
  // Time spent inside GoSuspend is counted too, as the suspension happens within the frame.
  s.lastFrameTime = platform::Millisecs() - started;
}

void MainLoop::SaveScreenshot() {
  const String path = GetScreenshotPath();
  // The path is empty when all 1000 names are taken; then nothing is saved.
  if (path.empty()) return;
  platform::SaveJpeg(platform::GrabPixmap(0, 0, platform::DisplayWidth(), platform::DisplayHeight()), path, 75);
}

String MainLoop::GetScreenshotPath() {
  // The lowest free number wins, so gaps are filled: with 0001, 0002 and 0004 on disk, the result
  // is Screenshot-0003.jpg.
  for (int n = 1; n <= 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Screenshot-%04d.jpg", n);
    const String path = FromUtf8(std::string_view(name));
    if (platform::FileType(path) == platform::FILETYPE_NONE) return path;
  }
  return String();
}

void MainLoop::GoSuspend() {
  LoopState& s = L();
  // Returning before the sounds are paused keeps the pause and unpause calls in pairs.
  if (s.current && s.current->isNotSuspentionAware) return;
  Call(s.hooks.PauseAllSounds);
  ClockSkipPause();
  // The end condition is tested after the poll, so at least one pass runs and onSuspend is called
  // at least once if set.
  for (;;) {
    platform::Cls();
    Call(s.onSuspend);
    platform::Flip(-1);
    platform::PollSystem();
    UpdateDeltaTime();
    // A close request (a logout, say) ends the suspension, so the exit check of this frame can
    // save and end the program.
    if (platform::WindowActive() || platform::CloseRequested()) break;
    if (s.sleep)
      s.sleep(kSuspendSleepMs);
    else
      platform::Delay(kSuspendSleepMs);
  }
  Call(s.hooks.UnPauseAllSounds);
  Call(s.hooks.MouseResetVectors);
}

// With an exit function installed, CloseApp and the at-end functions run only if that function
// calls CloseApp. If it returns without ending the process, the frame loop carries on.
void MainLoop::GoExit() {
  // A copy: the function may replace itself.
  const std::function<void()> onExit = L().onExit;
  if (onExit)
    onExit();
  else
    CloseApp();
}

Ref<TAppScreen> MainLoop::GetCurrScreenPopUp() {
  const Ref<TAppScreen> screen = L().current;
  if (screen && screen->PopUps.Count() > 0) return screen->PopUps.Last();
  return screen;
}

void MainLoop::SetCurrScreen(const Ref<TAppScreen>& screen) {
  // The screen is made current before Start, so code in Start that asks for the current screen
  // gets this one. Null leaves no current screen, and Update and Draw then skip the screen part.
  L().current = screen;
  if (screen) screen->Start();
}

void MainLoop::ShowPopUpNow(const Ref<TAppPopUp>& popup) {
  // The pop-up goes to whichever screen is current, which during a cross-fade is the crosser.
  // Without a current screen nothing happens.
  if (const Ref<TAppScreen> screen = L().current) screen->AddPopUp(popup);
}

void MainLoop::HidePopUpNow(const Ref<TAppPopUp>& popup) {
  if (const Ref<TAppScreen> screen = L().current) screen->RemovePopUp(popup);
}

Ref<TAppScreen> MainLoop::CurrentScreen() { return L().current; }
// These references show the live lists; adding an entry can reallocate a vector, so iterators must
// not be kept across an Add call.
const std::vector<Ref<TAppScreen>>& MainLoop::Screens() { return L().screens; }
const std::vector<Ref<TAppPopUp>>& MainLoop::PopUps() { return L().popups; }
const std::vector<Ref<TAtEndFunction>>& MainLoop::AtEndFunctions() { return L().atEnd; }
const std::vector<Ref<TAtEndFunction>>& MainLoop::UpdateFunctions() { return L().update; }
const std::vector<Ref<TInSystemFunction>>& MainLoop::DrawFunctions() { return L().draw; }
void MainLoop::DrawSpecialInfo() { Call(L().hooks.DrawSpecialInfo); }

TMainLoopHooks& MainLoop::Hooks() { return L().hooks; }
int64_t MainLoop::LastFrameTime() { return L().lastFrameTime; }

void MainLoop::SetProcessEndFunction(std::function<void(int)> end) { L().processEnd = std::move(end); }

void MainLoop::SetSleepFunction(std::function<void(int64_t)> sleep) { L().sleep = std::move(sleep); }

void MainLoop::ResetState() {
  // The two flags below are class members outside LoopState and need their own reset. Loader's
  // queues are not touched; Loader::Clear empties those.
  L() = LoopState();
  FPSCounterOn = 0;
  isSuspendInsensitive = 0;
}

// ---- Module functions

void EndProcess(int code) {
  const std::function<void(int)> end = L().processEnd;
  if (end)
    end(code);
  else
    std::exit(code);
}

void ChangeScreen(const Ref<TAppScreen>& screen, std::function<void()> func) {
  platform::FlushKeys();
  const Ref<TAppScreenCrosser>& crosser = GetScreenCrosser();
  const Ref<TAppScreen> current = L().current;
  if (current) {
    current->ClearUIObjects();
    current->ResetUI();
  }
  if (screen) {
    screen->ResetUI();
    screen->ClearUIObjects();
  }
  if (current.Get() == crosser.Get()) {
    // A change is running: fading the crosser itself out would leave a black screen.
    crosser->Retarget(screen, std::move(func));
    return;
  }
  // The crosser must get its data before it becomes current, since SetData rewinds its timer and
  // state. A null current screen is allowed: the fade-out then has nothing beneath it.
  crosser->SetData(current, screen, std::move(func));
  SetScreen(crosser);
}

void ChangeScreenInstantly(const Ref<TAppScreen>& screen, std::function<void()> func) {
  // Unlike the cross-fade, this path does not call Leave or HideAllPopUps on the old screen.
  SetScreen(screen);
  Call(func);
  if (screen) screen->Prepare();
}

void SetScreen(const Ref<TAppScreen>& screen) { MainLoop::SetCurrScreen(screen); }

Ref<TAppScreen> GetCurrentScreen() { return L().current; }

String GetCurrentScreenName() { return L().current ? L().current->Name : String(); }

Ref<TAppPopUp> GetCurrentPopUp() {
  const Ref<TAppScreen> screen = L().current;
  // Null means no pop-up, whereas GetCurrScreenPopUp falls back to the screen.
  if (!screen || screen->PopUps.Count() == 0) return nullptr;
  return screen->PopUps.Last();
}

Ref<TAppScreen> GetCurrScreenPopUpWrapper() { return MainLoop::GetCurrScreenPopUp(); }

Ref<TAppScreen> FindScreenByName(StringView name) { return MainLoop::FindScreen(name); }

Ref<TAppScreen> FindScreenById(int id) { return MainLoop::FindScreenId(id); }

void SetOnExitFunction(std::function<void()> func) { L().onExit = std::move(func); }

void SetOnSuspendFunction(std::function<void()> func) { L().onSuspend = std::move(func); }

void CloseApp() {
  if (const Ref<TAppScreen> screen = L().current) {
    screen->AppEndObj();
    for (const Ref<TAppPopUp>& popup : screen->PopUps) popup->AppEndObj();
  }
  // Read again, because an AppEndObj call above may have changed the current screen. The list is
  // copied so that a function may add another while the loop runs.
  const Ref<TAppScreen> current = L().current;
  const std::vector<Ref<TAtEndFunction>> functions = L().atEnd;
  for (const Ref<TAtEndFunction>& fn : functions) {
    // A function tied to a screen runs only if that very object is current now.
    if (!fn->ifScreen || fn->ifScreen.Get() == current.Get()) Call(fn->Func);
  }
  EndProcess(0);
}

void RegisterMainLoopVariables() { MainLoop::RegisterVariables(); }

void AddAtEndFunction(std::function<void()> func, const Ref<TAppScreen>& screen) {
  Ref<TAtEndFunction> fn = New<TAtEndFunction>();
  fn->Func = std::move(func);
  fn->ifScreen = screen;
  L().atEnd.push_back(fn);
}

void AddUpdateFunction(std::function<void()> func) {
  Ref<TAtEndFunction> fn = New<TAtEndFunction>();
  fn->Func = std::move(func);
  // When added from within an update function, it first runs in the next Update, which works on a
  // fresh copy of the list.
  L().update.push_back(fn);
}

void AddDrawFunction(std::function<void()> func) {
  Ref<TInSystemFunction> fn = New<TInSystemFunction>();
  fn->f = std::move(func);
  L().draw.push_back(fn);
}
