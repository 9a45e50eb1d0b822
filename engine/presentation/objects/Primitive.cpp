/*
 * Draws two kinds of screen object: a basic shape picked by a number and fitted to the object's
 * size, and a curve that follows the keys of a track. DrawType is the entry for both; for the
 * curve it leads to DrawMyTrack, which hands pairs of neighbouring keys to the straight or the
 * curved segment drawer. The key at the start of a segment decides its form.
 */
#include "engine/presentation/objects/Primitive.h"

#include <cmath>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/utils/Maths.h"
#include "platform/Draw.h"

QT_REGISTER_CLASS(TAppPrimitive, TGameObject) { c.Field("PrimType", &TAppPrimitive::PrimType); }

QT_REGISTER_CLASS(TAppCurve, TGameObject) {
  c.Field("Track", &TAppCurve::Track);
  c.Field("LineThick", &TAppCurve::LineThick);
  c.Field("CurveDetails", &TAppCurve::CurveDetails);
}

void TAppPrimitive::DrawType() {
  if (!Dim) return;
  const float w = Dim->w, h = Dim->h;
  switch (PrimType) {
    case 0: platform::DrawRect(x, y, w, h); break;
    case 1: platform::DrawOval(x, y, w, h); break;
    case 2: platform::DrawLine(x, y, x + w, y + h); break;
    default: break;
  }
}

void TAppPrimitive::CopyOwn(TGameObject& target) {
  if (auto* t = dynamic_cast<TAppPrimitive*>(&target)) t->PrimType = PrimType;
}

void TAppPrimitive::SaveTypeData(const Ref<TBlockFile>& block) {
  // Type 0 is left out of the block; LoadTypeData still restores it, because a missing entry reads
  // 0.
  if (PrimType != 0) BlockSetInt(block, u"PrimType", PrimType);
}

void TAppPrimitive::LoadTypeData(const Ref<TBlockFile>& block) { PrimType = BlockGetInt(block, u"PrimType"); }

TAppCurve::TAppCurve() : Track(CreateTrack(0, 0, 128, 0)) {}

void TAppCurve::DrawMyLine(const Ref<TDim>& a, const Ref<TDim>& b) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  CalculateLocalXY(a->x, a->y, x1, y1);
  CalculateLocalXY(b->x, b->y, x2, y2);
  const float half = static_cast<float>(LineThick / 2);
  const auto thick = static_cast<float>(LineThick);
  // Upright and level segments as rectangles, so a thick line has square ends.
  if (x1 == x2)
    platform::DrawRect(x1 - half, y1 - half, thick, y2 - y1);
  else if (y1 == y2)
    platform::DrawRect(x1, y1 - half, x2 - x1, thick);
  else
    platform::DrawLine(x1, y1, x2, y2);
}

void TAppCurve::DrawMyCurve(const Ref<TDim>& a, const Ref<TDim>& b) {
  // The start key carries the control points: one for a quadratic segment, and a second, x2 and
  // y2, read for kind 2 alone.
  const bool cubic = a->isBezier == 2;
  float sx = 0, sy = 0, ex = 0, ey = 0, c1x = 0, c1y = 0, c2x = 0, c2y = 0;
  CalculateLocalXY(a->x, a->y, sx, sy);
  CalculateLocalXY(b->x, b->y, ex, ey);
  CalculateLocalXY(a->x1, a->y1, c1x, c1y);
  if (cubic) CalculateLocalXY(a->x2, a->y2, c2x, c2y);
  // A step of zero or less would never bring t up to 1 and end the loop, so 0.01 takes its place.
  const float step = CurveDetails > 0 ? CurveDetails : 0.01f;
  float px = sx, py = sy;
  // The curve is a chain of short lines. With a step of 0.4, t runs 0.4, 0.8, 1.2; the last is
  // clamped to 1 and uses the end point itself, so the next segment joins without a gap.
  for (float t = step;; t += step) {
    const float at = t > 1 ? 1.0f : t;
    const float nx = at == 1 ? ex : cubic ? CubicBezier(sx, ex, c1x, c2x, at) : QuadraticBezier(sx, ex, c1x, at);
    const float ny = at == 1 ? ey : cubic ? CubicBezier(sy, ey, c1y, c2y, at) : QuadraticBezier(sy, ey, c1y, at);
    platform::DrawLine(px, py, nx, ny);
    px = nx;
    py = ny;
    if (at == 1) break;
  }
}

void TAppCurve::DrawMyTrack() {
  if (!Track) return;
  platform::SetLineWidth(static_cast<float>(LineThick));
  platform::SetScale(1, 1);
  const std::vector<Ref<TDim>>& keys = Track->dim;
  // Written as k + 1 because size() - 1 would wrap round to a huge number for an empty track.
  for (size_t k = 0; k + 1 < keys.size(); ++k) {
    if (!keys[k] || !keys[k + 1]) continue;
    switch (keys[k]->isBezier) {
      case 0: DrawMyLine(keys[k], keys[k + 1]); break;
      case 1:
      case 2: DrawMyCurve(keys[k], keys[k + 1]); break;
      default: break;
    }
  }
}

void TAppCurve::CopyOwn(TGameObject& target) {
  // The copy gets its own track, so later edits to one curve do not show in the other.
  if (auto* t = dynamic_cast<TAppCurve*>(&target)) t->Track = Track ? Track->Copy() : nullptr;
}

void TAppCurve::SaveTypeData(const Ref<TBlockFile>& block) {
  if (Track) BlockSetString(block, u"Track", Track->ToString());
}

void TAppCurve::LoadTypeData(const Ref<TBlockFile>& block) {
  // Without an entry the track made by the constructor stays.
  if (BlockExists(block, u"Track")) Track = TrackFromString(BlockGetString(block, u"Track"));
}
