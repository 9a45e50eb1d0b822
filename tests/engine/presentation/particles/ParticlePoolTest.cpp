// The particle pool: free and live lists under random emit, blend change and free sequences, the
// life and delay clock, hand-out order, the draw order by blend, locked particles and the image
// table.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/presentation/particles/Particle.h"
#include "platform/DrawRecorder.h"
#include "platform/Random.h"
#include "support/TempDir.h"

namespace {

// The engine's sine and cosine tables are filled by its load-time start-up; run it in a temporary
// working folder, without a process snapshot.
void FillEngineTables() {
  testsupport::TempDir dir;
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  SetProcessSnapshotFunction([](std::vector<platform::ProcessEntry>&) { return false; });
  InitEngineGlobals();
  SetProcessSnapshotFunction({});
  std::filesystem::current_path(old);
}

bool WarnedWith(const char16_t* piece) {
  for (const ReportLine& r : RecentReports())
    if (r.text.find(piece) != String::npos) return true;
  return false;
}

class ParticlePoolTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(FrameFactor(), 1.0f);
    ClearRecentReports();
    pool_ = New<TParticlePackage>();
  }
  void TearDown() override { pool_->Free(); }
  Ref<TParticlePackage> pool_;
};

// Every particle made sits in exactly one of the three lists.
void ExpectWhole(const TParticlePackage& pool) {
  int free = 0, alpha = 0, light = 0;
  for (int i = 0; i < pool.MadeCount(); ++i) {
    const TParticleList* held = pool.Made(i)->HoldingList();
    ASSERT_NE(held, nullptr) << "particle " << i << " lost";
    free += held == &pool.EmptyPart;
    alpha += held == &pool.AlphaPart;
    light += held == &pool.LightPart;
  }
  EXPECT_EQ(free, pool.EmptyPart.Count());
  EXPECT_EQ(alpha, pool.AlphaPart.Count());
  EXPECT_EQ(light, pool.LightPart.Count());
  EXPECT_EQ(free + alpha + light, pool.MadeCount());
}

TEST_F(ParticlePoolTest, RandomEmitBlendChangeAndFreeNeverHandOutALiveParticleNorLoseOne) {
  for (int seed = 1; seed <= 20; ++seed) {
    platform::SeedRnd(seed);
    Ref<TParticlePackage> pool = New<TParticlePackage>();
    pool->Init(16, New<TStandardParticle>(), nullptr);
    std::set<TParticle*> live;
    for (int step = 0; step < 400; ++step) {
      const int op = platform::Rand(0, 5);
      if (op <= 1) {
        const int blend = platform::Rand(0, 9) == 0 ? 5 : platform::Rand(3, 4);
        TParticle* p = pool->GetEmptyParticle(blend);
        if (p) {
          EXPECT_TRUE(live.insert(p).second) << "a live particle was handed out";
          p->Blend = blend;
          p->LifeTime = platform::Rand(0, 100);
        } else {
          EXPECT_TRUE(blend == 5 || pool->EmptyPart.IsEmpty());
        }
      } else if (op == 2 && !live.empty()) {
        // The blend changes while the particle is live.
        TParticle* p = *std::next(live.begin(), platform::Rand(0, static_cast<int>(live.size()) - 1));
        p->Blend = p->Blend == 3 ? 4 : 3;
      } else if (op == 3 && pool->MadeCount() > 0) {
        // Any particle, live or already free, is freed.
        TParticle* p = pool->Made(platform::Rand(0, pool->MadeCount() - 1));
        p->Destroy();
        live.erase(p);
      } else if (op == 4) {
        pool->Draw();  // particles at the end of their life free themselves during the walk
        for (auto it = live.begin(); it != live.end();)
          it = (*it)->HoldingList() == &pool->EmptyPart ? live.erase(it) : std::next(it);
      } else {
        pool->ClearParticles();
        live.clear();
      }
      ExpectWhole(*pool);
      EXPECT_EQ(pool->Count(), static_cast<int>(live.size()));
    }
    pool->Free();
  }
}

TEST_F(ParticlePoolTest, ALifeOfASecondEndsAfterSixtyUpdatesAndTheParticleIsFreedOnTheNext) {
  pool_->Init(1, New<TParticle>(), nullptr);
  TParticle* p = pool_->GetEmptyParticle(3);
  ASSERT_NE(p, nullptr);
  p->LifeTime = 1000;
  int updates = 0;
  while (p->LifePer < 1.0f && updates < 100) {
    EXPECT_EQ(p->Update(), 1);
    ++updates;
  }
  EXPECT_NEAR(updates, 60, 1);
  EXPECT_EQ(pool_->Count(), 1);
  p->Update();
  EXPECT_EQ(pool_->Count(), 0);
  EXPECT_EQ(pool_->EmptyPart.Count(), 1);
}

TEST_F(ParticlePoolTest, ADelayedParticleIsNotDrawnUntilItsDelayHasRun) {
  pool_->Init(1, New<TParticle>(), nullptr);
  TParticle* p = pool_->GetEmptyParticle(3);
  p->DelayTime = 500;
  p->LifeTime = 10000;
  platform::DrawRecorder rec;
  int hidden = 0;
  for (int i = 0; i < 40 && rec.Calls().empty(); ++i) {
    pool_->Draw();
    if (rec.Calls().empty()) ++hidden;
  }
  EXPECT_NEAR(hidden, 31, 1);
  EXPECT_EQ(p->DelayTime, 0);
}

