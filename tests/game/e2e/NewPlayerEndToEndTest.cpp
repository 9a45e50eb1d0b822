// A whole new player's path, played under a virtual X server as a person would: the loading bar,
// the longest name the entry takes (twelve wide letters), the pace, the first lesson, Skip with
// its question, and the map up to the first regular level. Each step's screenshot is kept in the
// build folder, and the things a new player tripped over are checked on it: letters clear of the
// name field's frame, no title ribbon or button peeking out beside a pop-up, a question darkening
// the screen beneath it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// Places in virtual (1920 x 1080) coordinates, where the screen files put them.
constexpr Point kBarEnd{1460, 930};         // the loading bar's last stretch
constexpr Point kMapPlay{1680, 892};
constexpr Point kMapPlayLeft{1500, 870};
constexpr Point kMapBar{300, 30};
constexpr Point kTitleRibbon{600, 246};     // the left end of the title's ribbon, above a pop-up's panel
constexpr Point kTitleGamesFoot{800, 850};  // the rim of the title's Mini-games, below the pace's panel
// The name field, centred at (960, 650), 720 wide: its light inside runs 351 either side.
constexpr int kFieldY = 650;
constexpr int kFieldInside = 351;

class NewPlayerEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    fs::remove_all(UserFolder());
    failedShot_ = "newplayer";
    rest_ = hold_ = 200ms;
  }

  // The map's top bar, a darker brown than the fixture's.
  bool MapBarBrown(Point p) const { return Is(p, [](Rgb c) { return c.r > c.g + 20 && c.g > c.b && c.r < 200 && c.r > 60; }); }
  // The title's red ribbon, even under a pop-up's shade.
  bool RibbonRed(Point p) const { return Is(p, [](Rgb c) { return c.r > c.g + 60 && c.r > c.b + 40; }); }
  // The bar's filling: lit colour, far from the dark inside of its frame.
  bool BarLit(Point p) const { return Is(p, [](Rgb c) { return c.r + c.g + c.b > 300; }); }

  bool TitleShows() const { return Green(kTitlePlay) && !NameEntryShows() && !PaceShows(); }
  bool PlayScreenShows() const { return Orange(kMenuButtonLeft) && !Green(kSummaryPlayLeft); }
  bool QuestionShows() const { return Green(kInfoOkLeft); }
  bool MapShows() const { return MapBarBrown(kMapBar) && Green(kMapPlayLeft); }
  // Every pixel of the name field's row, from `from` to `to` either side of its middle, light.
  bool FieldClear(int from, int to) const {
    for (int dx = from; dx <= to; ++dx)
      for (int dy = -24; dy <= 24; dy += 4)
        if (!Light({960 - dx, kFieldY + dy}) || !Light({960 + dx, kFieldY + dy})) return false;
    return true;
  }
};

TEST_F(NewPlayerEndToEndTest, FromTheNameEntryToTheFirstRegularLevel) {
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  // Through the logos; the loading bar, when a screenshot catches it at its end, is kept.
  bool barSeen = false;
  ASSERT_TRUE(Until([this] { return NameEntryShows(); }, 120s,
                    [&] {
                      if (!barSeen && BarLit(kBarEnd) && !Green(kTitlePlay)) {
                        barSeen = true;
                        Keep("newplayer-loading-full.png");
                      }
                      ClickAt(kAside);
                    }))
      << Log();

  // Twelve of the widest letter: the whole name stands inside the field, clear of its frame.
  for (int i = 0; i < 12; ++i) Key("w");
  Pause(600ms);
  Look();
  Keep("newplayer-name-entry.png");
  EXPECT_TRUE(FieldClear(kFieldInside - 30, kFieldInside - 14)) << "the name runs into the field's frame";
  EXPECT_FALSE(FieldClear(200, 240)) << "the name is not in the field";
  Key("Return");
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "the name entry did not close";
  Settle();
  Keep("newplayer-title.png");
  EXPECT_TRUE(RibbonRed(kTitleRibbon)) << "the title's ribbon is not where it is looked for";
  EXPECT_TRUE(Orange(kTitleGamesFoot)) << "the title's Mini-games button is not where it is looked for";

  ClickAt(kTitlePlay);
  ASSERT_TRUE(Until([this] { return PaceShows(); })) << "no pace question after Play";
  Settle();
  Keep("newplayer-pace.png");
  EXPECT_FALSE(RibbonRed(kTitleRibbon)) << "the title's ribbon peeks out above the pace's";
  EXPECT_FALSE(Orange(kTitleGamesFoot) || Brown(kTitleGamesFoot))
      << "the title's Mini-games button peeks out below the pace's panel";
  ClickAt(kEasy);
  ASSERT_TRUE(Until([this] { return PlayScreenShows(); }, 40s)) << "the first lesson did not open:\n" << Log();
  Settle();
  Keep("newplayer-first-lesson.png");

  // The question darkens the play screen beneath it.
  ClickAt(kTutorialSkip);
  ASSERT_TRUE(Until([this] { return QuestionShows(); })) << "no question after Skip";
  Settle();
  Keep("newplayer-skip-question.png");
  EXPECT_FALSE(Orange(kMenuButtonLeft)) << "the play screen beneath the question is not darkened";
  ClickAt(kInfoOkLeft);
  ASSERT_TRUE(Until([this] { return MapShows(); }, 40s)) << "Skip did not lead to the map:\n" << Log();
  Settle();
  Keep("newplayer-map.png");

  ClickAt(kMapPlay);
  ASSERT_TRUE(Until([this] { return PlayScreenShows(); }, 40s)) << "level 1-1 did not open:\n" << Log();
  Settle();
  Keep("newplayer-level-1-1.png");
}

// Left Alt with S, the stretch key chord, pressed while the name is typed: the picture is stretched
// (the display opened anew) and no S joins the name, which the entry writes in capitals.
TEST_F(NewPlayerEndToEndTest, TheStretchChordTypesNothingIntoTheName) {
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return NameEntryShows(); })) << Log();
  Key("p");
  Key("i");
  Key("Alt_L+s");
  Pause(1500ms);  // the display opened anew
  Key("p");
  Pause(600ms);
  Look();
  Keep("newplayer-stretch-chord.png");
  Key("Return");
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "the name entry did not close";
  Key("Alt_L+F4");
  ASSERT_EQ(WaitForGame(15000ms), 0);
  const std::string players = ReadAll(UserFolder() / "Profiles.dat");
  EXPECT_NE(players.find("Name = \"PIP\""), std::string::npos) << players;
  EXPECT_NE(ReadAll(UserFolder() / "Settings.txt").find("Stretched = 1"), std::string::npos)
      << "the chord did not stretch the picture";
}

}  // namespace
