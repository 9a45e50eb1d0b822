// The board logic on a scripted mouse and keyboard: drag directions, held lines, the right-mouse
// switch, cancelling, the clue corner, and hovering.
#include "game/durezez/BoardFixture.h"

namespace boardtest {
namespace {

// 5 x 5 of 30-pixel tiles at (100, 50): row 2 is "0 0 1 1 1".
const std::vector<std::string> kRows = {"1 0 0 0 0", "0 1 0 0 0", "0 0 1 1 1", "0 0 0 1 0", "0 0 0 0 1"};

class LogicTest : public BoardFixture {
protected:
  void SetUp() override {
    BoardFixture::SetUp();
    Play(MlText("1", kRows));
  }
  // Holds from one tile, moves to another, lets go: one frame per step.
  void Drag(int button, int r0, int c0, int r1, int c1) {
    PointAt(r0, c0);
    Press(button);
    Frame();
    PointAt(r1, c1);
    Frame();
    Release(button);
    Frame();
  }
  std::vector<std::pair<int, int>> Held() const {
    std::vector<std::pair<int, int>> out;
    for (Ref<TDurezezTile> t : logic->HoldedList) out.emplace_back(t->r, t->c);
    return out;
  }
};

TEST_F(LogicTest, FindDirTable) {
  Ref<TDurezezTile> start = level->TileAt(0, 2, 2);
  const int x = start->GetX(), y = start->GetY();
  struct Case {
    int dx, dy, dir;
  };
  const Case cases[] = {
      {40, 30, 3},   {60, 80, 4},   {60, 60, 4},    // the documented three
      {10, 10, 0},   {33, 33, 0},                   // over the start tile, margins included
      {10, -50, 2},  {10, 100, 4},  {-50, 10, 1},  {100, 10, 3},  {15, -3, 2}, {15, 40, 4},
      {-50, -40, 1}, {-40, -50, 2}, {50, -40, 3},  {40, -50, 2},  {50, 40, 3}, {-50, 40, 1},
      {-40, 50, 4},  {-40, -40, 2}, {-40, 40, 4},  {40, -40, 2}, // equal distances go vertical
      {-2, 10, 0},   {-3, 10, 1},   {34, 10, 0},   {35, 10, 3},  {10, -2, 0}, {10, -3, 2},  // the margins' ends
      {10, 34, 0},   {10, 35, 4},
      {34, -5, 2},   {35, -5, 3},   {-5, 34, 1},   {-5, 35, 4},   // the bands' far ends, beside the diagonals
  };
  for (const Case& c : cases) {
    Mouse::x = x + c.dx;
    Mouse::y = y + c.dy;
    EXPECT_EQ(logic->FindDir(start), c.dir) << c.dx << ", " << c.dy;
  }
  EXPECT_EQ(logic->FindDir(nullptr), 0);
}

TEST_F(LogicTest, HeldLinesRunFromTheStartTowardThePointerAndStopAtTheEdge) {
  struct Case {
    const char* what;
    int px, py;  // pointer; -1 keeps the start tile's middle
    std::vector<std::pair<int, int>> held;
  };
  Ref<TDurezezTile> start = level->TileAt(0, 2, 2);
  const int mx = start->GetX() + 15, my = start->GetY() + 15;
  const Case cases[] = {
      {"on the start", mx, my, {{2, 2}}},
      {"two right", mx + 60, my, {{2, 2}, {2, 3}, {2, 4}}},
      {"far beyond the last column", 1900, my, {{2, 2}, {2, 3}, {2, 4}}},
      {"far left", 0, my, {{2, 2}, {2, 1}, {2, 0}}},
      {"one up", mx, my - 30, {{2, 2}, {1, 2}}},
      {"far down", mx, 1000, {{2, 2}, {3, 2}, {4, 2}}},
      {"diagonal, mostly right", mx + 60, my + 25, {{2, 2}, {2, 3}, {2, 4}}},
      // A line reaches the tile whose right edge, or going left its left edge, the pointer has reached.
      {"onto the right edge of the next", start->GetX() + 60, my, {{2, 2}, {2, 3}}},
      {"one past it", start->GetX() + 61, my, {{2, 2}, {2, 3}, {2, 4}}},
      {"onto the left edge of the one before", start->GetX() - 30, my, {{2, 2}, {2, 1}}},
      {"one past it, leftward", start->GetX() - 31, my, {{2, 2}, {2, 1}, {2, 0}}},
      {"onto the bottom edge of the one below", mx, start->GetY() + 60, {{2, 2}, {3, 2}}},
      {"one past it, downward", mx, start->GetY() + 61, {{2, 2}, {3, 2}, {4, 2}}},
      {"onto the top edge of the one above", mx, start->GetY() - 30, {{2, 2}, {1, 2}}},
      {"one past it, upward", mx, start->GetY() - 31, {{2, 2}, {1, 2}, {0, 2}}},
  };
  for (const Case& c : cases) {
    Mouse::x = c.px;
    Mouse::y = c.py;
    std::vector<std::pair<int, int>> got;
    const Ref<TList<TDurezezTile>> list = logic->FindHoldedList(start);
    for (Ref<TDurezezTile> t : *list) got.emplace_back(t->r, t->c);
    EXPECT_EQ(got, c.held) << c.what;
  }
}

TEST_F(LogicTest, ALeftDragAppliesTheHandToEachTileInOrder) {
  logic->LineMoveTimeInterval = 100;
  PointAt(2, 2);
  Press(1);
  Frame();
  EXPECT_EQ(logic->isHolded, 1);
  EXPECT_EQ(logic->HoldStart, level->TileAt(0, 2, 2));
  PointAt(2, 4);
  Frame();
  EXPECT_EQ(Held(), (std::vector<std::pair<int, int>>{{2, 2}, {2, 3}, {2, 4}}));
  EXPECT_EQ(level->TileAt(0, 2, 4)->HoldNumber, 3);
  EXPECT_EQ(GetTileHoldNumber(level->TileAt(0, 2, 3)), 2);
  EXPECT_EQ(GetCurrentHoldType(), 1);
  EXPECT_EQ(IsAnythingHeld(), 1);
  // The held tiles show their numbers; no over highlight while something is held.
  for (int i = 0; i < 1; ++i) level->TileAt(0, 2, 4)->Update();
  Ref<TDurezezTileCover> hold = level->TileAt(0, 2, 4)->Covers.First();
  Ref<TDurezezTileCover> over = level->TileAt(0, 2, 4)->Covers.ValueAtIndex(1);
  EXPECT_EQ(hold->GetClass(), &TDurezezTileCover_Hold::StaticClass());
  EXPECT_EQ(hold->isVisible, 1);
  EXPECT_EQ(over->isVisible, 0);
  Release(1);
  Frame();
  EXPECT_EQ(logic->isHolded, 0);
  EXPECT_TRUE(logic->HoldedList.IsEmpty());
  EXPECT_EQ(level->Score, 3);
  EXPECT_EQ(host.stats[3], 3);
  std::vector<int64_t> starts;
  for (int c = 2; c <= 4; ++c) {
    Ref<TDurezezTileCover_Action> a = Cast<TDurezezTileCover_Action>(level->TileAt(0, 2, c)->Covers.Last());
    ASSERT_TRUE(a);
    starts.push_back(a->WaitTime);
  }
  EXPECT_EQ(starts[1] - starts[0], 100);
  EXPECT_EQ(starts[2] - starts[1], 100);
}

TEST_F(LogicTest, TheRightButtonFollowsTheSwitchTable) {
  struct Case {
    const char* what;
    int rightMouse;
    int button;
    int hand;
    int score, mistakes;
  };
  const Case cases[] = {
      {"left, hand", 0, 1, 1, 3, 0},
      {"right, switch off: the selected tool", 0, 2, 1, 3, 0},
      {"right, switch on: the other tool", 1, 2, 1, 0, 3},
      {"left, hammer", 1, 1, 2, 0, 3},
      {"right, switch on, hammer selected: the hand", 1, 2, 2, 3, 0},
      {"right, switch off, hammer selected", 0, 2, 2, 0, 3},
  };
  for (const Case& c : cases) {
    Play(MlText("1", kRows));
    host.rightMouse = c.rightMouse;
    logic->SetCurrHand(c.hand);
    PointAt(2, 2);
    Press(c.button);
    Frame();
    PointAt(2, 4);
    Frame();
    EXPECT_EQ(GetCurrentHoldType(), c.score ? 1 : 2) << c.what;  // the held line shows the tool it applies
    Release(c.button);
    Frame();
    EXPECT_EQ(level->Score, c.score) << c.what;
    EXPECT_EQ(level->Mistakes, c.mistakes) << c.what;
    if (c.mistakes) {
      EXPECT_EQ(host.counter, 1) << c.what;  // the hammer failed somewhere
    }
    for (int i = 0; i < 30; ++i) Frame();                 // let the animations end
  }
}

TEST_F(LogicTest, CancellingAndTheClueCorner) {
  // Both buttons with the switch on cancel.
  host.rightMouse = 1;
  PointAt(2, 2);
  Press(1);
  Frame();
  PointAt(2, 4);
  Frame();
  Press(2);
  Frame();
  EXPECT_EQ(logic->isHolded, 0);
  EXPECT_EQ(Mouse::Down(1), 0);  // the buttons were flushed
  Frame();
  EXPECT_EQ(level->Score, 0);

  // A release in the clue corner applies nothing.
  PointAt(2, 2);
  Press(1);
  Frame();
  Mouse::x = 50;
  Mouse::y = 20;
  Frame();
  Release(1);
  Frame();
  EXPECT_EQ(logic->isHolded, 0);
  EXPECT_EQ(level->Score, 0);
  EXPECT_EQ(level->Mistakes, 0);
}

TEST_F(LogicTest, TheOtherButtonCancelsAHoldOnlyWithTheSwitchOn) {
  struct Case {
    const char* what;
    int rightMouse;
    int first, second;  // the button the hold starts with, and the one pressed during it
    bool cancelled;
  };
  const Case cases[] = {
      {"switch on, left then right", 1, 1, 2, true},
      {"switch on, right then left", 1, 2, 1, true},
      {"switch off, left then right: held while either is down", 0, 1, 2, false},
      {"switch off, right then left: held while either is down", 0, 2, 1, false},
  };
  for (const Case& c : cases) {
    Play(MlText("1", kRows));
    host.rightMouse = c.rightMouse;
    PointAt(2, 2);
    Press(c.first);
    Frame();
    PointAt(2, 4);
    Frame();
    Press(c.second);
    Frame();
    EXPECT_EQ(logic->isHolded != 0, !c.cancelled) << c.what;
    Release(c.first);
    Frame();
    EXPECT_EQ(logic->isHolded != 0, !c.cancelled) << c.what;
    Release(c.second);
    Frame();
    EXPECT_EQ(logic->isHolded, 0) << c.what;
    EXPECT_EQ(level->Score, c.cancelled ? 0 : 3) << c.what;
    EXPECT_EQ(level->Mistakes, 0) << c.what;
    for (int i = 0; i < 30; ++i) Frame();  // let the animations end
  }
}

// Only a release both left of the first column and above the first row is in the clue corner.
TEST_F(LogicTest, AReleaseIsInTheClueCornerOnlyLeftOfAndAboveTheBoard) {
  struct Case {
    int dx, dy;  // from the first tile's top-left corner
    bool applied;
  };
  for (const Case& c : {Case{-1, -1, false}, Case{0, -1, true}, Case{-1, 0, true}, Case{-60, 100, true},
                        Case{100, -40, true}}) {
    Play(MlText("1", kRows));
    PointAt(2, 2);
    Press(1);
    Frame();
    PointAt(2, 4);
    Frame();
    Mouse::x = level->GetFirstTileX() + c.dx;
    Mouse::y = level->GetFirstTileY() + c.dy;
    Release(1);
    Frame();
    EXPECT_EQ(logic->isHolded, 0) << c.dx << ", " << c.dy;
    EXPECT_EQ(level->Score, c.applied ? 3 : 0) << c.dx << ", " << c.dy;
    for (int i = 0; i < 30; ++i) Frame();  // let the animations end
  }
}

TEST_F(LogicTest, ATypedCharacterCancelsOneHoldAndIsUsedUp) {
  PointAt(2, 2);
  Press(1);
  Frame();
  Type("q");
  Frame();
  EXPECT_EQ(logic->isHolded, 0);
  EXPECT_EQ(platform::PeekChar(), 0);
  Type("w");
  EXPECT_EQ(platform::PeekChar(), 'w');
  platform::GetChar();
  // The next hold is not cancelled by the key that cancelled the last one.
  PointAt(2, 3);
  Press(1);
  Frame();
  Frame();
  EXPECT_EQ(logic->isHolded, 1);
  Release(1);
  Frame();
  EXPECT_EQ(level->Score, 1);
}

TEST_F(LogicTest, AHoldNeedsAHoveredTileWhicheverButtonStartsIt) {
  for (int button : {1, 2}) {
    for (int rightMouse : {0, 1}) {
      host.rightMouse = rightMouse;
      Mouse::x = 5;
      Mouse::y = 5;
      Press(button);
      Frame();
      EXPECT_EQ(logic->isHolded, 0) << button << rightMouse;
      EXPECT_FALSE(logic->HoldStart) << button << rightMouse;
      Release(button);
      Frame();
    }
  }
}

TEST_F(LogicTest, WhileAnAnimationRunsNoTileIsHoveredAndNoHoldStarts) {
  level->TileAt(0, 0, 0)->Show(0);
  Frame();
  EXPECT_EQ(logic->CountSpecialCovers, 1);
  PointAt(2, 2);
  Press(1);
  Frame();
  EXPECT_FALSE(logic->Over);
  EXPECT_EQ(logic->isHolded, 0);
  EXPECT_EQ(Mouse::Down(1), 1);  // forgotten only once the animation has ended
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_EQ(logic->CountSpecialCovers, 0);
  EXPECT_EQ(Mouse::Down(1), 0);  // the press during the animation was forgotten
  Press(1);
  Frame();
  EXPECT_EQ(logic->Over, level->TileAt(0, 2, 2));
  EXPECT_EQ(logic->isHolded, 1);
}

TEST_F(LogicTest, HoveringHighlightsTheTileAndTheRestOfItsRowAndColumn) {
  level->TileAt(0, 2, 3)->Show(0);   // a done colour tile in the row: not highlighted
  level->TileAt(0, 2, 0)->Brake(0);  // a done empty cell in the row: highlighted
  for (int i = 0; i < 12; ++i) Frame();
  PointAt(2, 2);
  Frame();
  Frame();
  auto visible = [&](int r, int c, const ClassInfo& cls) {
    for (Ref<TDurezezTileCover> cover : level->TileAt(0, r, c)->Covers)
      if (cover->GetClass() == &cls) return cover->isVisible;
    return -1;
  };
  EXPECT_EQ(visible(2, 2, TDurezezTileCover_Over::StaticClass()), 1);
  EXPECT_EQ(visible(2, 2, TDurezezTileCover_OverLine::StaticClass()), 0);
  EXPECT_EQ(visible(2, 4, TDurezezTileCover_OverLine::StaticClass()), 1);
  EXPECT_EQ(visible(0, 2, TDurezezTileCover_OverLine::StaticClass()), 1);
  EXPECT_EQ(visible(2, 3, TDurezezTileCover_OverLine::StaticClass()), 0);
  EXPECT_EQ(visible(2, 0, TDurezezTileCover_OverLine::StaticClass()), 1);
  EXPECT_EQ(visible(1, 1, TDurezezTileCover_OverLine::StaticClass()), 0);
  EXPECT_EQ(visible(2, 4, TDurezezTileCover_Over::StaticClass()), 0);
}

}  // namespace
}  // namespace boardtest
