// Battleships with a fixed seed over the real screen and frame steps: random layouts legal over
// many seeds and the preset layout once a ship outlasts its time, the ring around a sunk ship, the
// computer's aim and its random shots, the cell hovered, the turn passing only once the third
// ball has faded, the win and the loss only once the crossing lines are drawn, whole games won and
// lost through the pointer; and the fleet placement: the grip, refused put-downs at ships and at
// each edge, turning, the random button and Ok copying the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>

#include "platform/Input.h"
#include "tests/minigames/MiniFixture.h"

namespace {

using minitest::MiniFixture;
using CellSet = std::set<std::pair<int, int>>;

// The preset layout, ship by ship in fleet order: start row, start column, upright.
constexpr int kPresetLayout[10][3] = {{0, 0, 1}, {2, 6, 1}, {0, 3, 0}, {0, 9, 1}, {4, 9, 1},
                                      {9, 1, 0}, {3, 3, 1}, {5, 3, 1}, {7, 1, 1}, {6, 6, 1}};

bool InPresetLayout(const std::vector<Ref<TBSShip>>& fleet) {
  for (size_t k = 0; k < fleet.size() && k < 10; ++k)
    if (fleet[k]->sr != kPresetLayout[k][0] || fleet[k]->sc != kPresetLayout[k][1] ||
        fleet[k]->isPionowo != kPresetLayout[k][2])
      return false;
  return fleet.size() == 10;
}

// Every ship placed on the board, on the board, on the cells it names, none touching another.
void ExpectLegal(const Ref<TBSPlayField>& board, const std::vector<Ref<TBSShip>>& fleet) {
  ASSERT_EQ(fleet.size(), kBSFleet.size());
  int cells = 0;
  for (int r = 0; r < kBSRows; ++r)
    for (int c = 0; c < kBSCols; ++c) {
      const Ref<TBSShip> ship = board->At(r, c)->Ship;
      if (!ship) continue;
      ++cells;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const Ref<TBSField> n = board->At(r + dr, c + dc);
          if (n && n->Ship) {
            EXPECT_EQ(n->Ship.Get(), ship.Get()) << "ships touch at " << r << "," << c;
          }
        }
    }
  EXPECT_EQ(cells, 20);
  for (const Ref<TBSShip>& ship : fleet) {
    EXPECT_TRUE(ship->isPlaced);
    for (const auto& [r, c] : ship->CellsFrom(ship->sr, ship->sc)) {
      ASSERT_TRUE(board->At(r, c)) << "off the board";
      EXPECT_EQ(board->At(r, c)->Ship.Get(), ship.Get());
    }
  }
}

CellSet Cells(const std::vector<Ref<TDim>>& list) {
  CellSet s;
  for (const Ref<TDim>& d : list) s.insert({static_cast<int>(d->x), static_cast<int>(d->y)});
  return s;
}

class BattleShipsTest : public MiniFixture {
protected:
  void SetUp() override {
    MiniFixture::SetUp();
    MakeAll();
    GivePlayer(0);
    CurrentProfile->MiniGamesTutorialQuestion[0] = 1;
  }
  TBattleShipGame& Game() { return *BattleShipsScreen()->Game; }
  TBSFieldEditor& Editor() { return *BattleShipsPutShipsPopUp()->ShipsEditor; }
  // The player's board in the preset layout.
  void PresetPlayerFleet() {
    TBattleShipGame& g = Game();
    g.Fields[1]->Clear();
    g.Ships[1].clear();
    for (int k = 0; k < kBSFleetCount; ++k) g.Ships[1].push_back(CreateShip(1, kBSFleet[static_cast<size_t>(k)], 1664, 0));
    g.SetPreRandom(1);
  }
  void Hit(int side, int r, int c) { Game().Fields[static_cast<size_t>(side)]->At(r, c)->Hit(); }
  // The middle of a cell of a board on the screen.
  std::pair<int, int> At(const Ref<TBSPlayField>& board, int r, int c) {
    const Ref<TBSField> f = board->At(r, c);
    return {platform::FloatToInt(f->GetMidX()), platform::FloatToInt(f->GetMidY())};
  }
  // Plays frames until the end shows or the limit passes; on the player's turn `aim` picks the
  // cell to shoot on the computer's board (row, column), one press per ball.
  void PlayOut(const std::function<std::pair<int, int>()>& aim, int limit) {
    for (int i = 0; i < limit && !Open(MiniSummaryPopUp()) && !Open(MiniLosePopUp()); ++i) {
      if (Game().State == TBattleShipGame::kPlayer && !BattleShipsScreen()->isAnyCannonBall() && Game().Moves > 0) {
        const auto [r, c] = aim();
        const auto [x, y] = At(Game().Fields[0], r, c);
        Frame(x, y, true, 1);
        Frame(x, y, false);
      } else {
        Frame();
      }
    }
  }
};

TEST_F(BattleShipsTest, RandomLayoutsAreLegalOverManySeeds) {
  for (int seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(seed);
    platform::SeedRnd(seed);
    Game().OnPrepare();
    ExpectLegal(Game().Fields[0], Game().Ships[0]);
    Editor().OnPrepare();
    ExpectLegal(Editor().PlayField, Editor().Ships);
  }
}

