/*
 * Animates a number: Update moves the value p toward its target dp at separate rising and falling
 * speeds, scaled by the frame factor. On arrival the switcher flags can pick a new target, which
 * makes the value swing back and forth. The result, optionally shaped by a sine or cosine, is then
 * written into one local channel of a bound object. Save and Load keep the settings, though not
 * the running value, as one line of text.
 */
#include "engine/core/objects/AppVar.h"

#include <cmath>
#include <numbers>

#include "engine/core/objects/GameObject.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/utils/Maths.h"
#include "engine/core/utils/TextUtils.h"

QT_REGISTER_CLASS(TAppVar, platform::Object) {
  c.Field("Id", &TAppVar::Id);
  c.Field("Name", &TAppVar::Name);
  c.Field("p", &TAppVar::p);
  c.Field("dp", &TAppVar::dp);
  c.Field("speedInc", &TAppVar::speedInc);
  c.Field("speedDec", &TAppVar::speedDec);
  c.Field("ValueOnPrepare", &TAppVar::ValueOnPrepare);
  c.Field("MinVal", &TAppVar::MinVal);
  c.Field("MaxVal", &TAppVar::MaxVal);
  c.Field("isValueSaved", &TAppVar::isValueSaved);
  c.Field("isSwitcher", &TAppVar::isSwitcher);
  c.Field("isSwitcherMinus", &TAppVar::isSwitcherMinus);
  c.Field("isValuedOnPrepare", &TAppVar::isValuedOnPrepare);
  c.Field("isValueSinusoided", &TAppVar::isValueSinusoided);
  c.Field("isValueCosinusoided", &TAppVar::isValueCosinusoided);
  c.Field("PointerType", &TAppVar::PointerType);
  c.Method("Value", &TAppVar::Value);
  c.Method("DValue", &TAppVar::DValue);
  c.Method("SetValue", &TAppVar::SetValue);
  c.Method("SetDValue", &TAppVar::SetDValue);
  c.Method("SetBoth", &TAppVar::SetBoth);
  c.Method("SwitchD", &TAppVar::SwitchD);
  c.Method("SwitchMinusD", &TAppVar::SwitchMinusD);
  c.Method("SetBothSpeed", &TAppVar::SetBothSpeed);
}

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
// Twenty steps of 0.05 add up to a hair below 1 in floats; a step that lands this close arrives.
constexpr float kArrival = 1e-5f;

}  // namespace

Ref<TAppVar> TAppVar::Copy() const {
  auto v = New<TAppVar>();
  v->Id = Id;
  v->Name = Name;
  v->p = p;
  // The copy starts at rest on the current value instead of continuing toward the old target. The
  // binding to an owner is not copied either; PointerType is, so UpdatePointerType can bind the
  // copy to its own owner.
  v->dp = p;
  v->speedInc = speedInc;
  v->speedDec = speedDec;
  v->ValueOnPrepare = ValueOnPrepare;
  v->MinVal = MinVal;
  v->MaxVal = MaxVal;
  v->isValueSaved = isValueSaved;
  v->isSwitcher = isSwitcher;
  v->isSwitcherMinus = isSwitcherMinus;
  v->isValuedOnPrepare = isValuedOnPrepare;
  v->isValueSinusoided = isValueSinusoided;
  v->isValueCosinusoided = isValueCosinusoided;
  v->PointerType = PointerType;
  return v;
}

String TAppVar::Save(const TGameObject*) const {
  using platform::FloatToString;
  using platform::IntToString;
  // Nine fields whose order must match the indices in Load. Name is written as it is, so a '|'
  // inside it would shift the fields after it. The values p and dp, the limits and the switcher
  // flags are not in the text.
  return IntToString(Id) + u'|' + Name + u'|' + FloatToString(speedInc) + u'|' + FloatToString(speedDec) + u'|' +
         IntToString(isValueSinusoided) + u'|' + IntToString(isValueCosinusoided) + u'|' + IntToString(PointerType) +
         u'|' + FloatToString(ValueOnPrepare) + u'|' + IntToString(isValuedOnPrepare);
}

