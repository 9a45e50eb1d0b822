// The mouse: one sample per frame of position, wheel, presses and held buttons, its hit tests and
// the custom cursor.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/appcore/MainLoop.h"
#include "platform/DrawRecorder.h"
#include "platform/Input.h"
#include "tests/engine/core/system/DisplayFixture.h"

using displaytest::DisplayFixture;

namespace {

void Move(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  platform::HandleEvent(e);
}

void Button(int sdlButton, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = static_cast<Uint8>(sdlButton);
  e.button.x = platform::MouseX();  // a button event carries the pointer's place
  e.button.y = platform::MouseY();
  platform::HandleEvent(e);
}

void Wheel(int steps) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = steps;
  platform::HandleEvent(e);
}

// A display of 200 x 100 pixels showing a 100 x 100 workbench in mode 5: scale 1, the picture
// 50 pixels in.
class MouseTest : public DisplayFixture {
protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    ASSERT_TRUE(platform::OpenDisplay(200, 100));
    SetAspectResolution(100, 100, ASPECT_BESTFIT_BORDER);
    platform::FlushMouse();
    Move(50, 0);  // the picture's corner: the previous position is (0, 0) with the wheel where it is
    Mouse::Update();
  }
  void TearDown() override {
    platform::FlushMouse();
    DisplayFixture::TearDown();
  }
};

TEST_F(MouseTest, UpdateSamplesPositionWheelPressesAndMovement) {
  Move(70, 30);
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_LEFT, false);
  Button(SDL_BUTTON_LEFT, true);  // two presses, still held
  Button(SDL_BUTTON_MIDDLE, true);
  Wheel(2);
  Mouse::Update();
  EXPECT_EQ(Mouse::x, 20);
  EXPECT_EQ(Mouse::y, 30);
  EXPECT_EQ(Mouse::Hit(1), 2);
  EXPECT_EQ(Mouse::Down(1), 1);
  EXPECT_EQ(Mouse::Hit(2), 0);
  EXPECT_EQ(Mouse::Down(2), 0);
  EXPECT_EQ(Mouse::Hit(3), 1);
  EXPECT_EQ(Mouse::Down(3), 1);
  EXPECT_EQ(Mouse::Hit(0), 0);
  EXPECT_EQ(Mouse::Hit(4), 0);
  EXPECT_EQ(Mouse::dz, 2);
  EXPECT_EQ(Mouse::dx, 20);
  EXPECT_EQ(Mouse::dy, 30);

  Move(65, 40);
  Button(SDL_BUTTON_LEFT, false);
  Mouse::Update();  // hits are counted since the last update only
  EXPECT_EQ(Mouse::Hit(1), 0);
  EXPECT_EQ(Mouse::Down(1), 0);
  EXPECT_EQ(Mouse::dx, -5);
  EXPECT_EQ(Mouse::dy, 10);
  EXPECT_EQ(Mouse::dz, 0);
}

TEST_F(MouseTest, ThePositionIsTruncatedTowardZeroInThePicturesUnits) {
  SetAspectResolution(50, 50, ASPECT_LETTERBOX_BORDER);  // scale 2: 100 x 50 units, picture 25 in
  Move(49, 3);
  Mouse::Update();
  EXPECT_EQ(Mouse::x, -0);  // 24.5 - 25 = -0.5
  EXPECT_EQ(Mouse::y, 1);
  Move(40, 3);
  Mouse::Update();
  EXPECT_EQ(Mouse::x, -5);
}

TEST_F(MouseTest, ClearForgetsAPressMadeBeforeIt) {
  Button(SDL_BUTTON_RIGHT, true);
  Mouse::Update();
  EXPECT_EQ(Mouse::Hit(2), 1);
  Button(SDL_BUTTON_RIGHT, true);
  Mouse::Clear();
  EXPECT_EQ(Mouse::Hit(2), 0);
  EXPECT_EQ(Mouse::Down(2), 0);
  Mouse::Update();
  EXPECT_EQ(Mouse::Hit(2), 0);
  EXPECT_EQ(Mouse::Down(2), 0);
}

