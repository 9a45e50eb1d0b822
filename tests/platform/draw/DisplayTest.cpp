// The display: frame pacing, the headless display and a real window under a virtual X server.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Font.h"
#include "platform/GlyphAtlas.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "tests/platform/draw/PixelTestSupport.h"

using namespace platform;
using drawtest::PixelIs;

namespace {

TEST(FramePacer, SixtyFramesOnTimeTakeOneSecond) {
  FramePacer pacer;
  pacer.Reset(1000);
  int seventeens = 0;
  int64_t now = 1000;
  for (int i = 0; i < 60; ++i) {
    int64_t wait = pacer.NextDelay(now);
    ASSERT_TRUE(wait == 16 || wait == 17) << wait;
    seventeens += wait == 17;
    now += wait;  // slept exactly until due
  }
  EXPECT_EQ(seventeens, 40);
  EXPECT_EQ(now, 2000);
}

TEST(FramePacer, SleepsOnlyTheRestOfTheFrameAndALateFrameMovesTheDueTimeToNow) {
  FramePacer pacer;
  pacer.Reset(0);
  EXPECT_EQ(pacer.NextDelay(10), 7);  // due at 17, 10 ms already spent
  EXPECT_EQ(pacer.NextDelay(100), 0);  // due at 34 but it is 100: no catching up
  EXPECT_EQ(pacer.LastDue(), 100);
  EXPECT_EQ(pacer.NextDelay(100), 16);  // the next frame is due a frame after now
  EXPECT_EQ(pacer.LastDue(), 116);
}

TEST(HeadlessDisplay, OpensAtTheSizeAskedAndReportsItsState) {
  SetHeadlessDisplay(true);
  SetWindowTitle(u"Quillmere \u00e9");
  SetWindowIcon(Pixmap(16, 16, Argb(255, 10, 20, 30)));
  ASSERT_TRUE(OpenDisplay(40, 30, 0, 60));
  EXPECT_TRUE(IsDisplayOpen());
  EXPECT_TRUE(IsHeadlessDisplay());
  EXPECT_FALSE(IsFullScreen());
  EXPECT_EQ(DisplayWidth(), 40);
  EXPECT_EQ(DisplayHeight(), 30);
  EXPECT_EQ(DisplayRendererName(), "software");
  EXPECT_GT(DesktopWidth(), 0);
  EXPECT_GT(DesktopHeight(), 0);
  EXPECT_FALSE(OpenDisplay(0, 30));
  EXPECT_EQ(DisplayWidth(), 40);
  Pixmap frame = ReadPixels();
  EXPECT_EQ(frame.width, 40);
  EXPECT_EQ(frame.height, 30);
  ShutdownDisplay();
  EXPECT_FALSE(IsDisplayOpen());
  EXPECT_TRUE(ReadPixels().Empty());
}

TEST(HeadlessDisplay, ImagesOfAReplacedRendererDrawNothingAndDoNoHarm) {
  SetHeadlessDisplay(true);
  ASSERT_TRUE(OpenDisplay(32, 32));
  Ref<Image> image = Image::Create(Pixmap(4, 4, Argb(255, 255, 0, 0)), 0);
  DrawImage(image, 0, 0);  // queued, then the renderer goes away
  ShutdownDisplay();
  ASSERT_TRUE(OpenDisplay(32, 32));
  SetClsColor(0, 0, 255);
  Cls();
  DrawImage(image, 0, 0);
  EXPECT_TRUE(PixelIs(ReadPixels(), 1, 1, {0, 0, 255}));
  EXPECT_TRUE(image->GetPixmap().Empty());
  image = nullptr;
}

// Mesa unloads its GL driver when the window's X connection closes, and the leak checker then no
// longer sees what the driver's globals still hold; keeping the driver loaded to the end keeps the
// check meaningful. Nothing happens where the driver lives elsewhere.
void KeepGlDriverLoaded() { dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE); }

