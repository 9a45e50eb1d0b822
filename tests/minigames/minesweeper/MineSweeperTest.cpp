// Minesweeper on known layouts over the real screen and frame steps: the tile under the pointer,
// the count's picture from one to eight, a numbered tile alone, a corner flood with its border,
// the loss on a (flagged) mine, the win table, the flag count and the flood taking its flags off;
// and a whole random game won through the pointer.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/minigames/MiniFixture.h"

namespace {

using minitest::MiniFixture;
using Cells = std::vector<std::pair<int, int>>;

class MineSweeperTest : public MiniFixture {
protected:
  void SetUp() override {
    MiniFixture::SetUp();
    for (int k = 1; k <= 8; ++k)
      dir_.Write("MainGame/DurezezData/Set-0-Num-1-" + std::to_string(k) + ".png", mediatest::Bmp(8, 8));
    MakeAll();
    GivePlayer(0);
    CurrentProfile->MiniGamesTutorialQuestion[kMiniMines] = 1;
    ChangeScreen(MineSweeperScreen());
    SettleOn(MineSweeperScreen());
  }
  TMineSweeperGame& Game() { return *MineSweeperScreen()->Game; }
  TMSTile& T(int r, int c) { return *Game().At(r, c); }
  // Inside the tile, a little in from its top-left corner (the stand-in pictures are small).
  std::pair<int, int> Where(int r, int c) { return {T(r, c).x + 3, T(r, c).y + 3}; }
  void LeftClick(int r, int c) {
    const auto [x, y] = Where(r, c);
    ClickAt(x, y);
  }
  void RightClick(int r, int c) {
    const auto [x, y] = Where(r, c);
    Frame(x, y);
    // One frame with a press of the right button, the rest as Frame runs it.
    now_ += 17;
    AppTime();
    testsupport::SetPointer(x, y, false);
    Mouse::hit[2] = 1;
    MainLoop::Update();
    Mouse::hit[2] = 0;
    {
      platform::DrawRecorder rec;
      MainLoop::Draw();
    }
    MainLoop::Interface();
    Frames(2);
  }
  int Uncovered() {
    int n = 0;
    for (int r = 0; r < Game().Rows; ++r)
      for (int c = 0; c < Game().Cols; ++c) n += T(r, c).isUncovered;
    return n;
  }
  void UncoverAllSafe() {
    for (int r = 0; r < Game().Rows; ++r)
      for (int c = 0; c < Game().Cols; ++c)
        if (!T(r, c).isMine) T(r, c).isUncovered = 1;
  }
};

TEST_F(MineSweeperTest, ANewFieldHasItsMinesAndCountsThem) {
  EXPECT_TRUE(Game().isGameActive);
  int mines = 0;
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 15; ++c) {
      mines += T(r, c).isMine;
      if (T(r, c).isMine) {
        EXPECT_EQ(T(r, c).Counter, 0);
        continue;
      }
      int around = 0;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) around += Game().isMineAt(r + dr, c + dc);
      EXPECT_EQ(T(r, c).Counter, around);
    }
  EXPECT_EQ(mines, 36);
  EXPECT_EQ(Game().isMineAt(-1, 0), 0);
  EXPECT_EQ(Game().isMineAt(0, 15), 0);
}

