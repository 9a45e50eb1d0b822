// Triggers: conditions all holding in one update, one action per update, the owner's playing
// copies, the built-in kinds, their text forms and the prototype registries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/system/AppTime.h"
#include "engine/core/system/GlobalAccess.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/ScriptComponents.h"
#include "engine/presentation/components/Trigger.h"
#include "platform/Clock.h"
#include "platform/Input.h"

namespace {

using platform::FromUtf8;
using platform::ToUtf8;

// Fixture in which time moves only when a test says so: now_ feeds the clock, Advance moves it and
// Update plays one frame of obj_. obj_ owns the triggers, while target_ is what the actions
// change, so a test reads an action's effect from target_ and the state of the queue from Playing.
class TriggerTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallScriptComponents();
    now_ = 10000;
    // The clock's source holds this fixture's address, so TearDown must take it out again before
    // the fixture is destroyed.
    platform::SetMillisecsSource([this] { return now_; });
    ClockSkipPause();
    AppTime();
    Mouse::ResetState();
    platform::FlushKeys();
    // The function registry is static and outlives a test. It starts empty so that a name such as
    // "answer" can be registered by several cases without meeting an older entry.
    GlobalAccessManager::Functions().clear();
    obj_ = New<TGameObject>();
    target_ = New<TGameObject>();
    obj_->Name = u"Owner";
  }

  void TearDown() override {
    obj_->Free();
    target_->Free();
    // Some registered functions capture locals of the test body by reference, and those are gone
    // by now; they must leave the registry before the next test.
    GlobalAccessManager::Functions().clear();
    Mouse::ResetState();
    platform::FlushKeys();
    platform::SetMillisecsSource({});
    ClockSkipPause();
  }

  // A trigger of the owner, with its copy queued for playing.
  Ref<TAppTrigger> Trigger(std::vector<Ref<TAppTriggerCondition>> conditions,
                           std::vector<Ref<TAppTriggerAction>> actions, int repeatable = 0) {
    Ref<TAppTrigger> t = New<TAppTrigger>();
    t->Obj = obj_.Get();
    t->isRepeatable = repeatable;
    for (auto& c : conditions) t->AddCondition(c);
    for (auto& a : actions) t->AddAction(a);
    // Conditions and actions have to be added before this call: AddTrigger queues a separate copy
    // for playing, and what is added to t afterwards would not reach that copy.
    obj_->AddTrigger(t);
    return t;
  }

  // The move is relative unless a test sets toPosition: Move(10, 0) takes x from 0 to 10, and
  // running it again would give 20.
  Ref<TATA_MoveObject> Move(float x, float y) {
    Ref<TATA_MoveObject> m = New<TATA_MoveObject>();
    m->Obj = target_;
    m->x = x;
    m->y = y;
    return m;
  }

  static Ref<TATA_Delay> Delay(int ms) {
    Ref<TATA_Delay> d = New<TATA_Delay>();
    d->Time = ms;
    return d;
  }

  // Updating does not move the clock, so a test that wants time to pass calls Advance first.
  void Update() { UpdateScriptsAndTriggers(*obj_); }
  int Playing() const { return obj_->TriggersToPlay.Count(); }
  void Advance(int64_t ms) { now_ += ms; }

  // Sends the key down and up at once. The hit outlasts the release and waits until something asks
  // for it, so a test can press first and update later.
  static void PressKey(SDL_Keycode key, SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    platform::HandleEvent(e);
    e.type = SDL_KEYUP;
    platform::HandleEvent(e);
  }

  int64_t now_ = 0;
  Ref<TGameObject> obj_;
  Ref<TGameObject> target_;
};

// With the clock at 10000 the delay starts in the first update, still waits at 10499 and ends at
// 10500. That update only finishes the delay, and the next one moves the target. The last update
// shows that the copy has left the queue: otherwise x would become 20.
TEST_F(TriggerTest, DelayThenMoveRunsOneActionPerUpdateAndTheFinishedCopyIsDropped) {
  Ref<TAppTrigger> t = Trigger({}, {Delay(500), Move(10, 0)});
  ASSERT_EQ(Playing(), 1);
  Update();  // no conditions: the delay starts in the first update
  Advance(499);
  Update();
  EXPECT_EQ(target_->Dim->x, 0);
  Advance(1);
  Update();  // the delay is done; the move waits for the next update
  EXPECT_EQ(target_->Dim->x, 0);
  EXPECT_EQ(Playing(), 1);
  Update();
  EXPECT_EQ(target_->Dim->x, 10);
  EXPECT_EQ(Playing(), 0);
  Update();
  EXPECT_EQ(target_->Dim->x, 10);
  EXPECT_EQ(t->isRun, 0);  // the owner's trigger itself never ran: copies do
}

