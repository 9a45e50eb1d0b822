// A hang-up while the game's warning box shows: full screen asked for from the options on a display
// without a window manager, the game says in its box that it stays in its window, and the terminal
// the game was started from goes away. The box closes and the game ends as at any close request,
// with its player saved.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

class WarningBoxEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    const fs::path user = UserFolder();
    failedShot_ = "warning-box-hang-up";
    fs::remove_all(user);
    fs::create_directories(user);
    SavePlayer("87-114-101-110", "Wren");
    SaveSettings();
  }
};

TEST_F(WarningBoxEndToEndTest, AHangUpWhileTheWarningShowsClosesItAndEndsTheGameSaved) {
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return Green(kTitlePlay); })) << Log();
  ASSERT_NO_FATAL_FAILURE(OpenTheOptions());
  // The player's file, read at the start, taken away: only the game's end writes it again.
  fs::remove(UserFolder() / "87-114-101-110.Profile");
  ASSERT_FALSE(fs::exists(UserFolder() / "87-114-101-110.Profile"));

  ClickAt(kOptionsFullScreenBox);
  TopWindows windows;
  unsigned long message = 0;
  PollUntil([&] { return (message = windows.Find("Warning")) != 0; }, 20s);
  ASSERT_NE(message, 0u) << "no warning box; the game printed:\n" << Log();
  Keep(Shot(true), "warning-box-before-hang-up.png");
  ASSERT_TRUE(GameRunning()) << "the game did not wait for its box";

  kill(game_, SIGHUP);
  EXPECT_EQ(WaitForGame(30s), 0) << "the game did not end by itself; it printed:\n" << Log();
  EXPECT_EQ(windows.Find("Warning"), 0u) << "the box stays";
  // Saved as at the end of any game: the player's own file is there.
  EXPECT_TRUE(fs::exists(UserFolder() / "87-114-101-110.Profile"))
      << "the player was not saved; the game printed:\n" << Log();
  EXPECT_NE(ReadAll(UserFolder() / "Profiles.dat").find("\"Wren\""), std::string::npos);
}

}  // namespace
