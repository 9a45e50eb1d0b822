/*
 * Registers a small family of classes with the runtime registry, then checks name lookup, base
 * walking, object creation, field access, method calls and Value conversion against it. The
 * registration bodies tie names to members; the tests reach those members through FieldInfo and
 * MethodInfo and compare the outcome with the real C++ members. FieldOf, MethodOf and FaultOf turn
 * a missing name or a missing fault into a test failure. The expected lists and texts depend on
 * the registered names, their order and the array sizes, so a change to a class here usually means
 * a change to several tests.
 */
#include <gtest/gtest.h>

#include "platform/List.h"
#include "platform/Rtti.h"

using namespace platform;

namespace {

// A class with one field of every kind the loader reads.
class TShape : public Object {
  QT_CLASS(TShape);
  int Count = 0;
  float Speed = 0.0f;
  String Title;
  // TCircle registers a field of its own under this name in another case, which makes this the
  // hidden one.
  String Label;
  Ref<TShape> Next;
  // The length matters: the array test uses index 2 as the last valid element and 3 as the first
  // invalid one.
  std::vector<int> Steps = std::vector<int>(3);
  std::vector<float> Weights = std::vector<float>(2);
  std::vector<String> Names = std::vector<String>(2);
  std::vector<Ref<TShape>> Links = std::vector<Ref<TShape>>(2);
  Ref<TList<TShape>> Children;
  TList<TShape> Cache;

  // Virtual, so that invoking the method registered on TShape can end in TCircle's version.
  virtual String Describe(int n, float f) const {
    return S("shape ") + IntToString(n) + S(" ") + FloatToString(f);
  }
  int Add(int a, int b) { return a + b; }
  void Reset() { Count = 0; }
  Ref<TShape> GetNext() const { return Next; }
  bool HasNext() const { return static_cast<bool>(Next); }
  void Link(const Ref<TShape>& to) { Next = to; }
  // Reads the private member directly, to confirm a write that went through the registry.
  int Secret() const { return hidden_; }

private:
  int hidden_ = 7;
};

// Fields() is expected to report names in the order of these calls, so a new field also has to go
// into the list test at the same place.
QT_REGISTER_CLASS(TShape, Object) {
  c.Field("Count", &TShape::Count);
  c.Field("Speed", &TShape::Speed);
  c.Field("Title", &TShape::Title);
  c.Field("Label", &TShape::Label);
  c.Field("Next", &TShape::Next);
  c.Field("Steps", &TShape::Steps);
  c.Field("Weights", &TShape::Weights);
  c.Field("Names", &TShape::Names);
  c.Field("Links", &TShape::Links);
  c.Field("Children", &TShape::Children);
  // This list is held by value rather than through a Ref, so it is registered with an explicit
  // type name and gets the kind Other: it can be named but neither read nor set.
  c.Field("Cache", &TShape::Cache, "TList");
  // Taking the address of a private member compiles only where there is access to it, so this body
  // needs the rights of a member or friend of TShape.
  c.Field("hidden", &TShape::hidden_);
  c.Method("Describe", &TShape::Describe);
  c.Method("Add", &TShape::Add);
  c.Method("Reset", &TShape::Reset);
  c.Method("GetNext", &TShape::GetNext);
  c.Method("HasNext", &TShape::HasNext);
  c.Method("Link", &TShape::Link);
  // A callable can stand in for a member function: its first parameter receives the object, and
  // the remaining ones are the arguments.
  c.Method("Twice", [](TShape& s, int n) { return s.Count * n; });
}

// A subclass that overrides a method and has a field that hides one of its base.
class TCircle : public TShape {
  QT_CLASS(TCircle);
  float Radius = 1.0f;
  String CircleLabel;
  String Describe(int n, float) const override { return S("circle ") + IntToString(n); }
};

QT_REGISTER_CLASS(TCircle, TShape) {
  c.Field("Radius", &TCircle::Radius);
  // Differs from the base's "Label" only in case. Names are matched without case, so a lookup on
  // TCircle finds this one first.
  c.Field("label", &TCircle::CircleLabel);
}

// Unrelated to the shapes.
class TOther : public Object {
  QT_CLASS(TOther);
};
QT_REGISTER_CLASS(TOther, Object) {}

// Neither of these can be made by the registry.
class TAbstract : public Object {
  QT_CLASS(TAbstract);
  virtual void Run() = 0;
};
QT_REGISTER_CLASS(TAbstract, Object) {}

class TNeedsArgument : public Object {
  QT_CLASS(TNeedsArgument);
  // With no default constructor there is nothing for the registry to call, so this class is
  // expected to have no factory.
  explicit TNeedsArgument(int v) : v_(v) {}
  int v_;
};
QT_REGISTER_CLASS(TNeedsArgument, Object) {}

// Throws instead of returning null, so a mistyped name fails the test with a message rather than
// dereferencing null. The lookup also covers bases, so the field's Owner may be a base of cls.
const FieldInfo& FieldOf(const ClassInfo& cls, const char* name) {
  const FieldInfo* f = cls.FindField(FromUtf8(name));
  if (!f) throw std::runtime_error(std::string("no field ") + name);
  return *f;
}

const MethodInfo& MethodOf(const ClassInfo& cls, const char* name) {
  const MethodInfo* m = cls.FindMethod(FromUtf8(name));
  if (!m) throw std::runtime_error(std::string("no method ") + name);
  return *m;
}

FaultKind FaultOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Fault& e) {
    return e.Kind();
  }
  // Several callers expect FaultKind::Other, the same value returned below, so without this
  // failure they would pass even if nothing was thrown.
  ADD_FAILURE() << "no fault";
  return FaultKind::Other;
}

}  // namespace