void TAppVar::Load(StringView text, TGameObject* owner) {
  const std::vector<String> f = Explode(text, u"|");
  // A field absent from a shorter text keeps its present value.
  auto has = [&f](size_t i) { return i < f.size(); };
  if (has(0)) Id = platform::ToInt(f[0]);
  if (has(1)) Name = f[1];
  if (has(2)) speedInc = platform::ToFloat(f[2]);
  if (has(3)) speedDec = platform::ToFloat(f[3]);
  if (has(4)) isValueSinusoided = platform::ToInt(f[4]);
  if (has(5)) isValueCosinusoided = platform::ToInt(f[5]);
  if (has(6)) PointerType = platform::ToInt(f[6]);
  if (has(7)) ValueOnPrepare = platform::ToFloat(f[7]);
  if (has(8)) isValuedOnPrepare = platform::ToInt(f[8]);
  // Comes last because it needs the PointerType just read.
  UpdatePointerType(owner);
}

void TAppVar::UpdatePointerType(TAppObj* owner) {
  // A type outside the range leaves an existing binding alone, whereas SetMyPointer would clear
  // it.
  if (PointerType >= kVarAlpha && PointerType <= kVarRotation) SetMyPointer(owner, PointerType);
}

int TAppVar::ValueIsEven(float v) const { return p == v && v == dp ? 1 : 0; }

// The angle k * p is in degrees. With k = 90, p going from 0 to 1 eases the result from 0 to 1
// (0.5 gives about 0.707); ValueCos runs from 1 down to 0.
float TAppVar::ValueSin(float k) const { return static_cast<float>(std::sin(k * p * kDegToRad)); }

float TAppVar::ValueCos(float k) const { return static_cast<float>(std::cos(k * p * kDegToRad)); }

void TAppVar::SetBoth(float v) { p = dp = v; }

void TAppVar::SwitchD() { dp = dp == 0 ? 1.0f : 0.0f; }

// A target that is neither 1 nor -1, such as the initial 0, gets a random direction first and
// alternates from then on.
void TAppVar::SwitchMinusD() {
  if (dp == 1)
    dp = -1;
  else if (dp == -1)
    dp = 1;
  else
    dp = static_cast<float>(RandomSign());
}

void TAppVar::UpdatePointer() {
  if (!isBound()) return;
  float v = p;
  // Sine wins when both flags are set. Only the written value is shaped; p stays linear.
  if (isValueSinusoided)
    v = ValueSin(90);
  else if (isValueCosinusoided)
    v = ValueCos(90);
  TAppObj& o = *boundOwner_;
  switch (boundChannel_) {
    case kVarAlpha:
      // The local colour or transform may be null, as after the owner is freed. World values
      // follow at the owner's next Calculate.
      if (o.RGB) o.RGB->a = v;
      break;
    case kVarScaleX:
      if (o.TFR) o.TFR->sx = v;
      break;
    case kVarScaleY:
      if (o.TFR) o.TFR->sy = v;
      break;
    case kVarRotation:
      if (o.TFR) o.TFR->Rotation = v;
      break;
    default: break;
  }
}

void TAppVar::Update() {
  const float f = FrameFactor();
  if (p < dp) {
    p += speedInc * f;
    // Catches overshoot as well as near arrival: from 0.95 toward 1, a step of 0.1 gives 1.05 and
    // is set to 1. The second block is then skipped, as p equals dp.
    if (p > dp - kArrival) p = dp;
  }
  if (p > dp) {
    p -= speedDec * f;
    if (p < dp + kArrival) p = dp;
  }
  // Both switchers see the rest reached this frame, so with both set 0 flips to 1 and on to -1.
  const bool atRest = p == dp;
  if (isSwitcher && atRest) SwitchD();
  if (isSwitcherMinus && atRest) SwitchMinusD();
  UpdatePointer();
}

void TAppVar::SetMyPointer(TAppObj* owner, int channel) {
  boundOwner_ = owner;
  // A null owner or a channel out of range unbinds the variable.
  boundChannel_ = owner && channel >= kVarAlpha && channel <= kVarRotation ? channel : kVarNone;
}

void TAppVar::SetBothSpeed(float inc, float dec) {
  speedInc = inc;
  speedDec = dec;
}

String TAppVar::ToString() const {
  return Name + u", id = " + platform::IntToString(Id) + u", value = " + platform::FloatToString(p) + u"  dp = " +
         platform::FloatToString(dp);
}

Ref<TAppVar> CreateAppVar(StringView name, float speedInc, float speedDec) {
  auto v = New<TAppVar>();
  v->Name = String(name);
  v->speedInc = speedInc;
  v->speedDec = speedDec;
  return v;
}

Ref<TAppVar> CreateAppVarWithId(int id, StringView name, float speedInc, float speedDec) {
  Ref<TAppVar> v = CreateAppVar(name, speedInc, speedDec);
  v->Id = id;
  return v;
}
