// Buttons: the state each combination of activation and pointer gives, the fades of the state
// children at frame factors 1 and 2, the two tables of the screen file, and the light button.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/system/DeltaTime.h"
#include "engine/presentation/ui/UIButton.h"
#include "platform/DrawRecorder.h"
#include "tests/engine/presentation/ui/UIFixture.h"

using platform::DrawOp;
using uitest::UIFixture;

namespace {

// Loads buttons from a written screen file and drives them frame by frame. Step sets the clock and
// pointer, and the tests read the alpha of the state children or the fade values.
class UIButtonTest : public UIFixture {
protected:
  void SetUp() override {
    UIFixture::SetUp();
    TUITextBox::StaticClass();
    TUIButton::StaticClass();
    TUITextButton::StaticClass();
    TUILightButton::StaticClass();
    // A clock step of 1 ms is a frame of factor 1 (a 60 fps frame), 2 ms one of factor 2.
    EngineDeltaTime()->SetFPS(1000);
    // Takes the present clock as the starting point, so the first Step measures only its own
    // advance.
    UpdateDeltaTime();
    screen = MakeScreen("S");
  }
  void TearDown() override {
    // The frame rate is shared by the whole program, so it goes back to 60 for the tests that
    // follow.
    EngineDeltaTime()->SetFPS(60);
    UIFixture::TearDown();
  }

  // A button at 0, 0 of 100 x 40 with the given children and entries, started.
  Ref<TUIButton> LoadButton(const std::string& entries, const std::string& children) {
    // The button's own entries come first and the child objects are nested in the same block. The
    // button is then found by its name B.
    LoadScreen(screen, "Object{\n\tType = 4\n\tBase = \"B\", 1\n\tState = \"0,0,100,40\"\n" + entries + children + "}\n");
    screen->Start();
    return Cast<TUIButton>(screen->FindObject(u"B"));
  }

  static std::string Child(int type, const char* name, int id) {
    return "\tObject{\n\t\tType = " + std::to_string(type) + "\n\t\tBase = \"" + name + "\", " + std::to_string(id) +
           "\n\t}\n";
  }

  // The names matter: the button puts these children in Image[0] to Image[3] and Text[0] to
  // Text[3] in the order normal, over, click, unactive.
  static std::string AllChildren() {
    return Child(2, "NormalImg", 2) + Child(2, "OverImg", 3) + Child(2, "ClickImg", 4) + Child(2, "UnactiveImg", 5) +
           Child(5, "NormalTxt", 6) + Child(5, "OverTxt", 7) + Child(5, "ClickTxt", 8) + Child(5, "UnactiveTxt", 9);
  }

  // One frame of factor f with the pointer so.
  void Step(int f, int x, int y, bool down, int hit = 0) {
    // The time step and the pointer must be set before the frame runs, as the update reads both.
    Advance(f);
    UpdateDeltaTime();
    testsupport::SetPointer(x, y, down, hit);
    Frame(screen);
  }

  Ref<TAppScreen> screen;
};

TEST_F(UIButtonTest, TheStateTable) {
  struct Case {
    int activated, over, held, clicked, state;
  };
  Ref<TUIButton> b = New<TUIButton>();
  Ref<TUILightButton> l = New<TUILightButton>();
  // Held or clicked gives state 2 whatever else is set, then hover gives 1, and only then does
  // activation choose between 0 and 3. So a deactivated button with isOver set is still in state
  // 1.
  for (const Case& c : {Case{1, 0, 0, 0, 0}, Case{1, 1, 0, 0, 1}, Case{1, 1, 1, 0, 2}, Case{1, 0, 0, 1, 2},
                        Case{1, 1, 0, 1, 2}, Case{0, 0, 0, 0, 3}, Case{0, 1, 0, 0, 1}, Case{0, 0, 1, 0, 2}}) {
    // Both classes are set through their common base, so one table holds the two to the same rule.
    for (TUIObject* w : {static_cast<TUIObject*>(b.Get()), static_cast<TUIObject*>(l.Get())}) {
      w->isActivated = c.activated;
      w->isOver = c.over;
      w->isHolded = c.held;
      w->isClicked = c.clicked;
    }
    EXPECT_EQ(b->CurrStateId(), c.state) << c.activated << c.over << c.held << c.clicked;
    EXPECT_EQ(l->CurrStateId(), c.state) << c.activated << c.over << c.held << c.clicked;
  }
  EXPECT_EQ(b->isHoverable, 1);
  EXPECT_EQ(b->isClickable, 1);
  EXPECT_EQ(l->Name, u"LightButton");
  EXPECT_EQ(New<TUITextButton>()->Name, u"TextButton");
}

TEST_F(UIButtonTest, ChildrenAreBoundByExactNameAndRemovedOnesAreUnbound) {
  // Two children are wrong on purpose: "overimg" differs in case, and "ClickTxt" is an image (type
  // 2) where a text (type 5) is needed.
  Ref<TUIButton> b = LoadButton("", Child(2, "NormalImg", 2) + Child(2, "overimg", 3) + Child(5, "OverTxt", 4) +
                                        Child(2, "ClickTxt", 5));
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->Image[0]);
  EXPECT_FALSE(b->Image[1]) << "names compare exactly";
  EXPECT_TRUE(b->Text[1]);
  EXPECT_FALSE(b->Text[2]) << "an image named as a text is not bound";
  // Removing a child must also empty its slot, or the button would go on fading a widget it no
  // longer has.
  b->RemoveChild(b->Image[0]);
  EXPECT_FALSE(b->Image[0]);
}

