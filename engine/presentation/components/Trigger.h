#pragma once
// Triggers: small rules on a game object. All conditions must hold in one update; then the actions
// run one after another, each for as many updates as it needs, at most one per update. The owner
// plays copies of its triggers and drops a copy once it has finished.
#include <vector>

#include "engine/core/objects/GameObject.h"
#include "engine/core/system/GlobalAccess.h"
#include "engine/core/utils/KeyValues.h"

class TBlockFile;
class TAppTrigger;

// A registered function that answers (trigger conditions, conditional actions). A plain TRegFunc
// runs and answers 0.
class TRegFuncInt : public TRegFunc {
  QT_CLASS(TRegFuncInt);
  std::function<int()> IntFunc;

  void Run() override;
};
// A new answering function under the name in upper case, registered.
Ref<TRegFuncInt> RegisterFuncInt(std::function<int()> function, StringView name);
// Runs the function and gives its answer (0 for a function that does not answer, or none).
int RunRegFunc(const Ref<TRegFunc>& func);

class TAppTriggerElement : public Object {
  QT_CLASS(TAppTriggerElement);
  TAppTrigger* Trigger = nullptr;  // the trigger holding the element; not owning

  virtual void OnFree() {}
  virtual void Free();
  virtual void Reset() {}
  virtual String GetTitle() { return u"Pick"; }
  virtual int GetId() { return 0; }
  // The field of the element's own class by name, without regard to case; nullptr when none.
  virtual const FieldInfo* GetField(StringView name);
  // The text form: the kind's id, a blank and its parameters.
  virtual String Save() { return String(); }
  // The text split at blanks, piece 0 being the id; too few pieces change nothing.
  virtual void Load(const std::vector<String>&) {}
};

class TAppTriggerCondition : public TAppTriggerElement {
  QT_CLASS(TAppTriggerCondition);
  int isLogicReversed = 0;

  virtual Ref<TAppTriggerCondition> Instantiate() { return nullptr; }
  virtual void CopyOwn(TAppTriggerCondition&) {}
  virtual Ref<TAppTriggerCondition> Copy();
  virtual int OnCheck() { return 0; }
  virtual int Check();
  String GetTitle() override { return u"No Condition"; }
};

class TAppTriggerAction : public TAppTriggerElement {
  QT_CLASS(TAppTriggerAction);

  virtual Ref<TAppTriggerAction> Instantiate() { return nullptr; }
  virtual void CopyOwn(TAppTriggerAction&) {}
  virtual Ref<TAppTriggerAction> Copy();
  // 1 when done; 0 runs it again on the next update.
  virtual int Run() { return 0; }
  String GetTitle() override { return u"No Action"; }
};

class TAppTrigger : public Object {
  QT_CLASS(TAppTrigger);
  String Name;
  int Id = 0;
  TGameObject* Obj = nullptr;  // the owner; not owning
  std::vector<Ref<TAppTriggerCondition>> Conditions;
  std::vector<Ref<TAppTriggerAction>> Actions;
  int isRun = 0;  // 0 waiting for the conditions, k running action k (1-based)
  int isRepeatable = 0;

  virtual std::vector<Ref<TAppTriggerCondition>> CopyConditions();
  virtual std::vector<Ref<TAppTriggerAction>> CopyActions();
  virtual Ref<TAppTrigger> Copy();
  virtual void AddAction(const Ref<TAppTriggerAction>& a);
  virtual void AddCondition(const Ref<TAppTriggerCondition>& c);
  virtual void RemoveAction(const Ref<TAppTriggerAction>& a);
  virtual void RemoveCondtition(const Ref<TAppTriggerCondition>& c);
  virtual void Free();
  virtual void Reset();
  virtual int UpdateRun();
  // 1 when finished.
  virtual int Update();
  // The trigger's own parts of a "Trigger" block: name, id, repeat flag, and each condition and
  // action in its text form.
  virtual void Save(const Ref<TBlockFile>& block);
  virtual void Load(const Ref<TBlockFile>& block);
};

// A new trigger of obj named "Trigger-<n>" with id n (n = obj's triggers + 1), added to obj.
Ref<TAppTrigger> CreateTrigger(TGameObject& obj);

// ---- The built-in kinds

class TATC_MouseInRect : public TAppTriggerCondition {
  QT_CLASS(TATC_MouseInRect);
  TATC_MouseInRect();
  Ref<TDim> Dim;

  Ref<TAppTriggerCondition> Instantiate() override { return New<TATC_MouseInRect>(); }
  void CopyOwn(TAppTriggerCondition& to) override;
  int OnCheck() override;
  String GetTitle() override { return u"Mouse in rect"; }
  int GetId() override { return 10001; }
  String Save() override;
  void Load(const std::vector<String>& pieces) override;
};

class TATC_MouseHit : public TAppTriggerCondition {
  QT_CLASS(TATC_MouseHit);
  int Button = 1;  // 2 right, 3 middle, anything else left

