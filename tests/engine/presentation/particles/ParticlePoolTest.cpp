// The particle pool: free and live lists under random emit, blend change and free sequences, the
// life and delay clock, hand-out order, the draw order by blend, locked particles and the image
// table.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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
  // The folder object comes first so that it is destroyed last, after the working folder has been
  // put back; Windows does not remove a folder that is some process's working folder.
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
    // The counts of about 60 and 31 updates below hold only at a frame factor of 1, and this
    // fixture sets no clock of its own.
    ASSERT_EQ(FrameFactor(), 1.0f);
    ClearRecentReports();
    pool_ = New<TParticlePackage>();
  }
  void TearDown() override { pool_->Free(); }
  Ref<TParticlePackage> pool_;
};

// Every particle made sits in exactly one of the three lists.
void ExpectWhole(const TParticlePackage& pool) {
  // Counts by each particle's own list pointer, then compares with the counts the lists keep, so a
  // particle that is lost or miscounted shows.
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

// A set of live particles mirrors the pool through 400 random steps a seed, and the two are
// compared after each step. The fixed seeds make a failing run repeatable.
TEST_F(ParticlePoolTest, RandomEmitBlendChangeAndFreeNeverHandOutALiveParticleNorLoseOne) {
  for (int seed = 1; seed <= 20; ++seed) {
    platform::SeedRnd(seed);
    Ref<TParticlePackage> pool = New<TParticlePackage>();
    pool->Init(16, New<TStandardParticle>(), nullptr);
    std::set<TParticle*> live;
    for (int step = 0; step < 400; ++step) {
      const int op = platform::Rand(0, 5);
      if (op <= 1) {
        // One request in ten uses blend 5, which the pool refuses. The check on null below accepts
        // it only for that blend or an empty free list.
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
        // Only the field changes here, so Destroy has to go by the list that holds the particle,
        // not by its blend.
        p->Blend = p->Blend == 3 ? 4 : 3;
      } else if (op == 3 && pool->MadeCount() > 0) {
        // Any particle, live or already free, is freed.
        TParticle* p = pool->Made(platform::Rand(0, pool->MadeCount() - 1));
        p->Destroy();
        live.erase(p);
      } else if (op == 4) {
        pool->Draw();  // particles at the end of their life free themselves during the walk
        // The set cannot see particles that end by themselves, so it is matched to the free list
        // again; erase returns the next iterator, which keeps the loop valid.
        for (auto it = live.begin(); it != live.end();)
          it = (*it)->HoldingList() == &pool->EmptyPart ? live.erase(it) : std::next(it);
      } else {
        // A blend change drawn while nothing is live also ends up here, where clearing only
        // confirms an empty set.
        pool->ClearParticles();
        live.clear();
      }
      ExpectWhole(*pool);
      EXPECT_EQ(pool->Count(), static_cast<int>(live.size()));
    }
    pool->Free();
  }
}

// Lists under random adds, removals, takes from the front and walks whose steps move, remove and
// add particles (the walked one and others, in this list and the others) and walk a list again
// inside: each list keeps its particles in the order they were added, and a walk visits, in that
// order, every particle still there when it comes to its place, those added during the walk
// included.
TEST_F(ParticlePoolTest, ListsKeepTheirOrderAndWalksVisitWhatIsThereWhenTheyComeToIt) {
  std::vector<Ref<TParticle>> made;
  for (int i = 0; i < 48; ++i) made.push_back(New<TParticle>());
  for (int seed = 1; seed <= 30; ++seed) {
    platform::SeedRnd(seed);
    TParticleList lists[3];
    std::map<uint64_t, TParticle*> models[3];  // by the number of the add that put it there
    uint64_t adds = 0;
    const auto pick = [&] { return made[static_cast<size_t>(platform::Rand(0, 47))].Get(); };
    const auto forget = [&](TParticle* p) {
      for (auto& m : models)
        for (auto it = m.begin(); it != m.end(); ++it)
          if (it->second == p) {
            // A particle is in one model at most, and an erased iterator cannot be advanced, so
            // the search stops here.
            m.erase(it);
            return;
          }
    };
    const auto addLast = [&](int l, TParticle* p) {
      // A particle added again leaves its old place, in whichever list, and takes a new highest
      // number, so it stands last in the model as in the list.
      forget(p);
      lists[l].AddLast(p);
      models[l][++adds] = p;
    };
    const auto remove = [&](TParticle* p) {
      for (TParticleList& list : lists) list.Remove(p);  // only the list that holds it takes it out
      forget(p);
    };
    const auto inOrder = [&](int l) {
      std::vector<TParticle*> order;
      for (const auto& [n, p] : models[l]) order.push_back(p);
      return order;
    };
    const auto walked = [&](int l) {
      std::vector<TParticle*> order;
      lists[l].Walk([&](TParticle* p) { order.push_back(p); });
      return order;
    };
    for (int step = 0; step < 300; ++step) {
      const int op = platform::Rand(0, 9);
      const int l = platform::Rand(0, 2);
      if (op <= 4) {
        addLast(l, pick());
      } else if (op == 5) {
        remove(pick());
      } else if (op == 6) {
        TParticle* first = lists[l].TakeFirst();
        ASSERT_EQ(first, models[l].empty() ? nullptr : models[l].begin()->second);
        if (first) forget(first);
      } else {
        uint64_t at = 0;  // the add number of the place the walk stands on
        bool lost = false;
        lists[l].Walk([&](TParticle* p) {
          // The next particle due has the lowest number above the last one visited. With 3, 5 and
          // 8 in the list and the walk on 5, that is 8; if the step on 5 removes 8 and adds
          // another as 9, the walk must come to 9.
          const auto expected = models[l].upper_bound(at);
          if (expected == models[l].end() || expected->second != p) lost = true;
          // A return leaves only this step, so the flag stops further changes and reports the
          // failure after the walk.
          if (lost) return;
          at = expected->first;
          switch (platform::Rand(0, 9)) {
            case 0: remove(p); break;
            // The walked particle moves to the end and is visited again. The steps add less than
            // one particle a visit on average, so the walk still runs out.
            case 1: addLast(l, p); break;
            case 2: remove(pick()); break;
            case 3: addLast(platform::Rand(0, 2), pick()); break;
            case 4: addLast(l, pick()); break;
            case 5: {
              // The inner walk may run over the very list the outer one stands in, and must not
              // disturb its place.
              const int other = platform::Rand(0, 2);
              if (walked(other) != inOrder(other)) lost = true;
              break;
            }
            default: break;
          }
        });
        ASSERT_FALSE(lost) << "seed " << seed << " step " << step << ": the walk went astray";
        ASSERT_EQ(models[l].upper_bound(at), models[l].end()) << "seed " << seed << " step " << step
                                                                << ": the walk stopped short";
      }
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(lists[k].Count(), static_cast<int>(models[k].size())) << "seed " << seed << " step " << step;
        ASSERT_EQ(walked(k), inOrder(k)) << "seed " << seed << " step " << step;
        ASSERT_EQ(lists[k].First(), models[k].empty() ? nullptr : models[k].begin()->second);
      }
    }
    // The particles live on into the next seed, so they must leave these lists before the lists go
    // out of scope.
    for (TParticleList& list : lists) list.Clear();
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
  // 1000 ms at 60 updates a second is 60 steps of 1/60; float rounding can shift the end by one.
  EXPECT_NEAR(updates, 60, 1);
  // The ended particle is still held here: Update frees it only when it finds the life already
  // over.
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
  // 500 ms is 30 updates of 1000 / 60 ms, and about one more draw stays empty before the particle
  // shows.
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
  // Freed particles queue up, c before a, so c is handed out first, whatever blend is asked for.
  c->Destroy();
  a->Destroy();
  a->Destroy();  // a second free changes nothing
  // If the second free counted, the list would hold 3 and could hand out the same particle twice.
  EXPECT_EQ(pool_->EmptyPart.Count(), 2);
  EXPECT_EQ(pool_->GetEmptyParticle(4), c);
  EXPECT_EQ(pool_->GetEmptyParticle(3), a);
  EXPECT_EQ(pool_->GetEmptyParticle(3), nullptr);
}

TEST_F(ParticlePoolTest, AParticleWhoseBlendChangedIsFreedFromTheListThatHoldsIt) {
  pool_->Init(2, New<TParticle>(), nullptr);
  TParticle* p = pool_->GetEmptyParticle(3);
  // The particle still sits in the alpha list; a free that went by the field would look in the
  // light list.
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
  // A particle with a refused blend stays in the list it was in, not in none.
  EXPECT_EQ(p->HoldingList(), &pool_->AlphaPart);
}

TEST_F(ParticlePoolTest, AllAlphaParticlesAreDrawnBeforeAllLightOnes) {
  pool_->Init(6, New<TParticle>(), nullptr);
  // The blends alternate, so drawing in the order of creation would not give the expected result.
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
  // The locked particle is drawn with the lock object's alpha of 0.5, the loose one with the
  // pool's 0.25.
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
  // Each draw makes two calls, so calls 0 and 1 belong to the first position and call 2 to this
  // one: 200 + 10 = 210.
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
  // The force's direction comes from the sine and cosine tables, so they must be filled before the
  // first update.
  FillEngineTables();
  pool_->Init(1, New<TStandardParticle>(), nullptr);
  TStandardParticleSpawn s;
  s.life = 10000;
  s.force = 0.5f;
  s.forceAngle = 450;  // brought into 0..360
  TStandardParticle* p = SpawnStandardParticle(*pool_, s);
  ASSERT_NE(p, nullptr);
  // 450 - 360 is 90, straight down, so the whole 0.5 goes into vy at each update: 2 after four.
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
  // With an empty table even 0 is past the end; an index outside the table gives null, a negative
  // one included.
  EXPECT_EQ(ParticleImage(0), nullptr);
  EXPECT_EQ(ParticleImage(-1), nullptr);
}

}  // namespace
