/*
 * Plays curve animations on a game object: each animation holds one optional curve per channel,
 * and the animator samples them at its timer's progress and writes the results into its owner. A
 * play call records the owner's start values, resets the timer and shows the first pose, and
 * Update then shows one pose per call. The end of a play or lap is noticed at the start of the
 * next Update, which calls the owner's OnAnimEnd before going on. That hook may start another
 * animation, and a play counter lets Update detect this.
 */
#include "engine/presentation/components/AdvAnimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/presentation/components/AnimatorKind.h"
#include "engine/core/system/AppError.h"
#include "platform/Draw.h"

using namespace platform;

QT_REGISTER_CLASS(TAdvAnim, Object) {
  c.Field("Name", &TAdvAnim::Name);
  c.Field("Id", &TAdvAnim::Id);
  c.Field("Cv", &TAdvAnim::Cv, "TAppController");
  c.Field("StandardPlayTime", &TAdvAnim::StandardPlayTime);
}

QT_REGISTER_CLASS(TAppAdvAnimator, Object) {
  c.Field("Anims", &TAppAdvAnimator::Anims);
  c.Field("CurrAnim", &TAppAdvAnimator::CurrAnim);
  c.Field("DefaultAnim", &TAppAdvAnimator::DefaultAnim);
  c.Field("isDefaultAnimLooped", &TAppAdvAnimator::isDefaultAnimLooped);
  c.Field("isDefaultAnimRandom", &TAppAdvAnimator::isDefaultAnimRandom);
  c.Field("isLooped", &TAppAdvAnimator::isLooped);
  c.Field("StartX", &TAppAdvAnimator::StartX);
  c.Field("StartY", &TAppAdvAnimator::StartY);
  c.Field("StartRotation", &TAppAdvAnimator::StartRotation);
  c.Field("StartScaleX", &TAppAdvAnimator::StartScaleX);
  c.Field("StartScaleY", &TAppAdvAnimator::StartScaleY);
  c.Field("StartAlpha", &TAppAdvAnimator::StartAlpha);
  c.Method("PlayAnimId", &TAppAdvAnimator::PlayAnimId);
  c.Method("PlayAnimInd", &TAppAdvAnimator::PlayAnimInd);
  c.Method("Stop", &TAppAdvAnimator::Stop);
  c.Method("Pause", &TAppAdvAnimator::Pause);
}

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// The channel number is part of the saved key, such as "Ctrl0" for channel 0, so renumbering the
// channels would attach stored curves to other properties.
String CtrlName(int channel) { return u"Ctrl" + IntToString(channel); }

}  // namespace

// ---- TAdvAnim

Ref<TAdvAnim> CreateAdvAnim(int id, StringView name) {
  Ref<TAdvAnim> anim = New<TAdvAnim>();
  anim->Id = id;
  anim->Name = String(name);
  return anim;
}

// Curves are copied too, so editing the copy leaves this animation alone; channels without a curve
// stay empty.
Ref<TAdvAnim> TAdvAnim::Copy() const {
  Ref<TAdvAnim> copy = CreateAdvAnim(Id, Name);
  copy->StandardPlayTime = StandardPlayTime;
  for (int i = 0; i < kAdvChannelCount; ++i)
    if (Cv[i]) copy->Cv[i] = Cv[i]->Copy();
  return copy;
}

// StandardPlayTime is not written to the block, so an animation created by loading has the
// member's initial value.
void TAdvAnim::Save(const Ref<TBlockFile>& block) const {
  BlockSetString(block, u"Base", Name, 0);
  BlockSetInt(block, u"Base", Id, 1);
  for (int i = 0; i < kAdvChannelCount; ++i)
    if (Cv[i]) BlockSetString(block, CtrlName(i), Cv[i]->Save());
}