// When another screen or pop-up takes the input, a press made before it reads as none: its hit is
// not counted and the button reads up until it is let go; the next press counts as usual.
TEST_F(MouseTest, APressMadeBeforeTheInputChangedHandsIsNoneOfTheNewTakers) {
  struct Scene {
    Ref<TAppScreen> screen = New<TAppScreen>(), other = New<TAppScreen>();
    Ref<TAppPopUp> popup = New<TAppPopUp>();
  };
  struct Case {
    const char* name;
    bool popUpBefore;  // the pop-up shows before the change
    void (*change)(Scene&);
  };
  const Case cases[] = {
      {"a pop-up opens", false, [](Scene& s) { s.screen->AddPopUp(s.popup); }},
      {"the pop-up closes", true, [](Scene& s) { s.screen->RemovePopUp(s.popup); }},
      {"another screen", false, [](Scene& s) { MainLoop::SetCurrScreen(s.other); }},
  };
  Scene scene;
  auto before = [&](const Case& c) {
    MainLoop::SetCurrScreen(scene.screen);
    scene.screen->PopUps.Clear();
    if (c.popUpBefore) scene.screen->AddPopUp(scene.popup);
    Mouse::Update();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Held across the change.
    before(c);
    Button(SDL_BUTTON_LEFT, true);
    c.change(scene);
    Mouse::Update();
    EXPECT_EQ(Mouse::Hit(1), 0);
    EXPECT_EQ(Mouse::Down(1), 0);
    Mouse::Update();
    EXPECT_EQ(Mouse::Down(1), 0) << "still held: still none of the new taker's";
    // Let go and pressed again between two frames: the next press counts.
    Button(SDL_BUTTON_LEFT, false);
    Button(SDL_BUTTON_LEFT, true);
    Mouse::Update();
    EXPECT_EQ(Mouse::Hit(1), 1) << "the next press counts";
    EXPECT_EQ(Mouse::Down(1), 1);
    Button(SDL_BUTTON_LEFT, false);
    // Pressed and let go just before the change.
    before(c);
    Button(SDL_BUTTON_LEFT, true);
    Button(SDL_BUTTON_LEFT, false);
    c.change(scene);
    Mouse::Update();
    EXPECT_EQ(Mouse::Hit(1), 0);
  }
  scene.screen->PopUps.Clear();
  MainLoop::SetCurrScreen(nullptr);
}

TEST_F(MouseTest, AfterResetVectorsTheMovementCountsFromZero) {
  Move(90, 45);
  Mouse::Update();
  Mouse::ResetVectors();
  Mouse::Update();
  EXPECT_EQ(Mouse::dx, Mouse::x);
  EXPECT_EQ(Mouse::dx, 40);
  EXPECT_EQ(Mouse::dy, 45);
}

TEST_F(MouseTest, HitTestsIncludeTheEdges) {
  Move(80, 40);  // picture (30, 40)
  Mouse::Update();
  struct Case {
    int x, y, w, h, inside;
  };
  for (const Case& c : {Case{30, 40, 0, 0, 1}, Case{10, 20, 20, 20, 1}, Case{10, 20, 19, 20, 0}, Case{31, 40, 5, 5, 0},
                        Case{0, 0, 30, 39, 0}})
    EXPECT_EQ(Mouse::InRect(c.x, c.y, c.w, c.h), c.inside) << c.x << "," << c.y << "," << c.w << "," << c.h;
  EXPECT_EQ(Mouse::InPoint(34, 44), 1);
  EXPECT_EQ(Mouse::InPoint(35, 40), 0);
  EXPECT_EQ(Mouse::InDim(CreateDim(10.9f, 20.9f, 20.5f, 20.5f)), 1);  // truncated to 10, 20, 20, 20
  EXPECT_EQ(Mouse::InDimPoint(CreateDim(26.9f, 44.9f)), 1);
  EXPECT_EQ(Mouse::InPoly({20, 40, 40, 20}, {30, 30, 50, 50}), 1);
  EXPECT_EQ(Mouse::InPoly({31, 40, 40}, {30, 30, 50}), 0);
}

// A 2 x 2 picture as a 32-bit BMP.
std::string Bmp2x2() {
  std::string s = "BM";
  auto le32 = [&s](uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  auto le16 = [&s](uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8 & 0xFF));
  };
  le32(54 + 16);
  le32(0);
  le32(54);
  le32(40);
  le32(2);
  le32(2);
  le16(1);
  le16(32);
  le32(0);
  le32(16);
  le32(2835);
  le32(2835);
  le32(0);
  le32(0);
  for (int i = 0; i < 4; ++i) le32(0xFFFFFFFF);
  return s;
}

TEST_F(MouseTest, TheCustomCursorIsDrawnAtThePointerWhenTheOptionIsOn) {
  WriteFile("gfx/Cursor.bmp", Bmp2x2());
  SetCursorImage(u"gfx/Cursor.bmp", 1, 1);
  LoadCursorImage();
  ASSERT_TRUE(Mouse::CursorImage);
  EXPECT_EQ(Mouse::CursorImage->HandleX(), 1);
  Move(60, 20);
  Mouse::Update();
  platform::SetScale(3, 3);
  platform::SetAlpha(0.5f);
  {
    platform::DrawRecorder recorder;
    Mouse::Draw();
    ASSERT_EQ(recorder.Calls().size(), 1u);
    const platform::DrawCall& call = recorder.Calls()[0];
    EXPECT_EQ(call.op, platform::DrawOp::Image);
    EXPECT_EQ(call.args, (std::vector<float>{10, 20}));
    EXPECT_EQ(call.state.scaleX, 1);
    EXPECT_EQ(call.state.alpha, 1);
    EXPECT_EQ(call.state.blend, platform::kAlphaBlend);
  }
  EXPECT_FALSE(platform::PointerShown());

  ToggleCustomCursor();
  EXPECT_EQ(CustomCursor, 0);
  platform::DrawRecorder recorder;
  Mouse::Draw();
  EXPECT_TRUE(recorder.Calls().empty());
  EXPECT_TRUE(platform::PointerShown());
}

TEST_F(MouseTest, WithoutACursorPathTheSystemPointerShows) {
  LoadCursorImage();
  EXPECT_FALSE(Mouse::CursorImage);
  platform::HidePointer();
  Mouse::Draw();
  EXPECT_TRUE(platform::PointerShown());
}

}  // namespace