TEST_F(ParticlePoolTest, AnExhaustedPoolGivesNullAndHandsOutFreedParticlesOldestFirst) {
  pool_->Init(3, New<TParticle>(), nullptr);
  TParticle* a = pool_->GetEmptyParticle(3);
  TParticle* b = pool_->GetEmptyParticle(4);
  TParticle* c = pool_->GetEmptyParticle(3);
  b->Blend = 4;
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(pool_->GetEmptyParticle(3), nullptr);
  c->Destroy();
  a->Destroy();
  a->Destroy();  // a second free changes nothing
  EXPECT_EQ(pool_->EmptyPart.Count(), 2);
  EXPECT_EQ(pool_->GetEmptyParticle(4), c);
  EXPECT_EQ(pool_->GetEmptyParticle(3), a);
  EXPECT_EQ(pool_->GetEmptyParticle(3), nullptr);
}

TEST_F(ParticlePoolTest, AParticleWhoseBlendChangedIsFreedFromTheListThatHoldsIt) {
  pool_->Init(2, New<TParticle>(), nullptr);
  TParticle* p = pool_->GetEmptyParticle(3);
  p->Blend = 4;
  p->Destroy();
  EXPECT_EQ(pool_->AlphaPart.Count(), 0);
  EXPECT_EQ(pool_->LightPart.Count(), 0);
  EXPECT_EQ(pool_->EmptyPart.Count(), 2);
  ExpectWhole(*pool_);
}

TEST_F(ParticlePoolTest, ABlendOtherThanAlphaOrLightIsRefusedWithAWarning) {
  pool_->Init(2, New<TParticle>(), nullptr);
  EXPECT_EQ(pool_->GetEmptyParticle(1), nullptr);
  EXPECT_TRUE(WarnedWith(u"Particle blend 1"));
  EXPECT_EQ(pool_->EmptyPart.Count(), 2);
  TParticle* p = pool_->GetEmptyParticle(3);
  p->Blend = 0;
  ClearRecentReports();
  pool_->AddParticle(p);
  EXPECT_TRUE(WarnedWith(u"Particle blend 0"));
  EXPECT_EQ(p->HoldingList(), &pool_->AlphaPart);
}

TEST_F(ParticlePoolTest, AllAlphaParticlesAreDrawnBeforeAllLightOnes) {
  pool_->Init(6, New<TParticle>(), nullptr);
  for (int blend : {4, 3, 4, 3, 4, 3}) {
    TParticle* p = pool_->GetEmptyParticle(blend);
    p->Blend = blend;
    p->LifeTime = 1000;
  }
  platform::DrawRecorder rec;
  pool_->Draw();
  std::vector<int> blends;
  for (const platform::DrawCall& c : rec.Calls()) blends.push_back(c.state.blend);
  EXPECT_EQ(blends, (std::vector<int>{3, 3, 3, 4, 4, 4}));
}

TEST_F(ParticlePoolTest, ALockedParticleIsDrawnAtItsOffsetFromTheLockObject) {
  Ref<TGameObject> lock = New<TGameObject>();
  lock->x = 100;
  lock->y = 50;
  lock->Alpha = 0.5f;
  pool_->Init(2, New<TParticle>(), lock);
  pool_->Alpha = 0.25f;
  TParticle* locked = pool_->GetEmptyParticle(3);
  locked->isLocked = 1;
  locked->x = 10;
  locked->LifeTime = 1000;
  TParticle* loose = pool_->GetEmptyParticle(3);
  loose->x = 7;
  loose->y = 8;
  loose->LifeTime = 1000;
  platform::DrawRecorder rec;
  pool_->Draw();
  lock->x = 200;
  pool_->Draw();
  ASSERT_EQ(rec.Calls().size(), 4u);
  EXPECT_EQ(rec.Calls()[0].args[0], 110);
  EXPECT_EQ(rec.Calls()[0].args[1], 50);
  EXPECT_FLOAT_EQ(rec.Calls()[0].state.alpha, 0.5f);
  EXPECT_EQ(rec.Calls()[1].args[0], 7);
  EXPECT_FLOAT_EQ(rec.Calls()[1].state.alpha, 0.25f);
  EXPECT_EQ(rec.Calls()[2].args[0], 210);
}

TEST_F(ParticlePoolTest, AStandardParticleWithAForceDownwardGainsItsForceEachUpdate) {
  FillEngineTables();
  pool_->Init(1, New<TStandardParticle>(), nullptr);
  TStandardParticleSpawn s;
  s.life = 10000;
  s.force = 0.5f;
  s.forceAngle = 450;  // brought into 0..360
  TStandardParticle* p = SpawnStandardParticle(*pool_, s);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ForceAngle, 90);
  for (int i = 1; i <= 4; ++i) {
    p->Update();
    EXPECT_NEAR(p->vy, 0.5f * static_cast<float>(i), 1e-4f);
  }
}

TEST_F(ParticlePoolTest, AMissingParticlesListIsReportedAndLeavesTheTableEmpty) {
  testsupport::TempDir dir;
  const String old = AppDataFolder;
  AppDataFolder = platform::FromUtf8(dir.Path().string() + "/");
  LoadParticleImages();
  AppDataFolder = old;
  EXPECT_TRUE(ParticleImages().empty());
  EXPECT_TRUE(WarnedWith(u"ParticlesList.txt' - File not found!"));
  EXPECT_EQ(ParticleImage(0), nullptr);
  EXPECT_EQ(ParticleImage(-1), nullptr);
}

}  // namespace
