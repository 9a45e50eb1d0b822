/*
 * Keeps two separate sets of named access to the program's data. The first holds variables and
 * functions under upper-case names; the ini loaders look up each parameter there and write its
 * value through the stored address. The second holds objects, integers and floats under their
 * exact names, for lookups by FindRegisteredGlobal. Both store plain addresses of numbers, so a
 * registered variable must outlive its entry. Registration has to come before loading, since a
 * parameter without a registered variable is passed over.
 */
#include "engine/core/system/GlobalAccess.h"

#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/IniFile.h"
#include "engine/core/system/AppError.h"
#include "platform/Files.h"

using platform::S;

QT_REGISTER_CLASS(TRegVar, platform::Object) { c.Field("name", &TRegVar::name); }
QT_REGISTER_CLASS(TRegVarInt, TRegVar) {}
QT_REGISTER_CLASS(TRegVarFloat, TRegVar) {}
// Derives from the integer kind and stores its truth value in an int, so a cast to TRegVarInt
// succeeds for it too.
QT_REGISTER_CLASS(TRegVarBool, TRegVarInt) {}
QT_REGISTER_CLASS(TRegFunc, platform::Object) { c.Field("Name", &TRegFunc::Name); }
QT_REGISTER_CLASS(GlobalAccessManager, platform::Object) {}
QT_REGISTER_CLASS(TAppRegisteredGlobal, platform::Object) { c.Field("name", &TAppRegisteredGlobal::name); }
QT_REGISTER_CLASS(TAppRegisteredObject, TAppRegisteredGlobal) { c.Field("obj", &TAppRegisteredObject::obj); }
QT_REGISTER_CLASS(TAppRegisteredInt, TAppRegisteredGlobal) {}
QT_REGISTER_CLASS(TAppRegisteredFloat, TAppRegisteredGlobal) {}

namespace {

// An entry made without an address raises the Null fault here instead of touching memory.
template <typename T>
T& Target(T* address) {
  if (!address) platform::ThrowNullObject();
  return *address;
}

}  // namespace

// ---- Variables and functions

String TRegVar::ToString() const { return name + S(" = ") + GetValueString(); }

String TRegVarInt::GetValueString() const { return platform::IntToString(Target(v)); }

void TRegVarInt::SetValue(StringView text) { SetIntV(platform::ToInt(text)); }

void TRegVarInt::SetIntV(int value) { Target(v) = value; }

String TRegVarFloat::GetValueString() const { return platform::FloatToString(Target(v)); }

void TRegVarFloat::SetValue(StringView text) { SetFloatV(platform::ToFloat(text)); }

void TRegVarFloat::SetFloatV(float value) { Target(v) = value; }

String TRegVarBool::GetValueString() const { return Target(v) != 0 ? S("true") : S("false"); }

// "True" in any case stores 1 and "false" stores 0. Other text is read as an integer and stored as
// it is, so "5" stores 5 and reads back as "true".
void TRegVarBool::SetValue(StringView text) {
  const String up = platform::ToUpper(text);
  if (up == u"TRUE")
    SetIntV(1);
  else if (up == u"FALSE")
    SetIntV(0);
  else
    SetIntV(platform::ToInt(text));
}

void TRegFunc::Run() {
  if (Func) Func();
}

void GlobalAccessManager::Register(const Ref<TRegVar>& var) {
  // Duplicates are not refused; FindVar returns the earliest entry of a name, so a later one stays
  // hidden behind it.
  if (var) Variables().push_back(var);
}

void GlobalAccessManager::Register(const Ref<TRegFunc>& func) {
  if (func) Functions().push_back(func);
}

// Just the searched name is converted here. A variable passed to Register directly must therefore
// already carry its name in upper case, as RegisterVar ensures.
Ref<TRegVar> GlobalAccessManager::FindVar(StringView name) {
  const String up = platform::ToUpper(name);
  for (const Ref<TRegVar>& var : Variables())
    if (var->name == up) return var;
  return nullptr;
}

