/*
 * Emits particles into a pool over time, either at a steady rate or in bursts, and saves, loads
 * and copies the settings for it. The first update with a rate starts the emitter, which fills the
 * pool with particles of the class the emitter asks for; later updates decide how many to release
 * and call EmitParticle. The two concrete emitters fill in a spawn record there, drawing a random
 * image, transform, gradient and start point, and pass it to the pool. One adds speed, gravity and
 * acceleration, the other a route to follow. Settings are handled layer by layer, with matching
 * save, load and copy steps.
 */
#include "engine/presentation/particles/Emitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/utils/TextUtils.h"
#include "platform/Random.h"

using namespace platform;

// LoadEmitterData finds LockedObject by its registered name, so the two names must stay the same.
QT_REGISTER_CLASS(TEmitter, TGameObject) {
  c.Field("Package", &TEmitter::Package);
  c.Field("Counter", &TEmitter::Counter);
  c.Field("LockedObject", &TEmitter::LockedObject);
  c.Field("LockedObjectId", &TEmitter::LockedObjectId);
  c.Field("Images", &TEmitter::Images);
  c.Field("EmittShape", &TEmitter::EmittShape);
}

QT_REGISTER_CLASS(TBasicEmitter, TEmitter) {
  c.Field("isBursting", &TBasicEmitter::isBursting);
  c.Field("isEmitingFromStart", &TBasicEmitter::isEmitingFromStart);
  c.Field("EmitPerSecond", &TBasicEmitter::EmitPerSecond);
  c.Field("LifeTimeMin", &TBasicEmitter::LifeTimeMin);
  c.Field("LifeTimeMax", &TBasicEmitter::LifeTimeMax);
  c.Field("BurstWaitTime", &TBasicEmitter::BurstWaitTime);
  c.Field("BurstTime", &TBasicEmitter::BurstTime);
  c.Field("CurrBurstTime", &TBasicEmitter::CurrBurstTime);
  c.Field("CurrBurstingTime", &TBasicEmitter::CurrBurstingTime);
  c.Field("LastTime", &TBasicEmitter::LastTime);
}

QT_REGISTER_CLASS(TTransGradEmitter, TBasicEmitter) {
  c.Field("Transforms", &TTransGradEmitter::Transforms);
  c.Field("Gradients", &TTransGradEmitter::Gradients);
}

QT_REGISTER_CLASS(TStandardEmitter, TTransGradEmitter) {
  c.Field("EmitRotation", &TStandardEmitter::EmitRotation);
  c.Field("EmitRotationWide", &TStandardEmitter::EmitRotationWide);
  c.Field("EmitForceStart", &TStandardEmitter::EmitForceStart);
  c.Field("EmitForceEnd", &TStandardEmitter::EmitForceEnd);
  c.Field("Gravity", &TStandardEmitter::Gravity);
  c.Field("GravityAngle", &TStandardEmitter::GravityAngle);
  c.Field("AccelerationStart", &TStandardEmitter::AccelerationStart);
  c.Field("AccelerationEnd", &TStandardEmitter::AccelerationEnd);
  c.Field("AccelerationAngle", &TStandardEmitter::AccelerationAngle);
  c.Field("AccelerationWide", &TStandardEmitter::AccelerationWide);
}

QT_REGISTER_CLASS(TRoutedEmitter, TTransGradEmitter) {
  c.Field("IsLocked", &TRoutedEmitter::IsLocked);
  c.Field("Routes", &TRoutedEmitter::Routes);
}

namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

// Emission draws every point into this one, so emitting allocates nothing.
const Ref<TDim>& ScratchDim() {
  static const Ref<TDim> dim = New<TDim>();
  return dim;
}

template <typename T>
Ref<T> RandomOf(const std::vector<Ref<T>>& list) {
  // An empty list gives null, which emitters pass on as "none" for the image, transform or
  // gradient. The test also keeps Rand from getting an upper bound of -1.
  if (list.empty()) return nullptr;
  return list[static_cast<size_t>(Rand(0, static_cast<int>(list.size()) - 1))];
}

