// Emitters on a replaced clock: how many particles steady rates and bursts give, the pre-warm,
// directions, positions relative to a lock object, a used-up pool, copies, and a screen file with
// emitters that loads, runs and saves back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Factory.h"
#include "platform/DrawRecorder.h"
#include "platform/Random.h"
#include "tests/engine/presentation/particles/ParticleFixture.h"

namespace {

using particletest::ParticleFixture;

// Emitters are driven by hand here: a test sets the fields, lets Start or the first Update fill
// the pool, then pairs Frame, which moves the clock, with Update, which emits what has come due.
// Results are read from GetCounter or by walking the package's lists. The fields come first
// because the pool's size and the pre-warm take effect at the start. The screen tests take the
// same emitters through loading, drawing and saving.
class EmitterTest : public ParticleFixture {
protected:
  // A started standard emitter of counter particles that only emits steadily.
  Ref<TStandardEmitter> Standard(int rate, int counter = 2000) {
    Ref<TStandardEmitter> e = New<TStandardEmitter>();
    // Counter is the size of the pool, which stays empty until the emitter starts, so a caller can
    // still change fields after this returns.
    e->Counter = counter;
    e->EmitPerSecond = rate;
    // With the pre-warm on, particles made at the start would add to the counts the tests expect.
    e->isEmitingFromStart = 0;
    return e;
  }
};

TEST_F(EmitterTest, SteadyRatesEmitAsTheTableSays) {
  struct Row {
    int rate;
    int stepMs;   // clock between updates
    int updates;  // the first one at once
    int emitted;
  };
  // The rows follow one rule: an emission is due once more than 1000 / rate ms have passed since
  // the last. It makes 16 minus that interval particles, truncated and at least one. At rate 100
  // the interval is 10 ms, so each makes 6, and three updates 20 ms apart give 18.
  const Row rows[] = {
      {0, 20, 10, 0},     // does nothing, not even start
      {20, 20, 1, 1},     // every 50 ms: one particle
      {20, 20, 3, 1},     // 20 and 40 ms after: not yet
      {20, 20, 4, 2},     // 60 ms after: the next
      {20, 50, 3, 2},     // exactly 50 ms later is not later than due
      {20, 51, 3, 3},
      {62, 20, 2, 2},     // 16.1 ms: still one per emission
      {63, 20, 2, 2},     // 15.9 ms: 16 - 15.9 truncates to 0, so at least one
      {100, 20, 3, 18},   // 10 ms: six at a time, each update
      {100, 5, 4, 12},    // at 0 and 15 ms, not at 5 or 10
      {1000, 20, 2, 30},  // 1 ms: fifteen at a time
      {10000, 20, 1, 15},
  };
  for (const Row& r : rows) {
    Ref<TStandardEmitter> e = Standard(r.rate);
    for (int i = 0; i < r.updates; ++i) {
      if (i) Frame(r.stepMs);
      e->Update();
    }
    EXPECT_EQ(e->GetCounter(), r.emitted) << "rate " << r.rate << ", " << r.updates << " updates " << r.stepMs
                                          << " ms apart";
    EXPECT_EQ(e->isStarted, r.rate ? 1 : 0);
    // A rate of 0 keeps the emitter from starting, so its pool is not filled.
    EXPECT_EQ(e->Package->MadeCount(), r.rate ? 2000 : 0);
    e->Free();
  }
}

TEST_F(EmitterTest, AUsedUpPoolEmitsNothingMoreAndTheEmitterGoesOn) {
  Ref<TStandardEmitter> e = Standard(1000, 20);
  e->Update();
  EXPECT_EQ(e->GetCounter(), 15);
  Frame();
  e->Update();
  EXPECT_EQ(e->GetCounter(), 20);
  EXPECT_EQ(e->EmitParticle(0), nullptr);
  // All 20 go back to the free list, and the next due update makes its full 15 again, so running
  // dry has not stopped the emitter.
  e->ClearParticles();
  Frame();
  e->Update();
  EXPECT_EQ(e->GetCounter(), 15);
  e->Free();
}

TEST_F(EmitterTest, ABurstSpreadsItsDelaysOverTheBurstingTimeAndWaitsForTheNext) {
  Ref<TStandardEmitter> e = Standard(4);
  e->isBursting = 1;
  e->BurstTime = {1000, 1000};
  e->BurstWaitTime = {500, 500};
  e->Update();
  std::vector<int> delays;
  e->Package->AlphaPart.Walk([&](TParticle* p) { delays.push_back(p->DelayTime); });
  // 1000 ms over 4 particles is a step of 250, and the longest delay is given first: 750, 500,
  // 250, 0.
  EXPECT_EQ(delays, (std::vector<int>{750, 500, 250, 0}));
  EXPECT_EQ(e->CurrBurstingTime, 1000);
  Frame(499);
  e->Update();
  EXPECT_EQ(e->GetCounter(), 4);
  // The wait runs from the start of the burst, not from the end of its 1000 ms, and a burst comes
  // on the exact millisecond, where a steady emission has to be later than due.
  Frame(1);
  e->Update();
  EXPECT_EQ(e->GetCounter(), 8) << "due 500 ms after the last burst";
  e->Free();
}

TEST_F(EmitterTest, APreWarmFillsTheSceneWithParticlesOfEveryAge) {
  struct Row {
    int lifeMax, rate, made;
  };
  // The counts fit the rate times the whole seconds of life, with at least one second: 2500 ms at
  // 10 gives 2 x 10, and 750 ms at 20 gives 1 x 20.
  for (const Row& r : {Row{750, 20, 20}, Row{2500, 10, 20}, Row{750, 0, 0}}) {
    Ref<TStandardEmitter> e = Standard(r.rate);
    e->isEmitingFromStart = 1;
    e->LifeTimeMax = r.lifeMax;
    e->EmitForceStart = e->EmitForceEnd = 1;
    e->EmitRotationWide = 0;
    e->EmitRotation = 0;  // to the right, one unit a frame
    // Start alone leaves only the pre-warm's particles; an Update would add a steady emission.
    e->Start();
    ASSERT_EQ(e->GetCounter(), r.made) << r.lifeMax << " ms at " << r.rate;
    std::set<float> ages;
    e->Package->AlphaPart.Walk([&](TParticle* p) {
      ages.insert(p->LifePer);
      // Moved as far as it would have come by then: trunc(life x progress x 60) + 1 frames.
      const int frames = static_cast<int>(static_cast<float>(r.lifeMax) / 1000.0f * p->LifePer * 60.0f) + 1;
      // With a life of 750 ms and a progress of 0.5 this is 0.75 x 0.5 x 60 = 22.5, cut to 22,
      // plus 1: x is 23.
      EXPECT_NEAR(p->x, static_cast<float>(frames), 1e-3f);
    });
    EXPECT_EQ(ages.size(), static_cast<size_t>(r.made)) << "random ages";
    e->Free();
  }
}

// The direction of a particle's start speed, degrees.
float Direction(const TParticle* p) {
  const auto* s = static_cast<const TStandardParticle*>(p);
  return std::atan2(s->vy, s->vx) * 180.0f / std::numbers::pi_v<float>;
}

TEST_F(EmitterTest, ByDefaultParticlesGoUpwardAndATurnedEmitterTurnsThem) {
  for (const float turn : {0.0f, 90.0f}) {
    Ref<TStandardEmitter> e = Standard(20, 300);
    // A force of 0 would leave no speed, and atan2(0, 0) reads as 0 degrees, outside the range
    // checked for the unturned emitter.
    e->EmitForceStart = 0.5f;
    e->Rotation = turn;
    e->Start();
    for (int i = 0; i < 300; ++i) ASSERT_NE(e->EmitParticle(0), nullptr);
    float lo = 1000, hi = -1000;
    e->Package->AlphaPart.Walk([&](TParticle* p) {
      lo = std::min(lo, Direction(p));
      hi = std::max(hi, Direction(p));
    });
    // The default direction of -90 is up, since y grows downward, and a spread of 32 reaches 16 to
    // each side: -106 to -74, or -16 to 16 after a turn of 90.
    EXPECT_GE(lo, -106 + turn - 1e-3f);
    EXPECT_LE(hi, -74 + turn + 1e-3f);
    EXPECT_LT(lo, -102 + turn) << "the spread is used";
    EXPECT_GT(hi, -78 + turn);
    e->Free();
  }
}

TEST_F(EmitterTest, ParticlesOfALockedEmitterStandRelativeToTheLockObjectAndMoveWithIt) {
  Ref<TGameObject> lock = New<TGameObject>();
  lock->x = 100;
  lock->y = 50;
  Ref<TStandardEmitter> e = Standard(20, 10);
  // Without speed the particle stays where it was emitted, so its position shows the offset alone.
  e->EmitForceEnd = 0;
  e->x = 130.7f;
  e->y = 60;
  e->SetLockObject(lock);
  e->Update();
  ASSERT_EQ(e->GetCounter(), 1);
  TParticle* p = e->Package->AlphaPart.First();
  // 130.7 - 100 is 30.7, and the fraction is dropped.
  EXPECT_EQ(p->x, 30);
  EXPECT_EQ(p->y, 10);
  EXPECT_EQ(p->isLocked, 1);
  EXPECT_EQ(e->Package->LockObject.Get(), lock.Get());
  // Only the lock object moves; the stored offset of 30 and 10 is added at drawing, giving 230 and
  // 60.
  lock->x = 200;
  platform::DrawRecorder rec;
  e->Draw();
  ASSERT_EQ(rec.Calls().size(), 1u);
  EXPECT_EQ(rec.Calls()[0].op, platform::DrawOp::Rect) << "no images: the single pixel";
  EXPECT_EQ(rec.Calls()[0].args[0], 230);
  EXPECT_EQ(rec.Calls()[0].args[1], 60);
  e->Free();
  lock->Free();
}

TEST_F(EmitterTest, RoutedParticlesFollowARouteFromTheirStartPointAndNoRouteEmitsNothing) {
  Ref<TRoutedEmitter> e = New<TRoutedEmitter>();
  e->Counter = 5;
  e->EmitPerSecond = 20;
  e->isEmitingFromStart = 0;
  e->x = 40;
  e->y = 10;
  // The route is relative to the start point: halfway along it lies 30, so at a LifePer of 0.5
  // UpdateMove gives x = 40 + 30 = 70.
  e->Routes = {CreateTrack(0, 0, 60, 0)};
  e->Update();
  ASSERT_EQ(e->GetCounter(), 1);
  auto* p = static_cast<TRoutedParticle*>(e->Package->AlphaPart.First());
  EXPECT_EQ(p->StartX, 40);
  EXPECT_EQ(p->StartY, 10);
  p->LifePer = 0.5f;
  p->UpdateMove();
  EXPECT_NEAR(p->x, 70, 1e-3f);
  e->Routes.clear();
  EXPECT_EQ(e->EmitParticle(0), nullptr);
  // The count is unchanged, so no particle is taken from the pool and left without a route.
  EXPECT_EQ(e->GetCounter(), 1);
  e->Free();
}

TEST_F(EmitterTest, ACopyHasTheRateLifeShapeCurvesAndItsOwnPool) {
  Ref<TStandardEmitter> e = Standard(30, 7);
  e->LifeTimeMin = 100;
  e->Blend = 4;
  e->Gravity = 2;
  e->EmittShape = EmittShapeFromString(u"1|20|10");
  e->Images = {ParticleImage(1)};
  e->AddTransform(CreateTransform(0, 90, 1, 2, 1, 2));
  e->Start();
  Ref<TStandardEmitter> c = Cast<TStandardEmitter>(e->Copy());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->EmitPerSecond, 30);
  EXPECT_EQ(c->Counter, 7);
  EXPECT_EQ(c->LifeTimeMin, 100);
  EXPECT_EQ(c->Blend, 4);
  EXPECT_EQ(c->Gravity, 2);
  EXPECT_TRUE(Cast<TEmittShapeCircle>(c->EmittShape));
  // The copy needs its own shape and transforms, or a change to one emitter would show in the
  // other; the images may be the same ones.
  EXPECT_NE(c->EmittShape.Get(), e->EmittShape.Get());
  ASSERT_EQ(c->Transforms.size(), 1u);
  EXPECT_NE(c->Transforms[0].Get(), e->Transforms[0].Get());
  EXPECT_EQ(c->Images, e->Images);
  EXPECT_NE(c->Package.Get(), e->Package.Get());
  e->Free();
  c->Free();
}

