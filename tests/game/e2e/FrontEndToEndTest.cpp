// The real game's front under a virtual X server, driven as a returning player would: after the
// logos the title shows (full screen at 1920x1080 and in a 1280x720 window, each screenshot kept
// in the build folder), a click on a title button sounds, and the quit button asks first (the
// question's screenshot kept) and, confirmed, ends the game with its options saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// The title's buttons in virtual (1920 x 1080) coordinates, where the screen file puts them.
struct Point {
  int x, y;
};
constexpr Point kPlay{760, 452};  // the button left of its label
constexpr Point kBonusGames{960, 820};
constexpr Point kQuit{1760, 1014};
constexpr Point kNowhere{40, 40};  // the sky of the title, a logo, the loading screen
// Inside the message pop-up's panel, left of its text.
constexpr Point kInfoPanel{640, 540};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FrontEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    user_ = fs::path(std::getenv("XDG_DATA_HOME")) / "QuillmereTapestry";
    fs::create_directories(user_);
    // A returning player, so the title is not covered by the name entry.
    std::ofstream(user_ / "Profiles.dat") << "CurrProfile = \"80-105-112\"\nProfile{\n\tName = \"Pip\"\n}\n";
  }
  void StoreSettings(int fullScreen, int musicOn) {
    std::ofstream(user_ / "Settings.txt") << "SoundVolume = 0.8\nMusicVolume = 0.6\nAmbientVolume = 0.6\nFullScreen = "
                                          << fullScreen << "\nMusicOn = " << musicOn
                                          << "\nSoundOn = 1\nStretched = 0\nCustomCursor = 1\nRightMouseAvailable = 0\n";
  }

  // A virtual point in the window's pixels (the picture fills the window: the aspects match).
  Point InWindow(const platform::Pixmap& shot, Point p) const {
    return {p.x * shot.width / 1920, p.y * shot.height / 1080};
  }
  static void Rgb(const platform::Pixmap& shot, Point p, int& r, int& g, int& b) {
    const uint32_t argb = shot.At(std::clamp(p.x, 0, shot.width - 1), std::clamp(p.y, 0, shot.height - 1));
    r = argb >> 16 & 0xFF;
    g = argb >> 8 & 0xFF;
    b = argb & 0xFF;
  }
  // The title's Play button is green where it stands.
  bool TitleShows(const platform::Pixmap& shot) const {
    if (shot.Empty()) return false;
    int r, g, b;
    Rgb(shot, InWindow(shot, kPlay), r, g, b);
    return g > r + 50 && g > b + 50;
  }
  // The message pop-up's cream panel.
  bool InfoShows(const platform::Pixmap& shot) const {
    if (shot.Empty()) return false;
    int r, g, b;
    Rgb(shot, InWindow(shot, kInfoPanel), r, g, b);
    return r > 220 && g > 200 && b > 170;
  }
  // A press held for a few frames and a release at the virtual point, as a hand would.
  void ClickAt(const platform::Pixmap& shot, Point p) {
    const Point w = InWindow(shot, p);
    RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(w.x), std::to_string(w.y)});
    std::this_thread::sleep_for(150ms);
    RunTool({"xdotool", "mousedown", "1"});
    std::this_thread::sleep_for(120ms);
    RunTool({"xdotool", "mouseup", "1"});
  }
  // Clicks through the logos until the title shows; its last screenshot. A click skips a logo
  // once it has faded in, so the clicks come often.
  platform::Pixmap UntilTitle() {
    platform::Pixmap shot;
    PollUntil(
        [&] {
          shot = Shot();
          if (TitleShows(shot)) return true;
          if (!shot.Empty()) ClickAt(shot, kNowhere);
          return false;
        },
        120s);
    return shot;
  }
  // The screenshot kept beside the game for a person to look at.
  void Keep(const platform::Pixmap& shot, const std::string& name) {
    const fs::path kept = fs::path(QT_GAME_EXECUTABLE).parent_path() / "screenshots" / name;
    fs::create_directories(kept.parent_path());
    EXPECT_TRUE(SavePng(shot, kept.string())) << kept;
  }

  fs::path user_;
};

