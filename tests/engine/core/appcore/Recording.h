#pragma once
// Screens, pop-ups and objects that write every hook they get to one shared log, a replaced
// clock, scripted input and a fixture that starts each test of the frame loop from nothing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenCrosser.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/DeltaTime.h"
#include "platform/Clock.h"
#include "platform/DrawRecorder.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "support/TempDir.h"

namespace appcoretest {

// The shared log. While a draw recorder is active, its clears and flips are merged in as "Cls"
// and "Flip" in the order they happened.
struct EventLog {
  std::vector<std::string> lines;
  platform::DrawRecorder* recorder = nullptr;
  size_t seen = 0;

  void Sync() {
    if (!recorder) return;
    const auto& calls = recorder->Calls();
    for (; seen < calls.size(); ++seen) {
      if (calls[seen].op == platform::DrawOp::Cls) lines.push_back("Cls");
      if (calls[seen].op == platform::DrawOp::Flip) lines.push_back("Flip");
    }
  }
  void Note(const std::string& line) {
    Sync();
    lines.push_back(line);
  }
  void Clear() {
    Sync();
    lines.clear();
  }
  // The lines that start with the prefix, in order.
  std::vector<std::string> With(const std::string& prefix) {
    Sync();
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  int Count(const std::string& line) {
    Sync();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // Index of the first line equal to it, -1 when none.
  int IndexOf(const std::string& line) {
    Sync();
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
  }
};

inline EventLog& Log() {
  static EventLog log;
  return log;
}

inline std::string NameOf(const TAppObj& obj) { return platform::ToUtf8(obj.Name); }

// Every hook a screen or pop-up gets, logged as "<Name>.<Hook>".
template <typename Base>
class Recording : public Base {
public:
  void Note(const char* hook) { Log().Note(NameOf(*this) + "." + hook); }
  void OnSetup() override { Note("OnSetup"); }
  void OnStart() override { Note("OnStart"); }
  void OnPrepare() override { Note("OnPrepare"); }
  void OnLeave() override { Note("OnLeave"); }
  void OnUpdateStart() override { Note("OnUpdateStart"); }
  void UpdateOwn() override { Note("UpdateOwn"); }
  void OnUpdate() override { Note("OnUpdate"); }
  void OnUpdateEnd() override { Note("OnUpdateEnd"); }
  void DrawFirst() override { Note("DrawFirst"); }
  void OnDraw() override { Note("OnDraw"); }
  void Interface() override { Note("Interface"); }
  void OnAppEnd() override { Note("OnAppEnd"); }
  void OnLock() override { Note("OnLock"); }
  void OnUnlock() override { Note("OnUnlock"); }
};

class RecScreen : public Recording<TAppScreen> {};

class RecPopUp : public Recording<TAppPopUp> {
public:
  void OnInit() override { Note("OnInit"); }
  void OnShow() override { Note("OnShow"); }
};

// A game object that logs its update and draw.
class RecObject : public TGameObject {
public:
  void Note(const char* hook) { Log().Note(NameOf(*this) + "." + hook); }
  void OnUpdate() override { Note("OnUpdate"); }
  void OnDraw() override { Note("OnDraw"); }
  void OnPrepare() override { Note("OnPrepare"); }
};

template <typename T>
Ref<T> MakeScreen(const char* name, int id = 0) {
  Ref<T> s = New<T>();
  s->Init(id, platform::S(name));
  return s;
}

inline Ref<RecObject> AddObject(const Ref<TAppObj>& parent, const char* name, int drawLayer = 0,
                                int updateLayer = 0) {
  Ref<RecObject> o = New<RecObject>();
  o->Name = platform::S(name);
  o->DrawLayer = drawLayer;
  o->UpdateLayer = updateLayer;
  parent->AddChild(o);
  return o;
}

// ---- Scripted input

inline SDL_Event KeyEvent(SDL_Scancode sc, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  return e;
}

inline void Press(SDL_Scancode sc) { platform::HandleEvent(KeyEvent(sc, true)); }
inline void Release(SDL_Scancode sc) { platform::HandleEvent(KeyEvent(sc, false)); }
inline void Tap(SDL_Scancode sc) {
  Press(sc);
  Release(sc);
}

inline void WindowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  platform::HandleEvent(e);
}

inline void AskToClose() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  platform::HandleEvent(e);
}

// ---- The replaced clock: it only moves when a test moves it, and never back, across tests.

inline int64_t& Now() {
  static int64_t now = 1000;
  return now;
}

// The frame loop's state, queues, clock, input and hooks set to a known start; the log records
// the drawing layer's clears and flips.
class LoopFixture : public ::testing::Test {
protected:
  void SetUp() override {
    MainLoop::ResetState();
    Loader::Clear();
    platform::SetMillisecsSource([] { return Now(); });
    platform::FlushKeys();
    platform::FlushMouse();
    platform::ClearCloseRequest();
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    ResetDeltaTime();
    MainLoop::SetSleepFunction([](int64_t ms) { Log().Note("sleep " + std::to_string(ms)); });
    MainLoop::SetProcessEndFunction([](int code) { Log().Note("end " + std::to_string(code)); });
    Log().lines.clear();
    Log().recorder = &recorder_;
    Log().seen = recorder_.Calls().size();
  }
  void TearDown() override {
    Log().recorder = nullptr;
    MainLoop::ResetState();
    Loader::Clear();
    platform::SetMillisecsSource(nullptr);
  }
  // One frame, ms after the previous one.
  void Frame(int64_t ms = 20) {
    Now() += ms;
    MainLoop::Frame();
  }
  platform::DrawRecorder& Recorder() { return recorder_; }

private:
  platform::DrawRecorder recorder_;
};

// The loop fixture with the screens, pop-ups and language folders in a temporary data folder, so
// that set-ups write nothing anywhere else.
class FolderFixture : public LoopFixture {
protected:
  void SetUp() override {
    LoopFixture::SetUp();
    saved_ = {ScreensFolder, PopUpsFolder, LocalFolder};
    const String root = platform::FromUtf8(dir_.Path().string()) + u"/";
    ScreensFolder = root + u"Screens/";
    PopUpsFolder = root + u"PopUps/";
    LocalFolder = root + u"Local/en/";
    for (const String& f : {ScreensFolder, PopUpsFolder, LocalFolder + u"txt/"}) platform::CreateDir(f, true);
  }
  void TearDown() override {
    ScreensFolder = saved_[0];
    PopUpsFolder = saved_[1];
    LocalFolder = saved_[2];
    LoopFixture::TearDown();
  }
  testsupport::TempDir dir_;
  std::vector<String> saved_;
};

}  // namespace appcoretest
