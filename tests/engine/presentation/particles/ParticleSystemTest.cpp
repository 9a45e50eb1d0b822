// The particle-system emitter and parameter sets: an emitter made and started at once, explicit
// particles, particles drawn from the ranges of a parameter file, and the single-pixel fallback
// of an emitter without a picture for a particle.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Factory.h"
#include "platform/DrawRecorder.h"
#include "platform/Random.h"
#include "support/BuildPaths.h"
#include "tests/engine/presentation/particles/ParticleFixture.h"

namespace {

using particletest::ParticleFixture;

// Adds one helper to ParticleFixture: a way to write a parameter file that the engine can then
// load. The tests run emitters end to end. They make one with a fixed pool size, hand out
// particles from explicit values or from ranges in a file, and then read the fields of the
// particle returned. The pool size given at creation limits how many particles can be out at once,
// so tests that go on after using it up call ClearParticles first.
class ParticleSystemTest : public ParticleFixture {
protected:
  // Writes a parameter file into the data folder and gives its path.
  String Settings(const std::string& text) {
    // The name is fixed, so a second call overwrites the first file. That is how the range test
    // changes the settings behind an object it has already loaded. The folder cache is dropped
    // after the write, so no older listing of the folder is used.
    const String path = BaseDir + u"Effect.BlockFile";
    EXPECT_TRUE(platform::WriteFileAtomic(path, text));
    platform::ForgetFolderCache();
    return path;
  }
};

TEST_F(ParticleSystemTest, AnEmitterIsMadeStartedAndHandsOutExplicitParticlesUntilItsPoolIsUsedUp) {
  Ref<TGameObject> parent = New<TGameObject>();
  Ref<TParticleSystemEmitter> e = CreateParticleSystemEmitter(3, parent);
  EXPECT_EQ(e->Parent, parent.Get());
  EXPECT_EQ(e->isStarted, 1);
  // The whole pool is made at creation, before any particle is asked for.
  ASSERT_EQ(e->Package->MadeCount(), 3);
  EXPECT_TRUE(Cast<TSysParticle>(RefTo(e->Package->Made(0))));
  EXPECT_EQ(e->GetType(), 12);
  EXPECT_EQ(e->GetClassString(), u"ParticleSystem");
  EXPECT_TRUE(Cast<TParticleSystemEmitter>(CreateGameObjectByType(12, u"")));

  e->Images = {ParticleImage(2), ParticleImage(5)};
  TSysParticleParams v;
  // An index into the emitter's own Images, not into the shipped table: index 1 of {2, 5} picks
  // ParticleImage(5).
  v.image = 1;
  v.x1 = 5;
  v.my2 = -7;
  v.b2 = 9;
  v.sy2 = 3;
  v.rot2 = 90;
  v.blend = 4;
  v.delay = 40;
  v.life = 700;
  v.isUsingBothPoints = 0;
  v.isColorSin = 0;
  v.isLocked = 1;
  TSysParticle* p = EmitSysParticle(e, v);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Img.Get(), ParticleImage(5).Get());
  EXPECT_EQ(p->x1, 5);
  EXPECT_EQ(p->my2, -7);
  EXPECT_EQ(p->b2, 9);
  EXPECT_EQ(p->sy2, 3);
  EXPECT_EQ(p->rot2, 90);
  // The blend mode decides which list of the package holds the particle: 4 goes to LightPart here,
  // and 3 goes to AlphaPart further down.
  EXPECT_EQ(p->HoldingList(), &e->Package->LightPart);
  EXPECT_EQ(p->DelayTime, 40);
  EXPECT_EQ(p->LifeTime, 700);
  EXPECT_EQ(p->isUsingBothPoints, 0);
  EXPECT_EQ(p->isColorSin, 0);
  EXPECT_EQ(p->isLocked, 1);
  EXPECT_EQ(e->GetCounter(), 1);
  EXPECT_NE(EmitSysParticle(e, v), nullptr);
  EXPECT_NE(EmitSysParticle(e, v), nullptr);
  // One particle above and two more here make three, so the fourth request gets null. A caller
  // must be ready for null, and a null emitter gives the same answer.
  EXPECT_EQ(EmitSysParticle(e, v), nullptr) << "a pool of three";
  EXPECT_EQ(EmitSysParticle(nullptr, v), nullptr);
  e->ClearParticles();
  EXPECT_EQ(e->GetCounter(), 0);

