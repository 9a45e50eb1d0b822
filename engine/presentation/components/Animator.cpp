/*
 * Plays one animation at a time on an owner object by changing the owner's world values. A play
 * call chooses the animation, resets the timer and asks the owner for a world-value pass; in that
 * pass Update counts the timer and applies the curves at the resulting progress. Offsets, scales
 * and rotation build on the values already there, so those must be freshly computed before Update
 * runs. The owner's end hook is called from inside Update and may play, stop or free the animator,
 * which the code after it allows for.
 */
#include "engine/presentation/components/Animator.h"

#include <algorithm>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/presentation/components/AnimatorKind.h"
#include "engine/core/system/AppError.h"

using namespace platform;

QT_REGISTER_CLASS(TAppAnim, Object) {
  c.Field("Id", &TAppAnim::Id);
  c.Field("Name", &TAppAnim::Name);
  c.Field("StandardPlayTime", &TAppAnim::StandardPlayTime);
  c.Field("Gradient", &TAppAnim::Gradient);
  c.Field("Transform", &TAppAnim::Transform);
  c.Field("Track", &TAppAnim::Track);
}

QT_REGISTER_CLASS(TAppAnimator, Object) {
  c.Field("Obj", &TAppAnimator::Obj, "TGameObject");
  c.Field("Anims", &TAppAnimator::Anims);
  c.Field("DefaultAnim", &TAppAnimator::DefaultAnim);
  c.Field("isDefaultAnimLooped", &TAppAnimator::isDefaultAnimLooped);
  c.Field("isDefaultAnimRandom", &TAppAnimator::isDefaultAnimRandom);
  c.Field("CurrAnim", &TAppAnimator::CurrAnim);
  c.Field("AnimTimer", &TAppAnimator::AnimTimer, "TAppPerTimer");
  c.Field("isLooped", &TAppAnimator::isLooped);
  c.Field("isAnimDisabled", &TAppAnimator::isAnimDisabled);
  c.Method("Start", &TAppAnimator::Start);
  c.Method("Stop", &TAppAnimator::Stop);
  c.Method("Pause", &TAppAnimator::Pause);
  c.Method("PlayAnimId", &TAppAnimator::PlayAnimId);
  c.Method("PlayAnimInd", &TAppAnimator::PlayAnimInd);
  c.Method("isAnimEnd", &TAppAnimator::isAnimEnd);
  c.Method("isAnimatingNow", &TAppAnimator::isAnimatingNow);
}

namespace {

// Scratch keys the animations sample their curves into.
Ref<TDim>& ScratchDim() {
  // Made on the first call and then shared by all animations, so a sample has to be read out
  // before the next one overwrites it.
  static Ref<TDim> d = New<TDim>();
  return d;
}
Ref<TTFR>& ScratchTFR() {
  static Ref<TTFR> t = New<TTFR>();
  return t;
}
Ref<TRGB>& ScratchRGB() {
  static Ref<TRGB> c = New<TRGB>();
  return c;
}

}  // namespace

// ---- TAppAnim

Ref<TAppAnim> CreateAnim(int id, StringView name) {
  Ref<TAppAnim> anim = New<TAppAnim>();
  anim->Id = id;
  anim->Name = String(name);
  return anim;
}

// Since ids go up by one, animations 0 and 1 become 1 and 2: in a copied animator id 1 finds the
// copy of animation 0, while names and indexes still match.
Ref<TAppAnim> TAppAnim::Copy() const {
  Ref<TAppAnim> copy = CreateAnim(Id + 1, Name);
  copy->StandardPlayTime = StandardPlayTime;
  if (Gradient) copy->Gradient = Gradient->Copy();
  if (Transform) copy->Transform = Transform->Copy();
  if (Track) copy->Track = Track->Copy();
  return copy;
}

