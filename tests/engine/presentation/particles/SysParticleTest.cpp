// Parametric particles on a replaced clock (20 ms frames at the engine's 50 frames a second, so
// the frame factor is exactly 1): alpha in, hold and out, scale, colour and rotation, straight,
// quadratic, cubic and track paths, and curves that take over from the start and end values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/core/system/AppTime.h"
#include "engine/core/system/DeltaTime.h"
#include "engine/presentation/particles/SysParticle.h"
#include "platform/Clock.h"
#include "platform/DrawRecorder.h"

namespace {

class SysParticleTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::SetMillisecsSource([this] { return now_; });
    EngineDeltaTime()->SetFPS(50);
    UpdateDeltaTime();
    pool_ = New<TParticlePackage>();
    pool_->Init(2, New<TSysParticle>(), nullptr);
    p_ = static_cast<TSysParticle*>(pool_->GetEmptyParticle(3));
    p_->LifeTime = 1000;  // 1/60 of the life per frame
    p_->isAlphaSin = p_->isScaleXSin = p_->isScaleYSin = p_->isRouteSin = 0;
    p_->isColorSin = p_->isRotationSin = 0;
  }
  void TearDown() override {
    pool_->Free();
    Frame(false);  // leave the factor at 1 for the next test
    EngineDeltaTime()->SetFPS(60);
    platform::SetMillisecsSource({});
  }
  // One frame of the clock, then the pool's update and draw pass.
  void Frame(bool draw = true) {
    now_ += 20;
    UpdateDeltaTime();
    if (draw) pool_->Draw();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  int64_t now_ = 10000;
  Ref<TParticlePackage> pool_;
  TSysParticle* p_ = nullptr;
};

TEST_F(SysParticleTest, AlphaFadesInOverTheFirstQuarterHoldsAndFadesOutOverTheLast) {
  p_->LifeTime = 800;  // 1/48 per frame
  p_->a1 = 0;
  p_->a2 = 1;
  struct Case {
    int frames;  // since the start
    float alpha;
  };
  int done = 0;
  for (const Case& c : {Case{6, 0.5f}, Case{12, 1.0f}, Case{24, 1.0f}, Case{35, 1.0f}, Case{42, 0.5f}}) {
    Frames(c.frames - done);
    done = c.frames;
    EXPECT_NEAR(p_->Alpha, c.alpha, 2e-3f) << "at life " << p_->LifePer;
  }
  p_->isAlphaBack = 0;
  Frame();  // 43/48
  EXPECT_NEAR(p_->Alpha, 43.0f / 48.0f, 2e-3f);
}

TEST_F(SysParticleTest, ASineEasedAlphaReachesFullAlphaEarlier) {
  p_->isAlphaSin = 1;
  p_->a1 = 0;
  p_->a2 = 1;
  Frames(9);  // life 0.15
  EXPECT_NEAR(p_->Alpha, 0.934f, 2e-3f);
}

TEST_F(SysParticleTest, ScaleColourAndRotationRunFromStartToEnd) {
  p_->sx1 = 1;
  p_->sx2 = 3;
  p_->sy1 = 1;
  p_->sy2 = 3;
  p_->isScaleYSin = 1;
  p_->r1 = 200;
  p_->r2 = 100;
  p_->g1 = 0;
  p_->g2 = 255;
  p_->b1 = 10;
  p_->b2 = 10;
  p_->rot1 = 0;
  p_->rot2 = 90;
  Frames(30);  // half the life
  EXPECT_NEAR(p_->ScaleX, 2.0f, 1e-3f);
  EXPECT_NEAR(p_->ScaleY, 1.0f + 2.0f * std::sin(std::numbers::pi_v<float> / 4), 1e-3f);
  EXPECT_NEAR(p_->Red, 150, 1);
  EXPECT_NEAR(p_->Rotation, 45.0f, 1e-2f);
  // Sixty steps of 1/60 do not land on 0.5 exactly; the truncation is seen at exactly half.
  p_->LifePer = 0.5f;
  p_->UpdateColor();
  EXPECT_EQ(p_->Red, 150);
  EXPECT_EQ(p_->Green, 127);  // 127.5 truncated
  EXPECT_EQ(p_->Blue, 10);
}

