/*
 * Checks how game objects come into being: from a type number or a class name, at a place in a
 * screen, from a prototype's class or as a copy, and how references by id are bound once the
 * objects exist. The tests share state outside themselves, namely the call log, the recent
 * reports, the prototypes, the info hook and the screen being loaded. The fixture resets it, and
 * some tests clear the log or the reports again midway, so that a check sees only what the last
 * step caused.
 */
#include <gtest/gtest.h>

#include "ObjectsTestSupport.h"

using namespace platform;
using namespace objtest;

namespace {

class FactoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    Log().clear();
    ClearRecentReports();
    ClearPrototypes();
    SetSpecialInfoHook([this](const String& text) { infos.push_back(ToUtf8(text)); });
  }
  // The hook writes into this fixture's list and the screen being loaded belongs to a test's local
  // variable, so neither may stay set for the next test.
  void TearDown() override {
    SetSpecialInfoHook(nullptr);
    ClearPrototypes();
    SetScreenBeingLoaded(nullptr);
  }
  std::vector<std::string> infos;
};

// The run-time class, which tells a plain TGameObject made as a fallback from the class that was
// asked for.
std::string ClassOf(const Ref<TGameObject>& g) { return ToUtf8(g->GetClass()->Name()); }

}  // namespace

// A class name beats the number and is matched without regard to case. 1048 and 1500 are looked up
// among the prototypes, while 1000 is still a plain unknown type. A request that fails yields a
// TGameObject and a report, so the caller gets an object either way.
TEST_F(FactoryTest, TypeTable) {
  // Without this registration row 1048 would end like row 1500.
  RegisterPrototype(New<TAwardLike>());
  SetupPrototypes();
  struct Row {
    int id;
    const char* className;
    const char* made;
    const char* error;  // empty: no report
    const char* info;
  };
  const Row rows[] = {
      {0, "", "TGameObject", "", ""},
      {4, "", "TUIButton", "", ""},
      {0, "TUIButton", "TUIButton", "", ""},
      {0, "tuibutton", "TUIButton", "", ""},
      {1048, "", "TAwardLike", "", ""},
      {1048, "TGameObject", "TGameObject", "", ""},  // the class name wins
      {4, "TRecorder", "TRecorder", "", ""},
      {1500, "", "TGameObject", "No user defined GameObject Type '1500'!",
       "No user definded GameObject type '1500'!"},
      // Classes of the table that this layer does not link in are reported as unknown classes.
      {2, "", "TGameObject", "Unknown GameObject class 'TUIImage'!", ""},
      {5, "", "TGameObject", "Unknown GameObject class 'TUITextBox'!", ""},
      {6, "", "TGameObject", "Unknown GameObject class 'TUILabel'!", ""},
      {10, "", "TGameObject", "Unknown GameObject class 'TStandardEmitter'!", ""},
      {11, "", "TGameObject", "Unknown GameObject class 'TRoutedEmitter'!", ""},
      {12, "", "TGameObject", "Unknown GameObject class 'TParticleSystemEmitter'!", ""},
      {13, "", "TGameObject", "Unknown GameObject class 'TUITextButton'!", ""},
      {14, "", "TGameObject", "Unknown GameObject class 'TUILightButton'!", ""},
      {15, "", "TGameObject", "Unknown GameObject class 'TUIAnimImage'!", ""},
      {16, "", "TGameObject", "Unknown GameObject class 'TAppPrimitive'!", ""},
      {17, "", "TGameObject", "Unknown GameObject class 'TAppSoundSource'!", ""},
      {18, "", "TGameObject", "Unknown GameObject class 'TAppCurve'!", ""},
      {1, "", "TGameObject", "Unknown GameObject type '1'!", ""},
      {3, "", "TGameObject", "Unknown GameObject type '3'!", ""},
      {7, "", "TGameObject", "Unknown GameObject type '7'!", ""},
      {9, "", "TGameObject", "Unknown GameObject type '9'!", ""},
      {19, "", "TGameObject", "Unknown GameObject type '19'!", ""},
      {1000, "", "TGameObject", "Unknown GameObject type '1000'!", ""},
      {-3, "", "TGameObject", "Unknown GameObject type '-3'!", ""},
      {0, "TNoSuchClass", "TGameObject", "Unknown GameObject class 'TNoSuchClass'!", ""},
      {0, "TAppObj", "TGameObject", "Unknown GameObject class 'TAppObj'!", ""},  // not a game object
  };
  for (const Row& r : rows) {
    ClearRecentReports();
    infos.clear();
    Ref<TGameObject> g = CreateGameObjectByType(r.id, FromUtf8(r.className));
    ASSERT_TRUE(g) << r.id;
    EXPECT_EQ(ClassOf(g), r.made) << r.id << " " << r.className;
    if (*r.error) {
      // Compares the whole list, so a second report for the same request fails too. This is why
      // the reports are cleared for each row.
      EXPECT_EQ(Reports(), std::vector<std::string>{r.error}) << r.id;
    } else {
      EXPECT_TRUE(Reports().empty()) << r.id;
    }
    if (*r.info)
      EXPECT_EQ(infos, std::vector<std::string>{r.info});
    else
      EXPECT_TRUE(infos.empty()) << r.id;
    // The fallback objects have been through the create step as well.
    EXPECT_EQ(g->isCreated, 1);
  }
  // The table gives a name by number alone, even for a class that is not linked in here; a number
  // without an entry gives an empty name.
  EXPECT_EQ(FactoryClassName(12), u"TParticleSystemEmitter");
  EXPECT_EQ(FactoryClassName(3), u"");
}

