// The real game under a virtual X server, played as a player who owns the picture puzzle: the
// puzzle opened from the title's chooser, a picture chosen in the picker, two pieces picked and
// swapped, and Menu back to the title. Screenshots of the picker, a picked piece, the swap in
// flight and the board after it are kept in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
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

struct Point {
  int x, y;
};
// Places in virtual (1920 x 1080) coordinates, where the screen files put them.
constexpr Point kNowhere{40, 40};
constexpr Point kTitlePlay{760, 452};
constexpr Point kBonusGames{960, 820};
constexpr Point kChooserClose{1598, 138};
constexpr Point kChooserPanel{770, 520};
constexpr Point kPuzzleTile{1340, 360};    // the chooser's third tile
constexpr Point kPickerPanel{960, 236};    // the picker's cream panel under its title
constexpr Point kSet4{960, 610};           // the picker's fifth picture (middle of the lower row)
constexpr Point kSet4Tick{1082, 548};      // its green tick once chosen
constexpr Point kSet0Tick{722, 308};       // the first picture's tick
constexpr Point kPickerOk{900, 826};       // the picker's green Ok, left of its tick
constexpr Point kMenu{1434, 76};           // the game's Menu button
constexpr Point kInfoOkLeft{790, 636};     // the question's Ok button, left of its tick

// The board (top-left (360, 180), 120-pixel pieces): the centre of the place (column, row), from 1.
Point Place(int c, int r) { return {360 + (c - 1) * 120 + 60, 180 + (r - 1) * 120 + 60}; }

class PuzzlesEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    user_ = fs::path(std::getenv("XDG_DATA_HOME")) / "QuillmereTapestry";
    fs::remove_all(user_);
    fs::create_directories(user_);
    std::ofstream(user_ / "Profiles.dat") << "CurrProfile = \"80-105-112\"\nProfile{\n\tName = \"Pip\"\n}\n";
    std::ofstream(user_ / "80-105-112.Profile")
        << "Data{\n\tName = \"Pip\"\n\tGold = 0\n\tLevel = 1\n\tStage = 1\n\tMiniGames = \"0 0 1 0 0 0\"\n"
           "\tMiniGamesTutorialQuestion = \"1 1 1 1 1 1\"\n}\nLog{\n}\n";
    game_dir_ = dir_.Path() / "game";
    fs::create_directories(game_dir_);
    LinkOrCopy(QT_GAME_EXECUTABLE, game_dir_ / "QuillmereTapestry");
    fs::create_directory_symlink(QT_GAME_DATA_FOLDER, game_dir_ / "DataFolder");
    std::ofstream(game_dir_ / "NoLauncher.txt") << "\n";
  }

  platform::Pixmap Look() { return shot_ = Shot(); }
  Point InWindow(Point p) const { return {p.x * shot_.width / 1920, p.y * shot_.height / 1080}; }
  std::array<int, 3> Rgb(const platform::Pixmap& shot, Point p) const {
    const Point w = {p.x * shot.width / 1920, p.y * shot.height / 1080};
    const uint32_t argb = shot.At(std::clamp(w.x, 0, shot.width - 1), std::clamp(w.y, 0, shot.height - 1));
    return {static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF), static_cast<int>(argb & 0xFF)};
  }
  bool Is(Point p, const std::function<bool(int, int, int)>& test) const {
    if (shot_.Empty()) return false;
    const auto [r, g, b] = Rgb(shot_, p);
    return test(r, g, b);
  }
  bool Green(Point p) const { return Is(p, [](int r, int g, int b) { return g > r + 50 && g > b + 30; }); }
  bool Red(Point p) const { return Is(p, [](int r, int g, int b) { return r > g + 80 && r > b + 80; }); }
  // The pure red of the frame round a picked piece.
  bool PickRed(Point p) const { return Is(p, [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; }); }
  bool Cream(Point p) const { return Is(p, [](int r, int g, int b) { return r > 220 && g > 200 && b > 160; }); }
  // The board's dark slot, which shows only where no picture is drawn.
  bool Slot(Point p) const { return Is(p, [](int r, int g, int b) { return r < 60 && g < 40 && b < 30; }); }

  bool TitleShows() const { return Green(kTitlePlay) && !Cream(kChooserPanel); }
  bool ChooserShows() const { return Red(kChooserClose) && Cream(kChooserPanel); }
  bool PickerShows() const { return Cream(kPickerPanel) && Green(kPickerOk); }
  bool BoardShows() const { return !PickerShows() && !Slot(Place(1, 1)) && !Slot(Place(10, 6)); }

  bool Until(const std::function<bool()>& shows, std::chrono::milliseconds limit = 30s,
             const std::function<void()>& between = {}) {
    const bool came = PollUntil(
        [&] {
          Look();
          if (shows()) return true;
          if (between && !shot_.Empty()) between();
          return false;
        },
        limit);
    if (!came && !shot_.Empty()) Keep("puzzles-failed.png");
    return came;
  }
  void ClickAt(Point p) {
    const Point w = InWindow(p);
    RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(w.x), std::to_string(w.y)});
    std::this_thread::sleep_for(60ms);
    RunTool({"xdotool", "mousedown", "1"});
    std::this_thread::sleep_for(60ms);
    RunTool({"xdotool", "mouseup", "1"});
  }
  void MoveTo(Point p) {
    const Point w = InWindow(p);
    RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(w.x), std::to_string(w.y)});
  }
  void Settle() {
    std::this_thread::sleep_for(900ms);
    Look();
  }
  void Keep(const std::string& name) {
    const fs::path kept = fs::path(QT_GAME_EXECUTABLE).parent_path() / "screenshots" / name;
    fs::create_directories(kept.parent_path());
    EXPECT_TRUE(SavePng(shot_, kept.string())) << kept;
  }
  // A piece's look: its colours at nine points inside it, each as shares of its sum, so a tint
  // (a piece not yet home is drawn darker) does not change it.
  std::array<double, 27> PieceLook(const platform::Pixmap& shot, int c, int r) const {
    std::array<double, 27> v{};
    const Point centre = Place(c, r);
    size_t k = 0;
    for (int dy : {-36, 0, 36})
      for (int dx : {-36, 0, 36}) {
        const auto rgb = Rgb(shot, {centre.x + dx, centre.y + dy});
        const double sum = rgb[0] + rgb[1] + rgb[2] + 1.0;
        for (int ch : rgb) v[k++] = ch / sum;
      }
    return v;
  }
  static double Apart(const std::array<double, 27>& a, const std::array<double, 27>& b) {
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d += std::abs(a[i] - b[i]);
    return d;
  }
  std::string Log() { return dir_.Read("game.log"); }

  fs::path user_;
  fs::path game_dir_;
  platform::Pixmap shot_;
};