TEST(Registry, FindsClassesByNameInAnyCase) {
  struct Case {
    const char* name;
    const ClassInfo* expected;
  } cases[] = {
      {"TCircle", &TCircle::StaticClass()},
      {"tcircle", &TCircle::StaticClass()},
      {"TCIRCLE", &TCircle::StaticClass()},
      {"tShApE", &TShape::StaticClass()},
      {"object", &Object::StaticClass()},
      {"TList", &ListClassInfo()},
      {"TCircl", nullptr},
      {"", nullptr},
  };
  // Compares addresses: a class has one ClassInfo, and lookup must return that very object.
  // "TCircl" shows that a mere prefix does not match.
  for (const auto& c : cases) EXPECT_EQ(FindClass(FromUtf8(c.name)), c.expected) << c.name;
  // Matching ignores case, but the name keeps its registered spelling.
  EXPECT_EQ(TCircle::StaticClass().Name(), u"TCircle");
}

TEST(Registry, WalksBasesForIsA) {
  const ClassInfo& circle = TCircle::StaticClass();
  EXPECT_EQ(circle.Base(), &TShape::StaticClass());
  EXPECT_EQ(circle.Base()->Base(), &Object::StaticClass());
  // Object has a null base, which ends the chain.
  EXPECT_EQ(Object::StaticClass().Base(), nullptr);

  struct Case {
    const ClassInfo* cls;
    const ClassInfo* other;
    bool isA;
  } cases[] = {
      {&TCircle::StaticClass(), &TCircle::StaticClass(), true},
      {&TCircle::StaticClass(), &TShape::StaticClass(), true},
      {&TCircle::StaticClass(), &Object::StaticClass(), true},
      {&TShape::StaticClass(), &TCircle::StaticClass(), false},
      {&TOther::StaticClass(), &TShape::StaticClass(), false},
      {&ListClassInfo(), &Object::StaticClass(), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.cls->IsA(*c.other), c.isA)
        << ToUtf8(c.cls->Name()) << " " << ToUtf8(c.other->Name());
}

TEST(Registry, GetClassGivesTheDynamicClass) {
  Ref<TShape> shape = New<TCircle>();
  Ref<Object> plain = New<Object>();
  EXPECT_EQ(shape->GetClass(), &TCircle::StaticClass());
  EXPECT_EQ(plain->GetClass(), &Object::StaticClass());
  // The list reports the one ClassInfo that ListClassInfo gives, which is not tied to an element
  // type.
  EXPECT_EQ(New<TList<TShape>>()->GetClass(), &ListClassInfo());
  EXPECT_TRUE(TShape::StaticClass().IsInstance(shape.Get()));
  EXPECT_FALSE(TCircle::StaticClass().IsInstance(plain.Get()));
  // Null is an instance of nothing, and asking is not a fault.
  EXPECT_FALSE(TShape::StaticClass().IsInstance(nullptr));
}

TEST(Registry, MakesNewObjectsOfTheSameClass) {
  Ref<TShape> shape = New<TCircle>();
  // The static type is TShape, but the factory comes from the dynamic class, so a TCircle is made.
  Ref<Object> made = shape->GetClass()->New();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetClass(), &TCircle::StaticClass());
  EXPECT_TRUE(Cast<TCircle>(made));
  // The returned reference is the only owner.
  EXPECT_EQ(made->RefCount(), 1);
  EXPECT_EQ(FindClass(u"tother")->New()->GetClass(), &TOther::StaticClass());

  for (const ClassInfo* cls :
       {&TAbstract::StaticClass(), &TNeedsArgument::StaticClass(), &ListClassInfo()}) {
    EXPECT_FALSE(cls->HasFactory()) << ToUtf8(cls->Name());
    // Without a factory, New gives a null reference rather than throwing, so callers have to test
    // the result.
    EXPECT_FALSE(cls->New()) << ToUtf8(cls->Name());
  }
}