Ref<TRegFunc> GlobalAccessManager::FindFunction(StringView name) {
  const String up = platform::ToUpper(name);
  for (const Ref<TRegFunc>& func : Functions())
    if (func->Name == up) return func;
  return nullptr;
}

void GlobalAccessManager::RunFunction(StringView name) {
  // A function may register others while it runs; walk a copy.
  const std::vector<Ref<TRegFunc>> functions = Functions();
  // Compares the name as given, so it must be in upper case: "START" matches a function registered
  // as "start", but "start" does not. Each function of that name runs, in order of registration,
  // where FindFunction returns the first.
  for (const Ref<TRegFunc>& func : functions)
    if (func->Name == name) func->Run();
}

// Made on first use, so registrations from initialisers of other globals find the list ready. The
// reference gives callers the list itself, not a copy.
std::vector<Ref<TRegVar>>& GlobalAccessManager::Variables() {
  static std::vector<Ref<TRegVar>> variables;
  return variables;
}

std::vector<Ref<TRegFunc>>& GlobalAccessManager::Functions() {
  static std::vector<Ref<TRegFunc>> functions;
  return functions;
}

std::vector<String>& GlobalAccessManager::VariablesFiles() {
  static std::vector<String> files;
  return files;
}

namespace {

template <typename Var, typename Address>
Ref<Var> RegisterVar(Address* address, StringView name) {
  Ref<Var> var = New<Var>();
  var->name = platform::ToUpper(name);
  var->v = address;
  GlobalAccessManager::Register(var);
  return var;
}

}  // namespace

Ref<TRegVarInt> RegisterVarInt(int* address, StringView name) { return RegisterVar<TRegVarInt>(address, name); }

Ref<TRegVarFloat> RegisterVarFloat(float* address, StringView name) {
  return RegisterVar<TRegVarFloat>(address, name);
}

Ref<TRegVarBool> RegisterVarBool(int* address, StringView name) { return RegisterVar<TRegVarBool>(address, name); }

Ref<TRegFunc> RegisterFunc(RegFunction function, StringView name) {
  Ref<TRegFunc> func = New<TRegFunc>();
  func->Name = platform::ToUpper(name);
  func->Func = std::move(function);
  GlobalAccessManager::Register(func);
  return func;
}

Ref<TRegVar> FindRegisteredVar(StringView name) { return GlobalAccessManager::FindVar(name); }

Ref<TRegFunc> FindRegisteredFunction(StringView name) { return GlobalAccessManager::FindFunction(name); }

void RunRegisteredFunction(StringView name) { GlobalAccessManager::RunFunction(name); }

RegFunction FindFunctionPointer(StringView name) {
  Ref<TRegFunc> func = GlobalAccessManager::FindFunction(name);
  // Gives a copy of the function, or an empty one when the name is unknown, so the caller must
  // test it before calling.
  return func ? func->Func : RegFunction();
}

// ---- Variables files

void ApplyIniBlock(const Ref<TIniBlock>& block) {
  for (const Ref<TIniParam>& param : block->params) {
    if (!param) continue;
    // Spaces around the parameter name are dropped, and FindVar makes the match independent of
    // case.
    Ref<TRegVar> var = GlobalAccessManager::FindVar(platform::Trim(param->id));
    if (!var) continue;
    // The boolean test must stand before the integer one: a TRegVarBool is also a TRegVarInt and
    // would otherwise be read with GetInt instead of GetBool.
    if (Ref<TRegVarFloat> f = Cast<TRegVarFloat>(var))
      f->SetFloatV(param->GetFloat());
    else if (Ref<TRegVarBool> b = Cast<TRegVarBool>(var))
      b->SetIntV(param->GetBool());
    else if (Ref<TRegVarInt> i = Cast<TRegVarInt>(var))
      i->SetIntV(param->GetInt());
  }
}

// Only notes the path; the file is read when LoadVariablesFiles runs, so it must be added before
// that.
void AddVariablesFile(StringView path) { GlobalAccessManager::VariablesFiles().emplace_back(path); }

namespace {

void ApplyIniFile(StringView path) {
  for (const Ref<TIniBlock>& block : LoadIniFile(path))
    if (block) ApplyIniBlock(block);
}

}  // namespace