// 500 ms is 30 frames at factor 1 and 15 at factor 2.
TEST_F(UIButtonTest, HoverFadesTheOverChildrenInAndOutOver500MsAtAnyFrameFactor) {
  for (int factor : {1, 2}) {
    screen = MakeScreen("S");
    // DontHideWhen holds four numbers for each state child, one per state. The four leading ones
    // keep the normal children shown in every state, and the zeros let the others fade out.
    Ref<TUIButton> b = LoadButton("\tChangeTime = \"500 500 500 500 500 500 500 500\"\n\tDontHideWhen = \"1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0\"\n",
                                  AllChildren());
    ASSERT_TRUE(b);
    Step(factor, 200, 200, false);
    EXPECT_EQ(b->Image[1]->RGB->a, 0);
    int frames60 = 0;  // time in frames of 60 per second
    // The limit of 200 ends the loop if the fade never completes, and the check after it then
    // fails.
    while (b->Image[1]->RGB->a < 1 && frames60 < 200) {
      Step(factor, 50, 20, false);
      frames60 += factor;
      EXPECT_EQ(b->Image[0]->RGB->a, 1) << "the normal picture stays underneath";
    }
    // The count grows by the factor, so the end can be met only to within one step: 1 frame at
    // factor 1, 2 at factor 2.
    EXPECT_NEAR(frames60, 30, factor) << factor;
    EXPECT_EQ(b->Text[1]->RGB->a, 1);
    frames60 = 0;
    while (b->Image[1]->RGB->a > 0 && frames60 < 200) {
      Step(factor, 200, 200, false);
      frames60 += factor;
    }
    EXPECT_NEAR(frames60, 30, factor) << factor;
  }
}

TEST_F(UIButtonTest, ZeroTimesSwitchAtOnceAndAMissingHideTableHidesTheNormalChildren) {
  Ref<TUIButton> b = LoadButton("\tChangeTime = \"0 0 0 0 0 0 0 0\"\n", AllChildren());
  ASSERT_TRUE(b);
  // With a time of 0 a single frame brings the over children to full and takes the normal ones to
  // nothing.
  Step(1, 50, 20, false);
  EXPECT_EQ(b->Image[1]->RGB->a, 1);
  EXPECT_EQ(b->Image[0]->RGB->a, 0) << "no DontHideWhen entry reads as all zeros";
  Step(1, 50, 20, true, 1);  // pressed
  EXPECT_EQ(b->Image[2]->RGB->a, 1);
  EXPECT_EQ(b->Image[1]->RGB->a, 0);
  b->Deactivate();
  // The pointer is still on the button, yet state 3 shows. By the state table this needs isOver at
  // 0, so a deactivated button does not count as hovered in the update.
  Step(1, 50, 20, false);
  EXPECT_EQ(b->Image[3]->RGB->a, 1);
  EXPECT_EQ(b->Image[2]->RGB->a, 0);
  EXPECT_EQ(b->Text[3]->RGB->a, 1);
}

TEST_F(UIButtonTest, AButtonWithoutAnOverImageStillChangesState) {
  Ref<TUIButton> b = LoadButton("\tChangeTime = \"0 0 0 0 0 0 0 0\"\n", Child(2, "NormalImg", 2));
  ASSERT_TRUE(b);
  Step(1, 50, 20, false);
  // dStatePer is the value aimed at and StatePer the one reached. Both move for state 1 though no
  // child is bound to it, so the normal image still hides.
  EXPECT_EQ(b->dStatePer[1], 1);
  EXPECT_EQ(b->StatePer[1], 1);
  EXPECT_EQ(b->Image[0]->RGB->a, 0);
}

