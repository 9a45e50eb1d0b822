#pragma once
// Name-path pointers: live accessors built once from a dotted path ("Score", "Game.level.stage",
// "Game.Describe") and read whenever a value is wanted, so a label always shows the current value.
// A path starts at a registered global (GlobalAccess.h) and goes on through fields and methods found
// by the run-time type information without regard to case.
#include "engine/core/system/GlobalAccess.h"

// A pointer that reads nothing; the base of every kind.
class TAppPointer : public Object {
  QT_CLASS(TAppPointer);

  virtual void Free() {}
  virtual String GetValue() { return String(); }
  virtual int GetValueInt() { return 0; }
  virtual float GetValueFloat() { return 0.0f; }
  virtual Ref<Object> GetObject() { return nullptr; }
  virtual void Run() {}
};

// A pointer at a registered global.
class TAppGlobalPointer : public TAppPointer {
  QT_CLASS(TAppGlobalPointer);
};

// Reads a registered integer global.
class TAppGlobalPointerInt : public TAppGlobalPointer {
  QT_CLASS(TAppGlobalPointerInt);
  TAppGlobalPointerInt() = default;
  explicit TAppGlobalPointerInt(const Ref<TAppRegisteredInt>& global) : RegisteredInt(global) {}

  Ref<TAppRegisteredInt> RegisteredInt;

  void Free() override { RegisteredInt = nullptr; }
  String GetValue() override;
  int GetValueInt() override;
  float GetValueFloat() override;
};

// Reads a registered float global.
class TAppGlobalPointerFloat : public TAppGlobalPointer {
  QT_CLASS(TAppGlobalPointerFloat);
  TAppGlobalPointerFloat() = default;
  explicit TAppGlobalPointerFloat(const Ref<TAppRegisteredFloat>& global) : RegisteredFloat(global) {}

  Ref<TAppRegisteredFloat> RegisteredFloat;

  void Free() override { RegisteredFloat = nullptr; }
  String GetValue() override;
  int GetValueInt() override;    // truncated
  float GetValueFloat() override;
};

// A pointer at a member of an object.
class TAppMemberPointer : public TAppPointer {
  QT_CLASS(TAppMemberPointer);
  Ref<Object> Obj;
};

// Reads a field of Obj.
class TAppFieldPointer : public TAppMemberPointer {
  QT_CLASS(TAppFieldPointer);
  TAppFieldPointer() = default;
  TAppFieldPointer(const Ref<Object>& object, const platform::FieldInfo* field);

  const platform::FieldInfo* _field = nullptr;

  void Free() override;
  String GetValue() override;
  int GetValueInt() override;
  float GetValueFloat() override;
};

// Calls a method of Obj without arguments.
class TAppMethodPointer : public TAppMemberPointer {
  QT_CLASS(TAppMethodPointer);
  TAppMethodPointer() = default;
  TAppMethodPointer(const Ref<Object>& object, const platform::MethodInfo* method);

  const platform::MethodInfo* _method = nullptr;

  void Free() override;
  // The method's result when it is a text, else an empty text.
  String GetValue() override;
  void Run() override;
};

// The pointer a dotted path stands for; Null, with a warning where the path breaks, when there is
// none. One part names a registered integer or float global; more parts start at a registered
// object global (its name compared exactly) and go on through fields, the last part naming a field
// or a method.
Ref<TAppPointer> CreatePointer(StringView path);
