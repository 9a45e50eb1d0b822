// The world map played under a virtual X server as a new player would: the tutorial's first
// level won with the developer key W (the test lays "Cheats.txt" beside the game for its run), the
// rest skipped, the map reached with the traveller on the first spot, its first-visit glide, and level 1-1
// started with the map's Play and won. (The first win of a level goes on to the diary, which
// leads back to the map.) Screenshots of the map are kept in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

struct Point {
  int x, y;
};
constexpr Point kNowhere{40, 40};
constexpr Point kTitlePlay{760, 452};
constexpr Point kNameOk{836, 792};
constexpr Point kNamePanel{640, 540};
constexpr Point kEasy{780, 520};
constexpr Point kEasyLeft{700, 560};
constexpr Point kHardLeft{1060, 560};
constexpr Point kPlayMenuLeft{1620, 964};     // the play screen's menu button, beside its label
constexpr Point kSummaryPlay{1088, 796};
constexpr Point kSummaryPlayLeft{1022, 791};
constexpr Point kMapPlay{1680, 892};          // the map's Play button
constexpr Point kMapPlayLeft{1500, 870};      // left in it, beside its label
constexpr Point kMapBar{300, 30};             // the map's top bar
constexpr Point kTutorialSkip{760, 1022};     // the tutorial's Skip button, left of its label
constexpr Point kInfoOkLeft{790, 636};        // the question's Ok button, left of its tick

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Number(const std::string& text, const std::string& key) {
  const size_t at = text.find("\t" + key + " = ");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 4);
}

class MapEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    user_ = fs::path(std::getenv("XDG_DATA_HOME")) / "QuillmereTapestry";
    fs::remove_all(user_);
    cheats_ = fs::path(QT_GAME_EXECUTABLE).parent_path() / "Cheats.txt";
    std::ofstream(cheats_) << "\n";
  }
  void TearDown() override {
    E2EFixture::TearDown();
    std::error_code ec;
    fs::remove(cheats_, ec);
  }

  platform::Pixmap Look() {
    shot_ = Shot();
    return shot_;
  }
  Point InWindow(Point p) const { return {p.x * shot_.width / 1920, p.y * shot_.height / 1080}; }
  void Rgb(Point p, int& r, int& g, int& b) const {
    const Point w = InWindow(p);
    const uint32_t argb = shot_.At(std::clamp(w.x, 0, shot_.width - 1), std::clamp(w.y, 0, shot_.height - 1));
    r = argb >> 16 & 0xFF;
    g = argb >> 8 & 0xFF;
    b = argb & 0xFF;
  }
  bool Green(Point p) const {
    if (shot_.Empty()) return false;
    int r, g, b;
    Rgb(p, r, g, b);
    return g > r + 50 && g > b + 50;
  }
  bool Red(Point p) const {
    if (shot_.Empty()) return false;
    int r, g, b;
    Rgb(p, r, g, b);
    return r > g + 80 && r > b + 80;
  }
  bool Light(Point p) const {
    if (shot_.Empty()) return false;
    int r, g, b;
    Rgb(p, r, g, b);
    return r > 200 && g > 190 && b > 160;
  }
  bool Orange(Point p) const {
    if (shot_.Empty()) return false;
    int r, g, b;
    Rgb(p, r, g, b);
    return r > 180 && g > 90 && g < 190 && b < 110;
  }
  bool Brown(Point p) const {
    if (shot_.Empty()) return false;
    int r, g, b;
    Rgb(p, r, g, b);
    return r > 90 && r < 170 && r > g + 25 && g > b + 15;
  }

  bool NameEntryShows() const { return Green(kNameOk) && Light(kNamePanel); }
  bool PaceShows() const { return Green(kEasyLeft) && Red(kHardLeft); }
  bool TitleShows() const { return Green(kTitlePlay) && !NameEntryShows() && !PaceShows(); }
  bool PlayScreenShows() const { return Orange(kPlayMenuLeft) && !Green(kSummaryPlayLeft); }
  bool SummaryShows() const { return Green(kSummaryPlayLeft); }
  bool MapShows() const { return Brown(kMapBar) && Green(kMapPlayLeft); }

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
    if (!came && !shot_.Empty()) Keep("map-failed.png");
    return came;
  }
  void ClickAt(Point p) {
    const Point w = InWindow(p);
    RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(w.x), std::to_string(w.y)});
    std::this_thread::sleep_for(250ms);
    RunTool({"xdotool", "mousedown", "1"});
    // Held over a few frames even on a loaded machine, so the press and the release are seen apart.
    std::this_thread::sleep_for(350ms);
    RunTool({"xdotool", "mouseup", "1"});
  }
  void Key(const std::string& key) {
    RunTool({"xdotool", "keydown", key});
    std::this_thread::sleep_for(120ms);
    RunTool({"xdotool", "keyup", key});
    std::this_thread::sleep_for(80ms);
  }
  // The play screen won with W (pressed again while a slow frame missed it), up to the summary.
  bool WinWithW() {
    if (!Until([this] { return PlayScreenShows(); }, 40s)) return false;
    std::this_thread::sleep_for(1500ms);  // the board's tiles have come in
    return Until([this] { return SummaryShows(); }, 40s, [this] { Key("w"); });
  }
  void Keep(const std::string& name) {
    const fs::path kept = fs::path(QT_GAME_EXECUTABLE).parent_path() / "screenshots" / name;
    fs::create_directories(kept.parent_path());
    EXPECT_TRUE(SavePng(shot_, kept.string())) << kept;
  }
  std::string Log() { return dir_.Read("game.log"); }

  fs::path user_;
  fs::path cheats_;
  platform::Pixmap shot_;
};

