/*
 * Checks how objects are written as blocks of a screen file and built again from such text: class,
 * name, id, placement, flags, layers and fields. Some tests load text into a test screen, look the
 * objects up by name and compare them, or the reports, with what is expected; others write objects
 * and compare the text. References are stored as object ids and bound after reading, so a block
 * may refer to an object that comes later in the file.
 */
#include <gtest/gtest.h>

#include "ObjectsTestSupport.h"
#include "engine/core/objects/ObjectBlocks.h"
#include "support/TempDir.h"

using namespace platform;
using namespace objtest;

namespace {

class ObjectBlocksTest : public ::testing::Test {
protected:
  // Several tests expect an empty report list, so reports left by an earlier test would fail them.
  void SetUp() override {
    Log().clear();
    ClearRecentReports();
    ClearPrototypes();
  }
  void TearDown() override { ClearPrototypes(); }
};

// The first object block written for one object, as text.
std::string BlockText(const Ref<TAppObj>& obj) {
  // The object writes into a child of a throwaway root, so the root's text includes the "Object"
  // line and the braces around it.
  Ref<TBlockFile> root = CreateBlock(u"t");
  obj->Save(CreateBlock(u"Object", root));
  return ToUtf8(BlockFileText(*root));
}

// Everything a round trip must keep, written out for comparison.
std::string Describe(const Ref<TAppObj>& o, const std::string& indent = "") {
  // One line for each object, with children indented two blanks deeper, so a wrong order or
  // nesting shows up as well as a wrong value.
  std::string out = indent + ToUtf8(o->GetClass()->Name()) + " " + ToUtf8(o->Name) + " #" +
                    std::to_string(o->Id) + " dim=" + ToUtf8(o->Dim->ToString()) +
                    " tfr=" + ToUtf8(o->TFR->ToString()) + " rgb=" + ToUtf8(o->RGB->ToString()) +
                    " blend=" + std::to_string(o->Blend) + " layers=" + std::to_string(o->DrawLayer) +
                    "," + std::to_string(o->UpdateLayer) + " flags=" + ToUtf8(o->GetFlagsString());
  if (auto* g = dynamic_cast<TGameObject*>(o.Get())) {
    for (const FieldInfo* f : g->RegisteredFields) {
      out += " ";  // not " " + a temporary: g++ 12 at -O3 warns (-Wrestrict)
      out += ToUtf8(f->Name());
      out += "=";
      // A plain field is treated as an array of one element; a real array is asked for its present
      // length, which may be zero.
      const int n = f->IsArray() ? f->Length(g) : 1;
      for (int i = 0; i < n; ++i) out += ToUtf8(FieldValueText(*f, *g, i)) + ";";
    }
  }
  out += "\n";
  for (const Ref<TAppObj>& c : o->Children) out += Describe(c, indent + "  ");
  return out;
}

}  // namespace