// ---- Screen files

class EmitterScreen : public EmitterTest {};

TEST_F(EmitterScreen, AScreenFileWithEmittersLoadsRunsAndSavesBackUnchanged) {
  // The text is in the exact form the writer uses, field order and decimals included, because the
  // saved file is compared with it byte for byte.
  const std::string file =
      "Data{\n\tType = 0\n\tFlags = \"1 0 0 0 1 0\"\n}\n"
      "Object{\n\tType = 0, \"TGameObject\"\n\tBase = \"Board\", 3\n\tState = \"100,50\"\n}\n"
      "Object{\n\tType = 10, \"TStandardEmitter\"\n\tBase = \"Sparks\", 4\n\tBlend = 4\n\tState = \"130,60\"\n"
      "\tCounter = 50\n\tLockedObject = 3\n\tImages = \"2 5\"\n\tShape = \"1|10.0000000|5.00000000\"\n"
      "\tisBursting = 0\n\tisEmitingFromStart = 1\n\tEmitPerSecond = 20\n\tLifeTIme = 500, 1000\n"
      "\tBurstWaitTime = 0, 0\n\tBurstTime = 0, 0\n\tCurrBurstTime = 0\n\tCurrBurstingTime = 0\n"
      "\tGradient = \"255,255,255,1,0,0#255,255,255,0,1,0\"\n"
      "\tEmission = -90.0000000, 32.0000000, 0.00000000, 1.00000000\n"
      "\tGravity = 1.00000000, 90.0000000\n"
      "\tAcceleration = 0.00000000, 0.00000000, 45.0000000, 64.0000000\n}\n"
      "Object{\n\tType = 11, \"TRoutedEmitter\"\n\tBase = \"Trail\", 5\n"
      "\tCounter = 10\n\tShape = \"0|0.00000000|0.00000000\"\n"
      "\tBlend = 3\n\tisBursting = 1\n\tisEmitingFromStart = 0\n\tEmitPerSecond = 3\n\tLifeTIme = 500, 750\n"
      "\tBurstWaitTime = 100, 200\n\tBurstTime = 0, 300\n\tCurrBurstTime = 0\n\tCurrBurstingTime = 0\n"
      "\tTrack = \"0,0|0,-200,0,0,0,0,0,0,1,0,0,\"\n}\n"
      "Object{\n\tType = 12, \"TParticleSystemEmitter\"\n\tBase = \"Particles\", 6\n"
      "\tCounter = 64\n\tImages = \"0\"\n\tShape = \"0|0.00000000|0.00000000\"\n}\n\n";
  Ref<TAppScreen> s = New<TAppScreen>();
  s->Name = u"Effects";
  ASSERT_TRUE(platform::CreateDir(s->GetUrl(), true));
  const String path = s->GetUrl() + u"Effects.AppScreen";
  ASSERT_TRUE(platform::WriteFileAtomic(path, file));
  // The file was written outside the folder cache, so the cache is dropped before Setup looks for
  // it.
  platform::ForgetFolderCache();
  s->Setup();
  s->Start();
  Ref<TStandardEmitter> sparks = Cast<TStandardEmitter>(s->FindGameObject(u"Sparks"));
  Ref<TRoutedEmitter> trail = Cast<TRoutedEmitter>(s->FindGameObject(u"Trail"));
  Ref<TParticleSystemEmitter> particles = Cast<TParticleSystemEmitter>(s->FindGameObject(u"Particles"));
  ASSERT_TRUE(sparks);
  ASSERT_TRUE(trail);
  ASSERT_TRUE(particles);
  EXPECT_EQ(sparks->LockedObject.Get(), s->FindGameObject(u"Board").Get());
  EXPECT_EQ(sparks->Images, (std::vector<Ref<TAppImage>>{ParticleImage(2), ParticleImage(5)}));
  EXPECT_EQ(sparks->LifeTimeMax, 1000);
  ASSERT_EQ(sparks->Gradients.size(), 1u);
  EXPECT_EQ(sparks->GravityAngle, 90);
  ASSERT_EQ(trail->Routes.size(), 1u);
  EXPECT_EQ(trail->BurstTime, (std::vector<int>{0, 300}));
  EXPECT_EQ(particles->Package->MadeCount(), 64);
  // Started with the screen: the pre-warm made a second's particles.
  EXPECT_EQ(sparks->GetCounter(), 20);

  platform::DrawRecorder rec;
  // Twenty frames are 400 ms, less than the routed particles' shortest life of 500 ms, so those of
  // the first burst still count afterwards.
  for (int i = 0; i < 20; ++i) {
    Frame();
    s->Update();
    s->Draw();
  }
  EXPECT_GT(sparks->GetCounter(), 0);
  EXPECT_GE(trail->GetCounter(), 6) << "a burst of three at once, then every 100 to 200 ms";
  EXPECT_EQ(trail->GetCounter() % 3, 0);
  TSysParticleParams v;
  v.life = 100;
  EXPECT_NE(EmitSysParticle(particles, v), nullptr);
  bool light = false;
  for (const platform::DrawCall& c : rec.Calls()) light = light || c.state.blend == 4;
  EXPECT_TRUE(light) << "the sparks are drawn light";

  // With the original gone, the bytes read below can only come from SaveScreen.
  ASSERT_TRUE(platform::DeleteFile(path));
  s->FileUrl = path;
  s->SaveScreen(0);
  std::string saved;
  ASSERT_TRUE(platform::ReadFileBytes(path, saved));
  // What moved is the routed emitter's burst clock.
  std::string expected = file;
  // The two clock lines also stand in the Sparks block, where Gradient follows; Track makes the
  // search find those of the routed emitter.
  const std::string due = "\tCurrBurstTime = 0\n\tCurrBurstingTime = 0\n\tTrack";
  ASSERT_NE(expected.find(due), std::string::npos);
  expected.replace(expected.find(due), due.size(),
                   "\tCurrBurstTime = " + std::to_string(trail->CurrBurstTime) + "\n\tCurrBurstingTime = " +
                       std::to_string(trail->CurrBurstingTime) + "\n\tTrack");
  EXPECT_EQ(saved, expected);
  s->Free();
}

