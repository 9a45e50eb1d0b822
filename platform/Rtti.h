#pragma once
// Run-time type information. Data files name classes, fields and methods, so the object loader,
// the factory, triggers, name-path pointers and scripts all reach the program's classes through
// this registry: classes by name (without regard to case), each with its base, an optional factory,
// fields read and written through boxed values, and methods invoked by name.
//
// Registering a class takes two lines beside it. In the class body (first, in the header):
//
//   class TFoo : public TGameObject {
//     QT_CLASS(TFoo);            // what follows is public until the next access label
//     int Count = 0;
//     ...
//   };
//
// and in its .cpp, with the members the registry should know, in declaration order:
//
//   QT_REGISTER_CLASS(TFoo, TGameObject) {
//     c.Field("Count", &TFoo::Count);          // int -> Int
//     c.Field("Speed", &TFoo::Speed);          // float -> Float
//     c.Field("Title", &TFoo::Title);          // String -> String
//     c.Field("Target", &TFoo::Target);        // Ref<TGameObject> -> Object of class TGameObject
//     c.Field("Steps", &TFoo::Steps);          // std::vector<int> -> array of Int
//     c.Field("Cache", &TFoo::Cache, "TList"); // anything else: Other, named by hand, no access
//     c.Method("Describe", &TFoo::Describe);   // String TFoo::Describe(int, float)
//   }
//
// A class is known from the first call of TFoo::StaticClass(); the registrar that the macro leaves
// in the .cpp makes that call when the program starts. A static library links only the objects
// something refers to, so start-up code that must see every class calls StaticClass() on each.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Object.h"
#include "platform/String.h"

namespace platform {

class ClassInfo;

enum class ValueKind { None, Int, Float, String, Object };

// A boxed value passed to and from fields and methods: nothing, an integer, a float, a text or an
// object. Reading it as another kind converts by the program's text and number rules.
class Value {
public:
  Value() = default;
  Value(int v) : v_(static_cast<int32_t>(v)) {}
  Value(float v) : v_(v) {}
  Value(double v) : v_(static_cast<float>(v)) {}
  Value(String v) : v_(std::move(v)) {}
  Value(const char16_t* v) : v_(String(v)) {}
  Value(const char*) = delete;  // would turn into a flag; use S("...")
  Value(std::nullptr_t) : v_(Ref<Object>()) {}
  template <typename U, typename = std::enable_if_t<std::is_base_of_v<Object, U>>>
  Value(const Ref<U>& v) : v_(Ref<Object>(v)) {}

  ValueKind Kind() const { return static_cast<ValueKind>(v_.index()); }
  bool IsNone() const { return Kind() == ValueKind::None; }

  // A float is truncated (saturating), a text read by ToInt; nothing or an object gives 0.
  int32_t AsInt() const;
  // A text is read by ToFloat; nothing or an object gives 0.0.
  float AsFloat() const;
  // Integers in decimal, floats as "%#.9g"; nothing or an object gives the empty text.
  String AsString() const;
  // Null unless the value is an object.
  Ref<Object> AsObject() const;

private:
  std::variant<std::monostate, int32_t, float, String, Ref<Object>> v_;
};

// What a field holds (for an array, what each element holds). Object covers every object
// reference (images included); the declared class tells them apart. Other is a field the
// registry names but cannot read or write.
enum class FieldKind { Int, Float, String, Object, Other };

namespace rtti {

// Type-erased access to one field of one class; the object is already checked against the class.
class FieldAccess {
public:
  virtual ~FieldAccess() = default;
  virtual Value Get(const Object& obj) const = 0;
  virtual bool Set(Object& obj, const Value& v) const = 0;
  virtual int Length(const Object& obj) const = 0;
  virtual Value GetAt(const Object& obj, int index) const = 0;
  virtual bool SetAt(Object& obj, int index, const Value& v) const = 0;
};

// Type-erased call of one method.
class MethodCall {
public:
  virtual ~MethodCall() = default;
  virtual Value Invoke(Object& self, const std::vector<Value>& args) const = 0;
};

using ClassGetter = const ClassInfo& (*)();
using Factory = Ref<Object> (*)();

// An object that is not of the class a field or method belongs to.
[[noreturn]] void ThrowNotOfClass(const ClassInfo& expected, const Object& obj);

}  // namespace rtti

// One registered field of a class.
class FieldInfo {
public:
  FieldInfo(const ClassInfo& owner, String name, FieldKind kind, bool isArray, String typeName,
            rtti::ClassGetter declared, std::unique_ptr<rtti::FieldAccess> access);

