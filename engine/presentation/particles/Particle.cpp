/*
 * Recycles particles between a free list and two live lists, ages and moves them, and draws them
 * in batches. A spawn function takes a particle from the pool, which resets it, and then fills in
 * its fields. A pass calls Update on the live particles: the delay runs out first, then LifePer
 * climbs towards 1 while the particle's kind moves and colours it. Draw gathers sprites in the
 * pool's shared run_, which is flushed when image, blend or way of drawing changes. At the end of
 * its life a particle returns to the free list. A table of shared particle images comes last.
 */
#include "engine/presentation/particles/Particle.h"

#include <cmath>

#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/utils/Maths.h"
#include "engine/core/utils/TxtFile.h"
#include "platform/Draw.h"
#include "platform/Files.h"

using namespace platform;

// FindField looks these names up. made_, which owns the particles, and run_ are not among them.
QT_REGISTER_CLASS(TParticlePackage, Object) {
  c.Field("LockObject", &TParticlePackage::LockObject);
  c.Field("EmptyPart", &TParticlePackage::EmptyPart, "TList");
  c.Field("AlphaPart", &TParticlePackage::AlphaPart, "TList");
  c.Field("LightPart", &TParticlePackage::LightPart, "TList");
  c.Field("Alpha", &TParticlePackage::Alpha);
}

QT_REGISTER_CLASS(TParticle, Object) {
  c.Field("x", &TParticle::x);
  c.Field("y", &TParticle::y);
  c.Field("Alpha", &TParticle::Alpha);
  c.Field("ScaleX", &TParticle::ScaleX);
  c.Field("ScaleY", &TParticle::ScaleY);
  c.Field("Rotation", &TParticle::Rotation);
  c.Field("Red", &TParticle::Red);
  c.Field("Green", &TParticle::Green);
  c.Field("Blue", &TParticle::Blue);
  c.Field("Blend", &TParticle::Blend);
  c.Field("Img", &TParticle::Img);
  c.Field("isLocked", &TParticle::isLocked);
  c.Field("LifeTime", &TParticle::LifeTime);
  c.Field("DelayTime", &TParticle::DelayTime);
  c.Field("WaitPer", &TParticle::WaitPer);
  c.Field("LifePer", &TParticle::LifePer);
}

QT_REGISTER_CLASS(TTransGradParticle, TParticle) {
  c.Field("Transform", &TTransGradParticle::Transform);
  c.Field("Gradient", &TTransGradParticle::Gradient);
}

QT_REGISTER_CLASS(TStandardParticle, TTransGradParticle) {
  c.Field("StartVX", &TStandardParticle::StartVX);
  c.Field("StartVY", &TStandardParticle::StartVY);
  c.Field("vx", &TStandardParticle::vx);
  c.Field("vy", &TStandardParticle::vy);
  c.Field("Force", &TStandardParticle::Force);
  c.Field("ForceAngle", &TStandardParticle::ForceAngle);
  c.Field("Acc", &TStandardParticle::Acc);
  c.Field("AccAngle", &TStandardParticle::AccAngle);
  c.Field("AccX", &TStandardParticle::AccX);
  c.Field("AccY", &TStandardParticle::AccY);
}

QT_REGISTER_CLASS(TRoutedParticle, TTransGradParticle) {
  c.Field("Route", &TRoutedParticle::Route);
  c.Field("StartRot", &TRoutedParticle::StartRot);
  c.Field("StartScaleX", &TRoutedParticle::StartScaleX);
  c.Field("StartScaleY", &TRoutedParticle::StartScaleY);
  c.Field("StartX", &TRoutedParticle::StartX);
  c.Field("StartY", &TRoutedParticle::StartY);
}

QT_REGISTER_CLASS(TSimpleParticle, TParticle) {}

// ---- TParticleList

bool TParticleList::Contains(const TParticle* p) const { return p && p->list_ == this; }

