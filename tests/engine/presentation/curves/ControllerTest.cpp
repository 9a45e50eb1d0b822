/*
 * Builds value curves from text or from given points and checks their samples, their editing and
 * the text they write back. In the text, spaces part the points, and a point is
 * position|value|kind followed by the control values of a curved kind. The kind of a point shapes
 * the stretch up to the next one: 0 is straight, 1 has one control value and 2 has two. Each test
 * makes its own curves; only the list of recent reports is shared.
 */
#include <gtest/gtest.h>

#include "engine/core/system/AppError.h"
#include "engine/presentation/curves/Controller.h"

using platform::FromUtf8;

namespace {

// A new curve on every call, worth 100 * position between 0 and 1, so it can serve as the unedited
// reference.
Ref<TAppController> Line() { return ControllerFromString(u"0|0|0 1|100|0"); }

TEST(Controller, SamplingTable) {
  struct Case {
    const char16_t* text;
    float pos, value;
  };
  // Half way, the kind 2 row gives 0.375 * 100 + 0.125 * 100 = 50 and the kind 1 row 0.5 * 100 =
  // 50. Kind 3 gives the starting value there.
  const Case cases[] = {
      {u"0|0|0 1|100|0", 0.5f, 50},        {u"0|0|0 1|100|0", 1, 100},
      {u"0|0|0 1|100|0", 7, 100},          {u"0|0|0 1|100|0", -1, 100},  // past either end: the last point
      {u"0|0|0 1|100|0", 0, 0},            {u"0|0|2|0|100 1|100|0", 0.5f, 50},
      {u"0|0|1|100 1|0|0", 0.5f, 50},      {u"0|10|0 0.5|20|0 1|0|0", 0.75f, 10},
      {u"0|0|3 1|100|0", 0.5f, 0},         {u"0.5|42|0", 0.1f, 42},  // a single point
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ControllerFromString(c.text)->GetValue(c.pos), c.value) << String(c.text).size();
}

// The control values equal the end values, which makes the ends flat: at 0.001 the curve has risen
// by about 0.0003, where a straight line would give 0.1.
TEST(Controller, CubicSegmentStartsAndEndsFlat) {
  Ref<TAppController> c = ControllerFromString(u"0|0|2|0|100 1|100|0");
  EXPECT_NEAR(c->GetValue(0.001f) - c->GetValue(0), 0, 0.01);
  EXPECT_NEAR(c->GetValue(0.999f), 100, 0.01);
}

TEST(Controller, TextFormsRoundTrip) {
  // Only text in the writer's own form comes back letter for letter: 0.5 would return as
  // 0.500000000.
  for (const char16_t* text : {u"0|0|0 1|100|0", u"0|0.500000000|1|2.25000000 1|100|0", u"0.250000000|-3|2|1|2 0.750000000|4|0"}) {
    EXPECT_EQ(ControllerFromString(text)->Save(), String(text));
  }
  EXPECT_EQ(CreateControlPoint(1, 0.5f, 3)->Save(), u"");
  // CreateControlPoint takes the value first and then the position, while the text has the
  // position first.
  EXPECT_EQ(CreateControlPoint(0.333333343f, 1)->Save(), u"1|0.333333343|0");
}

TEST(Controller, EveryPieceIsAPointReadByTheTextToFloatConversion) {
  struct Case {
    const char* text;
    size_t points;
    const char* written;
  };
  for (const Case& c : {
           Case{"0|5|0  1|9|0", 3, "0|5|0 0|0|0 1|9|0"},  // an empty piece is a default point
           Case{"0|abc|0 1|100|0", 2, "0|0|0 1|100|0"},
           Case{"0|0|0 x|1|0", 2, "0|0|0 0|1|0"},
           Case{"0|zero|0", 1, "0|0|0"},
           Case{"1e|0|0", 1, "1|0|0"},
           Case{"0.5|7", 1, "0.500000000|7|0"},  // missing pieces keep their fields
           Case{"0|1|1|2|3|4", 1, "0|1|1|2"},    // extra pieces are ignored
           Case{"0|1e39|0", 1, "0|3.40282347e+38|0"},
       }) {
    ClearRecentReports();
    Ref<TAppController> ctl = ControllerFromString(FromUtf8(c.text));
    EXPECT_EQ(ctl->Values.size(), c.points) << c.text;
    EXPECT_EQ(ctl->Save(), FromUtf8(c.written)) << c.text;
    EXPECT_TRUE(RecentReports().empty()) << c.text;
  }
  // The text of the edge case samples as the straight two-point line.
  EXPECT_FLOAT_EQ(ControllerFromString(u"0|abc|0 1|100|0")->GetValue(0.5f), 50);
}

TEST(Controller, PointsStaySortedAndPutNewPointKeepsTheCurve) {
  Ref<TAppController> c = Line();
  Ref<TContValStat> p = c->PutNewPoint(0.25f);
  ASSERT_EQ(c->Values.size(), 3u);
  EXPECT_EQ(c->Values[1], p);
  EXPECT_FLOAT_EQ(p->Value, 25);
  for (float pos : {0.1f, 0.3f, 0.8f}) EXPECT_FLOAT_EQ(c->GetValue(pos), Line()->GetValue(pos));

  c->AddNewPoint(CreateControlPoint(7, 0.0005f));  // equal to 0 in thousandths: after the first
  EXPECT_EQ(c->Values[1]->Value, 7);
  c->RemovePoint(p);
  EXPECT_EQ(c->Values.size(), 3u);
  EXPECT_EQ(c->GetNextCVS(c->Values.back()), nullptr);
  EXPECT_EQ(c->GetNextCVS(c->Values[0]), c->Values[1]);
  // Points are looked up by identity: this one equals the first in position and value but is not
  // in the curve.
  EXPECT_EQ(c->GetNextCVS(CreateControlPoint(0, 0)), nullptr);
}

TEST(Controller, FindOnPositionIsExact) {
  Ref<TAppController> c = ControllerFromString(u"0|0|0 0.5|1|0 1|2|0");
  EXPECT_NE(c->FindCVSOnPosition(0.5f), nullptr);
  // In thousandths, as the sorting compares, the two positions would be equal; finding has no such
  // tolerance.
  EXPECT_EQ(c->FindCVSOnPosition(0.5001f), nullptr);
}

TEST(Controller, SmoothPointsAndCopies) {
  std::vector<Ref<TContValStat>> points = {CreateControlPoint(10, 1), CreateControlPoint(0, 0)};
  Ref<TAppController> c = ControllerFromPoints(points, 1);
  // Smoothing follows the given order: the first given point gets the Bezier segment.
  EXPECT_EQ(points[0]->isBezier, 2);
  EXPECT_EQ(points[0]->Mod2, 0);
  EXPECT_EQ(points[1]->isBezier, 0);
  // The controller takes the given points themselves and sorts them by position, so the second one
  // comes first.
  EXPECT_EQ(c->Values[0], points[1]);

  Ref<TAppController> copy = c->Copy();
  EXPECT_EQ(copy->Save(), c->Save());
  EXPECT_NE(copy->Values[0], c->Values[0]);
}

}  // namespace
