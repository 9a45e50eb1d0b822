/*
 * Picks random points inside a rectangle or an ellipse and converts the shape to and from its text
 * form. One way of drawing a point applies the scale and rotation of a game object, the other
 * gives the bare offset. Both are measured from the centre. Rotation goes through the polar form
 * kept in the shape's own fields, so drawing a point can change the shape object.
 */
#include "engine/presentation/particles/EmittShape.h"

#include <cmath>
#include <numbers>

#include "engine/core/utils/TextUtils.h"
#include "platform/Random.h"

using namespace platform;

QT_REGISTER_CLASS(TEmittShape, Object) {
  c.Field("Width", &TEmittShape::Width);
  c.Field("Height", &TEmittShape::Height);
  c.Field("k", &TEmittShape::k);
  c.Field("d", &TEmittShape::d);
}

QT_REGISTER_CLASS(TEmittShapeCircle, TEmittShape) {}

namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

}  // namespace

Ref<TEmittShape> TEmittShape::Copy() const {
  Ref<TEmittShape> s = New<TEmittShape>();
  s->SetDim(Width, Height);
  return s;
}

void TEmittShape::SetDim(float w, float h) {
  Width = w;
  Height = h;
}

// Scaling must be done by the caller beforehand, so that it acts along the unturned axes.
void TEmittShape::Turn(const Ref<TDim>& out, float rx, float ry, const TGameObject& obj) {
  if (obj.Rotation != 0) {
    // CalculateX has to run first, because CalculateY works from the k and d it leaves behind. The
    // point (10, 0) turned by 90 gives k = 90 and d = 10, so about (0, 10).
    out->x = CalculateX(rx, ry, obj.Rotation);
    out->y = CalculateY();
  } else {
    out->x = rx;
    out->y = ry;
  }
}

void TEmittShape::GetRandomDim(const Ref<TDim>& out, const TGameObject& obj) {
  // Drawn in whole steps from one edge, then shifted to the centre: with Width 100 and ScaleX 2, a
  // draw of 75 gives (75 - 50) * 2 = 50.
  const float rx = (static_cast<float>(Rand(0, static_cast<int>(Width))) - Width / 2) * obj.ScaleX;
  const float ry = (static_cast<float>(Rand(0, static_cast<int>(Height))) - Height / 2) * obj.ScaleY;
  Turn(out, rx, ry, obj);
}

void TEmittShape::GetRandomDim2(const Ref<TDim>& out) {
  out->x = static_cast<float>(Rand(0, static_cast<int>(Width))) - Width / 2;
  out->y = static_cast<float>(Rand(0, static_cast<int>(Height))) - Height / 2;
}

float TEmittShape::CalculateX(float x, float y, float angle) {
  k = std::atan2(y, x) / kRadians + angle;
  d = std::sqrt(x * x + y * y);
  return std::cos(k * kRadians) * d;
}

float TEmittShape::CalculateY() { return std::sin(k * kRadians) * d; }

// The first piece, the kind, is skipped here because EmittShapeFromString has already acted on it.
// Sizes absent from the text keep their values: "0|40" sets Width alone.
void TEmittShape::FromString(StringView text) {
  const std::vector<String> pieces = SplitToArray(text, u"|");
  if (pieces.size() > 1) Width = ToFloat(pieces[1]);
  if (pieces.size() > 2) Height = ToFloat(pieces[2]);
}

String TEmittShape::ToString() const { return u"0|" + FloatToString(Width) + u"|" + FloatToString(Height); }

Ref<TEmittShape> TEmittShapeCircle::Copy() const {
  Ref<TEmittShapeCircle> s = New<TEmittShapeCircle>();
  s->SetDim(Width, Height);
  return s;
}

void TEmittShapeCircle::GetRandomDim(const Ref<TDim>& out, const TGameObject& obj) {
  // One angle and one distance factor serve both axes, which keeps the point inside the ellipse.
  // At 90 degrees with r = 0.5 and Height 40, the offset is about (0, 20) before scaling.
  const float a = static_cast<float>(Rand(0, 360)) * kRadians;
  const float r = Rnd(0, 1);
  Turn(out, std::cos(a) * Width * r * obj.ScaleX, std::sin(a) * Height * r * obj.ScaleY, obj);
}

void TEmittShapeCircle::GetRandomDim2(const Ref<TDim>& out) {
  const float a = static_cast<float>(Rand(0, 360)) * kRadians;
  const float r = Rnd(0, 1);
  out->x = std::cos(a) * r * Width;
  out->y = std::sin(a) * r * Height;
}

String TEmittShapeCircle::ToString() const { return u"1|" + FloatToString(Width) + u"|" + FloatToString(Height); }

Ref<TEmittShape> EmittShapeFromString(StringView text) {
  // The first character alone decides the kind, and the empty test protects that read.
  Ref<TEmittShape> s = !text.empty() && text[0] == u'1' ? Ref<TEmittShape>(New<TEmittShapeCircle>())
                                                         : New<TEmittShape>();
  s->FromString(text);
  return s;
}
