/*
 * Checks a polygon shape's hit testing, placement, copying, saving and corner editing. PointIn
 * receives the whole placement with each call, while PointOver takes only a point and relies on
 * the placement last given to CountPoly, so that call has to come first. The save test goes
 * through block text and back, then compares hit results rather than stored numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/presentation/curves/Shape.h"

namespace {

struct HitCase {
  float rot, sx, sy, px, py;
  int inside;
};

// A 64 x 64 square about its centre placed at (100, 100).
TEST(Shape, RectangleHitsAtRotationsAndScales) {
  // Half a side is 32. Turned by 45 degrees the corners reach 32 * 1.414 = 45.3 along the axes, so
  // (100, 144) is inside, while (131, 131), 43.8 away, lies beyond the edge at 32.
  const HitCase cases[] = {
      {0, 1, 1, 100, 100, 1},  {0, 1, 1, 131, 131, 1},   {0, 1, 1, 133, 100, 0},
      {45, 1, 1, 100, 144, 1}, {45, 1, 1, 131, 131, 0},  {45, 1, 1, 144, 100, 1},
      {0, 2, 1, 160, 100, 1},  {0, 2, 1, 100, 140, 0},   {0, 1, 2, 100, 160, 1},
      {45, 2, 2, 100, 188, 1}, {45, 2, 2, 100, 192, 0},  {90, 1, 1, 131, 131, 1},
  };
  Ref<TAppShape> shape = CreateRectShape(64, 64, 0, 0);
  for (const HitCase& c : cases) {
    EXPECT_EQ(shape->PointIn(100, 100, c.px, c.py, c.rot, c.sx, c.sy), c.inside)
        << "rot " << c.rot << " scale " << c.sx << "," << c.sy << " point " << c.px << "," << c.py;
  }
}

TEST(Shape, PointOverUsesTheLastPlacementAndTruncatesThePoint) {
  Ref<TAppShape> shape = CreateRectShape(10, 10, 0, 0);
  shape->CountPoly(50, 50, 0, 1, 1);
  EXPECT_EQ(shape->PointOver(54.9f, 50), 1);  // 54 lies inside the edge at 55
  EXPECT_EQ(shape->PointOver(10, 10), 0);
  shape->CountPoly(10, 10, 0, 1, 1);
  EXPECT_EQ(shape->PointOver(10, 10), 1);
}

TEST(Shape, OffsetCentreFollowsRotationAndSurvivesACopy) {
  // A square whose centre lies 10 to the right of the owner's origin.
  Ref<TAppShape> shape = CreateShape({0, 20, 20, 0}, {-10, -10, 10, 10}, 10, 0);
  EXPECT_FLOAT_EQ(shape->CDist, 10);
  // Unturned, the square spans x from 100 to 120.
  EXPECT_EQ(shape->PointIn(100, 100, 118, 100, 0, 1, 1), 1);
  EXPECT_EQ(shape->PointIn(100, 100, 98, 100, 0, 1, 1), 0);
  // Turned half a turn the centre is 10 to the left.
  EXPECT_EQ(shape->PointIn(100, 100, 82, 100, 180, 1, 1), 1);

  Ref<TAppShape> copy = shape->Copy();
  // Only 105 and 118 are inside, so both answers are compared.
  for (float px : {82.0f, 98.0f, 105.0f, 118.0f, 121.0f})
    EXPECT_EQ(copy->PointIn(100, 100, px, 100, 0, 1, 1), shape->PointIn(100, 100, px, 100, 0, 1, 1)) << px;
}

TEST(Shape, SaveAndLoadKeepCornersAndCentre) {
  Ref<TAppShape> shape = CreateShape({0, 30, 0}, {0, 0, 40}, 5, 5);
  Ref<TBlockFile> root = CreateBlock(u"Obj");
  shape->Save(root);
  const String text = BlockFileText(*root);
  EXPECT_NE(text.find(u"Points = 3"), String::npos);
  // Corners are numbered from 1.
  EXPECT_NE(text.find(u"Point3 ="), String::npos);
  EXPECT_EQ(text.find(u"Point4"), String::npos);

  Ref<TAppShape> loaded = ShapeFromBlock(GetBlockByPathNoNew(ParseBlockText(text, u"Obj"), u"Shape"));
  ASSERT_EQ(loaded->PolyDist.size(), 3u);
  EXPECT_EQ(loaded->DrawPolyX.size(), 3u);
  // A turned grid of points would show a wrong corner or centre that the counts miss.
  for (float px = -10; px <= 50; px += 3)
    for (float py = -10; py <= 50; py += 3)
      EXPECT_EQ(loaded->PointIn(0, 0, px, py, 30, 1, 1), shape->PointIn(0, 0, px, py, 30, 1, 1)) << px << "," << py;
}

TEST(Shape, LoadOfAHugeOrDamagedCountGivesABoundedShape) {
  for (const char16_t* text : {u"Shape {\nPoints = 1e30\n}\n", u"Shape {\nPoints = -4\n}\n",
                               u"Shape {\nPoints = nan\n}\n"}) {
    Ref<TBlockFile> root = ParseBlockText(text, u"Obj");
    Ref<TAppShape> shape = ShapeFromBlock(GetBlockByPathNoNew(root, u"Shape"));
    // The exact count is left open; only the ceiling matters.
    EXPECT_LE(shape->PolyDist.size(), size_t{4096});
    EXPECT_EQ(shape->PointIn(0, 0, 0, 0, 0, 1, 1), 0);
  }
}

TEST(Shape, MovePointSnapsToAGridOfEight) {
  Ref<TAppShape> shape = CreateRectShape(16, 16, 0, 0);
  shape->CountPoly(0, 0, 0, 1, 1);
  shape->MovePoint(0, 13, 21, 1);
  // 13 and 21 snap down to 8 and 16, where rounding to nearest would give 16 and 24.
  EXPECT_FLOAT_EQ(shape->PolyDist[0], std::sqrt(8.0f * 8.0f + 16.0f * 16.0f));
  shape->CountPoly(0, 0, 0, 1, 1);
  EXPECT_NEAR(shape->DrawPolyX[0], 8, 1e-4);
  EXPECT_NEAR(shape->DrawPolyY[0], 16, 1e-4);
}

}  // namespace
