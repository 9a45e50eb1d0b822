// The diary as a player meets it: a returning player (saved before the first regular level)
// continues, wins the level by clicking its solution, and the summary's Play opens the diary,
// where the level's painting is revealed: grey while its tiles fly in, in colour once they have
// landed. Screenshots during and after the reveal are kept in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/e2e/E2EFixture.h"
#include "tools/levels/BoardLayout.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

struct Point {
  int x, y;
};
constexpr Point kNowhere{40, 40};
constexpr Point kTitlePlay{760, 452};       // the title's Play button, left of its label
constexpr Point kContinue{960, 418};        // the continue question's Continue button
constexpr Point kContinueLeft{791, 418};
constexpr Point kMenuButtonLeft{1620, 964};  // the play screen's menu button, beside its label
constexpr Point kSummaryPlay{1088, 796};
constexpr Point kSummaryPlayLeft{1022, 791};
constexpr Point kDiaryPlayLeft{215, 980};   // the diary's Play button, left of its label
constexpr Point kDiaryBackLeft{1660, 1010};  // its Back button, left of its label
// The middle cell of the first picture of the painting (the heart of level 1-1).
constexpr Point kHeartMiddle{888, 372};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<int> Numbers(const std::string& text, const std::string& key) {
  std::vector<int> out;
  const size_t at = text.find("\t" + key + " = ");
  if (at == std::string::npos) return out;
  std::string line = text.substr(at + key.size() + 4, text.find('\n', at) - at - key.size() - 4);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == ',' || c == '"'; }, ' ');
  std::istringstream in(line);
  for (int n; in >> n;) out.push_back(n);
  return out;
}

class DiaryEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    user_ = fs::path(std::getenv("XDG_DATA_HOME")) / "QuillmereTapestry";
    fs::remove_all(user_);
    fs::create_directories(user_);
    // A player past the tutorial, about to play level 1-1 for the first time.
    std::ofstream(user_ / "Profiles.dat") << "CurrProfile = \"68-73-65\"\nProfile{\n\tName = \"DIA\"\n\tId = \"68-73-65\"\n}\n";
    std::ofstream(user_ / "68-73-65.Profile")
        << "Data{\n\tName = \"DIA\"\n\tMode = 0\n\tGold = 0\n\tLevel = 1\n\tStage = 1\n\tChar = 0\n\tTutorialLevel = 0\n"
           "\tScreen = \"MainGame\"\n}\nLog{\n\tLevel = \"1 1 0 0 0 0 1\"\n}\n";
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
  bool Grey(Point p) const {
    if (shot_.Empty()) return false;
    int r, g, b;
    Rgb(p, r, g, b);
    return std::abs(r - g) < 12 && std::abs(g - b) < 12;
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
  bool TitleShows() const { return Green(kTitlePlay); }
  bool DiaryShows() const { return Green(kDiaryPlayLeft) && Red(kDiaryBackLeft); }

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
    if (!came && !shot_.Empty()) Keep("diary-failed.png");
    return came;
  }
  void ClickAt(Point p) {
    const Point w = InWindow(p);
    RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(w.x), std::to_string(w.y)});
    std::this_thread::sleep_for(120ms);
    RunTool({"xdotool", "mousedown", "1"});
    std::this_thread::sleep_for(120ms);
    RunTool({"xdotool", "mouseup", "1"});
  }
  void Keep(const std::string& name) {
    const fs::path kept = fs::path(QT_GAME_EXECUTABLE).parent_path() / "screenshots" / name;
    fs::create_directories(kept.parent_path());
    EXPECT_TRUE(SavePng(shot_, kept.string())) << kept;
  }
  std::string Log() { return dir_.Read("game.log"); }

  fs::path user_;
  platform::Pixmap shot_;
};

