// The display set-up: the aspect layer's mapping, the choice of mode from "Graphics.ini", its fatal
// texts, reopening, viewports, and a letterboxed frame on the offscreen renderer.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <utility>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/SystemUpdate.h"
#include "platform/Input.h"
#include "tests/engine/core/system/DisplayFixture.h"

using displaytest::DisplayFixture;

namespace {

struct AspectRow {
  int displayW, displayH;
  float virtualW, virtualH;
  int mode;
  float areaW, areaH;  // the whole display in virtual units: display size over the scale
  float offX, offY;
  // In whole virtual units. Border modes drop the fractions of the offset and the picture size
  // (25.6 gives 25, 1000.5 gives 1000). Fill and stretch modes round the area up (819.2 gives
  // 820), so no strip at the edge is left out.
  platform::Viewport viewport;
};

class AspectTable : public DisplayFixture, public ::testing::WithParamInterface<AspectRow> {};

TEST_P(AspectTable, GivesScaleOffsetsViewportAndOrigin) {
  const AspectRow& row = GetParam();
  // The display is opened first because the scale is worked out from its size.
  ASSERT_TRUE(platform::OpenDisplay(row.displayW, row.displayH));
  SetAspectResolution(row.virtualW, row.virtualH, row.mode);
  EXPECT_NEAR(platform::VirtualResolutionWidth(), row.areaW, 1e-3);
  EXPECT_NEAR(platform::VirtualResolutionHeight(), row.areaH, 1e-3);
  EXPECT_NEAR(AspectLayer().OffsetX, row.offX, 1e-3);
  EXPECT_NEAR(AspectLayer().OffsetY, row.offY, 1e-3);
  EXPECT_EQ(platform::GetDrawState().viewport, row.viewport);
  // The origin equals the offsets, so drawing at 0, 0 lands on the picture's corner and not on the
  // display's.
  float ox, oy;
  platform::GetOrigin(ox, oy);
  EXPECT_NEAR(ox, row.offX, 1e-3);
  EXPECT_NEAR(oy, row.offY, 1e-3);
  // The size asked for is kept as it was given, fractions included, apart from the larger area
  // that also counts the margins.
  EXPECT_EQ(AspectResolutionWidth(), row.virtualW);
  EXPECT_EQ(AspectResolutionHeight(), row.virtualH);
}

// Best-fit rows use a whole scale. For 2560 x 1600 the factors are 2.5 and 2.083, so the scale is
// 2, the area 1280 x 800 and the offsets 128 and 16. For 800 x 600 the scale is held at 1 and the
// offsets turn negative: (800 - 1024) / 2 = -112 and (600 - 768) / 2 = -84.
INSTANTIATE_TEST_SUITE_P(
    Modes, AspectTable,
    ::testing::Values(
        // The documented example: scale 1.25 in mode 3, whole scale 1 in mode 5.
        AspectRow{1280, 1024, 1024, 768, ASPECT_LETTERBOX_BORDER, 1024, 819.2f, 0, 25.6f, {0, 25, 1024, 768}},
        AspectRow{1280, 1024, 1024, 768, ASPECT_BESTFIT_BORDER, 1280, 1024, 128, 128, {128, 128, 1024, 768}},
        // Fill modes may draw in the margins.
        AspectRow{1280, 1024, 1024, 768, ASPECT_LETTERBOX_FILL, 1024, 819.2f, 0, 25.6f, {0, 0, 1024, 820}},
        AspectRow{1280, 1024, 1024, 768, ASPECT_BESTFIT_FILL, 1280, 1024, 128, 128, {0, 0, 1280, 1024}},
        AspectRow{1280, 1024, 1024, 768, ASPECT_STRETCH, 1024, 768, 0, 0, {0, 0, 1024, 768}},
        // Nothing set before: keeping the mode in force stretches.
        AspectRow{1280, 1024, 1024, 768, ASPECT_KEEP, 1024, 768, 0, 0, {0, 0, 1024, 768}},
        // Fractional virtual sizes: scale 800 / 1000.5.
        AspectRow{800, 600, 1000.5f, 700.25f, ASPECT_LETTERBOX_BORDER, 1000.5f, 750.375f, 0, 25.0625f,
                  {0, 25, 1000, 700}},
        AspectRow{800, 600, 1000.5f, 700.25f, ASPECT_LETTERBOX_FILL, 1000.5f, 750.375f, 0, 25.0625f,
                  {0, 0, 1001, 751}},
        AspectRow{800, 600, 1000.5f, 700.25f, ASPECT_STRETCH, 1000.5f, 700.25f, 0, 0, {0, 0, 1001, 701}},
        // A whole scale is at least 1, so a small display shows the middle of the picture.
        AspectRow{800, 600, 1024, 768, ASPECT_BESTFIT_BORDER, 800, 600, -112, -84, {-112, -84, 1024, 768}},
        AspectRow{1920, 1080, 1024, 768, ASPECT_BESTFIT_BORDER, 1920, 1080, 448, 156, {448, 156, 1024, 768}},
        // Scale 2.08 made whole: 2.
        AspectRow{2560, 1600, 1024, 768, ASPECT_BESTFIT_FILL, 1280, 800, 128, 16, {0, 0, 1280, 800}},
        // A display smaller than the workbench: scale 0.711.
        AspectRow{1366, 768, 1920, 1080, ASPECT_LETTERBOX_BORDER, 1920.9375f, 1080, 0.46875f, 0,
                  {0, 0, 1920, 1080}}));

TEST_F(DisplayFixture, KeepHoldsTheModeInForceAndSetAspectModeKeepsTheSize) {
  ASSERT_TRUE(platform::OpenDisplay(1280, 1024));
  SetAspectResolution(1024, 768, ASPECT_BESTFIT_BORDER);
  // Here a mode is already in force, so keeping it means best fit, not the stretch that a fresh
  // state falls back to.
  SetAspectResolution(1024, 768, ASPECT_KEEP);
  EXPECT_EQ(AspectLayer().Mode, ASPECT_BESTFIT_BORDER);
  EXPECT_EQ(AspectLayer().OffsetX, 128);
  SetAspectMode(ASPECT_STRETCH);
  EXPECT_EQ(AspectLayer().Mode, ASPECT_STRETCH);
  // Stretching leaves no margins: the width in units drops from 1280 to the workbench's 1024 and
  // the offset becomes 0.
  EXPECT_EQ(platform::VirtualResolutionWidth(), 1024);
  EXPECT_EQ(AspectLayer().OffsetX, 0);
}

// Viewports, origin and mouse in the picture's units: 1280 x 1024 shows 1024 x 768 at scale 1
// with the picture 128 units in.
TEST_F(DisplayFixture, ViewportsOriginAndMouseAreShiftedByTheOffsets) {
  ASSERT_TRUE(platform::OpenDisplay(1280, 1024));
  SetAspectResolution(1024, 768, ASPECT_BESTFIT_BORDER);

  // The rectangle spans -50 to 1950 across and is cut to 0 to 1024; its rows 10 to 110 fit as they
  // are. Adding the offset of 128 on both axes gives the corner 128, 138.
  SetAspectViewport(-50, 10, 2000, 100);  // clipped to the picture
  EXPECT_EQ(platform::GetDrawState().viewport, (platform::Viewport{128, 138, 1024, 100}));
  int x, y, w, h;
  // Reading back gives the clipped rectangle in picture units, not the one asked for and not the
  // shifted one.
  GetAspectViewport(x, y, w, h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 10, 1024, 100}));

  GetViewportRect(x, y, w, h);  // nothing remembered: the aspect viewport
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 10, 1024, 100}));
  // A remembered rectangle is returned in picture units, while the drawing state has the offset
  // added: 20 + 128 = 148 and 30 + 128 = 158.
  SetViewportRect(20, 30, 40, 50);
  GetViewportRect(x, y, w, h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({20, 30, 40, 50}));
  EXPECT_EQ(platform::GetDrawState().viewport, (platform::Viewport{148, 158, 40, 50}));

  // The viewport is changed between push and pop, so the check fails if the pop does not restore
  // it.
  PushViewport();
  SetAspectViewport(0, 0, 10, 10);
  PopViewport();
  EXPECT_EQ(platform::GetDrawState().viewport, (platform::Viewport{148, 158, 40, 50}));
  // Cleared so that the last report below can come only from the pop on the empty stack.
  ClearRecentReports();
  PopViewport();  // empty: reported, the viewport stays
  ASSERT_FALSE(RecentReports().empty());
  EXPECT_EQ(RecentReports().back().text, u"No viewports to pop!");
  EXPECT_EQ(RecentReports().back().kind, ReportKind::Error);
  EXPECT_EQ(platform::GetDrawState().viewport, (platform::Viewport{148, 158, 40, 50}));

  // The offset is added on setting and taken off on reading: 5 becomes 133 in the drawing state
  // and is read back as 5.
  SetAspectOrigin(5, 6);
  float ox, oy;
  platform::GetOrigin(ox, oy);
  EXPECT_EQ(ox, 133);
  EXPECT_EQ(oy, 134);
  GetAspectOrigin(ox, oy);
  EXPECT_EQ(ox, 5);
  EXPECT_EQ(oy, 6);

  // The mouse is shifted the same way. At scale 1 one unit is one pixel, so the pointer lands on
  // pixel 10 + 128 = 138.
  MoveAspectMouse(10, 20);
  EXPECT_EQ(platform::MouseX(), 138);
  EXPECT_EQ(platform::MouseY(), 148);
  EXPECT_EQ(AspectMouseX(), 10);
  EXPECT_EQ(AspectMouseY(), 20);
}

