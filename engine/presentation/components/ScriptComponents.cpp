/*
 * Connects Lua scripts and triggers to the engine: start-up installs hooks and two component
 * kinds, whose callbacks then run for each game object. Scripts live in the object's Script list
 * and run directly. Triggers are kept twice: Triggers holds the definitions that are saved and
 * loaded, TriggersToPlay the copies that run and leave when finished. Loading fills the lists
 * without compiling or queueing anything; the start step does both.
 */
#include "engine/presentation/components/ScriptComponents.h"

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Components.h"
#include "engine/presentation/components/LuaBindings.h"
#include "engine/presentation/components/LuaScript.h"
#include "engine/presentation/components/Trigger.h"
#include "engine/presentation/objects/Primitive.h"
#include "engine/presentation/objects/SoundSource.h"

namespace {

void RegisterClasses() {
  TAppLuaScript::StaticClass();
  TAppTrigger::StaticClass();
  TAppTriggerElement::StaticClass();
  TAppTriggerCondition::StaticClass();
  TAppTriggerAction::StaticClass();
  TATC_MouseInRect::StaticClass();
  TATC_MouseHit::StaticClass();
  TATC_KeyHit::StaticClass();
  TATC_FunctionTrue::StaticClass();
  TATA_Delay::StaticClass();
  TATA_RunSimpleMethod::StaticClass();
  TATA_RunFunction::StaticClass();
  TATA_MoveObject::StaticClass();
  TATA_TransformObject::StaticClass();
  TRegFuncInt::StaticClass();
  // The simple objects of screen files, which the factory makes by type id.
  TAppPrimitive::StaticClass();
  TAppCurve::StaticClass();
  TAppSoundSource::StaticClass();
}

// Null for an object of another class, which the loops below then skip.
TAppLuaScript* AsScript(const Ref<Object>& o) { return dynamic_cast<TAppLuaScript*>(o.Get()); }
TAppTrigger* AsTrigger(const Ref<Object>& o) { return dynamic_cast<TAppTrigger*>(o.Get()); }

}  // namespace

void InstallScriptComponents() {
  RegisterClasses();
  luabridge::InitLua();
  RegisterLuaDeltaTime();
  ScreenScriptExposeHook = ExposeToScripts;
  // Gives a null reference when the object is not a trigger.
  CopyTriggerForPlaying = [](const Ref<Object>& trigger) -> Ref<Object> {
    TAppTrigger* t = AsTrigger(trigger);
    return t ? Ref<Object>(t->Copy()) : nullptr;
  };
  RegisterBuiltInTriggerElements();
  // The hooks above are plain assignments, but push_back adds an entry each time; the flag keeps a
  // second install from pausing and resuming the sounds twice.
  static bool followsPause = false;
  if (!followsPause) {
    followsPause = true;
    SoundManager::PauseFollowers().push_back([](bool pause) {
      if (pause)
        PauseAllSoundSources();
      else
        ResumeAllSoundSources();
    });
  }

  ComponentKind scripts;
  scripts.Load = LoadScripts;
  scripts.Save = SaveScripts;
  scripts.Start = StartScripts;
  scripts.Update = UpdateScripts;
  scripts.Copy = CopyScripts;
  // The components stay in the object's list; only their own Free runs.
  scripts.Free = [](TGameObject& obj) {
    for (const Ref<Object>& s : obj.Script)
      if (TAppLuaScript* script = AsScript(s)) script->Free();
  };
  InstallComponentKind(u"LuaScript", std::move(scripts));

  ComponentKind triggers;
  triggers.Load = LoadTriggers;
  triggers.Save = SaveTriggers;
  triggers.Start = StartTriggers;
  triggers.Update = PlayTriggers;
  // Copies of an object carry no triggers.
  triggers.Free = [](TGameObject& obj) {
    for (const Ref<Object>& t : obj.Triggers)
      if (TAppTrigger* trigger = AsTrigger(t)) trigger->Free();
    // The queued copies have conditions and actions of their own, so freeing the definitions does
    // not reach them.
    for (const Ref<Object>& t : obj.TriggersToPlay)
      if (TAppTrigger* trigger = AsTrigger(t)) trigger->Free();
  };
  InstallComponentKind(u"Trigger", std::move(triggers));
}

