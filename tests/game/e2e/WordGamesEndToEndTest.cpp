// The real game under a virtual X server, played as a player who owns minesweeper and word search:
// minesweeper opened from the title's chooser, its mines shown with the developer's key D, every
// mine flagged with the right button and the rest uncovered until the summary pays 500; then word
// search opened and a word of its list found in the grid and dragged over. Screenshots of both
// games, their help pages and the summary are kept in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// Places in virtual (1920 x 1080) coordinates, where the screen files put them.
constexpr Point kWordSearchTile{960, 600};
constexpr Point kMinesTile{1340, 600};
constexpr Point kListPanel{1240, 740};  // the word list's paper, below its last line

// The field's tile (r, c) (top-left (640, 270), 48-pixel tiles): its centre, and a point of its
// ground beside where a number or mine is drawn.
Point TileCentre(int r, int c) { return {640 + c * 48 + 24, 270 + r * 48 + 24}; }
Point TileGround(int r, int c) { return {640 + c * 48 + 8, 270 + r * 48 + 38}; }

// The word search's grid: 18 rows of 24 letters, their middles 42 units apart.
constexpr int kGridRows = 18, kGridCols = 24;
Point Letter(int r, int c) { return {97 + c * 42, 257 + r * 42}; }

// Two placements of letters agree when each letter stands for one look and each look for one
// letter: `looks` of the cells, `word` the letters meant.
bool Agrees(const std::vector<int>& looks, const std::string& word, std::map<int, char>& byLook,
            std::map<char, int>& byLetter) {
  for (size_t k = 0; k < word.size(); ++k) {
    const auto look = byLook.find(looks[k]);
    const auto letter = byLetter.find(word[k]);
    if (look != byLook.end() && look->second != word[k]) return false;
    if (letter != byLetter.end() && letter->second != looks[k]) return false;
    byLook[looks[k]] = word[k];
    byLetter[word[k]] = looks[k];
  }
  return true;
}

class WordGamesEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    user_ = UserFolder();
    failedShot_ = "wordgames";
    rest_ = hold_ = 60ms;
    fs::remove_all(user_);
    fs::create_directories(user_);
    SavePlayer("80-105-112", "Pip",
               "\tGold = 0\n\tLevel = 1\n\tStage = 1\n\tMiniGames = \"0 0 0 0 1 1\"\n"
               "\tMiniGamesTutorialQuestion = \"1 1 1 1 1 1\"\n");
    exe_ = CopyOfTheGame(true).string();
  }

  // The field's covered ground, and a mine shown with D.
  bool Grass(Point p) const { return Is(p, [](Rgb c) { return c.g > c.r + 50 && c.g > c.b + 40; }); }
  bool Dark(Point p) const { return Is(p, [](Rgb c) { return c.r < 80 && c.g < 80 && c.b < 90; }); }

  // The letters of the grid as the eye tells them apart without reading them: cells whose ink
  // has the same shape get the same number.
  std::vector<std::vector<int>> LetterLooks() const {
    std::vector<std::vector<bool>> shapes;
    std::vector<std::vector<int>> looks(kGridRows, std::vector<int>(kGridCols, -1));
    for (int r = 0; r < kGridRows; ++r)
      for (int c = 0; c < kGridCols; ++c) {
        const Point m = Letter(r, c);
        std::vector<bool> ink;
        for (int dy = -14; dy <= 14; dy += 2)
          for (int dx = -12; dx <= 12; dx += 2)
            ink.push_back(Is({m.x + dx, m.y + dy}, [](Rgb k) { return k.r < 150 && k.g < 120; }));
        for (size_t s = 0; s < shapes.size() && looks[r][c] < 0; ++s) {
          int differ = 0;
          for (size_t k = 0; k < ink.size(); ++k) differ += ink[k] != shapes[s][k] ? 1 : 0;
          if (differ <= 6) looks[r][c] = static_cast<int>(s);
        }
        if (looks[r][c] < 0) {
          looks[r][c] = static_cast<int>(shapes.size());
          shapes.push_back(ink);
        }
      }
    return looks;
  }

  bool TitleShows() const { return Green(kTitlePlay) && !Cream(kChooserPanel); }
  bool ChooserShows() const { return Red(kChooserClose) && Cream(kChooserPanel); }
  bool MinesShow() const { return Grass(TileGround(0, 0)) || Cream(TileGround(0, 0)); }
  bool SummaryShows() const { return Cream(kMiniSummaryPanel) && Blue(kMiniSummaryMenu); }

  fs::path user_;
  std::string exe_;  // the game's copy
};