// Goes round twice. The loaded tree must describe itself like the built one, and saving it again
// must give the same text, which also catches a value that is written but not described.
TEST_F(ObjectBlocksTest, AScreenBuiltInCodeSurvivesSaveAndLoad) {
  auto screen = New<TTestScreen>();
  auto panel = New<TFielded>();
  panel->Name = u"Panel";
  panel->Id = 1;
  panel->Dim->SetData(10, 20, 300, 40);
  panel->TFR->sx = 2;
  panel->TFR->Rotation = 45;
  panel->RGB->r = 128;
  panel->RGB->a = 0.5f;
  panel->Blend = 4;
  panel->DrawLayer = 3;
  panel->isUpdatedWithDraw = 1;
  panel->Count = -12;
  panel->Speed = 1.25f;
  // The accented letter checks that text beyond ASCII survives the way through the file.
  panel->Title = u"Héllo, world";
  panel->Steps = {7, 8, 9};
  panel->Weights = {0.1f, 3};
  panel->Words = {u"one two", u""};
  screen->AddChild(panel);
  auto button = New<TGameObject>();
  button->Name = u"Button";
  button->Id = 2;
  button->Dim->SetData(5, 6, 0, 0);
  panel->AddChild(button);
  auto hidden = New<TRecorder>();
  hidden->Name = u"Hidden";
  hidden->Id = 3;
  hidden->isEnabled = 0;
  button->AddChild(hidden);
  auto unsaved = New<TGameObject>();
  unsaved->Name = u"Scratch";
  // Marks the object as left out of the file; the description wanted below skips it too.
  unsaved->isNotSaved = 1;
  screen->AddChild(unsaved);
  auto later = New<TGameObject>();
  later->Name = u"Later";
  later->Id = 4;
  screen->AddChild(later);
  panel->Target = later;  // refers to an object written after it
  // One link to an object deeper in the tree and one null link, which has to keep its place in the
  // array.
  panel->Links = {hidden, nullptr};

  const std::string text = screen->SaveText();
  auto again = New<TTestScreen>();
  again->LoadText(text);
  // The message after the check is only evaluated when the check fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(Reports().empty()) << Reports().front();
  std::string want, got;
  for (const Ref<TAppObj>& c : screen->Children)
    if (!c->isNotSaved) want += Describe(c);
  // Nothing is filtered here, so a scratch object that did get written would show as a difference.
  for (const Ref<TAppObj>& c : again->Children) got += Describe(c);
  EXPECT_EQ(got, want) << text;
  auto loaded = Cast<TFielded>(again->FindGameObject(u"Panel"));
  ASSERT_TRUE(loaded);
  // The descriptions show references only by id; these lines check that they point to the very
  // objects of the new tree.
  EXPECT_EQ(loaded->Target, again->FindGameObject(u"Later"));
  EXPECT_EQ(loaded->Links[0], again->FindGameObject(u"Hidden"));
  EXPECT_TRUE(loaded->Links[1].IsNull());
  EXPECT_EQ(loaded->Title, u"Héllo, world");
  EXPECT_EQ(loaded->Words[1], u"");  // a trailing empty text survives
  EXPECT_FLOAT_EQ(loaded->x, 10);  // attached before its block was read, then placed
  EXPECT_EQ(again->SaveText(), text);
}

TEST_F(ObjectBlocksTest, DefaultsAreNotWritten) {
  auto g = New<TGameObject>();
  g->Name = u"Logo";
  g->Id = 7;
  // An object with default values is written with just its class and its name and id.
  EXPECT_EQ(BlockText(g), "Object{\n\tType = 0, \"TGameObject\"\n\tBase = \"Logo\", 7\n}\n\n");
  g->RGB->g = 10;  // a colour alone still needs its two placeholders before it
  EXPECT_NE(BlockText(g).find("State = \"\", \"\", \"255,10,255,1,1,0\""), std::string::npos)
      << BlockText(g);
}

// The first number of an array entry is the count of saved elements: "3, 4, 5, 6" holds 4, 5 and
// 6. "$1F" is hexadecimal, 1 x 16 + 15 = 31, and 3.9 is cut to 3. In "2, 2, 0" the two links are
// object 2 and id 0, which stands for no object.
TEST_F(ObjectBlocksTest, FieldRoundTripsForEveryKind) {
  struct Row {
    const char* field;
    const char* fileValues;  // the entry's values as written in the file
    const char* expected;    // FieldValueText of every element after loading, joined by ";"
  };
  const Row rows[] = {
      {"Count", "42", "42;"},
      {"Count", "\"$1F\"", "31;"},
      {"Count", "3.9", "3;"},
      {"Speed", "0.5", "0.500000000;"},
      {"Speed", "2", "2.00000000;"},
      {"Title", "\"some text\"", "some text;"},
      {"Target", "2", "2;"},
      {"Target", "\"\"", ";"},
      {"Steps", "3, 4, 5, 6", "4;5;6;"},
      {"Steps", "5, 4, 5, 6, 7, 8", "4;5;6;"},  // the object's three elements decide
      {"Weights", "2, 0.25, 8", "0.250000000;8.00000000;"},
      {"Words", "2, \"x\", \"y z\"", "x;y z;"},
      {"Links", "2, 2, 0", "2;;"},
  };
  for (const Row& r : rows) {
    ClearRecentReports();
    auto screen = New<TTestScreen>();
    // The second object has id 2, so the rows that refer to 2 find a target.
    screen->LoadText(std::string("Object{\nType = 0, \"TFielded\"\nBase = \"F\", 1\nFields{\n") + r.field +
                     " = " + r.fileValues + "\n}\n}\nObject{\nBase = \"Other\", 2\n}\n");
    auto f = Cast<TFielded>(screen->FindGameObject(u"F"));
    ASSERT_TRUE(f);
    const FieldInfo* field = f->FindField(FromUtf8(r.field));
    std::string got;
    const int n = field->IsArray() ? field->Length(f.Get()) : 1;
    for (int i = 0; i < n; ++i) got += ToUtf8(FieldValueText(*field, *f, i)) + ";";
    EXPECT_EQ(got, r.expected) << r.field << " = " << r.fileValues;
    // Surplus array elements are dropped without a report.
    EXPECT_TRUE(Reports().empty()) << r.field;
  }
}