  // Curves given, everything else as the pool's reset left it.
  Ref<TTrack> track = CreateTrack(0, 0, 10, 10);
  TSysParticle* tg = SpawnSysParticleTG(e, track, nullptr, nullptr, 3, 60, 200, 1);
  ASSERT_NE(tg, nullptr);
  EXPECT_EQ(tg->Track.Get(), track.Get());
  EXPECT_EQ(tg->Blend, 3);
  EXPECT_EQ(tg->HoldingList(), &e->Package->AlphaPart);
  EXPECT_EQ(tg->DelayTime, 60);
  EXPECT_EQ(tg->LifeTime, 200);
  EXPECT_EQ(tg->Alpha, 1);
  e->Free();
  parent->Free();
}

TEST_F(ParticleSystemTest, AParameterFileGivesParticlesValuesInItsRanges) {
  // A value is a pair "minimum, maximum", and an equal pair such as 500, 500 pins it. Images is a
  // list of indexes to choose from. Green2 has just one number, so its range runs between 9 and 0.
  const String path = Settings(
      "Images = \"3 7\"\n"
      "Track = \"0,0|100,0,0,0,0,0,0,0,1,0,0,\"\n"
      "LifeTime = 500, 500\nDelayTime = 0, 100\n"
      "ModX = 10, 20\nModY = 0, 5\n"
      "x1 = -4, 4\nmy2 = 30, 30\n"
      "Red1 = 200, 250\nGreen2 = 9\n"
      "Alpha1 = 0.25, 0.5\nScaleX2 = 2, 2\nRotation2 = -90, 90\n"
      "isAlphaSin = FALSE\nisColorSin = 0\nisUsingBothPoints = -1\n");
  Ref<TSysParticleSettings> s = LoadSysParticleSettings(path);
  EXPECT_EQ(s->TheUrl, path);
  Ref<TParticleSystemEmitter> e = CreateParticleSystemEmitter(200, nullptr);
  std::set<const TAppImage*> images;
  // A fixed seed makes the 200 draws repeat from run to run, so the check that both pictures turn
  // up cannot fail by chance.
  platform::SeedRnd(7);
  for (int i = 0; i < 200; ++i) {
    TSysParticle* p = SpawnSysParticle(e, *s, nullptr, 1);
    ASSERT_NE(p, nullptr);
    images.insert(p->Img.Get());
    ASSERT_TRUE(p->Track);
    EXPECT_EQ(p->isLocked, 1);
    // Neither the file nor the call names a blend mode, so 3 is what a spawned particle gets by
    // itself.
    EXPECT_EQ(p->Blend, 3);
    EXPECT_EQ(p->LifeTime, 500);
    EXPECT_GE(p->DelayTime, 0);
    EXPECT_LE(p->DelayTime, 100);
    EXPECT_GE(p->StartX, 10);
    EXPECT_LE(p->StartX, 20);
    EXPECT_GE(p->StartY, 0);
    EXPECT_LE(p->StartY, 5);
    EXPECT_GE(p->x1, -4);
    EXPECT_LE(p->x1, 4);
    // Going to int and back changes a value with a fraction, so equality shows that positions are
    // drawn as whole numbers. Alpha1 cannot be, as its range lies between 0.25 and 0.5.
    EXPECT_EQ(p->x1, static_cast<float>(static_cast<int>(p->x1))) << "whole numbers";
    EXPECT_EQ(p->my2, 30);
    EXPECT_GE(p->r1, 200);
    EXPECT_LE(p->r1, 250);
    EXPECT_GE(p->g2, 0) << "a missing maximum reads 0";
    EXPECT_LE(p->g2, 9);
    EXPECT_GE(p->a1, 0.25f);
    EXPECT_LE(p->a1, 0.5f);
    EXPECT_EQ(p->sx2, 2);
    EXPECT_GE(p->rot2, -90);
    EXPECT_LE(p->rot2, 90);
    EXPECT_EQ(p->y1, 0) << "a missing range reads 0, 0";
    EXPECT_EQ(p->isAlphaSin, 0);
    EXPECT_EQ(p->isColorSin, 0);
    EXPECT_EQ(p->isUsingBothPoints, -1);
    EXPECT_EQ(p->isRouteSin, 1) << "a missing flag keeps its value";
    EXPECT_EQ(p->isAlphaBack, 1);
  }
  EXPECT_EQ(images, (std::set<const TAppImage*>{ParticleImage(3).Get(), ParticleImage(7).Get()}));

  // A given picture wins; without image indexes the particle keeps none.
  e->ClearParticles();
  // The loop used up all 200 particles, so this spawn depends on the ClearParticles before it.
  // Picture 1 is not in the file's "3 7", so it can come from the argument alone.
  EXPECT_EQ(SpawnSysParticle(e, *s, ParticleImage(1), 0)->Img.Get(), ParticleImage(1).Get());
  Settings("LifeTime = 300, 300\n");
  // Reload reads the same path into the same object, so what the new file leaves out shows which
  // settings are replaced and which survive.
  s->Reload();
  e->ClearParticles();
  // Pooled particles may still hold a picture from the spawns above. Clearing them makes the null
  // check below a statement about this spawn alone.
  for (int i = 0; i < e->Package->MadeCount(); ++i) e->Package->Made(i)->Img = nullptr;
  TSysParticle* plain = SpawnSysParticle(e, *s, nullptr, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Img, nullptr);
  EXPECT_EQ(plain->Track, nullptr) << "the list is replaced by the entries found";
  EXPECT_EQ(plain->LifeTime, 300);
  EXPECT_EQ(plain->isAlphaSin, 0) << "flags are only read when present";
  e->Free();
}

