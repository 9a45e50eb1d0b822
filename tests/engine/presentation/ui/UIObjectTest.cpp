// The widget base: over, hold and click worked out from the frame's pointer, the screen's record
// of them, handlers named by registered function, and the global click and hover hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/appcore/Console.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/system/Graphics.h"
#include "tests/engine/presentation/ui/UIFixture.h"

using uitest::UIFixture;

namespace {

// Moves one widget through simulated pointer frames and compares what each frame produced: the
// hooks it fired, the screen's records that name it, and its own state flags. The widget's hooks
// append to one static list, which Step empties before it sets the pointer and runs the screen's
// frame, so the list holds that frame's events alone. State carries over from frame to frame, so
// the order of steps within a test matters. Further tests put registered functions in as handlers,
// load and write them through a screen file's blocks, and call the global hover and click hooks
// directly.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// A widget that notes its hooks and the texts it is given.
class TNotingWidget : public TUIObject {
  QT_CLASS(TNotingWidget);
  String Shown;
  void OnOver() override { Events().push_back("Over"); }
  void OnHolded() override { Events().push_back("Hold"); }
  void OnClicked() override { Events().push_back("Click"); }
  void OnOverEnd() override { Events().push_back("OverEnd"); }
  void OnHoldedEnd() override { Events().push_back("HoldEnd"); }
  void OnClickedEnd() override { Events().push_back("ClickedEnd"); }
  // Keeps the latest text so that a test can tell whether one reached this widget.
  void SetText(StringView text) override { Shown = String(text); }
};

}  // namespace

// The screen file text further down names this class in its Type entries.
QT_REGISTER_CLASS(TNotingWidget, TUIObject) {}

namespace {

// One frame's pointer input and everything expected after it. The press count hit is separate from
// down, so a row can describe a press that was already let go when the frame ran: down false, hit
// 1.
struct FrameCase {
  int x, y;
  bool down;
  int hit;
  const char* events;
  const char* records;  // over, hold, click, release, left
  int isOver, isHolded, isClicked;
};

class UIObjectTest : public UIFixture {
protected:
  // Rows run in order on the same widget, each starting from the state the row before left. The
  // checks don't stop the run, so the frame number, counted from 1, tells which row failed.
  void RunFrames(const std::vector<FrameCase>& frames) {
    int n = 0;
    for (const FrameCase& c : frames) {
      ++n;
      EXPECT_EQ(Step(c.x, c.y, c.down, c.hit), c.events) << "frame " << n;
      EXPECT_EQ(Records(), c.records) << "frame " << n;
      EXPECT_EQ(widget->isOver, c.isOver) << "frame " << n;
      EXPECT_EQ(widget->isHolded, c.isHolded) << "frame " << n;
      EXPECT_EQ(widget->isClicked, c.isClicked) << "frame " << n;
    }
  }

  void SetUp() override {
    UIFixture::SetUp();
    // The list is static and outlives each test, so events from an earlier one must go.
    Events().clear();
    screen = MakeScreen("S");
    widget = New<TNotingWidget>();
    // Place and size: the widget covers 10,10 to 110,60 on the screen.
    widget->Dim->SetData(10, 10, 100, 50);
    widget->isHoverable = 1;
    widget->isClickable = 1;
    screen->AddChild(widget);
  }

  // One frame with the pointer so; the events it fired.
  std::string Step(int x, int y, bool down, int hit = 0) {
    Events().clear();
    testsupport::SetPointer(x, y, down, hit);
    Frame(screen);
    std::string out;
    // Joins with single spaces and none in front: "Over", then "Hold", gives "Over Hold".
    for (const std::string& e : Events()) out += (out.empty() ? "" : " ") + e;
    return out;
  }

  // Which of the screen's five records name the widget: over, hold, click, release, left.
  std::string Records() const {
    // Gives one digit per record: 1 for this widget, 0 for an empty record, and ? for some other
    // object, which matches no expected string. "10110" thus reads as over, clicked and released,
    // but neither held nor left.
    std::string out;
    for (const Ref<TGameObject>& r : {screen->Over_UIObject, screen->Hold_UIObject, screen->Clicked_UIObject,
                                      screen->HoldEnd_UIObject, screen->OverEnd_UIObject})
      out += r.Get() == widget.Get() ? "1" : (r ? "?" : "0");
    return out;
  }