// Under a virtual X server (scripts/test runs the tests under xvfb-run): a real window with the
// accelerated renderer, one frame drawn, read back, presented and the window closed.
TEST(WindowDisplay, DrawsAFrameInARealWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  KeepGlDriverLoaded();
  SetHeadlessDisplay(false);
  ASSERT_TRUE(OpenDisplay(160, 120)) << "no window";
  EXPECT_EQ(DisplayWidth(), 160);
  EXPECT_EQ(DisplayHeight(), 120);
  EXPECT_NE(DisplayWindow(), nullptr);
  SetWindowTitle(u"Draw test");
  Ref<Image> image = Image::Create(Pixmap(10, 10, Argb(255, 0, 255, 0)), 0);
  SetClsColor(30, 30, 30);
  Cls();
  SetColor(255, 0, 0);
  DrawRect(10, 10, 40, 20);
  SetColor(255, 255, 255);
  SetBlend(kLightBlend);
  DrawImage(image, 100, 50);
  Pixmap frame = ReadPixels();
  ASSERT_EQ(frame.width, 160);
  EXPECT_TRUE(PixelIs(frame, 20, 20, {255, 0, 0}));
  EXPECT_TRUE(PixelIs(frame, 105, 55, {30, 255, 30}));
  EXPECT_TRUE(PixelIs(frame, 80, 100, {30, 30, 30}));
  Flip(0);
  // Reopened larger on the same window: the image made before still draws.
  ASSERT_TRUE(OpenDisplay(200, 150));
  EXPECT_EQ(DisplayWidth(), 200);
  Cls();
  DrawImage(image, 180, 130);
  EXPECT_TRUE(PixelIs(ReadPixels(), 185, 135, {0, 255, 0}));
  Flip(0);
  ShutdownDisplay();
  EXPECT_FALSE(IsDisplayOpen());
}

// The GL renderer reads a glyph page back through a target texture when the page grows: the
// glyphs drawn before must come out the same, not flipped or shifted.
TEST(WindowDisplay, GlyphsDrawTheSameAfterTheirPageGrowsOnTheWindowsRenderer) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  KeepGlDriverLoaded();
  SetHeadlessDisplay(false);
  ASSERT_TRUE(OpenDisplay(160, 80)) << "no window";
  ResetDrawState();
  Ref<Font> font = Font::Load(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 40);
  ASSERT_TRUE(font);
  SetFont(font);
  auto drawAg = [] {
    SetClsColor(30, 30, 30);
    Cls();
    SetColor(255, 255, 255);
    DrawText(u"Ag", 10, 5);
    return ReadPixels();
  };
  const Pixmap before = drawAg();
  String many;
  for (char16_t c = u'!'; c <= u'~'; ++c) many += c;
  DrawText(many, 0, 0);
  EXPECT_EQ(GlyphAtlas::For(*font).Page(0).Width(), 512);
  const Pixmap after = drawAg();
  ASSERT_EQ(after.pixels.size(), before.pixels.size());
  EXPECT_TRUE(after.pixels == before.pixels) << "the glyphs moved or changed when their page grew";
  Flip(0);
  SetFont(nullptr);
  font = nullptr;
  ShutdownDisplay();
}

}  // namespace

namespace {

// An environment variable set or removed for one test.
class Env {
public:
  Env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~Env() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

private:
  std::string name_, old_;
  bool had_ = false;
};

TEST(VideoDriver, OnlyDriversThatShowAWindowAreTakenUnlessOneIsAskedFor) {
  Env desktop("DISPLAY", ":0");
  Env asked("SDL_VIDEODRIVER", nullptr);
  struct Case {
    const char* driver;
    bool shows;
  };
  for (const Case c : {Case{"x11", true}, Case{"wayland", true}, Case{"offscreen", false}, Case{"dummy", false},
                       Case{"evdev", false}, Case{"kmsdrm", false}, Case{nullptr, false}}) {
    SCOPED_TRACE(c.driver ? c.driver : "none");
    EXPECT_EQ(VideoDriverShowsWindows(c.driver), c.shows);
  }
  {
    // The console's own screen counts when there is no desktop.
    Env none("DISPLAY", nullptr);
    Env noWayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_TRUE(VideoDriverShowsWindows("kmsdrm"));
  }
  Env named("SDL_VIDEODRIVER", "offscreen");
  EXPECT_TRUE(VideoDriverShowsWindows("offscreen"));
}

TEST(VideoDriver, WithNoDesktopToTalkToNoWindowOpensAndItIsSaid) {
  // An X server that is not there and no Wayland: SDL may fall to a driver with no screen.
  Env desktop("DISPLAY", ":98765");
  Env wayland("WAYLAND_DISPLAY", nullptr);
  Env runtime("XDG_RUNTIME_DIR", nullptr);
  Env asked("SDL_VIDEODRIVER", nullptr);
  ShutdownDisplay();
  SetHeadlessDisplay(false);
  std::vector<std::string> warned;
  SetWarnSink([&warned](const std::string& w) { warned.push_back(w); });
  EXPECT_FALSE(OpenDisplay(320, 240));
  SetWarnSink(nullptr);
  EXPECT_FALSE(warned.empty());
  ShutdownDisplay();
}

}  // namespace
