// The world map played under a virtual X server as a new player would: the tutorial's first
// level won with the developer key W (the test lays "Cheats.txt" beside the game for its run), the
// rest skipped, the map reached, its first-visit glide from the last stage at the top down to the
// traveller on the first spot at the foot of the map, and level 1-1 started with the map's Play and won. The first win of a level goes on to the diary, whose Back
// leads to the map, where the traveller walks from the first spot to the second. Screenshots of
// the map and of the walk are kept in the build folder. A returning player sees the map come to
// rest on the current spot with nothing under its buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

constexpr Point kMapPlay{1680, 892};          // the map's Play button
constexpr Point kMapPlayLeft{1500, 870};      // left in it, beside its label
constexpr Point kMapBar{300, 30};             // the map's top bar
constexpr Point kDiaryBack{1760, 1010};       // the diary's Back button
// The first two spots of the map, where its positions file puts them, seen with the map scrolled
// to its foot (where the first visit's glide ends: 12994 - 1080 = 11914 pixels up).
constexpr int kFoot = 11914;
constexpr Point kSpot1{427, 12873 - kFoot};
constexpr Point kSpot2{932, 12889 - kFoot};
// Where the middle of the traveller's blue coat stands from its spot.
constexpr Point kCoat{61, 7};
// The middle of the last spot's stone medallion while it is locked (the map unscrolled), at the top
// of the map where the glide starts.
constexpr Point kStone100{678, 228};

int Number(const std::string& text, const std::string& key) {
  const size_t at = text.find("\t" + key + " = ");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 4);
}

class MapEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    user_ = UserFolder();
    failedShot_ = "map";
    // Held over a few frames even on a loaded machine, so the press and the release are seen apart.
    rest_ = 250ms;
    hold_ = 350ms;
    fs::remove_all(user_);
    exe_ = CopyOfTheGame(true).string();
  }

  bool TitleShows() const { return Green(kTitlePlay) && !NameEntryShows() && !PaceShows(); }
  bool PlayScreenShows() const { return Orange(kMenuButtonLeft) && !Green(kSummaryPlayLeft); }
  bool SummaryShows() const { return Green(kSummaryPlayLeft); }
  bool MapShows() const { return Brown(kMapBar) && Green(kMapPlayLeft); }
  bool DiaryShows() const { return Green(kDiaryPlayLeft) && Red(kDiaryBackLeft); }
  // The middle of the pixels that pass `test` in the band from `left` to `right`, below the top
  // bar and down to `bottom` ({-1, -1} when fewer than `least` do).
  Point Middle(int left, int right, int least, const std::function<bool(Rgb)>& test, int bottom = 940) const {
    long sx = 0, sy = 0, n = 0;
    for (int y = 70; y < bottom; y += 3)
      for (int x = left; x < right; x += 3)
        if (Is({x, y}, test)) {
          sx += x;
          sy += y;
          ++n;
        }
    if (n < least) return {-1, -1};
    return {static_cast<int>(sx / n), static_cast<int>(sy / n)};
  }
  // Where the traveller stands: the middle of its blue coat.
  Point Traveller() const {
    return Middle(kSpot1.x - 60, kSpot2.x + 160, 20,
                  [](Rgb c) { return c.b > c.r + 90 && c.b > c.g + 40 && c.g < 145 && c.r < 110; }, 1080);
  }
  // The last spot while locked: its grey stone medallion, which scrolls with the map (no other
  // stone lies in its column near the map's top).
  Point Stone100() const {
    return Middle(kStone100.x - 40, kStone100.x + 40, 100,
                  [](Rgb c) { return IsGrey(c) && c.r > 120 && c.r < 225; }, 500);
  }
  // The first spot once won: its red medallion, which scrolls with the map.
  Point WonSpot() const {
    return Middle(kSpot1.x - 36, kSpot1.x + 36, 30,
                  [](Rgb c) { return c.r > 190 && c.r > c.g + 90 && c.r > c.b + 90; }, 1040);
  }

  // The play screen won with W (pressed again while a slow frame missed it), up to the summary.
  bool WinWithW() {
    if (!Until([this] { return PlayScreenShows(); }, 40s)) return false;
    Pause(1500ms);  // the board's tiles have come in
    return Until([this] { return SummaryShows(); }, 40s, [this] { Key("w"); });
  }

  fs::path user_;
  std::string exe_;  // the game's own copy, beside "Cheats.txt"
};