// The repeated delay must take a new start time in each round. If it kept the first one, the
// second wait would be over at once in update 4 and the second move would come at update 5, not 7.
TEST_F(TriggerTest, ARepeatableDelayWaitsEveryTime) {
  Trigger({}, {Delay(100), Move(1, 0)}, 1);
  std::vector<float> xs;
  for (int i = 0; i < 12; ++i) {
    Update();
    xs.push_back(target_->Dim->x);
    Advance(50);
  }
  // Delay ends at +100 (update 2), moves at update 3, waits again from update 4 to 6, moves at 7...
  EXPECT_EQ(xs, (std::vector<float>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3}));
  EXPECT_EQ(Playing(), 1);
}

// Neither reports done: each runs on every update of its trigger from then on, and the move after
// it never starts.
TEST_F(TriggerTest, MethodAndTransformActionsNeverReportDone) {
  enum Kind { kMethod, kTransformAdd, kTransformSet, kTransformWithoutObject };
  struct Case {
    Kind kind;
    float sx, rotation;  // the target's after three updates
    int calls;           // method calls seen
  };
  // Three updates add up for the adding transform: sx is 1 + 3 * 0.5 = 2.5 and rotation 3 * 30 =
  // 90. The setting one writes 0.5 and 30 each time, so repeating it changes nothing more.
  for (const Case& c : {
           Case{kMethod, 1, 0, 3},
           Case{kTransformAdd, 2.5f, 90, 0},
           Case{kTransformSet, 0.5f, 30, 0},
           Case{kTransformWithoutObject, 1, 0, 0},
       }) {
    // The target is shared by all cases, so what the one before changed is put back first.
    target_->TFR->sx = 1;
    target_->TFR->Rotation = 0;
    target_->Dim->x = 0;
    Ref<TAppTriggerAction> action;
    if (c.kind == kMethod) {
      Ref<TATA_RunSimpleMethod> m = New<TATA_RunSimpleMethod>();
      m->Obj = target_;
      m->Meth = target_->FindMethod(u"Disable");
      action = m;
    } else {
      Ref<TATA_TransformObject> tr = New<TATA_TransformObject>();
      // Without an object nothing is transformed, but the action still does not count as done and
      // holds up the move like the others.
      if (c.kind != kTransformWithoutObject) tr->Obj = target_;
      tr->Sx = 0.5f;
      tr->Rotation = 30;
      tr->toSet = c.kind == kTransformSet ? 1 : 0;
      action = tr;
    }
    Trigger({}, {action, Move(5, 0)});
    int calls = 0;
    for (int i = 0; i < 3; ++i) {
      // Enabled again before each update, so every call of Disable shows as its own drop to 0 and
      // can be counted.
      target_->isEnabled = 1;
      Update();
      calls += target_->isEnabled == 0 ? 1 : 0;
    }
    EXPECT_EQ(calls, c.calls) << c.kind;
    EXPECT_FLOAT_EQ(target_->TFR->sx, c.sx) << c.kind;
    EXPECT_FLOAT_EQ(target_->TFR->Rotation, c.rotation) << c.kind;
    EXPECT_EQ(target_->Dim->x, 0) << c.kind;  // the move never starts
    EXPECT_EQ(Playing(), 1) << c.kind;
    target_->isEnabled = 1;
    // The unfinished copy would stay queued and play along in the next case; a fresh owner begins
    // with an empty queue.
    obj_->Free();
    obj_ = New<TGameObject>();
  }
}

// The order of the conditions matters here: the click is checked first, and the key condition is
// the one that uses its input up when it is checked.
TEST_F(TriggerTest, ConditionsMustAllHoldInOneUpdateAndStopAtTheFirstThatFails) {
  Ref<TATC_MouseHit> click = New<TATC_MouseHit>();
  Ref<TATC_KeyHit> key = New<TATC_KeyHit>();
  key->KeyCode = 'A';
  Trigger({click, key}, {Move(1, 0)});
  PressKey(SDLK_a, SDL_SCANCODE_A);
  Update();  // no click: the key is not looked at and keeps its hit
  EXPECT_EQ(target_->Dim->x, 0);
  Mouse::hit[1] = 1;
  Update();  // both hold now: the action runs in the same update
  EXPECT_EQ(target_->Dim->x, 1);
  EXPECT_EQ(platform::KeyHit('A'), 0);  // consumed by the condition
}