// Over many seeds every ship size starts, lying either way, on every cell from which it fits the
// board, in the computer's fleet and in the placement's suggestion alike.
TEST_F(BattleShipsTest, RandomLayoutsStartEachShipWhereverItFits) {
  struct Starts {
    std::set<std::tuple<int, int, int>> seen;  // size, upright, row and column packed
  };
  Starts game, editor;
  const auto note = [](Starts& s, const std::vector<Ref<TBSShip>>& fleet) {
    // A single cell lies neither way: its start alone is noted.
    for (const Ref<TBSShip>& ship : fleet)
      s.seen.insert({ship->Size, ship->Size == 1 ? 0 : ship->isPionowo, ship->sr * kBSCols + ship->sc});
  };
  // Seeds spread over the generator's range, as the wall clock gives them: small neighbouring
  // seeds all draw the same first number.
  for (int64_t k = 1; k <= 1500; ++k) {
    platform::SeedRnd(static_cast<int32_t>(k * 1431655 % 2147483647));
    Game().OnPrepare();
    note(game, Game().Ships[0]);
    Editor().OnPrepare();
    note(editor, Editor().Ships);
  }
  struct Row {
    int size, upright, lastRow, lastCol;
  };
  const Row rows[] = {{4, 1, 6, 9}, {4, 0, 9, 6}, {3, 1, 7, 9}, {3, 0, 9, 7},
                      {2, 1, 8, 9}, {2, 0, 9, 8}, {1, 0, 9, 9}};
  for (const auto& [what, starts] : {std::pair{"the computer's fleet", &game}, std::pair{"the suggestion", &editor}}) {
    SCOPED_TRACE(what);
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "size " << row.size << (row.upright ? " upright" : " flat"));
      int missing = 0, outside = 0;
      for (int r = 0; r < kBSRows; ++r)
        for (int c = 0; c < kBSCols; ++c) {
          const bool fits = r <= row.lastRow && c <= row.lastCol;
          const bool seen = starts->seen.count({row.size, row.upright, r * kBSCols + c}) > 0;
          if (fits && !seen) ++missing;
          if (!fits && seen) ++outside;
        }
      EXPECT_EQ(missing, 0) << "starts where the ship fits that never came";
      EXPECT_EQ(outside, 0) << "starts from which the ship leaves the board";
    }
  }
}

// A random layout gives a ship two seconds of tries (the placement's suggestion one second) and
// then lays the whole fleet in the preset layout: here the clock jumps once, right after a ship's
// first reading, and then stands, so only a jump past the limit cuts the tries off.
TEST_F(BattleShipsTest, AFleetWhoseShipOutlastsItsTimeLiesInThePresetLayout) {
  struct Case {
    int64_t jump;
    bool game, suggestion;  // in the preset layout
  };
  for (const Case& k :
       {Case{1000, false, false}, Case{1001, false, true}, Case{2000, false, true}, Case{2001, true, true}}) {
    SCOPED_TRACE(k.jump);
    for (const bool suggestion : {false, true}) {
      bool first = true;
      platform::SetMillisecsSource([&first, jump = k.jump, base = now_]() -> int64_t {
        const int64_t t = first ? base : base + jump;
        first = false;
        return t;
      });
      platform::SeedRnd(static_cast<int32_t>(k.jump));
      if (suggestion) {
        Editor().OnPrepare();
        EXPECT_EQ(InPresetLayout(Editor().Ships), k.suggestion) << "the suggestion";
        ExpectLegal(Editor().PlayField, Editor().Ships);
      } else {
        Game().OnPrepare();
        EXPECT_EQ(InPresetLayout(Game().Ships[0]), k.game) << "the computer's fleet";
        ExpectLegal(Game().Fields[0], Game().Ships[0]);
      }
    }
  }
  testsupport::ReplaceClock(now_);
}

TEST_F(BattleShipsTest, ASunkShipMarksItsRingAsShotOnItsBoardOnly) {
  PresetPlayerFleet();
  // The preset's third ship lies across (0, 3) to (0, 5).
  for (int c = 3; c <= 5; ++c) Hit(1, 0, c);
  Game().CleanDestroyedShips();
  CellSet shot;
  for (int r = 0; r < kBSRows; ++r)
    for (int c = 0; c < kBSCols; ++c) {
      if (Game().Fields[1]->At(r, c)->isHit) shot.insert({r, c});
      EXPECT_FALSE(Game().Fields[0]->At(r, c)->isHit);
    }
  CellSet ring;
  for (int r = 0; r <= 1; ++r)
    for (int c = 2; c <= 6; ++c) ring.insert({r, c});
  EXPECT_EQ(shot, ring);
  // Those cells are never offered to the computer.
  for (const auto& cell : Cells(Game().EnemyCandidates())) EXPECT_FALSE(ring.count(cell));
}

