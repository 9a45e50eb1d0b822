// The board displayers on a small level: the layer drawn in each cell, the tool icon and the
// refusal sign, the hovered row and column, and both fades at several frame factors.
#include "engine/core/objects/Factory.h"
#include "game/shell/GameStartup.h"
#include "tests/game/maingame/PlayFixture.h"

using platform::DrawCall;
using platform::DrawRecorder;

namespace playtest {
namespace {

class DisplayersTest : public PlayFixture {
protected:
  void SetUp() override {
    PlayFixture::SetUp();
    // Layer 0 is palette 1 (red), layer 1 palette 3 (blue).
    Play(boardtest::MlText("1 3", {"1 3 0", "0 1 3", "3 0 1"}));
    tiles = New<TDisplayer_Tiles>();
    numbers = New<TDisplayer_Numbers>();
    tiles->SetLevel(level);
    numbers->SetLevel(level);
    tiles->NoImage = noPic;
    for (int k = 0; k < 7; ++k) {
      TDisplayer_Tiles::CursorIcons[0][static_cast<size_t>(k)] = dotIcons[static_cast<size_t>(k)] = Picture();
      TDisplayer_Tiles::CursorIcons[1][static_cast<size_t>(k)] = hammers[static_cast<size_t>(k)] = Picture();
    }
    // Each layer's covered cells get a picture of their own, so a draw tells which layer drew it.
    for (int layer = 0; layer < 2; ++layer)
      for (auto& row : level->Tile[static_cast<size_t>(layer)])
        for (auto& t : row) t->ImageEmpty = layerEmpty[static_cast<size_t>(layer)];
  }
  void TearDown() override {
    for (auto& icons : TDisplayer_Tiles::CursorIcons) icons.fill(nullptr);
    PlayFixture::TearDown();
  }

  // A click of the hand on a cell of the selected layer, and the frames until its animation ends.
  void Uncover(int r, int c) {
    PointAt(r, c);
    Press(1);
    Frame();
    Frame();
    Release(1);
    Frame();
    for (int i = 0; i < 200 && logic->isCoverAnimating; ++i) Frame();
    Mouse::x = Mouse::y = 0;
    Frame();
    UpdateDeltaTime();  // the frames above do not count toward the next frame factor
  }

  // What drew at the cell's place: "L0"/"L1" a layer's covered picture, "D" a known empty cell,
  // "T r,g,b" a colour tile.
  std::string DrawnAt(const DrawRecorder& rec, int r, int c) {
    const Ref<TDurezezTile> t = level->TileAt(0, r, c);
    std::string out;
    for (const DrawCall& call : rec.Calls()) {
      if (call.op != platform::DrawOp::Image || call.args[0] != t->x || call.args[1] != t->y) continue;
      if (call.image == layerEmpty[0]->Texture->Img) out += "L0 ";
      if (call.image == layerEmpty[1]->Texture->Img) out += "L1 ";
      if (call.image == dotPic->Texture->Img) out += "D ";
      if (call.image == tilePic->Texture->Img)
        out += "T " + std::to_string(call.state.red) + "," + std::to_string(call.state.green) + "," +
               std::to_string(call.state.blue) + " ";
    }
    return out;
  }

  Ref<TDisplayer_Tiles> tiles;
  Ref<TDisplayer_Numbers> numbers;
  Ref<TAppImage> noPic = Picture();
  std::array<Ref<TAppImage>, 2> layerEmpty = {Picture(), Picture()};
  std::array<Ref<TAppImage>, 7> dotIcons, hammers;
};

TEST_F(DisplayersTest, ARevealedCellShowsItsColourWhicheverLayerIsSelected) {
  Uncover(0, 0);
  ASSERT_EQ(level->TileAt(0, 0, 0)->isDone(), 1);
  // Red's row 0 and column 0 are solved by it, so red shows the rest of them as known empty.
  struct Case {
    int layer, r, c;
    std::string drawn;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, "T 200,40,40 "}, {0, 0, 1, "D "},  {0, 2, 0, "D "},  {0, 1, 1, "L0 "}, {0, 1, 2, "L0 "},
      {1, 0, 0, "T 200,40,40 "}, {1, 0, 1, "L1 "}, {1, 2, 0, "L1 "}, {1, 1, 1, "L1 "}, {1, 1, 2, "L1 "}};
  for (int layer : {0, 1}) {
    logic->SetCurrColorByIndex(layer);
    DrawRecorder rec;
    tiles->OnDraw();
    for (const Case& k : cases) {
      if (k.layer != layer) continue;
      EXPECT_EQ(DrawnAt(rec, k.r, k.c), k.drawn) << layer << ": " << k.r << "," << k.c;
    }
  }
}

TEST_F(DisplayersTest, TheHoveredTileShowsTheToolIconUnlessAHoldIsActive) {
  tiles->OnDraw();
  {
    DrawRecorder rec;
    tiles->OnDraw();
    EXPECT_TRUE(DrawsOf(rec, dotIcons[3]).empty());
    EXPECT_TRUE(DrawsOf(rec, hammers[3]).empty());
  }
  logic->SetCurrColorByIndex(1);
  PointAt(1, 2);
  Frame();
  const Ref<TDurezezTile> over = level->TileAt(1, 1, 2);
  ASSERT_EQ(logic->Over, over);
  // Whatever state the object left: the icon draws opaque, unscaled and unrotated.
  platform::SetAlpha(0.3f);
  platform::SetScale(2, 2);
  {
    DrawRecorder rec;
    tiles->OnDraw();
    const std::vector<DrawCall> dots = DrawsOf(rec, dotIcons[3]);  // the level's size index is 3
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0].args, (std::vector<float>{over->x, over->y}));
    EXPECT_EQ(std::vector<int>({dots[0].state.red, dots[0].state.green, dots[0].state.blue}),
              std::vector<int>({50, 90, 220}));  // the blue layer's colour
    EXPECT_EQ(dots[0].state.alpha, 1.0f);
    EXPECT_EQ(dots[0].state.scaleX, 1.0f);
    EXPECT_EQ(dots[0].state.blend, 3);
    EXPECT_TRUE(DrawsOf(rec, hammers[3]).empty());
  }
  logic->SetCurrHand(2);
  {
    DrawRecorder rec;
    tiles->OnDraw();
    const std::vector<DrawCall> hammer = DrawsOf(rec, hammers[3]);
    ASSERT_EQ(hammer.size(), 1u);
    EXPECT_EQ(std::vector<int>({hammer[0].state.red, hammer[0].state.green, hammer[0].state.blue}),
              std::vector<int>({255, 255, 255}));
    EXPECT_TRUE(DrawsOf(rec, dotIcons[3]).empty());
  }
  Press(1);
  Frame();
  ASSERT_NE(logic->isHolded, 0);
  DrawRecorder rec;
  tiles->OnDraw();
  EXPECT_TRUE(DrawsOf(rec, hammers[3]).empty());
}

