/*
 * Keeps hit polygons as distances and angles and turns them into placed corners for testing and
 * drawing. CreateShape, CreateRectShape and Load fill the polar data; CountPoly derives the placed
 * centre and corners from it, and PointOver and MovePoint work on that stored result. A placement
 * must therefore come before a PointOver test or an edit, and each new placement, including those
 * made by PointIn and DrawDebug, replaces the last one. Save writes the polar data alone, since
 * the placed corners can be recomputed.
 */
#include "engine/presentation/curves/Shape.h"

#include <cmath>
#include <numbers>

#include "engine/core/utils/Maths.h"
#include "platform/Draw.h"
#include "platform/Fault.h"

QT_REGISTER_CLASS(TAppShape, platform::Object) {
  c.Field("DrawCX", &TAppShape::DrawCX);
  c.Field("DrawCY", &TAppShape::DrawCY);
  c.Field("CDist", &TAppShape::CDist);
  c.Field("CAngle", &TAppShape::CAngle);
  c.Field("DrawPolyX", &TAppShape::DrawPolyX);
  c.Field("DrawPolyY", &TAppShape::DrawPolyY);
  c.Field("PolyDist", &TAppShape::PolyDist);
  c.Field("PolyRot", &TAppShape::PolyRot);
}

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

float Distance(double x, double y) { return static_cast<float>(std::sqrt(x * x + y * y)); }
// The full turn is covered, from -180 to 180 degrees: (0, 5) gives 90 and (-5, 0) gives 180.
float AngleOf(double x, double y) { return static_cast<float>(std::atan2(y, x) * kRadToDeg); }
constexpr int kMaxCorners = 4096;

// Cuts toward zero, not to the nearest multiple: 13 becomes 8, -13 becomes -8, and anything
// between -8 and 8 becomes 0.
float SnapTo8(float v) { return std::trunc(v / 8.0f) * 8.0f; }

String PointName(size_t k) { return u"Point" + platform::IntToString(static_cast<int>(k)); }

}  // namespace

Ref<TAppShape> TAppShape::Copy() const {
  auto copy = New<TAppShape>();
  copy->CDist = CDist;
  copy->CAngle = CAngle;
  copy->DrawPolyX = DrawPolyX;
  copy->DrawPolyY = DrawPolyY;
  copy->PolyDist = PolyDist;
  copy->PolyRot = PolyRot;
  return copy;
}

// Angles are turned by rot first, then sx and sy stretch the result along the placed axes. With
// CDist 10, CAngle 0, rot 90, both scales 1 and position (100, 50), the centre lands on (100, 60),
// and a corner with distance 5 and angle 0 on (100, 65).
void TAppShape::CountPoly(float x, float y, float rot, float sx, float sy) {
  DrawCX = static_cast<float>(x + std::cos((CAngle + rot) * kDegToRad) * CDist * sx);
  DrawCY = static_cast<float>(y + std::sin((CAngle + rot) * kDegToRad) * CDist * sy);
  const size_t n = PolyDist.size();
  DrawPolyX.assign(n, 0.0f);
  DrawPolyY.assign(n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    // Corner angles are measured from the owner's axes, not from CAngle, so only rot is added.
    const double a = (rot + platform::At(PolyRot, static_cast<long long>(i))) * kDegToRad;
    DrawPolyX[i] = static_cast<float>(DrawCX + sx * std::cos(a) * PolyDist[i]);
    DrawPolyY[i] = static_cast<float>(DrawCY + sy * std::sin(a) * PolyDist[i]);
  }
}

int TAppShape::PointOver(float px, float py) {
  return PointInPolygon(std::trunc(px), std::trunc(py), DrawPolyX, DrawPolyY) ? 1 : 0;
}

// The placement stays behind, so PointOver can test further points against the same polygon
// without another CountPoly.
int TAppShape::PointIn(float x, int y, float px, float py, float rot, float sx, float sy) {
  CountPoly(x, static_cast<float>(y), rot, sx, sy);
  return PointOver(px, py);
}

void TAppShape::DrawDebug(float x, float y, float rot, float sx, float sy) {
  platform::SetColor(255, 0, 255);
  // CountPoly already turns and scales the corners; leftover drawing rotation or scale would be
  // applied on top of that.
  platform::SetRotation(0);
  platform::SetScale(1, 1);
  platform::SetBlend(platform::kAlphaBlend);
  CountPoly(x, y, rot, sx, sy);
  const size_t n = DrawPolyX.size();
  for (size_t i = 0; i + 1 < n; ++i) platform::DrawLine(DrawPolyX[i], DrawPolyY[i], DrawPolyX[i + 1], DrawPolyY[i + 1]);
  // The loop ends at the last corner, so the edge back to the first is drawn here.
  if (n > 0) platform::DrawLine(DrawPolyX[n - 1], DrawPolyY[n - 1], DrawPolyX[0], DrawPolyY[0]);
  platform::DrawRect(DrawCX, DrawCY, 2, 2);
}