void TAdvAnim::Load(const Ref<TBlockFile>& block) {
  Name = BlockGetString(block, u"Base", 0);
  Id = BlockGetInt(block, u"Base", 1);
  for (int i = 0; i < kAdvChannelCount; ++i) {
    const String text = BlockGetString(block, CtrlName(i));
    // A channel without text keeps the curve it had, which matters when loading into an animation
    // already in use.
    if (text.empty()) continue;
    Ref<TAppController> curve = New<TAppController>();
    curve->Load(text);
    Cv[i] = curve;
  }
}

// The range test comes first because it guards the array access. A curve without values counts as
// no curve.
bool TAdvAnim::HasCurve(int channel) const {
  return channel >= 0 && channel < kAdvChannelCount && Cv[channel] && !Cv[channel]->Values.empty();
}

float TAdvAnim::GetValue(int channel, float per) const { return HasCurve(channel) ? Cv[channel]->GetValue(per) : 0; }

// Without a curve, out keeps its value, whereas GetValue gives 0 and cannot tell a missing curve
// from a curve at 0.
void TAdvAnim::PutValue(int channel, float per, float& out) const {
  if (HasCurve(channel)) out = Cv[channel]->GetValue(per);
}

// ---- TAppAdvAnimator

TAppAdvAnimator::TAppAdvAnimator() : AnimTimer(CreatePerTimer(1000)) {}

Ref<TAppAdvAnimator> CreateAdvAnimator(TGameObject* obj) {
  Ref<TAppAdvAnimator> animator = New<TAppAdvAnimator>();
  animator->Obj = obj;
  return animator;
}

Ref<TAppAdvAnimator> AdvAnimatorOf(const TGameObject& obj) { return Cast<TAppAdvAnimator>(obj.AdvAnimator); }

// The timer goes as well; Update and Pause test for that, and PlayTheAnim creates a new one.
void TAppAdvAnimator::Free() {
  Obj = nullptr;
  Anims.clear();
  DefaultAnim = nullptr;
  CurrAnim = nullptr;
  AnimTimer = nullptr;
}

void TAppAdvAnimator::Reset() { Stop(); }

void TAppAdvAnimator::Start() {
  if (!DefaultAnim) return;
  PlayTheAnim(DefaultAnim, DefaultAnim->StandardPlayTime, isDefaultAnimLooped);
  // This has to follow PlayTheAnim, whose timer reset would overwrite the random phase.
  if (isDefaultAnimRandom && AnimTimer && AnimTimer->Time > 0) AnimTimer->Randomize();
}

void TAppAdvAnimator::Stop() { CurrAnim = nullptr; }

void TAppAdvAnimator::Pause() {
  if (CurrAnim && Obj && AnimTimer) AnimTimer->Pause();
}

void TAppAdvAnimator::AddAnim(const Ref<TAdvAnim>& anim) {
  if (anim) Anims.push_back(anim);
}

// Matches the object itself, not its name or id. DefaultAnim and CurrAnim are untouched, so a
// removed animation that is playing goes on.
void TAppAdvAnimator::RemoveAnim(const Ref<TAdvAnim>& anim) {
  auto it = std::find_if(Anims.begin(), Anims.end(), [&](const Ref<TAdvAnim>& a) { return a.Get() == anim.Get(); });
  if (it != Anims.end()) Anims.erase(it);
}

Ref<TAppAdvAnimator> TAppAdvAnimator::Copy() const {
  Ref<TAppAdvAnimator> copy = New<TAppAdvAnimator>();
  for (const Ref<TAdvAnim>& anim : Anims) {
    Ref<TAdvAnim> c = anim->Copy();
    // The copy's default must be its own copied animation, so it is picked up while the list is
    // copied. The owner and the current play are not carried over.
    if (anim == DefaultAnim) copy->DefaultAnim = c;
    copy->Anims.push_back(c);
  }
  copy->isDefaultAnimLooped = isDefaultAnimLooped;
  copy->isDefaultAnimRandom = isDefaultAnimRandom;
  return copy;
}