TEST_F(DisplayFixture, ResetViewportCoversTheWholeDisplayEvenWhenItIsSmallerThanTheWorkbench) {
  ASSERT_TRUE(platform::OpenDisplay(960, 540));
  SetAspectResolution(1920, 1080, ASPECT_STRETCH);  // a 960 x 540 window of a 1920 x 1080 workbench
  SetViewportRect(10, 10, 20, 20);
  // Viewports are measured in virtual units. Resetting to the display's own 960 x 540 would leave
  // just a quarter of the picture open to drawing.
  ResetViewport();
  EXPECT_EQ(platform::GetDrawState().viewport, (platform::Viewport{0, 0, 1920, 1080}));
}

TEST_F(DisplayFixture, ScreenQuadrantsSplitAtTheHalves) {
  // The quadrants depend on the workbench size alone, so it is set directly and no display is
  // opened.
  OpenedGraphics::AppWidth = 100;
  OpenedGraphics::AppHeight = 80;
  // Quadrants run clockwise from the top left. A point exactly on a half, such as 50, 40, still
  // belongs to the left or upper side.
  const std::vector<std::pair<std::pair<float, float>, int>> cases = {
      {{10, 10}, 0}, {{50, 40}, 0}, {{51, 10}, 1}, {{90, 70}, 2}, {{10, 41}, 3}};
  for (const auto& [point, quadrant] : cases)
    EXPECT_EQ(ScreenQuadrant(point.first, point.second), quadrant) << point.first << ", " << point.second;
}