TEST_F(SysParticleTest, PathsStraightQuadraticAndCubic) {
  struct Case {
    int kind;
    float x1, y1, mx1, my1, mx2, my2, x2, y2;
    float x, y;  // at half the life
  };
  for (const Case& c : {Case{-1, 0, 0, 0, 0, 0, 0, 100, 0, 50, 0},
                        // the handle on the start point: t squared, a slow start
                        Case{0, 0, 0, 0, 0, 0, 0, 100, 40, 25, 10},
                        Case{1, 0, 0, 0, 100, 100, 100, 100, 0, 50, 75}}) {
    TSysParticle* p = static_cast<TSysParticle*>(pool_->GetEmptyParticle(3));
    ASSERT_NE(p, nullptr);
    p->LifeTime = 1000;
    p->isRouteSin = 0;
    p->isUsingBothPoints = c.kind;
    p->x1 = c.x1;
    p->y1 = c.y1;
    p->mx1 = c.mx1;
    p->my1 = c.my1;
    p->mx2 = c.mx2;
    p->my2 = c.my2;
    p->x2 = c.x2;
    p->y2 = c.y2;
    platform::DrawRecorder rec;
    for (int i = 0; i < 30; ++i) {
      Frame(false);
      p->Update();
    }
    p->Draw();
    EXPECT_NEAR(p->x, c.x, 0.05f) << "path kind " << c.kind;
    EXPECT_NEAR(p->y, c.y, 0.05f) << "path kind " << c.kind;
    ASSERT_EQ(rec.Calls().size(), 1u);
    EXPECT_FLOAT_EQ(rec.Calls()[0].args[0], p->x);
    p->Destroy();
  }
}

TEST_F(SysParticleTest, ATrackPathStartsFromTheStartPointAndIsNotEased) {
  p_->Track = CreateTrack(0, 0, 100, 40);
  p_->StartX = 10;
  p_->StartY = 5;
  p_->isRouteSin = 1;
  p_->x1 = 500;  // the Bezier path is not used
  Frames(30);
  EXPECT_NEAR(p_->x, 60.0f, 0.05f);
  EXPECT_NEAR(p_->y, 25.0f, 0.05f);
}

TEST_F(SysParticleTest, AGradientAndATransformTakeOverFromTheStartAndEndValues) {
  Ref<TRGB> from = New<TRGB>(), to = New<TRGB>();
  from->r = 0;
  from->a = 0;
  from->position = 0;
  to->r = 200;
  to->a = 1;
  to->position = 1;
  p_->Gradient = CreateGradient({from, to});
  Ref<TTFR> k1 = New<TTFR>(), k2 = New<TTFR>();
  k2->sx = 5;
  k2->sy = 5;
  k2->Rotation = 180;
  k2->Position = 1;
  p_->Transform = New<TTransform>();
  p_->Transform->tfr = {k1, k2};
  p_->a1 = p_->a2 = 0.1f;
  p_->r1 = p_->r2 = 9;
  p_->sx1 = p_->sx2 = 7;
  p_->rot1 = p_->rot2 = 7;
  Frames(30);
  EXPECT_NEAR(p_->Red, 100, 1);
  EXPECT_NEAR(p_->Alpha, 0.5f, 0.02f);
  EXPECT_NEAR(p_->ScaleX, 3.0f, 0.1f);
  EXPECT_NEAR(p_->Rotation, 90.0f, 2.0f);
}

TEST_F(SysParticleTest, AParticleHandedOutAgainHasNoCurvesButKeepsItsValues) {
  p_->Track = CreateTrack(0, 0, 1, 1);
  p_->Gradient = CreateGradient({New<TRGB>()});
  p_->Transform = New<TTransform>();
  p_->a2 = 0.75f;
  p_->Destroy();
  TParticle* next = pool_->GetEmptyParticle(3);
  ASSERT_NE(next, p_);  // the other free particle is older
  next = pool_->GetEmptyParticle(4);
  ASSERT_EQ(next, p_);
  EXPECT_EQ(p_->Track, nullptr);
  EXPECT_EQ(p_->Gradient, nullptr);
  EXPECT_EQ(p_->Transform, nullptr);
  EXPECT_EQ(p_->a2, 0.75f);
  EXPECT_EQ(p_->GetClassString(), u"ParticleSysEmitter");
}

}  // namespace

namespace {

TEST_F(SysParticleTest, EmitSysParticleSetsEveryValueAndAnImageIndexPastTheImagesDrawsAPixel) {
  TSysParticleParams v;
  v.image = 5;  // no images at all
  v.x1 = 10;
  v.x2 = 110;
  v.isUsingBothPoints = -1;
  v.isRouteSin = 0;
  v.r1 = 200;
  v.r2 = 100;
  v.isColorSin = 0;
  v.blend = 4;
  v.life = 1000;
  v.isLocked = 1;
  TSysParticle* p = EmitSysParticle(*pool_, {}, v);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Img, nullptr);
  EXPECT_EQ(p->Blend, 4);
  EXPECT_EQ(p->HoldingList(), &pool_->LightPart);
  EXPECT_EQ(p->isLocked, 1);
  EXPECT_EQ(p->Track, nullptr);
  platform::DrawRecorder rec;
  Frames(30);
  EXPECT_NEAR(p->x, 60.0f, 0.05f);
  EXPECT_NEAR(p->Red, 150, 1);
  ASSERT_FALSE(rec.Calls().empty());
  EXPECT_EQ(rec.Calls().back().op, platform::DrawOp::Rect);
  EXPECT_EQ(rec.Calls().back().args[2], 1);
  v.image = -1;
  EXPECT_EQ(EmitSysParticle(*pool_, {}, v), nullptr);  // the pool of two is used up
}

}  // namespace
