// Full screen asked for from the options on a display without a window manager (a plain virtual X
// server): nothing there makes the window full screen, so the game stays in its window and says
// so, and it goes on drawing the whole picture into the window it has, with the pointer where the
// player sees it. The screenshots are kept in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// Places in virtual (1920 x 1080) coordinates, where the screen files put them.
constexpr Point kTitleOptions{820, 712};     // the title's Options button, left of its label
constexpr Point kRibbonLeft{780, 162};       // the options' red ribbon, either side of its title
constexpr Point kRibbonRight{1140, 162};
constexpr Point kMusicBox{536, 310};         // inside the options' boxes, clear of their ticks
constexpr Point kSoundBox{536, 410};
constexpr Point kFullScreenBox{536, 512};

class FullScreenEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    const fs::path user = UserFolder();
    failedShot_ = "fullscreen";
    fs::remove_all(user);
    fs::create_directories(user);
    SavePlayer("87-114-101-110", "Wren");
    std::ofstream(user / "Settings.txt") << "SoundVolume = 0.8\nMusicVolume = 0.6\nAmbientVolume = 0.6\nFullScreen = 0\n"
                                            "MusicOn = 1\nSoundOn = 1\nStretched = 0\nCustomCursor = 1\n"
                                            "RightMouseAvailable = 0\n";
  }

  // The options' panel with its ribbon whole at the top, where the screen file puts it.
  bool OptionsShow() const { return Red(kRibbonLeft) && Red(kRibbonRight) && Green(kSoundBox); }
};

TEST_F(FullScreenEndToEndTest, WithoutAWindowManagerTheGameStaysInItsWindowAndDrawsAllOfIt) {
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return Green(kTitlePlay); })) << Log();
  ASSERT_EQ(shot_.width, 1600) << "the desktop of 1920 x 1080 takes the window of 1600 x 900";
  ASSERT_TRUE(ClickUntil(kTitleOptions, [this] { return Green(kTitlePlay); }, [this] { return OptionsShow(); }, 30s))
      << "no options after the title's Options";
  Settle();
  ASSERT_TRUE(Green(kMusicBox) && !Green(kFullScreenBox)) << "music on, full screen off to begin with";

  // The game tells the player in a message box of its own and waits for it.
  ClickAt(kFullScreenBox);
  TopWindows windows;
  unsigned long message = 0;
  PollUntil([&] { return (message = windows.Find("Warning")) != 0; }, 20s);
  Keep(Shot(true), "fullscreen-no-window-manager-message.png");
  EXPECT_NE(message, 0u) << "the player is not told that full screen did not come";
  if (message) RunTool({"xdotool", "key", "--window", std::to_string(message), "Return"});
  EXPECT_TRUE(PollUntil([&] { return windows.Find("Warning") == 0; }, 20s)) << "the message did not close";

  // The whole picture in the window the game has, the full-screen box off again.
  EXPECT_TRUE(Until([this] { return OptionsShow() && !Green(kFullScreenBox); }, 20s))
      << "the picture does not fill the window it is in";
  EXPECT_EQ(shot_.width, 1600);
  EXPECT_EQ(shot_.height, 900);
  Keep("fullscreen-no-window-manager-after.png");
  EXPECT_TRUE(Green(kMusicBox)) << "music was switched instead of full screen";

  // The pointer meets what the eye sees: a click on the music box switches the music.
  ClickAt(kMusicBox);
  EXPECT_TRUE(Until([this] { return OptionsShow() && !Green(kMusicBox); }, 20s)) << "the music box did not take the click";
  EXPECT_FALSE(Green(kFullScreenBox));
  EXPECT_TRUE(GameRunning());
}

}  // namespace