  const String& Name() const { return name_; }
  const ClassInfo& Owner() const { return *owner_; }
  // Kind of the value, or of each element of an array.
  FieldKind Kind() const { return kind_; }
  bool IsArray() const { return isArray_; }
  // Declared type of the value or of each element: "Int", "Float", "String", the class name of an
  // object field, or the name given for an Other field.
  const String& TypeName() const;
  // The declared class of an object field (or of its elements); nullptr for other kinds.
  const ClassInfo* ObjectClass() const { return declared_ ? &declared_() : nullptr; }

  // The value of a plain field (nothing for an array or Other field).
  Value Get(const Object* obj) const;
  // Stores a value in a plain field, converting numbers and texts by the program's rules
  // (a text into an Int field is read by ToInt; nothing stores 0, 0.0, "" or Null). Refused,
  // leaving the field as it was, for an object into a number or text field, a number or text into
  // an object field, an object that is not of the declared class, an array or an Other field.
  bool Set(Object* obj, const Value& v) const;

  // Arrays: the current length (0 for a plain field) and element access by index; an index
  // outside the array throws the array-index fault. Arrays are never resized here.
  int Length(const Object* obj) const;
  Value GetAt(const Object* obj, int index) const;
  bool SetAt(Object* obj, int index, const Value& v) const;

private:
  const Object& Check(const Object* obj) const;

  const ClassInfo* owner_;
  String name_;
  FieldKind kind_;
  bool isArray_;
  String typeName_;
  rtti::ClassGetter declared_;
  std::unique_ptr<rtti::FieldAccess> access_;
};

// One registered method of a class.
class MethodInfo {
public:
  MethodInfo(const ClassInfo& owner, String name, std::vector<ValueKind> args, ValueKind result,
             std::unique_ptr<rtti::MethodCall> call);

  const String& Name() const { return name_; }
  const ClassInfo& Owner() const { return *owner_; }
  int ArgCount() const { return static_cast<int>(args_.size()); }
  const std::vector<ValueKind>& ArgKinds() const { return args_; }
  ValueKind ResultKind() const { return result_; }

  // Calls the method on self (a virtual method runs the object's override). Each argument is
  // converted to the parameter's type like a field value; a missing argument counts as nothing
  // (0, 0.0, "" or Null), extra ones are ignored, and an object of the wrong class arrives as Null.
  // A void method gives nothing. Null self throws the Null-object fault.
  Value Invoke(Object* self, const std::vector<Value>& args = {}) const;

private:
  const ClassInfo* owner_;
  String name_;
  std::vector<ValueKind> args_;
  ValueKind result_;
  std::unique_ptr<rtti::MethodCall> call_;
};

// One registered class.
class ClassInfo {
public:
  ClassInfo(String name, const ClassInfo* base, rtti::Factory factory);
  ClassInfo(const ClassInfo&) = delete;
  ClassInfo& operator=(const ClassInfo&) = delete;

  const String& Name() const { return name_; }
  const ClassInfo* Base() const { return base_; }
  // This class or one of its bases is `other`.
  bool IsA(const ClassInfo& other) const;
  // The object is not Null and its class is this one or derives from it.
  bool IsInstance(const Object* obj) const;

  bool HasFactory() const { return factory_ != nullptr; }
  // A new object of this class; Null for a class without a factory (abstract, or without a
  // default constructor).
  Ref<Object> New() const;

  // Own class first, then its bases; names compare without regard to case.
  const FieldInfo* FindField(StringView name) const;
  const MethodInfo* FindMethod(StringView name) const;
  // Every field, the bases' first, each class's in declaration order.
  const std::vector<const FieldInfo*>& Fields() const { return allFields_; }
  const std::vector<FieldInfo>& OwnFields() const { return fields_; }
  const std::vector<MethodInfo>& OwnMethods() const { return methods_; }

private:
  template <typename T>
  friend class ClassBuilder;
  friend const ClassInfo& DefineClassInfo(std::unique_ptr<ClassInfo> info);

