#pragma once
// Game objects: the TAppObj everything placed in a screen derives from (widgets, emitters,
// primitives and the game's own objects). They carry components, fields registered by name that
// screen files save and load through run-time type information, and the per-class hooks the
// factory and the screens call.
#include <functional>
#include <vector>

#include "engine/core/objects/AppObj.h"
#include "engine/core/objects/AppVar.h"

// How a trigger is copied for playing (TAppTrigger.Copy); the trigger layer above sets it, and
// until then added triggers queue no copy.
inline std::function<Ref<Object>(const Ref<Object>& trigger)> CopyTriggerForPlaying;

// A scene-graph node with components, registered fields and the factory's hooks.
class TGameObject : public TAppObj {
  QT_CLASS(TGameObject);

  TGameObject();
  ~TGameObject() override;

  // Components. Their classes come with the presentation layer; until then the slots hold plain
  // objects and stay Null.
  Ref<Object> Collider;
  Ref<Object> Animator;
  Ref<Object> AdvAnimator;
  Ref<Object> ViewPort;
  std::vector<Ref<Object>> Script;
  std::vector<Ref<Object>> Triggers;
  TList<Object> TriggersToPlay;
  std::vector<const FieldInfo*> RegisteredFields;
  TList<TAppVar> GameObjectSpecialVars;
  int isFieldsToBeSaved = 1;

  virtual void FreeGameObject();
  // Unbinds every named value from this object and lets go of them.
  void ReleaseVars();
  virtual void OnPrepare() {}
  virtual void OnCreate() {}
  virtual void OnRegisterFields() {}
  virtual void OnAnimEnd() {}
  virtual void OnObjectEnter(const Ref<TGameObject>&) {}
  virtual void OnObjectLeave(const Ref<TGameObject>&) {}
  virtual Ref<TGameObject> Instantiate();
  virtual Ref<TGameObject> InstantiateANewPrefab();
  virtual void PrepareAssets();
  virtual void PrepareAsset() {}
  virtual void PrepareVars();
  virtual void Prepare();
  virtual void AddLuaScript(const Ref<Object>& script);
  virtual void RemoveLuaScript(const Ref<Object>& script);
  virtual void FreeComponents();
  virtual void StartComponents();
  // The key-frame animator's answer when there is one, else the controller animator's, else 0.
  virtual int isAnimatingNow();
  virtual void AddTrigger(const Ref<Object>& trigger);
  virtual void RemoveTrigger(const Ref<Object>& trigger);
  virtual void UpdateVars();
  void UpdateComponents() override;
  virtual void CopyComponents(TGameObject& target);
  virtual void CopyVariables(TGameObject& target);
  virtual void CopyOwn(TGameObject&) {}
  virtual Ref<TGameObject> Copy();
  virtual void RegisterField(StringView name);
  // Named values, names compared exactly.
  virtual void AddAppVar(const Ref<TAppVar>& var);
  virtual void RemAppVar(const Ref<TAppVar>& var);
  virtual void SetAppVarDValue_Id(int id, float v);
  virtual void SetAppVarDVAlue(StringView name, float v);
  virtual void SetAppVarValue_Id(int id, float v);
  virtual void SetAppVarValue(StringView name, float v);
  virtual float GetAppVarValue(StringView name);
  virtual float GetAppVarValue_id(int id);
  virtual Ref<TAppVar> GetAppVar(StringView name);
  virtual Ref<TAppVar> GetAppVar_Id(int id);
  // Null, with an error line, when the class has no such method.
  virtual const MethodInfo* FindMethod(StringView name);
  String GetTxt(int i) override;
  virtual void SaveVars(const Ref<TBlockFile>& block);
  virtual void SaveFields(const Ref<TBlockFile>& block);
  virtual void LoadFieldArr_TAppImage(const FieldInfo& field, int index, StringView text);
  virtual void LoadField_TAppImage(const FieldInfo& field, StringView text);
  virtual void LoadField_TGameObject(const FieldInfo& field, StringView text);
  virtual void LoadFieldArr_TGameObject(const FieldInfo& field, int index, StringView text);
  virtual void LoadFields(const Ref<TBlockFile>& block);
  virtual void LoadVars(const Ref<TBlockFile>& block);
  virtual void LoadComponents_Script(const Ref<TBlockFile>& block);
  virtual void LoadComponents_Trigger(const Ref<TBlockFile>& block);

  // The pointer against the collider placed at the object; 0 without a collider.
  virtual int isSimplyOver();
  // The pointer against the collider, or without one against the rectangle of the world position
  // and the Dim size times the world scale (each truncated, bounds inclusive).
  virtual int isObjectOver();

  void DrawObjectBegin() override;
  void DrawObjectEnd() override;
  void CalculateType() override;
  // Each script's start, once the object's children have started.
  void StartScript() override;
  void SaveComponents(const Ref<TBlockFile>& block) override;
  void LoadComponents(const Ref<TBlockFile>& block) override;
  void ScaleAppObject_GameObject(float sx, float sy) override;
};