// Moves head_ past the holes and keeps it there, so the next call does not scan them again. That
// is why head_ is mutable.
TParticle* TParticleList::First() const {
  while (head_ < items_.size() && !items_[head_]) ++head_;
  return head_ < items_.size() ? items_[head_] : nullptr;
}

// A particle is in one list at most, so it leaves its old list first. Adding it to the list it is
// already in moves it to the end.
void TParticleList::AddLast(TParticle* p) {
  if (!p) return;
  if (p->list_) p->list_->Remove(p);
  // Tidying shifts items to other indices, which would make a running walk skip or repeat
  // particles, so it waits until no walk runs.
  if (walks_ == 0) Tidy();
  p->list_ = this;
  p->place_ = base_ + items_.size();
  items_.push_back(p);
  ++count_;
}

void TParticleList::Remove(TParticle* p) {
  if (!p || p->list_ != this) return;
  // The place counts from base_, not from the start of the array: with base_ 50, place 60 is item
  // 10. The item becomes a hole and nothing shifts, so the other places stay right.
  items_[p->place_ - base_] = nullptr;
  p->list_ = nullptr;
  --count_;
  // With no particle left, no place refers to the array any more and it can be emptied. A running
  // walk still indexes it, so then the holes stay.
  if (count_ == 0 && walks_ == 0) {
    items_.clear();
    head_ = 0;
  }
}

TParticle* TParticleList::TakeFirst() {
  TParticle* p = First();
  Remove(p);
  return p;
}

void TParticleList::Tidy() {
  First();  // moves the front past its holes
  // Taking from the front (the free list's way) moves the front on: its holes go at once, and the
  // places after them stay right as the base moves with them.
  if (head_ >= 32 && head_ * 2 >= items_.size()) {
    // With 100 items and head_ at 50, the first 50 go and base_ grows by 50. The particle with
    // place 60 moves from item 60 to item 10, which is still place_ - base_, so no particle needs
    // touching.
    items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
    base_ += head_;
    head_ = 0;
  }
  // Holes in the middle are closed only when there are at least 32 and they outnumber the
  // particles: 100 items with 40 particles are packed, with 60 they are left. This keeps the cost
  // of packing rare.
  const size_t holes = items_.size() - static_cast<size_t>(count_);
  if (holes < 32 || holes <= static_cast<size_t>(count_)) return;
  size_t kept = 0;
  // Packing in place works because kept never passes the item being read. Order is preserved, and
  // each particle moved gets its new place at once.
  for (TParticle* p : items_)
    if (p) {
      p->place_ = base_ + kept;
      items_[kept++] = p;
    }
  items_.resize(kept);
  head_ = 0;
}

void TParticleList::Clear() {
  for (TParticle*& p : items_)
    if (p) {
      p->list_ = nullptr;
      p = nullptr;
    }
  count_ = 0;
  // A walk that is running goes on over the holes; the items go with the last walk.
  if (walks_ == 0) {
    items_.clear();
    head_ = 0;
  }
}

// ---- TParticlePackage

TParticlePackage::~TParticlePackage() {
  EmptyPart.Clear();
  AlphaPart.Clear();
  LightPart.Clear();
  for (const Ref<TParticle>& p : made_) p->Package = nullptr;
}

// The lists hold plain pointers into made_, so they are walked and emptied before made_ lets the
// particles go. Afterwards the pool is empty and Init can fill it again.
void TParticlePackage::Free() {
  AlphaPart.Walk([](TParticle* p) { p->Free(); });
  LightPart.Walk([](TParticle* p) { p->Free(); });
  EmptyPart.Walk([](TParticle* p) { p->Free(); });
  EmptyPart.Clear();
  AlphaPart.Clear();
  LightPart.Clear();
  for (const Ref<TParticle>& p : made_) p->Package = nullptr;
  made_.clear();
  LockObject = nullptr;
}

// Each Destroy moves the particle to EmptyPart in the middle of the walk, which Walk allows.
void TParticlePackage::ClearParticles() {
  AlphaPart.Walk([](TParticle* p) { p->Destroy(); });
  LightPart.Walk([](TParticle* p) { p->Destroy(); });
}

