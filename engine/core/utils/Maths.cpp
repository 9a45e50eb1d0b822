/*
 * Blends numbers and keys, measures points and draws curves as line strips. The scalar blends are
 * the base: the key versions run them field by field, the versions without Into create an object
 * and hand it to their Into twin, and the curve functions feed them to one shared strip walker.
 * Nothing here clamps t except that walker, so a t outside 0 to 1 extrapolates. No state is kept
 * between calls.
 */
#include "engine/core/utils/Maths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "engine/core/system/AppTime.h"
#include "platform/Draw.h"
#include "platform/Fault.h"
#include "platform/Random.h"

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// Drops the fraction but stays a float, so DimAngle can pass whole differences on to AngleBetween.
float Truncated(float v) { return static_cast<float>(platform::FloatToInt(v)); }

}  // namespace

// ---- Blends of numbers

float LerpValue(float a, float b, float t) { return a + t * (b - a); }

// The end value comes before the control value in the argument list. This is (1-t)²a + 2t(1-t)c +
// t²b multiplied out: a = 0, b = 10, c = 10, t = 0.5 gives 0 + 10 - 2.5 = 7.5.
float QuadraticBezier(float a, float b, float c, float t) {
  return a + 2 * t * (c - a) + t * t * (a - 2 * c + b);
}

float QuadraticValue(float a, float b, float c, float t) { return QuadraticBezier(a, b, c, t); }

// As in the quadratic form, b is the end of the curve; c pulls on the first half and d on the
// second.
float CubicBezier(float a, float b, float c, float d, float t) {
  const double s = t;
  const double u = 1.0 - s;
  return static_cast<float>(std::pow(u, 3) * a + 3 * s * std::pow(u, 2) * c +
                            3 * std::pow(s, 2) * u * d + std::pow(s, 3) * b);
}

float CubicValue(float a, float b, float c, float d, float t) { return CubicBezier(a, b, c, d, t); }

// With the control values lying on the ends, the curve becomes a + (b - a)(3t² - 2t³), flat at
// both ends. From 0 to 1, t = 0.25 gives 0.15625.
float EaseValue(float a, float b, float t) { return CubicBezier(a, b, a, b, t); }

// A quarter sine wave, fast at first and slowing toward 1: t = 0.5 gives about 0.707.
float SineEase(float t) { return static_cast<float>(std::sin(t * 90.0 * kDegToRad)); }

int PercentOf(float t) { return platform::FloatToInt(t * 100.0f); }

// ---- Blends of key values

void LerpRGBInto(const Ref<TRGB>& out, const Ref<TRGB>& a, const Ref<TRGB>& b, float t) {
  const TRGB& ca = *a;
  const TRGB& cb = *b;
  TRGB& o = *out;
  // From 10 to 20 at t = 0.55 the sum is 15.5 and the channel becomes 15. The result is not
  // limited to 0-255 when t leaves 0 to 1.
  auto channel = [t](int from, int to) {
    return platform::FloatToInt(static_cast<float>(from) + t * static_cast<float>(to - from));
  };
  // Each field depends only on the same field of the two ends, so out may be one of them. Its
  // position and Index are left as they were.
  o.r = channel(ca.r, cb.r);
  o.g = channel(ca.g, cb.g);
  o.b = channel(ca.b, cb.b);
  o.a = LerpValue(ca.a, cb.a, t);
}

Ref<TRGB> LerpRGB(const Ref<TRGB>& a, const Ref<TRGB>& b, float t) {
  Ref<TRGB> out = New<TRGB>();
  LerpRGBInto(out, a, b, t);
  return out;
}

void LerpDimInto(const Ref<TDim>& out, const Ref<TDim>& a, const Ref<TDim>& b, float t) {
  const TDim& da = *a;
  const TDim& db = *b;
  // All four blends are worked out before SetData runs, so out may be the same object as a or b.
  out->SetData(LerpValue(da.x, db.x, t), LerpValue(da.y, db.y, t), LerpValue(da.w, db.w, t),
               LerpValue(da.h, db.h, t));
}

Ref<TDim> LerpDim(const Ref<TDim>& a, const Ref<TDim>& b, float t) {
  Ref<TDim> out = New<TDim>();
  LerpDimInto(out, a, b, t);
  return out;
}

void QuadraticBezierDimInto(const Ref<TDim>& out, const Ref<TDim>& a, const Ref<TDim>& b, float cx,
                            float cy, float t) {
  const TDim& da = *a;
  const TDim& db = *b;
  TDim& o = *out;
  o.x = QuadraticBezier(da.x, db.x, cx, t);
  o.y = QuadraticBezier(da.y, db.y, cy, t);
}