template <typename T>
void RemoveFirst(std::vector<Ref<T>>& list, const Ref<T>& item) {
  // Compares objects by identity, not by content. If the same object is listed twice, one call
  // removes the first entry and leaves the second; an object not in the list changes nothing.
  const auto it = std::find_if(list.begin(), list.end(), [&](const Ref<T>& e) { return e.Get() == item.Get(); });
  if (it != list.end()) list.erase(it);
}

// One entry per element, each the element's text.
template <typename T>
void SaveEntries(const Ref<TBlockFile>& block, StringView name, const std::vector<Ref<T>>& list) {
  for (const Ref<T>& e : list)
    if (e) BlockSetString(block, name, e->ToString(), 0, true);
}

// The elements of every entry of that name, read by from.
template <typename T, typename F>
std::vector<Ref<T>> LoadEntries(const Ref<TBlockFile>& block, StringView name, F from) {
  // The list comes back empty if the block has no such entry, and callers decide whether that
  // means "keep the old list" or "none".
  std::vector<Ref<T>> out;
  for (const Ref<TBlockFile>& e : GetChildEntries(block, name)) out.push_back(from(e->GetString(0)));
  return out;
}

// Without the entry both values stay as they are, so the defaults survive.
void ReadRange(const Ref<TBlockFile>& block, StringView name, int& a, int& b) {
  if (const Ref<TBlockFile> e = block->isBlock(name)) {
    a = e->GetInt(0);
    b = e->GetInt(1);
  }
}

void ReadInt(const Ref<TBlockFile>& block, StringView name, int& v) {
  // Unlike BlockGetInt, which gives 0 for a missing entry, this leaves the variable alone, so
  // older settings or defaults are kept.
  if (const Ref<TBlockFile> e = block->isBlock(name)) v = e->GetInt(0);
}

void WriteInts(const Ref<TBlockFile>& block, StringView name, std::initializer_list<int> values) {
  int i = 0;
  // Values go to positions 0, 1, 2 and so on under one name, and the reader must use the same
  // order.
  for (int v : values) BlockSetInt(block, name, v, i++);
}

void WriteFloats(const Ref<TBlockFile>& block, StringView name, std::initializer_list<float> values) {
  int i = 0;
  for (float v : values) BlockSetFloat(block, name, v, i++);
}

void ReadFloats(const Ref<TBlockFile>& block, StringView name, std::initializer_list<float*> values) {
  const Ref<TBlockFile> e = block->isBlock(name);
  if (!e) return;
  int i = 0;
  // Pointers are filled by position, so their order has to match the list given to WriteFloats
  // under that name.
  for (float* v : values) *v = e->GetFloat(i++);
}

}  // namespace

// ---- TEmitter

TEmitter::TEmitter() : Package(New<TParticlePackage>()), EmittShape(New<TEmittShape>()) {}

// The locked object is shared with the copy, while the shape is duplicated, since drawing points
// changes it. The particle pool is not passed on: the copy works with its own.
void TEmitter::CopyEmitterData(TEmitter& target) {
  target.Counter = Counter;
  target.LockedObject = LockedObject;
  target.EmittShape = EmittShape ? EmittShape->Copy() : New<TEmittShape>();
}

void TEmitter::ClearParticles() {
  if (Package) Package->ClearParticles();
}

int TEmitter::GetCounter() { return Package ? Package->Count() : 0; }

// OnStart gives this object to the pool as the model for its particles. An emitter with its own
// particle class overrides it to match what its EmitParticle spawns.
Ref<TParticle> TEmitter::GetParticleInstance() { return New<TSimpleParticle>(); }

Ref<TAppImage> TEmitter::GetParticleImage() { return RandomOf(Images); }

void TEmitter::RemoveImageIndex(int index) {
  // The negative test must come first, because the cast would turn -1 into a huge number.
  if (index < 0 || static_cast<size_t>(index) >= Images.size()) return;
  Images.erase(Images.begin() + index);
}

void TEmitter::RemoveImage(const Ref<TAppImage>& image) { RemoveFirst(Images, image); }

void TEmitter::SetLockObject(const Ref<TGameObject>& obj) { LockedObject = obj; }

