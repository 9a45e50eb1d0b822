// The real game's front under a virtual X server, driven as a returning player would: after the
// logos the title shows (full screen at 1920x1080 and in a 1280x720 window, each screenshot kept
// in the build folder), a click on a title button sounds, and the quit button asks first (the
// question's screenshot kept) and, confirmed, ends the game with its options saved; under a window
// manager, the click that brings the focus back from another window plays nothing and the next
// one counts, and the first click on a window opened without the focus counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// The title's buttons in virtual (1920 x 1080) coordinates, where the screen file puts them.
constexpr Point kQuit{1760, 1014};
// Inside the message pop-up's panel, left of its text.
constexpr Point kInfoPanel{640, 540};

class FrontEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    user_ = UserFolder();
    failedShot_ = "front";
    fs::create_directories(user_);
    // A returning player, so the title is not covered by the name entry.
    SavePlayer("80-105-112", "Pip");
  }

  // The title's Play button is green where it stands.
  bool TitleShows() const { return Green(kTitlePlay); }
  // The message pop-up's cream panel.
  bool InfoShows() const { return Is(kInfoPanel, [](Rgb c) { return c.r > 220 && c.g > 200 && c.b > 170; }); }

  fs::path user_;
};

// Over the title's sky the game draws its own pointer where the hand puts it, unless the
// options' switch has turned it off (the system's pointer, which no screenshot shows, is used then).
TEST_F(FrontEndToEndTest, AfterTheLogosTheTitleShowsFullScreenAndInAWindow) {
  struct Case {
    const char* screen;
    int fullScreen;
    int customCursor;
    int width, height;  // of the game's picture
    const char* kept;
  };
  constexpr Point kSky{200, 120};
  // A desktop of 1366 x 768 takes the windowed mode of 1280 x 720, the largest smaller one.
  for (const Case& c : {Case{"1920x1080x24", 1, 1, 1920, 1080, "title-1920x1080.png"},
                        Case{"1366x768x24", 0, 0, 1280, 720, "title-1280x720-window.png"}}) {
    SaveSettings(c.fullScreen, 1, c.customCursor);
    ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), c.screen));
    ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << "no title; the game printed:\n" << Log();
    EXPECT_EQ(shot_.width, c.width);
    EXPECT_EQ(shot_.height, c.height);
    Settle();
    Keep(c.kept);
    if (c.customCursor) {
      EXPECT_TRUE(ShowPointerAt(kSky)) << "our pointer is not drawn where the pointer is";
      Keep(std::string("pointer-") + c.kept);
    } else {
      EXPECT_FALSE(ShowPointerAt(kSky, 2s)) << "our pointer is drawn with the option off";
    }
    TearDown();
    game_ = xvfb_ = 0;
  }
}

// SDL's "disk" driver writes what the game plays to a file. With music off the title is silent
// until the click: the click sound (the button leads to no pop-up yet, so nothing else plays).
TEST_F(FrontEndToEndTest, ClickingATitleButtonMakesTheClickSound) {
  SaveSettings(0, 0);
  const std::string raw = dir_.File("audio.raw");
  StartGameHeard(testsupport::GameExecutable(), raw);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();

  auto peakFrom = [&raw](size_t from, size_t* size) { return AudioPeak(raw, from, size); };
  // Resting on the button first: its hover sound comes and goes before the stretch looked at.
  // The rest ends a third of a second after the sound, or after a second and a half without one.
  size_t heardTo = 0;
  peakFrom(0, &heardTo);
  MoveTo(kBonusGames);
  const auto moved = std::chrono::steady_clock::now();
  bool heard = false;
  auto quietSince = moved;
  PollUntil(
      [&] {
        const size_t from = heardTo;
        const auto now = std::chrono::steady_clock::now();
        if (peakFrom(from, &heardTo) > 300) {
          heard = true;
          quietSince = now;
        }
        return heard ? now - quietSince >= 330ms : now - moved >= 1500ms;
      },
      5s);
  size_t quietFrom = 0, clickFrom = 0, end = 0;
  peakFrom(0, &quietFrom);
  Pause(600ms);
  EXPECT_LE(peakFrom(quietFrom, &clickFrom), 300) << "the title is not silent before the click";
  ClickAt(kBonusGames);
  // The click sound reaches the file within a moment (a loaded machine may take seconds).
  PollUntil([&] { return peakFrom(clickFrom, &end) > 300; }, 5s);
  EXPECT_GT(peakFrom(clickFrom, &end), 300) << "no sound written after the click";
  EXPECT_GT(end, clickFrom);
}

