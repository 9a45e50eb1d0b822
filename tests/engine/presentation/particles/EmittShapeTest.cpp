// Emission shapes: the ranges of their random points on a plain, scaled and turned emitter, and
// their text form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/presentation/particles/EmittShape.h"
#include "platform/Random.h"

namespace {

// Points are drawn from a seeded generator into one reused TDim, so bounds are checked over a
// repeatable sequence. The turning test depends on its order: CalculateY takes no arguments and
// gives the y of the point last passed to CalculateX. Parsed shapes are told apart by their
// dynamic type.
TEST(EmittShapeTest, ARectangleOfWidthZeroAlwaysYieldsTheEmittersOwnX) {
  platform::SeedRnd(3);
  Ref<TEmittShape> s = New<TEmittShape>();
  // The height is the full one, centred on the emitter, so 20 allows y from -10 to 10.
  s->SetDim(0, 20);
  Ref<TGameObject> obj = New<TGameObject>();
  Ref<TDim> out = New<TDim>();
  for (int i = 0; i < 100; ++i) {
    s->GetRandomDim(out, *obj);
    EXPECT_EQ(out->x, 0);
    EXPECT_GE(out->y, -10);
    EXPECT_LE(out->y, 10);
  }
}

TEST(EmittShapeTest, AnEllipseOnAnEmitterScaledByTwoReachesTwiceItsHalfAxes) {
  platform::SeedRnd(4);
  Ref<TEmittShape> s = EmittShapeFromString(u"1|100|50");
  ASSERT_NE(dynamic_cast<TEmittShapeCircle*>(s.Get()), nullptr);
  Ref<TGameObject> obj = New<TGameObject>();
  obj->ScaleX = obj->ScaleY = 2;
  Ref<TDim> out = New<TDim>();
  float maxX = 0, maxY = 0;
  for (int i = 0; i < 2000; ++i) {
    s->GetRandomDim(out, *obj);
    maxX = std::max(maxX, std::abs(out->x));
    maxY = std::max(maxY, std::abs(out->y));
  }
  EXPECT_LE(maxX, 200.001f);
  EXPECT_LE(maxY, 100.001f);
  // Half axes of 100 and 50 times two allow 200 and 100. These lower bounds lie above the unscaled
  // 100 and 50, so an ignored scale fails.
  EXPECT_GT(maxX, 150);
  EXPECT_GT(maxY, 75);
}

TEST(EmittShapeTest, ATurnedEmitterTurnsThePoint) {
  Ref<TEmittShape> s = New<TEmittShape>();
  EXPECT_NEAR(s->CalculateX(10, 0, 90), 0, 1e-4f);
  EXPECT_NEAR(s->CalculateY(), 10, 1e-4f);
}

TEST(EmittShapeTest, TheTextFormRoundTripsAndAnUnknownTextGivesAnEmptyRectangle) {
  Ref<TEmittShape> r = EmittShapeFromString(u"0|40|20");
  EXPECT_EQ(dynamic_cast<TEmittShapeCircle*>(r.Get()), nullptr);
  EXPECT_EQ(r->Width, 40);
  EXPECT_EQ(r->Height, 20);
  EXPECT_EQ(EmittShapeFromString(r->ToString())->Width, 40);
  EXPECT_EQ(New<TEmittShapeCircle>()->ToString().substr(0, 2), u"1|");
  Ref<TEmittShape> bad = EmittShapeFromString(u"");
  EXPECT_EQ(bad->Width, 0);
  EXPECT_EQ(bad->Height, 0);
  // Copying through the base type must keep the shape's real class.
  EXPECT_EQ(dynamic_cast<TEmittShapeCircle*>(r->Copy().Get()), nullptr);
  EXPECT_NE(dynamic_cast<TEmittShapeCircle*>(EmittShapeFromString(u"1|3|4")->Copy().Get()), nullptr);
}

}  // namespace