void StartScripts(TGameObject& obj) {
  // Runs over a copy of the list, so an "OnStart" may add or remove scripts. One added here is not
  // started in this pass, and one removed is still held by the copy.
  for (const Ref<Object>& s : std::vector<Ref<Object>>(obj.Script))
    if (TAppLuaScript* script = AsScript(s)) script->Start();
}

void StartTriggers(TGameObject& obj) {
  // A second start while copies are still queued adds nothing, so a running trigger is not
  // doubled.
  if (obj.TriggersToPlay.Count() == 0)
    for (const Ref<Object>& t : obj.Triggers)
      if (TAppTrigger* trigger = AsTrigger(t)) obj.TriggersToPlay.AddLast(trigger->Copy());
}

void UpdateScripts(TGameObject& obj) {
  // Copies of the lists: a script or an action may add or remove components while they run.
  for (const Ref<Object>& s : std::vector<Ref<Object>>(obj.Script))
    if (TAppLuaScript* script = AsScript(s)) script->Update();
}

void PlayTriggers(TGameObject& obj) {
  // The snapshot allows Remove during the loop and keeps each trigger alive through its own
  // Update. A trigger queued by an action waits for the next pass.
  std::vector<Ref<Object>> playing;
  for (const Ref<Object>& t : obj.TriggersToPlay) playing.push_back(t);
  for (const Ref<Object>& t : playing) {
    TAppTrigger* trigger = AsTrigger(t);
    if (trigger && trigger->Update()) obj.TriggersToPlay.Remove(t);
  }
}

void StartScriptsAndTriggers(TGameObject& obj) {
  // Scripts go first, so triggers that an "OnStart" adds to or takes from the object count when
  // the copies are made.
  StartScripts(obj);
  StartTriggers(obj);
}

void UpdateScriptsAndTriggers(TGameObject& obj) {
  UpdateScripts(obj);
  PlayTriggers(obj);
}

void CopyScripts(TGameObject& obj, TGameObject& target) {
  // Script's Copy carries no URL, so the target gets as many components as there are scripts here,
  // but they compile nothing until a URL is set.
  for (const Ref<Object>& s : obj.Script)
    if (TAppLuaScript* script = AsScript(s)) target.AddLuaScript(script->Copy());
}

void SaveScripts(TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
  for (const Ref<Object>& s : obj.Script)
    if (TAppLuaScript* script = AsScript(s)) script->Save(CreateBlock(u"LuaScript", objectBlock));
}

void LoadScripts(TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
  // Loading replaces the scripts the object had, whereas LoadTriggers appends to its list.
  obj.Script.clear();
  for (const Ref<TBlockFile>& block : GetChildBlocks(objectBlock, u"LuaScript")) {
    Ref<TAppLuaScript> script = New<TAppLuaScript>();
    script->Load(block);
    // Compiling is left to Start, when the owner can hang from its screen and "[SCR]" can be
    // resolved.
    script->Obj = &obj;
    obj.AddLuaScript(script);
  }
}

void SaveTriggers(TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
  // No empty "Triggers" block is written; LoadTriggers takes its absence as no triggers.
  if (obj.Triggers.empty()) return;
  Ref<TBlockFile> triggers = CreateBlock(u"Triggers", objectBlock);
  for (const Ref<Object>& t : obj.Triggers)
    if (TAppTrigger* trigger = AsTrigger(t)) trigger->Save(CreateBlock(u"Trigger", triggers));
}

void LoadTriggers(TGameObject& obj, const Ref<TBlockFile>& objectBlock) {
  Ref<TBlockFile> triggers = objectBlock->isBlock(u"Triggers");
  if (!triggers) return;
  for (const Ref<TBlockFile>& block : GetChildBlocks(triggers, u"Trigger")) {
    Ref<TAppTrigger> trigger = New<TAppTrigger>();
    // The owner must be set before Load, because a TATA_RunSimpleMethod action looks up its method
    // on the trigger's object.
    trigger->Obj = &obj;
    trigger->Load(block);
    // Not through AddTrigger: its copy would be made before the screen binds the actions'
    // objects, and would play with none. The object's start queues copies of the bound ones.
    obj.Triggers.push_back(trigger);
  }
}