TEST(Fields, DeclareTheirKindAndType) {
  // For arrays, kind and typeName describe the element: Steps is Int with isArray set. Children
  // and Cache share the type name TList but differ in kind, because one is a reference and the
  // other a value.
  struct Case {
    const char* name;
    FieldKind kind;
    bool isArray;
    const char* typeName;
  } cases[] = {
      {"Count", FieldKind::Int, false, "Int"},         {"SPEED", FieldKind::Float, false, "Float"},
      {"title", FieldKind::String, false, "String"},   {"Next", FieldKind::Object, false, "TShape"},
      {"Steps", FieldKind::Int, true, "Int"},          {"Weights", FieldKind::Float, true, "Float"},
      {"Names", FieldKind::String, true, "String"},    {"Links", FieldKind::Object, true, "TShape"},
      {"Children", FieldKind::Object, false, "TList"}, {"Cache", FieldKind::Other, false, "TList"},
  };
  const ClassInfo& shape = TShape::StaticClass();
  for (const auto& c : cases) {
    const FieldInfo& f = FieldOf(shape, c.name);
    EXPECT_EQ(f.Kind(), c.kind) << c.name;
    EXPECT_EQ(f.IsArray(), c.isArray) << c.name;
    EXPECT_EQ(ToUtf8(f.TypeName()), c.typeName) << c.name;
    EXPECT_EQ(&f.Owner(), &shape) << c.name;
  }
  EXPECT_EQ(FieldOf(shape, "Next").ObjectClass(), &shape);
  // Fields that hold no object have no object class to report.
  EXPECT_EQ(FieldOf(shape, "Count").ObjectClass(), nullptr);
  EXPECT_EQ(shape.FindField(u"Missing"), nullptr);
}

TEST(Fields, AreFoundOwnClassFirstThenBases) {
  const ClassInfo& circle = TCircle::StaticClass();
  // "label" exists on both classes; the derived one wins when the search starts at TCircle, while
  // a search from TShape still finds its own.
  EXPECT_EQ(&FieldOf(circle, "LABEL").Owner(), &circle);
  EXPECT_EQ(&FieldOf(circle, "Count").Owner(), &TShape::StaticClass());
  EXPECT_EQ(&FieldOf(TShape::StaticClass(), "label").Owner(), &TShape::StaticClass());

  TCircle c;
  // Setting the hiding field must leave the base's field of the same name untouched.
  ASSERT_TRUE(FieldOf(circle, "label").Set(&c, Value(S("own"))));
  EXPECT_EQ(c.CircleLabel, u"own");
  EXPECT_EQ(c.Label, u"");
}

TEST(Fields, ListInDeclarationOrderBaseFirst) {
  std::vector<std::string> names;
  for (const FieldInfo* f : TCircle::StaticClass().Fields()) names.push_back(ToUtf8(f->Name()));
  EXPECT_EQ(names, (std::vector<std::string>{"Count", "Speed", "Title", "Label", "Next", "Steps",
                                             "Weights", "Names", "Links", "Children", "Cache",
                                             "hidden", "Radius", "label"}));
  // Only Radius and label; inherited fields appear in Fields() alone.
  EXPECT_EQ(TCircle::StaticClass().OwnFields().size(), 2u);
  EXPECT_TRUE(Object::StaticClass().Fields().empty());
}

