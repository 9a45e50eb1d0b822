// The real frame loop on a headless display: a logo screen that works off the loader, a
// cross-fade to the title, a pop-up over it, and the end through the application-end function
// when a quit request arrives through the event queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "Recording.h"
#include "platform/Display.h"
#include "platform/Draw.h"

using namespace appcoretest;

namespace {

// Thrown by the application-end function to leave the loop that never returns.
struct AppEnded {};

// A screen that fills the frame with its colour and counts the frames it is current.
class ColourScreen : public RecScreen {
public:
  int r = 0, g = 0, b = 0;
  int frames = 0;
  std::function<void(ColourScreen&)> onFrame;
  void OnDraw() override {
    platform::SetColor(r, g, b);
    platform::SetAlpha(1);
    platform::DrawRect(0, 0, 320, 240);
  }
  void OnUpdate() override {
    ++frames;
    if (onFrame) onFrame(*this);
  }
};

class AskPopUp : public RecPopUp {
public:
  int asked = 0;
  platform::Pixmap frame;
  void OnDraw() override {
    platform::SetColor(0, 0, 255);
    platform::DrawRect(100, 100, 40, 40);
  }
  void Interface() override {
    // The frame just presented, read back before the quit request is made.
    if (++asked == 3) {
      frame = platform::ReadPixels();
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }
};

using HeadlessLoopTest = FolderFixture;

TEST_F(HeadlessLoopTest, TwoScreensAndAPopUpThenTheApplicationEnd) {
  platform::SetHeadlessDisplay(true);
  ASSERT_TRUE(platform::OpenDisplay(320, 240)) << "no headless display";
  platform::SetVirtualResolution(320, 240);
  // Nothing here suspends; a focus loss from the driver would only end the test.
  SetOnSuspendFunction([] {
    ADD_FAILURE() << "suspended";
    AskToClose();
  });

  Ref<ColourScreen> logo = MakeScreen<ColourScreen>("Logo", 1);
  logo->r = 255;
  Ref<ColourScreen> title = MakeScreen<ColourScreen>("Title", 2);
  title->g = 255;
  Ref<AskPopUp> ask = MakeScreen<AskPopUp>("Ask", 3);
  // The logo screen loads everything, one step a frame, then hands over to the title.
  logo->onFrame = [&](ColourScreen&) {
    if (Loader::LoadNext() == 1 && GetCurrentScreen() == logo) ChangeScreen(title);
  };
  title->onFrame = [&](ColourScreen& self) {
    if (self.frames == 5) OpenPopUp(ask);
  };
  AddUpdateFunction([] { Now() += 17; });

  int exits = 0;
  Ref<TAppScreen> currentAtExit;
  Ref<TAppPopUp> popUpAtExit;
  SetOnExitFunction([&] {
    ++exits;
    currentAtExit = GetCurrentScreen();
    popUpAtExit = GetCurrentPopUp();
    throw AppEnded{};
  });
  ChangeScreenInstantly(logo);
  EXPECT_THROW(MainLoop::Start(), AppEnded);

  EXPECT_EQ(exits, 1);
  EXPECT_EQ(currentAtExit, title);
  EXPECT_EQ(popUpAtExit, ask);
  EXPECT_EQ(Log().Count("Title.OnSetup"), 1);
  EXPECT_EQ(Log().Count("Ask.OnSetup"), 1);
  EXPECT_EQ(Log().Count("Logo.OnLeave"), 1);
  EXPECT_EQ(Log().Count("Title.OnPrepare"), 1);
  EXPECT_EQ(Log().Count("Ask.OnShow"), 1);
  // Frozen under the pop-up: the title counted its frames only until the pop-up opened.
  EXPECT_EQ(title->frames, 5);
  // Three loading steps, then the frame that found the queues empty; the fade does not update it.
  EXPECT_EQ(logo->frames, 4);
  // The title is drawn under the pop-up.
  ASSERT_EQ(ask->frame.width, 320);
  EXPECT_EQ(ask->frame.At(10, 10) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(ask->frame.At(120, 120) & 0xFFFFFF, 0x0000FFu);
  platform::ShutdownDisplay();
}

}  // namespace