TEST_F(WordGamesEndToEndTest, MinesweeperIsClearedToItsSummaryAndAWordOfTheWordSearchIsFound) {
  ASSERT_NO_FATAL_FAILURE(StartGame(exe_, "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  Settle();
  ClickAt(kBonusGames);
  ASSERT_TRUE(Until([this] { return ChooserShows(); })) << "no chooser";
  Settle();
  ClickAt(kMinesTile);
  ASSERT_TRUE(Until([this] { return MinesShow() && !ChooserShows(); })) << "minesweeper did not open";
  Settle();
  EXPECT_TRUE(LookAtHelp("minesweeper")) << "no help page from the Help button";
  Settle();

  // The mines while D is held.
  RunTool({"xdotool", "keydown", "d"});
  std::vector<std::pair<int, int>> mines;
  Until([&] {
    mines.clear();
    for (int r = 0; r < 15; ++r)
      for (int c = 0; c < 15; ++c)
        if (Dark(TileCentre(r, c))) mines.push_back({r, c});
    return mines.size() == 36;
  }, 10s);
  RunTool({"xdotool", "keyup", "d"});
  ASSERT_EQ(mines.size(), 36u) << "the mines did not show with D held";
  for (const auto& [r, c] : mines) Press(TileCentre(r, c), "3");
  Settle();
  Keep("wordgames-mines-flagged.png");

  // The first covered tile that is no mine, clicked until none is left.
  auto isMine = [&](int r, int c) { return std::find(mines.begin(), mines.end(), std::pair{r, c}) != mines.end(); };
  bool kept = false;
  ASSERT_TRUE(PlayUntil([&] {
    if (SummaryShows()) return true;
    for (int r = 0; r < 15; ++r)
      for (int c = 0; c < 15; ++c)
        if (!isMine(r, c) && Grass(TileGround(r, c))) {
          ClickAt(TileCentre(r, c));
          Pause(120ms);
          if (!kept) {
            Look();
            Keep("wordgames-mines-play.png");
            kept = true;
          }
          return false;
        }
    return false;
  }, 100s)) << "no summary once the field was cleared";
  Settle();
  Keep("wordgames-mines-summary.png");
  ClickAt(kMiniSummaryMenu);
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "Menu did not lead back to the title";
  Settle();

  // Word search: its grid and list.
  ClickAt(kBonusGames);
  ASSERT_TRUE(Until([this] { return ChooserShows(); })) << "no chooser the second time";
  Settle();
  ClickAt(kWordSearchTile);
  ASSERT_TRUE(Until([this] { return Cream(kListPanel) && !ChooserShows(); })) << "word search did not open";
  Settle();
  EXPECT_TRUE(LookAtHelp("wordsearch")) << "no help page from the Help button";
  Settle();
  Keep("wordgames-wordsearch.png");
  // A word of the list found as a player finds one: a word with letters that come back (the
  // second L of QUILLMERE, say) is looked for where cells of the same look lie in the same
  // pattern, across, down or down to the right. A place is trusted when the other words' places
  // agree with the letters it reads into the cells.
  const std::vector<std::vector<int>> looks = LetterLooks();
  struct Place {
    std::string word;
    int r, c, dr, dc;
    std::vector<int> cells;  // the looks along it
  };
  std::vector<Place> places;
  std::istringstream list(ReadAll(fs::path(testsupport::DataFolder()) / "Local/en/txt/Mini_WordSearch_Words.txt"));
  for (std::string word; std::getline(list, word);) {
    while (!word.empty() && static_cast<unsigned char>(word.back()) < 33) word.pop_back();
    if (std::set<char>(word.begin(), word.end()).size() == word.size()) continue;  // no letter comes back
    const int n = static_cast<int>(word.size());
    for (const auto& [dr, dc] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}})
      for (int r = 0; r + dr * (n - 1) < kGridRows; ++r)
        for (int c = 0; c + dc * (n - 1) < kGridCols; ++c) {
          Place p{word, r, c, dr, dc, {}};
          for (int k = 0; k < n; ++k) p.cells.push_back(looks[r + dr * k][c + dc * k]);
          bool same = true;
          for (int i = 0; i < n && same; ++i)
            for (int j = 0; j < n && same; ++j) same = (word[i] == word[j]) == (p.cells[i] == p.cells[j]);
          if (same) places.push_back(p);
        }
  }
  // The places in the order of their support; when the drag over one is not taken (a chance
  // pattern of alike-looking letters, or a drag a busy machine lost), the next is tried, as a
  // player tries again.
  std::vector<std::pair<int, const Place*>> ranked;
  for (const Place& p : places) {
    std::map<int, char> byLook;
    std::map<char, int> byLetter;
    Agrees(p.cells, p.word, byLook, byLetter);
    std::set<std::string> supporters;
    for (const Place& q : places) {
      if (q.word == p.word) continue;
      std::map<int, char> l = byLook;
      std::map<char, int> m = byLetter;
      if (Agrees(q.cells, q.word, l, m)) supporters.insert(q.word);
    }
    ranked.push_back({static_cast<int>(supporters.size()), &p});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  ASSERT_FALSE(ranked.empty()) << "no word of the list lies in the grid as it looks";
  std::string tried;
  bool found = false;
  for (size_t k = 0; k < ranked.size() && k < 6 && !found; ++k) {
    const Place& p = *ranked[k].second;
    const int last = static_cast<int>(p.word.size()) - 1;
    const Point first = Letter(p.r, p.c);
    const Point end = Letter(p.r + p.dr * last, p.c + p.dc * last);
    // Between the word's first two letters: the paper, until a found word's line is drawn over it.
    const Point gap{(first.x + Letter(p.r + p.dr, p.c + p.dc).x) / 2, (first.y + Letter(p.r + p.dr, p.c + p.dc).y) / 2};
    Look();
    if (Red(gap)) continue;  // a found word's line lies there: not this one
    Drag(first, end, [this, k] {
      if (k > 0) return;
      Look(false);
      Keep("wordgames-wordsearch-drag.png");
    });
    found = Until([&] { return Red(gap); }, 5s);
    tried += " " + p.word + " at row " + std::to_string(p.r) + ", column " + std::to_string(p.c) + ";";
  }
  EXPECT_TRUE(found) << "no drag was taken as a found word:" << tried;
  Settle();
  Keep("wordgames-wordsearch-found.png");
  EXPECT_TRUE(Cream(kListPanel)) << "word search did not stay after a drag";

  Key("Alt_L+F4");
  ASSERT_GE(WaitForGame(30s), 0) << "the game did not end";
  const std::string saved = ReadAll(user_ / "80-105-112.Profile");
  EXPECT_NE(saved.find("Gold = 500"), std::string::npos) << saved;
}

}  // namespace
