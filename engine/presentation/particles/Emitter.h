#pragma once
// Emitters: game objects that own a particle pool, make particles inside an emission shape and
// draw them. TEmitter holds the pool, the images and the shape; TBasicEmitter emits at a steady
// rate or in bursts and can fill the scene at start; TTransGradEmitter hands particles a
// transform and a gradient; the standard emitter flings particles with a force, the routed one
// sends them along tracks. Particles age only while their emitter is drawn.
#include <vector>

#include "engine/core/objects/GameObject.h"
#include "engine/presentation/curves/Gradient.h"
#include "engine/presentation/curves/Track.h"
#include "engine/presentation/curves/Transform.h"
#include "engine/presentation/media/AppImage.h"
#include "engine/presentation/particles/EmittShape.h"
#include "engine/presentation/particles/Particle.h"

class TBlockFile;

// The pool, images, shape and lock object every emitter has.
class TEmitter : public TGameObject {
  QT_CLASS(TEmitter);
  TEmitter();

  Ref<TParticlePackage> Package;
  int Counter = 2000;  // particles made when the emitter starts
  Ref<TGameObject> LockedObject;
  int LockedObjectId = 0;  // as the file gives it
  std::vector<Ref<TAppImage>> Images;
  Ref<TEmittShape> EmittShape;

  virtual void FreeEmitter() {}
  virtual void CopyEmitterData(TEmitter& target);
  virtual void ClearParticles();
  // Live particles.
  virtual int GetCounter();
  // The prototype the pool is made from.
  virtual Ref<TParticle> GetParticleInstance();
  // One of the images at random; Null without images.
  virtual Ref<TAppImage> GetParticleImage();
  virtual void RemoveImageIndex(int index);
  virtual void RemoveImage(const Ref<TAppImage>& image);
  virtual void OnStartEmitter() {}
  virtual void SetLockObject(const Ref<TGameObject>& obj);
  virtual void SaveEmitterData(const Ref<TBlockFile>& block);
  virtual void SaveEmitterClass(const Ref<TBlockFile>&) {}
  virtual void LoadEmitterData(const Ref<TBlockFile>& block);
  virtual void LoadEmitterClass(const Ref<TBlockFile>&) {}
  // Binds LockedObjectId among the emitter's own descendants. Screen loading binds the lock
  // through a field request instead.
  virtual void OnFinishLoading();

  void DrawType() override;
  void UpdateType() override;
  void OnFree() override;
  // Makes the pool of Counter particles, then OnStartEmitter.
  void OnStart() override;
  void SaveOwn(const Ref<TBlockFile>& block) override;
  void LoadOwn(const Ref<TBlockFile>& block) override;
};

// Emission at a steady rate or in bursts, with a range of lives and a pre-warm. The particles'
// blend is the object's own Blend (3 alpha, 4 light), one "Blend" entry in the file.
class TBasicEmitter : public TEmitter {
  QT_CLASS(TBasicEmitter);

  int isBursting = 0;
  int isEmitingFromStart = 1;  // fill the scene when the emitter starts
  int EmitPerSecond = 0;       // per burst in burst mode; 0: the emitter does nothing
  int LifeTimeMin = 500, LifeTimeMax = 750;
  std::vector<int> BurstWaitTime{0, 0};  // range of pauses between bursts, ms
  std::vector<int> BurstTime{0, 0};      // range of one burst's spread, ms
  int CurrBurstTime = 0;                 // application time the next burst is due
  int CurrBurstingTime = 0;
  int LastTime = 0;  // application time the next steady emission is due

  virtual void SaveBasicEmitterData(const Ref<TBlockFile>& block);
  virtual void LoadBasicEmitterData(const Ref<TBlockFile>& block);
  virtual void CopyBasicEmitterData(TBasicEmitter& target);
  // One particle of the kind with that delay; Null here and when the pool is used up.
  virtual TParticle* EmitParticle(int delay);
  // EmitPerSecond particles whose delays spread over CurrBurstingTime, the last one at once.
  virtual void Burst();
  virtual void UpdateBurst();
  virtual void OnBurstStart() {}