TEST_F(FrontEndToEndTest, QuitAsksFirstAndTheConfirmedQuestionEndsTheGameSavingTheOptions) {
  SaveSettings(1, 1);
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  ClickAt(kQuit);
  ASSERT_TRUE(Until([this] { return InfoShows(); }, 15s)) << "no question after Quit";
  Keep("title-quit-question-1920x1080.png");
  EXPECT_TRUE(GameRunning());

  // The Ok button, left of the panel's middle under the question.
  ClickAt({836, 636});
  EXPECT_EQ(WaitForGame(15000ms), 0);
  const std::string saved = ReadAll(user_ / "Settings.txt");
  EXPECT_NE(saved.find("RightMouseAvailable = 0\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("FullScreen = 1\n"), std::string::npos) << saved;
}

// Under a window manager, another window takes the focus and a click on the game brings it back:
// that click plays nothing (the Quit it lands on asks nothing), and the player's next one, made at
// once, is the player's own (Quit asks). Each other window is a small one beside the game's.
TEST_F(FrontEndToEndTest, TheClickThatBringsTheFocusBackPlaysNothingAndTheNextOneCounts) {
  if (const char* tool = MissingTool({"Xvfb", "xdotool", "openbox", "xev", "xprop"})) GTEST_SKIP() << tool << " is not installed";
  Others others;
  SaveSettings(0, 0);
  ASSERT_NO_FATAL_FAILURE(StartServer("1920x1080x24"));
  ASSERT_TRUE(others.StartWindowManager({"openbox"})) << "the window manager did not come up";
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  Settle();
  // A new window of its own, which the window manager gives the focus.
  const auto takeTheFocus = [&] {
    ASSERT_TRUE(others.Start({"xev", "-geometry", "120x120+1780+20"}));
    Pause(1500ms);
  };

  ASSERT_NO_FATAL_FAILURE(takeTheFocus());
  ClickAt(kQuit);
  Pause(2s);
  Look();
  EXPECT_FALSE(InfoShows()) << "the click that brought the focus back asked to quit";

  ASSERT_NO_FATAL_FAILURE(takeTheFocus());
  hold_ = 60ms;
  rest_ = 0ms;
  ClickAt(kQuit);
  ClickAt(kQuit);
  EXPECT_TRUE(Until([this] { return InfoShows(); }, 15s)) << "the click after the one that brought the focus back was lost";
  Keep("title-quit-question-after-focus.png");
}

// A window manager that opens the game's window without giving it the focus (as one that keeps
// the focus where the player was typing does): the title plays on, and the first click on it,
// which gives the window the focus, is a click like any other (Quit asks), as the window never had
// the focus to lose.
TEST_F(FrontEndToEndTest, TheFirstClickOnAWindowOpenedWithoutTheFocusCounts) {
  if (const char* tool = MissingTool({"Xvfb", "xdotool", "openbox", "xprop"})) GTEST_SKIP() << tool << " is not installed";
  Others others;
  const std::string config = dir_.Write("openbox-rc.xml",
                                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                                        "  <focus><focusNew>no</focusNew><followMouse>no</followMouse></focus>\n"
                                        "</openbox_config>\n");
  SaveSettings(0, 0);
  ASSERT_NO_FATAL_FAILURE(StartServer("1920x1080x24"));
  ASSERT_TRUE(others.StartWindowManager({"openbox", "--config-file", config})) << "the window manager did not come up";
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  // The logos end by themselves: a click on them would give the window the focus.
  ASSERT_TRUE(Until([this] { return TitleShows(); }, 120s)) << Log();
  Pause(5s);
  ClickAt(kQuit);
  EXPECT_TRUE(Until([this] { return InfoShows(); }, 15s)) << "the first click on the title was lost";
  Keep("title-quit-question-first-click.png");
}

}  // namespace
