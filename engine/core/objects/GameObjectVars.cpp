// The named animated values of a game object: kept, found, updated, prepared, copied, saved and
// read back with the object.
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/GameObject.h"

namespace {

// Every var leaves its owner before the owner's list lets go, so a var held elsewhere (a trigger,
// a script) never writes into an object that is gone.
void UnbindAll(TList<TAppVar>& vars) {
  for (const Ref<TAppVar>& v : vars) v->SetMyPointer(nullptr, kVarNone);
}

}  // namespace

void TGameObject::ReleaseVars() {
  // The owner is taken off each var while the list can still reach it; after Clear only outside
  // holders would have the vars.
  UnbindAll(GameObjectSpecialVars);
  GameObjectSpecialVars.Clear();
}

void TGameObject::AddAppVar(const Ref<TAppVar>& var) {
  if (!var) return;
  GameObjectSpecialVars.AddLast(var);
  // The Id is the count after adding, so the first var of an empty list gets 1 and the third gets
  // 3.
  var->Id = GameObjectSpecialVars.Count();
}

void TGameObject::RemAppVar(const Ref<TAppVar>& var) {
  // A var that has since been bound to another object keeps that binding; only one taken from this
  // list and still owned by this object is unbound.
  if (GameObjectSpecialVars.Remove(var) && var->BoundOwner() == this) var->SetMyPointer(nullptr, kVarNone);
}

void TGameObject::SetAppVarDValue_Id(int id, float v) {
  // Setters write to every var that matches, while GetAppVar and GetAppVar_Id stop at the first.
  for (const Ref<TAppVar>& var : GameObjectSpecialVars)
    if (var->Id == id) var->SetDValue(v);
}

void TGameObject::SetAppVarDVAlue(StringView name, float v) {
  for (const Ref<TAppVar>& var : GameObjectSpecialVars)
    if (var->Name == name) var->SetDValue(v);
}

void TGameObject::SetAppVarValue_Id(int id, float v) {
  for (const Ref<TAppVar>& var : GameObjectSpecialVars)
    if (var->Id == id) var->SetValue(v);
}

void TGameObject::SetAppVarValue(StringView name, float v) {
  for (const Ref<TAppVar>& var : GameObjectSpecialVars)
    if (var->Name == name) var->SetValue(v);
}

float TGameObject::GetAppVarValue(StringView name) {
  Ref<TAppVar> var = GetAppVar(name);
  // An unknown name reads as 0, the same as a var standing at 0; a caller that must tell them
  // apart asks GetAppVar for Null.
  return var ? var->Value() : 0.0f;
}

float TGameObject::GetAppVarValue_id(int id) {
  Ref<TAppVar> var = GetAppVar_Id(id);
  return var ? var->Value() : 0.0f;
}

Ref<TAppVar> TGameObject::GetAppVar(StringView name) {
  for (const Ref<TAppVar>& var : GameObjectSpecialVars)
    if (var->Name == name) return var;
  return nullptr;
}

Ref<TAppVar> TGameObject::GetAppVar_Id(int id) {
  for (const Ref<TAppVar>& var : GameObjectSpecialVars)
    if (var->Id == id) return var;
  return nullptr;
}

void TGameObject::UpdateVars() {
  for (const Ref<TAppVar>& var : GameObjectSpecialVars) var->Update();
}

void TGameObject::PrepareVars() {
  for (const Ref<TAppVar>& var : GameObjectSpecialVars) var->SetBoth(var->ValueOnPrepare);
}

void TGameObject::CopyVariables(TGameObject& target) {
  for (const Ref<TAppVar>& var : GameObjectSpecialVars) {
    Ref<TAppVar> copy = var->Copy();
    // The copy is tied to the target here, not to this object, and is added after whatever vars
    // the target already holds.
    copy->UpdatePointerType(&target);
    target.GameObjectSpecialVars.AddLast(copy);
  }
}

void TGameObject::SaveVars(const Ref<TBlockFile>& block) {
  // An object without vars writes no "Vars" block, which LoadVars takes as nothing to read.
  if (GameObjectSpecialVars.IsEmpty()) return;
  Ref<TBlockFile> vars = CreateBlock(u"Vars", block);
  for (const Ref<TAppVar>& var : GameObjectSpecialVars) BlockSetString(vars, u"Var", var->Save(this), 0, true);
}

void TGameObject::LoadVars(const Ref<TBlockFile>& block) {
  Ref<TBlockFile> vars = GetBlockByPathNoNew(block, u"Vars");
  if (!vars) return;
  for (const Ref<TBlockFile>& entry : GetChildEntries(vars, u"Var")) {
    auto var = New<TAppVar>();
    var->Load(entry->GetString(0), this);
    // Added straight to the list and not through AddAppVar, so the Id stays as Load left it.
    GameObjectSpecialVars.AddLast(var);
  }
}
