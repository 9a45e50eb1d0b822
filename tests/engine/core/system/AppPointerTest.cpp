// Name-path pointers over a small registered class and its subclass: each kind reads the current
// value every time, and each way a path can break gives its warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/system/AppError.h"
#include "engine/core/system/AppPointer.h"

using platform::ToUtf8;

namespace {

// A level with values of every kind and two methods.
class TPtrLevel : public Object {
  // Built on Object through its own registration further down. Paths reach its members by the
  // names registered there, not by the C++ member names.
  QT_CLASS(TPtrLevel);
  int Stage = 0;
  float Speed = 0;
  String Title;
  // Counts the runs of Describe. The test expects 2 after GetValue, GetValueInt and Run, which
  // shows that asking a method pointer for a number does not run the method.
  int calls = 0;
  String Describe() {
    ++calls;
    return u"stage " + platform::IntToString(Stage);
  }
  // Gives a number where Describe gives a String, so the tests can see what a text reading makes
  // of a method with another result type.
  int Number() { return 42; }
};

// A game holding a level, and a subclass adding a field.
class TPtrGame : public Object {
  QT_CLASS(TPtrGame);
  Ref<TPtrLevel> Level;
  // Left null by SetUp. A path through it fails with the same "not an object type" text as a path
  // through the plain number Lives.
  Ref<TPtrLevel> NoLevel;
  int Lives = 3;
};

// The game in the fixture is of this class, so "Game.LIVES" has to be found among the inherited
// fields and "Game.bonus" among its own.
class TPtrBigGame : public TPtrGame {
  QT_CLASS(TPtrBigGame);
  int Bonus = 0;
};

QT_REGISTER_CLASS(TPtrLevel, Object) {
  c.Field("Stage", &TPtrLevel::Stage);
  c.Field("Speed", &TPtrLevel::Speed);
  c.Field("Title", &TPtrLevel::Title);
  c.Method("Describe", &TPtrLevel::Describe);
  c.Method("Number", &TPtrLevel::Number);
}
QT_REGISTER_CLASS(TPtrGame, Object) {
  c.Field("Level", &TPtrGame::Level);
  c.Field("NoLevel", &TPtrGame::NoLevel);
  c.Field("Lives", &TPtrGame::Lives);
}
QT_REGISTER_CLASS(TPtrBigGame, TPtrGame) { c.Field("Bonus", &TPtrBigGame::Bonus); }

// Keeps the texts of the recent reports in their stored order and drops their kind, so a whole
// list can be compared in one check.
std::vector<std::string> Reports() {
  std::vector<std::string> out;
  for (const ReportLine& line : RecentReports()) out.push_back(ToUtf8(line.text));
  return out;
}

class AppPointerTest : public testing::Test {
protected:
  // The registries are shared by the whole program, so they are emptied before anything is added.
  // score and ratio are registered by address and must outlive their entries; TearDown empties the
  // lists while the fixture still exists. The last clear drops whatever the set-up itself
  // reported.
  void SetUp() override {
    Clear();
    game = New<TPtrBigGame>();
    game->Level = New<TPtrLevel>();
    RegisterGlobalObject(game, u"Game");
    RegisterGlobalInt(&score, u"Score");
    RegisterGlobalFloat(&ratio, u"Ratio");
    ClearRecentReports();
  }
  void TearDown() override { Clear(); }
  static void Clear() {
    RegisteredObjects().clear();
    RegisteredInts().clear();
    RegisteredFloats().clear();
    ClearRecentReports();
  }
  Ref<TPtrBigGame> game;
  int score = 10;
  float ratio = 2.75f;
};

}  // namespace