TEST_F(ObjectBlocksTest, ObjectBlockEdgeCases) {
  auto screen = New<TTestScreen>();
  screen->LoadText(
      "Object{\nBase = \"Logo\", 7\n}\n"
      "Object{\nBase = \"Off\", 8\nFlags = \"0 0\"\n}\n"
      "Object{\nType = 4\nBase = \"Btn\", 9\n}\n"
      "Object{\nType = 2, \"TRecorder\"\nBase = \"Rec\", 10\n}\n"
      "Object{\nBase = \"Dup\", 7\nLayers = 2, 5\nBlend = 5\n}\n"
      "Object{\nPrefab = \"Prefabs/None.GameObject\"\nBase = \"Skipped\", 11\n}\n");
  // Six blocks but five children: the one with a missing prefab gives no object.
  ASSERT_EQ(screen->Children.Count(), 5);
  Ref<TGameObject> logo = screen->FindGameObject(u"Logo");
  // The block holds only a name and an id, so this line spells out the defaults of a new object,
  // with blend 3 and enabled.
  EXPECT_EQ(Describe(logo), "TGameObject Logo #7 dim=0,0 tfr=1,1,0,0,0,0,0,0,0,0,0,0, rgb=255,255,255,1,1,0 "
                            "blend=3 layers=0,0 flags=1 0\n");
  EXPECT_EQ(screen->FindGameObject(u"Off")->isEnabled, 0);
  EXPECT_EQ(ToUtf8(screen->FindGameObject(u"Btn")->GetClass()->Name()), "TUIButton");
  // The block says type 2 and names TRecorder: the class name wins over the number, as in the
  // factory.
  EXPECT_EQ(ToUtf8(screen->FindGameObject(u"Rec")->GetClass()->Name()), "TRecorder");
  Ref<TGameObject> dup = screen->FindGameObject(u"Dup");
  // Ids 7 to 10 are taken when the second 7 is read, so the object is kept and gets 11. References
  // to 7 would otherwise be ambiguous.
  EXPECT_EQ(dup->Id, 11);
  EXPECT_EQ(dup->DrawLayer, 2);
  EXPECT_EQ(dup->UpdateLayer, 5);
  EXPECT_EQ(dup->Blend, 5);
  EXPECT_TRUE(HasReport("Duplicate Object Id '7'!"));
  EXPECT_TRUE(screen->FindGameObject(u"Skipped").IsNull());
}

// The flag works in both directions: while it is clear, fields are neither written nor read, so
// Count stays at 5 although the block says 9.
TEST_F(ObjectBlocksTest, FieldsAreSkippedWhileIsFieldsToBeSavedIsClear) {
  auto f = New<TFielded>();
  f->isFieldsToBeSaved = 0;
  f->Count = 5;
  EXPECT_EQ(BlockText(f).find("Fields"), std::string::npos);
  f->LoadFields(ParseBlockText(u"Fields{\nCount = 9\n}\n", u"x"));
  EXPECT_EQ(f->Count, 5);
  f->isFieldsToBeSaved = 1;
  f->LoadFields(ParseBlockText(u"Fields{\nCount = 9\nUnsaved = 4\n}\n", u"x"));
  EXPECT_EQ(f->Count, 9);
  EXPECT_EQ(f->Unsaved, 4);  // any field of the class, not only registered ones
}