  Ref<TAppTriggerCondition> Instantiate() override { return New<TATC_MouseHit>(); }
  void CopyOwn(TAppTriggerCondition& to) override;
  int OnCheck() override;
  String GetTitle() override { return u"Mouse Hit"; }
  int GetId() override { return 10002; }
  String Save() override;
  void Load(const std::vector<String>& pieces) override;
};

class TATC_KeyHit : public TAppTriggerCondition {
  QT_CLASS(TATC_KeyHit);
  int KeyCode = 0;

  Ref<TAppTriggerCondition> Instantiate() override { return New<TATC_KeyHit>(); }
  void CopyOwn(TAppTriggerCondition& to) override;
  int OnCheck() override;
  String GetTitle() override { return u"Key Hit"; }
  int GetId() override { return 10003; }
  String Save() override;
  void Load(const std::vector<String>& pieces) override;
};

class TATC_FunctionTrue : public TAppTriggerCondition {
  QT_CLASS(TATC_FunctionTrue);
  Ref<TRegFunc> Func;

  Ref<TAppTriggerCondition> Instantiate() override { return New<TATC_FunctionTrue>(); }
  void CopyOwn(TAppTriggerCondition& to) override;
  int OnCheck() override;
  String GetTitle() override { return u"Function is True"; }
  int GetId() override { return 10004; }
  String Save() override;
  void Load(const std::vector<String>& pieces) override;
};

class TATA_Delay : public TAppTriggerAction {
  QT_CLASS(TATA_Delay);
  int Time = 0;       // ms
  int StartTime = 0;  // when the delay ends; 0 before its first run

  Ref<TAppTriggerAction> Instantiate() override { return New<TATA_Delay>(); }
  void CopyOwn(TAppTriggerAction& to) override;
  // A repeated trigger waits again.
  void Reset() override { StartTime = 0; }
  int Run() override;
  String GetTitle() override { return u"Delay"; }
  int GetId() override { return 20001; }
  String Save() override;
  void Load(const std::vector<String>& pieces) override;
};

class TATA_RunSimpleMethod : public TAppTriggerAction {
  QT_CLASS(TATA_RunSimpleMethod);
  Ref<TGameObject> Obj;
  const MethodInfo* Meth = nullptr;

  Ref<TAppTriggerAction> Instantiate() override { return New<TATA_RunSimpleMethod>(); }
  void CopyOwn(TAppTriggerAction& to) override;
  void OnFree() override { Obj = nullptr; }
  int Run() override;
  String GetTitle() override { return u"Run Method"; }
  int GetId() override { return 20002; }
  String Save() override;
  void Load(const std::vector<String>& pieces) override;
};

class TATA_RunFunction : public TAppTriggerAction {
  QT_CLASS(TATA_RunFunction);
  Ref<TRegFunc> Func;
  int isConditional = 0;

  Ref<TAppTriggerAction> Instantiate() override { return New<TATA_RunFunction>(); }
  void CopyOwn(TAppTriggerAction& to) override;
  int Run() override;
  String GetTitle() override { return u"Run Function"; }
  int GetId() override { return 20003; }
  String Save() override;
  void Load(const std::vector<String>& pieces) override;
};

class TATA_MoveObject : public TAppTriggerAction {
  QT_CLASS(TATA_MoveObject);
  Ref<TGameObject> Obj;
  float x = 0, y = 0;
  int toPosition = 0;

  Ref<TAppTriggerAction> Instantiate() override { return New<TATA_MoveObject>(); }
  void CopyOwn(TAppTriggerAction& to) override;
  void OnFree() override { Obj = nullptr; }
  int Run() override;
  String GetTitle() override { return u"MoveObject"; }
  int GetId() override { return 20004; }
  String Save() override;
  void Load(const std::vector<String>& pieces) override;
};

class TATA_TransformObject : public TAppTriggerAction {
  QT_CLASS(TATA_TransformObject);
  Ref<TGameObject> Obj;
  float Sx = 0, Sy = 0, Rotation = 0;
  int toSet = 0;

  Ref<TAppTriggerAction> Instantiate() override { return New<TATA_TransformObject>(); }
  void CopyOwn(TAppTriggerAction& to) override;
  void OnFree() override { Obj = nullptr; }
  int Run() override;
  String GetTitle() override { return u"Transform Object"; }
  int GetId() override { return 20005; }
  String Save() override;
  void Load(const std::vector<String>& pieces) override;
};

// ---- The registries of prototypes a tool lists and instantiates

void RegisterTriggerCondition(const Ref<TAppTriggerCondition>& prototype);
void RegisterTriggerAction(const Ref<TAppTriggerAction>& prototype);
std::vector<Ref<TAppTriggerCondition>>& TriggerConditions();
std::vector<Ref<TAppTriggerAction>>& TriggerActions();
// Empties both lists and registers one prototype of each built-in kind, in id order.
void RegisterBuiltInTriggerElements();
// A new element of the registered kind with that id; Null when none has it.
Ref<TAppTriggerCondition> NewTriggerCondition(int id);
Ref<TAppTriggerAction> NewTriggerAction(int id);
