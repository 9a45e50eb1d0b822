// Tile ghosts on a replaced clock: the build-up slides every cell in diagonal by diagonal and
// gives it back to the board, the lose blow sends every tile of the selected layer off along its
// curve, and the ghosts' object reports when none is left.
#include <cmath>

#include "engine/core/utils/Maths.h"
#include "tests/game/maingame/PlayFixture.h"

using platform::DrawCall;
using platform::DrawRecorder;

namespace playtest {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

class TileFantomsTest : public PlayFixture {
protected:
  void SetUp() override {
    PlayFixture::SetUp();
    ghosts = New<TTilesFantomsObject>();
    tiles = New<TDisplayer_Tiles>();
  }
  // One frame: the ghosts, then the board.
  std::vector<DrawCall> DrawFrame() {
    Tick();
    DrawRecorder rec;
    ghosts->OnDraw();
    tiles->OnDraw();
    return DrawsOf(rec, emptyPic);
  }

  Ref<TTilesFantomsObject> ghosts;
  Ref<TDisplayer_Tiles> tiles;
};

TEST_F(TileFantomsTest, TheBoardBuildsUpDiagonalByDiagonalAndEveryCellComesBack) {
  Play(boardtest::MlText("1", std::vector<std::string>(10, "1 0 1 0 1 0 1 0 1 0"), 3));  // 30-pixel tiles
  tiles->SetLevel(level);
  const int64_t created = AppTime();
  std::vector<Ref<TTileFantom>> made;
  std::vector<std::pair<float, float>> home;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      home.emplace_back(level->TileAt(0, r, c)->x, level->TileAt(0, r, c)->y);
      made.push_back(CreateTileFantom(r, c, (r + c) * 50 + 500));
      ASSERT_TRUE(made.back());
    }
  EXPECT_EQ(made.back()->WaitTime, created + 1400);
  int alongX = 0;
  for (const Ref<TTileFantom>& g : made) {
    EXPECT_EQ(g->SigX + g->SigY, 1);
    alongX += g->SigX;
  }
  EXPECT_GT(alongX, 25);
  EXPECT_LT(alongX, 75);

  // Each frame every cell whose ghost has started is drawn once (by its ghost, or by the board
  // once the ghost is over), and no other cell is drawn at all.
  const Ref<TTileFantom> first = made[0];
  int firstDraws = 0;
  int frames = 0;
  while (!ghosts->isFinished() && frames < 200) {
    const std::vector<DrawCall> drawn = DrawFrame();
    ++frames;
    const int64_t t = AppTime();
    size_t started = 0;
    for (const Ref<TTileFantom>& g : made) started += t >= g->WaitTime ? 1 : 0;
    ASSERT_EQ(drawn.size(), started) << "frame " << frames;
    if (t >= first->WaitTime && TileFantomsList.Contains(first)) {
      // Coming in from one cell away along its axis, fading in.
      ++firstDraws;
      const float away = static_cast<float>(std::cos(90.0 * first->Per * kDeg)) * 30.0f;
      EXPECT_NEAR(first->Tile->x, home[0].first + away * static_cast<float>(first->SigX), 1e-3);
      EXPECT_NEAR(first->Tile->y, home[0].second + away * static_cast<float>(first->SigY), 1e-3);
      EXPECT_NEAR(first->Alpha, std::sin(90.0 * first->Per * kDeg), 1e-5);
      EXPECT_EQ(level->TileAt(0, 0, 0)->isEnabled, 0);
    }
  }
  EXPECT_EQ(firstDraws, 14);
  // The last ghost starts 1400 ms on and runs 14 frames of 16 ms (and one to leave).
  EXPECT_EQ(frames, (1400 + 15 * kFrameMs) / kFrameMs);
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      const Ref<TDurezezTile> t = level->TileAt(0, r, c);
      EXPECT_EQ(t->isEnabled, 1);
      EXPECT_EQ(std::make_pair(t->x, t->y), home[static_cast<size_t>(r * 10 + c)]) << r << "," << c;
    }
}

TEST_F(TileFantomsTest, EveryLayerOfAGhostsCellWaitsForIt) {
  Play(boardtest::MlText("1 2", {"1 2", "2 1"}));
  CreateTileFantom(0, 1, 100);
  EXPECT_EQ(level->TileAt(0, 0, 1)->isEnabled, 0);
  EXPECT_EQ(level->TileAt(1, 0, 1)->isEnabled, 0);
  EXPECT_EQ(level->TileAt(1, 0, 0)->isEnabled, 1);
  EXPECT_FALSE(CreateTileFantom(2, 0, 0));
  EXPECT_EQ(TileFantomsList.Count(), 1);
  ClearTileFantoms();
  EXPECT_EQ(ghosts->isFinished(), 1);
}

