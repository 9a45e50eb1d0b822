// The real game with "console.txt" in its working folder, under a virtual X server: the key left
// of 1 opens the console, a typed command line runs on Enter, and its answer (an error line in the
// error colour) shows in the panel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// Pixels of the upper half of a screenshot: grey panel, blue input text, red error text.
struct Counts {
  int grey = 0, blue = 0, red = 0, all = 0;
};

Counts Count(const platform::Pixmap& frame) {
  Counts c;
  if (frame.Empty()) return c;
  for (int y = 0; y < frame.height / 2; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const uint32_t argb = frame.pixels[static_cast<size_t>(y) * frame.width + x];
      const int r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
      ++c.all;
      if (std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 100 && r < 210) ++c.grey;
      if (b > 170 && r < 90 && g < 90) ++c.blue;
      if (r > 100 && g < 70 && b < 70) ++c.red;
    }
  }
  return c;
}

class ConsoleEndToEndTest : public E2EFixture {};

TEST_F(ConsoleEndToEndTest, TheConsoleKeyOpensItAndATypedCommandShowsItsAnswer) {
  for (const char* tool : {"Xvfb", "xdotool", "import"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  ASSERT_TRUE(fs::exists(testsupport::GameExecutable()));

  // The game's working folder is its executable's: a copy of it with the data folder beside it
  // and the console switch, so the shared build folder is left as it is.
  const fs::path game = dir_.Path() / "QuillmereTapestry";
  LinkOrCopy(testsupport::GameExecutable(), game);
  fs::create_directory_symlink(testsupport::DataFolder(), dir_.Path() / "DataFolder");
  dir_.Write("console.txt", "");
  dir_.Write("NoLauncher.txt", "");

  ASSERT_NO_FATAL_FAILURE(StartGame(game.string()));
  // The frame loop is running once the first logo is drawn.
  std::map<std::string, platform::Pixmap> shots;
  const auto look = [&](const std::string& name) {
    shots[name] = Shot(true);
    return Count(shots[name]);
  };
  PollUntil(
      [&] {
        int lit = 0;
        const platform::Pixmap frame = Shot(true);
        for (uint32_t argb : frame.pixels)
          if ((argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF) > 60) ++lit;
        return lit > static_cast<int>(frame.pixels.size() / 100);
      },
      30s);
  RunTool({"xdotool", "windowfocus", "--sync", window_});

  // Each step waits for the frame that shows it: a slow frame (the loader's) takes every key
  // pressed during it at once, and the console's key forgets what was typed with it.
  const Counts closed = look("closed.png");
  const auto waitFor = [&](const char* shot, auto shown) {
    Counts c;
    PollUntil([&] { return shown(c = look(shot)); }, 15s, 50ms);
    return c;
  };
  Key("grave", 80ms);
  const Counts open = waitFor("open.png", [&](const Counts& c) { return c.grey > closed.grey + c.all / 2; });
  for (const char* key : {"h", "e", "l", "l", "o"}) Key(key, 80ms);
  const Counts typed = waitFor("typed.png", [](const Counts& c) { return c.blue > 10; });
  Key("Return", 80ms);
  const Counts answered = waitFor("answered.png", [&](const Counts& c) { return c.red > typed.red + 10; });
  ASSERT_TRUE(GameRunning());
  // QT_E2E_SHOTS names a folder to keep the screenshots in, for looking at them.
  if (const char* keep = std::getenv("QT_E2E_SHOTS")) {
    for (const auto& [name, shot] : shots) EXPECT_TRUE(SavePng(shot, (fs::path(keep) / name).string())) << name;
  }

  // The half-screen grey panel is open, the typed line shows in blue, and after Enter the answer
  // "ERROR: Unknown command "hello" !" adds text in the error colour.
  EXPECT_GT(open.grey, closed.grey + open.all / 2) << "no console panel";
  EXPECT_GT(typed.blue, 10) << "no typed line";
  EXPECT_GT(answered.red, typed.red + 10) << "no error line";
}

}  // namespace