// A "Load" entry is looked up beside the file that contains it: Holder names Child without a
// folder and still finds it. The loaded file decides class and name, so the type 4 and the name
// "Ignored" next to the "Load" have no effect.
TEST_F(ObjectBlocksTest, GameObjectFilesAndLoadReferences) {
  testsupport::TempDir dir;
  dir.Write("objs/Child.GameObject", "Type = 0, \"TRecorder\"\nBase = \"Kid\", 3\nState = \"4,5\"\n");
  dir.Write("objs/Holder.GameObject",
            "Type = 0, \"TRecorder\"\nBase = \"Holder\", 2\nObject{\nLoad = \"Child.GameObject\"\n}\n");
  dir.Write("objs/Loop.GameObject", "Type = 0\nBase = \"Loop\", 5\nObject{\nLoad = \"Loop.GameObject\"\n}\n");
  auto screen = New<TTestScreen>();
  screen->LoadText("Object{\nLoad = \"" + dir.File("objs/Holder.GameObject") +
                   "\"\nType = 4\nBase = \"Ignored\", 9\n}\n"
                   "Object{\nLoad = \"" + dir.File("objs/Missing.GameObject") + "\"\n}\n"
                   "Object{\nLoad = \"" + dir.File("objs/Loop.GameObject") + "\"\n}\n");
  Ref<TGameObject> holder = screen->FindGameObject(u"Holder");
  ASSERT_TRUE(holder);
  EXPECT_EQ(ToUtf8(holder->GetClass()->Name()), "TRecorder");
  EXPECT_TRUE(screen->FindGameObject(u"Ignored").IsNull());
  // The object remembers the folder it was loaded from, with the closing slash.
  EXPECT_EQ(ToUtf8(holder->MyEIUrl), dir.File("objs/"));
  Ref<TGameObject> kid = holder->FindGameObject(u"Kid");
  ASSERT_TRUE(kid);
  EXPECT_FLOAT_EQ(kid->Dim->y, 5);
  EXPECT_NE(std::find(Log().begin(), Log().end(), "Kid.OnImport"), Log().end());
  // A missing file gives the not-loaded warning and no object; a file loading itself is refused.
  EXPECT_TRUE(HasReport("Couldn't load game object '" + dir.File("objs/Missing.GameObject") + "'!"));
  // Three blocks, but the missing file adds no child.
  EXPECT_EQ(screen->Children.Count(), 2);
  Ref<TGameObject> loop = screen->FindGameObject(u"Loop");
  ASSERT_TRUE(loop);
  // Only the inner load is refused. The outer object stays, just without a child; following the
  // reference would never end.
  EXPECT_EQ(loop->Children.Count(), 0);
  EXPECT_TRUE(HasReportContaining("Loop.GameObject' loads itself through 'Load'!"));

  // Works without a screen as well; the object then has no parent.
  Ref<TGameObject> alone = LoadGameObjectFile(FromUtf8(dir.File("objs/Child.GameObject")), nullptr);
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->Name, u"Kid");
  EXPECT_EQ(alone->Parent, nullptr);
}

