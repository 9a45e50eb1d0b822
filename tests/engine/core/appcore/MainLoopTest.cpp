// The frame loop: the order of one frame, pop-ups over a screen, input, suspend, the exit path and
// the window keys, driven frame by frame on a replaced clock with scripted input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Recording.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/GlobalAccess.h"
#include "support/TempDir.h"

using namespace appcoretest;

namespace {

using Lines = std::vector<std::string>;

// Every hook and callback set here only notes a word in the log, so a test reads the order of a
// frame as a list of lines and compares it whole. Screen A, holding one object a1, is current when
// a test begins.
class MainLoopTest : public LoopFixture {
protected:
  void SetUp() override {
    LoopFixture::SetUp();
    TMainLoopHooks& h = MainLoop::Hooks();
    h.ConsoleUpdate = [] { Log().Note("console.update"); };
    h.ConsoleDraw = [] { Log().Note("console.draw"); };
    h.DrawCursor = [] { Log().Note("cursor"); };
    h.PauseAllSounds = [] { Log().Note("sounds.pause"); };
    h.UnPauseAllSounds = [] { Log().Note("sounds.resume"); };
    h.MouseResetVectors = [] { Log().Note("mouse.reset"); };
    h.ToggleFullScreen = [] { Log().Note("fullscreen"); };
    h.ToggleStretched = [] { Log().Note("stretched"); };
    AddUpdateFunction([] { Log().Note("updatefn"); });
    AddDrawFunction([] { Log().Note("drawfn"); });
    // This exit function returns instead of ending anything, so a frame that exits still runs on
    // to its remaining checks and the test can go on with more frames.
    SetOnExitFunction([] { Log().Note("exit"); });
    A = MakeScreen<RecScreen>("A", 1);
    AddObject(A, "a1");
    ChangeScreenInstantly(A);
    // Making A current writes its own OnStart and OnPrepare lines; they are dropped here so that a
    // test's log begins with its first frame.
    Log().Clear();
  }
  // Lines of the log from the first one equal to `from` on.
  Lines From(const std::string& from) {
    // When no line equals `from`, the search ends at all.end() and the result is empty, so a
    // comparison with the expected lines fails and nothing is read past the end.
    Lines all = Log().With("");
    auto it = std::find(all.begin(), all.end(), from);
    return Lines(it, all.end());
  }
  Ref<RecScreen> A;
};

// All three requests are made before the one frame, so the tail of the log shows the order of the
// checks: exit first, then full screen, then stretched, each after the screen's Interface.
TEST_F(MainLoopTest, OneFrameRunsUpdateDrawPresentInputThenTheChecks) {
  AskToClose();
  Press(SDL_SCANCODE_LALT);
  Tap(SDL_SCANCODE_RETURN);
  Tap(SDL_SCANCODE_S);
  Frame();
  const Lines expected = {"Cls",        "A.OnUpdateStart", "A.UpdateOwn", "A.OnUpdate", "a1.OnUpdate",
                          "A.OnUpdateEnd", "updatefn",     "console.update", "A.DrawFirst", "A.OnDraw",
                          "a1.OnDraw",  "console.draw",    "drawfn",      "cursor",     "Flip",
                          "A.Interface", "exit",           "fullscreen",  "stretched"};
  EXPECT_EQ(Log().With(""), expected);
}

// The frame that meets the focus loss still finishes up to A.Interface and suspends after it. Each
// suspended pass clears, calls the function and flips; the sleep stands between passes, so two
// passes give one "sleep 20". Sounds and mouse are put right only once the loop is left.
TEST_F(MainLoopTest, AnInactiveWindowSuspendsUntilItIsActiveAgain) {
  int passes = 0;
  SetOnSuspendFunction([&] {
    Log().Note("suspend");
    // The second pass gives the focus back. Without it nothing in this test would end the
    // suspension and Frame() would not return.
    if (++passes == 2) WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  });
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frame();
  const Lines expected = {"A.Interface", "sounds.pause", "Cls",           "suspend",    "Flip",
                          "sleep 20",    "Cls",          "suspend",       "Flip",       "sounds.resume",
                          "mouse.reset"};
  EXPECT_EQ(From("A.Interface"), expected);
  Log().Clear();
  Frame();
  EXPECT_EQ(Log().Count("suspend"), 0);
}

TEST_F(MainLoopTest, TheClockSkipsTheSuspendedStretch) {
  int passes = 0;
  SetOnSuspendFunction([&] {
    // Three passes of 1000 move the replaced clock by 3000 in all.
    Now() += 1000;
    if (++passes == 3) WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  });
  Frame();
  const int64_t before = AppTime();
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frame(20);
  // This frame comes after the suspension has ended, so a jump that showed only one frame later
  // would be caught too. The bound of 100 leaves room for the two frames of 20, but not for a
  // single suspended pass.
  Frame(20);
  // 3000 ms went by suspended; the clock leaves them out.
  EXPECT_LT(AppTime() - before, 100);
}

// The window stays inactive through both frames, and each opt-out is tried alone: the screen's
// flag is back at 0 before the global one is set. Two A.OnUpdate lines show that both frames ran
// as usual. The suspend function here does not restore the focus, so a suspension would not end by
// itself.
TEST_F(MainLoopTest, NoSuspendForAScreenThatOptsOutOrWhenInsensitive) {
  SetOnSuspendFunction([] { Log().Note("suspend"); });
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  A->isNotSuspentionAware = 1;
  Frame();
  A->isNotSuspentionAware = 0;
  MainLoop::isSuspendInsensitive = 1;
  Frame();
  EXPECT_EQ(Log().Count("suspend"), 0);
  EXPECT_EQ(Log().Count("sounds.pause"), 0);
  EXPECT_EQ(Log().Count("A.OnUpdate"), 2);
}

struct ExitCase {
  const char* name;
  // A plain function pointer, so a script cannot capture anything and has to work through the
  // input helpers alone.
  void (*script)();
  int exits;
};

TEST_F(MainLoopTest, ExitRequests) {
  const ExitCase cases[] = {
      {"quit request", [] { AskToClose(); }, 1},
      {"window close button", [] { WindowEvent(SDL_WINDOWEVENT_CLOSE); }, 1},
      {"left Alt + F4", [] { Press(SDL_SCANCODE_LALT); Tap(SDL_SCANCODE_F4); }, 1},
      {"F4 alone", [] { Tap(SDL_SCANCODE_F4); }, 0},
      {"right Alt + F4", [] { Press(SDL_SCANCODE_RALT); Tap(SDL_SCANCODE_F4); }, 0},
      {"close and Alt + F4 together", [] { AskToClose(); Press(SDL_SCANCODE_LALT); Tap(SDL_SCANCODE_F4); }, 1},
      // A long frame (a loading step) sees both keys up again by the time it looks.
      {"left Alt + F4 let go within one frame",
       [] { Press(SDL_SCANCODE_LALT); Tap(SDL_SCANCODE_F4); Release(SDL_SCANCODE_LALT); }, 1},
      // A developer key on F4 reads its hits during the frame: the chord's F4 is none of them.
      {"left Alt + F4 with F4 read first",
       [] {
         Press(SDL_SCANCODE_LALT);
         Tap(SDL_SCANCODE_F4);
         EXPECT_EQ(platform::KeyHit(platform::VK_F4), 0);
       },
       1},
      {"close while the window is inactive",
       [] { WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); AskToClose(); }, 1},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An F4 hit without left Alt is not used up and would wait for a later case that holds left
    // Alt, so old hits are dropped before each script.
    platform::FlushKeys();
    Log().Clear();
    c.script();
    Frame();
    EXPECT_EQ(Log().Count("exit"), c.exits);
    // The request was used up: the next frame does not exit again.
    Release(SDL_SCANCODE_LALT);
    Release(SDL_SCANCODE_RALT);
    // The inactive-window case leaves the window without focus. It is given back here, or the
    // second frame would suspend with nothing to end it.
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    // The log is not cleared between the two frames, so this is the total of both: still 1 means
    // no second exit, and still 0 means that none came late.
    EXPECT_EQ(Log().Count("exit"), c.exits);
  }
}