// A second call adds to the pool instead of replacing it. Without a prototype or with a count of 0
// or less, only the lock object is set.
void TParticlePackage::Init(int count, const Ref<TParticle>& prototype, const Ref<TGameObject>& lock) {
  if (prototype && count > 0) {
    made_.reserve(made_.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      Ref<TParticle> p = prototype->MakeNewInstance();
      p->Package = this;
      EmptyPart.AddLast(p.Get());
      made_.push_back(std::move(p));
    }
  }
  SetLockObject(lock);
}

int TParticlePackage::isEmpty() const { return AlphaPart.IsEmpty() && LightPart.IsEmpty() ? 1 : 0; }

int TParticlePackage::Count() const { return AlphaPart.Count() + LightPart.Count(); }

// A particle whose life ends in this Update is already in the free list but is still drawn once
// more here, since its fields stay intact until the next Reset.
void TParticlePackage::Pass(bool drawDelayed) {
  const auto step = [drawDelayed](TParticle* p) {
    if (p->Update() == 1 || drawDelayed) p->Draw();
  };
  // Only the outermost pass closes the run and forgets its image; a pass started inside another
  // leaves run_.open as it found it.
  const bool outer = !run_.open;
  run_.open = true;
  try {
    AlphaPart.Walk(step);
    LightPart.Walk(step);
  } catch (...) {
    // What was gathered before the fault is drawn, as it would have been one by one.
    run_.open = !outer;
    DrawSprites();
    if (outer) run_.image = nullptr;
    throw;
  }
  run_.open = !outer;
  DrawSprites();
  // Between passes the image may change; the next pass looks at it again.
  if (outer) run_.image = nullptr;
}

void TParticlePackage::AddSprite(const Ref<TAppImage>& image, int blend, const platform::Sprite& s, float scaleX,
                                 float scaleY) {
  // The gathered sprites must be drawn before run_.image and run_.blend change, as DrawSprites
  // reads both. Images A, A, B, A give three draws, which keeps the order of overlapping
  // particles.
  if (run_.image.Get() != image.Get() || run_.blend != blend) {
    DrawSprites();
    run_.image = image;
    run_.blend = blend;
  }
  run_.sprites.push_back(s);
  run_.scaleX = scaleX;
  run_.scaleY = scaleY;
}

void TParticlePackage::DrawSprites() {
  // This also covers a run that has no image yet, so run_.image is not null below.
  if (run_.sprites.empty()) return;
  const TAppImage& image = *run_.image;
  const Ref<platform::Image>& picture = image.Texture->Img;
  // As TAppImage::Draw does: its handle on the picture, then back to the particle's own scale.
  picture->SetHandle(static_cast<float>(image.Handle_X), static_cast<float>(image.Handle_Y));
  platform::DrawImages(picture, image.Frame, run_.blend, run_.sprites.data(), run_.sprites.size());
  run_.sprites.clear();
  SetScale(run_.scaleX, run_.scaleY);
}

void TParticlePackage::Draw() { Pass(false); }

void TParticlePackage::DrawAt() { Pass(true); }

void TParticlePackage::SetLockObject(const Ref<TGameObject>& obj) { LockObject = obj; }

TParticleList* TParticlePackage::LiveList(int blend) {
  if (blend == kParticleBlendAlpha) return &AlphaPart;
  if (blend == kParticleBlendLight) return &LightPart;
  return nullptr;
}

// The blend is checked before a particle is taken, so a wrong one costs the pool nothing. Reset
// leaves position, Img, Blend, isLocked and LifeTime from the former use; the caller must set
// them, and Blend must match the one asked for.
TParticle* TParticlePackage::GetEmptyParticle(int blend) {
  TParticleList* live = LiveList(blend);
  if (!live) {
    AppWarning(S("Particle blend ") + IntToString(blend) + S(" is neither 3 nor 4; no particle given!"));
    return nullptr;
  }
  TParticle* p = EmptyPart.TakeFirst();
  if (!p) return nullptr;
  live->AddLast(p);
  p->Reset();
  return p;
}

