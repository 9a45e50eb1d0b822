/*
 * Checks the number, blend, geometry and curve helpers against small hand-worked cases, most of
 * them held in tables that one loop runs through. Blend helpers come in pairs, one writing into an
 * existing value and one making a new value, and the tests pin which fields the first kind leaves
 * untouched. Curve drawing is observed through a recorder that turns each drawn line into a
 * Segment. The stepping tests depend on the global frame factor being 1, so they assert that
 * before anything else.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/system/AppTime.h"
#include "engine/core/utils/Maths.h"
#include "platform/DrawRecorder.h"
#include "platform/Fault.h"
#include "platform/Random.h"

namespace {

// The step StepPerFrame returns when there is no time to spread a move over, and one that Approach
// must accept.
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Segment {
  float x1, y1, x2, y2;
};

// The lines a drawing call makes, recorded without a display.
std::vector<Segment> Strip(const std::function<void()>& draw) {
  // The recorder has to exist before draw runs, or the calls would not be captured.
  platform::DrawRecorder recorder;
  draw();
  std::vector<Segment> lines;
  for (const platform::DrawCall& call : recorder.Calls()) {
    EXPECT_EQ(call.op, platform::DrawOp::Line);
    // The size check keeps a malformed call from being read past its end. Such a call is left out,
    // so the caller's segment count then fails.
    if (call.args.size() == 4) lines.push_back({call.args[0], call.args[1], call.args[2], call.args[3]});
  }
  return lines;
}

}  // namespace

// The move is step times factor, stopped at the target: 9 towards 10 by 3 gives 10, not 12. Factor
// 0 stands still, while factor -1 gives the same single step as a frame factor of 1. An infinite
// step must arrive even with factor 0, where a plain product would be infinity times 0, which is
// NaN.
TEST(Approach, MovesTowardTheTargetWithoutPassingIt) {
  // Calls with a factor of -1 or no factor expect exactly one step, which holds only at this frame
  // factor.
  ASSERT_EQ(FrameFactor(), 1.0f) << "these cases take the frame factor of a 60 fps frame";
  struct Case {
    float value, target, step, factor, expected;
  } cases[] = {
      {0, 10, 3, 1, 3},   {9, 10, 3, 1, 10},  {5, 5, 3, 1, 5},     {10, 0, 3, 1, 7},
      {1, 0, 3, 1, 0},    {0, 10, 3, 2, 6},   {0, 10, 3, 0, 0},    {0, 10, 3, -1, 3},
      {0, 1, kInf, 0, 1}, {3, -2, kInf, 0.5f, -2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Approach(c.value, c.target, c.step, c.factor), c.expected)
        << c.value << " -> " << c.target << " by " << c.step << " x " << c.factor;
  EXPECT_EQ(Approach(0, 10, 4), 4);
}

TEST(Approach, StepPerFrameAndTimedApproach) {
  ASSERT_EQ(FrameFactor(), 1.0f);
  // The time is in milliseconds and the result is the share of the way covered per frame: 500 ms
  // at 60 fps is 30 frames, so 1/30. At 250 ms and 30 fps it is 7.5 frames; the count is not
  // rounded.
  EXPECT_FLOAT_EQ(StepPerFrame(500, 60), 1.0f / 30);
  EXPECT_FLOAT_EQ(StepPerFrame(1000, 60), 1.0f / 60);
  EXPECT_FLOAT_EQ(StepPerFrame(250, 30), 1.0f / 7.5f);
  // No time at all arrives at once instead of dividing by zero or stepping backwards.
  EXPECT_EQ(StepPerFrame(0, 60), kInf);
  EXPECT_EQ(StepPerFrame(-40, 60), kInf);
  EXPECT_EQ(StepPerFrame(500, 0), kInf);
  EXPECT_EQ(ApproachInTime(0, 1, 0), 1);
  EXPECT_EQ(ApproachInTime(0.75f, 0, -10), 0);
  // Half a second from 0 to 1 advances by 1/30 in this frame, and the next line moves downwards by
  // 1/60 in the same way.
  EXPECT_FLOAT_EQ(ApproachInTime(0, 1, 500), 1.0f / 30);
  EXPECT_FLOAT_EQ(ApproachInTime(1, 0, 1000), 1 - 1.0f / 60);
}

TEST(Blends, NumberCurves) {
  // The Bezier helpers take start and end first, then the control values. With start 0, end 10 and
  // control 0, the quadratic middle is 0.25 * 10 = 2.5. The cubic quarter is 3 * 0.0625 * 0.75 *
  // 10 + 0.015625 * 10 = 1.5625. LerpValue does not clamp, so t 1.5 runs past 6 to 8.
  struct Case {
    const char* name;
    float value, expected;
  } cases[] = {
      {"lerp middle", LerpValue(2, 6, 0.5f), 4},
      {"lerp past the end", LerpValue(2, 6, 1.5f), 8},
      {"quadratic middle", QuadraticBezier(0, 10, 5, 0.5f), 5},
      {"quadratic pulled down", QuadraticBezier(0, 10, 0, 0.5f), 2.5f},
      {"quadratic start", QuadraticBezier(3, 10, 50, 0), 3},
      {"quadratic end", QuadraticBezier(3, 10, 50, 1), 10},
      {"quadratic value", QuadraticValue(0, 10, 20, 0.5f), 12.5f},
      {"cubic middle", CubicBezier(0, 10, 0, 10, 0.5f), 5},
      {"cubic quarter", CubicBezier(0, 10, 0, 10, 0.25f), 1.5625f},
      {"cubic skewed", CubicBezier(0, 8, 0, 0, 0.5f), 1},
      {"cubic end", CubicBezier(-4, 7, 100, -100, 1), 7},
      {"cubic value", CubicValue(0, 8, 8, 8, 0.5f), 7},
      {"ease quarter", EaseValue(0, 10, 0.25f), 1.5625f},
      {"ease end", EaseValue(2, -2, 1), -2},
      {"sine ease start", SineEase(0), 0},
      {"sine ease third", SineEase(1.0f / 3), 0.5f},
      {"sine ease end", SineEase(1), 1},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-6) << c.name;

  struct Percent {
    float t;
    int expected;
  } percents[] = {{0.5f, 50}, {0.999f, 99}, {1, 100}, {0, 0}, {-0.015f, -1}, {2.345f, 234}};
  for (const auto& p : percents) EXPECT_EQ(PercentOf(p.t), p.expected) << p.t;
}

TEST(Blends, ColoursAndPoints) {
  Ref<TRGB> from = CreateRGB(0, 100, 255, 0, 0.2f, 4);
  Ref<TRGB> to = CreateRGB(255, 0, 0, 1, 0.9f, 5);
  Ref<TRGB> out = CreateRGB(1, 1, 1, 1, 0.3f, 7);
  // Red and blue both land on 127.5 and are cut to 127. The output's last two values, 0.3 and 7,
  // are kept rather than blended from 0.2 and 0.9 or 4 and 5.
  LerpRGBInto(out, from, to, 0.5f);
  EXPECT_EQ(platform::ToUtf8(out->ToString()), "127,50,127,0.500000000,0.300000012,7");
  // A newly made colour has the defaults 1 and 0 in those last two places.
  EXPECT_EQ(platform::ToUtf8(LerpRGB(from, to, 0.25f)->ToString()), "63,75,191,0.250000000,1,0");

  Ref<TDim> a = CreateDim(0, 0, 10, 20);
  Ref<TDim> b = CreateDim(10, 20, 30, 0);
  Ref<TDim> into = CreateDim(-1, -1, -1, -1, 0.7f, 1, 2, 3, 4, 2);
  // Only x, y, w and h are blended. The remaining seven fields of the output stay as they were,
  // which is why the text has the long form.
  LerpDimInto(into, a, b, 0.25f);
  EXPECT_EQ(platform::ToUtf8(into->ToString()), "2.50000000,5,15,15,1,2,3,4,0.699999988,2,0,");
  EXPECT_EQ(platform::ToUtf8(LerpDim(a, b, 1)->ToString()), "10,20,30,0");

  // Bezier blends move x and y only.
  Ref<TDim> end = CreateDim(10, 20);
  Ref<TDim> q = CreateDim(0, 0, 5, 6);
  // x is 0.5 * 10 + 0.25 * 10 = 7.5 and y is 0.25 * 20 = 5, while w and h keep 5 and 6.
  QuadraticBezierDimInto(q, a, end, 10, 0, 0.5f);
  EXPECT_EQ(platform::ToUtf8(q->ToString()), "7.50000000,5,5,6");
  EXPECT_EQ(platform::ToUtf8(QuadraticBezierDim(a, end, CreateDim(10, 0), 0.5f)->ToString()),
            "7.50000000,5");

  Ref<TDim> diagonal = CreateDim(10, 10);
  Ref<TDim> c = CreateDim(0, 0, 5, 6);
  // At t 0.25 the first control point weighs 0.421875 and the end 0.015625, so y is 4.21875 +
  // 0.15625 = 4.375.
  CubicBezierDimInto(c, a, diagonal, 0, 10, 10, 0, 0.25f);
  EXPECT_EQ(platform::ToUtf8(c->ToString()), "1.56250000,4.37500000,5,6");
  EXPECT_EQ(
      platform::ToUtf8(CubicBezierDim(a, diagonal, CreateDim(0, 10), CreateDim(10, 0), 0.25f)->ToString()),
      "1.56250000,4.37500000");
  Ref<TDim> byPoints = New<TDim>();
  // At t 1 the controls have no weight and the end point must come out; the quadratic call below
  // checks the start at t 0.
  CubicBezierDimByPointsInto(byPoints, a, diagonal, CreateDim(0, 10), CreateDim(10, 0), 1);
  EXPECT_EQ(platform::ToUtf8(byPoints->ToString()), "10,10");
  Ref<TDim> byPoint = New<TDim>();
  QuadraticBezierDimByPointInto(byPoint, a, diagonal, CreateDim(10, 0), 0);
  EXPECT_EQ(platform::ToUtf8(byPoint->ToString()), "0,0");

  EXPECT_THROW(LerpDimInto(nullptr, a, b, 0.5f), platform::Fault);
  EXPECT_THROW(LerpRGB(from, nullptr, 0.5f), platform::Fault);
}

TEST(Blends, TransformKeysBySegmentKind) {
  struct Case {
    const char* name;
    int isBezier, mode;
    float sx, sy, rotation;
  } cases[] = {
      {"straight", 0, 0, 2, 3, 45},
      {"straight, out and back", 0, 2, 3, 4, 90},
      {"straight, from the far end", 0, 4, 2.41421356f, 3.41421356f, 63.6396103f},
      {"quadratic", 1, 2, 3.5f, 1.5f, 112.5f},
      {"cubic", 2, 2, 4.25f, 0.75f, 146.25f},
      {"unknown kind is straight", 3, 0, 2, 3, 45},
  };
  for (const auto& c : cases) {
    Ref<TTFR> k1 = CreateTFR(1, 2, 0, 0.1f, c.mode, c.isBezier);
    k1->mx1 = 5;
    k1->mx2 = 5;
    k1->my1 = 0;
    k1->my2 = 0;
    k1->mrot1 = 180;
    k1->mrot2 = 180;
    Ref<TTFR> k2 = CreateTFR(3, 4, 90, 0.9f);
    // The output's own mode 6 and isBezier 1 must not influence the blend, which follows the first
    // key.
    Ref<TTFR> out = CreateTFR(0, 0, 0, 0.5f, 6, 1);
    InterpolateTFRInto(out, k1, k2, 0.5f);
    EXPECT_NEAR(out->sx, c.sx, 1e-5) << c.name;
    EXPECT_NEAR(out->sy, c.sy, 1e-5) << c.name;
    EXPECT_NEAR(out->Rotation, c.rotation, 1e-4) << c.name;
    EXPECT_EQ(out->Position, 0.5f) << c.name;
    EXPECT_EQ(out->isSplaszczenie, 6) << c.name;
    Ref<TTFR> made = InterpolateTFR(k1, k2, 0.5f);
    EXPECT_EQ(made->sx, out->sx) << c.name;
    // A newly made key has position 0, neither of the input positions 0.1 and 0.9 nor a blend of
    // them.
    EXPECT_EQ(made->Position, 0) << c.name;
  }
}

TEST(Geometry, DistancesAndAngles) {
  // Distances use whole parts, so 3.9 and 4.9 count as 3 and 4 and give 5. AngleBetween keeps
  // fractions, but DimAngle cuts them: (0.9, 5) becomes (0, 5), hence 90 degrees rather than about
  // 80. Upwards is negative because y grows downwards.
  struct Case {
    const char* name;
    float value, expected;
  } cases[] = {
      {"distance truncates 3.9 and 4.9", Distance(0, 0, 3.9f, 4.9f), 5},
      {"distance of differences", Distance(-0.5f, 0, 3, 4), 5},
      {"negative difference", Distance(3, 4, 0, 0), 5},
      {"same point", Distance(1, 1, 1.5f, 1.5f), 0},
      {"dim distance", DimDistance(CreateDim(1, 1), CreateDim(7.8f, 9.2f)), 10},
      {"angle 45", AngleBetween(0, 0, 1, 1), 45},
      {"angle 180", AngleBetween(0, 0, -1, 0), 180},
      {"angle up", AngleBetween(5, 5, 5, 0), -90},
      {"angle keeps fractions", AngleBetween(0, 0, 0.5f, 0.5f), 45},
      {"dim angle truncates", DimAngle(CreateDim(0, 0), CreateDim(0.9f, 5)), 90},
      {"dim angle", DimAngle(CreateDim(1, 1), CreateDim(-2, 1)), 180},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-5) << c.name;

  struct Parity {
    int a, b, expected;
  } parities[] = {{1, 2, 1}, {2, 4, 0}, {3, 5, 0}, {-1, 2, 1}, {0, -3, 1}, {-2, -4, 0}};
  for (const auto& p : parities) EXPECT_EQ(ParityDiffers(p.a, p.b), p.expected) << p.a << "," << p.b;

  std::vector<Ref<TDim>> points = {CreateDim(1, 2, 3, 4), CreateDim(-1, 0)};
  // The points are moved in place through their references, and w and h stay as they are.
  MovePoints(points, 10, -2);
  EXPECT_EQ(platform::ToUtf8(points[0]->ToString()), "11,0,3,4");
  EXPECT_EQ(platform::ToUtf8(points[1]->ToString()), "9,-2");
}

TEST(Geometry, RandomSignIsPlusOrMinusOne) {
  // A fixed seed makes the sequence repeatable. The bound of 60 in 200 leaves wide room around an
  // even split of 100.
  platform::SeedRnd(99);
  int plus = 0, minus = 0;
  for (int i = 0; i < 200; ++i) {
    const int s = RandomSign();
    ASSERT_TRUE(s == 1 || s == -1) << s;
    (s == 1 ? plus : minus)++;
  }
  EXPECT_GT(plus, 60);
  EXPECT_GT(minus, 60);
}

TEST(Geometry, PointInPolygon) {
  // The two lists are matched by index, one corner each. The triangle's long side is x + y = 10,
  // so (6, 6) is outside it although it lies within its bounding box.
  const std::vector<float> squareX = {0, 10, 10, 0}, squareY = {0, 0, 10, 10};
  const std::vector<float> triangleX = {0, 10, 0}, triangleY = {0, 0, 10};
  struct Case {
    const std::vector<float>* xs;
    const std::vector<float>* ys;
    float x, y;
    bool inside;
  } cases[] = {
      {&squareX, &squareY, 5, 5, true},     {&squareX, &squareY, 15, 5, false},
      {&squareX, &squareY, -1, 5, false},   {&squareX, &squareY, 5, 11, false},
      {&squareX, &squareY, 9.9f, 0.1f, true}, {&triangleX, &triangleY, 2, 2, true},
      {&triangleX, &triangleY, 6, 6, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PointInPolygon(c.x, c.y, *c.xs, *c.ys), c.inside) << c.x << "," << c.y;
  // No corners means nothing is inside, whereas lists of unequal length raise a Fault.
  EXPECT_FALSE(PointInPolygon(0, 0, {}, {}));
  EXPECT_THROW(PointInPolygon(5, 5, squareX, {0, 0, 10}), platform::Fault);
}

TEST(Geometry, LinesAndIntersections) {
  // Parallel lines give 0, whether level or sloped; the last pair both rise by 2 for each step in
  // x.
  EXPECT_EQ(LinesCross(0, 0, 10, 10, 0, 10, 10, 0), 1);
  EXPECT_EQ(LinesCross(0, 0, 10, 0, 0, 5, 10, 5), 0);
  EXPECT_EQ(LinesCross(0, 0, 1, 2, 5, 5, 6, 7), 0);

  // Both inputs count as endless lines, not segments. The vertical ones matter because they have
  // no finite slope.
  struct Case {
    float x1, y1, x2, y2, x3, y3, x4, y4, x, y;
  } cases[] = {
      {0, 0, 10, 10, 0, 10, 10, 0, 5, 5},
      {0, 0, 10, 0, 5, -5, 5, 5, 5, 0},
      {0, 2, 4, 2, 1, 0, 1, 1, 1, 2},  // the lines meet beyond the second segment's end
  };
  for (const auto& c : cases) {
    Ref<TDim> out = New<TDim>();
    Ref<TDim> got = LineIntersection(out, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4);
    // On success the returned reference is the caller's own object, not a new one.
    ASSERT_TRUE(got == out);
    EXPECT_NEAR(out->x, c.x, 1e-5);
    EXPECT_NEAR(out->y, c.y, 1e-5);
  }
  Ref<TDim> untouched = CreateDim(7, 8);
  // Parallel lines return null and must leave the output alone, so a caller has to test the result
  // before using it.
  EXPECT_TRUE(LineIntersection(untouched, 0, 0, 10, 0, 0, 5, 10, 5).IsNull());
  EXPECT_EQ(platform::ToUtf8(untouched->ToString()), "7,8");
}

// The last piece is shortened to finish exactly at t 1: step 0.3 stops at 0.3, 0.6, 0.9 and 1,
// giving four lines. Steps of zero, below zero or NaN could not advance t, so they must produce a
// single straight line instead of looping without end.
TEST(Curves, StripsEndAtTheLastPointForEveryStep) {
  struct Case {
    float step;
    size_t segments;
  } cases[] = {{0.25f, 4}, {0.3f, 4}, {1, 1}, {5, 1}, {0, 1}, {-0.5f, 1},
               {std::numeric_limits<float>::quiet_NaN(), 1}};
  for (const auto& c : cases) {
    const auto quad = Strip([&] { DrawQuadraticCurve(0, 0, 10, 0, 5, 10, c.step); });
    const auto cubic = Strip([&] { DrawCubicCurve(0, 0, 10, 0, 0, 10, 10, 10, c.step); });
    for (const auto* lines : {&quad, &cubic}) {
      // This stops the test before front and back are used on an empty list.
      ASSERT_EQ(lines->size(), c.segments) << "step " << c.step;
      EXPECT_EQ(lines->front().x1, 0);
      EXPECT_EQ(lines->front().y1, 0);
      EXPECT_NEAR(lines->back().x2, 10, 1e-5);
      EXPECT_NEAR(lines->back().y2, 0, 1e-5);
      for (size_t i = 1; i < lines->size(); ++i) {
        EXPECT_EQ((*lines)[i].x1, (*lines)[i - 1].x2);  // one joined strip
        EXPECT_EQ((*lines)[i].y1, (*lines)[i - 1].y2);
      }
    }
  }
  const auto halves = Strip([] { DrawQuadraticCurve(0, 0, 10, 0, 5, 10, 0.5f); });
  ASSERT_EQ(halves.size(), 2u);
  // The midpoint of the quadratic is 0.5 * 5 + 0.25 * 10 = 5 in x and 0.5 * 10 = 5 in y.
  EXPECT_NEAR(halves[0].x2, 5, 1e-6);
  EXPECT_NEAR(halves[0].y2, 5, 1e-6);
  const auto cubicHalves = Strip([] { DrawCubicCurve(0, 0, 10, 0, 0, 10, 10, 10, 0.5f); });
  ASSERT_EQ(cubicHalves.size(), 2u);
  // For the cubic, both controls have y 10 and weigh 0.375 each, so the midpoint is at y 7.5.
  EXPECT_NEAR(cubicHalves[0].x2, 5, 1e-6);
  EXPECT_NEAR(cubicHalves[0].y2, 7.5f, 1e-6);
}