TEST(Fields, ConvertValuesOnSet) {
  // Text to Int skips leading spaces, reads $ as hexadecimal ($1F is 16 + 15 = 31) and stops at
  // the first character that does not fit, so "12abc" gives 12. Floats are cut toward zero, so
  // -2.9 gives -2. An empty Value stores 0, but Value(nullptr) is of the object kind and is
  // refused by a number field, as real objects are. Floats turn into text with nine significant
  // digits.
  struct Case {
    const char* field;
    Value value;
    bool stored;
    const char* text;  // the field read back as text
  } cases[] = {
      {"Count", Value(5), true, "5"},
      {"Count", Value(S("  $1F")), true, "31"},
      {"Count", Value(S("12abc")), true, "12"},
      {"Count", Value(-2.9f), true, "-2"},
      {"Count", Value(), true, "0"},
      {"Count", Value(New<TShape>()), false, "9"},
      {"Speed", Value(S("1.5")), true, "1.50000000"},
      {"Speed", Value(3), true, "3.00000000"},
      {"Speed", Value(S("junk")), true, "0.00000000"},
      {"Speed", Value(nullptr), false, "9.00000000"},
      {"Title", Value(S("hello")), true, "hello"},
      {"Title", Value(7), true, "7"},
      {"Title", Value(0.25f), true, "0.250000000"},
      {"Title", Value(New<TOther>()), false, "nine"},
      {"hidden", Value(S("42")), true, "42"},
  };
  for (const auto& c : cases) {
    // A fresh object for each row, preset to nines, so a refused Set shows up as the old 9 or
    // "nine" still being there.
    TShape s;
    s.Count = 9;
    s.Speed = 9.0f;
    s.Title = S("nine");
    const FieldInfo& f = FieldOf(TShape::StaticClass(), c.field);
    EXPECT_EQ(f.Set(&s, c.value), c.stored) << c.field << " <- " << ToUtf8(c.value.AsString());
    EXPECT_EQ(ToUtf8(f.Get(&s).AsString()), c.text) << c.field;
  }
  TShape s;
  FieldOf(TShape::StaticClass(), "hidden").Set(&s, Value(3));
  EXPECT_EQ(s.Secret(), 3);
}

TEST(Fields, BindObjectsOfTheDeclaredClassOnly) {
  TShape s;
  const FieldInfo& next = FieldOf(TShape::StaticClass(), "Next");
  Ref<TCircle> circle = New<TCircle>();

  // The field takes a share of its own, hence the count of 2 below.
  EXPECT_TRUE(next.Set(&s, Value(circle)));  // a TCircle is a TShape
  EXPECT_EQ(s.Next.Get(), circle.Get());
  EXPECT_EQ(circle->RefCount(), 2);
  EXPECT_EQ(next.Get(&s).AsObject().Get(), circle.Get());

  EXPECT_FALSE(next.Set(&s, Value(New<TOther>())));
  EXPECT_FALSE(next.Set(&s, Value(S("3"))));
  EXPECT_FALSE(next.Set(&s, Value(3)));
  // The three refused values left the earlier binding in place.
  EXPECT_EQ(s.Next.Get(), circle.Get());

  // A null object is a valid value for an object field: it clears the binding and releases the
  // share.
  EXPECT_TRUE(next.Set(&s, Value(nullptr)));
  EXPECT_FALSE(s.Next);
  EXPECT_EQ(circle->RefCount(), 1);

  // The declared type name is plain TList, without an element type, yet a list of another element
  // class must still be refused.
  const FieldInfo& children = FieldOf(TShape::StaticClass(), "Children");
  EXPECT_TRUE(children.Set(&s, Value(New<TList<TShape>>())));
  EXPECT_FALSE(children.Set(&s, Value(New<TList<TOther>>())));  // a list of something else
}