void TEmitter::SaveEmitterData(const Ref<TBlockFile>& block) {
  BlockSetInt(block, u"Counter", Counter, 0);
  if (LockedObject) BlockSetInt(block, u"LockedObject", LockedObject->Id, 0);
  if (!Images.empty()) {
    String indexes;
    // Images are stored as positions in the shared particle image table, separated by spaces, such
    // as "3 7". The saved numbers therefore depend on the order of that table.
    for (const Ref<TAppImage>& image : Images) indexes += IntToString(ParticleImageIndex(image)) + u" ";
    BlockSetString(block, u"Images", Trim(indexes), 0);
  }
  // A missing shape is written as an empty rectangle, so loading yields a valid shape of size 0 x
  // 0.
  BlockSetString(block, u"Shape", EmittShape ? EmittShape->ToString() : TEmittShape().ToString(), 0);
}

void TEmitter::LoadEmitterData(const Ref<TBlockFile>& block) {
  ReadInt(block, u"Counter", Counter);
  if (const Ref<TBlockFile> lock = block->isBlock(u"LockedObject")) {
    // The block holds just an id. It is kept in LockedObjectId, and OnFinishLoading looks the
    // object up when loading is done.
    LockedObjectId = lock->GetInt(0);
    if (LockedObjectId != 0)
      AddFieldRequest(nullptr, GetClass()->FindField(u"LockedObject"), RefTo(this), LockedObjectId, 0);
  }
  if (const Ref<TBlockFile> images = block->isBlock(u"Images")) {
    // The old images are dropped only if the block has an Images entry; otherwise they remain.
    Images.clear();
    // Indexes the table does not have are skipped.
    for (const String& word : SplitWordsList(images->GetString(0))) {
      if (word.empty()) continue;
      if (Ref<TAppImage> image = ParticleImage(ToInt(word))) Images.push_back(std::move(image));
    }
  }
  if (const Ref<TBlockFile> shape = block->isBlock(u"Shape")) EmittShape = EmittShapeFromString(shape->GetString(0));
}

void TEmitter::OnFinishLoading() { LockedObject = Cast<TGameObject>(FindObjectId(LockedObjectId)); }

void TEmitter::DrawType() {
  if (!Package) return;
  // Without a locked object the pool fades with the emitter. With one, the pool's Alpha is left as
  // it is.
  if (!LockedObject) Package->Alpha = Alpha;
  Package->Draw();
}

void TEmitter::UpdateType() {
  // Passed on at every update, so a change made through SetLockObject reaches the pool without a
  // further call.
  if (Package) Package->SetLockObject(LockedObject);
}

void TEmitter::OnFree() {
  // The pool is freed before its reference is dropped. FreeEmitter comes last and lets derived
  // emitters release their own lists.
  if (Package) Package->Free();
  Package = nullptr;
  LockedObject = nullptr;
  Images.clear();
  EmittShape = nullptr;
  FreeEmitter();
}

void TEmitter::OnStart() {
  if (!Package) return;
  // The pool has to be filled with Counter particles before OnStartEmitter, which may already emit
  // from it.
  Package->Init(Counter, GetParticleInstance(), RefTo<TGameObject>(this));
  OnStartEmitter();
}

void TEmitter::SaveOwn(const Ref<TBlockFile>& block) {
  // The shared settings come first, then SaveEmitterClass adds those of the concrete emitter;
  // LoadOwn follows the same split.
  SaveEmitterData(block);
  SaveEmitterClass(block);
}

void TEmitter::LoadOwn(const Ref<TBlockFile>& block) {
  LoadEmitterData(block);
  LoadEmitterClass(block);
}

// ---- TBasicEmitter

void TBasicEmitter::SaveBasicEmitterData(const Ref<TBlockFile>& block) {
  BlockSetInt(block, u"Blend", Blend, 0);
  BlockSetInt(block, u"isBursting", isBursting, 0);
  BlockSetInt(block, u"isEmitingFromStart", isEmitingFromStart, 0);
  BlockSetInt(block, u"EmitPerSecond", EmitPerSecond, 0);
  // Keys compare without regard to case, so this reads back as "LifeTime".
  WriteInts(block, u"LifeTIme", {LifeTimeMin, LifeTimeMax});
  // Both lists must hold a lower and an upper bound here, as at() throws on a shorter list.
  WriteInts(block, u"BurstWaitTime", {BurstWaitTime.at(0), BurstWaitTime.at(1)});
  WriteInts(block, u"BurstTime", {BurstTime.at(0), BurstTime.at(1)});
  BlockSetInt(block, u"CurrBurstTime", CurrBurstTime, 0);
  BlockSetInt(block, u"CurrBurstingTime", CurrBurstingTime, 0);
}