TEST_F(DisplayFixture, ColoursFromAndTo24BitIntegers) {
  // Starts at half alpha to show that setting from an integer, which carries no alpha here, makes
  // the colour opaque. The integer given back then has 0xFF in its top byte.
  Ref<TRGB> c = CreateRGB(0, 0, 0, 0.5f);
  SetRGBFromInt(c, 0x12FF80);
  EXPECT_EQ(c->r, 0x12);
  EXPECT_EQ(c->g, 0xFF);
  EXPECT_EQ(c->b, 0x80);
  EXPECT_EQ(c->a, 1);
  EXPECT_EQ(static_cast<uint32_t>(RGBToInt(c)), 0xFF12FF80u);
}

// ---- "Graphics.ini" and the choice of mode

struct Mode {
  // One mode as it is written to the settings text: its size, its aspect option by name and its
  // origin.
  int w, h;
  std::string vro;
  int ox = 0, oy = 0;
};

// Without a size the block has just an origin and an aspect option, which is enough for full
// screen because the desktop gives the size.
std::string ModeBlock(const std::string& name, const Mode& m, bool withSize = true) {
  std::ostringstream s;
  s << name << " {\n";
  if (withSize) s << "Width = " << m.w << "\nHeight = " << m.h << "\n";
  s << "Origin = " << m.ox << "," << m.oy << "\nVRO = \"" << m.vro << "\"\n}\n";
  return s.str();
}

