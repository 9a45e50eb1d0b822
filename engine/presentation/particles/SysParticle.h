#pragma once
// The parametric particle of the particle-system emitter: every property runs from a start to an
// end value over the particle's life, optionally eased by a sine, and the position follows a
// straight line, a quadratic or cubic Bezier path, or a track.
#include <limits>

#include "engine/presentation/particles/Particle.h"

class TSysParticle final : public TTransGradParticle {
  QT_CLASS(TSysParticle);
  Ref<TTrack> Track;
  float a1 = 0, a2 = 0;
  float sx1 = 0, sx2 = 0, sy1 = 0, sy2 = 0;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float mx1 = 0, my1 = 0, mx2 = 0, my2 = 0;
  float rot1 = 0, rot2 = 0;
  float r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
  float StartX = 0, StartY = 0;
  int isAlphaSin = 1;
  int isAlphaBack = 1;  // fade in over the first quarter, hold, fade out over the last
  int isScaleXSin = 1, isScaleYSin = 1;
  int isUsingBothPoints = 1;  // 1 cubic, -1 straight, else quadratic through the first handle
  int isRouteSin = 1;
  int isColorSin = 1;
  int isRotationSin = 1;

  Ref<TParticle> MakeNewInstance() const override;
  void OnUpdate() override;
  void OnReset() override;
  virtual void UpdateAlpha();
  virtual void UpdateScale();
  virtual void UpdateColor();
  virtual void UpdateRotation();
  virtual void UpdatePosition();
  virtual void UpdateTrack();
  virtual String GetClassString() const;

private:
  // LifePer, eased by sin(90 x LifePer) when the flag is set.
  float Progress(int isSin) const;
  void StepAlpha();
  void StepScale();
  void StepColor();
  void StepRotation();
  void StepPosition();
  mutable float easedLife_ = std::numeric_limits<float>::quiet_NaN();  // the LifePer eased_ is of
  mutable float eased_ = 0;
};

// Everything EmitSysParticle sets on a particle.
struct TSysParticleParams {
  int image = 0;  // index into the emitter's images
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, mx1 = 0, my1 = 0, mx2 = 0, my2 = 0;
  int r1 = 255, g1 = 255, b1 = 255, r2 = 255, g2 = 255, b2 = 255;
  float a1 = 1, a2 = 1, sx1 = 1, sx2 = 1, sy1 = 1, sy2 = 1, rot1 = 0, rot2 = 0;
  int blend = kParticleBlendAlpha;
  int delay = 0, life = 0;
  int isUsingBothPoints = 1, isAlphaBack = 1, isAlphaSin = 1, isScaleXSin = 1, isScaleYSin = 1;
  int isRotationSin = 1, isRouteSin = 1, isColorSin = 1;
  int isLocked = 0;
};
// A parametric particle from the pool with those values and no curves; null when the pool is used
// up. An image index outside images leaves the particle without an image (a single pixel).
TSysParticle* EmitSysParticle(TParticlePackage& pool, const std::vector<Ref<TAppImage>>& images,
                              const TSysParticleParams& v);