// A tile takes the pointer over its picture from its top-left corner, edges included; on the edge
// it shares with the next tile the later tile row by row is the one under the pointer.
TEST_F(MineSweeperTest, TheTileUnderThePointerIsTheLastWhosePictureHoldsIt) {
  // The covered tile at the shipped size, which is the tiles' spacing.
  dir_.Write("Mini_Mines/Tile-48.png", mediatest::Bmp(48, 48));
  MineSweeperImages& images = GetMineSweeperImages();
  images.Covered = LoadAppImage(BaseDir + u"Mini_Mines/Tile-48.png");
  ASSERT_TRUE(images.Covered);
  SetAppImageHandle(images.Covered, 0, 0);
  Game().NewGameWithMines({{0, 0}});
  Frames(2);
  struct Case {
    const char* where;
    int dx, dy;  // from the top-left of tile (5, 5)
    int r, c;
  };
  const Case cases[] = {{"its top-left corner", 0, 0, 5, 5},
                        {"its last pixel inside", 47, 47, 5, 5},
                        {"the edge it shares with the tile to the right", 48, 10, 5, 6},
                        {"the edge it shares with the tile below", 10, 48, 6, 5},
                        {"a pixel before its top-left corner", -1, -1, 4, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    Frame(T(5, 5).x + k.dx, T(5, 5).y + k.dy);
    EXPECT_EQ(Game().Over.Get(), Game().At(k.r, k.c).Get());
  }
}

// An uncovered tile shows the picture of its count, from one to eight.
TEST_F(MineSweeperTest, AnUncoveredTileShowsTheNumberOfItsCount) {
  // Eight mines round (5, 5); one beside (0, 1).
  Game().NewGameWithMines({{0, 0}, {4, 4}, {4, 5}, {4, 6}, {5, 4}, {5, 6}, {6, 4}, {6, 5}, {6, 6}});
  Frames(2);
  const MineSweeperImages& images = GetMineSweeperImages();
  ASSERT_EQ(images.Numbers.size(), 8u);
  struct Case {
    int r, c, count;
  };
  for (const Case& k : {Case{0, 1, 1}, Case{5, 5, 8}, Case{2, 2, 0}}) {
    SCOPED_TRACE(k.count);
    TMSTile& t = T(k.r, k.c);
    ASSERT_EQ(t.Counter, k.count);
    t.isUncovered = 1;
    platform::DrawRecorder rec;
    t.Draw();
    std::vector<int> shown;
    for (const platform::DrawCall& call : rec.Calls())
      for (size_t n = 0; n < images.Numbers.size(); ++n)
        if (call.image && images.Numbers[n] && call.image == images.Numbers[n]->Texture->Img)
          shown.push_back(static_cast<int>(n) + 1);
    EXPECT_EQ(shown, k.count ? std::vector<int>{k.count} : std::vector<int>{});
  }
}

TEST_F(MineSweeperTest, ANumberedTileUncoversAlone) {
  Game().NewGameWithMines({{5, 5}});
  Frames(2);
  ASSERT_EQ(T(5, 6).Counter, 1);
  LeftClick(5, 6);
  EXPECT_EQ(Uncovered(), 1);
  EXPECT_TRUE(T(5, 6).isUncovered);
  EXPECT_EQ(Game().Moves, 1);
  EXPECT_EQ(MineSweeperScreen()->MovesLabel->CurrText, u"1");
}

TEST_F(MineSweeperTest, ACornerFloodUncoversItsZeroRegionAndTheNumberedBorder) {
  // A wall of mines down column 3 closes the corner region of columns 0 to 2.
  Cells wall;
  for (int r = 0; r < 15; ++r) wall.push_back({r, 3});
  Game().NewGameWithMines(wall);
  Frames(2);
  LeftClick(0, 0);
  std::set<std::pair<int, int>> open;
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 15; ++c)
      if (T(r, c).isUncovered) open.insert({r, c});
  std::set<std::pair<int, int>> expected;
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 3; ++c) expected.insert({r, c});
  EXPECT_EQ(open, expected);
  EXPECT_EQ(T(7, 2).Counter, 3);
  EXPECT_EQ(T(0, 2).Counter, 2);
  EXPECT_TRUE(Game().isGameActive);
}

TEST_F(MineSweeperTest, AFlaggedMineClickedLosesAndShowsEveryMine) {
  Game().NewGameWithMines({{2, 2}, {9, 9}});
  Frames(2);
  RightClick(2, 2);
  EXPECT_TRUE(T(2, 2).isFlaged);
  LeftClick(2, 2);
  EXPECT_TRUE(T(2, 2).isError);
  EXPECT_FALSE(Game().isGameActive);
  EXPECT_TRUE(T(9, 9).isUncovered);
  EXPECT_TRUE(Open(MiniLosePopUp()));
  EXPECT_EQ(MiniLosePopUp()->Source.Get(), MineSweeperScreen().Get());
  EXPECT_FALSE(Open(MiniSummaryPopUp()));
  // A frozen field takes no more clicks.
  const int moves = Game().Moves;
  Game().OnUpdate();
  EXPECT_EQ(Game().Moves, moves);
}