void TParticlePackage::AddParticle(TParticle* p) {
  if (!p) return;
  TParticleList* live = LiveList(p->Blend);
  if (!live) {
    AppWarning(S("Particle blend ") + IntToString(p->Blend) + S(" is neither 3 nor 4; particle not added!"));
    return;
  }
  live->AddLast(p);
}

void TParticlePackage::DestroyParticle(TParticle* p) {
  // Whatever its blend is now, the particle leaves the list that holds it, and only once.
  if (!p || EmptyPart.Contains(p)) return;
  // A particle held by neither live list, such as one of another pool, is left where it is.
  if (!AlphaPart.Contains(p) && !LightPart.Contains(p)) return;
  EmptyPart.AddLast(p);
}

const FieldInfo* TParticlePackage::FindField(StringView name) const { return GetClass()->FindField(name); }

// ---- TParticle

Ref<TParticle> TParticle::MakeNewInstance() const { return New<TParticle>(); }

void TParticle::Free() {
  Img = nullptr;
  Package = nullptr;
}

// A locked particle takes scale, alpha and position from the lock object. Its offset is neither
// scaled nor turned: at (10, 0) with the lock at (100, 50) and scale 2, it is drawn at (110, 50),
// twice as large. The pool's own Alpha counts only for particles that do not follow a lock.
void TParticle::Draw() {
  float sx = ScaleX, sy = ScaleY, alpha = Alpha, px = x, py = y;
  const TGameObject* lock = Package ? Package->LockObject.Get() : nullptr;
  if (isLocked && lock) {
    sx *= lock->ScaleX;
    sy *= lock->ScaleY;
    alpha *= lock->Alpha;
    px += lock->x;
    py += lock->y;
  } else if (Package) {
    alpha *= Package->Alpha;
  }
  if (Package && Package->run_.open) {
    // The run's image was found to draw whole when it joined; nothing in a pass changes that.
    if (Img && (Img.Get() == Package->run_.image.Get() || Img->DrawsWhole())) {
      Package->AddSprite(Img, Blend,
                         platform::Sprite{px, py, sx * Img->DrawScaleX, sy * Img->DrawScaleY, Rotation, alpha, Red,
                                          Green, Blue},
                         sx, sy);
      return;
    }
    // What was gathered earlier has to reach the screen before this particle, or the drawing order
    // would change.
    Package->DrawSprites();
  }
  SetBlend(Blend);
  SetAlpha(alpha);
  SetRotation(Rotation);
  SetScale(sx, sy);
  SetColor(Red, Green, Blue);
  if (Img)
    Img->Draw(px, py, 0);
  else
    DrawRect(px, py, 1, 1);
}

void TParticle::UpdateLife() {
  // The test comes before the step, so a particle whose LifePer reaches 1 is shown in that state
  // and released at the next update.
  if (LifePer == 1.0f) Destroy();
  LifePer = ApproachInTime(LifePer, 1.0f, static_cast<float>(LifeTime));
}

int TParticle::Update() {
  if (DelayTime == 0) {
    UpdateLife();
    OnUpdate();
    return 1;
  }
  // The update that ends the delay still returns 0; life starts with the next one.
  WaitPer = ApproachInTime(WaitPer, 1.0f, static_cast<float>(DelayTime));
  if (WaitPer >= 1.0f) DelayTime = 0;
  return 0;
}

void TParticle::Destroy() {
  if (Package) Package->DestroyParticle(this);
}

// OnReset comes last, so a derived kind can override these defaults. The spawn functions write
// their values after this has run.
void TParticle::Reset() {
  LifePer = 0;
  DelayTime = 0;
  WaitPer = 0;
  Red = Green = Blue = 255;
  ScaleX = ScaleY = 1;
  Rotation = 0;
  Alpha = 1;
  OnReset();
}