// Besides the chord taken as it is pressed, a plain F4 hit stays pending over a frame. Left Alt
// going down in a later frame completes it, although F4 is not tapped again.
TEST_F(MainLoopTest, AnF4HitBeforeAltIsHeldStillCountsLater) {
  Tap(SDL_SCANCODE_F4);
  Frame();
  EXPECT_EQ(Log().Count("exit"), 0);
  Press(SDL_SCANCODE_LALT);
  Frame();
  EXPECT_EQ(Log().Count("exit"), 1);
}

// The focus does not come back, so the close request alone ends the loop. It is made in the third
// pass and no sleep follows that pass: three passes, two sleeps. The exit waits until sounds and
// mouse have been restored.
TEST_F(MainLoopTest, ACloseRequestDuringSuspensionEndsItAndExits) {
  int passes = 0;
  SetOnSuspendFunction([&] {
    if (++passes == 3) AskToClose();
  });
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frame();
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(Log().Count("sleep 20"), 2);
  const Lines tail = {"sounds.resume", "mouse.reset", "exit"};
  EXPECT_EQ(From("sounds.resume"), tail);
}

TEST_F(MainLoopTest, WithoutAnExitFunctionCloseAppEndsEveryObjectAndRunsTheAtEndFunctions) {
  // Takes back the function from SetUp; while one is set, the closing steps looked for below do
  // not run.
  SetOnExitFunction(nullptr);
  Ref<RecScreen> B = MakeScreen<RecScreen>("B", 2);
  Ref<RecPopUp> P = MakeScreen<RecPopUp>("P", 3);
  OpenPopUp(P);
  AddAtEndFunction([] { Log().Note("atend.any"); });
  AddAtEndFunction([] { Log().Note("atend.A"); }, A);
  AddAtEndFunction([] { Log().Note("atend.B"); }, B);
  Log().Clear();
  AskToClose();
  Frame();
  // The current screen ends first, then the open pop-up, then the at-end functions: the one
  // without a screen, then the one tied to A. B is registered but not current, so the function
  // tied to it does not run. The process end comes last.
  const Lines expected = {"A.OnAppEnd", "P.OnAppEnd", "atend.any", "atend.A", "end 0"};
  EXPECT_EQ(From("A.OnAppEnd"), expected);
}