TEST_F(MineSweeperTest, TheWinTable) {
  struct Case {
    const char* name;
    bool flagMine;    // the one mine flagged
    bool flagSafe;    // a safe tile left flagged and covered
    bool wins;
  };
  for (const Case& k : {Case{"every safe tile open, the mine unflagged", false, false, false},
                        Case{"the mine flagged", true, false, true},
                        Case{"a flagged safe tile still covered", true, true, false}}) {
    SCOPED_TRACE(k.name);
    Game().NewGameWithMines({{7, 7}});
    UncoverAllSafe();
    if (k.flagSafe) {
      T(0, 0).isUncovered = 0;
      T(0, 0).isFlaged = 1;
    }
    if (k.flagMine) T(7, 7).isFlaged = 1;
    EXPECT_EQ(Game().isWon(), k.wins ? 1 : 0);
  }
}

TEST_F(MineSweeperTest, FlaggingTheLastMineWinsAndPaysFiveHundredOnce) {
  Game().NewGameWithMines({{7, 7}});
  UncoverAllSafe();
  Frames(5);
  EXPECT_FALSE(Open(MiniSummaryPopUp()));
  RightClick(7, 7);
  Frames(60);
  EXPECT_TRUE(Open(MiniSummaryPopUp()));
  EXPECT_FALSE(Game().isGameActive);
  Frames(100);
  EXPECT_EQ(CurrentProfile->Gold, 500);
}

// The end pop-ups open over the counts of the move that ended the game: the last flag of a win,
// the click on a mine of a loss.
TEST_F(MineSweeperTest, TheCountersShowTheLastMoveWhenTheEndOpens) {
  const TMiniMineSweeper& screen = *MineSweeperScreen();
  struct Case {
    const char* what;
    bool win;
  };
  for (const Case& c : {Case{"the last flag wins", true}, Case{"a mine loses", false}}) {
    SCOPED_TRACE(c.what);
    Game().NewGameWithMines({{0, 0}, {0, 2}, {5, 5}});
    UncoverAllSafe();
    Frames(2);  // the new tiles drawn where they lie
    RightClick(0, 0);
    RightClick(0, 2);
    const int moves = Game().Moves;
    if (c.win)
      RightClick(5, 5);
    else
      LeftClick(5, 5);
    ASSERT_TRUE(Open(c.win ? Ref<TAppPopUp>(MiniSummaryPopUp()) : Ref<TAppPopUp>(MiniLosePopUp())));
    EXPECT_EQ(screen.MinesLabel->CurrText, platform::IntToString(c.win ? 3 : 2));
    EXPECT_EQ(screen.MovesLabel->CurrText, platform::IntToString(c.win ? moves : moves + 1));
    MineSweeperScreen()->HideAllPopUps();
    ChangeScreen(MineSweeperScreen());
    SettleOn(MineSweeperScreen());
  }
}

TEST_F(MineSweeperTest, TheFlagCountCountsFlagsAndAFloodTakesItsFlagsOff) {
  Game().NewGameWithMines({{14, 14}});
  Frames(2);
  RightClick(0, 0);   // safe
  RightClick(14, 14); // the mine
  RightClick(3, 3);   // safe
  EXPECT_EQ(Game().MarkedMines, 3);
  EXPECT_EQ(MineSweeperScreen()->MinesLabel->CurrText, u"3");
  RightClick(3, 3);
  EXPECT_EQ(Game().MarkedMines, 2);
  // The flood from the far corner reaches the flagged (0, 0).
  LeftClick(0, 5);
  EXPECT_TRUE(T(0, 0).isUncovered);
  EXPECT_FALSE(T(0, 0).isFlaged);
  EXPECT_EQ(Game().MarkedMines, 1);
  // Only the flagged mine is covered: the game is won.
  Frames(60);
  EXPECT_TRUE(Open(MiniSummaryPopUp()));
}