// The contents of a settings file as values, so that a test can change one of them and leave the
// rest valid.
struct IniSpec {
  int appW = 1024, appH = 768;
  // The zero sizes stay out of the text unless fullWithSize is set.
  Mode fullOn{0, 0, "ASPECT_STRETCH"}, fullOff{0, 0, "ASPECT_LETTERBOX_BORDER"};
  // The order matters: modes are tried in the order of the file, and Stretched picks the element
  // within a pair.
  std::vector<std::pair<Mode, Mode>> windowed;  // On, Off
  bool fullWithSize = false;  // a full-screen block that writes a size
  bool developer = false;
  // Larger than the test desktop, so opening it shows that the desktop limit is not applied to
  // this mode.
  Mode developerMode{1600, 1200, "ASPECT_BESTFIT_FILL", 3, 4};
};

// Each windowed pair gets a "Windowed" block of its own, and the "Developer" block stands outside
// the others.
std::string IniText(const IniSpec& spec) {
  std::ostringstream s;
  s << "Workbench {\nAppWidth = " << spec.appW << "\nAppHeight = " << spec.appH << "\n}\n";
  s << "Fullscreen {\n"
    << ModeBlock("StretchedOptionOn", spec.fullOn, spec.fullWithSize)
    << ModeBlock("StretchedOptionOff", spec.fullOff, spec.fullWithSize)
    << "}\n";
  for (const auto& [on, off] : spec.windowed)
    s << "Windowed {\n" << ModeBlock("StretchedOptionOn", on) << ModeBlock("StretchedOptionOff", off) << "}\n";
  if (spec.developer) s << ModeBlock("Developer", spec.developerMode);
  return s.str();
}

// A desktop of 1280 x 1024 whose display requests are recorded; the sizes listed fail to open.
class ModeChoice : public DisplayFixture {
protected:
  // The depth tells the two kinds of request apart: 32 for full screen and 0 for a window.
  struct Request {
    int w, h, depth;
    bool operator==(const Request&) const = default;
  };

  void SetUp() override {
    // The base set-up comes first, since it resets the display state and moves into the temporary
    // folder where Open writes. Its TearDown later removes the device, whose functions hold this
    // fixture.
    DisplayFixture::SetUp();
    SetDisplayDevice(TDisplayDevice{[this](int w, int h, int depth, int) {
                                      // Recorded before the failure check, so refused sizes appear
                                      // in the list too and tests can follow the whole order of
                                      // attempts.
                                      requests.push_back({w, h, depth});
                                      if (failing.count({w, h})) return false;
                                      return platform::OpenDisplay(w, h);  // headless: a window
                                    },
                                    [this] { return desktopW; }, [this] { return desktopH; }});
  }

  // Writes the settings and opens from them. A fatal setting leaves this as an AppTerminated
  // exception.
  void Open(const IniSpec& spec) {
    WriteFile("App/Graphics.ini", IniText(spec));
    OpenGraphicsFromIni();
  }

  // Against the 1280 x 1024 desktop the first pair is too wide, the second fits, and the third is
  // there for when the second fails to open. The differing origins show which element was taken.
  IniSpec Standard() {
    IniSpec spec;
    spec.windowed = {{{1280, 960, "ASPECT_STRETCH"}, {1280, 960, "ASPECT_LETTERBOX_FILL"}},
                     {{1024, 768, "ASPECT_STRETCH", 1, 2}, {1024, 768, "ASPECT_BESTFIT_BORDER", 5, 6}},
                     {{800, 600, "ASPECT_STRETCH"}, {800, 600, "ASPECT_LETTERBOX_FILL"}}};
    return spec;
  }

  // Read by the device each time it is asked, so a test may change the desktop after SetUp.
  int desktopW = 1280, desktopH = 1024;
  std::set<std::pair<int, int>> failing;
  std::vector<Request> requests;
};