void CubicBezierDimInto(const Ref<TDim>& out, const Ref<TDim>& a, const Ref<TDim>& b, float c1x,
                        float c1y, float c2x, float c2y, float t) {
  const TDim& da = *a;
  const TDim& db = *b;
  TDim& o = *out;
  o.x = CubicBezier(da.x, db.x, c1x, c2x, t);
  o.y = CubicBezier(da.y, db.y, c1y, c2y, t);
}

void QuadraticBezierDimByPointInto(const Ref<TDim>& out, const Ref<TDim>& a, const Ref<TDim>& b,
                                   const Ref<TDim>& control, float t) {
  // The control coordinates are passed by value, so out may even be the control point itself.
  QuadraticBezierDimInto(out, a, b, control->x, control->y, t);
}

Ref<TDim> QuadraticBezierDim(const Ref<TDim>& a, const Ref<TDim>& b, const Ref<TDim>& control,
                             float t) {
  // Only x and y are filled in afterwards; w and h keep their default of 0.
  Ref<TDim> out = New<TDim>();
  QuadraticBezierDimByPointInto(out, a, b, control, t);
  return out;
}

void CubicBezierDimByPointsInto(const Ref<TDim>& out, const Ref<TDim>& a, const Ref<TDim>& b,
                                const Ref<TDim>& control1, const Ref<TDim>& control2, float t) {
  CubicBezierDimInto(out, a, b, control1->x, control1->y, control2->x, control2->y, t);
}

Ref<TDim> CubicBezierDim(const Ref<TDim>& a, const Ref<TDim>& b, const Ref<TDim>& control1,
                         const Ref<TDim>& control2, float t) {
  Ref<TDim> out = New<TDim>();
  CubicBezierDimByPointsInto(out, a, b, control1, control2, t);
  return out;
}

void InterpolateTFRInto(const Ref<TTFR>& out, const Ref<TTFR>& k1, const Ref<TTFR>& k2, float t) {
  const TTFR& a = *k1;
  const TTFR& b = *k2;
  TTFR& o = *out;
  // The segment belongs to the key it starts from, so the kind and control values of k2 play no
  // part. Position and the other fields of out are not written.
  switch (a.isBezier) {
    case 1:
      o.sx = QuadraticBezier(a.sx, b.sx, a.mx1, t);
      o.sy = QuadraticBezier(a.sy, b.sy, a.my1, t);
      o.Rotation = QuadraticBezier(a.Rotation, b.Rotation, a.mrot1, t);
      break;
    case 2:
      o.sx = CubicBezier(a.sx, b.sx, a.mx1, a.mx2, t);
      o.sy = CubicBezier(a.sy, b.sy, a.my1, a.my2, t);
      o.Rotation = CubicBezier(a.Rotation, b.Rotation, a.mrot1, a.mrot2, t);
      break;
    default: {
      // Easing bends t first and the blend then stays linear. An unknown easing mode yields 0,
      // which holds the result at k1's values.
      const float e = a.GetSplatPer(t);
      o.sx = LerpValue(a.sx, b.sx, e);
      o.sy = LerpValue(a.sy, b.sy, e);
      o.Rotation = LerpValue(a.Rotation, b.Rotation, e);
      break;
    }
  }
}

Ref<TTFR> InterpolateTFR(const Ref<TTFR>& k1, const Ref<TTFR>& k2, float t) {
  Ref<TTFR> out = New<TTFR>();
  InterpolateTFRInto(out, k1, k2, t);
  return out;
}

// ---- Points, angles and tests

void MovePoints(const std::vector<Ref<TDim>>& points, float dx, float dy) {
  // The keys are changed in place, so an object listed twice moves twice.
  for (const Ref<TDim>& p : points) {
    p->x += dx;
    p->y += dy;
  }
}

