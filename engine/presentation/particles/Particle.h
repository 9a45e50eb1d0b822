#pragma once
// Particles and their pool: every emitter owns a TParticlePackage, a fixed set of particles made
// once with a free list and one live list per blend (3 alpha, 4 light). Particles only move between
// those lists, so emitting allocates nothing; the lists are intrusive and a particle always knows
// which one holds it.
#include <vector>

#include "engine/core/objects/GameObject.h"
#include "engine/core/utils/KeyValues.h"
#include "engine/presentation/curves/Gradient.h"
#include "engine/presentation/curves/Track.h"
#include "engine/presentation/curves/Transform.h"
#include "engine/presentation/media/AppImage.h"
#include "platform/Draw.h"
#include "platform/Rtti.h"

class TParticle;
class TParticlePackage;

inline constexpr int kParticleBlendAlpha = 3;
inline constexpr int kParticleBlendLight = 4;

// A list of particles in order, kept in an array: a walk reads its particles from consecutive
// memory and asks for the lines of those a few places ahead, where a linked walk would wait on
// every particle's link. A particle leaving leaves a hole, which the next walk closes as it passes.
// A walk may free the particle it stands on or any other: a particle taken out before the walk
// reaches it is not visited, and one added during the walk is visited at the end.
class TParticleList {
public:
  TParticleList() = default;
  TParticleList(const TParticleList&) = delete;
  TParticleList& operator=(const TParticleList&) = delete;

  int Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  TParticle* First() const;
  bool Contains(const TParticle* p) const;
  void AddLast(TParticle* p);
  void Remove(TParticle* p);
  // Takes the first particle off the list; null when empty.
  TParticle* TakeFirst();
  // Calls f on every particle in order; f may take any particle out of any list.
  template <typename F>
  void Walk(F&& f);
  // Unlinks every particle (they stay alive; the pool owns them).
  void Clear();

private:
  // Outside a walk: drops the holes at the front, and all of them once they outnumber the particles.
  void Tidy();

  std::vector<TParticle*> items_;  // in order, null where a particle left
  size_t base_ = 0;                // the place of items_[0]; a particle knows its place
  mutable size_t head_ = 0;        // every item before it is a hole
  int count_ = 0;
  int walks_ = 0;                  // walks running (nested ones included)
};

// The fixed pool of one emitter.
class TParticlePackage : public Object {
  QT_CLASS(TParticlePackage);
  TParticlePackage() = default;
  TParticlePackage(const TParticlePackage&) = delete;
  TParticlePackage& operator=(const TParticlePackage&) = delete;
  ~TParticlePackage() override;

  Ref<TGameObject> LockObject;
  TParticleList EmptyPart;
  TParticleList AlphaPart;
  TParticleList LightPart;
  float Alpha = 1.0f;

  virtual void Free();
  virtual void ClearParticles();
  // Makes count particles from the prototype, all free, then locks to lock.
  virtual void Init(int count, const Ref<TParticle>& prototype, const Ref<TGameObject>& lock);
  virtual int isEmpty() const;
  virtual int Count() const;
  // Updates every live particle, alpha ones first, and draws those that are past their delay.
  virtual void Draw();
  // The same pass, drawing delayed particles too.
  virtual void DrawAt();
  virtual void SetLockObject(const Ref<TGameObject>& obj);
  // The oldest free particle, reset and live in the list of blend; null when the pool is used up
  // or the blend is neither 3 nor 4 (warned about: such a particle would never come back).
  virtual TParticle* GetEmptyParticle(int blend);
  // Appends p to the live list of its blend, taking it out of the list that held it.
  virtual void AddParticle(TParticle* p);
  // Back to the free list, from whichever list holds p.
  virtual void DestroyParticle(TParticle* p);
  virtual const FieldInfo* FindField(StringView name) const;

  // Every particle made, free or live.
  int MadeCount() const { return static_cast<int>(made_.size()); }
  TParticle* Made(int i) const { return made_[static_cast<size_t>(i)].Get(); }

  // Draws what the running pass has gathered (see TParticle::Draw); a particle that draws in a
  // way of its own calls it first.
  void DrawSprites();

private:
  friend class TParticle;
  // Inside a pass, the particles drawn whole with one image and one blend, drawn in one call.
  struct SpriteRun {
    bool open = false;
    Ref<TAppImage> image;
    int blend = 0;
    float scaleX = 1, scaleY = 1;  // the last particle's own scale, which its drawing leaves set
    std::vector<platform::Sprite> sprites;
  };
  void AddSprite(const Ref<TAppImage>& image, int blend, const platform::Sprite& s, float scaleX, float scaleY);
  void Pass(bool drawDelayed);
  SpriteRun run_;
  TParticleList* LiveList(int blend);
  std::vector<Ref<TParticle>> made_;
};

// The particle base: life and delay clock, placement, colour and drawing.
class TParticle : public Object {
  QT_CLASS(TParticle);
  TParticle() = default;
  TParticle(const TParticle&) = delete;
  TParticle& operator=(const TParticle&) = delete;

  TParticlePackage* Package = nullptr;  // the owning pool; not owning
  float x = 0, y = 0;
  float Alpha = 1;
  float ScaleX = 1, ScaleY = 1;
  float Rotation = 0;
  int Red = 255, Green = 255, Blue = 255;
  int Blend = kParticleBlendAlpha;
  Ref<TAppImage> Img;
  int isLocked = 0;
  int LifeTime = 0;
  int DelayTime = 0;
  float WaitPer = 0;
  float LifePer = 0;

