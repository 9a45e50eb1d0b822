#pragma once
// Scripts and triggers as parts of their owner: what the owner's start, update, copy, free and
// object-block steps do with them, and their share of the engine's start-up.
#include "engine/core/objects/GameObject.h"

class TBlockFile;

// Classes, the Lua state, "DeltaTime", the screens' script names, the trigger copies and the
// trigger prototypes.
void InstallScriptComponents();

// The owner's start: each script's Start; then, when no copy is queued, a copy of every trigger.
void StartScriptsAndTriggers(TGameObject& obj);
// The owner's update: each script's Update in order, then each queued trigger copy's Update; a copy
// that finished leaves the queue.
void UpdateScriptsAndTriggers(TGameObject& obj);
// A copy of each script into target (empty components owned by target).
void CopyScripts(TGameObject& obj, TGameObject& target);
// Each script and trigger freed and dropped.
void FreeScriptsAndTriggers(TGameObject& obj);

// Object blocks: one "LuaScript" block per script; a block "Triggers" holding one "Trigger" block
// per trigger, which is where reading looks for them.
void SaveScripts(TGameObject& obj, const Ref<TBlockFile>& objectBlock);
void LoadScripts(TGameObject& obj, const Ref<TBlockFile>& objectBlock);
void SaveTriggers(TGameObject& obj, const Ref<TBlockFile>& objectBlock);
void LoadTriggers(TGameObject& obj, const Ref<TBlockFile>& objectBlock);