TEST_F(TileFantomsTest, TheLoseBlowSendsEveryTileAwayFromTheCentreAlongItsCurve) {
  Play(boardtest::MlText("1", {"1 0 1 0 1", "0 1 0 1 0", "1 0 1 0 1", "0 1 0 1 0", "1 0 1 0 1"}, 3));
  tiles->SetLevel(level);
  tiles->OnPrepare();
  const int64_t created = AppTime();
  const Ref<TDurezezTile> corner = level->TileAt(0, 0, 0), centre = level->TileAt(0, 2, 2);
  const float cx = corner->x, cy = corner->y;
  std::vector<Ref<TTileFantom_LoseBlow>> made;
  for (auto& row : level->Tile[0])
    for (auto& t : row) made.push_back(CreateTileFantomLoseBlow(t, 0));
  EXPECT_EQ(TileFantomsList.Count(), 50);  // each stands in the list twice
  const Ref<TTileFantom_LoseBlow> c0 = made[0], mid = made[12];
  // The corner is 60 pixels left of and above the centre: it leaves int(84.85 / 2) ms later.
  EXPECT_EQ(mid->WaitTime, created);
  EXPECT_EQ(c0->WaitTime, created + 42);
  const float out = 1000.0f * static_cast<float>(std::cos(-135.0 * kDeg));
  EXPECT_NEAR(c0->mx1, cx + out, 1e-3);
  EXPECT_NEAR(c0->my2, cy + out, 1e-3);
  EXPECT_NEAR(c0->x2, cx + out, 1e-3);
  EXPECT_NEAR(c0->y2, cy + out + 1600.0f, 1e-3);

  // Waiting, a tile stands where it was, drawn by its ghost and no longer by the board.
  std::vector<DrawCall> drawn = DrawFrame();
  ASSERT_EQ(drawn.size(), 50u);
  EXPECT_EQ(c0->Per, 0.0f);
  EXPECT_EQ(std::make_pair(corner->x, corner->y), std::make_pair(cx, cy));
  // Run twice a frame: two steps of 0.005 each frame.
  EXPECT_FLOAT_EQ(mid->Per, 0.01f);
  float lastX = cx, lastY = cy;
  int frames = 1;
  bool centreGoneFirst = false;
  while (!ghosts->isFinished() && frames < 300) {
    DrawFrame();
    ++frames;
    if (mid->isDestroyed && !c0->isDestroyed) {
      // A ghost that ends gives no other cell back while that one is still in flight.
      centreGoneFirst = true;
      EXPECT_EQ(corner->isEnabled, 0);
    }
    if (c0->isDestroyed) continue;
    EXPECT_NEAR(corner->x, CubicBezier(c0->x1, c0->x2, c0->mx1, c0->mx2, c0->Per), 1e-3);
    EXPECT_NEAR(corner->y, CubicBezier(c0->y1, c0->y2, c0->my1, c0->my2, c0->Per), 1e-3);
    EXPECT_NEAR(c0->Alpha, 1.0f - c0->Per, 1e-6);
    if (frames == 10) {
      // Out and away from the centre first...
      EXPECT_LT(corner->x, lastX);
      EXPECT_LT(corner->y, lastY);
    }
    lastX = corner->x;
    lastY = corner->y;
  }
  EXPECT_TRUE(centreGoneFirst);
  // ...then down past where it started; about a hundred frames after it left.
  EXPECT_GT(lastY, cy + 500.0f);
  EXPECT_GE(frames, 100);
  EXPECT_LE(frames, 104);
  for (auto& row : level->Tile[0])
    for (auto& t : row) {
      EXPECT_EQ(std::make_pair(t->x, t->y), std::make_pair(-100.0f, -100.0f));
      EXPECT_EQ(t->isEnabled, 0);
    }
  DrawRecorder rec;
  tiles->OnDraw();
  EXPECT_TRUE(DrawsOf(rec, emptyPic).empty());
  EXPECT_TRUE(DrawsOf(rec, tilePic).empty());
}

}  // namespace
}  // namespace playtest