  String name_;
  const ClassInfo* base_;
  rtti::Factory factory_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
  std::vector<const FieldInfo*> allFields_;
};

// The class registered under a name (without regard to case); nullptr when none is.
const ClassInfo* FindClass(StringView name);

// Makes a described class known by name and keeps it for the life of the process. A second class
// under a name already taken is kept but not found by name, with a warning.
const ClassInfo& DefineClassInfo(std::unique_ptr<ClassInfo> info);

// A class that wrote QT_CLASS (or defines the same members by hand).
template <typename T>
concept RegisteredClass = requires {
  typename T::QtSelf;
}
&&std::is_same_v<typename T::QtSelf, T>;

namespace rtti {

template <typename M>
struct ValueTraits;

template <>
struct ValueTraits<int32_t> {
  static constexpr FieldKind kField = FieldKind::Int;
  static constexpr ValueKind kValue = ValueKind::Int;
  static constexpr const char* kTypeName = "Int";
  static constexpr ClassGetter kDeclared = nullptr;
  static Value Box(int32_t v) { return Value(v); }
  static bool Unbox(const Value& v, int32_t& out) {
    if (v.Kind() == ValueKind::Object) return false;
    out = v.AsInt();
    return true;
  }
  static int32_t Arg(const Value& v) { return v.AsInt(); }
};

template <>
struct ValueTraits<bool> {  // methods only: flags travel as integers
  static constexpr ValueKind kValue = ValueKind::Int;
  static Value Box(bool v) { return Value(v ? 1 : 0); }
  static bool Arg(const Value& v) { return v.AsInt() != 0; }
};

template <>
struct ValueTraits<float> {
  static constexpr FieldKind kField = FieldKind::Float;
  static constexpr ValueKind kValue = ValueKind::Float;
  static constexpr const char* kTypeName = "Float";
  static constexpr ClassGetter kDeclared = nullptr;
  static Value Box(float v) { return Value(v); }
  static bool Unbox(const Value& v, float& out) {
    if (v.Kind() == ValueKind::Object) return false;
    out = v.AsFloat();
    return true;
  }
  static float Arg(const Value& v) { return v.AsFloat(); }
};

template <>
struct ValueTraits<String> {
  static constexpr FieldKind kField = FieldKind::String;
  static constexpr ValueKind kValue = ValueKind::String;
  static constexpr const char* kTypeName = "String";
  static constexpr ClassGetter kDeclared = nullptr;
  static Value Box(const String& v) { return Value(v); }
  static bool Unbox(const Value& v, String& out) {
    if (v.Kind() == ValueKind::Object) return false;
    out = v.AsString();
    return true;
  }
  static String Arg(const Value& v) { return v.AsString(); }
};

template <typename U>
struct ValueTraits<Ref<U>> {
  static_assert(RegisteredClass<U>, "an object field or argument needs a registered class");
  static constexpr FieldKind kField = FieldKind::Object;
  static constexpr ValueKind kValue = ValueKind::Object;
  static constexpr const char* kTypeName = "";
  static constexpr ClassGetter kDeclared = &U::StaticClass;
  static Value Box(const Ref<U>& v) { return Value(v); }
  static bool Unbox(const Value& v, Ref<U>& out) {
    if (v.IsNone()) {
      out = nullptr;
      return true;
    }
    if (v.Kind() != ValueKind::Object) return false;
    Ref<Object> obj = v.AsObject();
    if (!obj) {
      out = nullptr;
      return true;
    }
    U* typed = dynamic_cast<U*>(obj.Get());
    if (!typed) return false;
    out = Ref<U>(typed);
    return true;
  }
  static Ref<U> Arg(const Value& v) { return Ref<U>(dynamic_cast<U*>(v.AsObject().Get())); }
};

template <typename M>
concept FieldValue = requires {
  ValueTraits<M>::kField;
};

template <typename M>
struct IsVector : std::false_type {};
template <typename E, typename A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <typename T>
const T& Self(const Object& obj) {
  const T* self = dynamic_cast<const T*>(&obj);
  if (!self) ThrowNotOfClass(T::StaticClass(), obj);
  return *self;
}
template <typename T>
T& Self(Object& obj) {
  T* self = dynamic_cast<T*>(&obj);
  if (!self) ThrowNotOfClass(T::StaticClass(), obj);
  return *self;
}

template <typename T, typename C, typename M>
class PlainAccess final : public FieldAccess {
public:
  explicit PlainAccess(M C::*member) : member_(member) {}
  Value Get(const Object& obj) const override {
    return ValueTraits<M>::Box(static_cast<const C&>(Self<T>(obj)).*member_);
  }
  bool Set(Object& obj, const Value& v) const override {
    M value{};
    if (!ValueTraits<M>::Unbox(v, value)) return false;
    static_cast<C&>(Self<T>(obj)).*member_ = std::move(value);
    return true;
  }
  int Length(const Object&) const override { return 0; }
  Value GetAt(const Object&, int) const override { ThrowArrayIndex(); }
  bool SetAt(Object&, int, const Value&) const override { ThrowArrayIndex(); }

private:
  M C::*member_;
};

template <typename T, typename C, typename E, typename A>
class ArrayAccess final : public FieldAccess {
public:
  explicit ArrayAccess(std::vector<E, A> C::*member) : member_(member) {}
  Value Get(const Object&) const override { return Value(); }
  bool Set(Object&, const Value&) const override { return false; }
  int Length(const Object& obj) const override {
    return static_cast<int>((static_cast<const C&>(Self<T>(obj)).*member_).size());
  }
  Value GetAt(const Object& obj, int index) const override {
    return ValueTraits<E>::Box(At(static_cast<const C&>(Self<T>(obj)).*member_, index));
  }
  bool SetAt(Object& obj, int index, const Value& v) const override {
    auto& array = static_cast<C&>(Self<T>(obj)).*member_;
    E& element = At(array, index);
    E value{};
    if (!ValueTraits<E>::Unbox(v, value)) return false;
    element = std::move(value);
    return true;
  }

private:
  std::vector<E, A> C::*member_;
};

// Still checks the object's class, so a wrong object is caught the same way for every field.
template <typename T>
class NoAccess final : public FieldAccess {
public:
  Value Get(const Object& obj) const override {
    Self<T>(obj);
    return Value();
  }
  bool Set(Object& obj, const Value&) const override {
    Self<T>(obj);
    return false;
  }
  int Length(const Object& obj) const override {
    Self<T>(obj);
    return 0;
  }
  Value GetAt(const Object&, int) const override { ThrowArrayIndex(); }
  bool SetAt(Object&, int, const Value&) const override { ThrowArrayIndex(); }
};

// Parameter and result types of a method, from a member function or from a callable whose
// first parameter is the object.
template <typename R, typename... A>
struct SignatureOf {
  using Result = R;
  using Args = std::tuple<A...>;
};
template <typename Call>
struct CallableSignature;
template <typename L, typename R, typename Self, typename... A>
struct CallableSignature<R (L::*)(Self, A...) const> : SignatureOf<R, A...> {};
template <typename F, typename = void>
struct Signature;
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...)> : SignatureOf<R, A...> {};
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...) const> : SignatureOf<R, A...> {};
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...) noexcept> : SignatureOf<R, A...> {};
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...) const noexcept> : SignatureOf<R, A...> {};
template <typename F>
struct Signature<F, std::void_t<decltype(&F::operator())>>
    : CallableSignature<decltype(&F::operator())> {};

