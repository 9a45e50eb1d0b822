/*
 * Computes how a particle looks and where it is at one moment of its life, given LifePer as the
 * fraction lived. OnUpdate treats three groups separately: rotation with scale, colour with alpha,
 * and position. Each group follows its curve if one is set and otherwise blends between start and
 * end values. Progress supplies the eased or linear fraction for that blending and caches the sine
 * they share. EmitSysParticle fills a pool particle with those start and end values.
 */
#include "engine/presentation/particles/SysParticle.h"

#include <cmath>
#include <numbers>

// The cached sine and its key are left out, since Progress can rebuild them from LifePer.
QT_REGISTER_CLASS(TSysParticle, TTransGradParticle) {
  c.Field("Track", &TSysParticle::Track);
  c.Field("a1", &TSysParticle::a1);
  c.Field("a2", &TSysParticle::a2);
  c.Field("sx1", &TSysParticle::sx1);
  c.Field("sx2", &TSysParticle::sx2);
  c.Field("sy1", &TSysParticle::sy1);
  c.Field("sy2", &TSysParticle::sy2);
  c.Field("x1", &TSysParticle::x1);
  c.Field("y1", &TSysParticle::y1);
  c.Field("x2", &TSysParticle::x2);
  c.Field("y2", &TSysParticle::y2);
  c.Field("mx1", &TSysParticle::mx1);
  c.Field("my1", &TSysParticle::my1);
  c.Field("mx2", &TSysParticle::mx2);
  c.Field("my2", &TSysParticle::my2);
  c.Field("rot1", &TSysParticle::rot1);
  c.Field("rot2", &TSysParticle::rot2);
  c.Field("r1", &TSysParticle::r1);
  c.Field("g1", &TSysParticle::g1);
  c.Field("b1", &TSysParticle::b1);
  c.Field("r2", &TSysParticle::r2);
  c.Field("g2", &TSysParticle::g2);
  c.Field("b2", &TSysParticle::b2);
  c.Field("StartX", &TSysParticle::StartX);
  c.Field("StartY", &TSysParticle::StartY);
  c.Field("isAlphaSin", &TSysParticle::isAlphaSin);
  c.Field("isAlphaBack", &TSysParticle::isAlphaBack);
  c.Field("isScaleXSin", &TSysParticle::isScaleXSin);
  c.Field("isScaleYSin", &TSysParticle::isScaleYSin);
  c.Field("isUsingBothPoints", &TSysParticle::isUsingBothPoints);
  c.Field("isRouteSin", &TSysParticle::isRouteSin);
  c.Field("isColorSin", &TSysParticle::isColorSin);
  c.Field("isRotationSin", &TSysParticle::isRotationSin);
}

namespace {

// One object serves all particles, which saves an allocation per update. Its contents last only
// until the next PutDim, so read them at once and do not keep the reference's values for later.
const Ref<TDim>& ScratchDim() {
  static const Ref<TDim> dim = New<TDim>();
  return dim;
}

}  // namespace

Ref<TParticle> TSysParticle::MakeNewInstance() const { return New<TSysParticle>(); }

String TSysParticle::GetClassString() const { return u"ParticleSysEmitter"; }

float TSysParticle::Progress(int isSin) const {
  if (!isSin) return LifePer;
  // Up to six properties ease by the same sine in one update; it is taken once.
  if (!(LifePer == easedLife_)) {
    // The sine rises quickly and then levels off: half of life gives about 0.71. The key starts as
    // NaN, which equals nothing, so the first call computes it.
    eased_ = std::sin(LifePer * (std::numbers::pi_v<float> / 2));
    easedLife_ = LifePer;
  }
  return eased_;
}

// The steps of an update, each from its own progress. Inline, so that an update without curves
// runs as one function; the virtual steps below are the same code.
inline void TSysParticle::StepAlpha() {
  // With isAlphaSin set, the quarters below are quarters of eased progress, not of life: the fade
  // in ends at about 16% of life and the fade out begins at about 54%.
  const float t = Progress(isAlphaSin);
  // With isAlphaBack, alpha returns to a1 at the end. From a1 = 0 to a2 = 1, t = 0.1 gives 0.4,
  // the middle holds 1, and t = 0.9 gives 0.4 again.
  if (!isAlphaBack)
    Alpha = a1 + (a2 - a1) * t;
  else if (t < 0.25f)
    Alpha = a1 + (a2 - a1) * t / 0.25f;
  else if (t < 0.75f)
    Alpha = a2;
  else
    Alpha = a1 + (a2 - a1) * (1.0f - (t - 0.75f) / 0.25f);
}

inline void TSysParticle::StepScale() {
  ScaleX = sx1 + (sx2 - sx1) * Progress(isScaleXSin);
  ScaleY = sy1 + (sy2 - sy1) * Progress(isScaleYSin);
}

inline void TSysParticle::StepColor() {
  const float t = Progress(isColorSin);
  // The cast drops the fraction: halfway from 0 to 255 is 127.
  Red = static_cast<int>(r1 + (r2 - r1) * t);
  Green = static_cast<int>(g1 + (g2 - g1) * t);
  Blue = static_cast<int>(b1 + (b2 - b1) * t);
}