// The hovered tile and its row and column are lit at the pulse of the frame they are drawn in,
// however many frames drew before at another pulse.
TEST_F(DisplayersTest, TheHighlightsFollowThePulseFrameByFrame) {
  PointAt(1, 1);
  Frame();
  const Ref<TDurezezTile> over = level->TileAt(0, 1, 1);
  ASSERT_EQ(logic->Over, over);
  for (float pulse : {0.0f, 0.5f, 1.0f, 0.25f, 0.25f, 0.0f}) {
    SCOPED_TRACE(pulse);
    TDurezezTileCover::CoverPulse = pulse;
    DrawRecorder rec;
    tiles->OnDraw();
    int lit = 0;
    for (const DrawCall& call : rec.Calls()) {
      if (call.op != platform::DrawOp::Rect) continue;
      ++lit;
      EXPECT_NEAR(call.state.alpha, 0.15f + 0.1f * std::sin(pulse * static_cast<float>(M_PI) / 2), 1e-5);
    }
    EXPECT_EQ(lit, 5);  // the tile, the two others of its row and of its column
  }
  TDurezezTileCover::CoverPulse = TDurezezTileCover::CoverPulseTarget = 0;
}

TEST_F(DisplayersTest, HoldingIntoTheClueCornerShowsTheRefusalSign) {
  const int fx = level->GetFirstTileX(), fy = level->GetFirstTileY();
  struct Case {
    bool held;
    int x, y;
    bool sign;
  };
  for (const Case& k : {Case{true, fx - 1, fy - 1, true}, Case{true, fx - 1, fy + 5, false},
                        Case{true, fx + 5, fy - 1, false}, Case{false, fx - 1, fy - 1, false},
                        Case{true, fx, fy - 1, false}, Case{true, fx - 1, fy, false}}) {
    Release(1);
    Frame();
    // The last case's line, applied on release, animates: no hold starts until it has ended.
    for (int i = 0; i < 200 && logic->CountSpecialCovers; ++i) Frame();
    PointAt(1, 1);
    if (k.held) Press(1);
    Frame();
    Mouse::x = k.x;
    Mouse::y = k.y;
    Frame();
    ASSERT_EQ(logic->isHolded != 0, k.held) << k.x << "," << k.y;
    DrawRecorder rec;
    tiles->OnDraw();
    const std::vector<DrawCall> signs = DrawsOf(rec, noPic);
    ASSERT_EQ(signs.size(), k.sign ? 1u : 0u) << k.held << " " << k.x << "," << k.y;
    if (!k.sign) continue;
    EXPECT_EQ(signs[0].args, (std::vector<float>{level->CurrX - 68, level->CurrY - 68}));
    EXPECT_EQ(signs[0].state.alpha, 1.0f);
    EXPECT_EQ(signs[0].state.red + signs[0].state.green + signs[0].state.blue, 3 * 255);
  }
}