// A condition that held in one update is not remembered for the next. In the first update the
// click holds and the key does not; in the second the key is there but the click is gone.
TEST_F(TriggerTest, AClickThatComesWithoutItsKeyDoesNotStartTheTrigger) {
  Ref<TATC_MouseHit> click = New<TATC_MouseHit>();
  Ref<TATC_KeyHit> key = New<TATC_KeyHit>();
  key->KeyCode = 'A';
  Trigger({click, key}, {Move(1, 0)});
  Mouse::hit[1] = 1;
  Update();
  // Without this the click would still be set in the second update, both conditions would hold and
  // the target would move.
  Mouse::hit[1] = 0;
  PressKey(SDLK_a, SDL_SCANCODE_A);
  Update();
  EXPECT_EQ(target_->Dim->x, 0);
}

// Both members are plain function pointers, so the lambdas in the table can capture nothing. The
// condition is built inside the test by make, after SetUp has emptied the function registry, and
// arrange sets the input only then.
struct ConditionCase {
  const char* title;
  Ref<TAppTriggerCondition> (*make)();
  void (*arrange)();  // the frame's input
  int holds;
};

// The answer of the registered test functions. It is a global because the table's lambdas cannot
// capture a local.
int gAnswer = 0;

// The rectangle cases use the default rectangle of a new condition: 100,190 lies in it and 20,100
// does not. For a function, an answer of 3 counts as yes, and Check still returns exactly 1.
const ConditionCase kConditions[] = {
    {"MouseInRectInside", [] { return Ref<TAppTriggerCondition>(New<TATC_MouseInRect>()); },
     [] { Mouse::x = 100, Mouse::y = 190; }, 1},
    {"MouseInRectOutside", [] { return Ref<TAppTriggerCondition>(New<TATC_MouseInRect>()); },
     [] { Mouse::x = 20, Mouse::y = 100; }, 0},
    {"MouseHitLeft", [] { return Ref<TAppTriggerCondition>(New<TATC_MouseHit>()); }, [] { Mouse::hit[1] = 1; }, 1},
    {"MouseHitRightWanted",
     [] {
       auto c = New<TATC_MouseHit>();
       c->Button = 2;
       return Ref<TAppTriggerCondition>(c);
     },
     [] { Mouse::hit[1] = 1; }, 0},
    {"MouseHitOddButtonMeansLeft",
     [] {
       auto c = New<TATC_MouseHit>();
       // A button number outside the known ones falls back to the left button, so the left click
       // satisfies it.
       c->Button = 7;
       return Ref<TAppTriggerCondition>(c);
     },
     [] { Mouse::hit[1] = 1; }, 1},
    {"MouseHitReversedWithoutClick",
     [] {
       auto c = New<TATC_MouseHit>();
       // Reversing turns the result round: with no click the plain check gives 0 and this one 1.
       c->isLogicReversed = 1;
       return Ref<TAppTriggerCondition>(c);
     },
     [] {}, 1},
    {"FunctionTrueAnswersYes",
     [] {
       auto c = New<TATC_FunctionTrue>();
       c->Func = RegisterFuncInt([] { return gAnswer; }, u"answer");
       return Ref<TAppTriggerCondition>(c);
     },
     [] { gAnswer = 3; }, 1},
    {"FunctionTrueAnswersNo",
     [] {
       auto c = New<TATC_FunctionTrue>();
       c->Func = RegisterFuncInt([] { return gAnswer; }, u"answer");
       return Ref<TAppTriggerCondition>(c);
     },
     [] { gAnswer = 0; }, 0},
    {"FunctionTrueWithoutFunction", [] { return Ref<TAppTriggerCondition>(New<TATC_FunctionTrue>()); }, [] {}, 0},
};

// Derives from TriggerTest so that mouse, keys and the function registry are reset before each
// row.
class ConditionTable : public TriggerTest, public ::testing::WithParamInterface<ConditionCase> {};

// The original and its copy are checked on the same input, so a row must use a kind whose check
// leaves the input in place. A key hit would be used up by the first check.
TEST_P(ConditionTable, Checks) {
  const ConditionCase& c = GetParam();
  Ref<TAppTriggerCondition> cond = c.make();
  c.arrange();
  EXPECT_EQ(cond->Check(), c.holds);
  Ref<TAppTriggerCondition> copy = cond->Copy();  // a copy checks alike
  EXPECT_EQ(copy->Check(), c.holds);
}

// The title becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Kinds, ConditionTable, ::testing::ValuesIn(kConditions),
                         [](const ::testing::TestParamInfo<ConditionCase>& info) { return info.param.title; });