void TBasicEmitter::LoadBasicEmitterData(const Ref<TBlockFile>& block) {
  ReadInt(block, u"Blend", Blend);
  ReadInt(block, u"isBursting", isBursting);
  ReadInt(block, u"isEmitingFromStart", isEmitingFromStart);
  ReadInt(block, u"EmitPerSecond", EmitPerSecond);
  ReadRange(block, u"LifeTime", LifeTimeMin, LifeTimeMax);
  // Guarantees two elements before [0] and [1] are handed out by reference. Bounds that had to be
  // added start at 0.
  BurstWaitTime.resize(2);
  BurstTime.resize(2);
  ReadRange(block, u"BurstWaitTime", BurstWaitTime[0], BurstWaitTime[1]);
  ReadRange(block, u"BurstTime", BurstTime[0], BurstTime[1]);
  ReadInt(block, u"CurrBurstTime", CurrBurstTime);
  ReadInt(block, u"CurrBurstingTime", CurrBurstingTime);
}

// Copies settings, not progress: the times of the next burst and the next particle stay the
// target's own. The image list is duplicated, but its images are shared.
void TBasicEmitter::CopyBasicEmitterData(TBasicEmitter& target) {
  target.EmitPerSecond = EmitPerSecond;
  target.BurstWaitTime = BurstWaitTime;
  target.BurstTime = BurstTime;
  target.isBursting = isBursting;
  target.isEmitingFromStart = isEmitingFromStart;
  target.Counter = Counter;
  target.LifeTimeMin = LifeTimeMin;
  target.LifeTimeMax = LifeTimeMax;
  target.Blend = Blend;
  target.Images = Images;
}

// The base emits nothing. Callers must accept null, which the concrete emitters also return when
// they have no pool.
TParticle* TBasicEmitter::EmitParticle(int) { return nullptr; }

void TBasicEmitter::Burst() {
  for (int i = 1; i <= EmitPerSecond; ++i) {
    // The burst is emitted at once, with delays that spread it over CurrBurstingTime. For 4
    // particles and 1000 ms the delays are 750, 500, 250 and 0. With a rate of 0 the loop does not
    // run, so there is no division by zero.
    const float spread = 1.0f - static_cast<float>(i) / static_cast<float>(EmitPerSecond);
    EmitParticle(static_cast<int>(spread * static_cast<float>(CurrBurstingTime)));
  }
}

void TBasicEmitter::UpdateBurst() {
  BurstWaitTime.resize(2);
  BurstTime.resize(2);
  const int64_t now = AppTime();
  // CurrBurstTime holds the time of the next burst, so a fresh value of 0 lets the first one start
  // at once.
  if (now < CurrBurstTime) return;
  // The wait counts from the start of this burst, not from its end: at clock 5000 a drawn wait of
  // 2000 sets the next burst to 7000, however long this one lasts.
  CurrBurstTime = static_cast<int>(now + Rand(BurstWaitTime[0], BurstWaitTime[1]));
  // Must be drawn before Burst, which derives the particle delays from it.
  CurrBurstingTime = Rand(BurstTime[0], BurstTime[1]);
  Burst();
  OnBurstStart();
}

void TBasicEmitter::UpdateType() {
  // Starting is put off until there is a rate, so an emitter with EmitPerSecond 0 does not start
  // itself here.
  if (!isStarted && EmitPerSecond != 0) Start();
  // After the start, which locks the new pool to the emitter itself, so that particles of the
  // first update already stand by the lock object.
  TEmitter::UpdateType();
  // Leaves before the division by EmitPerSecond below.
  if (EmitPerSecond == 0) return;
  if (isBursting) {
    UpdateBurst();
    return;
  }
  const int64_t now = AppTime();
  // LastTime holds the moment up to which emission rests, not the moment of the last particle.
  // Time missed in a long frame is not made up, since the next moment is counted from now.
  if (now <= LastTime) return;
  const float interval = 1000.0f / static_cast<float>(EmitPerSecond);
  // Faster than one particle per 16 ms frame, the rate is made up by several per update.
  const int count = interval >= 16.0f ? 1 : std::max(1, static_cast<int>(16.0f - interval));
  // The fraction of the interval is dropped: 30 per second gives 33.3 ms, so emission rests for 33
  // ms.
  LastTime = static_cast<int>(now + static_cast<int64_t>(interval));
  for (int i = 0; i < count; ++i) EmitParticle(0);
}