TEST_F(FrontEndToEndTest, AfterTheLogosTheTitleShowsFullScreenAndInAWindow) {
  struct Case {
    const char* screen;
    int fullScreen;
    int width, height;  // of the game's picture
    const char* kept;
  };
  // A desktop of 1366 x 768 takes the windowed mode of 1280 x 720, the largest smaller one.
  for (const Case& c : {Case{"1920x1080x24", 1, 1920, 1080, "title-1920x1080.png"},
                        Case{"1366x768x24", 0, 1280, 720, "title-1280x720-window.png"}}) {
    StoreSettings(c.fullScreen, 1);
    ASSERT_NO_FATAL_FAILURE(StartGame(QT_GAME_EXECUTABLE, c.screen));
    const platform::Pixmap shot = UntilTitle();
    ASSERT_TRUE(TitleShows(shot)) << "no title; the game printed:\n" << dir_.Read("game.log");
    EXPECT_EQ(shot.width, c.width);
    EXPECT_EQ(shot.height, c.height);
    Keep(shot, c.kept);
    TearDown();
    game_ = xvfb_ = 0;
  }
}

// SDL's "disk" driver writes what the game plays to a file. With music off the title is silent
// until the click: the click sound (the button leads to no pop-up yet, so nothing else plays).
TEST_F(FrontEndToEndTest, ClickingATitleButtonMakesTheClickSound) {
  StoreSettings(0, 0);
  const std::string raw = dir_.File("audio.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  StartGame(QT_GAME_EXECUTABLE);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  ASSERT_FALSE(HasFatalFailure());
  const platform::Pixmap shot = UntilTitle();
  ASSERT_TRUE(TitleShows(shot)) << dir_.Read("game.log");

  auto peakFrom = [&raw](size_t from, size_t* size) {
    const std::string bytes = ReadAll(raw);
    *size = bytes.size();
    int peak = 0;
    for (size_t k = from & ~size_t{1}; k + 1 < bytes.size(); k += 2) {
      const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[k]) | static_cast<uint8_t>(bytes[k + 1]) << 8);
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    return peak;
  };
  // Resting on the button first: its hover sound comes and goes before the stretch looked at.
  // The rest ends a third of a second after the sound, or after a second and a half without one.
  const Point on = InWindow(shot, kBonusGames);
  size_t heardTo = 0;
  peakFrom(0, &heardTo);
  RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(on.x), std::to_string(on.y)});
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
  std::this_thread::sleep_for(600ms);
  EXPECT_LE(peakFrom(quietFrom, &clickFrom), 300) << "the title is not silent before the click";
  ClickAt(shot, kBonusGames);
  // The click sound reaches the file within a moment (a loaded machine may take seconds).
  PollUntil([&] { return peakFrom(clickFrom, &end) > 300; }, 5s);
  EXPECT_GT(peakFrom(clickFrom, &end), 300) << "no sound written after the click";
  EXPECT_GT(end, clickFrom);
}

TEST_F(FrontEndToEndTest, QuitAsksFirstAndTheConfirmedQuestionEndsTheGameSavingTheOptions) {
  StoreSettings(1, 1);
  ASSERT_NO_FATAL_FAILURE(StartGame(QT_GAME_EXECUTABLE, "1920x1080x24"));
  platform::Pixmap shot = UntilTitle();
  ASSERT_TRUE(TitleShows(shot)) << dir_.Read("game.log");
  ClickAt(shot, kQuit);
  PollUntil([&] { return InfoShows(shot = Shot()); }, 15s);
  ASSERT_TRUE(InfoShows(shot)) << "no question after Quit";
  Keep(shot, "title-quit-question-1920x1080.png");
  EXPECT_TRUE(GameRunning());

  // The Ok button, left of the panel's middle under the question.
  ClickAt(shot, {836, 636});
  EXPECT_EQ(WaitForGame(15000ms), 0);
  const std::string saved = ReadAll(user_ / "Settings.txt");
  EXPECT_NE(saved.find("RightMouseAvailable = 0\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("FullScreen = 1\n"), std::string::npos) << saved;
}

}  // namespace