TEST_F(DisplayersTest, TheNumbersHighlightTheHoveredRowAndColumnOfTheSelectedLayer) {
  const Ref<TAppImage> columnBand = Picture(), rowBand = Picture();
  TDurezezNumberLine::LineBackImages = {columnBand, rowBand};
  logic->SetCurrColorByIndex(1);
  PointAt(2, 1);
  Frame();
  DrawRecorder rec;
  numbers->OnDraw();
  TDurezezNumberLine::LineBackImages = {};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(level->TopNumbers[1][static_cast<size_t>(i)]->isHover, i == 1 ? 1 : 0) << i;
    EXPECT_EQ(level->LeftNumbers[1][static_cast<size_t>(i)]->isHover, i == 2 ? 1 : 0) << i;
  }
  ASSERT_EQ(DrawsOf(rec, columnBand).size(), 1u);
  EXPECT_EQ(DrawsOf(rec, columnBand)[0].args[0], level->TileAt(0, 0, 1)->x);
  ASSERT_EQ(DrawsOf(rec, rowBand).size(), 1u);
  EXPECT_EQ(DrawsOf(rec, rowBand)[0].args[1], level->TileAt(0, 2, 0)->y);

  // Nothing hovered: no line is highlighted.
  Mouse::x = Mouse::y = 0;
  Frame();
  numbers->OnDraw();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(level->TopNumbers[1][static_cast<size_t>(i)]->isHover, 0);
    EXPECT_EQ(level->LeftNumbers[1][static_cast<size_t>(i)]->isHover, 0);
  }
}

TEST_F(DisplayersTest, WithoutALevelNothingIsDrawn) {
  tiles->SetLevel(nullptr);
  numbers->SetLevel(nullptr);
  PointAt(1, 1);
  Frame();
  DrawRecorder rec;
  tiles->OnDraw();
  numbers->OnDraw();
  EXPECT_TRUE(rec.Calls().empty());
}

TEST_F(DisplayersTest, TheFadesTakeTwentyFramesAtSixtyFramesPerSecondAndNeverOvershoot) {
  struct Case {
    int msPerFrame, frames;
  };
  for (const Case& k : {Case{16, 20}, Case{32, 10}, Case{48, 7}}) {
    SCOPED_TRACE(k.msPerFrame);
    tiles->OnPrepare();
    numbers->OnPrepare();
    EXPECT_EQ(tiles->isHidden(), 0);
    EXPECT_EQ(numbers->isHidden(), 1);
    EXPECT_EQ(numbers->RGB->a, 0.0f);
    auto frame = [&] {
      now += k.msPerFrame;
      UpdateDeltaTime();
      tiles->OnUpdate();
      numbers->OnUpdate();
    };
    numbers->dAlpha = 1.0f;
    tiles->HideEmpty();
    for (int i = 1; i < k.frames; ++i) frame();
    EXPECT_EQ(tiles->isHidden(), 0);
    EXPECT_LT(numbers->RGB->a, 1.0f);
    EXPECT_GT(TileOverlayAlpha, 0.0f);
    frame();
    EXPECT_EQ(tiles->isHidden(), 1);
    EXPECT_EQ(TileOverlayAlpha, 0.0f);
    EXPECT_EQ(numbers->RGB->a, 1.0f);
    frame();
    EXPECT_EQ(TileOverlayAlpha, 0.0f);
    EXPECT_EQ(numbers->RGB->a, 1.0f);
    numbers->HideNumbers();
    for (int i = 0; i < k.frames; ++i) frame();
    EXPECT_EQ(numbers->isHidden(), 1);
  }
}

TEST_F(DisplayersTest, TheTilesFadeReachesTheCoveredCellsButNotTheColourTiles) {
  Uncover(0, 0);
  tiles->OnPrepare();
  tiles->HideEmpty();
  for (int i = 0; i < 10; ++i) {
    Tick();
    tiles->OnUpdate();
  }
  DrawRecorder rec;
  tiles->OnDraw();
  const std::vector<DrawCall> covered = DrawsOf(rec, layerEmpty[0]);
  ASSERT_FALSE(covered.empty());
  for (const DrawCall& call : covered) EXPECT_NEAR(call.state.alpha, 0.5f, 1e-5);
  const std::vector<DrawCall> colour = DrawsOf(rec, tilePic);
  ASSERT_EQ(colour.size(), 1u);
  EXPECT_EQ(colour[0].state.alpha, 1.0f);
}

TEST_F(DisplayersTest, TheNumbersFadeWithTheObjectsOwnAlpha) {
  numbers->RGB->a = 0.5f;
  numbers->Calculate();
  DrawRecorder rec;
  numbers->Draw();
  const std::vector<DrawCall> drawn = DrawsOf(rec, numberPic);
  ASSERT_FALSE(drawn.empty());
  // Clues not yet done draw at the object's alpha, done ones fainter still.
  float most = 0;
  for (const DrawCall& call : drawn) most = std::max(most, call.state.alpha);
  EXPECT_FLOAT_EQ(most, 0.5f);
}

TEST(BoardObjectClasses, TheFactoryMakesEachByTheNameAScreenFileGives) {
  RegisterGameClasses();
  for (const char* name : {"TDisplayer_Tiles", "TDisplayer_Numbers", "TCaptionsDisplayer", "TTilesFantomsObject",
                           "TBackCover"}) {
    const Ref<TGameObject> made = CreateGameObjectByType(0, platform::FromUtf8(name));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetClass()->Name(), platform::FromUtf8(name));
  }
}

}  // namespace
}  // namespace playtest
