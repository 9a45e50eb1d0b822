/*
 * Takes parametric particles from an emitter's pool and fills them from explicit values, from
 * given curves, or by random draws from a settings object. On the settings path, Load reads a
 * block file into pairs of ends and lists of curves, and SetParticle later draws one particle's
 * values from them. The particle then animates itself between the values drawn. The emitter needs
 * its Package before it can give a particle, so CreateParticleSystemEmitter starts it at once.
 * Callers must expect null from the spawn functions: no emitter, no Package and no free particle
 * all end that way.
 */
#include "engine/presentation/particles/ParticleSystem.h"

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/utils/TextUtils.h"
#include "platform/Random.h"

using namespace platform;

QT_REGISTER_CLASS(TParticleSystemEmitter, TEmitter) {}

QT_REGISTER_CLASS(TSysParticleSettings, Object) {
  c.Field("TheUrl", &TSysParticleSettings::TheUrl);
  c.Field("Transform", &TSysParticleSettings::Transform);
  c.Field("Gradient", &TSysParticleSettings::Gradient);
  c.Field("Track", &TSysParticleSettings::Track);
  c.Field("Images", &TSysParticleSettings::Images);
  c.Field("Blend", &TSysParticleSettings::Blend);
  c.Field("ModX", &TSysParticleSettings::ModX);
  c.Field("ModY", &TSysParticleSettings::ModY);
  c.Field("x1", &TSysParticleSettings::x1);
  c.Field("y1", &TSysParticleSettings::y1);
  c.Field("x2", &TSysParticleSettings::x2);
  c.Field("y2", &TSysParticleSettings::y2);
  c.Field("mx1", &TSysParticleSettings::mx1);
  c.Field("my1", &TSysParticleSettings::my1);
  c.Field("mx2", &TSysParticleSettings::mx2);
  c.Field("my2", &TSysParticleSettings::my2);
  c.Field("Red1", &TSysParticleSettings::Red1);
  c.Field("Red2", &TSysParticleSettings::Red2);
  c.Field("Green1", &TSysParticleSettings::Green1);
  c.Field("Green2", &TSysParticleSettings::Green2);
  c.Field("Blue1", &TSysParticleSettings::Blue1);
  c.Field("Blue2", &TSysParticleSettings::Blue2);
  c.Field("Rotation1", &TSysParticleSettings::Rotation1);
  c.Field("Rotation2", &TSysParticleSettings::Rotation2);
  c.Field("ScaleX1", &TSysParticleSettings::ScaleX1);
  c.Field("ScaleY1", &TSysParticleSettings::ScaleY1);
  c.Field("ScaleX2", &TSysParticleSettings::ScaleX2);
  c.Field("ScaleY2", &TSysParticleSettings::ScaleY2);
  c.Field("Alpha1", &TSysParticleSettings::Alpha1);
  c.Field("Alpha2", &TSysParticleSettings::Alpha2);
  c.Field("DelayTime", &TSysParticleSettings::DelayTime);
  c.Field("LifeTime", &TSysParticleSettings::LifeTime);
  c.Field("isAlphaSin", &TSysParticleSettings::isAlphaSin);
  c.Field("isAlphaBack", &TSysParticleSettings::isAlphaBack);
  c.Field("isScaleXSin", &TSysParticleSettings::isScaleXSin);
  c.Field("isScaleYSin", &TSysParticleSettings::isScaleYSin);
  c.Field("isUsingBothPoints", &TSysParticleSettings::isUsingBothPoints);
  c.Field("isRouteSin", &TSysParticleSettings::isRouteSin);
  c.Field("isColorSin", &TSysParticleSettings::isColorSin);
  c.Field("isRotationSin", &TSysParticleSettings::isRotationSin);
}

// ---- TParticleSystemEmitter

TParticleSystemEmitter::TParticleSystemEmitter() { InitCreatedGameObject(*this); }

String TParticleSystemEmitter::GetClassString() { return u"ParticleSystem"; }

Ref<TGameObject> TParticleSystemEmitter::Instantiate() { return New<TParticleSystemEmitter>(); }

// The spawn functions cast pool particles to TSysParticle without a check, so the type made here
// and those casts have to change together.
Ref<TParticle> TParticleSystemEmitter::GetParticleInstance() { return New<TSysParticle>(); }

