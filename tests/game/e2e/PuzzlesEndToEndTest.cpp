// The real game under a virtual X server, played as a player who owns the picture puzzle: the
// puzzle opened from the title's chooser, a picture chosen in the picker, two pieces picked and
// swapped, and Menu back to the title; and a whole picture put together until its summary.
// Screenshots of the picker, a picked piece, the swap in flight, the board after it and the
// summary are kept in the build folder.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "platform/ImageDecode.h"
#include "support/BuildPaths.h"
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
// The place of index k (0 to 59, row by row).
Point Place(int k) { return Place(k % 10 + 1, k / 10 + 1); }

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

  // The summary's cream panel at its top and low beside its picture, and its blue Menu button:
  // the whole picture behind it has a cream cloud at the top and blue sea under the button, but
  // grey rock low on the left.
  bool SummaryShows() const {
    return Cream(kMiniSummaryPanel) && Cream({560, 700}) && Blue(kMiniSummaryMenu);
  }

  // The red frame round the picked piece at place k, two pixels wide just outside it, seen all
  // along its four sides (a neighbour's own red never runs the whole length of a side).
  bool Framed(int k) const {
    const Point m = Place(k);
    const auto red = [&](int x, int y) { return PickRed({x, y}); };
    for (int along = -50; along <= 50; along += 25)
      if (!red(m.x - 61, m.y + along) || !red(m.x + 60, m.y + along) || !red(m.x + along, m.y - 61) ||
          !red(m.x + along, m.y + 60))
        return false;
    return true;
  }
  // The mean gap of the colour channels between a piece of the screenshot `a` (its top-left at
  // `at`) and one of `b` (at `from`, in virtual units of bw x bh) drawn in the tint (255: as `b`
  // has it), inside the piece's edges (where a loose piece has its bevel).
  static double Gap(const platform::Pixmap& a, Point at, const platform::Pixmap& b, Point from, int tint = 255,
                    int bw = 1920, int bh = 1080) {
    long gap = 0, n = 0;
    for (int y = 4; y < 116; y += 2)
      for (int x = 4; x < 116; x += 2) {
        const Rgb s = ColourIn(a, {at.x + x, at.y + y});
        const Rgb p = ColourIn(b, {from.x + x, from.y + y}, bw, bh);
        gap += std::abs(s.r - p.r * tint / 255) + std::abs(s.g - p.g * tint / 255) + std::abs(s.b - p.b * tint / 255);
        n += 3;
      }
    return static_cast<double>(gap) / static_cast<double>(n);
  }
  // The top-left of place k on the screen, and of the picture's piece that belongs there.
  static Point OnScreen(int k) { return {Place(k).x - 60, Place(k).y - 60}; }
  static Point InPicture(int k) { return {k % 10 * 120, k / 10 * 120}; }
  // How unlike the piece at place k of the last screenshot is the picture's piece of place `home`.
  double Unlike(int k, const platform::Pixmap& picture, int home, int tint = 255) const {
    return Gap(shot_, OnScreen(k), picture, InPicture(home), tint, picture.width, picture.height);
  }
  // A piece out of its place is raised: a dark line (half black) along its bottom and right
  // edges. One home lies flat.
  bool Raised(int k) const {
    const Point m = Place(k);
    const auto sum = [this](Point p) {
      const Rgb c = ColourAt(p);
      return c.r + c.g + c.b + 3;
    };
    long edge = 0, inside = 0, right = 0, inRight = 0;
    for (int d = -56; d <= 56; ++d) {
      edge += sum({m.x + d, m.y + 59});
      inside += sum({m.x + d, m.y + 57});
      right += sum({m.x + 59, m.y + d});
      inRight += sum({m.x + 57, m.y + d});
    }
    return edge * 10 < inside * 8 && right * 10 < inRight * 8;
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

// The whole picture put together as a player does it, looking at the pieces: each raised piece
// (one not home) is matched by its colours with the place of the picture it looks like and sent
// there, the surest match first, until every piece lies flat. The whole picture then fades in,
// the summary opens, and Menu leads back to the title; the reward is paid once.
TEST_F(PuzzlesEndToEndTest, APictureIsPutTogetherToItsSummaryAndLeftByMenu) {
  const platform::Pixmap picture =
      platform::DecodeImage(ReadAll(fs::path(testsupport::DataFolder()) / "Mini_Puzzles/Puzzle0.jpg"));
  ASSERT_EQ(picture.width, 1200);
  ASSERT_EQ(picture.height, 720);
  ASSERT_NO_FATAL_FAILURE(StartGame(exe_, "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  Settle(900ms);
  ClickAt(kBonusGames);
  ASSERT_TRUE(Until([this] { return ChooserShows(); })) << "no chooser";
  Settle(900ms);
  ClickAt(kPuzzleTile);
  ASSERT_TRUE(Until([this] { return PickerShows() && !ChooserShows(); })) << "the picker did not open";
  Settle(900ms);
  ClickAt(kPickerOk);
  MoveTo(kAside);
  ASSERT_TRUE(Until([this] { return BoardShows(); })) << "no board after Ok";
  Settle(900ms);
  Keep("puzzles-whole-start.png");

  constexpr int kDim = 180;  // the tint of a piece not yet home
  const auto loose = [&] {
    std::vector<int> open;
    for (int k = 0; k < 60; ++k)
      if (Raised(k)) open.push_back(k);
    return open;
  };
  // Every piece leaves its place in the shuffle.
  ASSERT_EQ(loose().size(), 60u) << "pieces lie flat before any move";

  int swaps = 0;
  for (std::vector<int> open = loose(); !open.empty(); open = loose()) {
    ASSERT_GE(open.size(), 2u) << "one piece alone out of its place";
    ASSERT_LT(swaps, 150) << open.size() << " pieces still out of their places";
    // The surest match of a loose piece with another loose place.
    int a = -1, b = -1;
    double best = std::numeric_limits<double>::max();
    for (int p : open)
      for (int h : open)
        if (h != p)
          if (const double d = Unlike(p, picture, h, kDim); d < best) best = d, a = p, b = h;
    const platform::Pixmap before = shot_;
    // The first picked (its red frame shows), then the second clicked: the frame goes as the
    // two take off.
    ASSERT_TRUE(ClickUntil(Place(a), [&] { return !Framed(a); }, [&] { return Framed(a); }, 30s))
        << "the piece at " << a << " took no pick";
    ASSERT_TRUE(ClickUntil(Place(b), [&] { return Framed(a); }, [&] { return !Framed(a); }, 30s))
        << "the piece at " << b << " took no swap with " << a;
    // The flight takes 40 frames; then each lies where the other was, still raised as it was
    // or home now, and the pointer's glow has faded.
    Pause(1500ms);
    const auto landed = [&](int at, int from) {
      return Raised(at) ? Gap(shot_, OnScreen(at), before, OnScreen(from)) < 6 : Unlike(at, picture, at) < 8;
    };
    ASSERT_TRUE(Until([&] { return landed(a, b) && landed(b, a); }, 20s))
        << "the pieces at " << a << " and " << b << " did not land in each other's places";
    if (++swaps == 15) Keep("puzzles-half-way.png");
  }
  std::cout << "the picture was put together in " << swaps << " swaps\n";
  // Every piece home shows its own part of the picture.
  for (int k = 0; k < 60; ++k) EXPECT_LT(Unlike(k, picture, k), 8) << "place " << k;

  // The whole picture fades in, and the summary opens two seconds later.
  ASSERT_TRUE(Until([this] { return SummaryShows(); }, 30s)) << "no summary once every piece was home";
  Settle();
  Keep("puzzles-summary.png");
  ASSERT_TRUE(ClickUntil(kMiniSummaryMenu, [this] { return SummaryShows(); }, [this] { return TitleShows(); }, 30s))
      << "Menu did not lead back to the title";

  Key("Alt_L+F4");
  ASSERT_GE(WaitForGame(30s), 0) << "the game did not end";
  // The reward paid once.
  const std::string saved = ReadAll(UserFolder() / "80-105-112.Profile");
  EXPECT_NE(saved.find("Gold = 400"), std::string::npos) << saved;
}

}  // namespace