// Both sides must be smaller than the desktop's. 960 is below 1024, but 1280 is not below 1280, so
// the first pair falls out. With Stretched at 0 the second element is used, hence the origin 5, 6.
TEST_F(ModeChoice, AWindowOpensTheFirstModeStrictlySmallerThanTheDesktop) {
  Open(Standard());  // 1280 wide is the desktop's width: skipped
  EXPECT_EQ(requests, (std::vector<Request>{{1024, 768, 0}}));
  EXPECT_EQ(AspectLayer().Mode, ASPECT_BESTFIT_BORDER);
  EXPECT_EQ(OpenedGraphics::OriginX, 5);
  EXPECT_EQ(OpenedGraphics::OriginY, 6);
  EXPECT_EQ(ScreenWidth(), 1024);
  EXPECT_EQ(ScreenHeight(), 768);
  EXPECT_EQ(OpenedGraphics::GetDisplayWidth(), 1024);
  EXPECT_EQ(OpenedGraphics::isOpened, 1);
  EXPECT_TRUE(fatal.empty());
}

TEST_F(ModeChoice, StretchedPicksTheOtherElementOfEachPair) {
  Stretched = 1;
  Open(Standard());
  EXPECT_EQ(requests, (std::vector<Request>{{1024, 768, 0}}));
  EXPECT_EQ(AspectLayer().Mode, ASPECT_STRETCH);
  // The origin 1 belongs to the "On" element of the same 1024 x 768 pair, so the whole element is
  // switched and not just its aspect.
  EXPECT_EQ(OpenedGraphics::OriginX, 1);
}

TEST_F(ModeChoice, FullScreenHasTheDesktopSizeAndTheFilesOriginAndAspect) {
  FullScreen = 1;
  IniSpec spec = Standard();
  // The file gives no size for this block. The request shows the desktop's size, while the origin
  // 7 still comes from the file.
  spec.fullOff.ox = 7;
  Open(spec);
  EXPECT_EQ(requests, (std::vector<Request>{{1280, 1024, 32}}));
  EXPECT_EQ(AspectLayer().Mode, ASPECT_LETTERBOX_BORDER);
  EXPECT_EQ(OpenedGraphics::OriginX, 7);
  // Index 1 is the "Off" element; the desktop's width has been written into it.
  EXPECT_EQ(OpenedGraphics::FullscreenModes[1]->Width, 1280);
}

TEST_F(ModeChoice, TheDeveloperModeNeedsBothTheBlockAndTheMarkerFile) {
  IniSpec spec = Standard();
  spec.developer = true;
  Open(spec);  // no "Developer.txt": the windowed pairs
  EXPECT_EQ(requests, (std::vector<Request>{{1024, 768, 0}}));

  // The state and the recorded requests are cleared between the steps, or modes read earlier would
  // still be in the lists.
  OpenedGraphics::ResetState();
  requests.clear();
  // An empty file is enough, as its presence alone is what counts.
  WriteFile("Developer.txt", "");
  Open(spec);  // larger than the desktop, opened all the same
  EXPECT_EQ(requests, (std::vector<Request>{{1600, 1200, 0}}));
  EXPECT_EQ(AspectLayer().Mode, ASPECT_BESTFIT_FILL);
  EXPECT_EQ(OpenedGraphics::OriginX, 3);

  OpenedGraphics::ResetState();
  requests.clear();
  // "Developer.txt" is still there from the step before.
  Open(Standard());  // the marker without a block: the windowed pairs
  EXPECT_EQ(requests, (std::vector<Request>{{1024, 768, 0}}));
}

TEST_F(ModeChoice, AModeThatFailsToOpenGivesWayToTheNextOne) {
  failing = {{1024, 768}};
  Open(Standard());
  EXPECT_EQ(requests, (std::vector<Request>{{1024, 768, 0}, {800, 600, 0}}));
  EXPECT_EQ(platform::DisplayWidth(), 800);

  OpenedGraphics::ResetState();
  requests.clear();
  // A developer mode that fails to open is not fatal: the search goes on with the windowed pairs
  // and takes the first that fits.
  failing = {{1600, 1200}};
  WriteFile("Developer.txt", "");
  IniSpec spec = Standard();
  spec.developer = true;
  Open(spec);
  EXPECT_EQ(requests, (std::vector<Request>{{1600, 1200, 0}, {1024, 768, 0}}));
}