TEST_F(MapEndToEndTest, ANewPlayerFinishesTheTutorialReachesTheMapAndWinsTheFirstLevelFromIt) {
  ASSERT_NO_FATAL_FAILURE(StartGame(exe_, "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return NameEntryShows(); })) << Log();
  for (const char* k : {"m", "a", "p"}) Key(k);
  Key("Return");
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "the name entry did not close";
  Pause(1200ms);
  ASSERT_TRUE(PlayFromTheTitle([this] { return PaceShows(); })) << "no pace question after Play";
  ClickAt(kEasy);

  // The first lesson won and left through its summary. W uncovers only what a tip allows, so the
  // lessons that ask for the hammer cannot be won with it: the rest of the tutorial is skipped, as
  // a player who knows the puzzle would, and Skip leads to the map.
  ASSERT_TRUE(WinWithW()) << "lesson 1 was not won; the game printed:\n" << Log();
  Pause(1200ms);
  ClickAt(kSummaryPlay);
  ASSERT_TRUE(Until([this] { return PlayScreenShows(); }, 40s)) << "the second lesson did not open";
  Pause(1500ms);
  ClickAt(kTutorialSkip);
  ASSERT_TRUE(Until([this] { return Green(kInfoOkLeft); })) << "no question after Skip";
  ClickAt(kInfoOkLeft);
  // Seen as soon as it has faded in, in pictures taken as fast as they come: the first-visit
  // glide starts then.
  PointAway();
  const bool mapCame = PollUntil(
      [this] {
        Look();
        return MapShows();
      },
      40s, 20ms);
  if (!mapCame) Keep("map-failed.png");
  ASSERT_TRUE(mapCame) << "the tutorial did not lead to the map:\n" << Log();
  Keep("map-first-visit.png");
  // The glide sets out from the top of the map, where the last stage lies, slowly at first; a
  // slow build's first picture can come a few tenths of a second into it. How far it has gone is
  // read off the last spot.
  const Point stone = Stone100();
  ASSERT_GE(stone.x, 0) << "the last spot is not in the first picture of the map: it opened scrolled";
  const int scrolled = kStone100.y - stone.y;
  EXPECT_NEAR(stone.x, kStone100.x, 12) << stone.x << "," << stone.y;
  EXPECT_GE(scrolled, -6) << "the map opened below its top: " << stone.x << "," << stone.y;
  EXPECT_LT(scrolled, 240) << "the map opened far from its top";
  std::string afterTutorial;
  for (const fs::directory_entry& file : fs::directory_iterator(user_))
    if (file.path().extension() == ".Profile") afterTutorial = ReadAll(file.path());
  EXPECT_EQ(Number(afterTutorial, "TutorialLevel"), 0) << afterTutorial;
  EXPECT_EQ(Number(afterTutorial, "isMapShowEffectShowed"), 1) << afterTutorial;
  // The glide over the whole map ends at its foot, on the traveller standing on the first spot,
  // without the player scrolling.
  const bool landed = PollUntil(
      [this] {
        Look();
        const Point coat = Traveller();
        return MapShows() && std::abs(coat.x - (kSpot1.x + kCoat.x)) < 12 && std::abs(coat.y - (kSpot1.y + kCoat.y)) < 12;
      },
      40s, 200ms);
  Keep("map-after-glide.png");
  ASSERT_TRUE(landed) << "the glide did not end on the traveller on the first spot (seen at " << Traveller().x << ","
                      << Traveller().y << "):\n" << Log();
  EXPECT_TRUE(ShowPointerAt({1000, 520})) << "our pointer is not drawn on the map";
  Keep("map-pointer.png");

  // Level 1-1 from the map's Play (given again while the map stays: a loaded machine can lose a
  // click), won.
  ASSERT_TRUE(ClickUntil(kMapPlay, [this] { return MapShows(); }, [this] { return PlayScreenShows(); }, 40s))
      << "the map's Play did not open level 1-1:\n" << Log();
  ASSERT_TRUE(WinWithW()) << "level 1-1 was not won:\n" << Log();
  Pause(1200ms);
  Look();
  Keep("map-level-1-1-won.png");

  // The summary's Play opens the diary (a first win), whose Back, once its picture has come in,
  // leads back to the map.
  ASSERT_TRUE(ClickUntil(kSummaryPlay, [this] { return SummaryShows(); }, [this] { return DiaryShows(); }, 40s))
      << "no diary after the first win:\n" << Log();
  ASSERT_TRUE(Until([this] { return Red(kHeartMiddle); }, 20s)) << "the diary's picture did not come in";
  Settle();
  // The traveller walks from the first spot to the second: seen between them, then standing on
  // the second. Screenshots come often, so the walk's middle is caught even as the map fades in.
  // Back is clicked again while the diary stays (a click during its opening effect is not taken).
  const Point from{kSpot1.x + kCoat.x, kSpot1.y + kCoat.y}, to{kSpot2.x + kCoat.x, kSpot2.y + kCoat.y};
  Point walking{-1, -1}, at{-1, -1};
  std::optional<Patience> clicked;  // three seconds of the game's time from the last click
  const bool arrived = PollUntil(
      [&] {
        Look();
        if (DiaryShows()) {
          if (!clicked || Over(*clicked)) {
            ClickAt(kDiaryBack);
            clicked = PatienceFor(3s);
          }
          return false;
        }
        // The map scrolls back to the spots while the traveller walks: where it stands is
        // measured from the first spot's medallion in the same picture.
        const Point coat = Traveller(), won = WonSpot();
        if (coat.x < 0 || won.x < 0) return false;
        at = {coat.x - won.x + kSpot1.x, coat.y - won.y + kSpot1.y};
        if (walking.x < 0 && at.x > from.x + 60 && at.x < to.x - 60) {
          walking = at;
          Keep("map-traveller-walking.png");
        }
        return MapShows() && std::abs(coat.x - to.x) < 12 && std::abs(coat.y - to.y) < 12;
      },
      40s, 20ms);
  if (!arrived) Keep("map-failed.png");
  ASSERT_TRUE(arrived) << "the diary's Back did not lead to the traveller on the second spot (last seen at " << at.x
                       << "," << at.y << "):\n" << Log();
  EXPECT_GE(walking.x, 0) << "the traveller did not walk: no picture caught it between the spots";
  // On the way along the road, which runs level from the first spot to the second.
  EXPECT_GT(walking.y, std::min(from.y, to.y) - 12) << walking.x << "," << walking.y;
  EXPECT_LT(walking.y, std::max(from.y, to.y) + 12) << walking.x << "," << walking.y;
  // Standing still on the second spot.
  Settle();
  const Point after = Traveller();
  Keep("map-traveller-on-spot-2.png");
  EXPECT_NEAR(after.x, to.x, 12) << after.x << "," << after.y;
  EXPECT_NEAR(after.y, to.y, 12) << after.x << "," << after.y;
}

// A returning player on the fourth stage's first spot, in a 1280 x 720 window: the map eases to the
// spot and comes to rest with the mini-game spot below it wholly above Diary, where it lay half
// under the button.
TEST_F(MapEndToEndTest, AReturningPlayersMapComesToRestWithTheMiniGameSpotClearOfDiary) {
  SavePlayer("82-111-115-97", "Rosa",
             "\tMode = 0\n\tGold = 0\n\tLevel = 1\n\tStage = 4\n\tTutorialLevel = 0\n\tScreen = \"Map\"\n"
             "\tisMapShowEffectShowed = 1\n\tMapY = -9000\n\tMiniGamesTutorialQuestion = \"1 1 1 1 1 1\"\n");
  ASSERT_NO_FATAL_FAILURE(StartGame(exe_, "1280x720x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  Settle();
  ASSERT_TRUE(PlayFromTheTitle([this] { return Green(kContinueLeft) && !Green(kTitlePlay); })) << "no continue question";
  Settle();
  ASSERT_TRUE(ContinueFromTheQuestion([this] { return MapShows(); })) << Log();
  // The first mini-game's spot by the gold of its padlock, which stands in its middle, over the
  // column Diary stands in.
  const auto padlock = [this] {
    return Middle(80, 300, 30, [](Rgb c) { return c.r > 220 && c.g > 170 && c.g < 225 && c.b > 70 && c.b < 150; }, 1080);
  };
  // At rest: the padlock seen at the same height for a second.
  PointAway();
  Point last{-1, -1};
  auto since = std::chrono::steady_clock::now();
  const bool rested = Until([&] {
    const Point now = padlock();
    const auto at = std::chrono::steady_clock::now();
    if (now.y < 0 || std::abs(now.y - last.y) > 2) {
      last = now;
      since = at;
      return false;
    }
    return at - since >= 1s;
  }, 40s);
  Keep("map-rest-above-diary.png");
  ASSERT_TRUE(rested) << "the map did not come to rest with the mini-game spot in view (its padlock at " << last.y << ")";
  // The padlock's gold lies about 30 above the spot's middle, and the spot reaches 103 below it
  // (its glow); Diary's top is at 968.
  EXPECT_LE(last.y + 30 + 103, 968 + 8) << "the mini-game spot rests half under Diary (its padlock at " << last.y << ")";
  Key("Alt_L+F4");
  ASSERT_EQ(WaitForGame(15000ms), 0) << Log();
}

}  // namespace