// A missing curve writes no entry, so a new animation loaded from the block has none there either.
void TAppAnim::Save(const Ref<TBlockFile>& block) const {
  BlockSetInt(block, u"Id", Id);
  BlockSetString(block, u"Name", Name);
  BlockSetInt(block, u"StandardPlayTime", StandardPlayTime);
  if (Gradient) BlockSetString(block, u"Gradient", Gradient->ToString());
  if (Transform) BlockSetString(block, u"Transform", Transform->ToString());
  if (Track) BlockSetString(block, u"Track", Track->ToString());
}

void TAppAnim::Load(const Ref<TBlockFile>& block) {
  Id = BlockGetInt(block, u"Id");
  Name = BlockGetString(block, u"Name");
  // Without a time an animation would have no length to divide its progress by.
  StandardPlayTime = BlockExists(block, u"StandardPlayTime") ? BlockGetInt(block, u"StandardPlayTime") : 1000;
  if (BlockExists(block, u"Gradient")) Gradient = GradientFromString(BlockGetString(block, u"Gradient"));
  if (BlockExists(block, u"Transform")) Transform = TransformFromString(BlockGetString(block, u"Transform"));
  if (BlockExists(block, u"Track")) Track = TrackFromString(BlockGetString(block, u"Track"));
}

// Adds to what it is given, so applying it twice shifts twice: x 100 with an offset of 5 gives
// 105, then 110.
void TAppAnim::PutXY(float& x, float& y, float per) {
  if (!Track || Track->dim.empty()) return;
  Track->PutDim(ScratchDim(), per);
  x += ScratchDim()->x;
  y += ScratchDim()->y;
}

// Scale 1 and rotation 0 are the neutral keys. An owner scale of 2 under a key of 1.5 becomes 3.
void TAppAnim::PutScaleAndRotation(float& scaleX, float& scaleY, float& rotation, float per) {
  if (!Transform || Transform->tfr.empty()) return;
  Transform->PutTfr(ScratchTFR(), per);
  scaleX *= ScratchTFR()->sx;
  scaleY *= ScratchTFR()->sy;
  rotation += ScratchTFR()->Rotation;
}

void TAppAnim::PutRGB(int& r, int& g, int& b, float& a, float per) {
  if (!Gradient || Gradient->rgb.empty()) return;
  Gradient->PutRGB(ScratchRGB(), per);
  r = ScratchRGB()->r;
  g = ScratchRGB()->g;
  b = ScratchRGB()->b;
  a = ScratchRGB()->a;
}

// ---- TAppAnimator

TAppAnimator::TAppAnimator() : AnimTimer(CreatePerTimer(1000)) {}

// Sets only the back pointer. Until the caller puts the animator into the owner's slot,
// PlayTheAnim poses through Update directly instead of through the owner's pass.
Ref<TAppAnimator> CreateAnimator(TGameObject* obj) {
  Ref<TAppAnimator> animator = New<TAppAnimator>();
  animator->Obj = obj;
  return animator;
}

Ref<TAppAnimator> AnimatorOf(const TGameObject& obj) { return Cast<TAppAnimator>(obj.Animator); }

// With CurrAnim gone a later Update returns at once, and with the timer gone isAnimEnd answers 0.
void TAppAnimator::Free() {
  Obj = nullptr;
  Anims.clear();
  DefaultAnim = nullptr;
  CurrAnim = nullptr;
  AnimTimer = nullptr;
}

Ref<TAppAnimator> TAppAnimator::Copy() const {
  // Obj stays null here; the component kind's Copy points it at the target object.
  Ref<TAppAnimator> copy = New<TAppAnimator>();
  for (const Ref<TAppAnim>& anim : Anims) copy->Anims.push_back(anim->Copy());
  copy->DefaultAnim = DefaultAnim;
  copy->isDefaultAnimLooped = isDefaultAnimLooped;
  copy->isDefaultAnimRandom = isDefaultAnimRandom;
  return copy;
}

