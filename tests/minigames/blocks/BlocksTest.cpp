// Falling blocks over the real screen with a replaced clock: the shape file table (good, empty,
// too big, no cell), a missing file sending the player back to the chooser, the start column, the
// rotation table (open well, at either wall, at tiles), clicks beside, below and on the shape to
// the pixel of its box, two rows cleared with their score and the stack dropping, a row with one
// gap anywhere staying, row 0 losing before any clearing, a shape that cannot appear ending the
// game, and a whole game played to its summary.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <fstream>
#include <tuple>
#include <vector>

#include "engine/core/system/AppError.h"
#include "minigames/blocks/Blocks.h"
#include "platform/Input.h"
#include "support/BuildPaths.h"
#include "tests/minigames/MiniFixture.h"

namespace {

using minitest::MiniFixture;

std::string ShippedShapes() {
  std::ifstream in(std::filesystem::path(testsupport::SourceDir()) / "data/Mini_Blocks/Blocks.dat", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BlocksTest : public MiniFixture {
protected:
  void SetUp() override {
    MiniFixture::SetUp();
    RegisterBlocksClasses();
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(testsupport::SourceDir()) / "data" / "Mini_Blocks";
    fs::copy(shipped, dir_.Path() / "Mini_Blocks", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const fs::directory_entry& e : fs::directory_iterator(shipped))
      if (e.path().extension() == ".svg") dir_.Write("Mini_Blocks/" + e.path().stem().string() + ".png", mediatest::Bmp(8, 8));
    MakeAll();
    GivePlayer(0);
    CurrentProfile->MiniGamesTutorialQuestion[kMiniBlocks] = 1;
  }
  void TearDown() override {
    if (MiniTetrisScreen()) {
      MiniTetrisScreen()->HideAllPopUps();
      if (MiniTetrisScreen()->Game) MiniTetrisScreen()->Game->FreeGame();
    }
    if (MiniSummaryPopUp()) MiniSummaryPopUp()->Source = nullptr;
    MiniTetrisScreen() = nullptr;
    TetrisPrefabs().clear();
    GetTetrisImages() = {};
    MiniFixture::TearDown();
  }
  void Make() {
    CreateMiniTetris();
    MiniTetrisScreen()->SetupNow();
  }
  void Enter() {
    Make();
    ChangeScreen(MiniTetrisScreen());
    SettleOn(MiniTetrisScreen());
  }
  TTetrisGame& Game() { return *MiniTetrisScreen()->Game; }
  Ref<TTetrisTile> T(int r, int c) { return Game().Tile[static_cast<size_t>(r)][static_cast<size_t>(c)]; }
  // The current shape made from rows of text ('#' filled), at (r, c), falling no sooner than in 10 s.
  void Shape(const std::vector<std::string>& rows, int r, int c) {
    auto m = std::make_shared<TetrisMatrix>();
    for (const std::string& row : rows) {
      std::vector<int> cells;
      for (char ch : row) cells.push_back(ch == '#' ? 1 : 0);
      m->push_back(cells);
    }
    Ref<TTetrisBlock> b = New<TTetrisBlock>();
    b->Arr = m;
    b->Size = static_cast<int>(rows.size());
    b->id = 4;
    b->r = r;
    b->c = c;
    b->NextMoveTime = now_ + 10000;
    Game().CurrBlock = b;
  }
  std::vector<std::string> Matrix() {
    std::vector<std::string> out;
    for (const auto& row : *Game().CurrBlock->Arr) {
      std::string s;
      for (int v : row) s += v ? '#' : '.';
      out.push_back(s);
    }
    return out;
  }
  // Colours the row's tiles but the columns named.
  void FillRow(int r, const std::vector<int>& gaps = {}) {
    for (int c = 0; c < kTetrisCols; ++c)
      if (std::find(gaps.begin(), gaps.end(), c) == gaps.end()) T(r, c)->id = 3;
  }
  // The middle of a well cell on the screen.
  std::pair<int, int> Cell(int r, int c) {
    return {static_cast<int>(Game().x) + c * kTetrisCell + 30, static_cast<int>(Game().y) + r * kTetrisCell + 30};
  }
};

TEST_F(BlocksTest, TheShapeFileKeepsOnlyShapesOfOneToTenWithAFilledCell) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> sizes;
  };
  const std::string two = "block{\n\tSize = 2\n\trow1 = 1, 1\n\trow2 = 1, 1\n\tNextPos = 30, 30\n\tColor = 3\n}\n";
  const std::vector<Case> cases = {
      {"shipped", ShippedShapes(), {4, 2, 3, 3, 3, 3, 3}},
      {"empty", "", {}},
      {"too big", "block{\n\tSize = 11\n\trow1 = 1\n}\n" + two, {2}},
      {"size 0", "block{\n\tSize = 0\n}\n" + two, {2}},
      {"no cell", "block{\n\tSize = 3\n\trow1 = 0, 0, 0\n\tColor = 2\n}\n" + two, {2}},
      {"rows missing read as empty", "block{\n\tSize = 3\n\trow2 = 0, 1\n}\n", {3}},
      {"sizes one and ten", "block{\n\tSize = 1\n\trow1 = 1\n}\nblock{\n\tSize = 10\n\trow1 = 1\n}\n", {1, 10}},
      {"only the last cell filled", "block{\n\tSize = 3\n\trow3 = 0, 0, 1\n}\n", {3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<TTBPrefab> shapes = ReadTetrisPrefabs(std::string_view(k.text));
    std::vector<int> sizes;
    for (const TTBPrefab& p : shapes) sizes.push_back(p.size);
    EXPECT_EQ(sizes, k.sizes);
    for (size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(shapes[i].index, static_cast<int>(i));
  }
  const std::vector<TTBPrefab> shipped = ReadTetrisPrefabs(std::string_view(ShippedShapes()));
  ASSERT_EQ(shipped.size(), 7u);
  EXPECT_EQ(shipped[0].Color, 6);
  EXPECT_EQ(shipped[0].NextAddX, -90);
  EXPECT_EQ(shipped[0].NextAddY, -60);
  const std::vector<TTBPrefab> gap = ReadTetrisPrefabs(std::string_view("block{\n\tSize = 3\n\trow2 = 0, 1\n}\n"));
  EXPECT_EQ((*gap[0].arr)[1], (std::vector<int>{0, 1, 0}));
}

TEST_F(BlocksTest, AMissingShapeFileIsAnErrorThatGoesBackToTheChooser) {
  std::filesystem::remove(dir_.Path() / "Mini_Blocks/Blocks.dat");
  ClearRecentReports();
  Make();
  bool reported = false;
  for (const ReportLine& line : RecentReports())
    reported = reported || (line.kind == ReportKind::Error && line.text.find(u"Blocks.dat") != String::npos);
  EXPECT_TRUE(reported);
  ChangeScreen(MiniTetrisScreen());
  for (int i = 0; i < 300 && GetCurrentScreen().Get() != title_.Get(); ++i) Frame();
  Frames(40);
  EXPECT_EQ(GetCurrentScreen().Get(), title_.Get());
  EXPECT_TRUE(Open(PickMiniGamesPopUp()));
  EXPECT_FALSE(Game().CurrBlock);
}

// Each shape of the shipped file falls in a colour of its own, the two mirrored zigzags too.
TEST_F(BlocksTest, EveryShippedShapeHasAColourOfItsOwn) {
  const std::vector<TTBPrefab> shapes = ReadTetrisPrefabs(ShippedShapes());
  ASSERT_EQ(shapes.size(), 7u);
  std::vector<std::tuple<int, int, int>> tints;
  for (const TTBPrefab& shape : shapes) {
    SCOPED_TRACE(shape.index);
    platform::SetColor(1, 2, 3);
    TTetrisTile::GetMyColor(shape.Color);
    int r = 0, g = 0, b = 0;
    platform::GetColor(r, g, b);
    EXPECT_NE(std::tuple(r, g, b), std::tuple(1, 2, 3)) << "colour " << shape.Color << " leaves the tint as it was";
    for (size_t k = 0; k < tints.size(); ++k) EXPECT_NE(tints[k], std::tuple(r, g, b)) << "as shape " << k;
    tints.emplace_back(r, g, b);
  }
}

TEST_F(BlocksTest, ShapesStartInTheMiddleColumn) {
  Make();
  for (const auto& [size, column] : std::vector<std::pair<int, int>>{{4, 3}, {3, 4}, {2, 4}, {1, 5}}) {
    SCOPED_TRACE(size);
    TTBPrefab p;
    p.size = size;
    p.arr = std::make_shared<TetrisMatrix>(static_cast<size_t>(size), std::vector<int>(static_cast<size_t>(size), 1));
    TetrisPrefabs() = {p};
    const Ref<TTetrisBlock> b = CreateTetrisBlock();
    EXPECT_EQ(b->c, column);
    EXPECT_EQ(b->r, 0);
  }
  TetrisPrefabs().clear();
  EXPECT_FALSE(CreateTetrisBlock());
}

TEST_F(BlocksTest, RotationTurnsClockwiseAndIsRefusedAtWallsAndTiles) {
  Enter();
  struct Case {
    const char* name;
    std::vector<std::string> shape;
    int r, c;
    std::vector<std::pair<int, int>> tiles;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"3 x 3", {".#.", "###", "..."}, 5, 4, {}, {".#.", ".##", ".#."}},
      {"4 x 4", {"....", "####", "....", "...."}, 5, 3, {}, {"..#.", "..#.", "..#.", "..#."}},
      {"at the left wall", {"..#.", "..#.", "..#.", "..#."}, 5, -2, {}, {"..#.", "..#.", "..#.", "..#."}},
      {"at the right wall", {"#.", "#."}, 5, 9, {}, {"#.", "#."}},
      {"at the floor", {".#.", "###", "..."}, 12, 4, {}, {".#.", "###", "..."}},
      {"at a tile", {".#.", "###", "..."}, 5, 4, {{7, 5}}, {".#.", "###", "..."}},
      {"beside a tile it misses", {".#.", "###", "..."}, 5, 4, {{7, 4}}, {".#.", ".##", ".#."}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (int r = 0; r < kTetrisRows; ++r)
      for (int c = 0; c < kTetrisCols; ++c) T(r, c)->id = 0;
    for (const auto& [r, c] : k.tiles) T(r, c)->id = 2;
    Shape(k.shape, k.r, k.c);
    Game().CurrBlock->Rotate(Game());
    EXPECT_EQ(Matrix(), k.after);
  }
}

TEST_F(BlocksTest, ClicksBesideBelowAndOnTheShapeMoveAndTurnIt) {
  Enter();
  struct Case {
    const char* name;
    int pr, pc;  // the well cell clicked
    int r, c;
    std::vector<std::string> after;
    int dx = 0, dy = 0;  // pixels off the middle of the cell clicked
  };
  // A T at (3, 4): its box covers rows 3 to 5 and columns 4 to 6 (pixels 240 to 419 from the
  // well's left); its bottom row is empty.
  const std::vector<Case> cases = {
      {"left", 4, 1, 3, 3, {".#.", "###", "..."}},
      {"right", 4, 8, 3, 5, {".#.", "###", "..."}},
      {"below", 10, 5, 4, 4, {".#.", "###", "..."}},
      {"left and below at once", 10, 1, 4, 3, {".#.", "###", "..."}},
      {"on a filled cell", 4, 5, 3, 4, {".#.", ".##", ".#."}},
      {"on an empty cell of the box", 3, 4, 3, 4, {".#.", "###", "..."}},
      {"on the box's left edge", 4, 4, 3, 4, {".#.", ".##", ".#."}, -30},
      {"on the last pixel left of the box", 4, 4, 3, 3, {".#.", "###", "..."}, -31},
      {"on the first pixel right of the box", 4, 7, 3, 4, {".#.", "###", "..."}, -30},
      {"on the second pixel right of the box", 4, 7, 3, 5, {".#.", "###", "..."}, -29},
      {"on the box's empty bottom row", 5, 5, 3, 4, {".#.", "###", "..."}},
      {"on the first pixel below the box", 6, 5, 3, 4, {".#.", "###", "..."}, 0, -30},
      {"on the first pixel past a filled cell, inside the box", 3, 5, 3, 4, {".#.", "###", "..."}, 30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Shape({".#.", "###", "..."}, 3, 4);
    const auto [cx, cy] = Cell(k.pr, k.pc);
    const int x = cx + k.dx, y = cy + k.dy;
    Frame(x, y);
    Click(x, y);
    EXPECT_EQ(Game().CurrBlock->r, k.r);
    EXPECT_EQ(Game().CurrBlock->c, k.c);
    EXPECT_EQ(Matrix(), k.after);
  }
  // The keys do the same.
  Shape({".#.", "###", "..."}, 3, 4);
  for (const auto& [key, code] : std::vector<std::pair<SDL_Keycode, SDL_Scancode>>{
           {SDLK_LEFT, SDL_SCANCODE_LEFT}, {SDLK_LEFT, SDL_SCANCODE_LEFT}, {SDLK_RIGHT, SDL_SCANCODE_RIGHT},
           {SDLK_DOWN, SDL_SCANCODE_DOWN}, {SDLK_SPACE, SDL_SCANCODE_SPACE}}) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    platform::HandleEvent(e);
    Frame();
    e.type = SDL_KEYUP;
    platform::HandleEvent(e);
    Frame();
  }
  EXPECT_EQ(Game().CurrBlock->r, 4);
  EXPECT_EQ(Game().CurrBlock->c, 3);
  EXPECT_EQ(Matrix(), (std::vector<std::string>{".#.", ".##", ".#."}));
}

TEST_F(BlocksTest, TwoFullRowsFadeTogetherScoreTwentyAndTheStackDropsByTwo) {
  Enter();
  FillRow(13, {0, 1});
  FillRow(12, {0, 1});
  T(11, 5)->id = 6;
  Shape({"##", "##"}, 12, 0);
  Game().PutBlock();
  EXPECT_EQ(Game().LinesRemoved, 2);
  EXPECT_EQ(Game().Score, 20);
  EXPECT_TRUE(T(12, 3)->isDestroying && T(13, 3)->isDestroying);
  const Ref<TTetrisBlock> current = Game().CurrBlock;
  const int row = current->r;
  for (int i = 0; i < 100 && Game().isDestroying(); ++i) Frame();
  Frame();
  EXPECT_EQ(T(13, 5)->id, 6);
  EXPECT_EQ(T(11, 5)->id, 0);
  for (int c = 0; c < kTetrisCols; ++c) EXPECT_EQ(T(12, c)->id, 0) << c;
  EXPECT_EQ(current->r, row);  // it waited while the rows faded
}

// A row clears only when all ten of its tiles are coloured, from the bottom row to the top one;
// a row with one gap, at either end or between, stays where it is and scores nothing, as does a
// row holding a single tile at either end.
TEST_F(BlocksTest, OnlyARowFullFromEndToEndClears) {
  Enter();
  struct Case {
    const char* name;
    int row;
    std::vector<int> gaps;
    int removed;
  };
  const std::vector<Case> cases = {
      {"the gap at the left end", 13, {0}, 0},
      {"the gap between", 13, {5}, 0},
      {"the gap at the right end", 13, {9}, 0},
      {"only the leftmost tile", 13, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
      {"only the rightmost tile", 13, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
      {"the bottom row full", 13, {}, 1},
      {"the top row full", 0, {}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (int r = 0; r < kTetrisRows; ++r)
      for (int c = 0; c < kTetrisCols; ++c) {
        T(r, c)->id = 0;
        T(r, c)->Reset();
      }
    Game().LinesRemoved = Game().Score = 0;
    Shape({"#"}, 5, 5);
    FillRow(k.row, k.gaps);
    Game().CheckLines();
    EXPECT_EQ(Game().LinesRemoved, k.removed);
    EXPECT_EQ(Game().Score, 10 * k.removed);
    EXPECT_EQ(Game().isDestroying(), k.removed > 0 ? 1 : 0);
    if (k.removed > 0) continue;
    Frames(30);
    for (int c = 0; c < kTetrisCols; ++c) {
      const bool gap = std::find(k.gaps.begin(), k.gaps.end(), c) != k.gaps.end();
      EXPECT_EQ(T(k.row, c)->id, gap ? 0 : 3) << c;
    }
  }
}

TEST_F(BlocksTest, ATileInRowZeroLosesBeforeAnyRowClears) {
  Enter();
  FillRow(1, {0, 1});
  Shape({"##", "##"}, 0, 0);
  Game().PutBlock();
  ASSERT_EQ(Game().LinesRemoved, 1);
  Frames(40);
  EXPECT_TRUE(Game().isStoped);
  ASSERT_TRUE(Open(MiniSummaryPopUp()));
  EXPECT_EQ(MiniSummaryPopUp()->Cash->CurrText, u"+2");
  EXPECT_EQ(T(0, 0)->id, 4);
  EXPECT_EQ(T(1, 5)->id, 3);  // never faded away
}

TEST_F(BlocksTest, AShapeThatCannotAppearEndsTheGameWithoutOverwritingTiles) {
  Enter();
  // A stack up to row 2 with no full row, and one tile of row 1 where the next shape appears.
  for (int r = 2; r < kTetrisRows; ++r) FillRow(r, {9});
  T(1, 4)->id = 5;
  Shape({"#"}, 1, 9);
  Game().NextBlock = New<TTetrisBlock>();
  Game().NextBlock->Arr = std::make_shared<TetrisMatrix>(TetrisMatrix{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}});
  Game().NextBlock->Size = 3;
  Game().NextBlock->id = 1;
  Game().NextBlock->c = 4;
  Game().PutBlock();
  Frames(40);
  EXPECT_TRUE(Game().isStoped);
  EXPECT_TRUE(Open(MiniSummaryPopUp()));
  EXPECT_EQ(T(1, 4)->id, 5);
  EXPECT_EQ(T(1, 5)->id, 0);
}

TEST_F(BlocksTest, AWholeGamePlayedToTheTopEndsInTheSummary) {
  Enter();
  TTetrisGame& g = Game();
  // The shapes fall on their own, a step each 750 ms.
  for (int i = 0; i < 20000 && !Open(MiniSummaryPopUp()); ++i) Frame();
  ASSERT_TRUE(Open(MiniSummaryPopUp()));
  Frames(40);
  EXPECT_TRUE(g.isStoped);
  EXPECT_EQ(CurrentProfile->Gold, 2 * g.LinesRemoved);
  EXPECT_EQ(MiniTetrisScreen()->LabelScore->CurrText, platform::IntToString(g.Score));
  ClickOn(MiniSummaryPopUp()->ButtonReplay);
  SettleOn(MiniTetrisScreen());
  Frames(60);
  EXPECT_FALSE(g.isStoped);
  EXPECT_EQ(g.LinesRemoved, 0);
  EXPECT_EQ(g.CheckIfLose(), 0);
}

TEST_F(BlocksTest, AShapeStepsDownEverySevenHundredFiftyMilliseconds) {
  Enter();
  Shape({"##", "##"}, 2, 4);
  Game().CurrBlock->ResetTime();
  // When each of three steps came, counted from the shape's start.
  const int64_t start = now_;
  std::vector<int64_t> steps;
  for (int i = 0; i < 200 && steps.size() < 3; ++i) {
    const int row = Game().CurrBlock->r;
    Frame();
    if (Game().CurrBlock->r != row) steps.push_back(now_ - start);
  }
  ASSERT_EQ(steps.size(), 3u);
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(k);
    // The frame after the step is due, never a frame before.
    EXPECT_GT(steps[k], 750 * static_cast<int64_t>(k + 1) + 17 * static_cast<int64_t>(k) - 17);
    EXPECT_LE(steps[k], 750 * static_cast<int64_t>(k + 1) + 17 * static_cast<int64_t>(k + 1));
  }
  EXPECT_EQ(Game().CurrBlock->r, 5);
}

TEST_F(BlocksTest, WhileFullRowsFadeTheShapeNeitherFallsNorObeys) {
  Enter();
  FillRow(13, {0, 1});
  Shape({"##", "##"}, 12, 0);
  Game().PutBlock();
  ASSERT_TRUE(Game().isDestroying());
  const Ref<TTetrisBlock> next = Game().CurrBlock;
  ASSERT_TRUE(next);
  next->r = 4;
  next->c = 4;
  next->NextMoveTime = now_;  // its step is due already
  const std::vector<std::vector<int>> shape = *next->Arr;
  // A press of Left, of Down and of space, and a click beside the shape, all while the row fades.
  for (const SDL_Scancode code : {SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN, SDL_SCANCODE_SPACE}) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = code;
    platform::HandleEvent(e);
    Frame();
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    platform::HandleEvent(e);
    ASSERT_TRUE(Game().isDestroying());
  }
  const auto [x, y] = Cell(5, 0);
  Click(x, y);
  ASSERT_TRUE(Game().isDestroying());
  EXPECT_EQ(next->r, 4);
  EXPECT_EQ(next->c, 4);
  EXPECT_EQ(*next->Arr, shape);
  // Once the row is gone it falls again.
  for (int i = 0; i < 100 && Game().isDestroying(); ++i) Frame();
  Frames(2);
  EXPECT_GT(next->r, 4);
}

TEST_F(BlocksTest, TheLabelsShowTheScoreAndTheRowsCleared) {
  Enter();
  FillRow(13, {0, 1});
  FillRow(12, {0, 1});
  Shape({"##", "##"}, 12, 0);
  Game().PutBlock();
  Frames(2);
  EXPECT_EQ(MiniTetrisScreen()->LabelMatched->CurrText, u"2");
  EXPECT_EQ(MiniTetrisScreen()->LabelScore->CurrText, u"20");
}

}  // namespace
