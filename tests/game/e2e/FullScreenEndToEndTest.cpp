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

class FullScreenEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    const fs::path user = UserFolder();
    failedShot_ = "fullscreen";
    fs::remove_all(user);
    fs::create_directories(user);
    SavePlayer("87-114-101-110", "Wren");
    SaveSettings();
  }
};

TEST_F(FullScreenEndToEndTest, WithoutAWindowManagerTheGameStaysInItsWindowAndDrawsAllOfIt) {
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return Green(kTitlePlay); })) << Log();
  ASSERT_EQ(shot_.width, 1600) << "the desktop of 1920 x 1080 takes the window of 1600 x 900";
  ASSERT_NO_FATAL_FAILURE(OpenTheOptions());
  ASSERT_TRUE(Green(kOptionsMusicBox) && !Green(kOptionsFullScreenBox)) << "music on, full screen off to begin with";

  // The game tells the player in a message box of its own and waits for it.
  ClickAt(kOptionsFullScreenBox);
  TopWindows windows;
  unsigned long message = 0;
  PollUntil([&] { return (message = windows.Find("Warning")) != 0; }, 20s);
  Keep(Shot(true), "fullscreen-no-window-manager-message.png");
  EXPECT_NE(message, 0u) << "the player is not told that full screen did not come";
  if (message) RunTool({"xdotool", "key", "--window", std::to_string(message), "Return"});
  EXPECT_TRUE(PollUntil([&] { return windows.Find("Warning") == 0; }, 20s)) << "the message did not close";

  // The whole picture in the window the game has, the full-screen box off again.
  EXPECT_TRUE(Until([this] { return OptionsPanelShows() && !Green(kOptionsFullScreenBox); }, 20s))
      << "the picture does not fill the window it is in";
  EXPECT_EQ(shot_.width, 1600);
  EXPECT_EQ(shot_.height, 900);
  Keep("fullscreen-no-window-manager-after.png");
  EXPECT_TRUE(Green(kOptionsMusicBox)) << "music was switched instead of full screen";

  // The pointer meets what the eye sees: a click on the music box switches the music.
  ClickAt(kOptionsMusicBox);
  EXPECT_TRUE(Until([this] { return OptionsPanelShows() && !Green(kOptionsMusicBox); }, 20s))
      << "the music box did not take the click";
  EXPECT_FALSE(Green(kOptionsFullScreenBox));
  EXPECT_TRUE(GameRunning());
}

}  // namespace