// The conditional function answers 0, 0 and then 1, so it holds the trigger for three updates. The
// plain one follows once, and the two empty actions pass without effect. Eight updates are more
// than the four actions need, which shows that neither function is called again afterwards.
TEST_F(TriggerTest, AConditionalFunctionRunsUntilItAnswersAndAPlainOneOnce) {
  int calls = 0, plain = 0;
  Ref<TATA_RunFunction> wait = New<TATA_RunFunction>();
  wait->Func = RegisterFuncInt([&] { return ++calls >= 3 ? 1 : 0; }, u"thrice");
  wait->isConditional = 1;
  Ref<TATA_RunFunction> once = New<TATA_RunFunction>();
  once->Func = RegisterFunc([&] { ++plain; }, u"once");
  Ref<TATA_RunFunction> none = New<TATA_RunFunction>();
  Ref<TATA_MoveObject> nowhere = New<TATA_MoveObject>();
  Trigger({}, {wait, once, none, nowhere});
  for (int i = 0; i < 8; ++i) Update();
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(Playing(), 0);  // without a function or an object the actions are done at once
}

// x goes from 100 to 7 and not to 107, so the position replaces the old one. The second trigger
// has no action whose end could finish it, so its copy is the one still playing.
TEST_F(TriggerTest, MoveToAPositionSetsItAndATriggerWithoutActionsRunsForEver) {
  Ref<TATA_MoveObject> to = Move(7, 8);
  to->toPosition = 1;
  target_->Dim->x = 100;
  Trigger({}, {to});
  Trigger({}, {});
  Update();
  EXPECT_EQ(target_->Dim->x, 7);
  EXPECT_EQ(target_->Dim->y, 8);
  for (int i = 0; i < 3; ++i) Update();
  EXPECT_EQ(Playing(), 1);
}

TEST_F(TriggerTest, CreateTriggerNumbersItAndTheOwnerStartQueuesCopiesWhenNoneAre) {
  CreateTrigger(*obj_);
  CreateTrigger(*obj_);
  Ref<TAppTrigger> third = CreateTrigger(*obj_);
  EXPECT_EQ(ToUtf8(third->Name), "Trigger-3");
  EXPECT_EQ(third->Id, 3);
  EXPECT_EQ(Playing(), 3);
  // Only the queue of copies is emptied; the owner keeps its three triggers, and starting makes
  // new copies from them.
  obj_->TriggersToPlay.Clear();
  StartScriptsAndTriggers(*obj_);
  EXPECT_EQ(Playing(), 3);
  StartScriptsAndTriggers(*obj_);
  EXPECT_EQ(Playing(), 3);  // queued already: nothing more
  // The queued copies are objects of their own, so removing the trigger they came from neither
  // stops nor drops them.
  obj_->RemoveTrigger(third);
  EXPECT_EQ(obj_->Triggers.size(), 2u);
  EXPECT_EQ(Playing(), 3);  // copies play on
}

TEST_F(TriggerTest, CopiesTakeConditionsAndActionsButNotTheDelaysStartOrTheName) {
  Ref<TATA_Delay> d = Delay(300);
  // A start time on the source shows that the copy begins its wait afresh, with 0.
  d->StartTime = 777;
  Ref<TATC_KeyHit> k = New<TATC_KeyHit>();
  k->KeyCode = 13;
  k->isLogicReversed = 1;
  Ref<TAppTrigger> t = Trigger({k}, {d}, 1);
  t->Name = u"Named";
  t->isRun = 1;
  Ref<TAppTrigger> copy = t->Copy();
  EXPECT_TRUE(copy->Name.empty());
  EXPECT_EQ(copy->isRun, 0);
  EXPECT_EQ(copy->isRepeatable, 1);
  ASSERT_EQ(copy->Actions.size(), 1u);
  auto* dc = dynamic_cast<TATA_Delay*>(copy->Actions[0].Get());
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->Time, 300);
  EXPECT_EQ(dc->StartTime, 0);
  // The copied action has to point to the trigger that now holds it, not to the one it was copied
  // from.
  EXPECT_EQ(dc->Trigger, copy.Get());
  auto* kc = dynamic_cast<TATC_KeyHit*>(copy->Conditions[0].Get());
  ASSERT_NE(kc, nullptr);
  EXPECT_EQ(kc->KeyCode, 13);
  EXPECT_EQ(kc->isLogicReversed, 1);
  copy->Free();
}