TEST_F(ModeChoice, NoFittingWindowOpensFullScreenAtTheDesktopSize) {
  // Even the 800 x 600 pair is not strictly smaller than this desktop, so no window qualifies.
  // Full screen is then used although the FullScreen option is 0.
  desktopW = 800;
  desktopH = 600;
  std::vector<String> infos;
  SetDisplaySpecialInfoHook([&infos](const String& text) { infos.push_back(text); });
  Open(Standard());
  // Taken out again because the hook refers to a local of this test.
  SetDisplaySpecialInfoHook({});
  EXPECT_EQ(infos, (std::vector<String>{u"No windowed mode settings found for such a small display device!"}));
  EXPECT_EQ(requests, (std::vector<Request>{{800, 600, 32}}));
  EXPECT_TRUE(platform::IsDisplayOpen());
  EXPECT_EQ(AspectLayer().Mode, ASPECT_LETTERBOX_BORDER);
  EXPECT_TRUE(fatal.empty());
}

TEST_F(ModeChoice, NothingThatOpensEndsTheProgram) {
  desktopW = 800;
  desktopH = 600;
  // No window fits this desktop, so full screen at 800 x 600 is the last choice left, and refusing
  // it leaves nothing to open.
  failing = {{800, 600}};
  EXPECT_THROW(Open(Standard()), AppTerminated);
  EXPECT_EQ(fatal, (std::vector<String>{u"Can't open any display mode of 'Graphics.ini'! App terminated."}));
}

TEST_F(ModeChoice, FullScreenThatFailsFallsBackToAWindowAndTurnsTheOptionOff) {
  FullScreen = 1;
  failing = {{1280, 1024}};
  Open(Standard());
  EXPECT_EQ(requests, (std::vector<Request>{{1280, 1024, 32}, {1024, 768, 0}}));
  EXPECT_EQ(messages, (std::vector<String>{u"Can't open fullscreen. Try different desktop resolution."}));
  // The option follows what was really opened, so a later reopening starts from a window.
  EXPECT_EQ(FullScreen, 0);
}

TEST_F(ModeChoice, TheWindowKeysReopenOnTheSameWindowWithTheOtherMode) {
  Open(Standard());
  // Kept to check at the end that both switches reuse the window instead of making a new one.
  SDL_Window* window = platform::DisplayWindow();
  ASSERT_NE(window, nullptr);
  ToggleStretched();
  EXPECT_EQ(Stretched, 1);
  EXPECT_EQ(AspectLayer().Mode, ASPECT_STRETCH);
  ToggleFullScreen();
  EXPECT_EQ(FullScreen, 1);
  EXPECT_EQ(AspectLayer().Mode, ASPECT_STRETCH);  // the full-screen "StretchedOptionOn"
  EXPECT_EQ(requests, (std::vector<Request>{{1024, 768, 0}, {1024, 768, 0}, {1280, 1024, 32}}));
  EXPECT_EQ(platform::DisplayWindow(), window);
  // Three openings of a file with three pairs give 9.
  EXPECT_EQ(OpenedGraphics::WindowedModes.size(), 9u);  // every reading appends its pairs
}

TEST_F(ModeChoice, TheFrameLoopsHooksReopenTheDisplayAndServeTheMouse) {
  Open(Standard());
  InstallDisplayHooks();
  TMainLoopHooks& hooks = MainLoop::Hooks();
  // Checked before use, since calling an empty hook would end the test with an exception instead
  // of a plain failure.
  ASSERT_TRUE(hooks.ToggleStretched && hooks.ToggleFullScreen && hooks.DrawCursor && hooks.MouseResetVectors);
  hooks.ToggleStretched();
  EXPECT_EQ(Stretched, 1);
  EXPECT_EQ(requests.size(), 2u);
  Mouse::dx = 7;
  hooks.MouseResetVectors();
  EXPECT_EQ(Mouse::dx, 0);
  // The pointer is hidden first so that the check below proves that drawing the cursor shows it.
  platform::HidePointer();
  hooks.DrawCursor();
  EXPECT_TRUE(platform::PointerShown());
  // The fixture's TearDown does not cover the main loop or the mouse update function, so both are
  // reset here for the tests that follow.
  MainLoop::ResetState();
  SetSystemMouseUpdate({});
}