  Ref<TAppScreen> screen;
  Ref<TNotingWidget> widget;
};

TEST_F(UIObjectTest, AClickFiresOnReleaseAfterAHoldEvenWhenThePointerHasLeft) {
  // The hold keeps the widget over while the pointer is at 500,500, and the release frame there
  // still fires Over along with Click. Leaving is reported one frame later, together with the end
  // of the click.
  RunFrames({
                {5, 5, false, 0, "", "00000", 0, 0, 0},                       // outside
                {20, 20, false, 0, "Over", "10000", 1, 0, 0},                 // over
                {20, 20, true, 1, "Over Hold", "11000", 1, 1, 0},             // pressed
                {500, 500, true, 0, "Over Hold", "11000", 1, 1, 0},           // dragged off, held
                {500, 500, false, 0, "Over Click HoldEnd", "10110", 1, 0, 1}, // released off it
                {500, 500, false, 0, "OverEnd ClickedEnd", "00001", 0, 0, 0},
                {500, 500, false, 0, "", "00000", 0, 0, 0},
            });
}

TEST_F(UIObjectTest, APressDraggedOntoTheWidgetHoldsItAndAQuickPressClicksNextFrame) {
  // A hold needs the button down over the widget, not a press that began there. In the fifth row
  // down is already false, yet the press count alone gives one frame of hold, so the click follows
  // in the next. The point 110,60 is 10+100, 10+50: the far corner belongs to the widget.
  RunFrames({
                {0, 0, true, 1, "", "00000", 0, 0, 0},                    // pressed elsewhere
                {30, 30, true, 0, "Over Hold", "11000", 1, 1, 0},         // dragged on
                {30, 30, false, 0, "Over Click HoldEnd", "10110", 1, 0, 1},
                {30, 30, false, 0, "Over ClickedEnd", "10000", 1, 0, 0},
                {110, 60, false, 1, "Over Hold", "11000", 1, 1, 0},       // pressed and let go between frames, on the corner
                {110, 60, false, 0, "Over Click HoldEnd", "10110", 1, 0, 1},
            });
}

TEST_F(UIObjectTest, TheRectangleFollowsTheWorldPlaceAndScale) {
  Ref<TGameObject> panel = New<TGameObject>();
  panel->TFR->sx = 2;  // the widget's world rectangle is 20,20 to 220,120
  panel->TFR->sy = 2;
  // The widget changes parent so that the panel's scale applies to it: 10 becomes 20, 10+100
  // becomes 220 and 10+50 becomes 120.
  screen->RemoveChild(widget);
  screen->AddChild(panel);
  panel->AddChild(widget);
  // Points on the edges and one pixel beyond them: 20 and 220 are inside, 19 and 221 outside.
  for (auto [x, y, over] : std::vector<std::tuple<int, int, int>>{{19, 50, 0}, {20, 20, 1}, {220, 120, 1}, {221, 60, 0}}) {
    Step(x, y, false);
    EXPECT_EQ(widget->isOver, over) << x << "," << y;
  }
}

TEST_F(UIObjectTest, AWidgetThatIsNotClickableRunsItsClickHandlerButIsNotRecordedAsClicked) {
  int clicks = 0;
  RegisterFunc([&clicks] { ++clicks; }, u"Count_Click");
  widget->isClickable = 0;
  // Differs in case from the registered name, and the handler is still found.
  widget->SetFuncOnClick(u"count_click");
  Step(20, 20, true, 1);
  EXPECT_EQ(Records(), "10000");  // held, but not recorded as held
  Step(20, 20, false);
  EXPECT_EQ(clicks, 1);
  // Over and release are recorded; the click digit stays 0 although the handler ran once.
  EXPECT_EQ(Records(), "10010");
}

TEST_F(UIObjectTest, NotHoverableOrDeactivatedWidgetsFireNothing) {
  // Starts a hold, which the following steps then keep or drop.
  Step(20, 20, true, 1);
  widget->isHoverable = 0;
  EXPECT_EQ(Step(20, 20, true), "");
  EXPECT_EQ(widget->isHolded, 1);  // kept while the widget is out of the state machine
  EXPECT_EQ(widget->isOver, 0);
  widget->isHoverable = 1;
  widget->Deactivate();
  EXPECT_EQ(Step(20, 20, false), "");
  EXPECT_EQ(widget->isHolded, 0);  // the hold is dropped: no click follows
  widget->Activate();
  // The pointer is still over the widget with the button up, so a surviving hold would have added
  // a Click here.
  EXPECT_EQ(Step(20, 20, false), "Over");
}

TEST_F(UIObjectTest, HandlersAreRegisteredFunctionsByNameAndNullMeansNone) {
  std::vector<std::string> ran;
  RegisterFunc([&ran] { ran.push_back("over"); }, u"On_Over");
  RegisterFunc([&ran] { ran.push_back("left"); }, u"On_Left");
  RegisterFunc([&ran] { ran.push_back("hold"); }, u"On_Hold");
  RegisterFunc([&ran] { ran.push_back("click"); }, u"On_Click");
  RegisterFunc([&ran] { ran.push_back("release"); }, u"On_Release");
  // A real function under this name shows that the word means no handler even when it could be
  // resolved.
  RegisterFunc([&ran] { ran.push_back("null"); }, u"NULL");
  widget->SetFuncOnOver(u"on_over");
  widget->SetFuncOnOverEnd(u"ON_LEFT");
  widget->SetFuncOnHold(u"On_Hold");
  widget->SetFuncOnClick(u"on_click");
  widget->SetFuncOnRelease(u"On_Release");
  Step(20, 20, true, 1);
  Step(20, 20, false);
  Step(500, 0, false);
  // The first frame gives over and hold, the second over, click and release, the third left. The
  // over handler runs in each frame spent over the widget, not just on entry.
  EXPECT_EQ(ran, (std::vector<std::string>{"over", "hold", "over", "click", "release", "left"}));

  struct Case {
    const char16_t* name;
    const char16_t* stored;
    bool resolved;
  };
  // Any casing of NULL is stored as an empty string, while an unregistered name is kept as
  // written, only without a function.
  for (const Case& c : {Case{u"NULL", u"", false}, Case{u"null", u"", false}, Case{u"nUlL", u"", false},
                        Case{u"", u"", false}, Case{u"say hello", u"say hello", false},
                        Case{u"On_Click", u"On_Click", true}}) {
    widget->SetFuncOnClick(c.name);
    EXPECT_EQ(widget->StringOnClick, c.stored) << platform::ToUtf8(c.name);
    EXPECT_EQ(static_cast<bool>(widget->FuncOnClick), c.resolved) << platform::ToUtf8(c.name);
  }
  // A name that is no registered function runs as a console command line, also while the
  // console is disabled.
  ran.clear();
  OpenedGraphics::isOpened = 1;
  OpenedGraphics::AppWidth = 1920;
  widget->SetFuncOnClick(u"say hello");
  Step(20, 20, true, 1);
  Step(20, 20, false);
  // The click itself adds nothing to this list, since its name resolves to no function; its effect
  // shows in the console log instead.
  EXPECT_EQ(ran, (std::vector<std::string>{"over", "hold", "over", "release"}));
  // The whole line is logged first, then its first word is looked up as the command.
  EXPECT_EQ(Console::GetLogFile(), u"say hello \nERROR: Unknown command \"say\" ! \n");
  // The console state and the two graphics values are static, so they are put back for the tests
  // that follow.
  Console::ResetState();
  OpenedGraphics::isOpened = 0;
  OpenedGraphics::AppWidth = 0;
}

TEST_F(UIObjectTest, TheUIBlockOfAScreenFileNamesTheHandlersAndIsWrittenOnlyWithOne) {
  int clicks = 0;
  RegisterFunc([&clicks] { ++clicks; }, u"Start_Game");
  Ref<TAppScreen> s = MakeScreen("Menu");
  LoadScreen(s,
             "Object{\n\tType = 0, \"TNotingWidget\"\n\tBase = \"Play\", 1\n\tState = \"0,0,100,100\"\n"
             "\tUI{\n\t\tOnClick = \"start_game\"\n\t\tOnOver = \"NULL\"\n\t\tOnHold = \"drop all\"\n\t}\n}\n"
             "Object{\n\tType = 0, \"TNotingWidget\"\n\tBase = \"Quiet\", 2\n}\n");
  // Stops the test here on a wrong count, because the first and last children are used below.
  ASSERT_EQ(s->Children.Count(), 2);
  Ref<TNotingWidget> play = Cast<TNotingWidget>(s->Children.First());
  ASSERT_TRUE(play);
  EXPECT_EQ(play->StringOnClick, u"start_game");
  EXPECT_TRUE(play->FuncOnClick);
  // NULL in a file ends up empty, just as it does when set from code.
  EXPECT_EQ(play->StringOnOver, u"");
  EXPECT_EQ(play->StringOnHold, u"drop all");
  EXPECT_EQ(play->StringOnRelease, u"");
  play->isHoverable = 1;
  testsupport::SetPointer(50, 50, true, 1);
  Frame(s);
  testsupport::SetPointer(50, 50, false);
  Frame(s);
  EXPECT_EQ(clicks, 1);

  const Ref<TBlockFile> written = CreateBlock(u"Object");
  play->SaveTypeData(written);
  EXPECT_EQ(BlockGetString(written, u"UI::OnClick"), u"start_game");
  EXPECT_EQ(BlockGetString(written, u"UI::OnHold"), u"drop all");
  // Once one handler has a name the block is written, and it includes this entry although its name
  // is empty.
  EXPECT_TRUE(BlockExists(written, u"UI::OnOver"));
  const Ref<TBlockFile> quiet = CreateBlock(u"Object");
  Cast<TNotingWidget>(s->Children.Last())->SaveTypeData(quiet);
  EXPECT_FALSE(quiet->isBlock(u"UI"));
}

TEST_F(UIObjectTest, TheHoverHookSoundsOncePerNewlyHoveredWidgetAndTheClickHookOnEveryCall) {
  int hovers = 0, clicks = 0;
  TUIObject::HoverHook = [&hovers] { ++hovers; };
  TUIObject::ClickHook = [&clicks] { ++clicks; };
  Ref<TNotingWidget> other = New<TNotingWidget>();
  const TScreenUIHooks& hooks = TAppScreen::UIHooks();
  // Three calls for the same widget count once, because it is still the last one hovered.
  for (int i = 0; i < 3; ++i) hooks.OnHoverGlobal(widget);
  EXPECT_EQ(hovers, 1);
  hooks.OnHoverGlobal(other);
  hooks.OnHoverGlobal(widget);
  // Only the latest widget is remembered: going to the other one and back counts twice more, 1 to
  // 3.
  EXPECT_EQ(hovers, 3);
  hooks.ForgetHovered();
  hooks.OnHoverGlobal(widget);
  EXPECT_EQ(hovers, 4);
  hooks.OnClickGlobal(widget);
  hooks.OnClickGlobal(widget);
  EXPECT_EQ(clicks, 2);
  // Without hooks nothing is called and nothing is remembered.
  TUIObject::HoverHook = nullptr;
  TUIObject::ClickHook = nullptr;
  // Emptied first, so that a null afterwards proves the next call stored nothing.
  hooks.ForgetHovered();
  hooks.OnHoverGlobal(widget);
  TUIObject::OnClickGlobal();
  EXPECT_TRUE(TUIObject::LastHovered.IsNull());
}

TEST_F(UIObjectTest, TheScreenClearsWidgetStatesAndTextsReachTheSubtree) {
  Step(20, 20, true, 1);
  screen->ClearUIObjects();
  // The flags remembered from the previous frame must be cleared with the current ones.
  EXPECT_EQ(std::vector<int>({widget->isOver, widget->isHolded, widget->isClicked, widget->_LastIsOver,
                              widget->_LastIsHolded, widget->_LastIsClicked}),
            std::vector<int>(6, 0));
  EXPECT_EQ(Step(20, 20, false), "Over");  // the hold is forgotten: no click

  Ref<TNotingWidget> inner = New<TNotingWidget>();
  Ref<TGameObject> plain = New<TGameObject>();
  Ref<TNotingWidget> deep = New<TNotingWidget>();
  widget->AddChild(plain);
  // The object between is no text widget, so this checks that the text passes through it to the
  // widget below.
  plain->AddChild(deep);
  widget->AddChild(inner);
  widget->SetSubText(u"Hello");
  EXPECT_EQ(widget->Shown, u"Hello");
  EXPECT_EQ(inner->Shown, u"Hello");
  EXPECT_EQ(deep->Shown, u"Hello");

  platform::SaveText(LocalFolder + u"txt/Lines.txt", u"one\ntwo\n");
  Ref<TAppScreen> s = MakeScreen("Lines");
  s->Setup();
  s->AddChild(inner);
  inner->SetLine(2);
  EXPECT_EQ(inner->TextLine, 2);
  EXPECT_EQ(inner->Shown, u"two");
  inner->SetLine(7);
  EXPECT_EQ(inner->Shown, u"");
  Ref<TNotingWidget> loose = New<TNotingWidget>();
  loose->SetLine(1);  // no screen: nothing
  EXPECT_EQ(loose->TextLine, 0);
}

TEST_F(UIObjectTest, FreeForgetsTheResolvedHandlers) {
  // The name must resolve, or the handlers would be empty before Free and the checks would prove
  // nothing.
  RegisterFunc([] {}, u"F");
  widget->SetFuncOnOver(u"F");
  widget->SetFuncOnClick(u"F");
  widget->Free();
  EXPECT_FALSE(widget->FuncOnOver);
  EXPECT_FALSE(widget->FuncOnClick);
}

}  // namespace
