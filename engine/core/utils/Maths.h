#pragma once
// Maths shared by everything that animates: frame-rate-independent approach to a target, Bezier
// and linear blends of numbers and key values, distances, angles and point tests. Angles are in
// degrees. An operation ending in Into writes into the object it is given; its twin without Into
// makes a new one.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/system/AppTime.h"
#include "engine/core/utils/KeyValues.h"

// ---- Approach and timing

// Inline: every particle and timer takes such a step every frame.

// Moves value toward target by step times factor (the frame factor when factor is negative),
// never past the target. An infinite step reaches the target whatever the factor.
inline float Approach(float value, float target, float step, float factor = -1.0f) {
  // Checked before the factor: infinity times a zero frame factor would be no step at all.
  if (std::isinf(step) && step > 0) return target;
  const float move = step * (factor < 0 ? FrameFactor() : factor);
  if (value < target) {
    value += move;
    if (value > target) value = target;
  } else if (value > target) {
    value -= move;
    if (value < target) value = target;
  }
  return value;
}
// The per-frame step covering 0 to 1 in ms milliseconds at fps frames per second. No time at all
// (ms or fps of 0 or less) gives an infinite step, so approaching with it arrives at once.
inline float StepPerFrame(float ms, float fps) {
  const float frames = fps * ms / 1000.0f;
  // No frame at all in the time (no time, or no rate): the whole way at once.
  if (!(frames > 0)) return std::numeric_limits<float>::infinity();
  return 1.0f / frames;
}
// Approach at the step that covers 0 to 1 in ms at 60 frames per second, times the frame factor.
inline float ApproachInTime(float value, float target, float ms) {
  return Approach(value, target, StepPerFrame(ms, 60), FrameFactor());
}

// ---- Blends of numbers (a start, b end, t from 0 to 1)

float LerpValue(float a, float b, float t);
// c is the control value.
float QuadraticBezier(float a, float b, float c, float t);
float QuadraticValue(float a, float b, float c, float t);
// c and d are the control values; worked in double precision.
float CubicBezier(float a, float b, float c, float d, float t);
float CubicValue(float a, float b, float c, float d, float t);
// Eases in and out from a to b.
float EaseValue(float a, float b, float t);
float SineEase(float t);
// t as a whole percentage, truncated.
int PercentOf(float t);

// ---- Blends of key values

// Channels truncated to integers, alpha as a float.
void LerpRGBInto(const Ref<TRGB>& out, const Ref<TRGB>& a, const Ref<TRGB>& b, float t);
Ref<TRGB> LerpRGB(const Ref<TRGB>& a, const Ref<TRGB>& b, float t);
// x, y, w and h; the other fields of out stay.
void LerpDimInto(const Ref<TDim>& out, const Ref<TDim>& a, const Ref<TDim>& b, float t);
Ref<TDim> LerpDim(const Ref<TDim>& a, const Ref<TDim>& b, float t);
// x and y only.
void QuadraticBezierDimInto(const Ref<TDim>& out, const Ref<TDim>& a, const Ref<TDim>& b, float cx,
                            float cy, float t);
void CubicBezierDimInto(const Ref<TDim>& out, const Ref<TDim>& a, const Ref<TDim>& b, float c1x,
                        float c1y, float c2x, float c2y, float t);
void QuadraticBezierDimByPointInto(const Ref<TDim>& out, const Ref<TDim>& a, const Ref<TDim>& b,
                                   const Ref<TDim>& control, float t);
Ref<TDim> QuadraticBezierDim(const Ref<TDim>& a, const Ref<TDim>& b, const Ref<TDim>& control,
                             float t);
void CubicBezierDimByPointsInto(const Ref<TDim>& out, const Ref<TDim>& a, const Ref<TDim>& b,
                                const Ref<TDim>& control1, const Ref<TDim>& control2, float t);
Ref<TDim> CubicBezierDim(const Ref<TDim>& a, const Ref<TDim>& b, const Ref<TDim>& control1,
                         const Ref<TDim>& control2, float t);
// Scale x, scale y and rotation from k1 toward k2, by k1's segment kind: quadratic through k1's
// first control values, cubic through both, else straight eased by k1's easing mode.
void InterpolateTFRInto(const Ref<TTFR>& out, const Ref<TTFR>& k1, const Ref<TTFR>& k2, float t);
Ref<TTFR> InterpolateTFR(const Ref<TTFR>& k1, const Ref<TTFR>& k2, float t);

// ---- Points, angles and tests

void MovePoints(const std::vector<Ref<TDim>>& points, float dx, float dy);
// The differences are truncated to integers before the root is taken.
float Distance(float x1, float y1, float x2, float y2);
float DimDistance(const Ref<TDim>& p1, const Ref<TDim>& p2);
float AngleBetween(float x1, float y1, float x2, float y2);
// As AngleBetween, with the differences truncated to integers.
float DimAngle(const Ref<TDim>& p1, const Ref<TDim>& p2);
// 1 when exactly one of the two is odd.
int ParityDiffers(int a, int b);
// +1 or -1 with equal chance, from the shared generator.
int RandomSign();
// Even-odd crossing test against the polygon of vertices (xs[i], ys[i]).
bool PointInPolygon(float x, float y, const std::vector<float>& xs, const std::vector<float>& ys);
// 1 when the line through the first two points and the line through the last two are not
// parallel.
int LinesCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
// Where the two lines meet, written into out and returned; Null (out untouched) when they are
// parallel.
Ref<TDim> LineIntersection(const Ref<TDim>& out, float x1, float y1, float x2, float y2, float x3,
                           float y3, float x4, float y4);

// ---- Curves drawn as line strips

// From (x1, y1), t goes 0, step, 2 step... capped at 1, and each new point is joined to the one
// before by a line in the current drawing state; the strip ends at the point for t = 1. A step of
// 0 or less would never get there, so it draws the one line from start to end.
void DrawQuadraticCurve(float x1, float y1, float x2, float y2, float cx, float cy, float step);
void DrawCubicCurve(float x1, float y1, float x2, float y2, float c1x, float c1y, float c2x, float c2y,
                    float step);
