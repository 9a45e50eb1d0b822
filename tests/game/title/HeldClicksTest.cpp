// A held click on the title's and the continue question's buttons, made as a hand makes it: the
// pointer and the button reach the frame loop as SDL's events do, sampled by the mouse's own
// per-frame step, at a table of timings against the frames (the pointer moved onto the button and
// pressed within one frame, press and release within one frame, the press in the frame the
// question's show ends, the pointer coming in from outside the window, a focus that came back
// long before), at the pace of a quiet machine and of a loaded one. A held click on a shown button
// counts once.
#include "tests/game/title/FrontFixture.h"

#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/system/SystemUpdate.h"
#include "platform/DrawRecorder.h"
#include "platform/Input.h"

namespace {

using fronttest::FrontFixture;

class HeldClicksTest : public FrontFixture {
protected:
  void SetUp() override {
    FrontFixture::SetUp();
    MakeFront();
    GivePlayer();
    saved_ = New<TAppScreen>();
    saved_->Init(7, u"Saved");
    saved_->Setup();
    CurrentProfile->Screen = saved_;
    SetSystemMouseUpdate(Mouse::Update);
    platform::FlushMouse();
    TUIObject::ClickHook = [this] { ++clicks_; };
  }
  void TearDown() override {
    TUIObject::ClickHook = nullptr;
    SetSystemMouseUpdate({});
    platform::FlushMouse();
    saved_ = nullptr;
    FrontFixture::TearDown();
  }

public:
  // One frame of `frame_` ms as the loop runs it: update (the mouse sampled first), draw and input.
  void Step() {
    now_ += frame_;
    MainLoop::Update();
    {
      platform::DrawRecorder rec;
      MainLoop::Draw();
    }
    MainLoop::Interface();
  }
  // Frames for at least `ms` of the clock.
  void Wait(int ms) {
    for (int spent = 0; spent < ms; spent += frame_) Step();
  }

