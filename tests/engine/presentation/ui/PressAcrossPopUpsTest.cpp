// Presses and clicks where a pop-up opens or closes, through the frame loop with the mouse sampled
// from scripted events: a press belongs to what took the input when it was made. The click that
// closes a pop-up, or a quick second one, is no click on the button beneath it; a hold left on a
// pop-up that closed is no click when it shows again; a held click on a shown button counts once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/system/SystemUpdate.h"
#include "platform/DrawRecorder.h"
#include "platform/Input.h"
#include "tests/engine/presentation/ui/UIFixture.h"

using uitest::UIFixture;

namespace {

std::string& Clicks() {
  static std::string clicks;
  return clicks;
}

// A screen or pop-up that notes the clicks its input handler is given, and does what each one
// asks: the pop-up's button closes it, the screen's may open it.
template <typename Base>
class Noting : public Base {
public:
  std::function<void()> onClick;
  void Interface() override {
    const Ref<TGameObject> clicked = this->GetClickedUI();
    if (!clicked) return;
    Clicks() += (Clicks().empty() ? "" : " ") + platform::ToUtf8(this->Name) + "." + platform::ToUtf8(clicked->Name);
    if (onClick) onClick();
  }
};

// A button at (100, 100), 200 x 100: the pop-up's lies over the screen's.
Ref<TUIObject> AddButton(const Ref<TAppScreen>& on, const char* name) {
  Ref<TUIObject> b = New<TUIObject>();
  b->Name = platform::S(name);
  b->Dim->SetData(100, 100, 200, 100);
  b->isHoverable = 1;
  b->isClickable = 1;
  on->AddChild(b);
  return b;
}

class PressAcrossPopUpsTest : public UIFixture {
protected:
  void SetUp() override {
    UIFixture::SetUp();
    MainLoop::ResetState();
    SetSystemMouseUpdate(Mouse::Update);
    platform::FlushMouse();
    Clicks().clear();
    screen = New<Noting<TAppScreen>>();
    screen->Name = u"Screen";
    popup = New<Noting<TAppPopUp>>();
    popup->Name = u"PopUp";
    AddButton(screen, "Tile");
    AddButton(popup, "Ok");
    MainLoop::SetCurrScreen(screen);
    MoveTo(150, 150);
  }
  void TearDown() override {
    MainLoop::SetCurrScreen(nullptr);
    MainLoop::ResetState();
    SetSystemMouseUpdate({});
    platform::FlushMouse();
    UIFixture::TearDown();
  }

  static void MoveTo(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    platform::HandleEvent(e);
  }
  static void Button(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = platform::MouseX();
    e.button.y = platform::MouseY();
    platform::HandleEvent(e);
  }
  // One frame of the loop: update (the mouse sampled first), draw (recorded) and input.
  static void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      MainLoop::Update();
      platform::DrawRecorder rec;
      MainLoop::Draw();
      MainLoop::Interface();
    }
  }

public:
  Ref<Noting<TAppScreen>> screen;
  Ref<Noting<TAppPopUp>> popup;
};

}  // namespace

TEST_F(PressAcrossPopUpsTest, APressActsOnlyOnWhatTookTheInputWhenItWasMade) {
  struct Case {
    const char* name;
    void (*play)(PressAcrossPopUpsTest& t);
    const char* clicks;
  };
  using T = PressAcrossPopUpsTest;
  const Case cases[] = {
      {"a held click on a shown button",
       [](T&) {
         Frame(3);
         Button(true);
         Frame(4);
         Button(false);
         Frame(3);
       },
       "PopUp.Ok"},
      {"a press dragged onto the button within its pop-up",
       [](T&) {
         Frame();
         MoveTo(500, 500);
         Frame();
         Button(true);
         Frame();
         MoveTo(150, 150);
         Frame();
         Button(false);
         Frame(2);
       },
       "PopUp.Ok"},
      {"the click that closes the pop-up, and a quick second one",
       [](T&) {
         Frame(2);
         Button(true);
         Frame();
         Button(false);
         Frame();  // the pop-up's Ok closes it
         Button(true);
         Frame();
         Button(false);
         Frame(3);
       },
       "PopUp.Ok"},
      {"a press held while its pop-up closes",
       [](T& t) {
         Frame(2);
         Button(true);
         Frame();
         t.screen->RemovePopUp(t.popup);
         Frame(2);
         Button(false);
         Frame(3);
       },
       ""},
      {"a hold left on a closed pop-up when it shows again",
       [](T& t) {
         Frame(2);
         Button(true);
         Frame();
         t.screen->RemovePopUp(t.popup);
         Frame();
         Button(false);
         Frame(2);
         t.screen->AddPopUp(t.popup);
         Frame(3);
       },
       ""},
      {"a press held on the screen while a pop-up opens",
       [](T& t) {
         t.screen->RemovePopUp(t.popup);
         Frame(2);
         Button(true);
         Frame();
         t.screen->AddPopUp(t.popup);
         Frame(2);
         Button(false);
         Frame(3);
       },
       ""},
      {"the click that opens the pop-up, and a quick second one",
       [](T& t) {
         t.screen->RemovePopUp(t.popup);
         t.screen->onClick = [&t] { t.screen->AddPopUp(t.popup); };
         Frame(2);
         Button(true);
         Frame();
         Button(false);
         Frame();  // the screen's Tile opens the pop-up
         Button(true);
         Frame();
         Button(false);
         Frame(3);
       },
       "Screen.Tile"},
      {"a new press once the pop-up has closed",
       [](T& t) {
         Frame(2);
         t.screen->RemovePopUp(t.popup);
         Frame(2);
         Button(true);
         Frame();
         Button(false);
         Frame(2);
       },
       "Screen.Tile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen->PopUps.Clear();
    screen->AddPopUp(popup);
    screen->onClick = nullptr;
    popup->onClick = [this] { screen->RemovePopUp(popup); };
    screen->ClearUIObjects();
    popup->ClearUIObjects();
    MoveTo(150, 150);
    Frame();
    Clicks().clear();
    c.play(*this);
    EXPECT_EQ(Clicks(), c.clicks);
    Button(false);
    Frame(2);
  }
}