float Distance(float x1, float y1, float x2, float y2) {
  // From (0, 0) to (3.9, 4.9) the differences become 3 and 4 and the result is 5. Points less than
  // one unit apart on both axes have distance 0. Squaring is done in double, where large integers
  // cannot overflow.
  const double dx = platform::FloatToInt(x2 - x1);
  const double dy = platform::FloatToInt(y2 - y1);
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float DimDistance(const Ref<TDim>& p1, const Ref<TDim>& p2) {
  return Distance(p1->x, p1->y, p2->x, p2->y);
}

// The direction from the first point to the second, from -180 to 180: (0, 0) to (0, 10) gives 90,
// and two equal points give 0.
float AngleBetween(float x1, float y1, float x2, float y2) {
  return static_cast<float>(std::atan2(static_cast<double>(y2 - y1), static_cast<double>(x2 - x1)) /
                            kDegToRad);
}

float DimAngle(const Ref<TDim>& p1, const Ref<TDim>& p2) {
  return AngleBetween(0, 0, Truncated(p2->x - p1->x), Truncated(p2->y - p1->y));
}

// The lowest bit is compared because it also works for negative numbers, where a remainder by 2
// could be -1.
int ParityDiffers(int a, int b) { return ((a & 1) != (b & 1)) ? 1 : 0; }

int RandomSign() { return platform::Rand(0, 1) == 1 ? 1 : -1; }

bool PointInPolygon(float x, float y, const std::vector<float>& xs, const std::vector<float>& ys) {
  bool inside = false;
  const long long n = static_cast<long long>(xs.size());
  // j trails i by one and starts at the last vertex, so the closing edge is tested too.
  for (long long i = 0, j = n - 1; i < n; j = i++) {
    const float xi = platform::At(xs, i), yi = platform::At(ys, i);
    const float xj = platform::At(xs, j), yj = platform::At(ys, j);
    // Each edge counts without its lower y but with its upper one, so a vertex shared by two edges
    // is not counted twice on the way through. A horizontal edge fails both halves, which keeps
    // the division below from dividing by zero.
    if ((yi < y && y <= yj) || (yj < y && y <= yi)) {
      // Only crossings left of the point count. For (5, 5) in a square from 0 to 10 just the edge
      // at x = 0 does, so one flip leaves it inside.
      if (xi + (y - yi) * (xj - xi) / (yj - yi) < x) inside = !inside;
    }
  }
  return inside;
}

int LinesCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
  return (y2 - y1) * (x4 - x3) != (y4 - y3) * (x2 - x1) ? 1 : 0;
}

Ref<TDim> LineIntersection(const Ref<TDim>& out, float x1, float y1, float x2, float y2, float x3,
                           float y3, float x4, float y4) {
  // Zero when the directions are parallel, and also when either pair is one and the same point.
  const float d = (y2 - y1) * (x4 - x3) - (y4 - y3) * (x2 - x1);
  if (d == 0) return nullptr;
  const float r = x4 * y3 - x3 * y4;
  const float s = y1 * x2 - x1 * y2;
  // For (0, 0)-(10, 10) and (0, 10)-(10, 0), d is 200, r is 100 and s is 0, so both coordinates
  // come out as 5. The lines are endless: the meeting point may lie outside both segments.
  out->x = ((x2 - x1) * r - (x4 - x3) * s) / d;
  out->y = ((y4 - y3) * s - (y2 - y1) * r) / -d;
  return out;
}

// ---- Curves drawn as line strips

namespace {

// Joins the points of point(t) for t = 0, step, 2 step... capped at 1.
template <typename PointAt>
void DrawStrip(float step, PointAt point) {
  float px, py;
  point(0.0f, px, py);
  // A step that is not positive (NaN included) never gets to 1: one line to the end instead.
  if (!(step > 0)) step = 1;
  for (int64_t k = 1;; ++k) {
    // Multiplying k by the step, instead of adding the step up, keeps rounding errors from piling
    // up. A step of 0.4 visits 0.4, 0.8 and then 1 in place of 1.2, which makes three lines.
    const float t = std::min(1.0f, static_cast<float>(static_cast<double>(k) * step));
    float nx, ny;
    point(t, nx, ny);
    platform::DrawLine(px, py, nx, ny);
    px = nx;
    py = ny;
    if (t >= 1) break;
  }
}

}  // namespace

void DrawQuadraticCurve(float x1, float y1, float x2, float y2, float cx, float cy, float step) {
  DrawStrip(step, [&](float t, float& x, float& y) {
    x = QuadraticBezier(x1, x2, cx, t);
    y = QuadraticBezier(y1, y2, cy, t);
  });
}

void DrawCubicCurve(float x1, float y1, float x2, float y2, float c1x, float c1y, float c2x, float c2y,
                    float step) {
  DrawStrip(step, [&](float t, float& x, float& y) {
    x = CubicBezier(x1, x2, c1x, c2x, t);
    y = CubicBezier(y1, y2, c1y, c2y, t);
  });
}
