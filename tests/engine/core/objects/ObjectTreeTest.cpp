/*
 * Exercises the object tree through small trees built in the tests: world placement and colour,
 * draw and update walks, life-cycle hooks, child lists, finders, layers, timers, ids and field
 * binding. Recorders write their hooks to a shared log as "name.Hook", so a test clears the log
 * after building its tree, acts, and compares the whole sequence. Reports are checked through a
 * shared list as well. The drawing state is global too, and a root computes its world values from
 * it, so the fixture makes it neutral around each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ObjectsTestSupport.h"
#include "engine/core/system/AppTime.h"
#include "platform/Clock.h"
#include "platform/Draw.h"

using namespace platform;
using namespace objtest;

namespace {

Ref<TRecorder> Recorder(const char* name) {
  Ref<TRecorder> r = New<TRecorder>();
  r->Name = FromUtf8(name);
  return r;
}

// Sets the local placement only. The world values x, y, Rotation, ScaleX and ScaleY follow when
// Calculate runs or when the object is added to a parent.
Ref<TAppObj> At(float x, float y, float rotation = 0, float sx = 1, float sy = 1) {
  Ref<TAppObj> o = New<TAppObj>();
  o->Dim->x = x;
  o->Dim->y = y;
  o->TFR->Rotation = rotation;
  o->TFR->sx = sx;
  o->TFR->sy = sy;
  return o;
}

// Log, reports and drawing state are shared by the tests, so each one starts with empty lists,
// rotation 0, scale 1 and alpha 1. The blend is not covered: a test that leaves one set has to put
// it back itself.
class ObjectTreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    Log().clear();
    ClearRecentReports();
    SetRotation(0);
    SetScale(1, 1);
    SetAlpha(1);
  }
  void TearDown() override {
    SetRotation(0);
    SetScale(1, 1);
    SetAlpha(1);
  }
};

}  // namespace

TEST_F(ObjectTreeTest, WorldTransformTable) {
  struct Row {
    float px, py, prot, psx, psy;  // parent local placement (a root)
    float cx, cy, crot, csx;       // child local placement
    float x, y, rot, sx;           // child world values
  };
  // First row: the child's offset (10, 0) is doubled to (20, 0) and turned by 90 degrees to (0,
  // 20), giving (100, 120). Fourth row: (4, 1) becomes (4, 3) by the scale, then (-4, -3) by the
  // half turn, giving (6, 17). Rotations add, 180 + 10 = 190, and scales multiply, 1 x 2 = 2.
  const Row rows[] = {
      {100, 100, 90, 2, 2, 10, 0, 0, 1, 100, 120, 90, 2},
      {100, 100, 90, 2, 2, 10, 0, 15, 0.5f, 100, 120, 105, 1},
      {0, 0, 0, 1, 1, 5, 7, 0, 1, 5, 7, 0, 1},
      {10, 20, 180, 1, 3, 4, 1, 10, 2, 6, 17, 190, 2},
      {50, 50, 0, 2, 0.5f, 10, 10, 0, 1, 70, 55, 0, 2},
  };
  for (const Row& r : rows) {
    Ref<TAppObj> parent = At(r.px, r.py, r.prot, r.psx, r.psy);
    parent->Calculate();
    Ref<TAppObj> child = At(r.cx, r.cy, r.crot, r.csx, r.csx);
    parent->AddChild(child);  // the child's world values are computed at once
    EXPECT_NEAR(child->x, r.x, 1e-3) << r.px << " " << r.cx;
    EXPECT_NEAR(child->y, r.y, 1e-3);
    EXPECT_NEAR(child->Rotation, r.rot, 1e-4);
    EXPECT_NEAR(child->ScaleX, r.sx, 1e-6);
    // The child is built with csx for both axes, so its vertical world scale is psy times csx: 3 x
    // 2 = 6 in the fourth row.
    EXPECT_NEAR(child->ScaleY, r.psy * r.csx, 1e-6);
  }
}

// A root has no parent, so the layer's state takes that place. The position is turned by the
// layer's 30 degrees first and scaled after: x is (8.66 - 5) x 2 = 7.32 and y is (5 + 8.66) x 3 =
// 40.98. The root's own rotation of 5 turns the object, not its position.
TEST_F(ObjectTreeTest, RootTakesTheDrawingLayersRotationScaleAndAlpha) {
  SetRotation(30);
  SetScale(2, 3);
  SetAlpha(0.5f);
  Ref<TAppObj> root = At(10, 10, 5, 1, 1);
  root->RGB->a = 0.5f;
  root->Calculate();
  EXPECT_NEAR(root->x, (10 * std::cos(M_PI / 6) - 10 * std::sin(M_PI / 6)) * 2, 1e-3);
  EXPECT_NEAR(root->y, (10 * std::sin(M_PI / 6) + 10 * std::cos(M_PI / 6)) * 3, 1e-3);
  EXPECT_FLOAT_EQ(root->Rotation, 35);
  EXPECT_FLOAT_EQ(root->ScaleX, 2);
  EXPECT_FLOAT_EQ(root->ScaleY, 3);
  EXPECT_FLOAT_EQ(root->Alpha, 0.25f);
}

// Colour channels run from 0 to 255, so a product is divided by 255 and its fraction cut off,
// which makes 255 the neutral value. Alpha is a plain product of fractions.
TEST_F(ObjectTreeTest, ColourChannelsMultiplyAndTruncate) {
  Ref<TAppObj> parent = New<TAppObj>();
  parent->RGB->r = 128;
  parent->RGB->g = 200;
  parent->RGB->b = 255;
  parent->RGB->a = 0.5f;
  parent->Calculate();
  Ref<TAppObj> child = New<TAppObj>();
  child->RGB->r = 128;
  child->RGB->g = 255;
  child->RGB->b = 255;
  child->RGB->a = 0.5f;
  parent->AddChild(child);
  EXPECT_EQ(child->ColorRed, 64);  // 128 x 128 / 255 = 64.25
  EXPECT_EQ(child->ColorGreen, 200);
  EXPECT_EQ(child->ColorBlue, 255);
  EXPECT_FLOAT_EQ(child->Alpha, 0.25f);
  EXPECT_EQ(parent->ColorRed, 128);  // a root takes its own channels
}

TEST_F(ObjectTreeTest, NothingIsComputedWithoutAColour) {
  Ref<TAppObj> o = At(10, 10);
  o->RGB = nullptr;
  o->Calculate();
  EXPECT_EQ(o->x, 0);
}

TEST_F(ObjectTreeTest, DrawAndUpdateRunTheirStepsInOrder) {
  Ref<TRecorder> parent = Recorder("p");
  Ref<TRecorder> child = Recorder("c");
  Ref<TRecorder> layered = Recorder("l");
  layered->DrawLayer = 2;
  layered->UpdateLayer = 2;
  parent->AddChild(child);
  parent->AddChild(layered);
  Log().clear();
  // The child draws between DrawType and OnDrawEnd of its parent. The object with layer 2 is
  // missing although it is a child: the parent's walk leaves layered objects to the screen's
  // lists.
  parent->Draw();
  EXPECT_EQ(Log(), (std::vector<std::string>{"p.DrawObjectBegin", "p.OnDraw", "p.DrawType",
                                             "c.DrawObjectBegin", "c.OnDraw", "c.DrawType",
                                             "c.OnDrawEnd", "c.DrawObjectEnd", "p.OnDrawEnd",
                                             "p.DrawObjectEnd"}));
  Log().clear();
  parent->Update();
  EXPECT_EQ(Log(), (std::vector<std::string>{"p.OnUpdateStart", "p.UpdateType", "p.UpdateOwn",
                                             "p.OnUpdate", "c.OnUpdateStart", "c.UpdateType",
                                             "c.UpdateOwn", "c.OnUpdate", "c.OnUpdateEnd",
                                             "p.OnUpdateEnd"}));
}

namespace {

// Changes the drawing state in its hook; the template operation puts it back before DrawType.
class TStateSpoiler : public TGameObject {
public:
  int seenRed = -1;
  float seenRotation = -1;
  void OnDraw() override {
    SetColor(1, 2, 3);
    SetRotation(77);
  }
  void DrawType() override {
    int r, g, b;
    GetColor(r, g, b);
    seenRed = r;
    seenRotation = GetRotation();
  }
};

}  // namespace

TEST_F(ObjectTreeTest, DrawSettingsAreRestoredAfterTheDrawHook) {
  auto o = New<TStateSpoiler>();
  o->RGB->r = 100;
  o->TFR->Rotation = 12;
  o->Blend = 4;
  o->Calculate();
  o->Draw();
  // DrawType must see the object's red 100 and rotation 12, not the 1 and 77 left by OnDraw, so
  // both are set again in between.
  EXPECT_EQ(o->seenRed, 100);
  EXPECT_FLOAT_EQ(o->seenRotation, 12);
  // The blend stays set after Draw, so the test puts it back by hand.
  EXPECT_EQ(GetBlend(), 4);
  SetBlend(kAlphaBlend);
}

TEST_F(ObjectTreeTest, DisabledSubtreesAreNeitherDrawnNorUpdated) {
  Ref<TRecorder> parent = Recorder("p");
  Ref<TRecorder> child = Recorder("c");
  Ref<TRecorder> drawLayered = Recorder("d");
  Ref<TRecorder> updateLayered = Recorder("u");
  drawLayered->DrawLayer = 1;
  updateLayered->UpdateLayer = 1;
  parent->AddChild(child);
  child->AddChild(drawLayered);
  child->AddChild(updateLayered);
  child->isEnabled = 0;
  Log().clear();
  parent->Draw();
  parent->Update();
  // rfind with position 0 matches only at the start of the line, so each entry has to come from
  // the enabled parent. The disabled child cuts off what lies below it.
  for (const std::string& line : Log()) EXPECT_EQ(line.rfind("p.", 0), 0u) << line;
  // From the screen's layer lists: the drawn one stays hidden, the updated one still runs.
  Log().clear();
  drawLayered->Draw();
  EXPECT_TRUE(Log().empty());
  updateLayered->Update();
  EXPECT_FALSE(Log().empty());
  EXPECT_EQ(Log().front(), "u.OnUpdateStart");
}

TEST_F(ObjectTreeTest, UpdatedWithDrawRunsOncePerDrawOnly) {
  Ref<TRecorder> o = Recorder("o");
  o->isUpdatedWithDraw = 1;
  Log().clear();
  // With the flag set, a direct Update does nothing, and Draw does the updating before its own
  // steps. A disabled object is not drawn and so not updated either.
  o->Update();
  EXPECT_TRUE(Log().empty());
  o->Draw();
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "o.OnUpdate"), 1);
  EXPECT_EQ(Log().front(), "o.OnUpdateStart");  // updated before it draws
  o->isEnabled = 0;
  Log().clear();
  o->Draw();
  EXPECT_TRUE(Log().empty());
}

TEST_F(ObjectTreeTest, StartRunsOnceInALifeAlsoAfterLeave) {
  Ref<TRecorder> parent = Recorder("p");
  Ref<TRecorder> child = Recorder("c");
  parent->AddChild(child);
  Log().clear();
  parent->Start();
  EXPECT_EQ(Log(), (std::vector<std::string>{"p.OnStart", "p.StartType", "c.OnStart", "c.StartType",
                                             "c.OnStartEnd", "p.OnStartEnd"}));
  Log().clear();
  parent->Leave();
  EXPECT_EQ(Log(), (std::vector<std::string>{"p.OnLeave", "c.OnLeave", "c.OnLeaveEnd", "p.OnLeaveEnd"}));
  Log().clear();
  parent->Start();
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(parent->isStarted, 1);
}

TEST_F(ObjectTreeTest, LifeCycleOrders) {
  Ref<TRecorder> parent = Recorder("p");
  Ref<TRecorder> child = Recorder("c");
  parent->AddChild(child);
  struct Case {
    std::function<void()> run;
    std::vector<std::string> expected;
  };
  // The cases run in this order on one tree and build on each other. Setup goes to the children
  // first, the other walks to the parent first, and Disable and Enable do not reach the child's
  // hooks. The OnSwitch hooks mark a real change of state: the second Disable finds the object
  // already disabled and logs only OnDisable, and Enable follows the same pattern.
  const Case cases[] = {
      {[&] { parent->FinishLoading(); }, {"p.OnFinishLoad", "c.OnFinishLoad"}},
      {[&] { parent->Setup(); }, {"c.SetupScript", "c.OnSetup", "p.SetupScript", "p.OnSetup"}},
      {[&] { parent->AppEndObj(); }, {"p.OnAppEnd", "c.OnAppEnd"}},
      {[&] { parent->PrepareChildrenFirst(); }, {"p.OnPrepareFirst", "c.OnPrepareFirst"}},
      {[&] { parent->Prepare(); }, {"p.PrepareAsset", "p.OnPrepare", "c.PrepareAsset", "c.OnPrepare"}},
      {[&] { parent->Disable(); }, {"p.OnSwitchDisable", "p.OnDisable"}},
      {[&] { parent->Disable(); }, {"p.OnDisable"}},
      {[&] { parent->Enable(); }, {"p.OnSwitchEnabled", "p.OnEnable"}},
      {[&] { parent->Enable(); }, {"p.OnEnable"}},
  };
  for (const Case& c : cases) {
    Log().clear();
    c.run();
    EXPECT_EQ(Log(), c.expected);
  }
}

TEST_F(ObjectTreeTest, FreeBreaksTheTreeAndLeavesTheObjectInert) {
  Ref<TRecorder> parent = Recorder("p");
  Ref<TRecorder> child = Recorder("c");
  Ref<TRecorder> grandchild = Recorder("g");
  parent->AddChild(child);
  child->AddChild(grandchild);
  Log().clear();
  // Assets go before hooks: FreeAsset runs on c and g, and only then c.OnFree. When the walk
  // reaches g, it is freed in its own right, so g.FreeAsset appears twice and the step has to bear
  // a repeated call. The OnFreeEnd calls come back from the deepest object up.
  parent->Free();
  EXPECT_EQ(Log(), (std::vector<std::string>{"p.OnFree", "c.FreeAsset", "g.FreeAsset", "c.OnFree",
                                             "g.FreeAsset", "g.OnFree", "g.OnFreeEnd", "c.OnFreeEnd",
                                             "p.OnFreeEnd"}));
  EXPECT_EQ(parent->Children.Count(), 0);
  EXPECT_EQ(child->Parent, nullptr);
  EXPECT_EQ(grandchild->Parent, nullptr);
  EXPECT_TRUE(parent->Dim.IsNull());
  EXPECT_TRUE(parent->RGB.IsNull());
  Log().clear();
  parent->Draw();
  parent->Update();
  parent->Free();  // a second time is harmless
  parent->Draw();
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "p.OnDraw"), 0);
}

TEST_F(ObjectTreeTest, ChildrenAddRemoveAndReportAStranger) {
  Ref<TRecorder> parent = Recorder("p");
  Ref<TRecorder> first = Recorder("first");
  Ref<TRecorder> second = Recorder("second");
  parent->AddChild(second);
  parent->AddChildFirst(first);
  EXPECT_EQ(parent->Children.First(), first);
  EXPECT_EQ(second->Parent, parent.Get());
  Log().clear();
  parent->RemoveChild(first);
  EXPECT_EQ(Log(), std::vector<std::string>{"p.OnRemoveChild"});
  EXPECT_EQ(first->Parent, nullptr);
  first->Id = 9;
  parent->RemoveChild(first);
  EXPECT_TRUE(HasReport("Can't remove child \"first\" (9) \\2- not on the children list!"));
  EXPECT_EQ(parent->Children.Count(), 1);

  // RemoveChildren lets go of game objects only, freeing them when asked.
  Ref<TAppObj> plain = New<TAppObj>();
  parent->AddChild(plain);
  // second leaves the list and, because of the 1, is also freed, which the null Dim below shows.
  parent->RemoveChildren(1);
  EXPECT_EQ(parent->Children.Count(), 1);
  EXPECT_EQ(parent->Children.First(), plain);
  EXPECT_TRUE(second->Dim.IsNull());
}

TEST_F(ObjectTreeTest, FindersWalkDepthFirstAndCompareNamesExactly) {
  // root: a(go, id 1) { b(go, id 2) }, p(plain, id 3) { hidden(go, id 4) }, c(go, id 5)
  Ref<TAppObj> root = New<TAppObj>();
  auto make = [](const char* name, int id) {
    Ref<TGameObject> g = New<TGameObject>();
    g->Name = FromUtf8(name);
    g->Id = id;
    return g;
  };
  Ref<TGameObject> a = make("a", 1), b = make("b", 2), hidden = make("hidden", 4), c = make("c", 5);
  Ref<TAppObj> p = New<TAppObj>();
  p->Name = u"p";
  p->Id = 3;
  root->AddChild(a);
  a->AddChild(b);
  root->AddChild(p);
  p->AddChild(hidden);
  root->AddChild(c);

  // The game object finders pass through game objects only, so hidden is out of their reach below
  // the plain p, although it is a game object itself. FindObject and FindObjectId go through both
  // kinds.
  EXPECT_EQ(root->FindGameObjectId(2), b);
  EXPECT_EQ(root->FindGameObject(u"c"), c);
  EXPECT_TRUE(root->FindGameObject(u"hidden").IsNull());  // below a plain object
  EXPECT_TRUE(root->FindGameObject(u"p").IsNull());
  EXPECT_TRUE(root->FindGameObject(u"C").IsNull());
  EXPECT_EQ(root->FindObject(u"hidden"), hidden);
  EXPECT_EQ(root->FindObjectId(3), p);
  EXPECT_TRUE(root->FindObjectId(99).IsNull());

  std::vector<String> order;
  Ref<TList<TAppObj>> all = root->GetAllObjects();
  for (const Ref<TAppObj>& o : *all) order.push_back(o->Name);
  EXPECT_EQ(order, (std::vector<String>{u"a", u"b", u"p", u"hidden", u"c"}));
  EXPECT_EQ(b->GetRoot(), root.Get());
  EXPECT_EQ(root->isChild(hidden.Get()), 1);
  EXPECT_EQ(a->isChild(hidden.Get()), 0);
  p->isEnabled = 0;
  EXPECT_EQ(hidden->isAnyParentDisabled(), 1);
  EXPECT_EQ(b->isAnyParentDisabled(), 0);
  EXPECT_EQ(root->FindUIObjects2()->Count(), 0);  // no widget class in the engine core
  EXPECT_EQ(root->FindField(u"isenabled"), TAppObj::StaticClass().FindField(u"isEnabled"));
  EXPECT_EQ(root->FindField(u"NoSuchField"), nullptr);
}

TEST_F(ObjectTreeTest, LayerListsTakeLayeredChildrenAndDescendOnlyIntoThem) {
  Ref<TAppObj> root = New<TAppObj>();
  Ref<TAppObj> a = New<TAppObj>(), b = New<TAppObj>(), c = New<TAppObj>();
  a->DrawLayer = 1;
  b->DrawLayer = 2;
  c->UpdateLayer = 3;
  root->AddChild(a);
  a->AddChild(b);
  root->AddChild(c);
  TList<TAppObj> draw, update;
  // a has a draw layer, so it is listed and its children are searched, which finds b. On the
  // update walk a carries no layer, and only c is taken.
  root->DrawChildrenOnList(draw);
  root->UpdateChildrenOnList(update);
  EXPECT_EQ(draw.ToArray(), (std::vector<Ref<TAppObj>>{a, b}));
  EXPECT_EQ(update.ToArray(), (std::vector<Ref<TAppObj>>{c}));
}

TEST_F(ObjectTreeTest, FlagsTextAndLayersThatRebuildTheScreenLists) {
  Ref<TAppObj> o = New<TAppObj>();
  EXPECT_EQ(o->GetFlagsString(), u"1 0");
  // The text holds isEnabled and then isUpdatedWithDraw. Numbers past the second are ignored, and
  // a shorter text changes only the flags it reaches: after "0 1", a lone "1" gives "1 1".
  o->SetFlagsFromString(u"0 1 5 7");
  EXPECT_EQ(o->isEnabled, 0);
  EXPECT_EQ(o->isUpdatedWithDraw, 1);
  o->SetFlagsFromString(u"1");
  EXPECT_EQ(o->GetFlagsString(), u"1 1");

  auto screen = New<TTestScreen>();
  o->SetDrawLayer(3);  // no screen above: nothing to rebuild
  // Adding the layered object does not rebuild a list by itself; the counts of 1 below come from
  // the two setters, each for its own list.
  screen->AddChild(o);
  o->SetDrawLayer(4);
  o->SetUpdateLayer(5);
  EXPECT_EQ(screen->drawListBuilds, 1);
  EXPECT_EQ(screen->updateListBuilds, 1);
  EXPECT_EQ(o->DrawLayer, 4);
  EXPECT_EQ(o->UpdateLayer, 5);
}

TEST_F(ObjectTreeTest, CheckWaitTimeOnAReplacedClock) {
  int64_t now = 100000;
  SetMillisecsSource([&] { return now; });
  AppTime();
  Ref<TAppObj> o = New<TAppObj>();
  now += 16;
  EXPECT_EQ(o->CheckWaitTime(2, 1000), 0);
  EXPECT_EQ(o->ArrWaitTime.size(), 3u);  // grown to index + 1
  int fired = 0;
  for (int frame = 0; frame < 300; ++frame) {  // 300 frames of 16 ms: 4.8 s
    now += 16;
    fired += o->CheckWaitTime(2, 1000);
  }
  EXPECT_EQ(fired, 4);
  // Fired just now, then a pause of 3.5 s: three calls in a row catch up.
  Ref<TAppObj> p = New<TAppObj>();
  now += 16;
  EXPECT_EQ(p->CheckWaitTime(0, 1000), 0);
  now += 1001;
  EXPECT_EQ(p->CheckWaitTime(0, 1000), 1);
  // A firing moves the start of the wait on by 1000 and not up to the present. After 3500 ms three
  // waits are due one after the other, and the rest of about 500 ms is too short for the fourth
  // call.
  now += 3500;
  EXPECT_EQ(p->CheckWaitTime(0, 1000), 1);
  EXPECT_EQ(p->CheckWaitTime(0, 1000), 1);
  EXPECT_EQ(p->CheckWaitTime(0, 1000), 1);
  EXPECT_EQ(p->CheckWaitTime(0, 1000), 0);
  EXPECT_THROW(o->CheckWaitTime(-1, 1000), Fault);
  // The clock refers to the local variable now, so it has to be taken out before the test returns.
  SetMillisecsSource(nullptr);
}

TEST_F(ObjectTreeTest, DuplicateIdsInAScreenGetANewIdAndAWarning) {
  auto screen = New<TTestScreen>();
  Ref<TGameObject> first = New<TGameObject>();
  first->Id = 5;
  screen->AddChild(first);
  Ref<TGameObject> second = New<TGameObject>();
  second->Id = 5;
  screen->AddChild(second);
  // Id 5 is taken, so second gets the screen's next number, 5 + 1 = 6. The object being checked is
  // the one renumbered, so first keeps 5 and passes its own check afterwards.
  second->CheckId();
  EXPECT_TRUE(HasReport("Duplicate Object Id '5'!"));
  EXPECT_EQ(second->Id, 6);
  ClearRecentReports();
  first->CheckId();  // now unique
  EXPECT_TRUE(Reports().empty());
}

TEST_F(ObjectTreeTest, ScaleAndLocalPoints) {
  Ref<TAppObj> parent = At(10, 20);
  parent->Dim->w = 4;
  parent->Dim->h = 8;
  Ref<TAppObj> child = At(1, 1);
  parent->AddChild(child);
  // Positions and sizes are multiplied in place, and the children's local positions with them: the
  // child moves from (1, 1) to (2, 0.5).
  parent->ScaleAppObject(2, 0.5f);
  EXPECT_FLOAT_EQ(parent->Dim->x, 20);
  EXPECT_FLOAT_EQ(parent->Dim->w, 8);
  EXPECT_FLOAT_EQ(parent->Dim->y, 10);
  EXPECT_FLOAT_EQ(parent->Dim->h, 4);
  EXPECT_FLOAT_EQ(child->Dim->x, 2);
  EXPECT_FLOAT_EQ(child->Dim->y, 0.5f);

  Ref<TAppObj> o = At(100, 100, 90, 2, 2);
  o->Calculate();
  float wx = 0, wy = 0;
  o->CalculateLocalXY(10, 0, wx, wy);
  EXPECT_NEAR(wx, 100, 1e-4);
  EXPECT_NEAR(wy, 120, 1e-4);
}

namespace {

// A tree owner with fields that AutoRegisterFields binds by object name.
class TAutoOwner : public TAppObj {
  QT_CLASS(TAutoOwner);
  Ref<TGameObject> Logo;
  Ref<TRecorder> Special;
  Ref<TAutoOwner> Stranger;
  int Count = 0;
};

QT_REGISTER_CLASS(TAutoOwner, TAppObj) {
  c.Field("Logo", &TAutoOwner::Logo);
  c.Field("Special", &TAutoOwner::Special);
  c.Field("Stranger", &TAutoOwner::Stranger);
  c.Field("Count", &TAutoOwner::Count);
}

}  // namespace

TEST_F(ObjectTreeTest, AutoRegisterFieldsBindsByNameOnlyObjectsOfTheFieldsClass) {
  // The prototype makes TRecorder a class that a field may be bound to. Stranger's class has none
  // and Count is no object field, so both are reported as not registered. TGameObject, the class
  // of Logo, is accepted without one.
  RegisterPrototype(New<TRecorder>());
  auto owner = New<TAutoOwner>();
  owner->Name = u"Owner";
  Ref<TGameObject> logo = New<TGameObject>();
  logo->Name = u"logo";  // field names ignore case
  Ref<TGameObject> special = New<TGameObject>();
  special->Name = u"Special";  // a prototype's class, but this object is a plain game object
  Ref<TGameObject> count = New<TGameObject>();
  count->Name = u"Count";
  Ref<TGameObject> stranger = New<TGameObject>();
  stranger->Name = u"Stranger";
  Ref<TGameObject> nobody = New<TGameObject>();
  nobody->Name = u"Nobody";
  owner->AddChild(logo);
  logo->AddChild(special);
  owner->AddChild(count);
  owner->AddChild(stranger);
  owner->AddChild(nobody);
  // The walk covers the whole subtree, since special lies below logo. That object matches its
  // field by name but not by class, so the field stays empty. Nobody matches no field and is
  // passed over without a report.
  owner->AutoRegisterFields();
  EXPECT_EQ(owner->Logo, logo);
  EXPECT_TRUE(owner->Special.IsNull());
  EXPECT_TRUE(HasReport("Object 'Special' is not of the class of field 'Special' of 'Owner'!"));
  EXPECT_TRUE(owner->Stranger.IsNull());
  const auto reports = Reports();
  EXPECT_EQ(std::count(reports.begin(), reports.end(), "Field of 'Owner' is not registered type!"),
            2);  // Count and Stranger
  EXPECT_EQ(reports.size(), 3u);

  // An object of the declared class is bound.
  ClearRecentReports();
  Ref<TRecorder> real = New<TRecorder>();
  real->Name = u"Special";
  owner->AddChild(real);
  owner->AutoRegisterFields();
  EXPECT_EQ(owner->Special, real);
  // Prototypes outlive the test and TearDown leaves them alone.
  ClearPrototypes();
}
