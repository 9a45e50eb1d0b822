// The real game binary under a virtual X server with a temporary home folder: its window shows
// the logos (a screenshot that is neither black nor empty), and left Alt with F4 ends it through
// the application-end function with exit code 0, leaving the options it has not read yet alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

class EndToEndTest : public E2EFixture {};

TEST_F(EndToEndTest, TheGameShowsItsLogosAndAltF4EndsItWithZero) {
  if (const char* tool = MissingTool({"Xvfb", "xdotool", "import"})) GTEST_SKIP() << tool << " is not installed";
  ASSERT_TRUE(std::filesystem::exists(testsupport::GameExecutable()));
  ASSERT_TRUE(std::filesystem::exists(std::string(testsupport::DataFolder()) + "/App/Graphics.ini"));

  // The player's options from an earlier run: quitting before the options were read leaves them.
  const std::filesystem::path settings =
      std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "QuillmereTapestry" / "Settings.txt";
  const std::string stored = "SoundVolume = 0.5\nMusicVolume = 0.5\nMusicOn = 1\nSoundOn = 1\nRightMouseAvailable = 0\n";
  std::filesystem::create_directories(settings.parent_path());
  { std::ofstream(settings, std::ios::binary) << stored; }

  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable()));

  // The first logo shows once the cross-fade's 1.2 s are over; a slow build may take longer to
  // get there, so the screen is looked at every tenth of a second for a while.
  int lit = 0;
  size_t size = 0;
  PollUntil(
      [&] {
        const platform::Pixmap frame = Shot(true);
        if (frame.Empty()) return false;
        size = frame.pixels.size();
        lit = 0;
        for (uint32_t argb : frame.pixels) {
          const unsigned r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
          if (r + g + b > 60) ++lit;
        }
        return lit > static_cast<int>(size / 100);
      },
      30s);
  ASSERT_GT(size, 0u) << "no screenshot";
  EXPECT_GT(lit, static_cast<int>(size / 100)) << "the screenshot is black";

  // Left Alt held while F4 is hit, sent to the game's window.
  RunTool({"xdotool", "windowfocus", "--sync", window_});
  RunTool({"xdotool", "keydown", "Alt_L"});
  Pause(200ms);
  RunTool({"xdotool", "key", "F4"});
  Pause(200ms);
  RunTool({"xdotool", "keyup", "Alt_L"});
  EXPECT_EQ(WaitForGame(10000ms), 0);
  // The application end came during the logos, before the options were read: their file is as it was.
  std::ifstream in(settings, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), stored);
}

// SDL's "disk" driver writes what the game plays to a file. The logos have no widget to click:
// a click on the screen skips a logo and the loading screen that follows starts its music (the
// title music its screen file names), so the file holds silence first and then music.
TEST_F(EndToEndTest, TheGamePlaysAudibleSoundAfterTheLogoIsClicked) {
  if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
  const std::string raw = dir_.File("audio.raw");
  StartGameHeard(testsupport::GameExecutable(), raw);
  ASSERT_FALSE(HasFatalFailure());

  // Past the cross-fade to the first logo, then a click on it, each logo in turn, until sound
  // comes out (a slow build takes longer to get there).
  bool audible = false;
  Patience wait = PatienceFor(20s);
  while (!audible && !Over(wait)) {
    RunTool({"xdotool", "mousemove", "--window", window_, "400", "300", "click", "1"});
    // The audio of the click's effect reaches the file in a moment.
    PollUntil(
        [&] {
          audible = AudioPeak(raw) > 300;
          return audible;
        },
        500ms);
  }
  EXPECT_TRUE(audible) << "the audio written stays silent";
}

}  // namespace