inline void TSysParticle::StepRotation() { Rotation = rot1 + (rot2 - rot1) * Progress(isRotationSin); }

inline void TSysParticle::StepPosition() {
  const float t = Progress(isRouteSin);
  const float u = 1.0f - t;
  if (isUsingBothPoints == 1) {
    // Cubic Bezier weights, which add up to 1. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, so x1 =
    // 0, mx1 = 0, mx2 = 100, x2 = 100 gives 50.
    x = u * u * u * x1 + 3 * u * u * t * mx1 + 3 * u * t * t * mx2 + t * t * t * x2;
    y = u * u * u * y1 + 3 * u * u * t * my1 + 3 * u * t * t * my2 + t * t * t * y2;
  } else if (isUsingBothPoints == -1) {
    x = x1 + t * (x2 - x1);
    y = y1 + t * (y2 - y1);
  } else {
    // The quadratic Bezier multiplied out; mx2 and my2 are not used. The handle pulls the path
    // without lying on it: x1 = 0, mx1 = 100, x2 = 0 reaches only 50 at t = 0.5.
    x = x1 + 2 * t * (mx1 - x1) + t * t * (x1 + x2 - 2 * mx1);
    y = y1 + 2 * t * (my1 - y1) + t * t * (y1 + y2 - 2 * my1);
  }
}

void TSysParticle::OnUpdate() {
  // The class is final: the steps are its own, called without the table.
  if (Transform) {
    // The curve replaces the whole group, so rot1, rot2, the scale ends and their sine flags have
    // no effect while it is set.
    UpdateTransform();
  } else {
    StepRotation();
    StepScale();
  }
  if (Gradient) {
    UpdateRGB();
  } else {
    StepAlpha();
    StepColor();
  }
  // The track is sampled at plain LifePer, so isRouteSin does not ease it.
  if (Track)
    UpdateTrack();
  else
    StepPosition();
}

// Curves take precedence in OnUpdate, so one left from an earlier use would hide the new start and
// end values. EmitSysParticle does not clear them itself. Numbers and flags are not reset here.
void TSysParticle::OnReset() {
  Track = nullptr;
  Transform = nullptr;
  Gradient = nullptr;
}

// OnUpdate does not go through these wrappers, so a change of behaviour belongs in the Step
// methods, where both routes pick it up.
void TSysParticle::UpdateAlpha() { StepAlpha(); }
void TSysParticle::UpdateScale() { StepScale(); }
void TSysParticle::UpdateColor() { StepColor(); }
void TSysParticle::UpdateRotation() { StepRotation(); }
void TSysParticle::UpdatePosition() { StepPosition(); }

// Needs a Track, which OnUpdate checks first. The track gives an offset, not a place: StartX = 100
// and d->x = 20 put the particle at 120.
void TSysParticle::UpdateTrack() {
  const Ref<TDim>& d = ScratchDim();
  Track->PutDim(d, LifePer);
  x = StartX + d->x;
  y = StartY + d->y;
}

TSysParticle* EmitSysParticle(TParticlePackage& pool, const std::vector<Ref<TAppImage>>& images,
                              const TSysParticleParams& v) {
  auto* p = static_cast<TSysParticle*>(pool.GetEmptyParticle(v.blend));
  if (!p) return nullptr;
  // An index out of range assigns an empty Ref, so a reused particle does not keep its former
  // image.
  p->Img = v.image >= 0 && static_cast<size_t>(v.image) < images.size() ? images[static_cast<size_t>(v.image)]
                                                                         : Ref<TAppImage>();
  // Stored as floats so that the path and colour steps can blend in fractions.
  p->x1 = static_cast<float>(v.x1);
  p->y1 = static_cast<float>(v.y1);
  p->x2 = static_cast<float>(v.x2);
  p->y2 = static_cast<float>(v.y2);
  p->mx1 = static_cast<float>(v.mx1);
  p->my1 = static_cast<float>(v.my1);
  p->mx2 = static_cast<float>(v.mx2);
  p->my2 = static_cast<float>(v.my2);
  p->r1 = static_cast<float>(v.r1);
  p->g1 = static_cast<float>(v.g1);
  p->b1 = static_cast<float>(v.b1);
  p->r2 = static_cast<float>(v.r2);
  p->g2 = static_cast<float>(v.g2);
  p->b2 = static_cast<float>(v.b2);
  p->a1 = v.a1;
  p->a2 = v.a2;
  p->sx1 = v.sx1;
  p->sx2 = v.sx2;
  p->sy1 = v.sy1;
  p->sy2 = v.sy2;
  p->rot1 = v.rot1;
  p->rot2 = v.rot2;
  p->Blend = v.blend;
  p->DelayTime = v.delay;
  p->LifeTime = v.life;
  p->isUsingBothPoints = v.isUsingBothPoints;
  p->isAlphaBack = v.isAlphaBack;
  p->isAlphaSin = v.isAlphaSin;
  p->isScaleXSin = v.isScaleXSin;
  p->isScaleYSin = v.isScaleYSin;
  p->isRotationSin = v.isRotationSin;
  p->isRouteSin = v.isRouteSin;
  p->isColorSin = v.isColorSin;
  p->isLocked = v.isLocked;
  return p;
}