TEST_F(MineSweeperTest, AFlaggedSafeTileClickedUncovers) {
  Game().NewGameWithMines({{5, 5}});
  Frames(2);
  RightClick(5, 4);
  LeftClick(5, 4);
  EXPECT_TRUE(T(5, 4).isUncovered);
  EXPECT_FALSE(T(5, 4).isFlaged);
  EXPECT_EQ(Uncovered(), 1);
}

TEST_F(MineSweeperTest, ARandomFieldIsWonThroughThePointer) {
  platform::SeedRnd(99);
  Game().OnPrepare();
  Frames(2);
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 15; ++c) {
      if (T(r, c).isUncovered) continue;
      if (T(r, c).isMine)
        RightClick(r, c);
      else
        LeftClick(r, c);
    }
  Frames(60);
  EXPECT_TRUE(Open(MiniSummaryPopUp()));
  EXPECT_FALSE(Open(MiniLosePopUp()));
  Frames(100);
  EXPECT_EQ(CurrentProfile->Gold, 500);
  EXPECT_EQ(Game().MarkedMines, 36);
}

TEST_F(MineSweeperTest, TheChooserStartsItByItsScreenName) {
  // A field played a little, then left for the title.
  Game().NewGameWithMines({{5, 5}});
  Frames(2);
  LeftClick(5, 6);
  ASSERT_EQ(Uncovered(), 1);
  SetScreen(title_);
  CurrentProfile->MiniGamesUnlocked[kMiniMines] = 1;
  ShowMiniGamesChooser();
  Frames(40);
  ClickOn(PickMiniGamesPopUp()->MiniButton[kMiniMines]);
  SettleOn(MineSweeperScreen());
  ASSERT_EQ(GetCurrentScreen().Get(), MineSweeperScreen().Get());
  // A fresh field, and Help opens the minesweeper's own page.
  EXPECT_TRUE(Game().isGameActive);
  EXPECT_EQ(Uncovered(), 0);
  int page = -1;
  GetMiniGamesSeams().ShowHelp = [&](int game) { page = game; };
  ClickOn(MineSweeperScreen()->ButtonHelp);
  EXPECT_EQ(page, kMiniMines);
}

TEST_F(MineSweeperTest, AnUncoveredTileTakesNoMoreClicksNorFlags) {
  Game().NewGameWithMines({{5, 5}});
  Frames(2);
  LeftClick(5, 6);
  ASSERT_TRUE(T(5, 6).isUncovered);
  ASSERT_EQ(Game().Moves, 1);
  LeftClick(5, 6);
  RightClick(5, 6);
  EXPECT_EQ(Game().Moves, 1);
  EXPECT_FALSE(T(5, 6).isFlaged);
  EXPECT_EQ(Game().MarkedMines, 0);
  EXPECT_EQ(MineSweeperScreen()->MinesLabel->CurrText, u"0");
  // Nor does it glow under the pointer.
  Frames(30);
  const auto [x, y] = Where(5, 6);
  for (int i = 0; i < 30; ++i) Frame(x, y);
  EXPECT_EQ(T(5, 6).Over, 0.0f);
  EXPECT_EQ(Uncovered(), 1);
}

TEST_F(MineSweeperTest, TheTimeLabelCountsThePlayedSeconds) {
  MineSweeperScreen()->PrepareTime();
  Frames(2);
  EXPECT_EQ(MineSweeperScreen()->TimeLabel->CurrText, u"00:00:00");
  for (int i = 0; i < 190; ++i) Frame();  // 3.2 s
  EXPECT_EQ(MineSweeperScreen()->TimeLabel->CurrText, u"00:00:03");
}

}  // namespace