void TAppShape::Save(const Ref<TBlockFile>& parent) const {
  Ref<TBlockFile> block = CreateBlock(u"Shape", parent);
  BlockSetInt(block, u"Points", static_cast<int>(PolyDist.size()));
  BlockSetFloat(block, u"Center", CDist, 0);
  BlockSetFloat(block, u"Center", CAngle, 1);
  // Names start at Point1 while the arrays start at 0, and value 0 is the distance, value 1 the
  // angle. Load relies on the same numbering.
  for (size_t k = 1; k <= PolyDist.size(); ++k) {
    BlockSetFloat(block, PointName(k), PolyDist[k - 1], 0);
    BlockSetFloat(block, PointName(k), platform::At(PolyRot, static_cast<long long>(k - 1)), 1);
  }
}

void TAppShape::Load(const Ref<TBlockFile>& block) {
  const float count = BlockGetFloat(block, u"Points");
  // A damaged count must not ask for billions of corners; no hit polygon needs more than these.
  const int n = std::isfinite(count) && count > 0 ? std::min(platform::FloatToInt(count), kMaxCorners) : 0;
  CDist = BlockGetFloat(block, u"Center", 0);
  CAngle = BlockGetFloat(block, u"Center", 1);
  PolyDist.assign(n, 0.0f);
  PolyRot.assign(n, 0.0f);
  for (int k = 1; k <= n; ++k) {
    PolyDist[k - 1] = BlockGetFloat(block, PointName(k), 0);
    PolyRot[k - 1] = BlockGetFloat(block, PointName(k), 1);
  }
  // Keeps the placed arrays as long as the polar ones; they hold zeros until CountPoly runs.
  DrawPolyX.assign(n, 0.0f);
  DrawPolyY.assign(n, 0.0f);
}

// With snap, a point x of 21 and a centre x of 9 become 16 and 8, so the corner is stored 8 away
// from the centre; DrawCX itself stays 9.
void TAppShape::MovePoint(int index, float x, float y, int snap) {
  float cx = DrawCX, cy = DrawCY;
  if (snap) {
    x = SnapTo8(x);
    y = SnapTo8(y);
    cx = SnapTo8(cx);
    cy = SnapTo8(cy);
  }
  platform::At(PolyDist, index) = Distance(x - cx, y - cy);
  platform::At(PolyRot, index) = AngleOf(x - cx, y - cy);
}

// Corners and centre are both given from the owner's origin. A centre of (3, 4) gives CDist 5, and
// a corner at (6, 8) is stored as distance 5 from that centre.
Ref<TAppShape> CreateShape(const std::vector<float>& xs, const std::vector<float>& ys, float cx, float cy) {
  auto shape = New<TAppShape>();
  shape->CDist = Distance(cx, cy);
  shape->CAngle = AngleOf(cx, cy);
  // Only complete x and y pairs become corners; extra values in the longer list are ignored.
  const size_t n = std::min(xs.size(), ys.size());
  for (size_t i = 0; i < n; ++i) {
    shape->PolyDist.push_back(Distance(xs[i] - cx, ys[i] - cy));
    shape->PolyRot.push_back(AngleOf(xs[i] - cx, ys[i] - cy));
  }
  shape->DrawPolyX.assign(n, 0.0f);
  shape->DrawPolyY.assign(n, 0.0f);
  return shape;
}

Ref<TAppShape> CreateRectShape(float w, float h, float cx, float cy) {
  std::vector<float> xs = {-w / 2, w / 2, w / 2, -w / 2};
  std::vector<float> ys = {-h / 2, -h / 2, h / 2, h / 2};
  if (cx != 0 || cy != 0) {
    for (float& x : xs) x += cx;
    for (float& y : ys) y += cy;
  }
  // The offset is already in the corners, so the polar centre stays on the owner's origin: w 10
  // and cx 20 give x from 15 to 25 with CDist 0.
  return CreateShape(xs, ys, 0, 0);
}

Ref<TAppShape> ShapeFromBlock(const Ref<TBlockFile>& block) {
  auto shape = New<TAppShape>();
  shape->Load(block);
  return shape;
}