TEST(Fields, ReadAndWriteArrayElements) {
  TShape s;
  const ClassInfo& shape = TShape::StaticClass();
  const FieldInfo& steps = FieldOf(shape, "Steps");
  EXPECT_EQ(steps.Length(&s), 3);
  // Elements convert as whole fields do: $10 is hexadecimal, so 16 is stored.
  EXPECT_TRUE(steps.SetAt(&s, 2, Value(S("$10"))));
  EXPECT_EQ(s.Steps[2], 16);
  EXPECT_EQ(steps.GetAt(&s, 2).AsInt(), 16);
  EXPECT_TRUE(FieldOf(shape, "Weights").SetAt(&s, 1, Value(0.5f)));
  EXPECT_EQ(s.Weights[1], 0.5f);
  EXPECT_TRUE(FieldOf(shape, "Names").SetAt(&s, 0, Value(S("a"))));
  EXPECT_EQ(s.Names[0], u"a");

  const FieldInfo& links = FieldOf(shape, "Links");
  Ref<TCircle> circle = New<TCircle>();
  EXPECT_TRUE(links.SetAt(&s, 1, Value(circle)));
  EXPECT_EQ(s.Links[1].Get(), circle.Get());
  // A refused element keeps its earlier object, as with a single field.
  EXPECT_FALSE(links.SetAt(&s, 1, Value(New<TOther>())));
  EXPECT_EQ(s.Links[1].Get(), circle.Get());

  // The array is never resized through the registry, and a plain read gives nothing.
  EXPECT_EQ(FaultOf([&] { steps.GetAt(&s, 3); }), FaultKind::ArrayIndex);
  EXPECT_EQ(FaultOf([&] { steps.SetAt(&s, -1, Value(1)); }), FaultKind::ArrayIndex);
  // A field that is not an array counts as having length 0, so even index 0 is out of range.
  EXPECT_EQ(FaultOf([&] { FieldOf(shape, "Count").GetAt(&s, 0); }), FaultKind::ArrayIndex);
  EXPECT_EQ(s.Steps.size(), 3u);
  // Reading or setting the array as a whole raises no fault; it yields None or false, so callers
  // must go through GetAt and SetAt.
  EXPECT_TRUE(steps.Get(&s).IsNone());
  EXPECT_FALSE(steps.Set(&s, Value(1)));
  EXPECT_EQ(FieldOf(shape, "Count").Length(&s), 0);
}

TEST(Fields, OtherFieldsAreNamedButNotReadable) {
  TShape s;
  const FieldInfo& cache = FieldOf(TShape::StaticClass(), "Cache");
  EXPECT_TRUE(cache.Get(&s).IsNone());
  // Even a list of the matching type is refused, since the kind Other has no conversion.
  EXPECT_FALSE(cache.Set(&s, Value(New<TList<TShape>>())));
}

TEST(Fields, RefuseNullAndObjectsOfAnotherClass) {
  const FieldInfo& count = FieldOf(TShape::StaticClass(), "Count");
  TOther other;
  // Null and a wrong class are told apart: the first gives NullObject, the second Other.
  EXPECT_EQ(FaultOf([&] { count.Get(nullptr); }), FaultKind::NullObject);
  EXPECT_EQ(FaultOf([&] { count.Set(nullptr, Value(1)); }), FaultKind::NullObject);
  EXPECT_EQ(FaultOf([&] { count.Get(&other); }), FaultKind::Other);
  EXPECT_EQ(FaultOf([&] { count.Set(&other, Value(1)); }), FaultKind::Other);
  // The object is checked before the field's kind, so an unreadable field faults here instead of
  // giving None.
  EXPECT_EQ(FaultOf([&] { FieldOf(TShape::StaticClass(), "Cache").Get(&other); }),
            FaultKind::Other);
}