void TBasicEmitter::OnStartEmitter() {
  if (!isEmitingFromStart) return;
  // Estimates how many particles would be alive by now: whole seconds of the longest life, but at
  // least one, times the rate. With LifeTimeMax 2500 and 10 per second that is 2 * 10 = 20; with
  // 400 it is 10. Random life fractions then make them look emitted over time.
  const int n = std::max(LifeTimeMax / 1000, 1) * EmitPerSecond;
  for (int i = 0; i < n; ++i)
    if (TParticle* p = EmitParticle(0)) p->SetLife(Rnd(0, 1), LifeTimeMax);
}

// ---- TTransGradEmitter

void TTransGradEmitter::SaveTransGradEmitter(const Ref<TBlockFile>& block) {
  SaveEntries(block, u"Transform", Transforms);
  SaveEntries(block, u"Gradient", Gradients);
}

void TTransGradEmitter::LoadTransGradEmitter(const Ref<TBlockFile>& block) {
  std::vector<Ref<TTransform>> transforms = LoadEntries<TTransform>(block, u"Transform", TransformFromString);
  // A block without Transform entries keeps the present list, and the same holds for gradients
  // below.
  if (!transforms.empty()) Transforms = std::move(transforms);
  std::vector<Ref<TGradient>> gradients = LoadEntries<TGradient>(block, u"Gradient", GradientFromString);
  if (!gradients.empty()) Gradients = std::move(gradients);
}

// The object itself is stored, not a copy. Adding it twice gives it two places in the random draw
// and so a higher chance.
void TTransGradEmitter::AddGradient(const Ref<TGradient>& gradient) { Gradients.push_back(gradient); }

void TTransGradEmitter::AddTransform(const Ref<TTransform>& transform) { Transforms.push_back(transform); }

void TTransGradEmitter::RemoveGradient(const Ref<TGradient>& gradient) { RemoveFirst(Gradients, gradient); }

void TTransGradEmitter::RemoveTransform(const Ref<TTransform>& transform) { RemoveFirst(Transforms, transform); }

void TTransGradEmitter::CopyTransGradData(TTransGradEmitter& target) {
  // An empty list leaves the target's own list in place. Otherwise the elements are duplicated, so
  // editing the copy's transforms does not touch this emitter; null entries keep their place.
  if (!Transforms.empty()) {
    target.Transforms.clear();
    for (const Ref<TTransform>& t : Transforms) target.Transforms.push_back(t ? t->Copy() : nullptr);
  }
  if (!Gradients.empty()) {
    target.Gradients.clear();
    for (const Ref<TGradient>& g : Gradients) target.Gradients.push_back(g ? g->Copy() : nullptr);
  }
}

void TTransGradEmitter::FreeEmitter() {
  Transforms.clear();
  Gradients.clear();
}

Ref<TTransform> TTransGradEmitter::RandomTransform() const { return RandomOf(Transforms); }

Ref<TGradient> TTransGradEmitter::RandomGradient() const { return RandomOf(Gradients); }

// ---- TStandardEmitter

TStandardEmitter::TStandardEmitter() { InitCreatedGameObject(*this); }

// A setting added to this emitter has to go in here and in the save and load functions below, or
// it is lost in copies or files.
void TStandardEmitter::CopyStandardEmitterData(TStandardEmitter& target) {
  target.EmitRotation = EmitRotation;
  target.EmitRotationWide = EmitRotationWide;
  target.EmitForceStart = EmitForceStart;
  target.EmitForceEnd = EmitForceEnd;
  target.Gravity = Gravity;
  target.GravityAngle = GravityAngle;
  target.AccelerationStart = AccelerationStart;
  target.AccelerationEnd = AccelerationEnd;
  target.AccelerationAngle = AccelerationAngle;
  target.AccelerationWide = AccelerationWide;
}