template <typename A>
using Bare = std::remove_cvref_t<A>;

template <typename R>
constexpr ValueKind ResultKind() {
  if constexpr (std::is_void_v<R>)
    return ValueKind::None;
  else
    return ValueTraits<Bare<R>>::kValue;
}

inline const Value& ArgAt(const std::vector<Value>& args, size_t i) {
  static const Value none;
  return i < args.size() ? args[i] : none;
}

template <typename Args>
struct ArgKinds;
template <typename... A>
struct ArgKinds<std::tuple<A...>> {
  static std::vector<ValueKind> Get() { return {ValueTraits<Bare<A>>::kValue...}; }
};

template <typename T, typename F, typename R, typename Args>
class CallOf;
template <typename T, typename F, typename R, typename... A>
class CallOf<T, F, R, std::tuple<A...>> final : public MethodCall {
public:
  explicit CallOf(F f) : f_(std::move(f)) {}
  Value Invoke(Object& self, const std::vector<Value>& args) const override {
    return Call(Self<T>(self), args, std::index_sequence_for<A...>{});
  }

private:
  template <size_t... I>
  Value Call(T& self, [[maybe_unused]] const std::vector<Value>& args,
             std::index_sequence<I...>) const {
    if constexpr (std::is_void_v<R>) {
      std::invoke(f_, self, ValueTraits<Bare<A>>::Arg(ArgAt(args, I))...);
      return Value();
    } else {
      return ValueTraits<Bare<R>>::Box(
          std::invoke(f_, self, ValueTraits<Bare<A>>::Arg(ArgAt(args, I))...));
    }
  }

  F f_;
};

template <typename T>
Factory FactoryOf() {
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    return []() -> Ref<Object> { return Ref<Object>(New<T>()); };
  else
    return nullptr;
}

}  // namespace rtti