TEST_F(PuzzlesEndToEndTest, APictureIsChosenAndTwoPiecesSwapPlaces) {
  ASSERT_NO_FATAL_FAILURE(StartGame((game_dir_ / "QuillmereTapestry").string(), "1920x1080x24"));
  ASSERT_TRUE(Until([this] { return TitleShows(); }, 120s, [this] { ClickAt(kNowhere); })) << Log();
  Settle();
  ClickAt(kBonusGames);
  ASSERT_TRUE(Until([this] { return ChooserShows(); })) << "no chooser";
  Settle();
  ClickAt(kPuzzleTile);
  ASSERT_TRUE(Until([this] { return PickerShows() && !ChooserShows(); })) << "the picker did not open";
  Settle();
  EXPECT_TRUE(Green(kSet0Tick)) << "the first picture is not marked";
  EXPECT_FALSE(Green(kSet4Tick));

  ClickAt(kSet4);
  MoveTo(kNowhere);
  ASSERT_TRUE(Until([this] { return Green(kSet4Tick) && !Green(kSet0Tick); }, 10s)) << "the mark did not move";
  Settle();
  Keep("puzzles-picker.png");
  ClickAt(kPickerOk);
  MoveTo(kNowhere);
  ASSERT_TRUE(Until([this] { return BoardShows(); })) << "no board after Ok";
  Settle();
  Keep("puzzles-board.png");
  const platform::Pixmap before = shot_;

  // The first piece picked: a red frame just outside it.
  ClickAt(Place(2, 2));
  MoveTo(kNowhere);
  ASSERT_TRUE(Until([this] { return PickRed({Place(2, 2).x - 61, Place(2, 2).y}); }, 10s)) << "no frame round the pick";
  Keep("puzzles-picked.png");

  // The second: both fly, the places they left show the dim picture behind.
  ClickAt(Place(6, 4));
  std::this_thread::sleep_for(250ms);
  Look();
  Keep("puzzles-swapping.png");
  MoveTo(kNowhere);
  // The swap takes 40 frames; then the red frame is gone and the two lie in each other's places.
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(Until([this] { return !PickRed({Place(2, 2).x - 61, Place(2, 2).y}); }, 10s));
  Settle();
  Keep("puzzles-swapped.png");
  EXPECT_LT(Apart(PieceLook(shot_, 2, 2), PieceLook(before, 6, 4)), Apart(PieceLook(shot_, 2, 2), PieceLook(before, 2, 2)));
  EXPECT_LT(Apart(PieceLook(shot_, 6, 4), PieceLook(before, 2, 2)), Apart(PieceLook(shot_, 6, 4), PieceLook(before, 6, 4)));
  // The others stayed.
  EXPECT_LT(Apart(PieceLook(shot_, 9, 5), PieceLook(before, 9, 5)), 0.05);

  ClickAt(kMenu);
  ASSERT_TRUE(Until([this] { return Green(kInfoOkLeft); })) << "no question after Menu";
  Settle();
  ClickAt(kInfoOkLeft);
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "Menu did not lead back to the title";

  RunTool({"xdotool", "keydown", "Alt_L"});
  std::this_thread::sleep_for(80ms);
  RunTool({"xdotool", "keydown", "F4"});
  std::this_thread::sleep_for(120ms);
  RunTool({"xdotool", "keyup", "F4"});
  RunTool({"xdotool", "keyup", "Alt_L"});
  ASSERT_GE(WaitForGame(30s), 0) << "the game did not end";
}

}  // namespace
