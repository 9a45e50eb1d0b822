#pragma once
// The particle-system emitter: the emitter screens place for the game's effects. It emits nothing
// by itself; the game takes its parametric particles one at a time with explicit values
// (EmitSysParticle) or fills them from a parameter set read from a block file
// (TSysParticleSettings, SpawnSysParticle).
#include <vector>

#include "engine/presentation/particles/Emitter.h"
#include "engine/presentation/particles/SysParticle.h"

class TSysParticleSettings;

// A pool of parametric particles with images and no emission of its own. Its block holds only
// the entries every emitter has.
class TParticleSystemEmitter : public TEmitter {
  QT_CLASS(TParticleSystemEmitter);
  TParticleSystemEmitter();

  virtual String GetClassString();

  Ref<TGameObject> Instantiate() override;
  Ref<TParticle> GetParticleInstance() override;
  void SaveEmitterClass(const Ref<TBlockFile>&) override {}
  void LoadEmitterClass(const Ref<TBlockFile>&) override {}
  int GetType() override { return 12; }
};

// A new emitter of counter particles, added last to parent when one is given and started at once,
// so its pool is there.
Ref<TParticleSystemEmitter> CreateParticleSystemEmitter(int counter, const Ref<TAppObj>& parent);

// A particle of the emitter's pool for v.blend set from v: the image is the emitter's image v.image
// (none, a single pixel, for an index outside them); no track, transform or gradient. Null when the
// pool is used up, the blend is neither 3 nor 4, or there is no emitter.
TSysParticle* EmitSysParticle(const Ref<TParticleSystemEmitter>& emitter, const TSysParticleParams& v);

// A particle of the pool for the settings' blend, locked or not, filled by settings.SetParticle;
// a given image replaces the one the settings chose.
TSysParticle* SpawnSysParticle(const Ref<TParticleSystemEmitter>& emitter, TSysParticleSettings& settings,
                               const Ref<TAppImage>& image, int isLocked);

// A particle of the pool for the blend with those curves, delay and life; everything else keeps the
// particle's reset values.
TSysParticle* SpawnSysParticleTG(const Ref<TParticleSystemEmitter>& emitter, const Ref<TTrack>& track,
                                 const Ref<TGradient>& gradient, const Ref<TTransform>& transform, int blend,
                                 int delay, int life, int isLocked);

// Ranges a parametric particle is drawn from, read from a block file. Every range is a minimum and
// a maximum.
class TSysParticleSettings : public Object {
  QT_CLASS(TSysParticleSettings);

  String TheUrl;  // the block file it was read from
  std::vector<Ref<TTransform>> Transform;
  std::vector<Ref<TGradient>> Gradient;
  std::vector<Ref<TTrack>> Track;
  std::vector<int> Images;  // indexes of the particle image table
  int Blend = kParticleBlendAlpha;
  std::vector<int> ModX{0, 0}, ModY{0, 0};  // start point of a particle that follows a track
  std::vector<float> x1{0, 0}, y1{0, 0}, x2{0, 0}, y2{0, 0};
  std::vector<float> mx1{0, 0}, my1{0, 0}, mx2{0, 0}, my2{0, 0};
  std::vector<int> Red1{0, 0}, Red2{0, 0}, Green1{0, 0}, Green2{0, 0}, Blue1{0, 0}, Blue2{0, 0};
  std::vector<int> Rotation1{0, 0}, Rotation2{0, 0};
  std::vector<float> ScaleX1{0, 0}, ScaleY1{0, 0}, ScaleX2{0, 0}, ScaleY2{0, 0};
  std::vector<float> Alpha1{0, 0}, Alpha2{0, 0};
  std::vector<int> DelayTime{0, 0}, LifeTime{0, 0};
  int isAlphaSin = 1, isAlphaBack = 1, isScaleXSin = 1, isScaleYSin = 1;
  int isUsingBothPoints = 1, isRouteSin = 1, isColorSin = 1, isRotationSin = 1;

  // Fills the particle with values drawn from the ranges.
  virtual void SetParticle(TSysParticle& p);
  virtual void LoadImages(const Ref<TBlockFile>& block);
  virtual void LoadXY(const Ref<TBlockFile>& block);
  virtual void LoadColorsAndAlpha(const Ref<TBlockFile>& block);
  virtual void LoadTransformation(const Ref<TBlockFile>& block);
  // Only the flags the block has; the others keep their values.
  virtual void LoadFlags(const Ref<TBlockFile>& block);
  virtual void LoadTransforms(const Ref<TBlockFile>& block);
  virtual void LoadGradients(const Ref<TBlockFile>& block);
  virtual void LoadTracks(const Ref<TBlockFile>& block);
  virtual void LoadTime(const Ref<TBlockFile>& block);
  virtual void LoadFrom(const Ref<TBlockFile>& block);
  // Reads TheUrl again; nothing without one.
  virtual void Reload();
  virtual void Load(StringView url);
};

Ref<TSysParticleSettings> LoadSysParticleSettings(StringView url);
