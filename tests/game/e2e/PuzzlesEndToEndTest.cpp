// The real game under a virtual X server, played as a player who owns the picture puzzle: the
// puzzle opened from the title's chooser, a picture chosen in the picker, two pieces picked and
// swapped, and Menu back to the title. Screenshots of the picker, a picked piece, the swap in
// flight and the board after it are kept in the build folder.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// Places in virtual (1920 x 1080) coordinates, where the screen files put them.
constexpr Point kPuzzleTile{1340, 360};    // the chooser's third tile
constexpr Point kPickerPanel{960, 236};    // the picker's cream panel under its title
constexpr Point kSet4{960, 610};           // the picker's fifth picture (middle of the lower row)
constexpr Point kSet4Tick{1082, 548};      // its green tick once chosen
constexpr Point kSet0Tick{722, 308};       // the first picture's tick
constexpr Point kPickerOk{900, 826};       // the picker's green Ok, left of its tick
constexpr Point kMenu{1434, 76};           // the game's Menu button

// The board (top-left (360, 180), 120-pixel pieces): the centre of the place (column, row), from 1.
Point Place(int c, int r) { return {360 + (c - 1) * 120 + 60, 180 + (r - 1) * 120 + 60}; }

class PuzzlesEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    fs::remove_all(UserFolder());
    failedShot_ = "puzzles";
    rest_ = hold_ = 60ms;
    // A returning player who owns the picture puzzle and has been asked about every help.
    SavePlayer("80-105-112", "Pip",
               "\tGold = 0\n\tLevel = 1\n\tStage = 1\n\tMiniGames = \"0 0 1 0 0 0\"\n"
               "\tMiniGamesTutorialQuestion = \"1 1 1 1 1 1\"\n");
    exe_ = CopyOfTheGame(false).string();
  }

  // A green that may hold more blue than the fixture's: the picker's ticks are a bluer one.
  bool Greenish(Point p) const { return Is(p, [](Rgb c) { return c.g > c.r + 50 && c.g > c.b + 30; }); }
  // The pure red of the frame round a picked piece.
  bool PickRed(Point p) const { return Is(p, [](Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }); }
  // The board's dark slot, which shows only where no picture is drawn.
  bool Slot(Point p) const { return Is(p, [](Rgb c) { return c.r < 60 && c.g < 40 && c.b < 30; }); }

  bool TitleShows() const { return Greenish(kTitlePlay) && !Cream(kChooserPanel); }
  bool ChooserShows() const { return Red(kChooserClose) && Cream(kChooserPanel); }
  bool PickerShows() const { return Cream(kPickerPanel) && Greenish(kPickerOk); }
  bool BoardShows() const { return !PickerShows() && !Slot(Place(1, 1)) && !Slot(Place(10, 6)); }

  // A piece's look: its colours at nine points inside it, each as shares of its sum, so a tint
  // (a piece not yet home is drawn darker) does not change it.
  static std::array<double, 27> PieceLook(const platform::Pixmap& shot, int c, int r) {
    std::array<double, 27> v{};
    const Point centre = Place(c, r);
    size_t k = 0;
    for (int dy : {-36, 0, 36})
      for (int dx : {-36, 0, 36}) {
        const Rgb rgb = ColourIn(shot, {centre.x + dx, centre.y + dy});
        const double sum = rgb.r + rgb.g + rgb.b + 1.0;
        for (int ch : {rgb.r, rgb.g, rgb.b}) v[k++] = ch / sum;
      }
    return v;
  }
  static double Apart(const std::array<double, 27>& a, const std::array<double, 27>& b) {
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d += std::abs(a[i] - b[i]);
    return d;
  }

  std::string exe_;  // the game's copy
};

TEST_F(PuzzlesEndToEndTest, APictureIsChosenAndTwoPiecesSwapPlaces) {
  ASSERT_NO_FATAL_FAILURE(StartGame(exe_, "1920x1080x24"));
  ASSERT_TRUE(Until([this] { return TitleShows(); }, 120s, [this] { ClickAt(kAside); })) << Log();
  Settle(900ms);
  ClickAt(kBonusGames);
  ASSERT_TRUE(Until([this] { return ChooserShows(); })) << "no chooser";
  Settle(900ms);
  ClickAt(kPuzzleTile);
  ASSERT_TRUE(Until([this] { return PickerShows() && !ChooserShows(); })) << "the picker did not open";
  Settle(900ms);
  EXPECT_TRUE(Greenish(kSet0Tick)) << "the first picture is not marked";
  EXPECT_FALSE(Greenish(kSet4Tick));

  ClickAt(kSet4);
  MoveTo(kAside);
  ASSERT_TRUE(Until([this] { return Greenish(kSet4Tick) && !Greenish(kSet0Tick); }, 10s)) << "the mark did not move";
  Settle(900ms);
  Keep("puzzles-picker.png");
  ClickAt(kPickerOk);
  MoveTo(kAside);
  ASSERT_TRUE(Until([this] { return BoardShows(); })) << "no board after Ok";
  Settle(900ms);
  Keep("puzzles-board.png");
  const platform::Pixmap before = shot_;

  // The first piece picked: a red frame just outside it.
  ClickAt(Place(2, 2));
  MoveTo(kAside);
  ASSERT_TRUE(Until([this] { return PickRed({Place(2, 2).x - 61, Place(2, 2).y}); }, 10s)) << "no frame round the pick";
  Keep("puzzles-picked.png");

  // The second: both fly, the places they left show the dim picture behind.
  ClickAt(Place(6, 4));
  Pause(250ms);
  Look();
  Keep("puzzles-swapping.png");
  MoveTo(kAside);
  // The swap takes 40 frames; then the red frame is gone and the two lie in each other's places.
  Pause(1500ms);
  ASSERT_TRUE(Until([this] { return !PickRed({Place(2, 2).x - 61, Place(2, 2).y}); }, 10s));
  Settle(900ms);
  Keep("puzzles-swapped.png");
  EXPECT_LT(Apart(PieceLook(shot_, 2, 2), PieceLook(before, 6, 4)), Apart(PieceLook(shot_, 2, 2), PieceLook(before, 2, 2)));
  EXPECT_LT(Apart(PieceLook(shot_, 6, 4), PieceLook(before, 2, 2)), Apart(PieceLook(shot_, 6, 4), PieceLook(before, 6, 4)));
  // The others stayed.
  EXPECT_LT(Apart(PieceLook(shot_, 9, 5), PieceLook(before, 9, 5)), 0.05);

  ClickAt(kMenu);
  ASSERT_TRUE(Until([this] { return Greenish(kInfoOkLeft); })) << "no question after Menu";
  Settle(900ms);
  ClickAt(kInfoOkLeft);
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "Menu did not lead back to the title";

  Key("Alt_L+F4");
  ASSERT_GE(WaitForGame(30s), 0) << "the game did not end";
}

}  // namespace