void TAppAnimator::Reset() { Stop(); }

void TAppAnimator::Start() {
  if (!DefaultAnim) return;
  PlayTheAnim(DefaultAnim, DefaultAnim->StandardPlayTime, isDefaultAnimLooped);
  // Has to follow the play call, which resets the timer and would wipe out the random phase. A
  // time of 0 or less leaves no phase to choose.
  if (isDefaultAnimRandom && AnimTimer && AnimTimer->Time > 0) AnimTimer->Randomize();
}

// The timer is left alone, so isAnimEnd may still answer 1 after a stop; isAnimatingNow answers 0.
void TAppAnimator::Stop() { CurrAnim = nullptr; }

void TAppAnimator::Pause() {
  if (CurrAnim && Obj && AnimTimer) AnimTimer->Pause();
}

void TAppAnimator::Save(const Ref<TBlockFile>& block) const {
  if (DefaultAnim) BlockSetString(block, u"DefaultAnim", DefaultAnim->Name);
  BlockSetInt(block, u"isDefaultAnimLooped", isDefaultAnimLooped);
  BlockSetInt(block, u"isDefaultAnimRandom", isDefaultAnimRandom);
  for (const Ref<TAppAnim>& anim : Anims) anim->Save(CreateBlock(u"Anim", block));
}

void TAppAnimator::Load(const Ref<TBlockFile>& block) {
  Anims.clear();
  for (const Ref<TBlockFile>& animBlock : GetChildBlocks(block, u"Anim")) {
    // A new object for each block, because TAppAnim::Load keeps the old curve where an entry is
    // missing.
    Ref<TAppAnim> anim = New<TAppAnim>();
    anim->Load(animBlock);
    Anims.push_back(anim);
  }
  // Looked up after the list is filled, since only the name is stored. Without a match the default
  // is null and Start does nothing.
  DefaultAnim = GetAnimByName(BlockGetString(block, u"DefaultAnim"));
  isDefaultAnimLooped = BlockGetInt(block, u"isDefaultAnimLooped");
  isDefaultAnimRandom = BlockGetInt(block, u"isDefaultAnimRandom");
}

void TAppAnimator::AddAnim(const Ref<TAppAnim>& anim) { Anims.push_back(anim); }

// Compares objects, not names or ids. DefaultAnim and CurrAnim keep their references, so a removed
// animation can play on.
void TAppAnimator::RemoveAnim(const Ref<TAppAnim>& anim) {
  auto it = std::find_if(Anims.begin(), Anims.end(), [&](const Ref<TAppAnim>& a) { return a.Get() == anim.Get(); });
  if (it != Anims.end()) Anims.erase(it);
}

void TAppAnimator::CalculateAnimation(const Ref<TAppAnim>& anim, float per) {
  if (!anim || !Obj) return;
  TGameObject& o = *Obj;
  anim->PutXY(o.x, o.y, per);
  anim->PutScaleAndRotation(o.ScaleX, o.ScaleY, o.Rotation, per);
  // PutRGB leaves alpha untouched when there are no keys, so without this test the starting 0
  // would be taken for a real value.
  if (anim->Gradient && !anim->Gradient->rgb.empty()) {
    float alpha = 0;
    anim->PutRGB(o.ColorRed, o.ColorGreen, o.ColorBlue, alpha, per);
    // A gradient alpha of 0.5 under a parent at 0.5 gives 0.25; the owner's earlier Alpha does not
    // enter the product.
    if (o.Parent) o.Alpha = alpha * o.Parent->Alpha;
  }
}

