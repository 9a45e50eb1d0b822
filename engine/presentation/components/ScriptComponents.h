#pragma once
// Scripts and triggers as parts of their owner: what the owner's start, update, copy, free and
// object-block steps do with them, and their share of the engine's start-up.
#include "engine/core/objects/GameObject.h"

class TBlockFile;

// Classes, the Lua state, "DeltaTime", the screens' script names, the trigger copies, the trigger
// prototypes, and the "LuaScript" and "Trigger" component kinds of the owners' steps.
void InstallScriptComponents();

// The four steps one by one: scripts start and update; triggers queue their copies when none are
// queued, and play them.
void StartScripts(TGameObject& obj);
void UpdateScripts(TGameObject& obj);
void StartTriggers(TGameObject& obj);
void PlayTriggers(TGameObject& obj);
// The owner's start: each script's Start; then, when no copy is queued, a copy of every trigger.
void StartScriptsAndTriggers(TGameObject& obj);
// The owner's update: each script's Update in order, then each queued trigger copy's Update; a copy
// that finished leaves the queue.
void UpdateScriptsAndTriggers(TGameObject& obj);
// A copy of each script into target (empty components owned by target).
void CopyScripts(TGameObject& obj, TGameObject& target);

// Object blocks: one "LuaScript" block per script; a block "Triggers" holding one "Trigger" block
// per trigger, which is where reading looks for them.
void SaveScripts(TGameObject& obj, const Ref<TBlockFile>& objectBlock);
void LoadScripts(TGameObject& obj, const Ref<TBlockFile>& objectBlock);
void SaveTriggers(TGameObject& obj, const Ref<TBlockFile>& objectBlock);
void LoadTriggers(TGameObject& obj, const Ref<TBlockFile>& objectBlock);