void LoadVariablesFiles() {
  // Files are applied in the order they were added, so a later one overrides an earlier one where
  // both set a variable. A missing file gives a warning and the rest still load.
  for (const String& name : GlobalAccessManager::VariablesFiles()) {
    const String path = ExpandPath(name);
    if (platform::FileType(path) == platform::FILETYPE_FILE)
      ApplyIniFile(path);
    else
      AppWarning(S("Variables File '") + path + S("' not found!"));
  }
}

void LoadGlobalVariables() {
  // Comes first so that GlobalVariables.ini has the last word: if a variables file sets a variable
  // to 3 and GlobalVariables.ini sets it to 5, it ends as 5.
  LoadVariablesFiles();
  const String path = AppDataFolder + u"GlobalVariables.ini";
  // Creates an empty file on the first run, so the read below has one to open.
  if (platform::FileType(path) == platform::FILETYPE_NONE) platform::SaveText(path, u"");
  ApplyIniFile(path);
}

// ---- Registered globals

namespace {

// Registering a known name again updates the existing entry instead of adding a second. Pointers
// that already hold the entry thus read the new address. The name comparison is exact, case
// included.
template <typename Global, typename Set>
Ref<Global> RegisterGlobal(std::vector<Ref<Global>>& list, StringView name, Set set) {
  Ref<Global> global;
  for (const Ref<Global>& g : list)
    if (g->name == name) {
      global = g;
      break;
    }
  if (!global) {
    global = New<Global>();
    list.push_back(global);
  }
  global->name = String(name);
  set(*global);
  return global;
}

template <typename Global>
Ref<TAppRegisteredGlobal> FindIn(const std::vector<Ref<Global>>& list, StringView name) {
  for (const Ref<Global>& g : list)
    if (g->name == name) return g;
  return nullptr;
}

}  // namespace

// The entry holds a reference, which keeps the object alive until another is registered under the
// name or the entry goes.
Ref<TAppRegisteredObject> RegisterGlobalObject(const Ref<Object>& object, StringView name) {
  return RegisterGlobal<TAppRegisteredObject>(RegisteredObjects(), name,
                                                       [&](TAppRegisteredObject& g) { g.obj = object; });
}

Ref<TAppRegisteredInt> RegisterGlobalInt(int* address, StringView name) {
  return RegisterGlobal<TAppRegisteredInt>(RegisteredInts(), name,
                                                [&](TAppRegisteredInt& g) { g.TheVar = address; });
}

Ref<TAppRegisteredFloat> RegisterGlobalFloat(float* address, StringView name) {
  return RegisterGlobal<TAppRegisteredFloat>(RegisteredFloats(), name,
                                                    [&](TAppRegisteredFloat& g) { g.TheVar = address; });
}

// Searches objects, then integers, then floats, so a name used in two lists gives the earlier
// kind: "Score" registered as both integer and float returns the integer. Callers cast the result
// to the kind they need.
Ref<TAppRegisteredGlobal> FindRegisteredGlobal(StringView name, bool warn) {
  if (Ref<TAppRegisteredGlobal> g = FindIn(RegisteredObjects(), name)) return g;
  if (Ref<TAppRegisteredGlobal> g = FindIn(RegisteredInts(), name)) return g;
  if (Ref<TAppRegisteredGlobal> g = FindIn(RegisteredFloats(), name)) return g;
  if (warn) AppWarning(S("Registered global '") + String(name) + S("' not found!"));
  return nullptr;
}

std::vector<Ref<TAppRegisteredObject>>& RegisteredObjects() {
  static std::vector<Ref<TAppRegisteredObject>> list;
  return list;
}

std::vector<Ref<TAppRegisteredInt>>& RegisteredInts() {
  static std::vector<Ref<TAppRegisteredInt>> list;
  return list;
}

std::vector<Ref<TAppRegisteredFloat>>& RegisteredFloats() {
  static std::vector<Ref<TAppRegisteredFloat>> list;
  return list;
}
