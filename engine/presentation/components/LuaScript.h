#pragma once
// Lua script components: a script file attached to a game object, compiled once into a class of
// its own, whose "OnStart" runs when the object starts and "OnUpdate" on each of its updates.
#include "engine/core/objects/GameObject.h"
#include "engine/presentation/components/LuaBindings.h"

class TBlockFile;

class TAppLuaScript : public Object {
  QT_CLASS(TAppLuaScript);
  ~TAppLuaScript() override;

  String ScriptUrl;               // before path expansion
  TGameObject* Obj = nullptr;     // the owner; not owning, like a child's Parent
  luabridge::ScriptHandle Class;  // the compiled class and its instance; unset until compiled

  virtual void Free();
  // A new, empty component: no URL, no owner, not compiled.
  virtual Ref<TAppLuaScript> Copy();
  virtual void Save(const Ref<TBlockFile>& block);
  virtual void Load(const Ref<TBlockFile>& block);
  virtual void Init();
  virtual void Clear();
  virtual void Reload();
  virtual void Start();
  virtual void Update();
  // Calls the instance's function of that name (a name, not code); always 0.
  virtual int ExecuteString(StringView name);

  bool IsCompiled() const { return Class.IsSet(); }

private:
  void Call(StringView function);
  String lastError_;  // the run-time error last put on the console
};

// A new component of obj for the script at url, compiled at once and added to obj's scripts.
Ref<TAppLuaScript> CreateLuaScript(TGameObject& obj, StringView url);
// Exposes the engine's delta-time object to scripts as "DeltaTime".
void RegisterLuaDeltaTime();
// Exposes an object to scripts under a name (a screen and its named objects).
void ExposeToScripts(StringView name, const Ref<Object>& object);