  virtual Ref<TParticle> MakeNewInstance() const;
  virtual void Free();
  // Inside the pool's pass, a particle whose image draws whole joins the pass's sprites, drawn
  // together (in the same order, to the same pixels) when the image or blend changes, another
  // particle draws otherwise, or the pass ends.
  virtual void Draw();
  virtual void UpdateLife();
  // 1 when the particle is live (past its delay).
  virtual int Update();
  virtual void OnUpdate() {}
  // Back to the pool's free list.
  virtual void Destroy();
  virtual void Reset();
  virtual void OnReset() {}
  virtual void SetLife(float per, int lifeTime);

  // The list that holds the particle, or null.
  const TParticleList* HoldingList() const { return list_; }

private:
  friend class TParticleList;
  size_t place_ = 0;  // in list_, whose items_[place_ - base_] it is
  TParticleList* list_ = nullptr;
};

template <typename F>
void TParticleList::Walk(F&& f) {
  // The outermost walk closes the holes behind it: each particle moves down to the next free
  // item as it is reached (its place is written while its lines are at hand anyway).
  const bool closing = walks_ == 0;
  struct Running {
    int& walks;
    ~Running() { --walks; }
  } running{++walks_};
  if (closing) head_ = 0;
  size_t kept = 0;
  // Lines asked for this many particles ahead arrive in time; five lines hold a parametric
  // particle, whichever line it starts in.
  constexpr size_t kAhead = 8, kLines = 5;
  for (size_t i = closing ? 0 : head_; i < items_.size(); ++i) {
    if (i + kAhead < items_.size())
      if (const TParticle* ahead = items_[i + kAhead]) {
        const char* bytes = reinterpret_cast<const char*>(ahead);
        for (size_t line = 0; line < kLines; ++line) __builtin_prefetch(bytes + 64 * line);
      }
    TParticle* p = items_[i];
    if (!p) continue;
    if (closing) {
      if (kept != i) {
        items_[kept] = p;
        items_[i] = nullptr;
        p->place_ = base_ + kept;
      }
      ++kept;
    }
    f(p);
  }
  // Every item past the kept ones is a hole now.
  if (closing && kept < items_.size()) items_.resize(kept);
}

// A particle coloured by a gradient and scaled and turned by a transform over its life.
class TTransGradParticle : public TParticle {
  QT_CLASS(TTransGradParticle);
  Ref<TTransform> Transform;
  Ref<TGradient> Gradient;

  Ref<TParticle> MakeNewInstance() const override;
  void Free() override;
  virtual void UpdateRGB();
  virtual void UpdateTransform();
};

// The particle of the standard emitter: flung with a speed, pulled by a force, accelerated.
class TStandardParticle : public TTransGradParticle {
  QT_CLASS(TStandardParticle);
  float StartVX = 0, StartVY = 0;
  float vx = 0, vy = 0;  // units per frame
  float Force = 0;
  int ForceAngle = 0;
  float Acc = 0;
  int AccAngle = 0;
  float AccX = 0, AccY = 0;

  Ref<TParticle> MakeNewInstance() const override;
  void OnUpdate() override;
  void OnReset() override;
  // Also moves the particle as far as it would have come by per of its life.
  void SetLife(float per, int lifeTime) override;
  virtual void Accelerate();
  virtual void UpdateMove();
  virtual void UpdateAcc();
};

// The particle of the routed emitter: follows a track from its start point.
class TRoutedParticle : public TTransGradParticle {
  QT_CLASS(TRoutedParticle);
  Ref<TTrack> Route;
  float StartRot = 0, StartScaleX = 1, StartScaleY = 1;
  float StartX = 0, StartY = 0;

  Ref<TParticle> MakeNewInstance() const override;
  void OnUpdate() override;
  void OnReset() override;
  virtual void UpdateMove();
};

class TSimpleParticle : public TParticle {
  QT_CLASS(TSimpleParticle);
  Ref<TParticle> MakeNewInstance() const override;
};

// Everything a standard particle is spawned with.
struct TStandardParticleSpawn {
  Ref<TAppImage> image;
  int x = 0, y = 0;
  float vx = 0, vy = 0;
  int delay = 0, life = 0;
  int blend = kParticleBlendAlpha;
  float force = 0;
  int forceAngle = 0;
  Ref<TTransform> transform;
  Ref<TGradient> gradient;
  float acc = 0;
  int accAngle = 0;
  int isLocked = 0;
};
// A standard particle from the pool; null when the pool is used up.
TStandardParticle* SpawnStandardParticle(TParticlePackage& pool, const TStandardParticleSpawn& s);

// Everything a routed particle is spawned with; (ox, oy) is added to the start point of an
// unlocked particle.
struct TRoutedParticleSpawn {
  float ox = 0, oy = 0;
  Ref<TAppImage> image;
  int sx = 0, sy = 0;
  int delay = 0, life = 0;
  int blend = kParticleBlendAlpha;
  Ref<TTrack> route;
  Ref<TTransform> transform;
  Ref<TGradient> gradient;
  int isLocked = 0;
};
TRoutedParticle* SpawnRoutedParticle(TParticlePackage& pool, const TRoutedParticleSpawn& s);

// ---- The particle image table ("ParticlesList.txt" of the application data folder)

// Fills the table, one image per line; a missing file is reported and leaves the table empty.
void LoadParticleImages();
const std::vector<Ref<TAppImage>>& ParticleImages();
// The index of that image object in the table; 0 when it is not there.
int ParticleImageIndex(const Ref<TAppImage>& image);
// Null past the table.
Ref<TAppImage> ParticleImage(int index);
// Empties the table (tests, shutdown).
void ClearParticleImages();