TEST_F(BattleShipsTest, TheComputerHuntsAroundItsHits) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> hits;
    CellSet expected;  // empty: every cell still good for fire
  };
  // The preset's first ship stands upright on (0, 0) to (3, 0), the second on (2, 6) to (4, 6)
  // a cell below the corner of the flat third on (0, 3) to (0, 5); the upright pairs lie on
  // (0, 9) and (4, 9); a single sits on (7, 1).
  const Case cases[] = {{"one hit", {{1, 0}}, {{0, 0}, {2, 0}, {1, 1}}},
                        {"two in a column", {{1, 0}, {2, 0}}, {{0, 0}, {3, 0}}},
                        {"two in a row", {{0, 3}, {0, 4}}, {{0, 2}, {0, 5}}},
                        {"one hit, a neighbour beside another ship", {{2, 6}}, {{3, 6}, {2, 5}, {2, 7}}},
                        {"the first damaged ship of the fleet, not the first hit",
                         {{2, 6}, {1, 0}},
                         {{0, 0}, {2, 0}, {1, 1}}},
                        {"a sunk ship before a damaged one", {{0, 9}, {1, 9}, {4, 9}}, {{3, 9}, {5, 9}, {4, 8}}},
                        {"a sunk single", {{7, 1}}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game().OnPrepare();
    PresetPlayerFleet();
    for (const auto& [r, col] : c.hits) Hit(1, r, col);
    Game().CleanDestroyedShips();
    const CellSet got = Cells(Game().EnemyCandidates());
    if (!c.expected.empty()) {
      EXPECT_EQ(got, c.expected);
      continue;
    }
    // Back to random shots: every cell but the single's ring of nine.
    EXPECT_EQ(got.size(), 91u);
    for (int r = 6; r <= 8; ++r)
      for (int col = 0; col <= 2; ++col) EXPECT_FALSE(got.count({r, col}));
  }
}

TEST_F(BattleShipsTest, WithNoCellLeftTheComputerPassesItsShot) {
  PresetPlayerFleet();
  for (int r = 0; r < kBSRows; ++r)
    for (int c = 0; c < kBSCols; ++c) Game().Fields[1]->At(r, c)->isHit = 1;
  Game().Moves = 3;
  Game().Enemy_MakeRandomMove();
  EXPECT_EQ(Game().Moves, 0);
  EXPECT_FALSE(BattleShipsScreen()->isAnyCannonBall());
}

// A random shot of the computer goes to a cell not yet shot that has no hit ship cell at a
// corner: a shot cell, a hit that found water and an untouched ship each decide alone.
TEST_F(BattleShipsTest, ARandomShotAvoidsTheCornersOfAHitShip) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> hits;
    int r, c;
    bool good;
  };
  // The preset's singles on (5, 3) and (7, 1) and its flat pair on (9, 1), no ring marked as shot.
  const Case cases[] = {{"untouched water", {}, 6, 2, true},
                        {"a shot cell", {{6, 2}}, 6, 2, false},
                        {"at the corner of a hit ship", {{7, 1}}, 6, 2, false},
                        {"at the corner of a miss", {{5, 1}}, 6, 2, true},
                        {"at the corners of ships not hit", {}, 8, 0, true},
                        {"beside a hit ship", {{7, 1}}, 7, 2, true},
                        {"on the edge, a hit ship at its corner", {{9, 1}}, 8, 0, false},
                        {"a corner of the board", {}, 9, 9, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PresetPlayerFleet();
    for (const auto& [r, c] : k.hits) Hit(1, r, c);
    EXPECT_EQ(Game().Fields[1]->isFieldGoodForFire(k.r, k.c), k.good ? 1 : 0);
  }
}

// The cell under the pointer on the player's turn is the first one row by row that is not shot:
// a cell's box takes its right and lower edge pixel, which is the next cell's first.
TEST_F(BattleShipsTest, TheHoveredCellIsTheFirstUnshotCellUnderThePointer) {
  StartBattle();
  TBattleShipGame& g = Game();
  g.State = TBattleShipGame::kPlayer;
  const Ref<TBSField> cell = g.Fields[0]->At(5, 5), right = g.Fields[0]->At(5, 6);
  struct Case {
    const char* what;
    int x, y;
    bool shot;  // (5, 5) shot
    Ref<TBSField> hovered;
  };
  const Case cases[] = {{"inside", cell->x + 30, cell->y + 30, false, cell},
                        {"on the edge both share", right->x, cell->y + 30, false, cell},
                        {"on the shared edge of a shot cell", right->x, cell->y + 30, true, right},
                        {"inside a shot cell", cell->x + 30, cell->y + 30, true, nullptr}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    cell->isHit = k.shot ? 1 : 0;
    g.Moves = 3;
    Frame(k.x, k.y);
    EXPECT_EQ(g.HoverField.Get(), k.hovered.Get());
    EXPECT_EQ(g.Moves, 3);
  }
}