void TParticle::SetLife(float per, int) { LifePer = per; }

// ---- TTransGradParticle

Ref<TParticle> TTransGradParticle::MakeNewInstance() const { return New<TTransGradParticle>(); }

void TTransGradParticle::Free() {
  Transform = nullptr;
  Gradient = nullptr;
  TParticle::Free();
}

// LifePer picks the point on the gradient. Without a gradient the colour and alpha stay as they
// were set.
void TTransGradParticle::UpdateRGB() {
  if (Gradient) Gradient->PutToVar(Red, Green, Blue, Alpha, LifePer);
}

void TTransGradParticle::UpdateTransform() {
  if (Transform) Transform->PutToVar(ScaleX, ScaleY, Rotation, LifePer);
}

// ---- TStandardParticle

Ref<TParticle> TStandardParticle::MakeNewInstance() const { return New<TStandardParticle>(); }

namespace {

// Whole degrees 0..360, the range of the engine's tables.
int TableAngle(int angle) {
  angle %= 360;
  if (angle < 0) angle += 360;
  return angle;
}

}  // namespace

void TStandardParticle::OnUpdate() {
  UpdateMove();
  UpdateAcc();
  UpdateRGB();
  UpdateTransform();
}

// The position moves with the speed as it was, and Force changes the speed for the next update.
// With vy 2, a frame factor of 1, Force 0.1 and angle 90, y grows by 2 and vy becomes 2.1.
void TStandardParticle::UpdateMove() {
  const float f = FrameFactor();
  x += vx * f;
  y += vy * f;
  if (Force != 0) {
    const int a = TableAngle(ForceAngle);
    vx += Force * CosTable()[static_cast<size_t>(a)];
    vy += Force * SinTable()[static_cast<size_t>(a)];
  }
}

void TStandardParticle::UpdateAcc() {
  if (Acc == 0) return;
  const float f = FrameFactor();
  vx += AccX * f;
  vy += AccY * f;
}

// Splits Acc into the components UpdateAcc adds. It must run again after Acc or AccAngle changes,
// or the old components stay in use.
void TStandardParticle::Accelerate() {
  const int a = TableAngle(AccAngle);
  AccX = Acc * CosTable()[static_cast<size_t>(a)];
  AccY = Acc * SinTable()[static_cast<size_t>(a)];
}

void TStandardParticle::SetLife(float per, int lifeTime) {
  // Counts the steps at 60 per second: 750 ms at per 0.5 gives 22.5, cut to 22. The loop includes
  // n, so it makes 23 steps, and one even at per 0. Speed and acceleration must be set before.
  const int n = static_cast<int>(static_cast<float>(lifeTime) / 1000.0f * per * 60.0f);
  for (int i = 0; i <= n; ++i) {
    UpdateMove();
    UpdateAcc();
  }
  LifePer = per;
}

void TStandardParticle::OnReset() {
  Transform = nullptr;
  Gradient = nullptr;
  Force = 0;
  ForceAngle = 0;
  Acc = 0;
  AccAngle = 0;
}

// The cast is unchecked, so the pool must have been made from a TStandardParticle prototype.
TStandardParticle* SpawnStandardParticle(TParticlePackage& pool, const TStandardParticleSpawn& s) {
  auto* p = static_cast<TStandardParticle*>(pool.GetEmptyParticle(s.blend));
  if (!p) return nullptr;
  p->isLocked = s.isLocked;
  p->Img = s.image;
  p->x = static_cast<float>(s.x);
  p->y = static_cast<float>(s.y);
  p->vx = s.vx;
  p->vy = s.vy;
  p->Blend = s.blend;
  p->Transform = s.transform;
  p->Gradient = s.gradient;
  p->Acc = s.acc;
  p->AccAngle = TableAngle(s.accAngle);
  p->Force = s.force;
  p->ForceAngle = TableAngle(s.forceAngle);
  p->DelayTime = s.delay;
  p->LifeTime = s.life;
  // Needs Acc and AccAngle, so it follows both.
  p->Accelerate();
  return p;
}

