// Screens and pop-ups on their own: set-up once, start once, prepare on every entry, layer lists,
// the screen as root of the world transform, flags text, the lock, ids, the pop-up stack, assets
// and the screen file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recording.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppTime.h"
#include "platform/Files.h"

using namespace appcoretest;

namespace {

using Lines = std::vector<std::string>;

using ScreenTest = FolderFixture;

// The fixture points ScreensFolder and LocalFolder into a temporary directory, so paths are
// compared with those globals and not with literal text. The text file is laid out flat under
// txt/, while the screen gets a folder of its own name.
TEST_F(ScreenTest, SetupRunsOnceAndLaysOutTheFolders) {
  Ref<RecScreen> s = MakeScreen<RecScreen>("Title");
  AddObject(s, "child");
  s->Setup();
  s->Setup();
  EXPECT_EQ(Log().Count("Title.OnSetup"), 1);
  EXPECT_EQ(s->FileUrl, ScreensFolder + u"Title/Title.AppScreen");
  EXPECT_EQ(s->TextUrl, LocalFolder + u"txt/Title.txt");
  EXPECT_EQ(platform::FileType(ScreensFolder + u"Title"), platform::FILETYPE_DIR);
  // With the option on, a screen without a text file gets an empty one.
  EXPECT_EQ(platform::FileSize(s->TextUrl), 0);

  // The option is a global that outlives the test, so it goes back to 1 right after Setup. Left at
  // 0, later tests would run without the empty text files.
  AutoSaveScreensTextFiles = 0;
  Ref<RecPopUp> p = MakeScreen<RecPopUp>("Ask");
  p->Setup();
  AutoSaveScreensTextFiles = 1;
  // A pop-up keeps the .AppScreen extension; its place under PopUpsFolder is what sets it apart
  // from a screen.
  EXPECT_EQ(p->FileUrl, PopUpsFolder + u"Ask/Ask.AppScreen");
  EXPECT_EQ(platform::FileType(p->TextUrl), platform::FILETYPE_NONE);
  EXPECT_EQ(Log().Count("Ask.OnInit"), 1);
}

TEST_F(ScreenTest, TextsComeFromTheScreensTextFile) {
  // Saved before Setup, which is when the screen picks its texts up. The two kinds of line break
  // both end a line, and the break at the very end adds no third one, so GetTxtArray gives two
  // texts.
  platform::SaveText(LocalFolder + u"txt/Texts.txt", u"first\r\nsecond\n");
  Ref<RecScreen> s = MakeScreen<RecScreen>("Texts");
  Ref<RecObject> o = AddObject(s, "o");
  s->Setup();
  struct Case {
    int line;
    const char16_t* text;
  };
  for (const Case& c : {Case{1, u"first"}, Case{2, u"second"}, Case{0, u""}, Case{3, u""}, Case{-1, u""}}) {
    EXPECT_EQ(s->GetTxt(c.line), c.text) << c.line;
    EXPECT_EQ(o->GetTxt(c.line), c.text) << c.line;  // an object asks its screen
  }
  EXPECT_EQ(s->GetTxtArray(), (std::vector<String>{u"first", u"second"}));

  AutoSaveScreensTextFiles = 0;
  Ref<RecScreen> none = MakeScreen<RecScreen>("NoTexts");
  none->Setup();
  AutoSaveScreensTextFiles = 1;
  EXPECT_TRUE(none->TxtFile.IsNull());
  EXPECT_EQ(none->GetTxt(1), u"");
  // Without a text file the array still holds one empty text, not none.
  EXPECT_EQ(none->GetTxtArray(), std::vector<String>{u""});
}

TEST_F(ScreenTest, EnteredTwiceStartsOnceAndPreparesTwice) {
  Ref<RecScreen> s = MakeScreen<RecScreen>("S");
  AddObject(s, "o");
  ChangeScreenInstantly(s);
  // Entering the screen that is already current counts as a new entry and prepares it again.
  ChangeScreenInstantly(s);
  EXPECT_EQ(Log().Count("S.OnStart"), 1);
  EXPECT_EQ(Log().Count("S.OnPrepare"), 2);
  // The screen's own hook comes before its game objects are prepared.
  EXPECT_EQ(Log().With("")[1], "S.OnPrepare");
  // With("") returns the whole log, since an empty prefix matches each line, so these indexes are
  // positions among all recorded events.
  EXPECT_EQ(Log().With("")[2], "o.OnPrepare");
}

// The last two arguments of AddObject are the draw layer and the update layer, and 0 keeps an
// object out of that list. "two" draws in layer 2 but updates in the tree walk; "upd1" does the
// reverse. A layered object brings its children along, as "twoChild" shows.
TEST_F(ScreenTest, LayeredObjectsDrawAndUpdateInLayerOrderThenTheTree) {
  Ref<RecScreen> s = MakeScreen<RecScreen>("S");
  Ref<RecObject> two = AddObject(s, "two", 2, 0);
  AddObject(two, "twoChild");
  AddObject(s, "plain");
  AddObject(s, "one", 1, 0);
  Ref<RecObject> off = AddObject(s, "off");
  AddObject(off, "offUpdated", 0, 3);
  AddObject(off, "offDrawn", 3, 0);
  AddObject(s, "upd2", 0, 2);
  AddObject(s, "upd1", 0, 1);
  off->Disable();
  ChangeScreenInstantly(s);
  // Entering the screen has already logged its start and prepare hooks. They are dropped here so
  // that the comparison below covers DrawScreen alone.
  Log().Clear();
  s->DrawScreen();
  const Lines drawn = {"S.DrawFirst", "one.OnDraw", "two.OnDraw", "twoChild.OnDraw", "S.OnDraw",
                       "plain.OnDraw", "upd2.OnDraw", "upd1.OnDraw"};
  // The hidden parent "off" also keeps "offDrawn" from drawing although it is in layer 3. Since
  // the whole log is compared, a clear or flip made by DrawScreen would fail here too.
  EXPECT_EQ(Log().With(""), drawn);
  Log().Clear();
  s->UpdateScreen();
  // A layered object under a disabled parent is still updated from the list.
  const Lines updated = {"S.OnUpdateStart", "S.UpdateOwn",   "S.OnUpdate",    "upd1.OnUpdate", "upd2.OnUpdate",
                         "offUpdated.OnUpdate", "two.OnUpdate", "twoChild.OnUpdate", "plain.OnUpdate",
                         "one.OnUpdate", "S.OnUpdateEnd"};
  EXPECT_EQ(Log().With(""), updated);
  // Changing a layer rebuilds the lists.
  two->SetDrawLayer(0);
  // "one" in layer 1 and "offDrawn" in layer 3 remain, so the list counts objects under a disabled
  // parent as well; the disabled state matters when drawing, not when listing.
  EXPECT_EQ(s->Objects_Draw.Count(), 2);
}

TEST_F(ScreenTest, TheScreenIsItsOwnParentInTheWorldTransform) {
  Ref<RecScreen> s = MakeScreen<RecScreen>("S");
  s->Dim->x = 10;
  s->Dim->y = 20;
  s->TFR->sx = 2;
  s->TFR->sy = 3;
  s->TFR->Rotation = 30;
  s->RGB->r = 100;
  s->RGB->a = 0.5f;
  Ref<RecObject> o = AddObject(s, "o");
  o->Dim->x = 5;
  s->CalculateChildren();
  // The screen's own scale is applied to itself: x is 10 * 2, y is 20 * 3 and the scales are 2 * 2
  // and 3 * 3. Rotation and alpha are not applied twice: 30 does not become 60, and 0.5 does not
  // become 0.25.
  EXPECT_FLOAT_EQ(s->x, 20);
  EXPECT_FLOAT_EQ(s->y, 60);
  EXPECT_FLOAT_EQ(s->ScaleX, 4);
  EXPECT_FLOAT_EQ(s->ScaleY, 9);
  EXPECT_FLOAT_EQ(s->Rotation, 30);
  EXPECT_FLOAT_EQ(s->Alpha, 0.5f);
  // The red of 100 reaches neither the screen's ColorRed nor the child's, while the screen's alpha
  // of 0.5 does pass down to the child.
  EXPECT_EQ(s->ColorRed, 255);
  EXPECT_EQ(o->ColorRed, 255);
  EXPECT_FLOAT_EQ(o->Alpha, 0.5f);
}

TEST_F(ScreenTest, FlagsText) {
  Ref<TAppScreen> s = New<TAppScreen>();
  EXPECT_EQ(s->GetFlagsString(), u"1 0 0 0 1 0");
  struct Case {
    const char16_t* text;
    const char16_t* flags;
  };
  // Flags are read by position. A short text changes the leading ones and leaves the rest at their
  // defaults, so "0 1 1" keeps the final "0 1 0"; numbers after the sixth are ignored. Both "$1"
  // and "%1" read as 1.
  const Case cases[] = {
      {u"0 1 1", u"0 1 1 0 1 0"},
      {u"1 0 0 1 0 1 7 7", u"1 0 0 1 0 1"},
      {u"", u"1 0 0 0 1 0"},
      {u"$1 %1", u"1 1 0 0 1 0"},
  };
  for (const Case& c : cases) {
    // A new screen for each case, because flags missing from the text keep their present value and
    // would otherwise carry over from the case before.
    Ref<TAppScreen> t = New<TAppScreen>();
    t->SetFlagsFromString(c.text);
    EXPECT_EQ(t->GetFlagsString(), c.flags) << platform::ToUtf8(c.text);
  }
}

TEST_F(ScreenTest, ATimedLockEndsOnTheFirstUpdateAfterItsTime) {
  Ref<RecScreen> s = MakeScreen<RecScreen>("S");
  Ref<TGameObject> w = New<TGameObject>();
  s->Lock(500);
  EXPECT_EQ(Log().Count("S.OnLock"), 1);
  // All five fields are filled by hand. The getters below must answer null because of the lock,
  // not because there is nothing to report.
  for (Ref<TGameObject> TAppScreen::*field : {&TAppScreen::Clicked_UIObject, &TAppScreen::Over_UIObject,
                                              &TAppScreen::Hold_UIObject, &TAppScreen::HoldEnd_UIObject,
                                              &TAppScreen::OverEnd_UIObject})
    (*s).*field = w;
  EXPECT_TRUE(s->GetClickedUI().IsNull());
  EXPECT_TRUE(s->GetOverUI().IsNull());
  EXPECT_TRUE(s->GetHoldedUI().IsNull());
  EXPECT_TRUE(s->GetReleasedUI().IsNull());
  EXPECT_TRUE(s->GetLeftUI().IsNull());
  // The limit itself still counts as locked: at 500 ms the update changes nothing, at 501 it
  // unlocks. The lock is tested in UpdateScreen, so moving the clock alone does not end it.
  Now() += 500;
  s->UpdateScreen();
  EXPECT_EQ(s->isLocked, 1);
  Now() += 1;
  s->UpdateScreen();
  EXPECT_EQ(s->isLocked, 0);
  EXPECT_EQ(Log().Count("S.OnUnlock"), 1);
  // The update cleared the frame's UI state; queries answer again.
  s->Clicked_UIObject = w;
  EXPECT_EQ(s->GetClickedUI(), w);

  // A time of 0 means no time limit; such a lock stays until Unlock is called.
  s->Lock(0);
  Now() += 100000;
  s->UpdateScreen();
  EXPECT_EQ(s->isLocked, 1);
  s->Unlock();
  EXPECT_EQ(s->isLocked, 0);
}

TEST_F(ScreenTest, NewIdsAndTheEditingOperations) {
  Ref<RecScreen> s = MakeScreen<RecScreen>("S");
  EXPECT_EQ(s->GetNewId(), 1);
  Ref<RecObject> a = AddObject(s, "a");
  Ref<RecObject> b = AddObject(a, "b");
  Ref<RecObject> c = AddObject(s, "c");
  a->Id = 3;
  b->Id = 7;
  c->Id = 0;
  // The new id is one above the highest in the whole tree, nested objects included: the 7 of "b"
  // gives 8. With no ids at all it is 1.
  EXPECT_EQ(s->GetNewId(), 8);
  s->AutoIds();
  EXPECT_EQ(c->Id, 1);  // the count moves on only when it gives an id, and ignores ids in use
  s->ClearIds();
  EXPECT_EQ(s->GetNewId(), 1);
  s->AutoLayers();
  // Layers are numbered depth first, a parent before its children and those before the next
  // sibling.
  EXPECT_EQ(a->DrawLayer, 1);
  EXPECT_EQ(b->DrawLayer, 2);
  EXPECT_EQ(c->DrawLayer, 3);
  EXPECT_EQ(s->Objects_Draw.Count(), 3);
  s->ClearLayers();
  EXPECT_EQ(s->Objects_Draw.Count(), 0);

  // Accepting this move would make a and b each other's parent and cut both off from the screen.
  s->MoveObject(a, b);  // into its own child: refused
  EXPECT_EQ(a->Parent, s.Get());
  s->MoveObject(b, c);
  EXPECT_EQ(b->Parent, c.Get());
  EXPECT_EQ(a->Children.Count(), 0);
}

TEST_F(ScreenTest, ThePopUpStack) {
  Ref<RecScreen> s = MakeScreen<RecScreen>("S");
  Ref<RecPopUp> p1 = MakeScreen<RecPopUp>("P1");
  Ref<RecPopUp> p2 = MakeScreen<RecPopUp>("P2");
  ChangeScreenInstantly(s);
  // Leaves a key hit waiting, so that the check after OpenPopUp shows the flush and not just an
  // idle keyboard.
  Tap(SDL_SCANCODE_X);
  OpenPopUp(p1);
  EXPECT_EQ(platform::KeyHit('X'), 0);  // the keyboard is flushed
  OpenPopUp(p2);
  EXPECT_EQ(s->isPopUpShowed(), 1);
  EXPECT_EQ(s->isPopUp(p1), 1);
  EXPECT_EQ(GetCurrentPopUp(), p2);
  EXPECT_EQ(MainLoop::GetCurrScreenPopUp(), p2);
  EXPECT_EQ(s->isAnyPopUpHidingScreen(), 0);
  // p1 lies under p2 here, so the question is answered for the whole stack and not just for the
  // pop-up on top.
  p1->isScreenAtBackDrawed = 0;
  EXPECT_EQ(s->isAnyPopUpHidingScreen(), 1);
  // Shown a second time: started once, prepared and shown again.
  ClosePopUp(p1);
  OpenPopUp(p1);
  EXPECT_EQ(Log().Count("P1.OnStart"), 1);
  EXPECT_EQ(Log().Count("P1.OnPrepare"), 2);
  EXPECT_EQ(Log().Count("P1.OnShow"), 2);
  EXPECT_EQ(Log().Count("P1.OnLeave"), 1);
  // Hiding a pop-up clears the current screen's UI state.
  s->Over_UIObject = New<TGameObject>();
  s->HideAllPopUps();
  EXPECT_EQ(s->isPopUpShowed(), 0);
  EXPECT_EQ(Log().Count("P2.OnLeave"), 1);
  EXPECT_EQ(Log().Count("P1.OnLeave"), 2);
  EXPECT_TRUE(s->Over_UIObject.IsNull());
  // With the stack empty, the screen itself is the answer again.
  EXPECT_EQ(MainLoop::GetCurrScreenPopUp(), s);
  s->RemovePopUp(p1);  // not on the stack: nothing
}

// An asset that counts its loads and frees.
class CountingAsset : public TAppAsset {
public:
  // The hooks run when Load or Free really does something, so these counts tell a repeated call
  // from one that took effect.
  int loads = 0, frees = 0;
  void OnLoad() override { ++loads; }
  void OnFree() override { ++frees; }
};

TEST_F(ScreenTest, AssetsLoadOnceAndStayWhenNotFreeable) {
  Ref<CountingAsset> a = New<CountingAsset>();
  a->Load();
  a->Load();
  EXPECT_EQ(a->loads, 1);
  a->Free();
  EXPECT_EQ(a->isLoaded, 0);
  a->Load();
  EXPECT_EQ(a->loads, 2);
  a->isFreeable = 0;
  a->Free();
  a->Free();
  // The one free is the earlier one. With isFreeable at 0, Free neither runs the hook nor clears
  // isLoaded.
  EXPECT_EQ(a->frees, 1);
  EXPECT_EQ(a->isLoaded, 1);
}

TEST_F(ScreenTest, ScreenAssetsGoToTheLoaderOrLoadWithTheScreen) {
  Ref<RecScreen> global = MakeScreen<RecScreen>("G");
  Ref<CountingAsset> a = New<CountingAsset>();
  global->AddAsset(a);
  ASSERT_EQ(Loader::Assets().size(), 1u);
  EXPECT_EQ(Loader::Assets().front(), a);
  ChangeScreenInstantly(global);
  EXPECT_EQ(a->loads, 0);

  Ref<RecScreen> own = MakeScreen<RecScreen>("O");
  // Set before AddAsset, which decides by this flag whether the asset joins the loader's queue.
  // The queue therefore still holds just the first screen's asset.
  own->AreAssetsLoadedGlobaly = 0;
  Ref<CountingAsset> b = New<CountingAsset>();
  own->AddAsset(b);
  EXPECT_EQ(Loader::Assets().size(), 1u);
  ChangeScreenInstantly(own);
  EXPECT_EQ(b->loads, 1);
  own->FreeAssets();
  EXPECT_EQ(b->frees, 1);
}

TEST_F(ScreenTest, TheScreenFileKeepsFlagsAndObjects) {
  Ref<RecScreen> s = MakeScreen<RecScreen>("Saved");
  s->Setup();
  s->isAutoSetup = 0;
  s->isNotSuspentionAware = 1;
  Ref<TGameObject> a = New<TGameObject>();
  a->Name = u"Panel";
  a->Id = 4;
  s->AddChild(a);
  Ref<TGameObject> b = New<TGameObject>();
  b->Name = u"Button";
  b->Id = 5;
  b->DrawLayer = 2;
  a->AddChild(b);
  // The earlier Setup gave the screen its FileUrl and created its folder. Saving now puts the
  // flags and the nested objects where a screen of the same name will look.
  s->SaveScreen(0);

  // A fresh screen of the same name reads it at its set-up.
  Ref<RecScreen> t = MakeScreen<RecScreen>("Saved");
  t->Setup();
  EXPECT_EQ(t->isAutoSetup, 0);
  EXPECT_EQ(t->isNotSuspentionAware, 1);
  Ref<TGameObject> panel = t->FindGameObject(u"Panel");
  ASSERT_FALSE(panel.IsNull());
  EXPECT_EQ(panel->Id, 4);
  Ref<TGameObject> button = t->FindGameObject(u"Button");
  ASSERT_FALSE(button.IsNull());
  EXPECT_EQ(button->Parent, panel.Get());
  // What marks a load in progress must be reset once Setup returns.
  EXPECT_EQ(TAppObj::LoadingFile(), u"");
  EXPECT_EQ(ScreenBeingLoaded(), nullptr);
}

}  // namespace