TEST_F(DiaryEndToEndTest, TheFirstWinOfALevelRevealsItsPaintingInTheDiary) {
  const std::string levelText = ReadAll(fs::path(QT_GAME_DATA_FOLDER) / "MainGame/Levels/Level-1-1.ml");
  const std::vector<int> pos = Numbers(levelText, "Position"), size = Numbers(levelText, "Size");
  ASSERT_EQ(pos.size(), 2u);
  ASSERT_EQ(size.size(), 1u);
  const int tile = levels::kTilePixels[size[0]];
  auto cell = [&](int r, int c) {
    return Point{pos[0] + levels::kGroupGap * (c / 5 + 1) + c * tile + tile / 2,
                 pos[1] + levels::kGroupGap * (r / 5 + 1) + r * tile + tile / 2};
  };

  ASSERT_NO_FATAL_FAILURE(StartGame(QT_GAME_EXECUTABLE, "1920x1080x24"));
  ASSERT_TRUE(Until([this] { return TitleShows(); }, 120s, [this] { ClickAt(kNowhere); })) << Log();
  std::this_thread::sleep_for(1200ms);
  ClickAt(kTitlePlay);
  ASSERT_TRUE(Until([this] { return Green(kContinueLeft) && !Green(kTitlePlay); })) << "no continue question";
  ClickAt(kContinue);
  ASSERT_TRUE(Until([&] { return Orange(kMenuButtonLeft) && Light(cell(0, 0)); }, 40s)) << Log();
  std::this_thread::sleep_for(1500ms);  // the board's build-up

  std::vector<Point> solution;
  for (int r = 0;; ++r) {
    const std::vector<int> row = Numbers(levelText, "Row" + std::to_string(r));
    if (row.empty()) break;
    for (size_t c = 0; c < row.size(); ++c)
      if (row[c] != 0) solution.push_back(cell(r, static_cast<int>(c)));
  }
  // A click a slow frame missed leaves its cell covered (light): a player clicks it again.
  for (int sweep = 0; sweep < 4 && !Green(kSummaryPlayLeft); ++sweep) {
    for (const Point& p : solution) {
      Look();
      if (!Light(p)) continue;
      ClickAt(p);
      Until([&] { return !Light(p); }, 3s);
      std::this_thread::sleep_for(120ms);
    }
    std::this_thread::sleep_for(600ms);
    Look();
  }
  ASSERT_TRUE(Until([this] { return Green(kSummaryPlayLeft); }, 30s)) << "no summary; the game printed:\n" << Log();
  std::this_thread::sleep_for(1200ms);
  ClickAt(kSummaryPlay);

  // The diary opens on the first scene with the new picture still grey.
  ASSERT_TRUE(Until([this] { return DiaryShows(); }, 30s)) << "no diary after the first win; the game printed:\n" << Log();
  EXPECT_FALSE(Red(kHeartMiddle)) << "the new picture is in colour before its reveal";
  // During the reveal: some tiles in flight, the picture filling in.
  std::this_thread::sleep_for(1500ms);
  Look();
  Keep("diary-reveal-during.png");
  // After it: every cell of the heart has landed in colour (the painting's picture is 5 x 5 at
  // 36 pixels a cell, centred on its place).
  auto allLanded = [&] {
    for (int r = 0;; ++r) {
      const std::vector<int> row = Numbers(levelText, "Row" + std::to_string(r));
      if (row.empty()) return true;
      for (size_t c = 0; c < row.size(); ++c)
        if (row[c] != 0 && !Red({kHeartMiddle.x - 90 + static_cast<int>(c) * 36 + 18, kHeartMiddle.y - 90 + r * 36 + 18}))
          return false;
    }
  };
  EXPECT_TRUE(Until(allLanded, 15s)) << "the painting did not turn to colour";
  Keep("diary-reveal-after.png");
  RunTool({"xdotool", "keydown", "Alt_L"});
  std::this_thread::sleep_for(80ms);
  RunTool({"xdotool", "keydown", "F4"});
  std::this_thread::sleep_for(80ms);
  RunTool({"xdotool", "keyup", "F4"});
  RunTool({"xdotool", "keyup", "Alt_L"});
  ASSERT_EQ(WaitForGame(15000ms), 0) << Log();
  // Won once with its three stars, and the diary is where the player comes back to.
  const std::string saved = ReadAll(user_ / "68-73-65.Profile");
  EXPECT_NE(saved.find("Level = \"1 1 3 "), std::string::npos) << saved;
  EXPECT_NE(saved.find("Screen = \"Diary\""), std::string::npos) << saved;
}

}  // namespace