void TAppAdvAnimator::Save(const Ref<TBlockFile>& block) const {
  if (DefaultAnim) BlockSetString(block, u"DefaultAnim", DefaultAnim->Name);
  BlockSetInt(block, u"isDefaultAnimLooped", isDefaultAnimLooped);
  BlockSetInt(block, u"isDefaultAnimRandom", isDefaultAnimRandom);
  for (const Ref<TAdvAnim>& anim : Anims) anim->Save(CreateBlock(u"Anim", block));
}

void TAppAdvAnimator::Load(const Ref<TBlockFile>& block) {
  Anims.clear();
  for (const Ref<TBlockFile>& animBlock : GetChildBlocks(block, u"Anim")) {
    Ref<TAdvAnim> anim = New<TAdvAnim>();
    anim->Load(animBlock);
    Anims.push_back(anim);
  }
  isDefaultAnimLooped = BlockGetInt(block, u"isDefaultAnimLooped");
  isDefaultAnimRandom = BlockGetInt(block, u"isDefaultAnimRandom");
  const String wanted = BlockGetString(block, u"DefaultAnim");
  // The loop does not stop at a match, so among equal names the last becomes the default, while
  // GetAnimByName returns the first.
  for (const Ref<TAdvAnim>& anim : Anims)
    if (EqualsNoCase(anim->Name, wanted)) DefaultAnim = anim;
}

// Curve values are relative to the parent, or to the current draw scale and alpha without one: an
// x of 10 under a parent ScaleX of 2 puts the owner at 20. Colours are taken unscaled. Rotation is
// added, not set, so the owner's rotation must be freshly computed before each pose or turns pile
// up.
void TAppAdvAnimator::CalculateAnimation(const Ref<TAdvAnim>& anim, float per) {
  if (!anim || !Obj) return;
  TGameObject& o = *Obj;
  float pSx, pSy, pAlpha;
  if (o.Parent) {
    pSx = o.Parent->ScaleX;
    pSy = o.Parent->ScaleY;
    pAlpha = o.Parent->Alpha;
  } else {
    GetScale(pSx, pSy);
    pAlpha = GetAlpha();
  }
  float v = 0;
  // Besides answering, this leaves the sampled value in v, so each use of v must follow its own
  // successful test.
  auto has = [&](int channel) {
    if (!anim->HasCurve(channel)) return false;
    v = anim->Cv[channel]->GetValue(per);
    return true;
  };
  if (has(kAdvX)) o.x = v * pSx;
  if (has(kAdvY)) o.y = v * pSy;
  if (has(kAdvRotation)) o.Rotation += v;
  if (has(kAdvScaleX)) o.ScaleX = v * pSx;
  if (has(kAdvScaleY)) o.ScaleY = v * pSy;
  if (has(kAdvRed)) o.ColorRed = FloatToInt(v);
  if (has(kAdvGreen)) o.ColorGreen = FloatToInt(v);
  if (has(kAdvBlue)) o.ColorBlue = FloatToInt(v);
  if (has(kAdvAlpha)) o.Alpha = v * pAlpha;
}

// Stores length and direction for CountRotatedY, which takes no point and must be called after
// this for the same one. Turning (3, 4) by 90 degrees gives -4 here and 3 there.
float TAppAdvAnimator::CountRotatedX(float x, float y, float angle) {
  rotatedLength_ = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
  rotatedDirection_ = std::atan2(static_cast<double>(y), static_cast<double>(x)) * kRadToDeg;
  return static_cast<float>(rotatedLength_ * std::cos((rotatedDirection_ + angle) * kDegToRad));
}

float TAppAdvAnimator::CountRotatedY(float angle) {
  return static_cast<float>(rotatedLength_ * std::sin((rotatedDirection_ + angle) * kDegToRad));
}