// Each case spoils one part of valid settings and expects one fatal text, compared whole. The
// aspect options are matched by exact case, and an empty one is refused as well.
TEST_F(ModeChoice, FatalSettingsEndTheProgramWithTheirExactTexts) {
  struct Case {
    std::string name;
    std::string ini;  // empty: no file
    bool developerMarker;
    String text;
  };
  IniSpec zeroWorkbench = Standard();
  zeroWorkbench.appH = 0;
  IniSpec zeroDeveloper = Standard();
  zeroDeveloper.developer = true;
  zeroDeveloper.developerMode.w = 0;
  IniSpec lowerCase = Standard();
  // This is the element that would be opened: the second pair fits and Stretched is 0.
  lowerCase.windowed[1].second.vro = "aspect_stretch";
  IniSpec emptyVro = Standard();
  emptyVro.windowed[1].second.vro = "";
  IniSpec hugeWorkbench = Standard();
  hugeWorkbench.appW = 100000000;
  IniSpec negativeWorkbench = Standard();
  negativeWorkbench.appH = -1080;
  IniSpec hugeWindow = Standard();
  // One above the limit of 16384. This element would never be chosen here, being too wide and the
  // "On" one, so the check covers modes that are not in use too.
  hugeWindow.windowed[0].first.w = 16385;
  IniSpec negativeWindow = Standard();
  negativeWindow.windowed[1].second.h = -5;
  IniSpec hugeDeveloper = Standard();
  hugeDeveloper.developer = true;
  hugeDeveloper.developerMode.h = 20000;
  IniSpec zeroFull = Standard();
  zeroFull.fullWithSize = true;
  // The program is to open a window, yet a zero side in a full-screen block still ends it. The
  // "Off" block is written with zeros as well, but "On" is the one reported.
  zeroFull.fullOn = {0, 600, "ASPECT_KEEP"};

  // The texts name a faulty block in upper case. The damaged file yields no usable workbench size
  // and so ends at the same check as a zero one.
  const std::vector<Case> cases = {
      {"missing file", "", false,
       u"Can't open graphics settings file '" + AppDataFolder + u"Graphics.ini' - file not found! App terminated."},
      {"zero workbench", IniText(zeroWorkbench), false, u"Improper AppWidth and AppHeight in 'Graphics.ini'! App terminated."},
      {"damaged file", "Workbench { AppWidth = \"\n}}} = , {\x01\xff", false,
       u"Improper AppWidth and AppHeight in 'Graphics.ini'! App terminated."},
      {"workbench of 1e8", IniText(hugeWorkbench), false, u"Improper AppWidth and AppHeight in 'Graphics.ini'! App terminated."},
      {"negative workbench", IniText(negativeWorkbench), false,
       u"Improper AppWidth and AppHeight in 'Graphics.ini'! App terminated."},
      {"window side above 16384", IniText(hugeWindow), false,
       u"Improper AppWidth and AppHeight in 'Graphics.ini'! App terminated."},
      {"negative window side", IniText(negativeWindow), false,
       u"Improper AppWidth and AppHeight in 'Graphics.ini'! App terminated."},
      {"developer window above 16384", IniText(hugeDeveloper), true,
       u"Improper AppWidth and AppHeight in 'Graphics.ini'! App terminated."},
      {"zero developer", IniText(zeroDeveloper), true, u"One of dimensions is 0 in 'DEVELOPER'! App terminate!"},
      {"zero full screen", IniText(zeroFull), false, u"One of dimensions is 0 in 'STRETCHEDOPTIONON'! App terminate!"},
      {"lower-case aspect", IniText(lowerCase), false, u"Unrecognized VR Option: 'aspect_stretch'! App terminated"},
      {"empty aspect", IniText(emptyVro), false, u"Unrecognized VR Option: ''! App terminated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Modes, texts and files of the case before would otherwise carry over. Removing a file that
    // is not there does nothing. The folder cache is forgotten because these removals bypass
    // WriteFile.
    OpenedGraphics::ResetState();
    fatal.clear();
    std::filesystem::remove(dir_.Path() / "App" / "Graphics.ini");
    std::filesystem::remove(dir_.Path() / "Developer.txt");
    if (!c.ini.empty()) WriteFile("App/Graphics.ini", c.ini);
    if (c.developerMarker) WriteFile("Developer.txt", "");
    platform::ForgetFolderCache();
    EXPECT_THROW(OpenGraphicsFromIni(), AppTerminated);
    // Exactly one text: the first fault ends the reading and no second one is reported after it.
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0], c.text);
  }
}

