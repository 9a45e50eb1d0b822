/*
 * Boxes numbers as objects, converts colours between TRGB and packed 32-bit values, draws small
 * shapes and markers, turns integer lists into text and back, and makes objects from class
 * information. The functions keep no state of their own, but the drawing ones work through the
 * platform's current drawing state, and some leave it changed. The text and point markers both
 * start with PlainDrawState, which hands them the colour they later put back.
 */
#include "engine/core/utils/Helpers.h"

#include "engine/core/utils/Maths.h"
#include "engine/core/utils/TextUtils.h"
#include "platform/Draw.h"

QT_REGISTER_CLASS(TFloatObj, platform::Object) { c.Field("v", &TFloatObj::v); }
QT_REGISTER_CLASS(TIntObj, platform::Object) { c.Field("v", &TIntObj::v); }

// ---- Boxed numbers

String TFloatObj::ToString() const { return platform::FloatToString(v); }

int TFloatObj::ToInt() const { return platform::FloatToInt(v); }

Ref<TIntObj> TFloatObj::ToIntObj() const { return CreateIntObj(ToInt()); }

String TIntObj::ToString() const { return platform::IntToString(v); }

float TIntObj::ToFloat() const { return static_cast<float>(v); }

Ref<TFloatObj> TIntObj::ToFloatOjb() const { return CreateFloatObj(ToFloat()); }

// Each call makes a new object, so two boxes holding the same number are still different items to
// a list that compares by identity.
Ref<TIntObj> CreateIntObj(int v) {
  Ref<TIntObj> o = New<TIntObj>();
  o->v = v;
  return o;
}

Ref<TFloatObj> CreateFloatObj(float v) {
  Ref<TFloatObj> o = New<TFloatObj>();
  o->v = v;
  return o;
}

int CompareFloatObjDescending(const Ref<TFloatObj>& a, const Ref<TFloatObj>& b) {
  // A positive result puts b first: a = 1.5 and b = 2 give 200000 - 150000 = 50000. Values less
  // than 0.00001 apart truncate to 0 and count as equal.
  return platform::FloatToInt(static_cast<double>(b->v) * 100000.0 - static_cast<double>(a->v) * 100000.0);
}

// ---- Colours

void SetRGBFromARGB(const Ref<TRGB>& colour, uint32_t argb) {
  // For example 0x80FF4000 gives b = 0, g = 64, r = 255 and a = 128 / 255, about 0.502. The
  // colour's position and Index are left as they were.
  TRGB& c = *colour;
  c.b = static_cast<int>(argb & 0xFFu);
  c.g = static_cast<int>((argb >> 8) & 0xFFu);
  c.r = static_cast<int>((argb >> 16) & 0xFFu);
  c.a = static_cast<float>((argb >> 24) & 0xFFu) / 255.0f;
}