TEST_F(BattleShipsTest, TheTurnPassesOnlyAfterTheThirdBallHasFaded) {
  StartBattle();
  TBattleShipGame& g = Game();
  g.State = TBattleShipGame::kPlayer;
  g.Moves = 3;
  for (int shot = 0; shot < 3; ++shot) {
    const auto [x, y] = At(g.Fields[0], 9, shot * 3);
    Frame(x, y, true, 1);
    Frame(x, y, false);
    EXPECT_EQ(g.Moves, 2 - shot);
    // A press while the ball flies is no shot.
    const auto [x2, y2] = At(g.Fields[0], 5, 5);
    Frame(x2, y2, true, 1);
    Frame(x2, y2, false);
    EXPECT_EQ(g.Moves, 2 - shot);
    int frames = 0;
    while (BattleShipsScreen()->isAnyCannonBall() && frames < 200) {
      EXPECT_EQ(g.State, TBattleShipGame::kPlayer);
      Frame();
      ++frames;
    }
    EXPECT_TRUE(g.Fields[0]->At(9, shot * 3)->isHit);
  }
  EXPECT_EQ(g.State, TBattleShipGame::kPlayer);
  Frame();
  EXPECT_EQ(g.State, TBattleShipGame::kEnemy);
  EXPECT_EQ(g.Moves, 3);
}

TEST_F(BattleShipsTest, TheWinComesOnlyOnceTheLinesAreDrawnAndPaysOnce) {
  StartBattle();
  TBattleShipGame& g = Game();
  g.State = TBattleShipGame::kEnemy;
  g.MoveTime = now_ + 100000;
  for (const Ref<TBSShip>& ship : g.Ships[0]) {
    ship->Hits = ship->Size;
    ship->isDestroyed = 1;
  }
  Frames(60);
  EXPECT_FALSE(Open(MiniSummaryPopUp()));
  Frames(60);
  EXPECT_TRUE(Open(MiniSummaryPopUp()));
  Frames(200);
  EXPECT_EQ(CurrentProfile->Gold, 250);
}

// The loss too waits until the player's last crossing line is drawn.
TEST_F(BattleShipsTest, TheLossComesOnlyOnceTheLinesAreDrawn) {
  StartBattle();
  TBattleShipGame& g = Game();
  g.State = TBattleShipGame::kPlayer;
  for (const Ref<TBSShip>& ship : g.Ships[1]) {
    ship->Hits = ship->Size;
    ship->isDestroyed = 1;
  }
  Frames(60);
  EXPECT_FALSE(Open(MiniLosePopUp()));
  Frames(60);
  EXPECT_TRUE(Open(MiniLosePopUp()));
  EXPECT_FALSE(Open(MiniSummaryPopUp()));
  EXPECT_EQ(CurrentProfile->Gold, 0);
}

TEST_F(BattleShipsTest, AGameIsWonThroughThePointer) {
  platform::SeedRnd(7);
  StartBattle();
  // Aim at the computer's ships, cell by cell.
  auto aim = [&] {
    for (int r = 0; r < kBSRows; ++r)
      for (int c = 0; c < kBSCols; ++c) {
        const Ref<TBSField> f = Game().Fields[0]->At(r, c);
        if (f->Ship && !f->isHit) return std::pair{r, c};
      }
    return std::pair{0, 0};
  };
  PlayOut(aim, 20000);
  EXPECT_TRUE(Open(MiniSummaryPopUp()));
  EXPECT_EQ(CurrentProfile->Gold, 250);
}

TEST_F(BattleShipsTest, AGameIsLostThroughThePointer) {
  platform::SeedRnd(11);
  StartBattle();
  // Aim only at open water while there is any.
  auto aim = [&] {
    std::pair<int, int> any{0, 0};
    for (int r = 0; r < kBSRows; ++r)
      for (int c = 0; c < kBSCols; ++c) {
        const Ref<TBSField> f = Game().Fields[0]->At(r, c);
        if (f->isHit) continue;
        if (!f->Ship) return std::pair{r, c};
        any = {r, c};
      }
    return any;
  };
  PlayOut(aim, 40000);
  EXPECT_TRUE(Open(MiniLosePopUp()));
  EXPECT_FALSE(Open(MiniSummaryPopUp()));
  EXPECT_EQ(CurrentProfile->Gold, 0);
}

// ---- Placement

class PutShipsTest : public BattleShipsTest {
protected:
  void SetUp() override {
    BattleShipsTest::SetUp();
    ChangeScreen(BattleShipsScreen());
    SettleOn(BattleShipsScreen());
    ASSERT_TRUE(Open(BattleShipsPutShipsPopUp()));
    // The board lies where the editor object stands, already at the first showing.
    TBSFieldEditor& e = Editor();
    EXPECT_EQ(e.PlayField->DrawX, 1000);
    EXPECT_EQ(e.PlayField->DrawY, 330);
    LayPreset();
  }
  // The preset layout, known cell by cell.
  void LayPreset() {
    TBSFieldEditor& e = Editor();
    e.PlayField->Clear();
    for (int k = 0; k < 10; ++k)
      e.Ships[static_cast<size_t>(k)]->PutToField(kPresetLayout[k][0], kPresetLayout[k][1], kPresetLayout[k][2],
                                                  e.PlayField);
  }
  std::pair<int, int> Cell(int r, int c) { return At(Editor().PlayField, r, c); }
  // A left press on the point in one frame.
  void PressAt(std::pair<int, int> p) { Frame(p.first, p.second, false, 1); }
  void PressRight(std::pair<int, int> p) {
    now_ += 17;
    AppTime();
    testsupport::SetPointer(p.first, p.second, false, 0);
    Mouse::hit[2] = 1;
    MainLoop::Update();
    Mouse::hit[2] = 0;
  }
};