Ref<TParticleSystemEmitter> CreateParticleSystemEmitter(int counter, const Ref<TAppObj>& parent) {
  Ref<TParticleSystemEmitter> e = New<TParticleSystemEmitter>();
  // The count has to be in place before Start, which sets up the pool.
  e->Counter = counter;
  if (parent) parent->AddChild(e);
  e->Start();
  return e;
}

TSysParticle* EmitSysParticle(const Ref<TParticleSystemEmitter>& emitter, const TSysParticleParams& v) {
  // An emitter that exists but has no Package yet is treated like a missing one, so calling this
  // too early yields null.
  if (!emitter || !emitter->Package) return nullptr;
  return EmitSysParticle(*emitter->Package, emitter->Images, v);
}

TSysParticle* SpawnSysParticle(const Ref<TParticleSystemEmitter>& emitter, TSysParticleSettings& settings,
                               const Ref<TAppImage>& image, int isLocked) {
  if (!emitter || !emitter->Package) return nullptr;
  // The blend selects which particles of the pool are searched, so the particle's own Blend is set
  // to the same value below.
  auto* p = static_cast<TSysParticle*>(emitter->Package->GetEmptyParticle(settings.Blend));
  if (!p) return nullptr;
  p->Blend = settings.Blend;
  p->isLocked = isLocked;
  // Runs before the image is replaced, because SetParticle may choose an Img itself and would
  // otherwise overwrite the caller's. It leaves Blend and isLocked alone, so setting those earlier
  // is fine.
  settings.SetParticle(*p);
  if (image) p->Img = image;
  return p;
}

TSysParticle* SpawnSysParticleTG(const Ref<TParticleSystemEmitter>& emitter, const Ref<TTrack>& track,
                                 const Ref<TGradient>& gradient, const Ref<TTransform>& transform, int blend,
                                 int delay, int life, int isLocked) {
  if (!emitter || !emitter->Package) return nullptr;
  auto* p = static_cast<TSysParticle*>(emitter->Package->GetEmptyParticle(blend));
  if (!p) return nullptr;
  p->isLocked = isLocked;
  p->Blend = blend;
  // A null curve is allowed: the particle's update then computes that group of properties from its
  // start and end values. With a gradient but no track, for example, the position still comes from
  // x1, y1 and the other path points.
  p->Track = track;
  p->Gradient = gradient;
  p->Transform = transform;
  p->DelayTime = delay;
  p->LifeTime = life;
  return p;
}

// ---- TSysParticleSettings

namespace {

template <typename T>
Ref<T> RandomOf(const std::vector<Ref<T>>& list) {
  // The list must not be empty, so callers test it first. Three entries ask for Rand(0, 2), which
  // matches the valid indexes.
  return list[static_cast<size_t>(Rand(0, static_cast<int>(list.size()) - 1))];
}

// Ranges the code or a file left short count their missing ends as 0.
template <typename T>
T End(const std::vector<T>& range, size_t i) {
  // A range {7} reads as the ends 7 and 0, and an empty one as 0 and 0, so a short vector is not
  // indexed past its end.
  return i < range.size() ? range[i] : T{};
}

int RandIn(const std::vector<int>& range) { return Rand(End(range, 0), End(range, 1)); }

float RandWhole(const std::vector<float>& range) {
  // Both ends lose their fraction before the draw, not after it: {1.9, 4.2} draws between 1 and 4,
  // and the result is a whole number held as a float.
  return static_cast<float>(Rand(static_cast<int>(End(range, 0)), static_cast<int>(End(range, 1))));
}

// Keeps fractions, which scale and alpha need: a range of 0.5 to 1.5 would have only whole steps
// through RandWhole.
float RndIn(const std::vector<float>& range) { return Rnd(End(range, 0), End(range, 1)); }

void ReadInts(const Ref<TBlockFile>& block, StringView name, std::vector<int>& range) {
  // Replaces the whole vector, so a range has exactly two ends after loading, whatever its length
  // was before.
  range = {BlockGetInt(block, name, 0), BlockGetInt(block, name, 1)};
}

// Positions are whole numbers in the file.
void ReadWholes(const Ref<TBlockFile>& block, StringView name, std::vector<float>& range) {
  range = {static_cast<float>(BlockGetInt(block, name, 0)), static_cast<float>(BlockGetInt(block, name, 1))};
}

void ReadFloats(const Ref<TBlockFile>& block, StringView name, std::vector<float>& range) {
  range = {BlockGetFloat(block, name, 0), BlockGetFloat(block, name, 1)};
}

template <typename T, typename F>
void ReadCurves(const Ref<TBlockFile>& block, StringView name, std::vector<Ref<T>>& list, F from) {
  // Without this, a Reload would append the file's curves to those already held and change the
  // odds of each being drawn.
  list.clear();
  for (const Ref<TBlockFile>& e : GetChildEntries(block, name)) list.push_back(from(e->GetString(0)));
}

}  // namespace