void TStandardEmitter::SaveStandardEmitterData(const Ref<TBlockFile>& block) {
  // The order inside these lists is the file format. LoadStandardEmitterData reads by the same
  // positions, so changing one side alone would mix up the values.
  WriteFloats(block, u"Emission", {EmitRotation, EmitRotationWide, EmitForceStart, EmitForceEnd});
  WriteFloats(block, u"Gravity", {Gravity, GravityAngle});
  WriteFloats(block, u"Acceleration", {AccelerationStart, AccelerationEnd, AccelerationAngle, AccelerationWide});
}

void TStandardEmitter::LoadStandardEmitterData(const Ref<TBlockFile>& block) {
  ReadFloats(block, u"Emission", {&EmitRotation, &EmitRotationWide, &EmitForceStart, &EmitForceEnd});
  ReadFloats(block, u"Gravity", {&Gravity, &GravityAngle});
  ReadFloats(block, u"Acceleration", {&AccelerationStart, &AccelerationEnd, &AccelerationAngle, &AccelerationWide});
}

String TStandardEmitter::GetClassString() { return u"StandardEmitter"; }

Ref<TGameObject> TStandardEmitter::Instantiate() { return New<TStandardEmitter>(); }

void TStandardEmitter::CopyOwn(TGameObject& target) {
  auto* e = dynamic_cast<TStandardEmitter*>(&target);
  // A target of another class is left untouched.
  if (!e) return;
  CopyEmitterData(*e);
  CopyBasicEmitterData(*e);
  CopyTransGradData(*e);
  CopyStandardEmitterData(*e);
}

void TStandardEmitter::SaveEmitterClass(const Ref<TBlockFile>& block) {
  SaveBasicEmitterData(block);
  SaveTransGradEmitter(block);
  SaveStandardEmitterData(block);
}

void TStandardEmitter::LoadEmitterClass(const Ref<TBlockFile>& block) {
  LoadBasicEmitterData(block);
  LoadTransGradEmitter(block);
  LoadStandardEmitterData(block);
}

Ref<TParticle> TStandardEmitter::GetParticleInstance() { return New<TStandardParticle>(); }

TParticle* TStandardEmitter::EmitParticle(int delay) {
  if (!Package) return nullptr;
  const Ref<TDim>& dim = ScratchDim();
  if (EmittShape)
    EmittShape->GetRandomDim(dim, *this);
  else
    dim->x = dim->y = 0;
  const float force = Rnd(EmitForceStart, EmitForceEnd);
  // The random part is centred on EmitRotation: with 90 and a width of 40 the angle lies between
  // 70 and 110, and a draw of 10 gives 90 - 20 + 10 = 80. Adding Rotation turns the whole spread
  // with the emitter.
  const float angle = EmitRotation - EmitRotationWide * 0.5f + Rnd(0, EmitRotationWide) + Rotation;
  const float acc = Rnd(AccelerationStart, AccelerationEnd);
  const float accAngle = AccelerationAngle - AccelerationWide * 0.5f + Rnd(0, AccelerationWide) + Rotation;
  TStandardParticleSpawn s;
  s.transform = RandomTransform();
  s.gradient = RandomGradient();
  s.isLocked = LockFlag();
  if (LockedObject) {
    // With a locked object the start point is relative to it: emitter x 150, object x 100 and
    // offset 5 give 55. Without one the same particle starts at 155.
    s.x = static_cast<int>(dim->x + static_cast<float>(static_cast<int>(x - LockedObject->x)));
    s.y = static_cast<int>(dim->y + static_cast<float>(static_cast<int>(y - LockedObject->y)));
  } else {
    s.x = static_cast<int>(x + dim->x);
    s.y = static_cast<int>(y + dim->y);
  }
  s.image = GetParticleImage();
  // Splits the speed into its two axes: force 10 at angle 0 gives vx 10 and vy 0. The factor is
  // there because cos and sin take radians.
  s.vx = force * std::cos(angle * kRadians);
  s.vy = force * std::sin(angle * kRadians);
  // Nonzero for particles of a burst, where it staggers their appearance; steady emission passes
  // 0.
  s.delay = delay;
  s.life = Rand(LifeTimeMin, LifeTimeMax);
  s.blend = Blend;
  s.force = Gravity * 0.1f;
  // The direction of gravity turns with the emitter too, and is cut to whole degrees.
  s.forceAngle = static_cast<int>(GravityAngle + Rotation);
  s.acc = acc;
  s.accAngle = static_cast<int>(accAngle);
  return SpawnStandardParticle(*Package, s);
}

