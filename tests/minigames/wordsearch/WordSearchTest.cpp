// Word search with fixed seeds over the real screen and frame steps: placed words read along
// their direction over many seeds and start up to the last row and column they fit, crossing words
// both findable, the drag table, the letter's square under the pointer, every word placed when it
// fits, the word file's reading, no win on an empty list, and a whole game won by dragging.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "tests/minigames/MiniFixture.h"

namespace {

using minitest::MiniFixture;

class WordSearchTest : public MiniFixture {
protected:
  void SetUp() override {
    MiniFixture::SetUp();
    MakeAll();
    GivePlayer(0);
    CurrentProfile->MiniGamesTutorialQuestion[kMiniWordSearch] = 1;
  }
  void Start() {
    ChangeScreen(WordSearchScreen());
    SettleOn(WordSearchScreen());
  }
  TWordSearchGame& Game() { return *WordSearchScreen()->Game; }
  // The grid emptied and only these words known to the game, none placed yet.
  void OnlyWords(const std::vector<String>& words) {
    WordSearchAllWords().clear();
    for (const String& w : words) {
      Ref<TWSWord> word = New<TWSWord>();
      word->Init(w);
      WordSearchAllWords().push_back(word);
    }
    Game().FreeGame();
    Game().Tile.assign(kWSRows, {});
    for (int r = 0; r < kWSRows; ++r)
      for (int c = 0; c < kWSCols; ++c) {
        Ref<TWSChar> ch = New<TWSChar>();
        ch->r = r;
        ch->c = c;
        Game().Tile[static_cast<size_t>(r)].push_back(ch);
      }
  }
  Ref<TWSWord> Word(int i) { return WordSearchAllWords()[static_cast<size_t>(i)]; }
  void Place(int i, int r, int c, int d) {
    ASSERT_TRUE(Game().PutWord(Word(i), r, c, d));
    Game().CurrWordsList.push_back(Word(i));
  }
  std::pair<int, int> Centre(int r, int c) {
    return {Game().GridX() + c * kWSCell + kWSCell / 2, Game().GridY() + r * kWSCell + kWSCell / 2};
  }
  // A drag through the pointer: pressed on one cell, moved, released on the other (or at a point).
  void Drag(std::pair<int, int> from, std::pair<int, int> to) {
    Frame(from.first, from.second);
    Frame(from.first, from.second, true, 1);
    Frame((from.first + to.first) / 2, (from.second + to.second) / 2, true);
    Frame(to.first, to.second, true);
    Frame(to.first, to.second, false);
    Frames(2);
  }
  void DragCells(int r1, int c1, int r2, int c2) { Drag(Centre(r1, c1), Centre(r2, c2)); }
};

// The word's letters read from its start along its direction.
bool ReadsAlong(TWordSearchGame& g, const Ref<TWSWord>& w) {
  for (int d = 0; d < 3; ++d)
    for (int r = 0; r < kWSRows; ++r)
      for (int c = 0; c < kWSCols; ++c) {
        bool all = true;
        for (int i = 0; i < w->GetSize() && all; ++i) {
          const Ref<TWSChar> ch = g.At(r + i * (d == 0 ? 0 : 1), c + i * (d == 1 ? 0 : 1));
          all = ch && ch->Char == w->Arr[static_cast<size_t>(i)];
        }
        if (all) return true;
      }
  return false;
}

TEST_F(WordSearchTest, TheShippedListIsReadAndEveryPlacedWordReadsAlongItsLineOverManySeeds) {
  Start();
  ASSERT_GE(WordSearchAllWords().size(), 38u);
  for (int seed = 1; seed <= 40; ++seed) {
    platform::SeedRnd(seed);
    Game().OnPrepare();
    EXPECT_GE(Game().CurrWordsList.size(), 30u) << seed;
    for (const Ref<TWSWord>& w : Game().CurrWordsList) EXPECT_TRUE(ReadsAlong(Game(), w)) << seed << " " << platform::ToUtf8(w->Text);
    for (int r = 0; r < kWSRows; ++r)
      for (int c = 0; c < kWSCols; ++c) {
        const int ch = Game().At(r, c)->Char;
        EXPECT_TRUE(ch >= 'A' && ch <= 'Z');
      }
  }
}

TEST_F(WordSearchTest, EveryWordIsPlacedWhenTheyFit) {
  Start();
  OnlyWords({u"LOOM", u"WARP", u"WEFT", u"SILK", u"WOOL"});
  platform::SeedRnd(3);
  Game().RandomizeWords();
  EXPECT_EQ(Game().CurrWordsList.size(), 5u);
  EXPECT_TRUE(WordSearchPool().empty());
}

TEST_F(WordSearchTest, CrossingWordsShareTheirLetterAndAreBothFound) {
  Start();
  OnlyWords({u"LOOM", u"WOOL"});
  Place(0, 2, 5, 0);  // LOOM right from (2, 5)
  Place(1, 0, 6, 1);  // WOOL down from (0, 6) through the O at (2, 6)
  EXPECT_EQ(Game().At(2, 6)->Char, 'O');
  // A word that would overwrite another letter is refused.
  EXPECT_FALSE(Game().PutWord(Word(1), 2, 7, 1));
  DragCells(2, 5, 2, 8);
  DragCells(3, 6, 0, 6);  // from the last letter back to the first
  EXPECT_TRUE(Word(0)->isCrossed());
  EXPECT_TRUE(Word(1)->isCrossed());
  EXPECT_EQ(Game().Lines.size(), 2u);
}

TEST_F(WordSearchTest, TheDragTable) {
  Start();
  struct Case {
    const char* name;
    int r1, c1, r2, c2;
    bool found;
    int word = 0;  // the word the drag is on
  };
  // SILK down-right from (4, 4), WOOL right from (10, 2), and SILK's letters once more running
  // down-left from (4, 14), where no word can lie.
  for (const Case& k : {Case{"forward down-right", 4, 4, 7, 7, true}, Case{"reversed", 7, 7, 4, 4, true},
                        Case{"down-left", 4, 14, 7, 11, false}, Case{"up-right", 7, 11, 4, 14, false},
                        Case{"one cell", 10, 2, 10, 2, false}, Case{"not a straight line", 10, 2, 11, 5, false},
                        Case{"short of the end", 10, 2, 10, 4, false}, Case{"along its row", 10, 2, 10, 5, true, 1},
                        Case{"back along its row", 10, 5, 10, 2, true, 1}}) {
    SCOPED_TRACE(k.name);
    OnlyWords({u"SILK", u"WOOL"});
    Place(0, 4, 4, 2);
    Place(1, 10, 2, 0);
    for (int i = 0; i < 4; ++i) Game().At(4 + i, 14 - i)->SetChar(u"SILK"[i]);
    DragCells(k.r1, k.c1, k.r2, k.c2);
    EXPECT_EQ(Word(k.word)->isCrossed() != 0, k.found);
    EXPECT_FALSE(Word(1 - k.word)->isCrossed());
    EXPECT_EQ(Game().Lines.size(), k.found ? 1u : 0u);
  }
}

// A letter takes the pointer over the square of 40 pixels one in from its cell's corner, edges
// included: the pixel lines between the cells belong to none.
TEST_F(WordSearchTest, ALetterIsUnderThePointerOnlyInsideItsOwnSquare) {
  Start();
  struct Case {
    const char* where;
    int dx, dy;  // from the top-left of cell (5, 5)
    bool over;
  };
  const Case cases[] = {{"one pixel in", 1, 1, true},
                        {"its far corner", 41, 41, true},
                        {"the cell's corner", 0, 20, false},
                        {"past its right edge", 42, 20, false},
                        {"past its lower edge", 20, 42, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    Frame(Game().GridX() + 5 * kWSCell + k.dx, Game().GridY() + 5 * kWSCell + k.dy);
    EXPECT_EQ(Game().Hover.Get(), k.over ? Game().At(5, 5).Get() : nullptr);
  }
}

// A word starts anywhere it fits along its way, to the last row and column it fits, over many seeds.
TEST_F(WordSearchTest, AWordStartsWhereverItFitsUpToTheLastRowAndColumn) {
  Start();
  OnlyWords({u"LOOM"});
  // Per way (right, down, down-right) the largest start row and column seen.
  std::array<std::pair<int, int>, 3> last{};
  last.fill({-1, -1});
  for (int64_t k = 1; k <= 600; ++k) {
    platform::SeedRnd(static_cast<int32_t>(k * 1431655 % 2147483647));
    for (auto& row : Game().Tile)
      for (const Ref<TWSChar>& ch : row) ch->Char = 0;
    Game().RandomizeWords();
    ASSERT_EQ(Game().CurrWordsList.size(), 1u);
    // The first letter row by row is the start; the cell after it tells the way.
    int r = -1, c = -1;
    for (int i = 0; i < kWSRows && r < 0; ++i)
      for (int j = 0; j < kWSCols && r < 0; ++j)
        if (Game().At(i, j)->Char) r = i, c = j;
    ASSERT_GE(r, 0);
    const Ref<TWSChar> right = Game().At(r, c + 1), down = Game().At(r + 1, c);
    const size_t way = right && right->Char == 'O' ? 0 : down && down->Char == 'O' ? 1 : 2;
    last[way] = {std::max(last[way].first, r), std::max(last[way].second, c)};
  }
  EXPECT_EQ(last[0], std::pair(kWSRows - 1, kWSCols - 4)) << "right";
  EXPECT_EQ(last[1], std::pair(kWSRows - 4, kWSCols - 1)) << "down";
  EXPECT_EQ(last[2], std::pair(kWSRows - 4, kWSCols - 4)) << "down-right";
}

TEST_F(WordSearchTest, AFoundWordDraggedAgainAndAReleaseOutsideDoNothing) {
  Start();
  OnlyWords({u"WOOL", u"WARP"});
  Place(0, 0, 0, 0);
  Place(1, 5, 0, 0);
  DragCells(0, 0, 0, 3);
  ASSERT_TRUE(Word(0)->isCrossed());
  DragCells(0, 0, 0, 3);
  EXPECT_EQ(Game().Lines.size(), 1u);
  // Released off the grid: the drag ends and nothing is checked.
  Drag(Centre(5, 0), {1900, 1060});
  EXPECT_FALSE(Word(1)->isCrossed());
  EXPECT_FALSE(Game().Holded);
  EXPECT_FALSE(Open(MiniSummaryPopUp()));
}

TEST_F(WordSearchTest, TheWordFileKeepsPlainWordsThatFit) {
  const std::vector<String> words =
      ParseWordSearchWords(u"  loom \r\n\nWarp\n\x01Silk\x02\nCAF\u00C3\u0089\nTHISWORDISFARTOOLONG\n"
                           u"EIGHTEENLETTERSXYZ\nWE FT\nNINETEENLETTERSWXYZ\nzebra\nAT@\nZ[\n");
  EXPECT_EQ(words, (std::vector<String>{u"LOOM", u"WARP", u"SILK", u"EIGHTEENLETTERSXYZ", u"ZEBRA"}));
  EXPECT_TRUE(ParseWordSearchWords(u"").empty());
}

TEST_F(WordSearchTest, AnEmptyListIsNoWinAndPaysNothing) {
  dir_.Write("Local/en/txt/Mini_WordSearch_Words.txt", "\n\n");
  WordSearchAllWords().clear();
  Game().OnSetup();
  Start();
  EXPECT_TRUE(Game().CurrWordsList.empty());
  Frames(120);
  EXPECT_FALSE(Open(MiniSummaryPopUp()));
  EXPECT_EQ(CurrentProfile->Gold, 0);
}

// A list that gives no word is named when it is read; a list with words gives no such warning
// when the game is entered, whatever order the screen and its board prepare in.
TEST_F(WordSearchTest, AListWithoutWordsIsNamedAndOneWithWordsIsNot) {
  const auto warned = [](const std::string& part) {
    for (const ReportLine& line : RecentReports())
      if (line.kind == ReportKind::Warning && platform::ToUtf8(line.text).find(part) != std::string::npos) return true;
    return false;
  };
  dir_.Write("Local/en/txt/Mini_WordSearch_Words.txt", "caf\xc3\xa9\n12\n");
  platform::ForgetFolderCache();
  WordSearchAllWords().clear();
  ClearRecentReports();
  Game().OnSetup();
  EXPECT_TRUE(warned("Mini_WordSearch_Words.txt")) << "no warning names the list";

  dir_.Write("Local/en/txt/Mini_WordSearch_Words.txt", "LOOM\nWARP\n");
  platform::ForgetFolderCache();
  WordSearchAllWords().clear();
  Game().OnSetup();
  ClearRecentReports();
  Start();
  EXPECT_FALSE(Game().CurrWordsList.empty());
  EXPECT_TRUE(RecentReports().empty());
}

TEST_F(WordSearchTest, AWholeGameIsWonByDraggingAndPaysThreeHundred) {
  platform::SeedRnd(17);
  Start();
  ASSERT_FALSE(Game().CurrWordsList.empty());
  // Find each word's place in the grid and drag over it, last letter first for every other word.
  int k = 0;
  for (const Ref<TWSWord>& w : std::vector<Ref<TWSWord>>(Game().CurrWordsList)) {
    bool done = false;
    for (int d = 0; d < 3 && !done; ++d)
      for (int r = 0; r < kWSRows && !done; ++r)
        for (int c = 0; c < kWSCols && !done; ++c) {
          const int dr = d == 0 ? 0 : 1, dc = d == 1 ? 0 : 1, n = w->GetSize() - 1;
          bool all = true;
          for (int i = 0; i <= n && all; ++i) {
            const Ref<TWSChar> ch = Game().At(r + i * dr, c + i * dc);
            all = ch && ch->Char == w->Arr[static_cast<size_t>(i)];
          }
          if (!all) continue;
          if (k++ % 2)
            DragCells(r + n * dr, c + n * dc, r, c);
          else
            DragCells(r, c, r + n * dr, c + n * dc);
          done = true;
        }
    EXPECT_TRUE(w->isCrossed()) << platform::ToUtf8(w->Text);
  }
  Frames(60);
  EXPECT_TRUE(Open(MiniSummaryPopUp()));
  Frames(100);
  EXPECT_EQ(CurrentProfile->Gold, 300);
}

TEST_F(WordSearchTest, EachGameSetsItsOwnRewardInTheSummary) {
  // One summary after the other: no game's reward is left over for the next.
  struct Case {
    Ref<TMiniGameBase> screen;
    const char16_t* name;
    int cash;
  };
  for (const Case& k : {Case{MineSweeperScreen(), u"Minesweeper", 500}, Case{WordSearchScreen(), u"WordSearch", 300},
                        Case{nullptr, u"Puzzles", 0}, Case{MineSweeperScreen(), u"Minesweeper", 500}}) {
    MiniSummaryPopUp()->SetMiniGame(k.screen, k.name);
    EXPECT_EQ(MiniSummaryPopUp()->AddCash, k.cash) << platform::ToUtf8(k.name);
  }
}

TEST_F(WordSearchTest, ThirtyEightWordsAreHiddenWhenTheListHasMore) {
  Start();
  // Short words always find room: exactly 38 of the 45 are hidden, the rest stay in the pool.
  std::vector<String> words;
  for (char16_t a = u'A'; a < u'A' + 15; ++a)
    for (const char16_t* tail : {u"XE", u"YO", u"ZU"}) words.push_back(String(1, a) + tail);
  OnlyWords(words);
  platform::SeedRnd(5);
  Game().RandomizeWords();
  EXPECT_EQ(Game().CurrWordsList.size(), 38u);
  EXPECT_EQ(WordSearchPool().size(), 7u);
  // The shipped list, over several seeds, hides as many.
  WordSearchAllWords().clear();
  Game().OnSetup();
  ASSERT_GE(WordSearchAllWords().size(), 38u);
  for (int seed = 1; seed <= 10; ++seed) {
    platform::SeedRnd(seed);
    Game().OnPrepare();
    EXPECT_EQ(Game().CurrWordsList.size(), 38u) << seed;
  }
}

TEST_F(WordSearchTest, TheLettersAroundTheWordsRunFromAToZ) {
  Start();
  OnlyWords({u"LOOM"});
  platform::SeedRnd(9);
  Game().RandomizeWords();
  Game().RandomizeTheRest();
  std::set<int> letters;
  for (int r = 0; r < kWSRows; ++r)
    for (int c = 0; c < kWSCols; ++c) letters.insert(Game().At(r, c)->Char);
  EXPECT_EQ(letters.size(), 26u);
  EXPECT_EQ(*letters.begin(), 'A');
  EXPECT_EQ(*letters.rbegin(), 'Z');
}

}  // namespace