// Each call draws afresh, so particles from the same settings differ. Empty lists leave the
// particle's curve or image as it was, while numbers and flags are overwritten every time. The
// settings themselves are not changed.
void TSysParticleSettings::SetParticle(TSysParticle& p) {
  if (!Transform.empty()) p.Transform = RandomOf(Transform);
  if (!Gradient.empty()) p.Gradient = RandomOf(Gradient);
  if (!Track.empty()) {
    p.Track = RandomOf(Track);
    // The start point is drawn only with a track, since UpdateTrack adds it to the track's offset
    // and StepPosition does not use it. With ModX {10, 20} and a track offset of 5, x lies between
    // 15 and 25.
    p.StartX = static_cast<float>(RandIn(ModX));
    p.StartY = static_cast<float>(RandIn(ModY));
  }
  // These indexes go through ParticleImage, not into the emitter's Images, so a number here and
  // TSysParticleParams::image do not mean the same picture.
  if (!Images.empty()) p.Img = ParticleImage(Images[static_cast<size_t>(Rand(0, static_cast<int>(Images.size()) - 1))]);
  // The x and y of a point are drawn separately, so ranges of 0 to 100 and 0 to 50 scatter the
  // start over a rectangle rather than along a line.
  p.x1 = RandWhole(x1);
  p.y1 = RandWhole(y1);
  p.x2 = RandWhole(x2);
  p.y2 = RandWhole(y2);
  p.mx1 = RandWhole(mx1);
  p.my1 = RandWhole(my1);
  p.mx2 = RandWhole(mx2);
  p.my2 = RandWhole(my2);
  // Channels are drawn independently: equal ranges for red, green and blue still give tinted
  // colours, not only greys.
  p.r1 = static_cast<float>(RandIn(Red1));
  p.g1 = static_cast<float>(RandIn(Green1));
  p.b1 = static_cast<float>(RandIn(Blue1));
  p.r2 = static_cast<float>(RandIn(Red2));
  p.g2 = static_cast<float>(RandIn(Green2));
  p.b2 = static_cast<float>(RandIn(Blue2));
  p.rot1 = static_cast<float>(RandIn(Rotation1));
  p.rot2 = static_cast<float>(RandIn(Rotation2));
  // Width and height also get separate draws, so equal ranges do not keep a particle's
  // proportions.
  p.sx1 = RndIn(ScaleX1);
  p.sy1 = RndIn(ScaleY1);
  p.sx2 = RndIn(ScaleX2);
  p.sy2 = RndIn(ScaleY2);
  p.a1 = RndIn(Alpha1);
  p.a2 = RndIn(Alpha2);
  p.LifeTime = RandIn(LifeTime);
  p.DelayTime = RandIn(DelayTime);
  p.isAlphaSin = isAlphaSin;
  p.isAlphaBack = isAlphaBack;
  p.isScaleXSin = isScaleXSin;
  p.isScaleYSin = isScaleYSin;
  p.isUsingBothPoints = isUsingBothPoints;
  p.isRouteSin = isRouteSin;
  p.isColorSin = isColorSin;
  p.isRotationSin = isRotationSin;
}

void TSysParticleSettings::LoadImages(const Ref<TBlockFile>& block) {
  Images.clear();
  // Empty words from the split are skipped so that they do not become image indexes. If no words
  // remain, Images stays empty and SetParticle leaves Img alone.
  for (const String& word : SplitWordsList(BlockGetString(block, u"Images")))
    if (!word.empty()) Images.push_back(ToInt(word));
}

void TSysParticleSettings::LoadXY(const Ref<TBlockFile>& block) {
  ReadInts(block, u"ModX", ModX);
  ReadInts(block, u"ModY", ModY);
  ReadWholes(block, u"x1", x1);
  ReadWholes(block, u"y1", y1);
  ReadWholes(block, u"x2", x2);
  ReadWholes(block, u"y2", y2);
  ReadWholes(block, u"mx1", mx1);
  ReadWholes(block, u"my1", my1);
  ReadWholes(block, u"mx2", mx2);
  ReadWholes(block, u"my2", my2);
}