// ---- TRoutedParticle

Ref<TParticle> TRoutedParticle::MakeNewInstance() const { return New<TRoutedParticle>(); }

void TRoutedParticle::OnUpdate() {
  UpdateMove();
  UpdateRGB();
  UpdateTransform();
}

namespace {

// One object shared by all routed particles spares an allocation per update. Its values hold only
// until the next PutDim.
const Ref<TDim>& ScratchDim() {
  static const Ref<TDim> dim = New<TDim>();
  return dim;
}

}  // namespace

// The position is worked out afresh from the start point and LifePer, not added up step by step.
// Jumping ahead in life therefore needs only a new LifePer, and the base SetLife is enough.
void TRoutedParticle::UpdateMove() {
  if (!Route) return;
  const Ref<TDim>& d = ScratchDim();
  Route->PutDim(d, LifePer);
  x = StartX + d->x;
  y = StartY + d->y;
}

void TRoutedParticle::OnReset() {
  Transform = nullptr;
  Gradient = nullptr;
  Route = nullptr;
  StartRot = 0;
  StartScaleX = 1;
  StartScaleY = 1;
  StartX = 0;
  StartY = 0;
}

TRoutedParticle* SpawnRoutedParticle(TParticlePackage& pool, const TRoutedParticleSpawn& s) {
  auto* p = static_cast<TRoutedParticle*>(pool.GetEmptyParticle(s.blend));
  if (!p) return nullptr;
  p->Img = s.image;
  // Draw adds the lock object's position to a locked particle, so the offset is left out here.
  // With sx 10 and ox 100, StartX is 110 unlocked and 10 locked.
  p->StartX = static_cast<float>(s.sx) + (s.isLocked ? 0.0f : s.ox);
  p->StartY = static_cast<float>(s.sy) + (s.isLocked ? 0.0f : s.oy);
  p->Route = s.route;
  p->Gradient = s.gradient;
  p->Transform = s.transform;
  p->DelayTime = s.delay;
  p->LifeTime = s.life;
  p->Blend = s.blend;
  p->isLocked = s.isLocked;
  return p;
}

Ref<TParticle> TSimpleParticle::MakeNewInstance() const { return New<TSimpleParticle>(); }

// ---- The particle image table

namespace {

std::vector<Ref<TAppImage>>& Table() {
  static std::vector<Ref<TAppImage>> table;
  return table;
}

}  // namespace

void LoadParticleImages() {
  const String path = AppDataFolder + u"ParticlesList.txt";
  Table().clear();
  if (FileType(path) != FILETYPE_FILE) {
    ErrorFileNotFound(path, u"");
    return;
  }
  // Entries keep the order of the lines, so reordering the file changes which image an index
  // means.
  for (const String& line : LoadLines(path)) {
    Ref<TAppImage> image = LoadAppImage(AppDataFolder + Trim(line), 6, 0, 1.0f, 1.0f);
    MidHandleAppImage(image);
    Table().push_back(std::move(image));
  }
}

const std::vector<Ref<TAppImage>>& ParticleImages() { return Table(); }

// Compares objects, not file names: the same picture loaded a second time is not found. A result
// of 0 can also mean the first image.
int ParticleImageIndex(const Ref<TAppImage>& image) {
  const std::vector<Ref<TAppImage>>& t = Table();
  for (size_t i = 0; i < t.size(); ++i)
    if (image && t[i].Get() == image.Get()) return static_cast<int>(i);
  return 0;
}

Ref<TAppImage> ParticleImage(int index) {
  const std::vector<Ref<TAppImage>>& t = Table();
  if (index < 0 || static_cast<size_t>(index) >= t.size()) return nullptr;
  return t[static_cast<size_t>(index)];
}

void ClearParticleImages() { Table().clear(); }