// Without a picture for a particle, an emitter draws a single pixel where the particle stands.
TEST_F(ParticleSystemTest, AnEmitterWithoutImagesOrAnIndexPastThemDrawsTheOnePixelFallback) {
  Ref<TParticleSystemEmitter> e = CreateParticleSystemEmitter(4, nullptr);
  TSysParticleParams v;
  // Start and end are the same point and the path is straight, so the particle stays at 30, 40
  // however far its life has run.
  v.x1 = v.x2 = 30;
  v.y1 = v.y2 = 40;
  v.isUsingBothPoints = -1;
  v.life = 1000;
  v.image = 0;  // no images at all
  ASSERT_NE(EmitSysParticle(e, v), nullptr);
  e->Images = {ParticleImage(4)};
  v.image = 1;  // past the emitter's one image
  // The picture is chosen when the particle is emitted. The first particle keeps its pixel
  // although the emitter has an image by the time it draws, which gives two pixels and one
  // picture.
  ASSERT_NE(EmitSysParticle(e, v), nullptr);
  v.image = 0;
  ASSERT_NE(EmitSysParticle(e, v), nullptr);
  platform::DrawRecorder rec;
  Frame();
  e->Draw();
  int pixels = 0, pictures = 0;
  for (const platform::DrawCall& c : rec.Calls()) {
    if (c.op == platform::DrawOp::Rect) {
      ++pixels;
      EXPECT_EQ(c.args, (std::vector<float>{30, 40, 1, 1}));
    }
    // The comparison adds 1 for a picture and 0 for other calls.
    pictures += c.op == platform::DrawOp::Image;
  }
  EXPECT_EQ(pixels, 2);
  EXPECT_EQ(pictures, 1);
  e->Free();
}

// The shipped particle pictures, in the table's order, and the sparkle's parameter file.
TEST_F(ParticleSystemTest, TheShippedTableHoldsTheFourPicturesAndTheSparkleSettingsUseTheSparkle) {
  AppDataFolder = platform::FromUtf8(testsupport::DataFolder() + "/App/");
  LoadParticleImages();
  ASSERT_EQ(ParticleImages().size(), 4u);
  const char16_t* names[] = {u"Dot.png", u"Ring.png", u"Star.png", u"Sparkle.png"};
  for (int i = 0; i < 4; ++i) {
    const Ref<TAppImage> image = ParticleImage(i);
    ASSERT_TRUE(image) << i;
    // Url holds more than the bare file name, so the name is searched for inside it, with both
    // sides in lower case.
    EXPECT_NE(platform::ToLower(image->Url).find(platform::ToLower(names[i])), String::npos) << i;
    EXPECT_EQ(image->GetWidth(), 32);
    EXPECT_EQ(image->GetHandleX(), 16) << "centred";
  }
  Ref<TSysParticleSettings> s = LoadSysParticleSettings(AppDataFolder + u"Particles/Sparkle.BlockFile");
  Ref<TParticleSystemEmitter> e = CreateParticleSystemEmitter(20, nullptr);
  for (int i = 0; i < 20; ++i) {
    // Twenty spawns from a pool of twenty: the last one still gets a particle, and each is checked
    // against the ranges of the shipped file.
    TSysParticle* p = SpawnSysParticle(e, *s, nullptr, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Img.Get(), ParticleImage(3).Get());
    EXPECT_GE(p->LifeTime, 600);
    EXPECT_LE(p->LifeTime, 1000);
    EXPECT_EQ(p->a1, 0);
    EXPECT_GE(p->a2, 0.75f);
    EXPECT_EQ(p->isUsingBothPoints, 0);
    EXPECT_EQ(p->isAlphaSin, 0);
  }
  e->Free();
}

}  // namespace