// SetUp installs the components before every test, so the exact list also shows that repeated
// installs add no kind twice. The ids are the numbers that open the text forms.
TEST_F(TriggerTest, PrototypesAreRegisteredInOrderWithTheirTitles) {
  std::vector<std::string> got;
  for (const auto& c : TriggerConditions()) got.push_back(std::to_string(c->GetId()) + " " + ToUtf8(c->GetTitle()));
  for (const auto& a : TriggerActions()) got.push_back(std::to_string(a->GetId()) + " " + ToUtf8(a->GetTitle()));
  EXPECT_EQ(got, (std::vector<std::string>{"10001 Mouse in rect", "10002 Mouse Hit", "10003 Key Hit",
                                           "10004 Function is True", "20001 Delay", "20002 Run Method",
                                           "20003 Run Function", "20004 MoveObject", "20005 Transform Object"}));
  // Instantiate makes a new element, so a trigger built from a prototype does not change the
  // registered one.
  EXPECT_NE(TriggerActions()[0]->Instantiate(), TriggerActions()[0]);
  // Field names are found whatever their case, and the field keeps its own spelling.
  EXPECT_EQ(New<TATA_Delay>()->GetField(u"TIME")->Name(), u"Time");
  EXPECT_EQ(New<TATA_Delay>()->GetField(u"Trigger"), nullptr);  // the element's own class only
}

TEST_F(TriggerTest, TextFormsOfTheKinds) {
  Ref<TAppTrigger> owner = Trigger({}, {});
  // An action's text refers to its object by Id, so the 9 must be set before anything is saved.
  target_->Id = 9;
  Ref<TATC_MouseInRect> rect = New<TATC_MouseInRect>();
  rect->Dim->SetData(1, 2, 3, 4);
  Ref<TATC_FunctionTrue> fn = New<TATC_FunctionTrue>();
  fn->Func = RegisterFuncInt([] { return 1; }, u"Ready");
  Ref<TATA_RunSimpleMethod> meth = New<TATA_RunSimpleMethod>();
  meth->Obj = target_;
  meth->Meth = target_->FindMethod(u"Disable");
  Ref<TATA_RunFunction> run = New<TATA_RunFunction>();
  run->Func = fn->Func;
  run->isConditional = 1;
  Ref<TATA_TransformObject> tr = New<TATA_TransformObject>();
  tr->Obj = target_;
  tr->Sx = 0.5f;
  tr->toSet = 1;
  // Pieces are parted by spaces, with the id first. A function is written by its name in capitals.
  // An unset function leaves the space after the id, while an unset method leaves the id alone.
  const std::vector<std::pair<Ref<TAppTriggerElement>, std::string>> rows = {
      {rect, "10001 1,2,3,4"},
      {fn, "10004 READY"},
      {New<TATA_RunSimpleMethod>(), "20002"},
      {meth, "20002 9 Disable"},
      {run, "20003 READY 1"},
      {Move(2.5f, -1), "20004 9 2.50000000 -1.00000000 0"},
      {tr, "20005 9 0.500000000 0.00000000 0.00000000 1"},
      {New<TATC_FunctionTrue>(), "10004 "},
  };
  for (const auto& [element, text] : rows) EXPECT_EQ(ToUtf8(element->Save()), text);
  // Back: each kind reads its own form; too few pieces change nothing.
  Ref<TATC_MouseInRect> rect2 = New<TATC_MouseInRect>();
  rect2->Load(SplitFlags(rect->Save()));
  EXPECT_EQ(rect2->Dim->w, 3);
  Ref<TATC_FunctionTrue> fn2 = New<TATC_FunctionTrue>();
  // The name in the text need not be in capitals: "Ready" finds the function that is written as
  // READY.
  fn2->Load(SplitFlags(u"10004 Ready"));
  EXPECT_EQ(fn2->Func, fn->Func);
  Ref<TATA_RunFunction> run2 = New<TATA_RunFunction>();
  run2->Load(SplitFlags(run->Save()));
  EXPECT_EQ(run2->Func, fn->Func);
  EXPECT_EQ(run2->isConditional, 1);
  Ref<TATA_Delay> d = Delay(5);
  d->Load(SplitFlags(u"20001"));
  EXPECT_EQ(d->Time, 5);
  d->Load(SplitFlags(u"20001 250"));
  EXPECT_EQ(d->Time, 250);
  Ref<TATA_TransformObject> tr2 = New<TATA_TransformObject>();
  // The full form has six pieces and this one five, so the element is left as it was: Sx stays 0
  // although a value for it is present.
  tr2->Load(SplitFlags(u"20005 9 1 2 3"));
  EXPECT_EQ(tr2->Sx, 0);
}

}  // namespace
