// Colliders and viewports: a placed collider's hits, the object's hit test through it, files and
// copies, and a viewport clipping the owner and its children on the offscreen renderer.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/datafiles/Folders.h"
#include "platform/Files.h"
#include "tests/engine/presentation/components/ScopedScreenFolders.h"

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Components.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/Graphics.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Collider.h"
#include "platform/Display.h"
#include "platform/Draw.h"

namespace {

// Checks hit testing and clipping, first on bare components, then through the objects that carry
// them. The fixture installs both component kinds before a test and removes them afterwards,
// because the kind table, the mouse state and the report list are shared by the tests in the
// process. Hit tests either take a point as arguments or read the static mouse position set
// through Pointer. Block tests save a component and load it into a fresh one, the screen test does
// the same through a real file, and the drawing test reads pixels back from a headless display.
class ColliderTest : public ::testing::Test {
protected:
  void SetUp() override {
    TAppCollider::StaticClass();
    TAppViewPort::StaticClass();
    InstallColliderAndViewPortComponents();
    Mouse::ResetState();
    // One test expects exactly one report, so lines left by an earlier test would break its count.
    ClearRecentReports();
  }
  void TearDown() override {
    // Installing an empty kind removes the entry, so later tests in this process don't find these
    // components installed.
    InstallComponentKind(u"Collider", {});
    InstallComponentKind(u"ViewPort", {});
    Mouse::ResetState();
  }
  static void Pointer(int x, int y) {
    Mouse::x = x;
    Mouse::y = y;
  }
};

// The default 64 x 64 square at (100, 100), turned 45 degrees and doubled: a diamond whose corners
// lie 90.5 units out along the axes and whose sides lie 64 units from the centre.
TEST_F(ColliderTest, APlacedColliderAnswersHitsAtRotation45AndScale2) {
  Ref<TAppCollider> c = CreateCollider();
  struct Case {
    float px, py, rot, scale;
    int in;
  };
  // Points lie just either side of an edge. Turned, (140,140) is 40 * 1.414 = 56.6 from the centre
  // along the diagonal, inside 64, while (150,150) is 70.7 and outside. Unturned at scale 2 the
  // half side is 64, so an offset of 60 hits and 70 misses; at scale 1 it is 32, so 30 hits and 35
  // misses.
  for (const Case& k : {Case{100, 100, 45, 2, 1}, Case{180, 100, 45, 2, 1}, Case{100, 185, 45, 2, 1},
                        Case{195, 100, 45, 2, 0}, Case{140, 140, 45, 2, 1}, Case{150, 150, 45, 2, 0},
                        Case{160, 160, 0, 2, 1}, Case{170, 100, 0, 2, 0}, Case{130, 130, 0, 1, 1},
                        Case{135, 100, 0, 1, 0}}) {
    EXPECT_EQ(c->isPointInShape(k.px, k.py, 100, 100, k.rot, k.scale, k.scale), k.in)
        << k.px << "," << k.py << " rot " << k.rot << " scale " << k.scale;
  }
}

TEST_F(ColliderTest, SimplyOverIgnoresWhereTheObjectStandsAndNoShapeIsNeverOver) {
  Ref<TAppCollider> c = CreateCollider();
  // The unplaced square reaches 32 units each way from the origin, so (31,-31) is just inside and
  // x = 33 just outside.
  Pointer(31, -31);
  EXPECT_EQ(c->isSimplyOver(), 1);
  Pointer(33, 0);
  EXPECT_EQ(c->isSimplyOver(), 0);
  Ref<TAppCollider> empty = New<TAppCollider>();
  Pointer(0, 0);
  EXPECT_EQ(empty->isSimplyOver(), 0);
  EXPECT_EQ(empty->isPointInShape(0, 0, 0, 0, 0, 1, 1), 0);
}

TEST_F(ColliderTest, TheObjectsHitTestGoesThroughItsColliderElseItsRectangle) {
  Ref<TGameObject> obj = New<TGameObject>();
  obj->Dim->SetData(0, 0, 20, 10);
  obj->x = 200;
  obj->y = 100;
  obj->ScaleX = obj->ScaleY = 2;
  Pointer(239, 119);  // inside the 40 x 20 rectangle from its corner
  EXPECT_EQ(obj->isObjectOver(), 1);
  EXPECT_EQ(obj->isSimplyOver(), 0) << "no collider";
  Pointer(241, 100);
  EXPECT_EQ(obj->isObjectOver(), 0);
  // From here the hit area is 136 to 264 across and 36 to 164 down. (150,50) lies outside the old
  // rectangle, so a hit there can only come from the collider; (270,100) misses both.
  obj->Collider = CreateCollider();  // centred on the position, 128 x 128 at scale 2
  Pointer(150, 50);
  EXPECT_EQ(obj->isObjectOver(), 1);
  EXPECT_EQ(obj->isSimplyOver(), 1);
  Pointer(239, 119);
  EXPECT_EQ(obj->isObjectOver(), 1);
  Pointer(270, 100);
  EXPECT_EQ(obj->isObjectOver(), 0);
}

TEST_F(ColliderTest, AColliderRoundTripsThroughItsBlockAndIsCopiedWithItsObject) {
  Ref<TAppCollider> c = New<TAppCollider>();
  c->Shape = CreateShape({0, 10, 0}, {0, 0, 10}, 4, 5);
  Ref<TBlockFile> block = CreateBlock(u"Collider");
  c->Save(block);
  ASSERT_TRUE(block->isBlock(u"Shape"));
  Ref<TAppCollider> back = New<TAppCollider>();
  back->Load(block);
  ASSERT_TRUE(back->Shape);
  // The values are compared exactly, without a tolerance, so nothing may be rounded on the way
  // through the block.
  EXPECT_EQ(back->Shape->PolyDist, c->Shape->PolyDist);
  EXPECT_EQ(back->Shape->PolyRot, c->Shape->PolyRot);
  EXPECT_EQ(back->Shape->CDist, c->Shape->CDist);
  EXPECT_EQ(back->Shape->CAngle, c->Shape->CAngle);
  Ref<TAppCollider> none = New<TAppCollider>();
  // Loading a block without a Shape entry still leaves a shape object, one with no points, rather
  // than a null reference.
  none->Load(CreateBlock(u"Collider"));
  ASSERT_TRUE(none->Shape);
  EXPECT_TRUE(none->Shape->PolyDist.empty());

  Ref<TGameObject> obj = New<TGameObject>();
  obj->Collider = c;
  // The viewport is attached before copying; otherwise its absence from the copy would prove
  // nothing.
  CreateViewPort(obj);
  Ref<TGameObject> copy = obj->Copy();
  Ref<TAppCollider> copied = Cast<TAppCollider>(copy->Collider);
  ASSERT_TRUE(copied);
  EXPECT_NE(copied.Get(), c.Get());
  EXPECT_EQ(copied->Shape->PolyDist, c->Shape->PolyDist);
  EXPECT_FALSE(copy->ViewPort) << "a viewport is not copied";
}

TEST_F(ColliderTest, AViewPortWithoutDimIsReportedAndClipsToNothing) {
  Ref<TAppViewPort> v = New<TAppViewPort>();
  EXPECT_EQ(v->View->w, 128);
  v->View->SetData(1, 2, 30, 40);
  Ref<TBlockFile> block = CreateBlock(u"ViewPort");
  v->Save(block);
  Ref<TAppViewPort> back = New<TAppViewPort>();
  back->Load(block);
  EXPECT_EQ(back->View->ToString(), v->View->ToString());
  EXPECT_TRUE(RecentReports().empty());
  // This viewport already holds 30 x 40, so the zeros below show that a missing Dim overwrites the
  // old size instead of keeping it.
  back->Load(CreateBlock(u"ViewPort"));
  EXPECT_EQ(back->View->w, 0);
  EXPECT_EQ(back->View->h, 0);
  ASSERT_EQ(RecentReports().size(), 1u);
  EXPECT_NE(RecentReports()[0].text.find(u"Dim"), String::npos);
  ClearRecentReports();
}

// The "Collider" and "ViewPort" child blocks of an object block: written when the slot is filled,
// read back into working components, the viewport bound to its owner.
class ColliderScreen : public ColliderTest {
protected:
  // Each call gives a new screen with the same name and file path, so a second screen reads what
  // the first one saved.
  static Ref<TAppScreen> Screen() {
    Ref<TAppScreen> s = New<TAppScreen>();
    s->Name = u"Hits";
    platform::CreateDir(s->GetUrl(), true);
    s->FileUrl = s->GetUrl() + u"Hits.AppScreen";
    return s;
  }
  ScopedScreenFolders folders_;
};

TEST_F(ColliderScreen, ComponentBlocksRoundTripThroughAScreenFile) {
  Ref<TAppScreen> out = Screen();
  Ref<TGameObject> obj = New<TGameObject>();
  obj->Name = u"Spot";
  obj->Id = 1;
  obj->Collider = CreateCollider();
  CreateViewPort(obj)->View->SetData(5, 6, 70, 80);
  Ref<TGameObject> plain = New<TGameObject>();
  plain->Name = u"Plain";
  plain->Id = 2;
  out->AddChild(obj);
  out->AddChild(plain);
  out->SaveScreen(0);
  std::string text;
  ASSERT_TRUE(platform::ReadFileBytes(out->FileUrl, text));
  EXPECT_NE(text.find("Collider{"), std::string::npos);
  EXPECT_NE(text.find("ViewPort{"), std::string::npos);
  // The first and last occurrence coincide only if the text appears exactly once, which means the
  // plain object wrote no collider block.
  EXPECT_EQ(text.find("Collider{"), text.rfind("Collider{")) << "only the object with one writes a block";

  Ref<TAppScreen> in = Screen();
  in->Setup();
  Ref<TGameObject> spot = in->FindGameObject(u"Spot");
  ASSERT_TRUE(spot);
  Ref<TAppCollider> c = Cast<TAppCollider>(spot->Collider);
  ASSERT_TRUE(c && c->Shape);
  // The saved object still serves as the reference here, so its screen is freed only at the end.
  EXPECT_EQ(c->Shape->PolyDist, Cast<TAppCollider>(obj->Collider)->Shape->PolyDist);
  Ref<TAppViewPort> v = Cast<TAppViewPort>(spot->ViewPort);
  ASSERT_TRUE(v);
  // The owner must be the newly loaded object, not the one that was saved.
  EXPECT_EQ(v->Obj, spot.Get());
  EXPECT_EQ(v->View->ToString(), u"5,6,70,80");
  Ref<TGameObject> back = in->FindGameObject(u"Plain");
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->Collider);
  EXPECT_FALSE(back->ViewPort);
  in->Free();
  out->Free();
}

