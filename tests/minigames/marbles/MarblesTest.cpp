// Marbles with a fixed seed over the real screen: the routes (shortest, around marbles, none), the
// square of a cell the pointer picks in, the lines (five, five with three across, a cross, none),
// marbles that grow into a line, a removal that takes a second line without doubling a marble, the
// free-cell rule at the end, "next" taken only while the board is idle, and a whole game played
// through the pointer to its summary.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <set>
#include <utility>

#include "minigames/marbles/Marbles.h"
#include "platform/Input.h"
#include "support/BuildPaths.h"
#include "tests/minigames/MiniFixture.h"

namespace {

using minitest::MiniFixture;
using Cells = std::vector<std::pair<int, int>>;

// The fixture runs the real marbles screen on copied data. Helpers either set the board directly
// (Board, Put) or drive it through the pointer and frames, so a test can prepare an exact position
// and then let the game act on it. Board replaces only the marbles: the pick, the score, the
// matched count and the removal list carry over, and a test that plays several positions must
// reset or play out those it depends on.
class MarblesTest : public MiniFixture {
protected:
  void SetUp() override {
    MiniFixture::SetUp();
    RegisterMarblesClasses();
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(testsupport::SourceDir()) / "data" / "Mini_Balls";
    fs::copy(shipped, dir_.Path() / "Mini_Balls", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Each top-level SVG gets an 8 by 8 bitmap under the same stem with a .png ending. The loop
    // walks the shipped folder, not the copy, so the files it writes cannot disturb the iteration.
    for (const fs::directory_entry& e : fs::directory_iterator(shipped))
      if (e.path().extension() == ".svg") dir_.Write("Mini_Balls/" + e.path().stem().string() + ".png", mediatest::Bmp(8, 8));
    MakeAll();
    CreateMiniSuperKulki();
    MiniSuperKulkiScreen()->SetupNow();
    GivePlayer(0);
    CurrentProfile->MiniGamesTutorialQuestion[kMiniBalls] = 1;
    Enter();
  }
  void TearDown() override {
    if (MiniSuperKulkiScreen()) {
      MiniSuperKulkiScreen()->HideAllPopUps();
      if (MiniSuperKulkiScreen()->Game) MiniSuperKulkiScreen()->Game->FreeGame();
    }
    // The pop-up's link to the screen goes before the screen itself is dropped below, so no global
    // from this test refers to it in the next.
    if (MiniSummaryPopUp()) MiniSummaryPopUp()->Source = nullptr;
    MiniSuperKulkiScreen() = nullptr;
    KulkiImages() = {};
    MiniFixture::TearDown();
  }
  TSuperKulkiGame& Game() { return *MiniSuperKulkiScreen()->Game; }
  // Row and column must lie on the board: a negative index would turn into a huge one in the cast.
  Ref<TKulkiField> F(int r, int c) { return Game().Tile[static_cast<size_t>(r)][static_cast<size_t>(c)]; }

  // The board from ten rows of text: '.' empty, '0' to '4' a grown marble of that colour.
  void Board(const std::vector<std::string>& rows) {
    // Every cell is visited, so cells beyond the given text are emptied too: {"0"} leaves one
    // marble at (0, 0) and 99 free cells.
    for (int r = 0; r < kKulkiRows; ++r)
      for (int c = 0; c < kKulkiCols; ++c) {
        const Ref<TKulkiField> f = F(r, c);
        // The old marble is freed while the cell still points to it; clearing the pointer first
        // would lose it.
        if (f->Kulka) f->Kulka->Free();
        f->Kulka = nullptr;
        const char ch = r < static_cast<int>(rows.size()) && c < static_cast<int>(rows[static_cast<size_t>(r)].size())
                            ? rows[static_cast<size_t>(r)][static_cast<size_t>(c)]
                            : '.';
        if (ch >= '0' && ch <= '4') Put(r, c, ch - '0');
      }
  }
  // A marble with show 1 is full size at once; with 0 it starts from nothing and has to grow over
  // the frames. The cell should be empty, as nothing here frees a marble already on it.
  Ref<TKulka> Put(int r, int c, int colour, float show = 1) {
    Ref<TKulka> k = New<TKulka>();
    k->id = colour;
    k->ShowPer = show;
    k->ScaleX = k->ScaleY = show;
    F(r, c)->PutKulka(k);
    return k;
  }
  int Free() { return static_cast<int>(Game().CountFreeTiles().size()); }
  // The route leaves out the starting cell and ends with the target; an empty list means there is
  // no way.
  Cells Route(int fr, int fc, int tr, int tc) {
    Cells out;
    for (const Ref<TKulkiField>& f : Game().FindWay(F(fr, fc), F(tr, tc))) out.push_back({f->r, f->c});
    return out;
  }
  void PlayOutRemoval() {
    // The limit of 200 frames turns a removal that never finishes into a failed check instead of a
    // hang. With nothing being removed, no frame runs.
    for (int i = 0; i < 200 && !Game().DestroyingBalls.empty(); ++i) Frame();
  }
  void Enter() {
    ChangeScreen(MiniSuperKulkiScreen());
    SettleOn(MiniSuperKulkiScreen());
  }
};

TEST_F(MarblesTest, RoutesAreShortestGoAroundMarblesAndFailWhenWalledOff) {
  struct Case {
    const char* name;
    std::vector<std::string> board;
    int fr, fc, tr, tc;
    Cells route;
  };
  // Routes are compared cell by cell, so ties matter: (0, 0) to (1, 1) takes two steps either way,
  // and the one through (0, 1) is expected. Steps are never diagonal: in the last case marbles at
  // (0, 1) and (1, 0) seal the corner although (1, 1) is free.
  const std::vector<Case> cases = {
      {"straight", {"0"}, 0, 0, 0, 3, {{0, 1}, {0, 2}, {0, 3}}},
      {"next door", {"", "", "", "", "", "....."}, 5, 5, 5, 4, {{5, 4}}},
      {"first of equals goes right", {"0"}, 0, 0, 1, 1, {{0, 1}, {1, 1}}},
      {"around a wall",
       {"01", ".1", ".1"},
       0, 0, 0, 2,
       {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {0, 2}}},
      {"squeezed between marbles", {"0.1", "111"}, 0, 0, 0, 1, {{0, 1}}},
      {"beside marbles", {"..1", ".1.", "0"}, 2, 0, 0, 0, {{1, 0}, {0, 0}}},
      {"corner shut in", {".1", "1.", "...0"}, 2, 3, 0, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Board(k.board);
    // Boards that leave the start empty, such as "next door", get their marble here.
    if (!F(k.fr, k.fc)->Kulka) Put(k.fr, k.fc, 0);
    EXPECT_EQ(Route(k.fr, k.fc, k.tr, k.tc), k.route);
  }
}

TEST_F(MarblesTest, ANoRouteClickKeepsTheMarblePickedAndTheBoardAsItWas) {
  Board({".1", "1.", "...0"});
  const Ref<TKulka> m = F(2, 3)->Kulka;
  Game().ClickTile(F(2, 3));
  Game().ClickTile(F(0, 0));
  EXPECT_EQ(Game().Picked.Get(), m.Get());
  EXPECT_FALSE(Game().MovingKulka);
  EXPECT_EQ(F(2, 3)->Kulka.Get(), m.Get());
  // Three marbles on 100 cells leave 97 free, so the refused move brought no new ones.
  EXPECT_EQ(Free(), 97);
  // Another marble takes the pick.
  Game().ClickTile(F(0, 1));
  EXPECT_EQ(Game().Picked.Get(), F(0, 1)->Kulka.Get());
}

TEST_F(MarblesTest, LinesThroughTheArrivedMarbleScoreAndOnlyANoLineMoveBringsMarbles) {
  struct Case {
    const char* name;
    std::vector<std::string> board;
    int r, c;
    int removed, score, newMarbles;
  };
  // The score is the square of the marbles removed: 5 gives 25, 6 gives 36. The cross removes 5 +
  // 5 - 1 = 9 because its centre is shared, and scores 81. An arm of only three stays on the
  // board.
  const std::vector<Case> cases = {
      {"five in a row", {"00000"}, 0, 2, 5, 25, 0},
      {"six in a row", {"", "", "", "", "", "", "", "", "", "3333331"}, 9, 5, 6, 36, 0},
      {"five with three across", {"00000", "..0", "..0"}, 0, 2, 5, 25, 0},
      {"cross of five and five", {"", "", "..1", "..1", "11111", "..1", "..1"}, 4, 2, 9, 81, 0},
      {"four make no line", {"2222"}, 0, 0, 0, 0, 3},
      {"nor four in a column", {"2", "2", "2", "2"}, 3, 0, 0, 0, 3},
      {"five broken by a colour", {"22322"}, 0, 0, 0, 0, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The same game serves all the cases, and both totals would otherwise add up from one to the
    // next.
    Game().Score = Game().Matched = 0;
    Board(k.board);
    const int before = Free();
    Game().CheckMatch(k.r, k.c, 0);
    EXPECT_EQ(static_cast<int>(Game().DestroyingBalls.size()), k.removed);
    EXPECT_EQ(Game().Score, k.score);
    EXPECT_EQ(Game().Matched, k.removed);
    // Marbles being removed still hold their cells at this point. For five in a row the free count
    // stays at 95 here and reaches 100 only after the removal has played out.
    EXPECT_EQ(before - Free(), k.newMarbles);
    PlayOutRemoval();
    EXPECT_TRUE(Game().DestroyingBalls.empty());
    EXPECT_EQ(Free(), before + k.removed - k.newMarbles);
  }
}

// A cell takes the pointer over the square of its own size centred on it, edges included, not
// over the square that begins at its centre.
TEST_F(MarblesTest, APressPicksTheMarbleOfTheSquareCentredOnItsCell) {
  struct Case {
    const char* where;
    int dx, dy;  // from the middle of the marble's cell
    bool picked;
  };
  // The offsets tested at the limits are -43 and 42, both inside, which makes the square 86 pixels
  // across.
  const Case cases[] = {{"at the middle", 0, 0, true},
                        {"at the top-left corner", -43, -43, true},
                        {"at the bottom-right corner", 42, 42, true},
                        {"a pixel past the right edge", 43, 0, false},
                        {"a pixel past the top edge", 0, -44, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    Board({"", "", "", "", "", ".....1"});
    // Without this the pick from an earlier case would survive into the cases that expect none.
    Game().Picked = nullptr;
    const Ref<TKulkiField> f = F(5, 5);
    ClickAt(f->x + k.dx, f->y + k.dy);
    EXPECT_EQ(Game().Picked.Get(), k.picked ? f->Kulka.Get() : nullptr);
    EXPECT_FALSE(Game().MovingKulka);
  }
}

TEST_F(MarblesTest, AMarbleGrowingIntoALineRemovesIt) {
  Board({"", "", "", "", "", "", "", "", "", "4444"});
  // The fifth marble starts at size zero and the test never calls CheckMatch, so the match has to
  // come from the frames in which it grows.
  Put(9, 4, 4, 0);
  for (int i = 0; i < 60 && Game().Matched == 0; ++i) Frame();
  EXPECT_EQ(Game().Matched, 5);
  EXPECT_EQ(Game().Score, 25);
  PlayOutRemoval();
  EXPECT_EQ(Free(), 100);
}

TEST_F(MarblesTest, ALineMadeDuringARemovalJoinsItWithoutDoublingAMarble) {
  Board({"00000", "0", "0", "0"});
  Game().CheckMatch(0, 2, 0);
  ASSERT_EQ(Game().DestroyingBalls.size(), 5u);
  // One frame puts the removal under way without finishing it.
  Frame();
  // The column shares (0, 0) with the row still shrinking.
  Put(4, 0, 0, 1);
  Game().CheckMatch(4, 0, 1);
  // Collecting the addresses in a set exposes a marble listed twice: the set would then be smaller
  // than the list.
  std::set<const TKulka*> distinct;
  for (const Ref<TKulka>& k : Game().DestroyingBalls) distinct.insert(k.Get());
  EXPECT_EQ(Game().DestroyingBalls.size(), 9u);
  EXPECT_EQ(distinct.size(), 9u);
  // The shared marble counts for both lines, 5 + 5 = 10, although only nine marbles are removed.
  EXPECT_EQ(Game().Matched, 10);
  PlayOutRemoval();
  EXPECT_EQ(Free(), 100);
}

TEST_F(MarblesTest, ThreeFreeCellsTakeTheNextMarblesAndTwoEndTheGame) {
  // No two neighbours share a colour.
  std::vector<std::string> full;
  for (int r = 0; r < kKulkiRows; ++r) {
    std::string row;
    // A step right adds 1 to the colour and a step down adds 2, modulo the number of colours, so
    // no line can exist before the move.
    for (int c = 0; c < kKulkiCols; ++c) row += static_cast<char>('0' + (c + 2 * r) % kKulkiColours);
    full.push_back(row);
  }
  full[9].replace(7, 3, "...");
  Board(full);
  ASSERT_EQ(Free(), 3);
  Game().MoveMade();
  EXPECT_EQ(Free(), 0);
  EXPECT_FALSE(Open(MiniSummaryPopUp()));

  full[9][7] = '0';
  Board(full);
  // The total is set by hand to make the payout recognisable: one gold for each matched marble.
  Game().Matched = 7;
  Game().MoveMade();
  Frames(40);
  ASSERT_TRUE(Open(MiniSummaryPopUp()));
  EXPECT_EQ(MiniSummaryPopUp()->Cash->CurrText, u"+7");
  EXPECT_EQ(CurrentProfile->Gold, 7);
  EXPECT_EQ(Free(), 2);
}

TEST_F(MarblesTest, NextIsTakenOnlyWhileTheBoardIsIdle) {
  Board({"1"});
  Game().ClickTile(F(0, 0));
  Game().ClickTile(F(9, 9));
  ASSERT_TRUE(Game().MovingKulka);
  // Keeping the first waiting marble shows by identity that a refused press leaves the queue
  // alone.
  const Ref<TKulka> next0 = Game().NextKulki[0];
  Game().NextPressed();
  EXPECT_EQ(Game().NextKulki[0].Get(), next0.Get());
  EXPECT_EQ(Free(), 100);  // the travelling marble is on no cell
  for (int i = 0; i < 200 && Game().MovingKulka; ++i) Frame();
  ASSERT_TRUE(F(9, 9)->Kulka);
  EXPECT_EQ(Free(), 96);  // arrived without a line: three marbles came

  // Refused during a removal too.
  Board({"00000"});
  Game().CheckMatch(0, 0, 0);
  // Counted after the line is found but before its cells are freed, so this is 95; the accepted
  // press at the end takes three of 100 cells, leaving 97.
  const int before = Free();
  Game().NextPressed();
  EXPECT_EQ(Free(), before);
  PlayOutRemoval();
  Game().NextPressed();
  EXPECT_EQ(Free(), 97);
}

TEST_F(MarblesTest, HoldingDWithCheatsStopsNewMarbles) {
  GetMiniGamesSeams().CheatsOn = [] { return 1; };
  Board({"1"});
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_d;
  e.key.keysym.scancode = SDL_SCANCODE_D;
  // No release is sent until later, so D counts as held during the first MoveMade. The same event,
  // with its key unchanged, then serves as the release.
  platform::HandleEvent(e);
  Game().MoveMade();
  EXPECT_EQ(Free(), 99);
  e.type = SDL_KEYUP;
  platform::HandleEvent(e);
  Game().MoveMade();
  EXPECT_EQ(Free(), 96);
}

TEST_F(MarblesTest, AWholeGameThroughThePointerEndsInTheSummaryPayingTheMatches) {
  TSuperKulkiGame& g = Game();
  EXPECT_EQ(100 - Free(), kKulkiStart);
  // A move by the pointer: pick a marble, send it to a free cell it can reach.
  Ref<TKulkiField> from, to;
  for (const Ref<TKulkiField>& f : g.CountFreeTiles()) {
    for (auto& row : g.Tile)
      for (auto& m : row)
        if (m->Kulka && !from && !g.FindWay(m, f).empty()) {
          from = m;
          to = f;
        }
    if (from) break;
  }
  ASSERT_TRUE(from && to);
  const Ref<TKulka> marble = from->Kulka;
  ClickAt(from->x, from->y);
  EXPECT_EQ(g.Picked.Get(), marble.Get());
  ClickAt(to->x, to->y);
  for (int i = 0; i < 300 && g.MovingKulka; ++i) Frame();
  EXPECT_EQ(to->Kulka.Get(), marble.Get());
  // Then "next" until the board is full.
  const Ref<TUILightButton>& next = MiniSuperKulkiScreen()->ButtonNext;
  ASSERT_TRUE(next);
  // Three marbles a press would fill even an empty board in about 34 presses; the limit of 60
  // leaves room for lines that clear cells.
  for (int i = 0; i < 60 && !Open(MiniSummaryPopUp()); ++i) {
    // A press during a removal is refused, so the removal must finish first or the press is
    // wasted.
    PlayOutRemoval();
    ClickOn(next);
  }
  ASSERT_TRUE(Open(MiniSummaryPopUp()));
  EXPECT_LT(Free(), 3);
  EXPECT_EQ(CurrentProfile->Gold, g.Matched);
  EXPECT_EQ(MiniSuperKulkiScreen()->LabelScore->CurrText, platform::IntToString(g.Score));
  // Replay from the summary starts a fresh board.
  ClickOn(MiniSummaryPopUp()->ButtonReplay);
  SettleOn(MiniSuperKulkiScreen());
  EXPECT_EQ(100 - Free(), kKulkiStart);
  // The reference g was taken before the replay, so this relies on the game being reset in place
  // rather than replaced.
  EXPECT_EQ(g.Matched, 0);
}

TEST_F(MarblesTest, TheLabelsShowTheScoreAndTheMarblesMatched) {
  Board({"", "", "", "00000"});
  Game().CheckMatch(3, 2, 0);
  // The labels are read after two frames, so they need not change within CheckMatch itself.
  Frames(2);
  EXPECT_EQ(MiniSuperKulkiScreen()->LabelMatched->CurrText, u"5");
  EXPECT_EQ(MiniSuperKulkiScreen()->LabelScore->CurrText, u"25");
}

}  // namespace