TEST_F(FactoryTest, AfterCreateStepNamesAndNumbersObjects) {
  // Every game object starts as "TGameObject"; later runs of the step keep that name.
  Ref<TGameObject> r = CreateGameObjectByName(u"TRecorder");
  EXPECT_EQ(r->Name, u"TGameObject");
  // Log lines begin with the object's name and not its class, hence "TGameObject" for a TRecorder.
  EXPECT_EQ(Log(), std::vector<std::string>({"TGameObject.OnCreate", "TGameObject.OnRegisterFields"}));
  Log().clear();
  // This object has no registered field yet, so the second run calls OnRegisterFields again.
  InitCreatedGameObject(*r);
  EXPECT_EQ(Log(), std::vector<std::string>({"TGameObject.OnCreate", "TGameObject.OnRegisterFields"}));

  // OnRegisterFields runs only until a field is registered.
  auto fielded = New<TFielded>();
  // The fields were registered when the object was made. Running the registration twice would list
  // them twice and write them twice to a file.
  const size_t registered = fielded->RegisteredFields.size();
  EXPECT_EQ(registered, 9u);
  InitCreatedGameObject(*fielded);
  EXPECT_EQ(fielded->RegisteredFields.size(), registered);

  // Inside a screen the object takes the screen's next id.
  auto screen = New<TTestScreen>();
  Ref<TGameObject> a = New<TGameObject>();
  a->Id = 7;
  screen->AddChild(a);
  Ref<TGameObject> b = New<TGameObject>();
  screen->AddChild(b);
  // The highest id in the screen is 7, so this object gets 8.
  InitCreatedGameObject(*b);
  EXPECT_EQ(b->Id, 8);
  Ref<TGameObject> loose = New<TGameObject>();
  loose->Id = 3;
  InitCreatedGameObject(*loose);
  EXPECT_EQ(loose->Id, 3);  // no parent: keeps its id
}

TEST_F(FactoryTest, CreateAtAndPrototypes) {
  auto screen = New<TTestScreen>();
  Ref<TGameObject> g = CreateGameObjectAt(12, 34, screen, u"Spot", 40);
  EXPECT_EQ(g->Parent, screen.Get());
  EXPECT_EQ(g->Name, u"Spot");
  EXPECT_EQ(g->Id, 40);
  // The position is read once from the object and once from its Dim: both must have taken the
  // place given.
  EXPECT_FLOAT_EQ(g->x, 12);
  EXPECT_FLOAT_EQ(g->Dim->y, 34);

  RegisterPrototype(New<TAwardLike>());
  RegisterPrototype(New<TRecorder>());
  // Setup names each prototype after its class and sorts the list, so the order of registration
  // above does not matter.
  SetupPrototypes();
  ASSERT_EQ(Prototypes().size(), 2u);
  EXPECT_EQ(Prototypes()[0]->Name, u"TRecorder");  // sorted by type id: 0 before 1048
  EXPECT_EQ(Prototypes()[1]->Name, u"TAwardLike");
  EXPECT_TRUE(IsPrototypeClassName(u"tawardlike"));
  // The class is linked in, but only registered prototypes count.
  EXPECT_FALSE(IsPrototypeClassName(u"TFielded"));

  Ref<TGameObject> made = NewGameObjectOfSameClass(*Prototypes()[1]);
  EXPECT_EQ(ClassOf(made), "TAwardLike");
}