// ---- TRoutedEmitter

TRoutedEmitter::TRoutedEmitter() : Routes{CreateEmptyTrack()} { InitCreatedGameObject(*this); }

void TRoutedEmitter::CopyRoutedEmitterData(TRoutedEmitter& target) {
  // Cleared without a condition, unlike the transforms and gradients: copying an emitter with no
  // routes leaves the target with none, not with its initial empty track.
  target.Routes.clear();
  for (const Ref<TTrack>& r : Routes) target.Routes.push_back(r ? r->Copy() : nullptr);
}

void TRoutedEmitter::SaveRoutedEmitterData(const Ref<TBlockFile>& block) { SaveEntries(block, u"Track", Routes); }

void TRoutedEmitter::LoadRoutedEmitterData(const Ref<TBlockFile>& block) {
  // Replaces the list even if the block has no Track entry. Routes is then empty and the emitter
  // releases nothing until AddRoute is called.
  Routes = LoadEntries<TTrack>(block, u"Track", TrackFromString);
}

void TRoutedEmitter::AddRoute(const Ref<TTrack>& route) { Routes.push_back(route); }

void TRoutedEmitter::RemoveRoute(const Ref<TTrack>& route) { RemoveFirst(Routes, route); }

String TRoutedEmitter::GetClassString() { return u"RoutedEmitter"; }

void TRoutedEmitter::FreeEmitter() {
  // The override hides the inherited version, so it has to be called here or the transforms and
  // gradients would stay referenced.
  TTransGradEmitter::FreeEmitter();
  Routes.clear();
}

// Must match SpawnRoutedParticle, which EmitParticle uses on the same pool.
Ref<TParticle> TRoutedEmitter::GetParticleInstance() { return New<TRoutedParticle>(); }

Ref<TGameObject> TRoutedEmitter::Instantiate() { return New<TRoutedEmitter>(); }

void TRoutedEmitter::CopyOwn(TGameObject& target) {
  auto* e = dynamic_cast<TRoutedEmitter*>(&target);
  if (!e) return;
  CopyEmitterData(*e);
  CopyBasicEmitterData(*e);
  CopyTransGradData(*e);
  CopyRoutedEmitterData(*e);
}

void TRoutedEmitter::SaveEmitterClass(const Ref<TBlockFile>& block) {
  SaveBasicEmitterData(block);
  SaveTransGradEmitter(block);
  SaveRoutedEmitterData(block);
}

void TRoutedEmitter::LoadEmitterClass(const Ref<TBlockFile>& block) {
  LoadBasicEmitterData(block);
  LoadTransGradEmitter(block);
  LoadRoutedEmitterData(block);
}

TParticle* TRoutedEmitter::EmitParticle(int delay) {
  if (!Package || Routes.empty()) return nullptr;
  const Ref<TDim>& dim = ScratchDim();
  if (EmittShape)
    EmittShape->GetRandomDim2(dim);
  else
    dim->x = dim->y = 0;
  TRoutedParticleSpawn s;
  s.transform = RandomTransform();
  s.gradient = RandomGradient();
  s.route = RandomOf(Routes);
  s.image = GetParticleImage();
  // The emitter's position and the random offset are handed over separately here, not added up as
  // in TStandardEmitter.
  s.ox = x;
  s.oy = y;
  s.sx = static_cast<int>(dim->x);
  s.sy = static_cast<int>(dim->y);
  s.delay = delay;
  s.life = Rand(LifeTimeMin, LifeTimeMax);
  s.blend = Blend;
  s.isLocked = LockFlag();
  return SpawnRoutedParticle(*Package, s);
}