// A press held on a ship carries it with the pointer; letting go puts it down there, or back on
// its own cells and in its own direction when it may not lie there.
TEST_F(PutShipsTest, ADraggedShipGoesDownWhereItIsLetGoOrBackWhenItMayNotLieThere) {
  struct Case {
    const char* what;
    int ship;                   // index in the fleet
    std::pair<int, int> from;   // the cell pressed
    std::pair<int, int> to;     // where it is let go, in pixels
    bool turn;                  // turned with the right button on the way
    int r, c, upright;          // where it lies afterwards
  };
  const std::pair<int, int> offBoard{700, 400};
  const Case cases[] = {
      {"into free water", 9, {6, 6}, Cell(9, 5), false, 9, 5, 1},
      {"beside another ship", 9, {6, 6}, Cell(3, 8), false, 6, 6, 1},
      {"off the board", 5, {9, 1}, offBoard, false, 9, 1, 0},
      {"turned into free water", 5, {9, 1}, Cell(7, 8), true, 7, 8, 1},
      {"turned where it may not lie", 2, {0, 3}, Cell(8, 4), true, 0, 3, 0},
      {"down its own column", 9, {6, 6}, Cell(8, 6), false, 8, 6, 1},
      {"along its own row", 5, {9, 1}, Cell(9, 5), false, 9, 5, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TBSFieldEditor& e = Editor();
    const Ref<TBSShip> ship = e.Ships[static_cast<size_t>(k.ship)];
    const auto [fx, fy] = Cell(k.from.first, k.from.second);
    Frame(fx, fy, true, 1);
    ASSERT_EQ(e.Holded.Get(), ship.Get());
    for (int step = 1; step <= 4; ++step) {
      const int x = fx + (k.to.first - fx) * step / 4, y = fy + (k.to.second - fy) * step / 4;
      if (k.turn && step == 2) {
        // The right button pressed while the left stays held.
        now_ += 17;
        AppTime();
        testsupport::SetPointer(x, y, true, 0);
        Mouse::hit[2] = 1;
        MainLoop::Update();
        Mouse::hit[2] = 0;
      }
      Frame(x, y, true);
      EXPECT_EQ(e.Holded.Get(), ship.Get()) << "dropped while held";
    }
    Frame(k.to.first, k.to.second, false);
    EXPECT_FALSE(e.Holded);
    EXPECT_EQ(ship->sr, k.r);
    EXPECT_EQ(ship->sc, k.c);
    EXPECT_EQ(ship->isPionowo, k.upright);
    EXPECT_EQ(e.PlayField->At(k.r, k.c)->Ship.Get(), ship.Get());
    ExpectLegal(e.PlayField, e.Ships);
    // The next case starts from the known layout again.
    LayPreset();
  }
}

// A carried ship is drawn where the pointer carries it, on the board or off it.
TEST_F(PutShipsTest, ACarriedShipFollowsThePointerOffTheBoard) {
  TBSFieldEditor& e = Editor();
  const Ref<TBSShip> three = e.Ships[2];  // flat on (0, 3) to (0, 5), picked by its first cell
  const auto [x, y] = Cell(0, 3);
  PressAt({x, y});
  ASSERT_TRUE(e.Holded);
  for (const int px : {x, 700, 300}) {
    SCOPED_TRACE(px);
    Frame(px, 900);
    platform::DrawRecorder rec;
    e.DrawHolded();
    std::vector<float> xs;
    for (const platform::DrawCall& call : rec.Calls())
      if (call.op == platform::DrawOp::Image || call.op == platform::DrawOp::SubImage) xs.push_back(call.args.at(0));
    ASSERT_EQ(xs.size(), 3u);
    // The three cells from the cell under the pointer rightward, 60 pixels apart.
    const float first = static_cast<float>(e.PlayField->DrawX + e.NewC * kBSCell + kBSCell / 2);
    EXPECT_LT(std::abs(xs[0] - first), kBSCell / 2 + 1);
    // Within a cell and a half: the cell under the pointer is counted toward the board's corner.
    EXPECT_LT(std::abs(first - static_cast<float>(px)), kBSCell * 3 / 2);
    EXPECT_FLOAT_EQ(xs[1] - xs[0], kBSCell);
    EXPECT_FLOAT_EQ(xs[2] - xs[1], kBSCell);
  }
}

// "To battle!" while a ship is carried starts no battle and the panel says why, until the ship
// is down.
TEST_F(PutShipsTest, OkWhileAShipIsCarriedSaysToPutItDownFirst) {
  TBattleShips_PutShips& p = *BattleShipsPutShipsPopUp();
  ASSERT_TRUE(p.Text);
  const String howTo = p.GetTxt(2), why = p.GetTxt(5);
  ASSERT_FALSE(why.empty());
  EXPECT_EQ(p.Text->CurrText, howTo);
  PressAt(Cell(0, 9));
  ClickOn(p.ButtonOk);
  EXPECT_TRUE(Open(BattleShipsPutShipsPopUp()));
  EXPECT_EQ(p.Text->CurrText, why);
  PressAt(Cell(0, 9));
  ASSERT_FALSE(Editor().Holded);
  Frames(2);
  EXPECT_EQ(p.Text->CurrText, howTo);
  ClickOn(p.ButtonOk);
  EXPECT_FALSE(Open(BattleShipsPutShipsPopUp()));
}

TEST_F(PutShipsTest, AShipPickedByItsThirdCellKeepsTheGrip) {
  TBSFieldEditor& e = Editor();
  const Ref<TBSShip> four = e.Ships[0];  // upright on (0, 0) to (3, 0)
  PressAt(Cell(2, 0));
  ASSERT_EQ(e.Holded.Get(), four.Get());
  EXPECT_EQ(e.HoldDimR, -2);
  EXPECT_EQ(e.HoldDimC, 0);
  for (int r = 0; r < kBSRows; ++r)
    for (int c = 0; c < kBSCols; ++c) EXPECT_NE(e.PlayField->At(r, c)->Ship.Get(), four.Get());
  Frame(Cell(6, 1).first, Cell(6, 1).second);
  EXPECT_EQ(e.NewR, 4);
  EXPECT_EQ(e.NewC, 1);
  EXPECT_EQ(e.isNewPositionOk, 3);  // (7, 1) holds a single
}

TEST_F(PutShipsTest, RefusedPutDownsKeepTheShipCarried) {
  TBSFieldEditor& e = Editor();
  const Ref<TBSShip> single = e.Ships[9];  // on (6, 6)
  PressAt(Cell(6, 6));
  ASSERT_EQ(e.Holded.Get(), single.Get());
  struct Case {
    int r, c;
    const char* why;
  };
  // Beside the upright pair on (4, 9), and at the corner of the single on (7, 1).
  for (const Case& c : {Case{3, 8, "beside a ship"}, Case{8, 2, "at a ship's corner"}}) {
    SCOPED_TRACE(c.why);
    PressAt(Cell(c.r, c.c));
    EXPECT_EQ(e.Holded.Get(), single.Get());
    EXPECT_EQ(e.isNewPositionOk, 3);
  }
  // Free water takes it.
  PressAt(Cell(9, 5));
  EXPECT_FALSE(e.Holded);
  EXPECT_EQ(e.PlayField->At(9, 5)->Ship.Get(), single.Get());
  EXPECT_EQ(single->sr, 9);
  EXPECT_EQ(single->sc, 5);
  // Partly outside: the flat pair on (9, 1) picked by its first cell, put down from (9, 9).
  const Ref<TBSShip> pair = e.Ships[5];
  PressAt(Cell(9, 1));
  ASSERT_EQ(e.Holded.Get(), pair.Get());
  PressAt(Cell(9, 9));
  EXPECT_EQ(e.Holded.Get(), pair.Get());
  EXPECT_EQ(e.isNewPositionOk, 3);
}

// Each edge of the board, with nothing else in the way: the last start from which every cell of
// the carried ship lies on the board takes it, one cell further is refused; the cell under the
// pointer is counted toward the board's corner, so a press just above the top row is on it.
TEST_F(PutShipsTest, APutDownIsRefusedOneCellPastEachEdgeOfTheBoard) {
  TBSFieldEditor& e = Editor();
  struct Case {
    const char* what;
    int ship;                  // index in the fleet
    std::pair<int, int> grip;  // the cell it is picked up by
    std::pair<int, int> put;   // the cell pressed to put it down
    int dy;                    // pixels off that cell's middle
    bool down;
    int r, c;                  // its start once down
  };
  // The upright four on (0, 0) to (3, 0), the flat three on (0, 3) to (0, 5), the single on (6, 6).
  const Case cases[] = {
      {"the bottom row", 0, {0, 0}, {6, 5}, 0, true, 6, 5},
      {"past the bottom row", 0, {0, 0}, {7, 5}, 0, false, 0, 0},
      {"the top row", 0, {2, 0}, {2, 5}, 0, true, 0, 5},
      {"past the top row", 0, {2, 0}, {1, 5}, 0, false, 0, 0},
      {"the rightmost column", 2, {0, 3}, {4, 7}, 0, true, 4, 7},
      {"past the rightmost column", 2, {0, 3}, {4, 8}, 0, false, 0, 0},
      {"the leftmost column", 2, {0, 5}, {4, 2}, 0, true, 4, 0},
      {"past the leftmost column", 2, {0, 5}, {4, 1}, 0, false, 0, 0},
      {"half a cell above the top row", 9, {6, 6}, {0, 4}, -60, true, 0, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LayPreset();
    const Ref<TBSShip> ship = e.Ships[static_cast<size_t>(k.ship)];
    PressAt(Cell(k.grip.first, k.grip.second));
    ASSERT_EQ(e.Holded.Get(), ship.Get());
    e.PlayField->Clear();  // only the edges are in the way
    const auto [x, y] = Cell(k.put.first, k.put.second);
    PressAt({x, y + k.dy});
    if (k.down) {
      EXPECT_FALSE(e.Holded);
      EXPECT_EQ(ship->sr, k.r);
      EXPECT_EQ(ship->sc, k.c);
      EXPECT_EQ(e.PlayField->At(k.r, k.c)->Ship.Get(), ship.Get());
    } else {
      EXPECT_EQ(e.Holded.Get(), ship.Get());
      EXPECT_EQ(e.isNewPositionOk, 3);
      e.RandomizeShips();  // lets go of it
    }
  }
}

TEST_F(PutShipsTest, TheRightButtonTurnsTheCarriedShipAboutItsStart) {
  TBSFieldEditor& e = Editor();
  const Ref<TBSShip> three = e.Ships[2];  // flat on (0, 3) to (0, 5)
  PressAt(Cell(0, 3));
  ASSERT_EQ(e.Holded.Get(), three.Get());
  EXPECT_EQ(three->isPionowo, 0);
  PressRight(Cell(0, 3));
  EXPECT_EQ(three->isPionowo, 1);
  PressRight(Cell(0, 3));
  EXPECT_EQ(three->isPionowo, 0);
  PressRight(Cell(0, 3));
  // Upright from (0, 3) it would touch (3, 3): refused; flat again it goes back.
  PressAt(Cell(0, 3));
  EXPECT_TRUE(e.Holded);
  PressRight(Cell(0, 3));
  PressAt(Cell(0, 3));
  EXPECT_FALSE(e.Holded);
}

TEST_F(PutShipsTest, TheRandomButtonDropsTheCarriedShipAndLaysANewLegalFleet) {
  TBSFieldEditor& e = Editor();
  PressAt(Cell(0, 9));
  ASSERT_TRUE(e.Holded);
  ClickOn(BattleShipsPutShipsPopUp()->ButtonResign);
  EXPECT_FALSE(e.Holded);
  ExpectLegal(e.PlayField, e.Ships);
}

TEST_F(PutShipsTest, OkIsIgnoredWhileAShipIsCarriedAndThenCopiesEveryCell) {
  TBSFieldEditor& e = Editor();
  PressAt(Cell(0, 9));
  ASSERT_TRUE(e.Holded);
  ClickOn(BattleShipsPutShipsPopUp()->ButtonOk);
  EXPECT_TRUE(Open(BattleShipsPutShipsPopUp()));
  PressAt(Cell(0, 9));  // put back where it was
  ASSERT_FALSE(e.Holded);
  std::array<std::array<TBSShip*, kBSCols>, kBSRows> before{};
  for (int r = 0; r < kBSRows; ++r)
    for (int c = 0; c < kBSCols; ++c) before[static_cast<size_t>(r)][static_cast<size_t>(c)] = e.PlayField->At(r, c)->Ship.Get();
  const Ref<TBSPlayField> board = Game().Fields[1];
  ClickOn(BattleShipsPutShipsPopUp()->ButtonOk);
  EXPECT_FALSE(Open(BattleShipsPutShipsPopUp()));
  for (int r = 0; r < kBSRows; ++r)
    for (int c = 0; c < kBSCols; ++c)
      EXPECT_EQ(board->At(r, c)->Ship.Get(), before[static_cast<size_t>(r)][static_cast<size_t>(c)]) << r << "," << c;
  EXPECT_EQ(Game().Ships[1], e.Ships);
  ExpectLegal(board, Game().Ships[1]);
}

// ---- Turns as the player sees them

class TurnsTest : public BattleShipsTest {
protected:
  // The alpha the caption is drawn with once its animation is over: 1 shown, 0 hidden (or never
  // enabled).
  float Shown(int caption) {
    const Ref<TGameObject>& c = BattleShipsScreen()->PlayerCaption[static_cast<size_t>(caption)];
    return c && c->isEnabled ? c->Alpha : 0.0f;
  }
  // Frames until a ball is in flight or the limit passes; the time it took.
  int64_t UntilABallFlies(int limit) {
    const int64_t from = now_;
    for (int i = 0; i < limit && !BattleShipsScreen()->isAnyCannonBall(); ++i) Frame();
    return now_ - from;
  }
};

TEST_F(TurnsTest, TheCaptionSaysWhoseTurnItIsFromTheDrawOnAndAcrossTheSwitches) {
  // Which side the draw gives varies with the seed: one of each.
  for (const int wanted : {TBattleShipGame::kPlayer, TBattleShipGame::kEnemy}) {
    SCOPED_TRACE(wanted);
    StartBattle();
    TBattleShipGame& g = Game();
    for (int seed = 1; seed < 50; ++seed) {
      BattleShipsScreen()->PrepareCaptions();
      g.State = TBattleShipGame::kDrawFirst;
      platform::SeedRnd(seed * 100003);  // far apart: a small seed draws low first
      Frame();
      if (g.State == wanted) break;
    }
    ASSERT_EQ(g.State, wanted);
    Frames(60);
    // Caption 0 is the computer's ("The enemy takes aim..."), caption 1 the player's.
    EXPECT_EQ(Shown(0), wanted == TBattleShipGame::kEnemy ? 1.0f : 0.0f);
    EXPECT_EQ(Shown(1), wanted == TBattleShipGame::kPlayer ? 1.0f : 0.0f);
    for (int turn = 0; turn < 2; ++turn) {
      g.MoveTime = 0;
      g.Moves = 0;
      Frame();
      ASSERT_EQ(g.State == wanted, turn == 1);
      const bool enemy = g.State == TBattleShipGame::kEnemy;
      Frames(60);
      EXPECT_EQ(Shown(0), enemy ? 1.0f : 0.0f) << "turn " << turn;
      EXPECT_EQ(Shown(1), enemy ? 0.0f : 1.0f) << "turn " << turn;
    }
  }
}

TEST_F(TurnsTest, TheComputerTakesItsPauseBeforeEachShot) {
  struct Case {
    const char* how;
    bool drawn;  // the turn came from the first draw, else from the player's last shot
  };
  for (const Case& k : {Case{"drawn to start", true}, Case{"after the player's turn", false}}) {
    SCOPED_TRACE(k.how);
    StartBattle();
    TBattleShipGame& g = Game();
    if (k.drawn) {
      int seed = 1;
      do {
        g.State = TBattleShipGame::kDrawFirst;
        platform::SeedRnd(100003 * seed++);
        Frame();
      } while (seed < 50 && g.State != TBattleShipGame::kEnemy);
    } else {
      g.State = TBattleShipGame::kPlayer;
      g.Moves = 0;
      g.MoveTime = 0;
      Frame();
    }
    ASSERT_EQ(g.State, TBattleShipGame::kEnemy);
    // No ball within the pause of a second and a half; one soon after it.
    const int64_t first = UntilABallFlies(200);
    EXPECT_GE(first, 1500 - 17);
    EXPECT_LE(first, 1500 + 17 * 3);
    // The next shot waits for the ball to go and then for the rest of a pause of its own.
    const int64_t fired = now_;
    for (int i = 0; i < 200 && BattleShipsScreen()->isAnyCannonBall(); ++i) Frame();
    ASSERT_FALSE(BattleShipsScreen()->isAnyCannonBall());
    UntilABallFlies(200);
    EXPECT_GE(now_ - fired, 1500);
    EXPECT_EQ(g.Moves, 1);
  }
}

TEST_F(PutShipsTest, TheSpaceBarTurnsTheCarriedShipAsTheRightButtonDoes) {
  TBSFieldEditor& e = Editor();
  const Ref<TBSShip> three = e.Ships[2];  // flat on (0, 3) to (0, 5)
  PressAt(Cell(0, 3));
  ASSERT_EQ(e.Holded.Get(), three.Get());
  for (const int upright : {1, 0}) {
    SDL_Event space{};
    space.type = SDL_KEYDOWN;
    space.key.state = SDL_PRESSED;
    space.key.keysym.scancode = SDL_SCANCODE_SPACE;
    platform::HandleEvent(space);
    Frame(Cell(0, 3).first, Cell(0, 3).second);
    EXPECT_EQ(three->isPionowo, upright);
    space.type = SDL_KEYUP;
    space.key.state = SDL_RELEASED;
    platform::HandleEvent(space);
  }
  // Without the key the ship keeps its way.
  Frame(Cell(0, 3).first, Cell(0, 3).second);
  EXPECT_EQ(three->isPionowo, 0);
}

TEST_F(TurnsTest, TheShotsLeftAreShownAsTheyAreFired) {
  StartBattle();
  TBattleShipGame& g = Game();
  g.State = TBattleShipGame::kPlayer;
  g.Moves = 3;
  Frame();
  const Ref<TUILabel>& shots = BattleShipsScreen()->MovesLabel;
  ASSERT_TRUE(shots);
  EXPECT_EQ(shots->CurrText, u"3");
  const auto [x, y] = At(g.Fields[0], 9, 0);
  Frame(x, y, true, 1);
  Frame(x, y, false);
  EXPECT_EQ(shots->CurrText, u"2");
}

TEST_F(TurnsTest, TheHelpQuestionWaitsASecondEvenWhenTheFleetIsPlacedAtOnce) {
  CurrentProfile->MiniGamesTutorialQuestion[0] = 0;
  ChangeScreen(BattleShipsScreen());
  for (int i = 0; i < 200 && !Open(BattleShipsPutShipsPopUp()); ++i) Frame();
  ASSERT_TRUE(Open(BattleShipsPutShipsPopUp()));
  const int64_t shown = now_;
  // Ok as soon as the placement has come in.
  Frames(32);
  const Ref<TUIButton> ok = BattleShipsPutShipsPopUp()->ButtonOk;
  const int x = platform::FloatToInt(ok->x + ok->Dim->w / 2), y = platform::FloatToInt(ok->y + ok->Dim->h / 2);
  Frame(x, y);
  FrameDriver::Click(x, y);
  for (int i = 0; i < 200 && !Open(InfoPopUp()); ++i) Frame();
  ASSERT_TRUE(Open(InfoPopUp()));
  EXPECT_FALSE(Open(BattleShipsPutShipsPopUp()));
  EXPECT_GE(now_ - shown, 950);
  EXPECT_EQ(InfoText(), GetTaggedText(u"WantTutorial"));
}

}  // namespace