// ---- A letterboxed frame on the offscreen renderer

struct Rgb {
  int r, g, b;
};

::testing::AssertionResult PixelIs(const platform::Pixmap& frame, int x, int y, Rgb want) {
  // Red is in bits 16 to 23, green in 8 to 15 and blue in the lowest eight. The top byte is left
  // out of the comparison.
  const uint32_t p = frame.At(x, y);
  const Rgb got{static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)};
  if (got.r == want.r && got.g == want.g && got.b == want.b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.r << ", " << got.g << ", "
                                       << got.b;
}

// A 120 x 60 display showing a 40 x 40 workbench in mode 3: scale 1.5, the picture 60 pixels wide
// from pixel 30, red bands left and right.
TEST_F(DisplayFixture, ALetterboxedFrameHasBorderBandsAndTheMouseMapsIntoThePicture) {
  // The factors are 120 / 40 = 3 and 60 / 40 = 1.5, and the smaller is taken. The display is then
  // 80 x 40 units, with a band of 20 units, or 30 pixels, on each side.
  ASSERT_TRUE(platform::OpenDisplay(120, 60));
  SetAspectBorderColor(255, 0, 0);
  platform::SetClsColor(0, 0, 255);
  SetAspectResolution(40, 40, ASPECT_LETTERBOX_BORDER);
  // Clears with two colours, so both are set beforehand: red for the bands and blue for the
  // picture.
  ClsAspect();
  platform::SetColor(0, 255, 0);
  platform::DrawRect(0, 0, 10, 10);    // the picture's top-left corner
  // With the origin 20 units in, this covers units 0 to 10 of the display, which are pixels 0 to
  // 15 across and 30 to 45 down. Without clipping, pixel 10, 35 would be green.
  platform::DrawRect(-20, 20, 10, 10);  // in the left band: clipped away

  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 75;  // pixel 75 is unit 50 of the whole display, 30 of the picture
  motion.motion.y = 45;
  platform::HandleEvent(motion);
  // The event alone changes the platform's pointer; this call brings it into Mouse::x and
  // Mouse::y. Down the screen there is no band, so 45 / 1.5 = 30 is already the picture's unit.
  Mouse::Update();
  EXPECT_EQ(Mouse::x, 30);
  EXPECT_EQ(Mouse::y, 30);
  platform::SetColor(255, 255, 0);
  // Drawing at the mouse position closes the circle: unit 30 plus the band of 20 is 50, which is
  // pixel 75 again. The square covers pixels 75 to 77 across and 45 to 47 down.
  platform::DrawRect(static_cast<float>(Mouse::x), static_cast<float>(Mouse::y), 2, 2);

  const platform::Pixmap frame = platform::ReadPixels();
  EXPECT_TRUE(PixelIs(frame, 5, 30, {255, 0, 0}));     // left band
  // Pixel 29 is the last of the left band, and pixel 90 below is the first of the right one.
  EXPECT_TRUE(PixelIs(frame, 29, 5, {255, 0, 0}));
  EXPECT_TRUE(PixelIs(frame, 114, 30, {255, 0, 0}));   // right band
  EXPECT_TRUE(PixelIs(frame, 90, 30, {255, 0, 0}));
  EXPECT_TRUE(PixelIs(frame, 31, 1, {0, 255, 0}));     // the corner rectangle: 15 x 15 pixels
  // Ten units are 15 pixels, so the corner rectangle ends at pixel 44 across and 14 down; 46, 16
  // already lies outside it.
  EXPECT_TRUE(PixelIs(frame, 44, 14, {0, 255, 0}));
  EXPECT_TRUE(PixelIs(frame, 46, 16, {0, 0, 255}));    // the picture's clear colour
  EXPECT_TRUE(PixelIs(frame, 10, 35, {255, 0, 0}));    // the clipped rectangle left nothing
  EXPECT_TRUE(PixelIs(frame, 76, 46, {255, 255, 0}));  // drawn under the pointer
  // Just outside the square under the pointer, so a mapping that is a unit or more too far up and
  // left would show here.
  EXPECT_TRUE(PixelIs(frame, 73, 43, {0, 0, 255}));
}

}  // namespace