TEST_F(EmitterScreen, MissingLockObjectsImagesAndShapesLoadAsNothing) {
  Ref<TAppScreen> s = New<TAppScreen>();
  Ref<TBlockFile> block = ParseBlockText(
      u"Type = 10\nLockedObject = 0\nImages = \"1 99 x\"\nShape = \"garbage\"\nLifeTime = 10, 20\n", u"Object");
  Ref<TStandardEmitter> e = New<TStandardEmitter>();
  // A lock object's number refers to an object of a screen, so one is set for the load and cleared
  // straight after, before it is freed.
  SetScreenBeingLoaded(s.Get());
  e->Load(block);
  SetScreenBeingLoaded(nullptr);
  EXPECT_EQ(e->LockedObject, nullptr);
  EXPECT_EQ(e->LockedObjectId, 0);
  // 99 is past the table and skipped; a word that is no number reads as 0.
  EXPECT_EQ(e->Images, (std::vector<Ref<TAppImage>>{ParticleImage(1), ParticleImage(0)}));
  // Text that is no shape still gives a shape object, with a width of 0, not a null one.
  ASSERT_TRUE(e->EmittShape);
  EXPECT_EQ(e->EmittShape->Width, 0);
  EXPECT_EQ(e->LifeTimeMin, 10);
  EXPECT_EQ(e->LifeTimeMax, 20);
  e->Free();
  s->Free();
}

}  // namespace