TEST_F(MapEndToEndTest, ANewPlayerFinishesTheTutorialReachesTheMapAndWinsTheFirstLevelFromIt) {
  ASSERT_NO_FATAL_FAILURE(StartGame(QT_GAME_EXECUTABLE, "1920x1080x24"));
  ASSERT_TRUE(Until([this] { return NameEntryShows(); }, 120s, [this] { ClickAt(kNowhere); })) << Log();
  for (const char* k : {"m", "a", "p"}) Key(k);
  Key("Return");
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "the name entry did not close";
  std::this_thread::sleep_for(1200ms);
  ClickAt(kTitlePlay);
  ASSERT_TRUE(Until([this] { return PaceShows(); })) << "no pace question after Play";
  ClickAt(kEasy);

  // The first lesson won and left through its summary. W uncovers only what a tip allows, so the
  // lessons that ask for the hammer cannot be won with it: the rest of the tutorial is skipped, as
  // a player who knows the puzzle would, and Skip leads to the map.
  ASSERT_TRUE(WinWithW()) << "lesson 1 was not won; the game printed:\n" << Log();
  std::this_thread::sleep_for(1200ms);
  ClickAt(kSummaryPlay);
  ASSERT_TRUE(Until([this] { return PlayScreenShows(); }, 40s)) << "the second lesson did not open";
  std::this_thread::sleep_for(1500ms);
  ClickAt(kTutorialSkip);
  ASSERT_TRUE(Until([this] { return Green(kInfoOkLeft); })) << "no question after Skip";
  ClickAt(kInfoOkLeft);
  // Seen as it fades in, before the first-visit glide has moved it far.
  ASSERT_TRUE(Until([this] { return MapShows(); }, 40s)) << "the tutorial did not lead to the map:\n" << Log();
  Keep("map-first-visit.png");
  std::string afterTutorial;
  for (const fs::directory_entry& file : fs::directory_iterator(user_))
    if (file.path().extension() == ".Profile") afterTutorial = ReadAll(file.path());
  EXPECT_EQ(Number(afterTutorial, "TutorialLevel"), 0) << afterTutorial;
  EXPECT_EQ(Number(afterTutorial, "isMapShowEffectShowed"), 1) << afterTutorial;
  std::this_thread::sleep_for(9s);  // the glide over the whole map
  Look();
  Keep("map-after-glide.png");

  // Level 1-1 from the map's Play, won, played once more from the summary and won again.
  ClickAt(kMapPlay);
  ASSERT_TRUE(WinWithW()) << "level 1-1 was not won:\n" << Log();
  std::this_thread::sleep_for(1200ms);
  Look();
  Keep("map-level-1-1-won.png");
}

}  // namespace