// Describes the members of class T while it is being registered (the `c` of QT_REGISTER_CLASS).
template <typename T>
class ClassBuilder {
public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  // A field the loader can read and write: int, float, String, Ref<U> of a registered class U,
  // or a std::vector of one of these (an array field).
  template <typename M, typename C>
  ClassBuilder& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
    if constexpr (rtti::IsVector<M>::value) {
      using E = typename M::value_type;
      static_assert(rtti::FieldValue<E>, "array of a type the registry cannot read; name it");
      Add(name, rtti::ValueTraits<E>::kField, true, rtti::ValueTraits<E>::kTypeName,
          rtti::ValueTraits<E>::kDeclared,
          std::make_unique<rtti::ArrayAccess<T, C, E, typename M::allocator_type>>(member));
    } else {
      static_assert(rtti::FieldValue<M>,
                    "a type the registry cannot read; use Field(name, member, typeName)");
      Add(name, rtti::ValueTraits<M>::kField, false, rtti::ValueTraits<M>::kTypeName,
          rtti::ValueTraits<M>::kDeclared, std::make_unique<rtti::PlainAccess<T, C, M>>(member));
    }
    return *this;
  }

  // A field whose storage only the class itself can reach: its access comes with it.
  ClassBuilder& Field(const char* name, FieldKind kind, bool isArray, const char* typeName,
                      std::unique_ptr<rtti::FieldAccess> access) {
    Add(name, kind, isArray, typeName, nullptr, std::move(access));
    return *this;
  }

  // A field known by name and declared type only (kind Other): lists, value structs, handles.
  template <typename M, typename C>
  ClassBuilder& Field(const char* name, M C::*, const char* typeName) {
    static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
    Add(name, FieldKind::Other, false, typeName, nullptr, std::make_unique<rtti::NoAccess<T>>());
    return *this;
  }

  // A method: a member function of T (or a base), or a callable taking T& first. Parameters and
  // result may be int, bool, float, String (by value or const&) and Ref<U>; the result also void.
  template <typename F>
  ClassBuilder& Method(const char* name, F f) {
    using Sig = rtti::Signature<F>;
    using R = typename Sig::Result;
    using Args = typename Sig::Args;
    info_.methods_.emplace_back(info_, FromUtf8(name), rtti::ArgKinds<Args>::Get(),
                                rtti::ResultKind<R>(),
                                std::make_unique<rtti::CallOf<T, F, R, Args>>(std::move(f)));
    return *this;
  }

private:
  void Add(const char* name, FieldKind kind, bool isArray, const char* typeName,
           rtti::ClassGetter declared, std::unique_ptr<rtti::FieldAccess> access) {
    info_.fields_.emplace_back(info_, FromUtf8(name), kind, isArray, FromUtf8(typeName), declared,
                               std::move(access));
  }

  ClassInfo& info_;
};

// Registers class T (derived from Base; void for the root) under a name and describes its members.
template <typename T, typename Base>
const ClassInfo& DefineClass(const char* name) {
  static_assert(RegisteredClass<T>, "QT_CLASS is missing from the class body");
  const ClassInfo* base = nullptr;
  if constexpr (!std::is_void_v<Base>) {
    static_assert(std::is_base_of_v<Base, T>, "the base named at registration is not a base");
    static_assert(RegisteredClass<Base>, "the base class is not registered");
    base = &Base::StaticClass();
  }
  auto info = std::make_unique<ClassInfo>(FromUtf8(name), base, rtti::FactoryOf<T>());
  ClassBuilder<T> builder(*info);
  T::DescribeClass(builder);
  return DefineClassInfo(std::move(info));
}

}  // namespace platform

// In the class body: declares the class's registration and its GetClass override.
#define QT_CLASS(Name)                                                              \
public:                                                                             \
  using QtSelf = Name;                                                              \
  static const ::platform::ClassInfo& StaticClass();                                \
  const ::platform::ClassInfo* GetClass() const override { return &StaticClass(); } \
  static void DescribeClass(::platform::ClassBuilder<Name>& c)

// In the class's .cpp, followed by the body that describes its members through `c`.
#define QT_REGISTER_CLASS(Name, Base)                                                             \
  const ::platform::ClassInfo& Name::StaticClass() {                                              \
    static const ::platform::ClassInfo& info = ::platform::DefineClass<Name, Base>(#Name);        \
    return info;                                                                                  \
  }                                                                                               \
  [[maybe_unused]] static const ::platform::ClassInfo& qtRegistered_##Name = Name::StaticClass(); \
  void Name::DescribeClass([[maybe_unused]] ::platform::ClassBuilder<Name>& c)

using platform::ClassInfo;
using platform::FieldInfo;
using platform::MethodInfo;
