/*
 * Turns a dotted path into an accessor object and reads values through it later. CreatePointer
 * does the searching once, by name, and the pointer it returns keeps the registered global, or the
 * object with its field or method, so a later read needs no lookup. Each read fetches the current
 * value and converts it to text, integer or float. Free drops what a pointer holds, after which
 * reading it is a Null fault.
 */
#include "engine/core/system/AppPointer.h"

#include "engine/core/system/AppError.h"

using platform::S;
using platform::Value;

QT_REGISTER_CLASS(TAppPointer, Object) {}
QT_REGISTER_CLASS(TAppGlobalPointer, TAppPointer) {}
QT_REGISTER_CLASS(TAppGlobalPointerInt, TAppGlobalPointer) {
  c.Field("RegisteredInt", &TAppGlobalPointerInt::RegisteredInt);
}
QT_REGISTER_CLASS(TAppGlobalPointerFloat, TAppGlobalPointer) {
  c.Field("RegisteredFloat", &TAppGlobalPointerFloat::RegisteredFloat);
}
QT_REGISTER_CLASS(TAppMemberPointer, TAppPointer) { c.Field("Obj", &TAppMemberPointer::Obj); }
QT_REGISTER_CLASS(TAppFieldPointer, TAppMemberPointer) {}
QT_REGISTER_CLASS(TAppMethodPointer, TAppMemberPointer) {}

namespace {

// Reads through the registered address every time; a dropped or unset global is a Null fault.
template <typename T>
T Read(const T* address) {
  if (!address) platform::ThrowNullObject();
  return *address;
}

// A Null global, as after Free, faults here; a global whose address was never set faults in Read.
int* IntAddress(const Ref<TAppRegisteredInt>& g) {
  if (!g) platform::ThrowNullObject();
  return g->TheVar;
}

float* FloatAddress(const Ref<TAppRegisteredFloat>& g) {
  if (!g) platform::ThrowNullObject();
  return g->TheVar;
}

}  // namespace

String TAppGlobalPointerInt::GetValue() { return platform::IntToString(GetValueInt()); }
int TAppGlobalPointerInt::GetValueInt() { return Read(IntAddress(RegisteredInt)); }
float TAppGlobalPointerInt::GetValueFloat() { return static_cast<float>(GetValueInt()); }

String TAppGlobalPointerFloat::GetValue() { return platform::FloatToString(GetValueFloat()); }
int TAppGlobalPointerFloat::GetValueInt() { return platform::FloatToInt(GetValueFloat()); }
float TAppGlobalPointerFloat::GetValueFloat() { return Read(FloatAddress(RegisteredFloat)); }

TAppFieldPointer::TAppFieldPointer(const Ref<Object>& object, const platform::FieldInfo* field) : _field(field) {
  Obj = object;
}

void TAppFieldPointer::Free() {
  Obj = nullptr;
  _field = nullptr;
}

namespace {

// Fetches the value anew on each call. Both checks are needed, since a default-made or freed
// pointer has neither object nor field.
Value FieldValue(const Ref<Object>& obj, const platform::FieldInfo* field) {
  if (!obj || !field) platform::ThrowNullObject();
  return field->Get(obj.Get());
}

}  // namespace

String TAppFieldPointer::GetValue() { return FieldValue(Obj, _field).AsString(); }
int TAppFieldPointer::GetValueInt() { return FieldValue(Obj, _field).AsInt(); }
float TAppFieldPointer::GetValueFloat() { return FieldValue(Obj, _field).AsFloat(); }

TAppMethodPointer::TAppMethodPointer(const Ref<Object>& object, const platform::MethodInfo* method)
    : _method(method) {
  Obj = object;
}

void TAppMethodPointer::Free() {
  Obj = nullptr;
  _method = nullptr;
}

String TAppMethodPointer::GetValue() {
  if (!_method) platform::ThrowNullObject();
  // The method really runs on each read, side effects included, so a label that asks every frame
  // calls it every frame. GetValueInt and GetValueFloat are not overridden and give 0 without
  // calling it.
  const Value result = _method->Invoke(Obj.Get());
  return result.Kind() == platform::ValueKind::String ? result.AsString() : String();
}

void TAppMethodPointer::Run() {
  if (!_method) platform::ThrowNullObject();
  _method->Invoke(Obj.Get());
}

Ref<TAppPointer> CreatePointer(StringView path) {
  std::vector<String> parts;
  size_t start = 0;
  // "Game.level.stage" gives three parts and "Score" one. An empty path still gives one empty
  // part, and "Game." ends with an empty one.
  for (;;) {
    const size_t dot = path.find(u'.', start);
    parts.emplace_back(path.substr(start, dot == StringView::npos ? StringView::npos : dot - start));
    if (dot == StringView::npos) break;
    start = dot + 1;
  }
  // Returns before the lookup, which would otherwise warn about a global without a name.
  if (path.empty()) return nullptr;

  if (parts.size() == 1) {
    // Objects are searched before numbers, so the name of a registered object, given alone, is
    // found but fails both casts and gives Null.
    if (auto g = Cast<TAppRegisteredInt>(FindRegisteredGlobal(parts[0], true))) return New<TAppGlobalPointerInt>(g);
    if (auto g = Cast<TAppRegisteredFloat>(FindRegisteredGlobal(parts[0], true)))
      return New<TAppGlobalPointerFloat>(g);
    return nullptr;
  }

  // The lookup stays silent because the warning below says what it means for the pointer. The cast
  // also turns down an integer or float global as the start of a longer path.
  Ref<TAppRegisteredObject> root = Cast<TAppRegisteredObject>(FindRegisteredGlobal(parts[0], false));
  if (!root) {
    AppWarning(S("No object '") + parts[0] + S("' found! Pointer not created!"));
    return nullptr;
  }
  // For "Game.level.stage", the first turn steps from the Game object to the object in level, and
  // the second binds stage on it. The pointer keeps that level object, so putting another object
  // into Game.level later does not redirect it.
  Ref<Object> current = root->obj;
  for (size_t i = 1; i < parts.size(); ++i) {
    const platform::ClassInfo* type = current ? current->GetClass() : nullptr;
    const platform::FieldInfo* field = type ? type->FindField(parts[i]) : nullptr;
    // On the last part a field wins over a method of the same name. When neither exists the result
    // is Null without a warning.
    if (i + 1 == parts.size()) {
      if (field) return New<TAppFieldPointer>(current, field);
      if (const platform::MethodInfo* method = type ? type->FindMethod(parts[i]) : nullptr)
        return New<TAppMethodPointer>(current, method);
      return nullptr;
    }
    if (!field) {
      AppWarning(S("No Field '") + parts[i] + S("' found! Pointer not created!"));
      return nullptr;
    }
    // A path has no way to name an array element, so an array field counts as no object and ends
    // the walk.
    current = field->IsArray() ? Ref<Object>() : field->Get(current.Get()).AsObject();
    if (!current) {
      AppWarning(S("Field '") + parts[i] + S("' is not an object type! Pointer not created!"));
      return nullptr;
    }
  }
  return nullptr;
}