TEST_F(AppPointerTest, PathsGiveTheirKindOfPointerOrTheirWarning) {
  // Score is registered as an int. A path of several parts needs an object as its first part, so
  // "Score.x" fails although the global "Score" exists.
  const std::string noObject = "No object 'Score' found! Pointer not created!";
  struct Case {
    const char16_t* path;
    const char* kind;  // class of the pointer made, "" for none
    std::vector<std::string> warnings;
  };
  // The first part of a path is matched exactly: "score" and "game" fail. Later parts ignore case,
  // so "Game.level.stage" works. An unknown last part gives no pointer and no warning, while an
  // unknown middle part is named in a warning. An unknown single name is reported twice.
  const Case cases[] = {
      {u"Score", "TAppGlobalPointerInt", {}},
      {u"Ratio", "TAppGlobalPointerFloat", {}},
      {u"Game", "", {}},  // an object global is no value
      {u"Nowhere", "", {"Registered global 'Nowhere' not found!", "Registered global 'Nowhere' not found!"}},
      {u"score", "", {"Registered global 'score' not found!", "Registered global 'score' not found!"}},
      {u"", "", {}},
      {u"Score.x", "", {noObject}},
      {u"game.Level.Stage", "", {"No object 'game' found! Pointer not created!"}},
      {u"Game.level.stage", "TAppFieldPointer", {}},
      {u"Game.LIVES", "TAppFieldPointer", {}},
      {u"Game.bonus", "TAppFieldPointer", {}},
      {u"Game.Level.describe", "TAppMethodPointer", {}},
      {u"Game.Level.Nothing", "", {}},
      {u"Game.Missing.stage", "", {"No Field 'Missing' found! Pointer not created!"}},
      {u"Game.NoLevel.Stage", "", {"Field 'NoLevel' is not an object type! Pointer not created!"}},
      {u"Game.Lives.Stage", "", {"Field 'Lives' is not an object type! Pointer not created!"}},
  };
  for (const Case& c : cases) {
    ClearRecentReports();
    Ref<TAppPointer> p = CreatePointer(c.path);
    // A null pointer counts as the empty class name, which lets one comparison serve both the
    // paths that work and those that fail.
    EXPECT_EQ(p ? ToUtf8(p->GetClass()->Name()) : std::string(), c.kind) << ToUtf8(c.path);
    EXPECT_EQ(Reports(), c.warnings) << ToUtf8(c.path);
  }
}

TEST_F(AppPointerTest, PointersReadTheCurrentValueEveryTime) {
  Ref<TAppPointer> s = CreatePointer(u"Score");
  Ref<TAppPointer> r = CreatePointer(u"Ratio");
  Ref<TAppPointer> stage = CreatePointer(u"Game.level.stage");
  Ref<TAppPointer> speed = CreatePointer(u"Game.Level.Speed");
  Ref<TAppPointer> title = CreatePointer(u"Game.Level.Title");
  Ref<TAppPointer> describe = CreatePointer(u"Game.Level.Describe");
  Ref<TAppPointer> number = CreatePointer(u"Game.Level.Number");
  ASSERT_TRUE(s && r && stage && speed && title && describe && number);

  EXPECT_EQ(ToUtf8(s->GetValue()), "10");
  score = -7;
  EXPECT_EQ(ToUtf8(s->GetValue()), "-7");
  EXPECT_EQ(s->GetValueInt(), -7);
  EXPECT_FLOAT_EQ(s->GetValueFloat(), -7.0f);

  // Truncation goes toward zero: -3.5 gives -3, where rounding down would give -4.
  ratio = -3.5f;
  EXPECT_EQ(r->GetValueInt(), -3);  // truncated
  EXPECT_FLOAT_EQ(r->GetValueFloat(), -3.5f);
  EXPECT_EQ(ToUtf8(r->GetValue()), ToUtf8(platform::FloatToString(-3.5f)));

  // The pointers were made before these values were set, so a value copied at creation would fail
  // the checks below.
  game->Level->Stage = 4;
  game->Level->Speed = 1.5f;
  game->Level->Title = u"Meadow";
  EXPECT_EQ(stage->GetValueInt(), 4);
  EXPECT_EQ(ToUtf8(stage->GetValue()), "4");
  EXPECT_EQ(speed->GetValueInt(), 1);
  EXPECT_FLOAT_EQ(speed->GetValueFloat(), 1.5f);
  EXPECT_EQ(ToUtf8(title->GetValue()), "Meadow");
  game->Level->Stage = 5;
  EXPECT_EQ(stage->GetValueInt(), 5);

  EXPECT_EQ(ToUtf8(describe->GetValue()), "stage 5");
  // The method's text "stage 5" is not searched for a number; a method pointer answers 0.
  EXPECT_EQ(describe->GetValueInt(), 0);
  describe->Run();
  EXPECT_EQ(game->Level->calls, 2);
  // A method that gives a number shows as an empty text.
  EXPECT_EQ(number->GetValue(), u"");

  for (const Ref<TAppPointer>& p : {s, r, stage, describe}) EXPECT_TRUE(p->GetObject().IsNull());
  // The base class can be used by itself: it gives empty text and 0, and its Run does nothing.
  auto base = New<TAppPointer>();
  EXPECT_EQ(base->GetValue(), u"");
  EXPECT_EQ(base->GetValueInt(), 0);
  base->Run();
  // Freed pointers let go of what they held.
  stage->Free();
  // The Ref still keeps the pointer object alive after Free, so its emptied member can be
  // inspected.
  EXPECT_TRUE(Cast<TAppFieldPointer>(stage)->Obj.IsNull());
  s->Free();
  EXPECT_TRUE(Cast<TAppGlobalPointerInt>(s)->RegisteredInt.IsNull());
}