// The twin keeps class, name, look and flags but gets id 0, because the original's id 4 is in use
// in its screen.
TEST_F(FactoryTest, CopyMakesAStartedTwinWithoutParentOrId) {
  auto screen = New<TTestScreen>();
  Ref<TRecorder> original = New<TRecorder>();
  original->Name = u"orig";
  original->Id = 4;
  original->Dim->x = 5;
  original->RGB->r = 10;
  original->Blend = 4;
  original->DrawLayer = 2;
  original->isEnabled = 0;
  Ref<TRecorder> child = New<TRecorder>();
  child->Name = u"kid";
  original->AddChild(child);
  original->AddChild(New<TAppObj>());  // only game-object children are copied
  screen->AddChild(original);
  // Original and copy share the name "orig", so the log is emptied here to make sure the OnStart
  // found below comes from copying.
  Log().clear();
  Ref<TGameObject> copy = original->Copy();
  EXPECT_EQ(ClassOf(copy), "TRecorder");
  EXPECT_EQ(copy->Name, u"orig");
  EXPECT_EQ(copy->Id, 0);
  EXPECT_EQ(copy->Parent, nullptr);
  EXPECT_FLOAT_EQ(copy->Dim->x, 5);
  // With a shared Dim, moving the copy would move the original as well.
  EXPECT_NE(copy->Dim.Get(), original->Dim.Get());
  EXPECT_EQ(copy->RGB->r, 10);
  EXPECT_EQ(copy->Blend, 4);
  EXPECT_EQ(copy->DrawLayer, 2);
  EXPECT_EQ(copy->isEnabled, 0);
  ASSERT_EQ(copy->Children.Count(), 1);
  EXPECT_EQ(copy->Children.First()->Name, u"kid");
  EXPECT_EQ(copy->isStarted, 1);
  EXPECT_NE(std::find(Log().begin(), Log().end(), "orig.OnStart"), Log().end());
}

// An unknown field name in RegisterField is a mistake in code and throws; an unknown method name
// only reports and gives null. Both messages show the name in capitals.
TEST_F(FactoryTest, RegisteredFieldsAndMethodsByName) {
  auto f = New<TFielded>();
  EXPECT_EQ(f->RegisteredFields.front()->Name(), u"Count");
  try {
    f->RegisterField(u"Nope");
    FAIL();
  } catch (const Fault& e) {
    EXPECT_STREQ(e.what(), "Registering unknown field 'NOPE'!");
  }
  EXPECT_NE(f->FindMethod(u"enable"), nullptr);
  EXPECT_EQ(f->FindMethod(u"Fly"), nullptr);  // from data: an error line, not the end
  EXPECT_TRUE(HasReport("No method 'FLY' found!"));
}

TEST_F(FactoryTest, FieldRequestsBindByIdWhenTheyRun) {
  const FieldInfo* target = TFielded::StaticClass().FindField(u"Target");
  const FieldInfo* links = TFielded::StaticClass().FindField(u"Links");
  const FieldInfo* special = TFielded::StaticClass().FindField(u"Special");

  auto owner = New<TFielded>();
  // Neither a screen argument nor a screen being loaded: the request is dropped with a report.
  AddFieldRequest(nullptr, target, owner, 1, 0);
  EXPECT_TRUE(HasReport("No screen defined and no screen currently loaded for request!"));

  auto screen = New<TTestScreen>();
  screen->AddChild(owner);
  // From here on a null screen argument means this screen.
  SetScreenBeingLoaded(screen.Get());
  AddFieldRequest(nullptr, target, owner, 7, 0);         // declared later: bound when run
  AddFieldRequest(screen.Get(), links, owner, 7, 1);     // array element
  AddFieldRequest(nullptr, links, owner, 7, 5);          // outside the array
  AddFieldRequest(nullptr, special, owner, 7, 0);        // not of the field's class
  ASSERT_EQ(screen->Requests.size(), 4u);
  // This reference keeps the request alive after it has run, so that its emptied members can be
  // looked at below.
  Ref<TAppRequest> first = screen->Requests.front();
  Ref<TGameObject> later = New<TGameObject>();
  later->Id = 7;
  screen->AddChild(later);
  // Filled beforehand, so the null found later proves that an object of the wrong class clears the
  // field instead of leaving the old value.
  owner->Special = New<TRecorder>();
  ClearRecentReports();
  screen->ResolveRequests();
  EXPECT_EQ(owner->Target, later);
  EXPECT_EQ(owner->Links[1], later);
  EXPECT_TRUE(owner->Links[0].IsNull());
  EXPECT_TRUE(owner->Special.IsNull());
  // Of the four requests the two good ones stay silent.
  EXPECT_EQ(Reports().size(), 2u);
  EXPECT_TRUE(HasReportContaining("Element 5 of field 'Links'"));
  EXPECT_TRUE(HasReportContaining("Object 7 is not of the class of field 'Special'"));
  EXPECT_TRUE(first->Obj.IsNull());  // a request frees itself once run
  EXPECT_TRUE(first->Screen.IsNull());

  // An id that no object has leaves Null.
  owner->Target = later;
  AddFieldRequest(nullptr, target, owner, 99, 0);
  screen->ResolveRequests();
  EXPECT_TRUE(owner->Target.IsNull());
}