// The exit function replaces the whole default ending. OnAppEnd, the at-end functions and the
// process end are all left out, so whatever an exit function needs of them it has to bring about
// itself.
TEST_F(MainLoopTest, WithAnExitFunctionCloseAppIsNeverReached) {
  AddAtEndFunction([] { Log().Note("atend.any"); });
  AskToClose();
  Frame();
  EXPECT_EQ(Log().Count("exit"), 1);
  EXPECT_EQ(Log().Count("A.OnAppEnd"), 0);
  EXPECT_EQ(Log().Count("atend.any"), 0);
  EXPECT_EQ(Log().Count("end 0"), 0);
}

TEST_F(MainLoopTest, WindowKeysNeedLeftAlt) {
  struct Case {
    const char* name;
    SDL_Scancode key;
    bool alt;
    int fullscreen, stretched;
  };
  const Case cases[] = {
      {"Alt + Enter", SDL_SCANCODE_RETURN, true, 1, 0},
      {"Alt + S", SDL_SCANCODE_S, true, 0, 1},
      {"Enter alone", SDL_SCANCODE_RETURN, false, 0, 0},
      {"S alone", SDL_SCANCODE_S, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case lets Alt go, so the two cases without it count on this call to end the hold as well
    // as to drop old hits.
    platform::FlushKeys();
    Log().Clear();
    if (c.alt) Press(SDL_SCANCODE_LALT);
    Tap(c.key);
    Frame();
    EXPECT_EQ(Log().Count("fullscreen"), c.fullscreen);
    EXPECT_EQ(Log().Count("stretched"), c.stretched);
  }
}

// Each window key is taken as it is pressed: a long frame that finds Alt let go again still acts
// on it, a screen reading the key's hits first does not use it up, and the next chord counts too.
TEST_F(MainLoopTest, EveryWindowKeyCountsOnceHoweverTheFrameMeetsIt) {
  // One key under both of its numbers: the scancode feeds the input, the virtual key asks KeyHit.
  // The note is the log line its action writes.
  struct Key {
    SDL_Scancode key;
    int vk;
    const char* note;
  };
  struct Way {
    const char* name;
    void (*press)(const Key&);
  };
  const Key keys[] = {{SDL_SCANCODE_F4, platform::VK_F4, "exit"},
                      {SDL_SCANCODE_RETURN, platform::VK_RETURN, "fullscreen"},
                      {SDL_SCANCODE_S, 'S', "stretched"}};
  const Way ways[] = {
      {"let go within one frame",
       [](const Key& k) {
         Press(SDL_SCANCODE_LALT);
         Tap(k.key);
         Release(SDL_SCANCODE_LALT);
       }},
      {"its hits read first",
       [](const Key& k) {
         Press(SDL_SCANCODE_LALT);
         Tap(k.key);
         EXPECT_EQ(platform::KeyHit(k.vk), 0) << "the chord's key is no hit of the key's own";
       }},
  };
  // Three keys by two ways make six runs. The log is cleared once per run, so the counts add up: 1
  // after the first chord, still 1 a frame later, 2 after the next chord.
  for (const Key& k : keys)
    for (const Way& w : ways) {
      SCOPED_TRACE(std::string(k.note) + ", " + w.name);
      platform::FlushKeys();
      Log().Clear();
      w.press(k);
      Frame();
      EXPECT_EQ(Log().Count(k.note), 1);
      // In the first way Alt is up already; in the second this ends the hold, so that the next
      // chord starts with a new press of Alt.
      Release(SDL_SCANCODE_LALT);
      Frame();
      EXPECT_EQ(Log().Count(k.note), 1) << "the chord acted twice";
      // The next chord, Alt held over a frame before the key, as a player presses it.
      Press(SDL_SCANCODE_LALT);
      Frame();
      Tap(k.key);
      Frame();
      EXPECT_EQ(Log().Count(k.note), 2) << "the next chord was lost";
      Release(SDL_SCANCODE_LALT);
    }
}

// Pop-ups: the top one alone is updated and asked for input, every shown one is drawn.
TEST_F(MainLoopTest, OnlyTheTopPopUpIsUpdatedAndAskedButAllAreDrawn) {
  Ref<RecPopUp> P1 = MakeScreen<RecPopUp>("P1", 11);
  Ref<RecPopUp> P2 = MakeScreen<RecPopUp>("P2", 12);
  AddObject(P1, "p1");
  AddObject(P2, "p2");
  // The object added with a last argument of 1 is drawn after p2, but it has no OnUpdate line in
  // the expected frame.
  AddObject(P2, "p2layered", 0, 1);
  OpenPopUp(P1);
  OpenPopUp(P2);
  Log().Clear();
  Frame();
  // Drawing goes from the bottom up: A, P1, P2. A and P1 have no update or Interface lines, while
  // the update and draw functions, the console and the cursor run once whatever is shown.
  const Lines expected = {"Cls",          "P2.OnUpdateStart", "P2.UpdateOwn", "P2.OnUpdate",   "p2.OnUpdate",
                          "P2.OnUpdateEnd", "updatefn",       "console.update", "A.DrawFirst", "A.OnDraw",
                          "a1.OnDraw",    "P1.DrawFirst",     "P1.OnDraw",    "p1.OnDraw",     "P2.DrawFirst",
                          "P2.OnDraw",    "p2.OnDraw",        "p2layered.OnDraw", "console.draw", "drawfn",
                          "cursor",       "Flip",             "P2.Interface"};
  EXPECT_EQ(Log().With(""), expected);

  // A pop-up that hides the screen: the screen is not drawn, the pop-ups still are.
  P2->isScreenAtBackDrawed = 0;
  Log().Clear();
  Frame();
  // The flag is set on the top pop-up and takes away only the screen; P1, lying between the two,
  // is still drawn.
  EXPECT_EQ(Log().Count("A.OnDraw"), 0);
  EXPECT_EQ(Log().Count("P1.OnDraw"), 1);
  EXPECT_EQ(Log().Count("P2.OnDraw"), 1);

  // Closing the top one hands update and input to the one below.
  ClosePopUp(P2);
  Log().Clear();
  Frame();
  EXPECT_EQ(Log().Count("P1.OnUpdate"), 1);
  EXPECT_EQ(Log().Count("P1.Interface"), 1);
  EXPECT_EQ(Log().Count("A.OnUpdate"), 0);
  // A stayed frozen while P1 was open, even with P2 gone; it gets update and input back only when
  // the last pop-up closes.
  ClosePopUp(P1);
  Log().Clear();
  Frame();
  EXPECT_EQ(Log().Count("A.OnUpdate"), 1);
  EXPECT_EQ(Log().Count("A.Interface"), 1);
}

TEST_F(MainLoopTest, ALockedTargetGetsNoInterfaceAndKeepsItsUIState) {
  Ref<RecPopUp> P = MakeScreen<RecPopUp>("P", 11);
  OpenPopUp(P);
  Ref<TGameObject> widget = New<TGameObject>();
  // Widgets record themselves during the update; this function stands in for one.
  AddUpdateFunction([&] { P->Clicked_UIObject = widget; });
  P->Lock(0);
  Frame();
  EXPECT_EQ(Log().Count("P.Interface"), 0);
  // The recorded widget survives the locked frame, yet GetClickedUI() answers null, so code asking
  // through it sees no click while the lock holds.
  EXPECT_EQ(P->Clicked_UIObject, widget);
  EXPECT_TRUE(P->GetClickedUI().IsNull());
  // The screen below is frozen: its timed lock does not run out while the pop-up is shown.
  A->Lock(10);
  // A frame of 100 is well past the lock of 10, so A would be unlocked by now if it were being
  // updated.
  Frame(100);
  EXPECT_EQ(A->isLocked, 1);
  P->Unlock();
  Frame();
  // The count covers all three frames, so no Interface came during the frame of 100 either: a lock
  // of 0 does not run out and holds until Unlock().
  EXPECT_EQ(Log().Count("P.Interface"), 1);
  // The update function records the widget anew in each frame, so a null here means that the
  // unlocked frame cleared it after the update.
  EXPECT_TRUE(P->Clicked_UIObject.IsNull());
}

TEST_F(MainLoopTest, AFrameWithoutAScreenRunsOnlyTheSystemParts) {
  // The reset drops the current screen together with the hooks and functions from SetUp. That is
  // why the ones wanted here are set again, and why no console lines are expected.
  MainLoop::ResetState();
  MainLoop::Hooks().DrawCursor = [] { Log().Note("cursor"); };
  AddUpdateFunction([] { Log().Note("updatefn"); });
  AddDrawFunction([] { Log().Note("drawfn"); });
  Ref<RecPopUp> P = MakeScreen<RecPopUp>("P");
  Log().Clear();
  // Called with no screen current, this must write nothing. The pop-up shown next must not be
  // taken up either, since there is no screen to lie over; the log and the null pop-up below check
  // both.
  MainLoop::Interface();
  MainLoop::ShowPopUpNow(P);
  Frame();
  const Lines expected = {"Cls", "updatefn", "drawfn", "cursor", "Flip"};
  EXPECT_EQ(Log().With(""), expected);
  EXPECT_EQ(GetCurrentScreenName(), u"");
  EXPECT_TRUE(GetCurrentPopUp().IsNull());
}

TEST_F(MainLoopTest, TheCursorFollowsTheScreensFlag) {
  // The flag changes after A has become current, so it has to be read as the frame is drawn, not
  // when the screen is entered.
  A->isMouseDrawed = 0;
  Frame();
  EXPECT_EQ(Log().Count("cursor"), 0);
}

TEST_F(MainLoopTest, ScreensAreFoundByNameWithoutCaseScreensFirstAndById) {
  Ref<RecPopUp> P = MakeScreen<RecPopUp>("Menu", 7);
  Ref<RecScreen> S = MakeScreen<RecScreen>("menu", 8);
  // Both names match when case is ignored, and the pop-up was registered first. The screen still
  // wins, so the kind decides before the order of registration. Ids are looked up across both
  // kinds as well, and an unknown name or id gives null.
  EXPECT_EQ(FindScreenByName(u"MENU"), S);
  EXPECT_EQ(FindScreenByName(u"a"), A);
  EXPECT_TRUE(FindScreenByName(u"nothing").IsNull());
  EXPECT_EQ(FindScreenById(7), P);
  EXPECT_EQ(FindScreenById(1), A);
  EXPECT_TRUE(FindScreenById(99).IsNull());
  // Registration queues them with the loader, screens and pop-ups apart.
  EXPECT_EQ(Loader::Screens().back(), S);
  EXPECT_EQ(Loader::PopUps().back(), P);
}

TEST_F(MainLoopTest, ChangeScreenInstantlyStartsRunsTheFunctionThenPrepares) {
  Ref<RecScreen> B = MakeScreen<RecScreen>("B", 2);
  ChangeScreenInstantly(B, [] { Log().Note("func"); });
  // The function runs between the two calls, so what it sets is in place when OnPrepare runs. A
  // gets no OnLeave, whereas the logo in HeadlessLoopTest, left through ChangeScreen, gets one.
  const Lines expected = {"B.OnStart", "func", "B.OnPrepare"};
  EXPECT_EQ(Log().With(""), expected);
  EXPECT_EQ(GetCurrentScreen(), B);
  // The old screen is not left.
  EXPECT_EQ(Log().Count("A.OnLeave"), 0);
}

TEST_F(MainLoopTest, TheFPSFlagIsARegisteredVariable) {
  RegisterMainLoopVariables();
  const Ref<TRegVar> var = FindRegisteredVar(u"fpscounteron");
  ASSERT_FALSE(var.IsNull());
  // The variable is tied to the live flag in both directions: setting its text changes
  // FPSCounterOn, and ShowFPS() and HideFPS() change the text read back. "TRUE" is accepted, while
  // the text given out is lower case.
  var->SetValue(u"TRUE");
  EXPECT_EQ(MainLoop::FPSCounterOn, 1);
  MainLoop::HideFPS();
  EXPECT_EQ(var->GetValueString(), u"false");
  MainLoop::ShowFPS();
  EXPECT_EQ(var->GetValueString(), u"true");
  // The list of variables is shared by the whole program and outlives this test, so the entry is
  // taken out by hand.
  auto& vars = GlobalAccessManager::Variables();
  vars.erase(std::remove(vars.begin(), vars.end(), var), vars.end());
}

TEST_F(MainLoopTest, TheScreenshotNameIsTheFirstFreeNumber) {
  testsupport::TempDir dir;
  // The name is searched for in the current folder, which belongs to the whole process. The test
  // moves into its own folder, where number 1 is taken, and moves back before the check, so that a
  // failure cannot leave later tests elsewhere.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  dir.Write("Screenshot-0001.jpg", "x");
  const String first = MainLoop::GetScreenshotPath();
  std::filesystem::current_path(before);
  EXPECT_EQ(first, u"Screenshot-0002.jpg");
}

}  // namespace