// An object filling the whole area, with a child doing the same, drawn through the owner's viewport.
class TFiller : public TGameObject {
  QT_CLASS(TFiller);
  int red = 0;
  // Ignores the object's own place and scale and paints 200 x 200 from the corner, so only the
  // viewport can keep pixels outside it untouched.
  void DrawType() override {
    platform::SetColor(red, 255, 0);
    platform::SetScale(1, 1);
    platform::DrawRect(0, 0, 200, 200);
  }
};
QT_REGISTER_CLASS(TFiller, TGameObject) {}

// Drops the top byte, so colours compare as plain red, green and blue.
uint32_t Rgb(const platform::Pixmap& p, int x, int y) { return p.At(x, y) & 0xFFFFFF; }

TEST_F(ColliderTest, NothingIsDrawnOutsideAViewPortThatFollowsItsOwnersPlaceAndScale) {
  platform::SetHeadlessDisplay(true);
  ASSERT_TRUE(platform::OpenDisplay(200, 200));
  // The virtual area matches the 200 x 200 display, so one unit is one pixel and the coordinates
  // below can be exact.
  SetAspectResolution(200, 200, ASPECT_STRETCH);
  platform::SetClsColor(0, 0, 255);
  ResetViewport();
  platform::Cls();

  Ref<TFiller> owner = New<TFiller>();
  Ref<TFiller> child = New<TFiller>();
  // Red added to the filler's green makes the child yellow, which tells its pixels from the
  // owner's green and the blue background.
  child->red = 255;
  child->DrawLayer = 0;
  owner->AddChild(child);
  owner->Dim->SetData(50, 60, 0, 0);
  owner->TFR->sx = owner->TFR->sy = 0.5f;
  owner->Calculate();
  CreateViewPort(owner);  // 128 x 128 at scale 0.5: 64 x 64 from (50, 60)
  owner->Draw();
  const platform::Pixmap frame = platform::ReadPixels();
  EXPECT_EQ(Rgb(frame, 50, 60), 0xFFFF00u) << "the child is drawn inside";
  // The last pixel inside: 50 + 64 - 1 = 113 across and 60 + 64 - 1 = 123 down.
  EXPECT_EQ(Rgb(frame, 113, 123), 0xFFFF00u);
  // The first four points sit one pixel beyond the left, top, right and bottom edges; the last two
  // are far away. Blue means neither the owner nor the child reached them.
  for (auto [x, y] : {std::pair{49, 60}, {50, 59}, {114, 100}, {80, 124}, {5, 5}, {190, 190}})
    EXPECT_EQ(Rgb(frame, x, y), 0x0000FFu) << x << "," << y;

  // Closed, the whole area is drawable again.
  platform::SetColor(0, 255, 0);
  platform::DrawRect(0, 0, 10, 10);
  // This pixel was blue in the loop above and lies outside the viewport, so green shows that the
  // clipping ended with the owner's drawing.
  EXPECT_EQ(Rgb(platform::ReadPixels(), 5, 5), 0x00FF00u);
}

}  // namespace
