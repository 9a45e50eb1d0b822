/*
 * Converts boxed values between numbers, texts and objects, and keeps the registry through which
 * classes are found by name. DefineClassInfo enters a described class in one shared map, and
 * FindClass reads that map. From a ClassInfo, lookups follow the base links to a FieldInfo or
 * MethodInfo, which rejects a null object and hands the work to its type-erased accessor. A base
 * must be defined before its derived classes, since they copy its finished field list.
 */
#include "platform/Rtti.h"

#include <unordered_map>

#include "platform/Log.h"

namespace platform {

// Kind() is the variant's index, so the order of ValueKind must match the order of the variant's
// alternatives, or std::get would throw here.
int32_t Value::AsInt() const {
  switch (Kind()) {
    case ValueKind::Int:
      return std::get<int32_t>(v_);
    case ValueKind::Float:
      return FloatToInt(std::get<float>(v_));
    case ValueKind::String:
      return ToInt(std::get<String>(v_));
    case ValueKind::None:
    case ValueKind::Object:
      break;
  }
  return 0;
}

float Value::AsFloat() const {
  switch (Kind()) {
    case ValueKind::Int:
      return static_cast<float>(std::get<int32_t>(v_));
    case ValueKind::Float:
      return std::get<float>(v_);
    case ValueKind::String:
      return ToFloat(std::get<String>(v_));
    case ValueKind::None:
    case ValueKind::Object:
      break;
  }
  return 0.0f;
}

String Value::AsString() const {
  switch (Kind()) {
    case ValueKind::Int:
      return IntToString(std::get<int32_t>(v_));
    case ValueKind::Float:
      return FloatToString(std::get<float>(v_));
    case ValueKind::String:
      return std::get<String>(v_);
    case ValueKind::None:
    case ValueKind::Object:
      break;
  }
  return String();
}

Ref<Object> Value::AsObject() const {
  if (Kind() == ValueKind::Object) return std::get<Ref<Object>>(v_);
  return Ref<Object>();
}

namespace rtti {

void ThrowNotOfClass(const ClassInfo& expected, const Object& obj) {
  throw Fault(FaultKind::Other, "Object of class '" + ToUtf8(obj.GetClass()->Name()) +
                                    "' is not a '" + ToUtf8(expected.Name()) + "'");
}

}  // namespace rtti

FieldInfo::FieldInfo(const ClassInfo& owner, String name, FieldKind kind, bool isArray,
                     String typeName, rtti::ClassGetter declared,
                     std::unique_ptr<rtti::FieldAccess> access)
    : owner_(&owner),
      name_(std::move(name)),
      kind_(kind),
      isArray_(isArray),
      typeName_(std::move(typeName)),
      declared_(declared),
      access_(std::move(access)) {}

const String& FieldInfo::TypeName() const {
  // Object fields name their class lazily: the class may be registered after this one.
  return declared_ ? declared_().Name() : typeName_;
}

const Object& FieldInfo::Check(const Object* obj) const {
  if (!obj) ThrowNullObject();
  return *obj;
}

Value FieldInfo::Get(const Object* obj) const { return access_->Get(Check(obj)); }

bool FieldInfo::Set(Object* obj, const Value& v) const {
  // Check returns a const reference, so it serves here only for its null fault; the write goes
  // through obj itself.
  Check(obj);
  return access_->Set(*obj, v);
}

int FieldInfo::Length(const Object* obj) const { return access_->Length(Check(obj)); }

Value FieldInfo::GetAt(const Object* obj, int index) const {
  return access_->GetAt(Check(obj), index);
}

bool FieldInfo::SetAt(Object* obj, int index, const Value& v) const {
  Check(obj);
  return access_->SetAt(*obj, index, v);
}

MethodInfo::MethodInfo(const ClassInfo& owner, String name, std::vector<ValueKind> args,
                       ValueKind result, std::unique_ptr<rtti::MethodCall> call)
    : owner_(&owner),
      name_(std::move(name)),
      args_(std::move(args)),
      result_(result),
      call_(std::move(call)) {}

Value MethodInfo::Invoke(Object* self, const std::vector<Value>& args) const {
  if (!self) ThrowNullObject();
  return call_->Invoke(*self, args);
}

ClassInfo::ClassInfo(String name, const ClassInfo* base, rtti::Factory factory)
    : name_(std::move(name)), base_(base), factory_(factory) {}

// Classes compare by address, not by name, so two registrations under one name stay different
// classes.
bool ClassInfo::IsA(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base_)
    if (c == &other) return true;
  return false;
}

bool ClassInfo::IsInstance(const Object* obj) const { return obj && obj->GetClass()->IsA(*this); }

Ref<Object> ClassInfo::New() const { return factory_ ? factory_() : Ref<Object>(); }

// The walk goes from this class up to the root, so a field hides one of the same name in a base.
// The result points into fields_, which must not grow after registration.
const FieldInfo* ClassInfo::FindField(StringView name) const {
  for (const ClassInfo* c = this; c; c = c->base_)
    for (const FieldInfo& f : c->fields_)
      if (EqualsNoCase(f.Name(), name)) return &f;
  return nullptr;
}

const MethodInfo* ClassInfo::FindMethod(StringView name) const {
  for (const ClassInfo* c = this; c; c = c->base_)
    for (const MethodInfo& m : c->methods_)
      if (EqualsNoCase(m.Name(), name)) return &m;
  return nullptr;
}

namespace {

using Registry = std::unordered_map<String, const ClassInfo*, NoCaseHash, NoCaseEqual>;

// Never destroyed: objects released while the process ends may still ask for their class.
Registry& Classes() {
  // Created on first use because registrars run during static initialisation, whose order between
  // source files is not fixed.
  static Registry* classes = new Registry;
  return *classes;
}

}  // namespace

const ClassInfo* FindClass(StringView name) {
  const Registry& classes = Classes();
  auto it = classes.find(String(name));
  return it == classes.end() ? nullptr : it->second;
}

const ClassInfo& DefineClassInfo(std::unique_ptr<ClassInfo> owned) {
  ClassInfo* info = owned.release();  // lives as long as the process
  // DefineClass has already called Base::StaticClass(), so the base's list is complete. With two
  // fields in the base and three here, the copy fills entries 0 and 1 and the loop adds 2 to 4.
  if (info->base_) info->allFields_ = info->base_->allFields_;
  // Addresses are taken only once fields_ is full; later growth would leave them dangling.
  for (const FieldInfo& f : info->fields_) info->allFields_.push_back(&f);
  // emplace leaves an existing entry alone, and names that differ only in case count as the same
  // key.
  if (!Classes().emplace(info->name_, info).second)
    Warn("Class '" + ToUtf8(info->name_) + "' is registered twice; the first one is kept");
  return *info;
}

}  // namespace platform