// A wrong entry costs only itself: it is reported with the object and the file, and the rest of
// the block is still read. "Title" comes after three bad entries and has to arrive.
TEST_F(ObjectBlocksTest, BadInputLoadsWhatItCanAndNamesTheFile) {
  auto screen = New<TTestScreen>();
  screen->LoadText(
      "Object{\nType = 77\nBase = \"Odd\", 1\nState = \"1,2,3\", \"1,1\", \"9\"\n}\n"
      "Object{\nType = 0, \"TFielded\"\nBase = \"F\", 2\nFields{\nNoSuch = 1\nSteps = 1\nTarget = 40\n"
      "Title = \"kept\"\n}\n}\n",
      "Screens/Bad.AppScreen");
  Ref<TGameObject> odd = screen->FindGameObject(u"Odd");
  ASSERT_TRUE(odd);
  // The placement "1,2,3" lacks its fourth number; x is 1 and w is 3 all the same.
  EXPECT_FLOAT_EQ(odd->Dim->x, 1);  // what the short texts give is kept
  EXPECT_FLOAT_EQ(odd->Dim->w, 3);
  auto f = Cast<TFielded>(screen->FindGameObject(u"F"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Title, u"kept");
  EXPECT_TRUE(f->Target.IsNull());  // dangling: no object 40
  // The count says one element but no value follows, so the first becomes 0 and the other two keep
  // what the object had.
  EXPECT_EQ(f->Steps, (std::vector<int>{0, 2, 3}));  // one element saved, its value missing
  const std::string in = " (in 'Screens/Bad.AppScreen')";
  EXPECT_TRUE(HasReport("Unknown GameObject type '77'! (object 'Odd' in 'Screens/Bad.AppScreen')"));
  EXPECT_TRUE(HasReport("Wrong number of values (3) in the placement of 'State' of 'Odd'" + in));
  EXPECT_TRUE(HasReport("Wrong number of values (2) in the transform of 'State' of 'Odd'" + in));
  EXPECT_TRUE(HasReport("Wrong number of values (1) in the colour of 'State' of 'Odd'" + in));
  // The report shows the field name in small letters, whatever the file wrote.
  EXPECT_TRUE(HasReport("Unknown field 'nosuch' of 'F'" + in));
  EXPECT_TRUE(HasReport("Too few values for field 'Steps' of 'F'" + in));
  EXPECT_TRUE(HasReport("No object 40 for field 'Target' of 'F'" + in)) << testing::PrintToString(Reports());
}

// Fields hold counted references, so an object that refers to itself would keep itself alive for
// good. Free has to empty the fields to break such circles.
TEST_F(ObjectBlocksTest, FreeLetsGoOfObjectsHeldInFields) {
  auto screen = New<TTestScreen>();
  // The links are two elements, the child with id 2 and the object itself with id 1, so parent and
  // child are both held by a field.
  screen->LoadText("Object{\nType = 0, \"TFielded\"\nBase = \"F\", 1\nFields{\nTarget = 1\nLinks = 2, 2, 1\n}\n"
                   "Object{\nBase = \"Kid\", 2\n}\n}\n");
  auto f = Cast<TFielded>(screen->FindGameObject(u"F"));
  ASSERT_TRUE(f);
  ASSERT_EQ(f->Target, f);  // refers to itself
  Ref<TGameObject> kid = f->Links[0];
  screen->Free();
  EXPECT_TRUE(f->Target.IsNull());
  EXPECT_TRUE(f->Links[0].IsNull());
  EXPECT_EQ(f->RefCount(), 1);  // only this test holds it now
  EXPECT_EQ(kid->RefCount(), 1);
}

// The parts are divided by "*": the picture, handle x and y, and flags are required, so three
// parts are refused. One or two draw scales may follow, and a missing one is 1, as in "*0.5",
// which gives 0.5 and 1.
TEST_F(ObjectBlocksTest, ImageFieldTexts) {
  struct Row {
    const char16_t* text;
    bool ok;
    float hx, hy;
    int flags;
    float sx, sy;
  };
  const Row rows[] = {
      {u"NULL", false, 0, 0, 0, 1, 1},
      {u"", false, 0, 0, 0, 1, 1},
      {u"pic.png*1*2", false, 0, 0, 0, 1, 1},
      {u"pic.png*1*2*3", true, 1, 2, 3, 1, 1},
      {u"pic.png*1*2*3*0.5", true, 1, 2, 3, 0.5f, 1},
      {u"pic.png|atlas*1.5*-2*9*2*3", true, 1.5f, -2, 9, 2, 3},
  };
  for (const Row& r : rows) {
    ImageFieldText t;
    EXPECT_EQ(ParseImageFieldText(r.text, t), r.ok) << ToUtf8(r.text);
    // After a refusal only the result is checked, not what the struct holds.
    if (!r.ok) continue;
    // Compares just the seven letters of "pic.png", because the last row has more text after them.
    EXPECT_EQ(t.Url.substr(0, 7), u"pic.png");
    EXPECT_FLOAT_EQ(t.HandleX, r.hx);
    EXPECT_FLOAT_EQ(t.HandleY, r.hy);
    EXPECT_EQ(t.Flags, r.flags);
    EXPECT_FLOAT_EQ(t.DrawScaleX, r.sx);
    EXPECT_FLOAT_EQ(t.DrawScaleY, r.sy);
  }
}
