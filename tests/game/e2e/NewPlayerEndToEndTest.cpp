// A whole new player's path, played under a virtual X server as a person would: the loading bar,
// the longest name the entry takes (twelve wide letters), the pace, the first lesson, Skip with
// its question, and the map up to the first regular level. Each step's screenshot is kept in the
// build folder, and the things a new player tripped over are checked on it: letters clear of the
// name field's frame, no title ribbon or button peeking out beside a pop-up, a question darkening
// the screen beneath it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// Places in virtual (1920 x 1080) coordinates, where the screen files put them.
struct Point {
  int x, y;
};
constexpr Point kNowhere{40, 40};
constexpr Point kBarEnd{1460, 930};         // the loading bar's last stretch
constexpr Point kTitlePlay{760, 452};
constexpr Point kNameOk{836, 792};
constexpr Point kNamePanel{640, 540};
constexpr Point kEasy{780, 520};
constexpr Point kEasyLeft{700, 560};
constexpr Point kHardLeft{1060, 560};
constexpr Point kPlayMenuLeft{1620, 964};   // the play screen's menu button, beside its label
constexpr Point kSummaryPlayLeft{1022, 791};
constexpr Point kTutorialSkip{760, 1022};
constexpr Point kInfoOkLeft{790, 636};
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
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    fs::remove_all(fs::path(std::getenv("XDG_DATA_HOME")) / "QuillmereTapestry");
  }

  void Look() { shot_ = Shot(); }
  Point InWindow(Point p) const { return {p.x * shot_.width / 1920, p.y * shot_.height / 1080}; }
  void Rgb(Point p, int& r, int& g, int& b) const {
    const Point w = InWindow(p);
    const uint32_t argb = shot_.At(std::clamp(w.x, 0, shot_.width - 1), std::clamp(w.y, 0, shot_.height - 1));
    r = argb >> 16 & 0xFF;
    g = argb >> 8 & 0xFF;
    b = argb & 0xFF;
  }
  bool Is(Point p, const std::function<bool(int, int, int)>& test) const {
    if (shot_.Empty()) return false;
    int r, g, b;
    Rgb(p, r, g, b);
    return test(r, g, b);
  }
  bool Green(Point p) const { return Is(p, [](int r, int g, int b) { return g > r + 50 && g > b + 50; }); }
  bool Red(Point p) const { return Is(p, [](int r, int g, int b) { return r > g + 80 && r > b + 80; }); }
  bool Light(Point p) const { return Is(p, [](int r, int g, int b) { return r > 200 && g > 190 && b > 160; }); }
  bool Orange(Point p) const {
    return Is(p, [](int r, int g, int b) { return r > 180 && g > 90 && g < 190 && b < 110; });
  }
  bool Brown(Point p) const {
    return Is(p, [](int r, int g, int b) { return r > g + 20 && g > b && r < 200 && r > 60; });
  }
  // The title's red ribbon, even under a pop-up's shade.
  bool RibbonRed(Point p) const { return Is(p, [](int r, int g, int b) { return r > g + 60 && r > b + 40; }); }
  // The bar's filling: lit colour, far from the dark inside of its frame.
  bool BarLit(Point p) const { return Is(p, [](int r, int g, int b) { return r + g + b > 300; }); }

  bool NameEntryShows() const { return Green(kNameOk) && Light(kNamePanel); }
  bool PaceShows() const { return Green(kEasyLeft) && Red(kHardLeft); }
  bool TitleShows() const { return Green(kTitlePlay) && !NameEntryShows() && !PaceShows(); }
  bool PlayScreenShows() const { return Orange(kPlayMenuLeft) && !Green(kSummaryPlayLeft); }
  bool QuestionShows() const { return Green(kInfoOkLeft); }
  bool MapShows() const { return Brown(kMapBar) && Green(kMapPlayLeft); }
  // Every pixel of the name field's row, from `from` to `to` either side of its middle, light.
  bool FieldClear(int from, int to) const {
    for (int dx = from; dx <= to; ++dx)
      for (int dy = -24; dy <= 24; dy += 4)
        if (!Light({960 - dx, kFieldY + dy}) || !Light({960 + dx, kFieldY + dy})) return false;
    return true;
  }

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
    if (!came && !shot_.Empty()) Keep("newplayer-failed.png");
    return came;
  }
  void ClickAt(Point p) {
    const Point w = InWindow(p);
    RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(w.x), std::to_string(w.y)});
    std::this_thread::sleep_for(200ms);
    RunTool({"xdotool", "mousedown", "1"});
    std::this_thread::sleep_for(200ms);
    RunTool({"xdotool", "mouseup", "1"});
  }
  void Key(const std::string& key) {
    RunTool({"xdotool", "keydown", key, "sleep", "0.1", "keyup", key});
    std::this_thread::sleep_for(60ms);
  }
  // A pop-up's show (or a screen's cross-fade) has ended, and the screenshot is taken after it.
  void Settle() {
    std::this_thread::sleep_for(1200ms);
    Look();
  }
  void Keep(const std::string& name) {
    const fs::path kept = fs::path(QT_GAME_EXECUTABLE).parent_path() / "screenshots" / name;
    fs::create_directories(kept.parent_path());
    EXPECT_TRUE(SavePng(shot_, kept.string())) << kept;
  }
  std::string Log() { return dir_.Read("game.log"); }

  platform::Pixmap shot_;
};

TEST_F(NewPlayerEndToEndTest, FromTheNameEntryToTheFirstRegularLevel) {
  ASSERT_NO_FATAL_FAILURE(StartGame(QT_GAME_EXECUTABLE, "1920x1080x24"));
  // Through the logos; the loading bar, when a screenshot catches it at its end, is kept.
  bool barSeen = false;
  ASSERT_TRUE(Until([this] { return NameEntryShows(); }, 120s,
                    [&] {
                      if (!barSeen && BarLit(kBarEnd) && !Green(kTitlePlay)) {
                        barSeen = true;
                        Keep("newplayer-loading-full.png");
                      }
                      ClickAt(kNowhere);
                    }))
      << Log();

  // Twelve of the widest letter: the whole name stands inside the field, clear of its frame.
  for (int i = 0; i < 12; ++i) Key("w");
  std::this_thread::sleep_for(600ms);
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
  EXPECT_FALSE(Orange(kPlayMenuLeft)) << "the play screen beneath the question is not darkened";
  ClickAt(kInfoOkLeft);
  ASSERT_TRUE(Until([this] { return MapShows(); }, 40s)) << "Skip did not lead to the map:\n" << Log();
  Settle();
  Keep("newplayer-map.png");

  ClickAt(kMapPlay);
  ASSERT_TRUE(Until([this] { return PlayScreenShows(); }, 40s)) << "level 1-1 did not open:\n" << Log();
  Settle();
  Keep("newplayer-level-1-1.png");
}

}  // namespace