TEST(Methods, AreInvokedByNameWithArguments) {
  Ref<TShape> shape = New<TShape>();
  const ClassInfo& cls = TShape::StaticClass();
  shape->Count = 4;

  // Arguments are converted to the declared kinds: "10" and 2.9 become 10 and 2, giving 12. A
  // missing one becomes 0, so Add with only 2 gives 2, and surplus ones are ignored, so 1, 1, 99
  // also gives 2. Twice relies on Count being 4 and gives 4 * 3 = 12. A bool result comes back as
  // an Int, so false reads "0".
  struct Case {
    const char* method;
    std::vector<Value> args;
    const char* result;
  } cases[] = {
      {"add", {Value(2), Value(3)}, "5"},
      {"ADD", {Value(S("10")), Value(2.9f)}, "12"},
      {"Add", {Value(2)}, "2"},  // a missing argument counts as nothing
      {"Add", {Value(1), Value(1), Value(99)}, "2"},
      {"Describe", {Value(3), Value(0.5f)}, "shape 3 0.500000000"},
      {"Twice", {Value(3)}, "12"},
      {"HasNext", {}, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToUtf8(MethodOf(cls, c.method).Invoke(shape.Get(), c.args).AsString()), c.result)
        << c.method;

  // Has to follow the table, whose Twice row needs Count still at 4. A void method gives None.
  EXPECT_TRUE(MethodOf(cls, "Reset").Invoke(shape.Get()).IsNone());
  EXPECT_EQ(shape->Count, 0);

  Ref<TCircle> circle = New<TCircle>();
  EXPECT_TRUE(MethodOf(cls, "Link").Invoke(shape.Get(), {Value(circle)}).IsNone());
  EXPECT_EQ(shape->Next.Get(), circle.Get());
  EXPECT_EQ(MethodOf(cls, "GetNext").Invoke(shape.Get()).AsObject().Get(), circle.Get());
  EXPECT_EQ(MethodOf(cls, "HasNext").Invoke(shape.Get()).AsInt(), 1);
  // An argument of the wrong class does not stop the call: Link still runs and clears the earlier
  // binding.
  MethodOf(cls, "Link").Invoke(shape.Get(), {Value(New<TOther>())});  // arrives as Null
  EXPECT_FALSE(shape->Next);

  EXPECT_EQ(cls.FindMethod(u"Missing"), nullptr);
}

TEST(Methods, DeclareArgumentAndResultKinds) {
  const MethodInfo& describe = MethodOf(TShape::StaticClass(), "Describe");
  EXPECT_EQ(describe.ArgCount(), 2);
  EXPECT_EQ(describe.ArgKinds(), (std::vector<ValueKind>{ValueKind::Int, ValueKind::Float}));
  EXPECT_EQ(describe.ResultKind(), ValueKind::String);
  EXPECT_EQ(MethodOf(TShape::StaticClass(), "Reset").ResultKind(), ValueKind::None);
  EXPECT_EQ(MethodOf(TShape::StaticClass(), "GetNext").ResultKind(), ValueKind::Object);
  EXPECT_EQ(MethodOf(TShape::StaticClass(), "Link").ArgKinds(),
            std::vector<ValueKind>{ValueKind::Object});
  // There is no separate kind for bool; it is declared as Int.
  EXPECT_EQ(MethodOf(TShape::StaticClass(), "HasNext").ResultKind(), ValueKind::Int);
}

TEST(Methods, AreFoundOnBasesAndRunTheOverride) {
  Ref<TCircle> circle = New<TCircle>();
  const MethodInfo& describe = MethodOf(TCircle::StaticClass(), "describe");
  // The method belongs to TShape, since TCircle registers none of its own, yet the call below runs
  // the override through virtual dispatch.
  EXPECT_EQ(&describe.Owner(), &TShape::StaticClass());
  EXPECT_EQ(describe.Invoke(circle.Get(), {Value(2), Value(1.0f)}).AsString(), u"circle 2");
}

TEST(Methods, RefuseNullAndObjectsOfAnotherClass) {
  const MethodInfo& reset = MethodOf(TShape::StaticClass(), "Reset");
  TOther other;
  EXPECT_EQ(FaultOf([&] { reset.Invoke(nullptr); }), FaultKind::NullObject);
  // A wrong class is refused before the call, since the method would otherwise run on an object
  // that is not a TShape.
  EXPECT_EQ(FaultOf([&] { reset.Invoke(&other); }), FaultKind::Other);
}

TEST(Values, ConvertBetweenKinds) {
  // A float too large for an int is clamped, so 1e20 gives 2147483647. In " %101x" the space is
  // skipped, % starts binary digits and x ends them: 4 + 1 = 5; read as a float the same text
  // gives 0. "3.5" as an int stops at the dot. Objects, null or not, read as 0 and as empty text,
  // but their kind is still Object.
  struct Case {
    Value value;
    ValueKind kind;
    int32_t asInt;
    float asFloat;
    const char* asString;
  } cases[] = {
      {Value(), ValueKind::None, 0, 0.0f, ""},
      {Value(-7), ValueKind::Int, -7, -7.0f, "-7"},
      {Value(2.75f), ValueKind::Float, 2, 2.75f, "2.75000000"},
      {Value(1e20f), ValueKind::Float, 2147483647, 1e20f, "1.00000002e+20"},
      {Value(S(" %101x")), ValueKind::String, 5, 0.0f, " %101x"},
      {Value(S("3.5")), ValueKind::String, 3, 3.5f, "3.5"},
      {Value(nullptr), ValueKind::Object, 0, 0.0f, ""},
      {Value(New<TOther>()), ValueKind::Object, 0, 0.0f, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.Kind(), c.kind) << c.asString;
    EXPECT_EQ(c.value.AsInt(), c.asInt) << c.asString;
    EXPECT_EQ(c.value.AsFloat(), c.asFloat) << c.asString;
    EXPECT_EQ(ToUtf8(c.value.AsString()), c.asString);
  }
  // Asking a number for its object gives a null reference, not a fault.
  EXPECT_FALSE(Value(7).AsObject());
}