void TAppAnimator::Update() {
  if (!CurrAnim || isAnimDisabled || !AnimTimer) return;
  // The owner's hook may stop, replace or drop this animator.
  Ref<TAppAnimator> keep = RefTo(this);
  // Tested before counting, so the pose of the finishing count is shown first and the hook runs in
  // the next Update. The end does not clear CurrAnim: unless the hook changes something, posing
  // goes on.
  if (isAnimEnd() && Obj) {
    // A counter, because comparing CurrAnim would miss a hook that plays the same animation again;
    // its pose would then be applied twice.
    const int plays = plays_;
    Obj->OnAnimEnd();
    // A play call in the hook has shown its own first pose already.
    if (plays != plays_ || !CurrAnim || !AnimTimer) return;
  }
  // A looped animation of no length would complete a lap in every count; it ends at once.
  const bool loop = isLooped && AnimTimer->Time > 0;
  const float per = AnimTimer->Count(loop);
  CalculateAnimation(CurrAnim, per);
}

int TAppAnimator::isAnimEnd() const { return AnimTimer && AnimTimer->PerFinished ? 1 : 0; }

// Neither a pause nor isAnimDisabled is looked at, so a frozen animation still counts as playing.
int TAppAnimator::isAnimatingNow() const { return CurrAnim && !isAnimEnd() ? 1 : 0; }

void TAppAnimator::PlayTheAnim(const Ref<TAppAnim>& anim, int time, int looped) {
  if (!anim) return;
  // Lets an Update that is waiting on the owner's hook see that a play call happened. This and the
  // state below must be set before the pose is shown, because the owner's pass comes back into
  // Update.
  ++plays_;
  CurrAnim = anim;
  isLooped = looped;
  if (!AnimTimer) AnimTimer = CreatePerTimer(1000);
  // Only exactly 0 selects the standard time: with a standard of 1000, a time of 0 gives 1000 and
  // 250 stays 250, while a negative time is passed on as it is.
  AnimTimer->Reset(time == 0 ? anim->StandardPlayTime : time);
  // The first pose goes onto freshly computed world values: through the owner's own pass when
  // this is its animator, so that an earlier pose is not added to.
  if (Obj && Obj->Animator.Get() == this)
    Obj->Calculate();
  else
    Update();
}

void TAppAnimator::PlayAnim(StringView name, int time, int looped) {
  Ref<TAppAnim> anim = GetAnimByName(name);
  if (!anim) {
    AppWarning(S("Animation '") + String(name) + S("' not founed!"));
    return;
  }
  PlayTheAnim(anim, time, looped);
}

void TAppAnimator::PlayAnimId(int id, int time, int looped) {
  Ref<TAppAnim> anim = GetAnimById(id);
  if (!anim) {
    AppWarning(S("Animation with id '") + IntToString(id) + S("' not found!"));
    return;
  }
  PlayTheAnim(anim, time, looped);
}

void TAppAnimator::PlayAnimInd(int index, int time, int looped) {
  Ref<TAppAnim> anim = GetAnimByInd(index);
  if (!anim) {
    AppWarning(S("Animation at index '") + IntToString(index) + S("' not found!"));
    return;
  }
  PlayTheAnim(anim, time, looped);
}

// The first match in list order wins; a later animation with the same name can be reached only by
// id or index.
Ref<TAppAnim> TAppAnimator::GetAnimByName(StringView name) const {
  for (const Ref<TAppAnim>& anim : Anims)
    if (EqualsNoCase(anim->Name, name)) return anim;
  return nullptr;
}

Ref<TAppAnim> TAppAnimator::GetAnimById(int id) const {
  for (const Ref<TAppAnim>& anim : Anims)
    if (anim->Id == id) return anim;
  return nullptr;
}

Ref<TAppAnim> TAppAnimator::GetAnimByInd(int index) const {
  // With three animations, index 2 finds the last and 3 gives Null. The cast is reached only for
  // an index that is not negative.
  if (index < 0 || static_cast<size_t>(index) >= Anims.size()) return nullptr;
  return Anims[static_cast<size_t>(index)];
}

// ---- The component kind

void InstallAnimatorComponent() { InstallAnimatorKind<TAppAnimator>(u"Animator", &TGameObject::Animator); }