uint32_t RGBToARGB(const Ref<TRGB>& colour) {
  const TRGB& c = *colour;
  // The mask stops an out-of-range channel from spilling into its neighbour's bits: 256 becomes 0
  // and -1 becomes 255.
  auto byte = [](int32_t v) { return static_cast<uint32_t>(v) & 0xFFu; };
  // Alpha is scaled before it is truncated, so 0.5 becomes 127.5 and is stored as 127.
  return byte(platform::FloatToInt(c.a * 255.0f)) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

Ref<TRGB> InvertRGB(const Ref<TRGB>& colour) {
  const TRGB& c = *colour;
  return CreateRGB(255 - c.r, 255 - c.g, 255 - c.b);
}

// Channels of 200 and 100 with t = 0.25 give 200 + 0.25 x -100 = 175. t is not clamped, so a value
// outside 0 to 1 goes past the two colours.
void SetColorBetween(const Ref<TRGB>& a, const Ref<TRGB>& b, float t) {
  const TRGB& ca = *a;
  const TRGB& cb = *b;
  auto channel = [t](int from, int to) {
    return platform::FloatToInt(static_cast<float>(from) + t * static_cast<float>(to - from));
  };
  platform::SetColor(channel(ca.r, cb.r), channel(ca.g, cb.g), channel(ca.b, cb.b));
}

// ---- Drawing

void DrawRectOutline(float x, float y, float w, float h) {
  platform::DrawRect(x, y, 1, h - 1);
  platform::DrawRect(x, y, w - 1, 1);
  // The far edges sit one unit in, so the outline stays inside the box: at x = 0 with w = 10 this
  // strip covers 9 to 10.
  platform::DrawRect(x + w - 1, y, 1, h - 1);
  platform::DrawRect(x, y + h - 1, w - 1, 1);
}

namespace {

// The plain state both markers draw in; gives the colour that was current.
void PlainDrawState(int& red, int& green, int& blue) {
  // Read before the caller switches to black, as this is the only record of the colour to restore.
  platform::GetColor(red, green, blue);
  platform::SetAlpha(1);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetScale(1, 1);
  platform::SetRotation(0);
}

}  // namespace

void DrawOutlinedText(StringView text, float x, float y) {
  int red, green, blue;
  PlainDrawState(red, green, blue);
  platform::SetFont(nullptr);
  platform::SetColor(0, 0, 0);
  platform::DrawText(text, x + 1, y - 1);
  platform::DrawText(text, x - 1, y - 1);
  platform::DrawText(text, x + 1, y + 1);
  platform::DrawText(text, x - 1, y + 1);
  // The coloured copy has to come last to lie on top of the four black ones, and this also leaves
  // the caller's colour current again.
  platform::SetColor(red, green, blue);
  platform::DrawText(text, x, y);
}

void DrawPointMarker(float x, float y) {
  int red, green, blue;
  PlainDrawState(red, green, blue);
  platform::SetColor(0, 0, 0);
  platform::DrawRect(x - 3, y - 3, 6, 6);
  platform::SetColor(red, green, blue);
  // Starting one unit further in leaves an even black border: for x = 10 the black spans 7 to 13
  // and the colour 8 to 12.
  platform::DrawRect(x - 2, y - 2, 4, 4);
}

void DrawQuadraticCurveSteps(float x1, float y1, float x2, float y2, float cx, float cy) {
  constexpr float kStep = 0.05f;
  for (float t = 0; t <= 1.0f; t += kStep) {
    // The end of this line is the same sum that t becomes on the next pass, so neighbouring lines
    // meet without a gap.
    const float u = t + kStep;
    platform::DrawLine(QuadraticBezier(x1, x2, cx, t), QuadraticBezier(y1, y2, cy, t),
                       QuadraticBezier(x1, x2, cx, u), QuadraticBezier(y1, y2, cy, u));
  }
}

void DrawCubicCurveSteps(float x1, float y1, float x2, float y2, float c1x, float c1y, float c2x,
                         float c2y) {
  constexpr float kStep = 0.05f;
  for (float t = 0; t <= 1.0f; t += kStep) {
    const float u = t + kStep;
    platform::DrawLine(CubicBezier(x1, x2, c1x, c2x, t), CubicBezier(y1, y2, c1y, c2y, t),
                       CubicBezier(x1, x2, c1x, c2x, u), CubicBezier(y1, y2, c1y, c2y, u));
  }
}

// ---- Number lists

String IntArrayToString(const std::vector<int>& values) {
  return platform::Trim(JoinInts(values, u" "));
}

std::vector<int> StringsToInts(const std::vector<String>& texts) {
  std::vector<int> values;
  values.reserve(texts.size());
  // Gives one number per text in the same order, so positions in the two vectors match.
  for (const String& t : texts) values.push_back(platform::ToInt(t));
  return values;
}

std::vector<int> ParseIntList(StringView text) { return StringsToInts(SplitToArray(text, u" ")); }

// ---- Objects by class

Ref<Object> NewObjectOfSameType(const Ref<Object>& object) { return object->GetClass()->New(); }

Ref<Object> NewObjectOfTypeName(StringView name) {
  const platform::ClassInfo* info = platform::FindClass(name);
  return info ? info->New() : nullptr;
}