  void UpdateType() override;
  // The pre-warm: particles of every age, as if the emitter had run for a while.
  void OnStartEmitter() override;
};

// Transforms and gradients, one of each handed to every particle at random.
class TTransGradEmitter : public TBasicEmitter {
  QT_CLASS(TTransGradEmitter);

  std::vector<Ref<TTransform>> Transforms;
  std::vector<Ref<TGradient>> Gradients;

  virtual void SaveTransGradEmitter(const Ref<TBlockFile>& block);
  virtual void LoadTransGradEmitter(const Ref<TBlockFile>& block);
  virtual void AddGradient(const Ref<TGradient>& gradient);
  virtual void AddTransform(const Ref<TTransform>& transform);
  virtual void RemoveGradient(const Ref<TGradient>& gradient);
  virtual void RemoveTransform(const Ref<TTransform>& transform);
  virtual void CopyTransGradData(TTransGradEmitter& target);

  void FreeEmitter() override;

protected:
  // One of the lists' elements at random, Null for an empty list.
  Ref<TTransform> RandomTransform() const;
  Ref<TGradient> RandomGradient() const;
  // 1 with a lock object: particles then keep positions relative to it.
  int LockFlag() const { return LockedObject ? 1 : 0; }
};

// Particles flung from the shape with a speed in a spread of directions, pulled by gravity and
// pushed by an acceleration.
class TStandardEmitter : public TTransGradEmitter {
  QT_CLASS(TStandardEmitter);
  TStandardEmitter();

  float EmitRotation = -90;  // degrees; -90 is up on the screen
  float EmitRotationWide = 32;
  float EmitForceStart = 0, EmitForceEnd = 1;  // units per frame
  float Gravity = 0;                           // a particle is pulled by Gravity x 0.1 per update
  float GravityAngle = 0;
  float AccelerationStart = 0, AccelerationEnd = 0;
  float AccelerationAngle = 45;
  float AccelerationWide = 64;

  virtual void CopyStandardEmitterData(TStandardEmitter& target);
  virtual void SaveStandardEmitterData(const Ref<TBlockFile>& block);
  virtual void LoadStandardEmitterData(const Ref<TBlockFile>& block);
  virtual String GetClassString();

  Ref<TGameObject> Instantiate() override;
  void CopyOwn(TGameObject& target) override;
  void SaveEmitterClass(const Ref<TBlockFile>& block) override;
  void LoadEmitterClass(const Ref<TBlockFile>& block) override;
  Ref<TParticle> GetParticleInstance() override;
  TParticle* EmitParticle(int delay) override;
  void OnUpdate() override {}
  int GetType() override { return 10; }
};

// Particles that follow one of the routes from a point of the shape.
class TRoutedEmitter : public TTransGradEmitter {
  QT_CLASS(TRoutedEmitter);
  TRoutedEmitter();

  int IsLocked = 0;
  std::vector<Ref<TTrack>> Routes;

  virtual void CopyRoutedEmitterData(TRoutedEmitter& target);
  virtual void SaveRoutedEmitterData(const Ref<TBlockFile>& block);
  virtual void LoadRoutedEmitterData(const Ref<TBlockFile>& block);
  virtual void AddRoute(const Ref<TTrack>& route);
  virtual void RemoveRoute(const Ref<TTrack>& route);
  virtual String GetClassString();

  void FreeEmitter() override;
  Ref<TParticle> GetParticleInstance() override;
  Ref<TGameObject> Instantiate() override;
  void CopyOwn(TGameObject& target) override;
  void SaveEmitterClass(const Ref<TBlockFile>& block) override;
  void LoadEmitterClass(const Ref<TBlockFile>& block) override;
  // Nothing without routes.
  TParticle* EmitParticle(int delay) override;
  int GetType() override { return 11; }
};