void TAppAdvAnimator::Update() {
  if (!CurrAnim || !AnimTimer) return;
  // The owner's hook may stop, replace or drop this animator.
  Ref<TAppAdvAnimator> keep = RefTo(this);
  // The flag comes from the previous count, so the final pose has been shown before the hook runs.
  // A finished one-shot calls the hook in every Update until it is stopped or another play begins;
  // a looped one calls it once per completed lap.
  if (isAnimEnd() && Obj) {
    // Comparing CurrAnim would miss a hook that plays the same animation again; the counter
    // changes with every play.
    const int plays = plays_;
    Obj->OnAnimEnd();
    // A play call in the hook has shown its own first pose already.
    if (plays != plays_ || !CurrAnim || !AnimTimer) return;
  }
  // A looped animation of no length would complete a lap in every count; it ends at once.
  const bool loop = isLooped && AnimTimer->Time > 0;
  CalculateAnimation(CurrAnim, AnimTimer->Count(loop));
}

int TAppAdvAnimator::isAnimEnd() const { return AnimTimer && AnimTimer->PerFinished ? 1 : 0; }

// Also 0 for a looped animation between the count that completes a lap and the next one.
int TAppAdvAnimator::isAnimatingNow() const { return CurrAnim && !isAnimEnd() ? 1 : 0; }

void TAppAdvAnimator::PlayTheAnim(const Ref<TAdvAnim>& anim, int time, int looped) {
  if (!anim) return;
  if (Obj) {
    // Taken before the first pose below overwrites the owner's values.
    StartX = Obj->x;
    StartY = Obj->y;
    StartRotation = Obj->Rotation;
    StartScaleX = Obj->ScaleX;
    StartScaleY = Obj->ScaleY;
    StartAlpha = Obj->Alpha;
  }
  ++plays_;
  CurrAnim = anim;
  isLooped = looped;
  if (!AnimTimer) AnimTimer = CreatePerTimer(1000);
  // A time of 0 means the animation's own play time, and a negative one finishes at the first
  // count. Reset also clears PerFinished, so the Update below cannot report the previous
  // animation's end.
  AnimTimer->Reset(time == 0 ? anim->StandardPlayTime : time);
  // The first pose goes onto freshly computed world values when this animator is the one the
  // owner's pass runs, so a turn is not added twice in one frame; an owner with a key-frame
  // animator never takes this one's pose.
  if (Obj && Obj->AdvAnimator.Get() == this) {
    if (!Obj->Animator) Obj->Calculate();
  } else {
    Update();
  }
}

void TAppAdvAnimator::PlayAnim(StringView name, int time, int looped) {
  Ref<TAdvAnim> anim = GetAnimByName(name);
  // A failed lookup is reported and leaves the current animation playing; the id and index forms
  // do the same.
  if (!anim) {
    AppError(S("Animation '") + String(name) + S("' not founed!"));
    return;
  }
  PlayTheAnim(anim, time, looped);
}

void TAppAdvAnimator::PlayAnimId(int id, int time, int looped) {
  Ref<TAdvAnim> anim = GetAnimById(id);
  if (!anim) {
    AppError(S("Animation with id '") + IntToString(id) + S("' not found!"));
    return;
  }
  PlayTheAnim(anim, time, looped);
}

void TAppAdvAnimator::PlayAnimInd(int index, int time, int looped) {
  Ref<TAdvAnim> anim = GetAnimByInd(index);
  if (!anim) {
    AppError(S("Animation at index '") + IntToString(index) + S("' not found!"));
    return;
  }
  PlayTheAnim(anim, time, looped);
}

Ref<TAdvAnim> TAppAdvAnimator::GetAnimByName(StringView name) const {
  for (const Ref<TAdvAnim>& anim : Anims)
    if (EqualsNoCase(anim->Name, name)) return anim;
  return nullptr;
}

// Ids are not checked for duplicates when animations are added; the first in list order wins.
Ref<TAdvAnim> TAppAdvAnimator::GetAnimById(int id) const {
  for (const Ref<TAdvAnim>& anim : Anims)
    if (anim->Id == id) return anim;
  return nullptr;
}

Ref<TAdvAnim> TAppAdvAnimator::GetAnimByInd(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= Anims.size()) return nullptr;
  return Anims[static_cast<size_t>(index)];
}

// ---- The component kind

void InstallAdvAnimatorComponent() {
  InstallAnimatorKind<TAppAdvAnimator>(u"AdvAnimator", &TGameObject::AdvAnimator);
}