void TSysParticleSettings::LoadColorsAndAlpha(const Ref<TBlockFile>& block) {
  ReadInts(block, u"Red1", Red1);
  ReadInts(block, u"Red2", Red2);
  ReadInts(block, u"Green1", Green1);
  ReadInts(block, u"Green2", Green2);
  ReadInts(block, u"Blue1", Blue1);
  ReadInts(block, u"Blue2", Blue2);
  ReadFloats(block, u"Alpha1", Alpha1);
  ReadFloats(block, u"Alpha2", Alpha2);
}

void TSysParticleSettings::LoadTransformation(const Ref<TBlockFile>& block) {
  // Rotation ends are whole numbers here, though the particle turns through fractions between
  // them; scales keep their fractions from the file.
  ReadInts(block, u"Rotation1", Rotation1);
  ReadInts(block, u"Rotation2", Rotation2);
  ReadFloats(block, u"ScaleX1", ScaleX1);
  ReadFloats(block, u"ScaleY1", ScaleY1);
  ReadFloats(block, u"ScaleX2", ScaleX2);
  ReadFloats(block, u"ScaleY2", ScaleY2);
}

void TSysParticleSettings::LoadFlags(const Ref<TBlockFile>& block) {
  const std::pair<const char16_t*, int*> flags[] = {
      {u"isAlphaSin", &isAlphaSin},   {u"isAlphaBack", &isAlphaBack},
      {u"isScaleXSin", &isScaleXSin}, {u"isScaleYSin", &isScaleYSin},
      {u"isUsingBothPoints", &isUsingBothPoints}, {u"isRouteSin", &isRouteSin},
      {u"isColorSin", &isColorSin},   {u"isRotationSin", &isRotationSin},
  };
  // Since an absent entry writes nothing, a flag removed from the file keeps its earlier value
  // across a Reload. The ranges behave differently, as they are replaced on each load.
  for (const auto& [name, flag] : flags)
    if (const Ref<TBlockFile> e = block->isBlock(name)) *flag = e->GetBool(0);
}

void TSysParticleSettings::LoadTransforms(const Ref<TBlockFile>& block) {
  ReadCurves(block, u"Transform", Transform, TransformFromString);
}

void TSysParticleSettings::LoadGradients(const Ref<TBlockFile>& block) {
  ReadCurves(block, u"Gradient", Gradient, GradientFromString);
}

void TSysParticleSettings::LoadTracks(const Ref<TBlockFile>& block) { ReadCurves(block, u"Track", Track, TrackFromString); }

void TSysParticleSettings::LoadTime(const Ref<TBlockFile>& block) {
  ReadInts(block, u"LifeTime", LifeTime);
  ReadInts(block, u"DelayTime", DelayTime);
}

// A null block leaves the settings as they were. The loaders write separate fields, so their order
// does not matter. None of them reads Blend, which keeps its default or whatever code assigned.
void TSysParticleSettings::LoadFrom(const Ref<TBlockFile>& block) {
  if (!block) return;
  LoadImages(block);
  LoadTransforms(block);
  LoadGradients(block);
  LoadTracks(block);
  LoadTime(block);
  LoadXY(block);
  LoadColorsAndAlpha(block);
  LoadTransformation(block);
  LoadFlags(block);
}

void TSysParticleSettings::Reload() {
  if (!TheUrl.empty()) Load(TheUrl);
}

void TSysParticleSettings::Load(StringView url) {
  // String(url) makes its copy before TheUrl is replaced. That matters because Reload passes
  // TheUrl itself, and the view would otherwise refer to text being overwritten. The name is
  // stored before reading, so Reload can try again after a failed load.
  TheUrl = String(url);
  LoadFrom(LoadBlockFile(TheUrl));
}

Ref<TSysParticleSettings> LoadSysParticleSettings(StringView url) {
  // If no block comes back, the caller still gets an object, with its defaults: ranges of 0 to 0,
  // no curves or images, and flags at 1.
  Ref<TSysParticleSettings> s = New<TSysParticleSettings>();
  s->Load(url);
  return s;
}