TEST_F(UIButtonTest, TablesReadMissingValuesAsZeroAndAreWrittenBack) {
  Ref<TUIButton> b = New<TUIButton>();
  EXPECT_EQ(b->ChangeTimeString(), u"500 500 500 500 500 500 500 500");
  EXPECT_EQ(b->DontHideWhenString(), u"1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0");
  // An entry that is present replaces the whole table: the values it lacks become 0 and do not
  // keep the default 500 or 1.
  b->LoadOwn(ParseBlockText(u"ChangeTime = \"100 200 300\"\nDontHideWhen = \"0 1\"\n", u"Object"));
  EXPECT_EQ(b->ChangeTimeString(), u"100 200 300 0 0 0 0 0");
  EXPECT_EQ(b->DontHideWhenString(), u"0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  Ref<TBlockFile> out = CreateBlock(u"Object");
  b->SaveOwn(out);
  EXPECT_EQ(BlockGetString(out, u"ChangeTime"), u"100 200 300 0 0 0 0 0");
  Ref<TUIButton> copy = Cast<TUIButton>(b->Copy());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->DontHideWhenString(), b->DontHideWhenString());
}

TEST_F(UIButtonTest, TextsReachEveryStateTextTogether) {
  Ref<TUIButton> b = CreateStandardButton();
  b->SetText(u"Play");
  // SetText must reach all four texts, since any of them may be the one shown when the state
  // changes.
  for (const Ref<TUITextBox>& t : b->Text) {
    ASSERT_TRUE(t);
    EXPECT_EQ(t->CurrText, u"Play");
  }
  EXPECT_TRUE(b->Collider);
  Ref<TUITextButton> tb = CreateStandardTextButton();
  EXPECT_TRUE(tb->Text[3]);
  EXPECT_FALSE(tb->Image[0]);
  // This kind has just the normal and over images, so its click and unactive slots stay empty.
  Ref<TUIButton> two = CreateTwoImageButton();
  EXPECT_TRUE(two->Image[1]);
  EXPECT_FALSE(two->Image[2]);
  EXPECT_EQ(two->Children.Count(), 2);
}

TEST_F(UIButtonTest, TheLightButtonLightsWhileHoveredGoesDarkWhenPressedOrDeactivated) {
  WriteFile(platform::ToUtf8(screen->GetUrl()) + "pic.bmp", uitest::Bmp(8, 8));
  LoadScreen(screen, "Object{\n\tType = 14\n\tBase = \"L\", 1\n\tState = \"0,0,100,40\"\n\tUrl = \"pic.bmp\"\n\tFlags = \"1 0 0 1 0 0\"\n}\n");
  screen->Start();
  Ref<TUILightButton> l = Cast<TUILightButton>(screen->FindObject(u"L"));
  ASSERT_TRUE(l);
  int frames = 0;
  while (l->OverPer < 1 && frames < 100) {
    Step(1, 50, 20, false);
    ++frames;
  }
  // Over 20 frames of factor 1 the light rises by about 0.05 a frame.
  EXPECT_EQ(frames, 20);
  Step(1, 50, 20, true, 1);
  // The aim drops to 0 at once, while OverPer follows it gradually and so is only a little below 1
  // after this frame.
  EXPECT_EQ(l->dOverPer, 0) << "held shows no light";
  EXPECT_LT(l->OverPer, 1);
  Step(1, 50, 20, false);  // released over it: clicked this frame
  // The frame of the release still counts as clicked, which is state 2 as in the table, so the
  // light returns one frame later.
  EXPECT_EQ(l->dOverPer, 0);
  Step(1, 50, 20, false);
  EXPECT_EQ(l->dOverPer, 1);
  {
    // The picture is drawn plainly and then once more with light blending, at no more than a
    // quarter of full alpha. The blend must be back to normal afterwards for whatever is drawn
    // next.
    platform::DrawRecorder rec;
    l->Draw();
    ASSERT_EQ(rec.Calls().size(), 2u);
    EXPECT_EQ(rec.Calls()[0].state.blend, platform::kAlphaBlend);
    EXPECT_EQ(rec.Calls()[1].state.blend, platform::kLightBlend);
    EXPECT_NEAR(rec.Calls()[1].state.alpha, l->OverPer * 0.25f, 1e-5);
    EXPECT_EQ(platform::GetBlend(), platform::kAlphaBlend);
  }
  l->Deactivate();
  Step(1, 50, 20, false);
  // Deactivating puts the light out by the next frame, without the gradual fall seen on a press.
  EXPECT_EQ(l->OverPer, 0);
  platform::DrawRecorder rec;
  l->Draw();
  EXPECT_EQ(rec.Calls().size(), 1u) << "a dark button draws once";
}

}  // namespace
