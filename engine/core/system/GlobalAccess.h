#pragma once
// Program variables and functions reachable by name: tunable integers, floats and flags are
// registered by address and overwritten at start-up from "GlobalVariables.ini" (and by the
// console), functions are registered by name and run by name from widget handlers, triggers and
// the console. A second, separate registry of named globals (objects, integers, floats) serves the
// name-path pointers.
#include <functional>
#include <vector>

#include "platform/Object.h"
#include "platform/Rtti.h"
#include "platform/String.h"

class TIniBlock;

// A named program variable; the base knows only its name.
class TRegVar : public Object {
  QT_CLASS(TRegVar);
  String name;  // upper case

  virtual String GetValueString() const { return String(); }
  virtual void SetValue(StringView) {}
  // name, " = ", the value text
  virtual String ToString() const;
};

// A named 32-bit integer of the program.
class TRegVarInt : public TRegVar {
  QT_CLASS(TRegVarInt);
  int* v = nullptr;  // unset: reading or writing is a Null-object fault

  String GetValueString() const override;
  void SetValue(StringView text) override;
  virtual void SetIntV(int value);
};

// A named 32-bit float of the program.
class TRegVarFloat : public TRegVar {
  QT_CLASS(TRegVarFloat);
  float* v = nullptr;

  String GetValueString() const override;  // nine significant digits
  void SetValue(StringView text) override;
  virtual void SetFloatV(float value);
};

// A named flag held in a 32-bit integer.
class TRegVarBool : public TRegVarInt {
  QT_CLASS(TRegVarBool);

  String GetValueString() const override;  // "true" or "false"
  // "TRUE" in any case gives 1, "FALSE" 0, any other text its integer value.
  void SetValue(StringView text) override;
};

// A function without arguments or result, as widgets, triggers and the console call it.
using RegFunction = std::function<void()>;

// A named function of the program.
class TRegFunc : public Object {
  QT_CLASS(TRegFunc);
  String Name;  // upper case
  RegFunction Func;

  virtual void Run();  // nothing when Func is unset
};

// The registry of named variables and functions, in registration order.
class GlobalAccessManager : public Object {
  QT_CLASS(GlobalAccessManager);

  // No check for a name already there: the first one registered is the one found.
  static void Register(const Ref<TRegVar>& var);
  static void Register(const Ref<TRegFunc>& func);
  // The first whose name equals the given name in upper case; Null when none does.
  static Ref<TRegVar> FindVar(StringView name);
  static Ref<TRegFunc> FindFunction(StringView name);
  // Runs every function whose name equals the text exactly (callers pass upper case).
  static void RunFunction(StringView name);

  // The registered variables (the console lists them in this order), the functions, and the extra
  // variables files. Tests clear them.
  static std::vector<Ref<TRegVar>>& Variables();
  static std::vector<Ref<TRegFunc>>& Functions();
  static std::vector<String>& VariablesFiles();
};

// New variables and functions under the name in upper case, registered.
Ref<TRegVarInt> RegisterVarInt(int* address, StringView name);
Ref<TRegVarFloat> RegisterVarFloat(float* address, StringView name);
Ref<TRegVarBool> RegisterVarBool(int* address, StringView name);
Ref<TRegFunc> RegisterFunc(RegFunction function, StringView name);

Ref<TRegVar> FindRegisteredVar(StringView name);
Ref<TRegFunc> FindRegisteredFunction(StringView name);
void RunRegisteredFunction(StringView name);
// The function registered under the name (any case); empty when there is none.
RegFunction FindFunctionPointer(StringView name);

// Each pair of the section sets the first variable whose name equals the pair's id, trimmed and
// in upper case: a float variable by the value as a float, a flag by TIniParam::GetBool (1 only
// for TRUE), an integer by the value as an integer. Pairs naming no variable are ignored.
void ApplyIniBlock(const Ref<TIniBlock>& block);
void AddVariablesFile(StringView path);
// Every listed file (macros expanded) read as an ini file and each section applied; a missing one
// is warned about.
void LoadVariablesFiles();
// The listed files, then "GlobalVariables.ini" of the application data folder (written empty
// when missing), every section applied.
void LoadGlobalVariables();

// ---- Registered globals of the name-path pointers (names compare exactly)

// A named global a name path can start from.
class TAppRegisteredGlobal : public Object {
  QT_CLASS(TAppRegisteredGlobal);
  String name;
};

// A named object.
class TAppRegisteredObject : public TAppRegisteredGlobal {
  QT_CLASS(TAppRegisteredObject);
  Ref<Object> obj;
};

// A named 32-bit integer.
class TAppRegisteredInt : public TAppRegisteredGlobal {
  QT_CLASS(TAppRegisteredInt);
  int* TheVar = nullptr;
};

// A named 32-bit float.
class TAppRegisteredFloat : public TAppRegisteredGlobal {
  QT_CLASS(TAppRegisteredFloat);
  float* TheVar = nullptr;
};

// The one of that class and name is updated, else a new one is appended; gives it.
Ref<TAppRegisteredObject> RegisterGlobalObject(const Ref<Object>& object, StringView name);
Ref<TAppRegisteredInt> RegisterGlobalInt(int* address, StringView name);
Ref<TAppRegisteredFloat> RegisterGlobalFloat(float* address, StringView name);
// The objects, then the integers, then the floats searched for the exact name; Null, with a
// warning when warn is set, when none has it.
Ref<TAppRegisteredGlobal> FindRegisteredGlobal(StringView name, bool warn);

std::vector<Ref<TAppRegisteredObject>>& RegisteredObjects();
std::vector<Ref<TAppRegisteredInt>>& RegisteredInts();
std::vector<Ref<TAppRegisteredFloat>>& RegisteredFloats();
