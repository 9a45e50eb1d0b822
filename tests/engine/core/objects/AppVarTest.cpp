/*
 * Checks how a TAppVar moves its value towards a target, writes it into a channel of the object it
 * is bound to, and survives saving, loading and copying. The tests of the fixture replace the
 * platform's clock with a counter, so a test first moves the time by a frame and then updates the
 * var or the object that holds it. The tests outside the fixture call no Update and leave the
 * clock alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/AppVar.h"
#include "engine/core/objects/GameObject.h"
#include "engine/core/system/DeltaTime.h"
#include "ObjectsTestSupport.h"
#include "platform/Clock.h"

namespace {

// Frames of an exact factor: the engine's delta time runs at 1000 "frames" a second on a clock
// moved by hand, so a step of n milliseconds is a frame factor of n.
class Frames : public testing::Test {
protected:
  void SetUp() override {
    // The source captures the fixture and reads its counter at each call, so it goes in first:
    // whatever the next two calls read of the time comes from the test.
    platform::SetMillisecsSource([this] { return now; });
    EngineDeltaTime()->SetFPS(1000.0f);
    SettleDeltaTime();
  }
  // Clock source and frame rate outlive the fixture. Left in place, the source would read a
  // destroyed fixture at the next look at the clock.
  void TearDown() override {
    EngineDeltaTime()->SetFPS(60.0f);
    platform::SetMillisecsSource({});
  }
  // The clock moves first, then the engine measures the step. Run it before an Update, which steps
  // by the factor measured here.
  void Frame(int factor) {
    now += factor;
    UpdateDeltaTime();
  }
  int64_t now = 1000;
};

// Factor times updates times speed covers the distance: 2 x 10 x 0.05 is 1, and 1 x 4 x 0.5 is the
// 2 from -1 to 1. The comparison is exact although sums of 0.05f are not, so the var has to land
// on its target and not just near it.
TEST_F(Frames, ValuesReachTheirTargetExactlyAtFactorOneAndTwo) {
  struct Case {
    int factor, updates;
    float from, to, speed;
  };
  const Case cases[] = {{1, 20, 0, 1, 0.05f}, {2, 10, 0, 1, 0.05f}, {1, 20, 1, 0, 0.05f}, {2, 10, 1, 0, 0.05f},
                        {1, 40, 0, 1, 0.025f}, {1, 4, -1, 1, 0.5f}};
  for (const Case& c : cases) {
    Ref<TAppVar> v = CreateAppVar(u"v", c.speed, c.speed);
    v->SetBoth(c.from);
    v->SetDValue(c.to);
    for (int i = 0; i < c.updates - 1; ++i) {
      Frame(c.factor);
      v->Update();
    }
    EXPECT_NE(v->Value(), c.to) << "arrived early at factor " << c.factor << " from " << c.from << " speed " << c.speed;
    Frame(c.factor);
    v->Update();
    EXPECT_EQ(v->Value(), c.to) << "factor " << c.factor << " from " << c.from;
    // One frame more must neither overshoot nor move the value off its target.
    Frame(c.factor);
    v->Update();
    EXPECT_EQ(v->Value(), c.to);
  }
}

// The var is not updated by hand: the object's Update steps it by 0.25 and passes the result on to
// the object's alpha.
TEST_F(Frames, AnObjectsUpdateStepsItsValues) {
  auto o = New<TGameObject>();
  Ref<TAppVar> v = CreateAppVar(u"Fade", 0.25f, 0.25f);
  v->PointerType = kVarAlpha;
  v->UpdatePointerType(o.Get());
  v->SetDValue(1);
  o->AddAppVar(v);
  Frame(1);
  o->Update();
  EXPECT_FLOAT_EQ(v->Value(), 0.25f);
  EXPECT_FLOAT_EQ(o->RGB->a, 0.25f);
}

TEST_F(Frames, SwitchersSwingOnTheirOwn) {
  Ref<TAppVar> v = CreateAppVar(u"s", 0.5f, 0.5f);
  v->isSwitcher = 1;
  v->SetDValue(1);
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    Frame(1);
    v->Update();
    seen.push_back(v->Value());
  }
  // Arriving turns the target round within the same update, so the frame after 1 already goes down
  // to 0.5. Steps of 0.5 are exact in binary, which allows comparing the floats directly.
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 0.5f, 0, 0.5f, 1}));

  // Both switchers at rest: SwitchD first (0 to 1), then SwitchMinusD (1 to -1).
  Ref<TAppVar> both = CreateAppVar(u"b", 0.1f, 0.1f);
  both->isSwitcher = both->isSwitcherMinus = 1;
  Frame(1);
  both->Update();
  EXPECT_EQ(both->DValue(), -1);

  Ref<TAppVar> minus = CreateAppVar(u"m", 1, 1);
  minus->isSwitcherMinus = 1;
  // The var starts at rest on 1, so the first update only turns the target to -1. The next two
  // cover the distance of 2 at speed 1, and arriving at -1 turns the target back to 1.
  minus->SetBoth(1);
  Frame(1);
  minus->Update();
  EXPECT_EQ(minus->DValue(), -1);
  Frame(1);
  minus->Update();
  Frame(1);
  minus->Update();
  EXPECT_EQ(minus->Value(), -1);
  EXPECT_EQ(minus->DValue(), 1);
}

// Value and target are equal in each case, so the update moves nothing and only the write into the
// channel is tested. With the sine or cosine flag a value of 1 counts as 90 degrees: the sine
// writes 1, the cosine about 0.
TEST_F(Frames, ChannelsDriveTheOwnersPlacement) {
  struct Case {
    int type, sin, cos;
    float p, expected;
  };
  const Case cases[] = {{1, 0, 0, 0.25f, 0.25f}, {2, 0, 0, 2, 2},  {3, 0, 0, 3, 3},
                        {4, 1, 0, 1, 1},         {4, 0, 1, 1, std::cos(90.0f * 3.14159265f / 180.0f)},
                        {4, 0, 0, 30, 30}};
  for (const Case& c : cases) {
    auto owner = New<TGameObject>();
    Ref<TAppVar> v = CreateAppVar(u"v", 1, 1);
    v->PointerType = c.type;
    v->isValueSinusoided = c.sin;
    v->isValueCosinusoided = c.cos;
    v->UpdatePointerType(owner.Get());
    v->SetBoth(c.p);
    // A placement replaced after binding is still the one driven.
    owner->TFR = CreateTFR(1, 1, 0, 0);
    owner->RGB = CreateRGB(255, 255, 255);
    Frame(1);
    v->Update();
    const float got = c.type == 1 ? owner->RGB->a : c.type == 2 ? owner->TFR->sx : c.type == 3 ? owner->TFR->sy
                                                                                                : owner->TFR->Rotation;
    EXPECT_NEAR(got, c.expected, 1e-5) << "type " << c.type;
  }

  // Type 0 leaves the binding as it was; an object that goes unbinds its vars.
  Ref<TAppVar> held = CreateAppVar(u"held", 1, 1);
  {
    auto owner = New<TGameObject>();
    held->PointerType = 4;
    owner->AddAppVar(held);
    held->UpdatePointerType(owner.Get());
    held->PointerType = 0;
    // With type 0 the call returns without touching the binding, even when the owner passed is
    // null.
    held->UpdatePointerType(nullptr);
    EXPECT_EQ(held->BoundOwner(), owner.Get());
    // The test's own reference keeps the var alive longer than its owner, so freeing the owner has
    // to cut the binding, or the later Update would write into a dead object.
    owner->FreeGameObject();
  }
  EXPECT_FALSE(held->isBound());
  held->SetBoth(5);
  held->Update();  // writes nowhere
}

TEST(AppVar, TextFormsAndCopies) {
  Ref<TAppVar> v = CreateAppVarWithId(3, u"Glow", 0.25f, 0.5f);
  v->PointerType = 1;
  v->ValueOnPrepare = 0.5f;
  v->isValuedOnPrepare = 1;
  // Id, name, the two speeds, two flags, the channel, then the value for Prepare and its flag.
  // Floats carry nine significant digits, enough to read back the same float.
  EXPECT_EQ(v->Save(nullptr), u"3|Glow|0.250000000|0.500000000|0|0|1|0.500000000|1");

  auto loaded = New<TAppVar>();
  loaded->Load(v->Save(nullptr), nullptr);
  EXPECT_EQ(loaded->Save(nullptr), v->Save(nullptr));
  // The current value is not part of the text, and loading does not apply ValueOnPrepare: a loaded
  // var stands at 0 until something sets it.
  EXPECT_EQ(loaded->Value(), 0);

  auto partial = New<TAppVar>();
  // A text that ends early is accepted; the parts it lacks keep their defaults, such as 0.05 for
  // both speeds.
  partial->Load(u"7|Spin", nullptr);
  EXPECT_EQ(partial->Id, 7);
  EXPECT_EQ(partial->Name, u"Spin");
  EXPECT_FLOAT_EQ(partial->speedInc, 0.05f);
  EXPECT_FLOAT_EQ(partial->speedDec, 0.05f);

  v->SetValue(0.3f);
  v->SetDValue(1);
  Ref<TAppVar> copy = v->Copy();
  EXPECT_TRUE(copy->ValueIsEven(0.3f));
  EXPECT_FALSE(copy->isBound());
  EXPECT_EQ(copy->Name, u"Glow");
  EXPECT_EQ(v->ToString(), u"Glow, id = 3, value = 0.300000012  dp = 1.00000000");
}

TEST(AppVar, ObjectsFindPrepareAndCopyTheirValues) {
  auto o = New<TGameObject>();
  o->AddAppVar(CreateAppVar(u"A", 1, 1));
  o->AddAppVar(CreateAppVar(u"B", 1, 1));
  // Ids are given in the order of adding, so A is 1 and B is 2.
  EXPECT_EQ(o->GetAppVar(u"B")->Id, 2);
  EXPECT_EQ(o->GetAppVar(u"b"), nullptr);  // names compare exactly
  EXPECT_EQ(o->GetAppVarValue(u"none"), 0.0f);
  o->SetAppVarValue(u"A", 4);
  o->SetAppVarDValue_Id(2, 9);
  EXPECT_EQ(o->GetAppVarValue_id(1), 4);
  EXPECT_EQ(o->GetAppVar_Id(2)->DValue(), 9);

  o->GetAppVar(u"A")->ValueOnPrepare = 0.5f;
  // Prepare puts ValueOnPrepare in the place of the 4 set above.
  o->Prepare();
  EXPECT_TRUE(o->GetAppVar(u"A")->ValueIsEven(0.5f));

  o->GetAppVar(u"B")->PointerType = 4;
  o->GetAppVar(u"B")->UpdatePointerType(o.Get());
  Ref<TGameObject> copy = o->Copy();
  ASSERT_EQ(copy->GameObjectSpecialVars.Count(), 2);
  // The copy owns its vars and they drive the copy; a shared var would go on moving the original.
  EXPECT_EQ(copy->GetAppVar(u"B")->BoundOwner(), copy.Get());
  EXPECT_NE(copy->GetAppVar(u"B"), o->GetAppVar(u"B"));
  o->RemAppVar(o->GetAppVar(u"A"));
  EXPECT_EQ(o->GameObjectSpecialVars.Count(), 1);
}

TEST(AppVar, VarsBlockRoundTripsThroughAScreenFile) {
  const std::string text =
      "Object {\n"
      "\tType = 0\n"
      "\tBase = \"Spinner\"\n"
      "\tVars {\n"
      "\t\tVar = \"1|Spin|0.0500000007|0.0500000007|0|0|4|0.00000000|0\"\n"
      "\t\tVar = \"2|Fade|0.250000000|0.250000000|1|0|1|1.00000000|1\"\n"
      "\t}\n"
      "}\n";
  auto screen = New<objtest::TTestScreen>();
  screen->LoadText(text);
  ASSERT_EQ(screen->Children.Count(), 1);
  Ref<TGameObject> o = Cast<TGameObject>(screen->Children.First());
  ASSERT_TRUE(o);
  ASSERT_EQ(o->GameObjectSpecialVars.Count(), 2);
  EXPECT_EQ(o->GetAppVar(u"Spin")->BoundOwner(), o.Get());
  EXPECT_EQ(o->GetAppVar(u"Fade")->BoundChannel(), kVarAlpha);
  const std::string saved = screen->SaveText();
  EXPECT_NE(saved.find("Var = \"2|Fade|0.250000000|0.250000000|1|0|1|1.00000000|1\""), std::string::npos) << saved;
  auto again = New<objtest::TTestScreen>();
  again->LoadText(saved);
  // Compares the second save with the first and not with the text above, since saving also writes
  // the class name after the type number.
  EXPECT_EQ(again->SaveText(), saved);
}

}  // namespace