  static void Send(SDL_Event e, Uint32 type) {
    e.type = type;
    platform::HandleEvent(e);
  }
  SDL_Event At() const {
    SDL_Event e{};
    e.common.timestamp = static_cast<Uint32>(now_);
    return e;
  }
  // The pointer to a point of the picture (in its virtual units).
  void Move(float vx, float vy) {
    float px = 0, py = 0;
    platform::VirtualToPixel(vx, vy, px, py);
    SDL_Event e = At();
    e.motion.x = static_cast<int>(px);
    e.motion.y = static_cast<int>(py);
    Send(e, SDL_MOUSEMOTION);
  }
  void Button(bool down) {
    SDL_Event e = At();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = platform::MouseX();
    e.button.y = platform::MouseY();
    Send(e, down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
  }
  void Window(SDL_WindowEventID id) {
    SDL_Event e = At();
    e.window.event = id;
    Send(e, SDL_WINDOWEVENT);
  }
  static void Middle(const Ref<TGameObject>& widget, float& vx, float& vy) {
    vx = widget->x + widget->Dim->w * widget->ScaleX / 2;
    vy = widget->y + widget->Dim->h * widget->ScaleY / 2;
  }
  // A hand's click on the widget: the pointer comes, rests, presses, holds and lets go.
  void HandClick(const Ref<TGameObject>& widget) {
    float vx = 0, vy = 0;
    Middle(widget, vx, vy);
    Move(vx, vy);
    Wait(120);
    Button(true);
    Wait(120);
    Button(false);
  }

  Ref<TAppScreen> saved_;
  int frame_ = 17;
  int clicks_ = 0;
};

// The ways a hand's held click on a shown button meets the frames.
struct Hand {
  const char* what;
  std::function<void(HeldClicksTest& t, float x, float y)> click;
};

}  // namespace

TEST_F(HeldClicksTest, AHeldClickOnTheQuestionsShownContinueCountsOnce) {
  using T = HeldClicksTest;
  const Hand hands[] = {
      {"rest, press, hold, release",
       [](T& t, float x, float y) {
         t.Move(x, y);
         t.Wait(120);
         t.Button(true);
         t.Wait(120);
         t.Button(false);
       }},
      {"moved onto the button and pressed within one frame",
       [](T& t, float x, float y) {
         t.Move(x, y);
         t.Button(true);
         t.Wait(120);
         t.Button(false);
       }},
      {"moved, pressed and let go within one frame",
       [](T& t, float x, float y) {
         t.Move(x, y);
         t.Button(true);
         t.Button(false);
       }},
      {"the pointer slipping on the button while held",
       [](T& t, float x, float y) {
         t.Move(x, y);
         t.Wait(60);
         t.Button(true);
         t.Step();
         t.Move(x + 3, y + 2);
         t.Wait(120);
         t.Move(x + 5, y + 3);
         t.Button(false);
       }},
      {"the pointer coming in from outside the window",
       [](T& t, float x, float y) {
         t.Move(-50, -50);
         t.Window(SDL_WINDOWEVENT_LEAVE);
         t.Wait(200);
         t.Window(SDL_WINDOWEVENT_ENTER);
         t.Move(x, y);
         t.Button(true);
         t.Wait(120);
         t.Button(false);
       }},
      {"a focus that came back long before",
       [](T& t, float x, float y) {
         t.Window(SDL_WINDOWEVENT_FOCUS_LOST);
         t.Step();
         t.Window(SDL_WINDOWEVENT_FOCUS_GAINED);
         t.Wait(1000);
         t.Move(x, y);
         t.Wait(120);
         t.Button(true);
         t.Wait(120);
         t.Button(false);
       }},
  };
  // Soon after the show has ended, or a while later.
  for (int frame : {17, 150}) {
    for (int after : {0, 800}) {
      for (const Hand& hand : hands) {
        SCOPED_TRACE(std::string(hand.what) + ", frames of " + std::to_string(frame) + " ms, " + std::to_string(after) +
                     " ms after the show");
        frame_ = frame;
        SetScreen(TitleScreen());
        Wait(300);
        HandClick(TitleScreen()->ButtonPlay);
        for (int i = 0; i < 100 && !Open(ContinueGamePopUp()); ++i) Step();
        ASSERT_TRUE(Open(ContinueGamePopUp()));
        for (int i = 0; i < 100 && ContinueGamePopUp()->isPopUpAnimating(); ++i) Step();
        ASSERT_FALSE(ContinueGamePopUp()->isPopUpAnimating());
        Wait(after);
        float x = 0, y = 0;
        Middle(ContinueGamePopUp()->ButtonContinue, x, y);
        clicks_ = 0;
        hand.click(*this, x, y);
        Wait(300);
        EXPECT_EQ(clicks_, 1) << "the click counted once";
        for (int i = 0; i < 300 && GetCurrentScreen() != saved_; ++i) Step();
        EXPECT_EQ(GetCurrentScreen(), saved_) << "the saved game continued";
        GetCurrentScreen()->HideAllPopUps();
        Button(false);
        Move(0, 0);
      }
    }
  }
}

// A press in the frame the question's show ends, or held across its end, is a click once it is let
// go after the show; one let go while the show still plays is not (the show takes no input).
TEST_F(HeldClicksTest, APressHeldAcrossTheEndOfTheShowCountsWhenLetGoAfterIt) {
  struct Case {
    const char* what;
    int pressBeforeEnd;   // frames before the frame the show ends in (0: that frame)
    int releaseAfterEnd;  // frames after it (negative: before it)
    int clicks;
  };
  const Case cases[] = {
      {"pressed in the frame the show ends", 0, 6, 1},
      {"pressed a frame before the show ends", 1, 6, 1},
      {"held across the end of the show", 8, 4, 1},
      {"let go in the frame after the show's last", 3, 1, 1},
      {"pressed and let go while the show plays", 8, -2, 0},
  };
  // The question opened by Play, the pointer resting on its Continue; the frames until the one
  // that ends its show, counted from the next.
  const auto open = [this] {
    SetScreen(TitleScreen());
    Wait(300);
    HandClick(TitleScreen()->ButtonPlay);
    for (int i = 0; i < 100 && !Open(ContinueGamePopUp()); ++i) Step();
    float x = 0, y = 0;
    Middle(ContinueGamePopUp()->ButtonContinue, x, y);
    Move(x, y);
  };
  open();
  ASSERT_TRUE(Open(ContinueGamePopUp()));
  int showEnds = 0;
  for (; showEnds < 100 && ContinueGamePopUp()->isPopUpAnimating(); ++showEnds) Step();
  --showEnds;
  ASSERT_GT(showEnds, 10);
  GetCurrentScreen()->HideAllPopUps();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    clicks_ = 0;
    const int pressAt = showEnds - c.pressBeforeEnd, releaseAt = showEnds + c.releaseAfterEnd;
    for (int f = 0; f <= std::max(pressAt, releaseAt) + 2; ++f) {
      if (f == pressAt) Button(true);
      if (f == releaseAt) Button(false);
      const bool showing = ContinueGamePopUp()->isPopUpAnimating() != 0;
      Step();
      if (f == showEnds) {
        ASSERT_TRUE(showing && !ContinueGamePopUp()->isPopUpAnimating()) << "the show ends in frame " << f;
      }
    }
    Wait(300);
    EXPECT_EQ(clicks_, c.clicks);
    for (int i = 0; i < 300 && c.clicks && GetCurrentScreen() != saved_; ++i) Step();
    if (c.clicks) {
      EXPECT_EQ(GetCurrentScreen(), saved_);
    }
    GetCurrentScreen()->HideAllPopUps();
    Button(false);
    Move(0, 0);
  }
}

// The title's Players long after the title came in through the cross-fade.
TEST_F(HeldClicksTest, AHeldClickOnTheTitlesPlayersLongAfterItCameCountsOnce) {
  int shown = 0;
  GetFrontSeams().ShowProfiles = [&shown] { ++shown; };
  for (int frame : {17, 150}) {
    SCOPED_TRACE(frame);
    frame_ = frame;
    shown = 0;
    SetScreen(saved_);
    Wait(100);
    ChangeScreen(TitleScreen());
    for (int i = 0; i < 300 && GetCurrentScreen() != TitleScreen(); ++i) Step();
    ASSERT_EQ(GetCurrentScreen(), TitleScreen());
    Wait(5000);
    clicks_ = 0;
    HandClick(TitleScreen()->ButtonPlayers);
    Wait(300);
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(shown, 1);
  }
}
