// Primitive and curve objects on the offscreen renderer: rectangles, ovals and lines of the object's
// size and colour, and tracks drawn as straight and Bezier segments; their object-block entries and
// their type ids in the factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Factory.h"
#include "engine/presentation/objects/Primitive.h"
#include "platform/Display.h"
#include "platform/Draw.h"

namespace {

// Opens an offscreen display of 200 x 120 with a virtual resolution of the same size, so object
// coordinates can be compared directly with pixels. Each test starts from a black screen.
class PrimitiveTest : public ::testing::Test {
protected:
  void SetUp() override {
    TAppPrimitive::StaticClass();
    TAppCurve::StaticClass();
    // Headless mode has to be chosen before the display is opened.
    platform::SetHeadlessDisplay(true);
    ASSERT_TRUE(platform::OpenDisplay(200, 120));
    platform::ResetDrawState();
    platform::SetVirtualResolution(200, 120);
    platform::SetClsColor(0, 0, 0);
    platform::Cls();
  }

  // Whether the pixel has the object's colour (red) or the background.
  static bool Lit(const platform::Pixmap& f, int x, int y) { return (f.At(x, y) >> 16 & 0xFF) > 128; }

  // Makes an object at the given place in pure red, the only channel that Lit() looks at. The
  // caller has to Free() it.
  template <typename T>
  static Ref<T> Placed(float x, float y, float w, float h) {
    Ref<T> o = New<T>();
    o->Dim->SetData(x, y, w, h);
    o->RGB->r = 255;
    o->RGB->g = 0;
    o->RGB->b = 0;
    o->CalculateChildren();
    return o;
  }
};

struct Pixel {
  int x, y;
};

struct PrimitiveCase {
  const char* title;
  int type;
  float x, y, w, h;
  std::vector<Pixel> lit, dark;
};

// Each case lists pixels just inside and just outside the shape. The filled box is half open: x =
// 10 with width 30 covers 10 to 39, so 40 stays dark. A negative width counts back from x: 50 - 20
// gives 30 to 49.
const PrimitiveCase kPrimitives[] = {
    {"FilledRectangleCoversItsBoxOnly", 0, 10, 20, 30, 10,
     {{10, 20}, {39, 29}, {25, 25}}, {{40, 25}, {25, 30}, {9, 20}}},
    {"OvalLeavesTheCornersOfItsBox", 1, 20, 20, 40, 40,
     {{40, 40}, {40, 22}, {22, 40}}, {{21, 21}, {58, 58}}},
    // From x to x + w, both ends.
    {"LineIncludesItsLastPixel", 2, 10, 50, 100, 0,
     {{10, 50}, {60, 50}, {110, 50}}, {{111, 50}, {60, 51}}},
    {"NegativeSizeCoversTheSameBoxAsItsPositiveOne", 0, 50, 40, -20, -10,
     {{30, 30}, {49, 39}}, {{50, 40}, {29, 30}}},
    {"UnknownTypeDrawsNothing", 3, 10, 80, 50, 20, {}, {{10, 80}, {30, 90}}},
};

class PrimitiveTable : public PrimitiveTest, public ::testing::WithParamInterface<PrimitiveCase> {};

TEST_P(PrimitiveTable, Draws) {
  const PrimitiveCase& c = GetParam();
  Ref<TAppPrimitive> p = Placed<TAppPrimitive>(c.x, c.y, c.w, c.h);
  p->PrimType = c.type;
  p->Draw();
  // The pixels are read back once, after drawing, and all points of the case are looked up in that
  // copy.
  const platform::Pixmap f = platform::ReadPixels();
  for (const Pixel& px : c.lit) EXPECT_TRUE(Lit(f, px.x, px.y)) << px.x << "," << px.y;
  for (const Pixel& px : c.dark) EXPECT_FALSE(Lit(f, px.x, px.y)) << px.x << "," << px.y;
  p->Free();
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrimitiveTable, ::testing::ValuesIn(kPrimitives),
                         [](const ::testing::TestParamInfo<PrimitiveCase>& info) { return info.param.title; });

TEST_F(PrimitiveTest, TypeDataIsWrittenOnlyWhenNotARectangle) {
  Ref<TAppPrimitive> p = New<TAppPrimitive>();
  Ref<TBlockFile> block = CreateBlock(u"Object");
  p->SaveTypeData(block);
  // Type 0, the rectangle, is the default and is left out of the block.
  EXPECT_FALSE(BlockExists(block, u"PrimType"));
  p->PrimType = 2;
  p->SaveTypeData(block);
  Ref<TAppPrimitive> back = New<TAppPrimitive>();
  back->LoadTypeData(block);
  EXPECT_EQ(back->PrimType, 2);
  // The object still holds type 2 here. A block without the entry must set it back to 0 rather
  // than leave the old value.
  back->LoadTypeData(CreateBlock(u"Object"));
  EXPECT_EQ(back->PrimType, 0);
  p->Free();
  back->Free();
}

TEST_F(PrimitiveTest, TheFactoryMakesTheThreeKindsFromTheirIds) {
  Ref<TGameObject> p = CreateGameObjectByType(16, u"");
  Ref<TGameObject> c = CreateGameObjectByType(18, u"");
  EXPECT_NE(dynamic_cast<TAppPrimitive*>(p.Get()), nullptr);
  EXPECT_NE(dynamic_cast<TAppCurve*>(c.Get()), nullptr);
  EXPECT_EQ(p->GetType(), 16);
  EXPECT_EQ(c->GetType(), 18);
  // Id 17 lies between the two made above and belongs to the sound source, so only its name is
  // looked up.
  EXPECT_EQ(FactoryClassName(17), u"TAppSoundSource");
  p->Free();
  c->Free();
}

TEST_F(PrimitiveTest, AnUprightStraightSegmentIsARectangleLineThickWide) {
  Ref<TAppCurve> c = Placed<TAppCurve>(100, 10, 0, 0);
  // The track is relative to the object at (100, 10). Half the thickness of 4 is taken off both
  // coordinates, so the box starts at (98, 8) and covers x 98 to 101 and y 8 to 67. The length
  // stays 60, so y = 68 is dark.
  c->Track = CreateTrack(0, 0, 0, 60);
  c->LineThick = 4;
  c->Draw();
  const platform::Pixmap f = platform::ReadPixels();
  // At (x - 2, y - 2), 4 wide and 60 high.
  for (int x = 98; x <= 101; ++x) EXPECT_TRUE(Lit(f, x, 40)) << x;
  EXPECT_FALSE(Lit(f, 97, 40));
  EXPECT_FALSE(Lit(f, 102, 40));
  EXPECT_TRUE(Lit(f, 99, 8));
  EXPECT_FALSE(Lit(f, 99, 68));
  c->Free();
}

TEST_F(PrimitiveTest, TheDefaultCurveIsALevelLineAndASlantedOneIsALine) {
  Ref<TAppCurve> c = Placed<TAppCurve>(10, 10, 0, 0);
  c->Draw();
  Ref<TAppCurve> s = Placed<TAppCurve>(10, 30, 0, 0);
  s->Track = CreateTrack(0, 0, 40, 40);
  s->Draw();
  const platform::Pixmap f = platform::ReadPixels();
  EXPECT_TRUE(Lit(f, 10, 10));
  // The default track is 128 pixels long and one high: from x = 10 it ends at 137, and the row
  // below stays dark.
  EXPECT_TRUE(Lit(f, 137, 10));
  EXPECT_FALSE(Lit(f, 138, 10));
  EXPECT_FALSE(Lit(f, 70, 11));
  // The slanted line runs from (10, 30) by (40, 40), so its middle is (30, 50).
  EXPECT_TRUE(Lit(f, 30, 50));
  // World points come through the object's turn and scale and may fall a hair short of a whole
  // pixel, so the end is looked for in its pixel or the one before it.
  EXPECT_TRUE(Lit(f, 50, 70) || Lit(f, 49, 69));
  EXPECT_FALSE(Lit(f, 51, 71));
  EXPECT_FALSE(Lit(f, 30, 40));
  c->Free();
  s->Free();
}

// A quadratic segment from (0, 0) to (100, 0) pulled by (50, 80): its middle at (50, 40).
TEST_F(PrimitiveTest, BezierSegmentsFollowTheirControlPointsToTheEndKey) {
  Ref<TAppCurve> q = Placed<TAppCurve>(20, 10, 0, 0);
  // Four numbers give a straight segment, six a quadratic one with one control point, and eight a
  // cubic one with two.
  q->Track = CreateTrack(0, 0, 100, 0, 50, 80);
  q->Draw();
  Ref<TAppCurve> k = Placed<TAppCurve>(20, 70, 0, 0);
  k->Track = CreateTrack(0, 0, 150, 0, 0, 40, 150, 40);
  k->Draw();
  const platform::Pixmap f = platform::ReadPixels();
  // The middle (50, 40) is shifted by the object's place (20, 10) to (70, 50). The straight line
  // between the ends must stay dark.
  EXPECT_TRUE(Lit(f, 70, 50));
  EXPECT_FALSE(Lit(f, 70, 11));
  EXPECT_TRUE(Lit(f, 20, 10));
  EXPECT_TRUE(Lit(f, 120, 10) || Lit(f, 119, 10));  // the end key reached
  EXPECT_FALSE(Lit(f, 121, 10));
  // At the middle of a cubic, the ends weigh 1/8 each and the control points 3/8 each: x = 150 *
  // 3/8 + 150 * 1/8 = 75 and y = 40 * 3/8 * 2 = 30. The object's place (20, 70) makes that (95,
  // 100).
  EXPECT_TRUE(Lit(f, 95, 100));  // the cubic's middle: (75, 30) from its start
  EXPECT_TRUE(Lit(f, 170, 70));
  EXPECT_FALSE(Lit(f, 95, 71));
  q->Free();
  k->Free();
}

TEST_F(PrimitiveTest, ACurveKeepsItsTrackInItsBlockAndCopiesIt) {
  Ref<TAppCurve> c = New<TAppCurve>();
  c->Track = CreateTrack(1, 2, 3, 4);
  c->LineThick = 3;
  Ref<TBlockFile> block = CreateBlock(u"Object");
  c->SaveTypeData(block);
  Ref<TAppCurve> back = New<TAppCurve>();
  back->LoadTypeData(block);
  EXPECT_EQ(back->Track->ToString(), c->Track->ToString());
  const String before = back->Track->ToString();
  // A block without a track leaves the current one in place, unlike the primitive's type, which
  // falls back to 0.
  back->LoadTypeData(CreateBlock(u"Object"));
  EXPECT_EQ(back->Track->ToString(), before);
  Ref<TAppCurve> copy = New<TAppCurve>();
  c->CopyOwn(*copy);
  // The copy gets a track object of its own with equal content, so editing one curve does not
  // change the other. The thickness is not carried over: the source has 3 and the copy stays at 1.
  EXPECT_NE(copy->Track, c->Track);
  EXPECT_EQ(copy->Track->ToString(), c->Track->ToString());
  EXPECT_EQ(copy->LineThick, 1);
  c->Free();
  back->Free();
  copy->Free();
}

}  // namespace
