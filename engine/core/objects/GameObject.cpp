#include "engine/core/objects/GameObject.h"

#include <algorithm>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Components.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"

using namespace platform;

QT_REGISTER_CLASS(TGameObject, TAppObj) {
  c.Field("Collider", &TGameObject::Collider, "TAppCollider");
  c.Field("Animator", &TGameObject::Animator, "TAppAnimator");
  c.Field("AdvAnimator", &TGameObject::AdvAnimator, "TAppAdvAnimator");
  c.Field("ViewPort", &TGameObject::ViewPort, "TAppViewPort");
  c.Field("Script", &TGameObject::Script, "TAppLuaScript");
  c.Field("Triggers", &TGameObject::Triggers, "TAppTrigger");
  c.Field("TriggersToPlay", &TGameObject::TriggersToPlay, "TList");
  c.Field("RegisteredFields", &TGameObject::RegisteredFields, "TList");
  c.Field("GameObjectSpecialVars", &TGameObject::GameObjectSpecialVars, "TList");
  c.Field("isFieldsToBeSaved", &TGameObject::isFieldsToBeSaved);
  c.Method("Prepare", &TGameObject::Prepare);
}

TGameObject::TGameObject() { InitCreatedGameObject(*this); }

TGameObject::~TGameObject() { ReleaseVars(); }

// Components (collider, animators, viewport, scripts, triggers) and named values come with the
// presentation layer; their steps below run on whatever of them exists, through the functions
// installed for each kind (Components.h).

namespace {

bool HasComponent(const TGameObject& obj, StringView name) {
  if (EqualsNoCase(name, u"Collider")) return !obj.Collider.IsNull();
  if (EqualsNoCase(name, u"Animator")) return !obj.Animator.IsNull();
  if (EqualsNoCase(name, u"AdvAnimator")) return !obj.AdvAnimator.IsNull();
  if (EqualsNoCase(name, u"ViewPort")) return !obj.ViewPort.IsNull();
  if (EqualsNoCase(name, u"LuaScript")) return !obj.Script.empty();
  if (EqualsNoCase(name, u"Trigger")) return !obj.Triggers.empty();
  return false;
}

void RunComponentStep(StringView name, std::function<void(TGameObject&)> ComponentKind::*step, TGameObject& obj) {
  const ComponentKind* kind = FindComponentKind(name);
  if (kind && kind->*step) (kind->*step)(obj);
}

void FreeComponentKinds(TGameObject& obj) {
  for (const char16_t* name : kComponentBlockOrder)
    if (HasComponent(obj, name)) RunComponentStep(name, &ComponentKind::Free, obj);
}

}  // namespace

void TGameObject::FreeGameObject() {
  FreeComponents();
  ReleaseVars();
  RegisteredFields.clear();
  TriggersToPlay.Clear();
}

Ref<TGameObject> TGameObject::Instantiate() { return NewGameObjectOfSameClass(*this); }

Ref<TGameObject> TGameObject::InstantiateANewPrefab() { return Copy(); }

void TGameObject::PrepareAssets() {
  for (const Ref<TAppObj>& child : Children) {
    Ref<TGameObject> g = Cast<TGameObject>(child);
    if (!g) continue;
    g->PrepareAsset();
    g->PrepareAssets();
  }
}

void TGameObject::Prepare() {
  PrepareAsset();
  PrepareVars();
  OnPrepare();
  for (const Ref<TAppObj>& child : Children)
    if (Ref<TGameObject> g = Cast<TGameObject>(child)) g->Prepare();
}

void TGameObject::AddLuaScript(const Ref<Object>& script) { Script.push_back(script); }

void TGameObject::RemoveLuaScript(const Ref<Object>& script) {
  auto it = std::find_if(Script.begin(), Script.end(),
                         [&](const Ref<Object>& s) { return s.Get() == script.Get(); });
  if (it != Script.end()) Script.erase(it);
}

void TGameObject::FreeComponents() {
  FreeComponentKinds(*this);
  Animator = nullptr;
  AdvAnimator = nullptr;
  ViewPort = nullptr;
  Collider = nullptr;
  Script.clear();
  Triggers.clear();
}

void TGameObject::StartComponents() {
  if (Animator) RunComponentStep(u"Animator", &ComponentKind::Start, *this);
  if (AdvAnimator) RunComponentStep(u"AdvAnimator", &ComponentKind::Start, *this);
  if (!Script.empty()) RunComponentStep(u"LuaScript", &ComponentKind::Start, *this);
  RunComponentStep(u"Trigger", &ComponentKind::Start, *this);
}

int TGameObject::isAnimatingNow() {
  const char16_t* name = Animator ? u"Animator" : AdvAnimator ? u"AdvAnimator" : nullptr;
  const ComponentKind* kind = name ? FindComponentKind(name) : nullptr;
  return kind && kind->isAnimatingNow ? kind->isAnimatingNow(*this) : 0;
}

void TGameObject::AddTrigger(const Ref<Object>& trigger) {
  Triggers.push_back(trigger);
  if (CopyTriggerForPlaying)
    if (Ref<Object> copy = CopyTriggerForPlaying(trigger)) TriggersToPlay.AddLast(copy);
}

// The copies made when it was added play on.
void TGameObject::RemoveTrigger(const Ref<Object>& trigger) {
  auto it = std::find_if(Triggers.begin(), Triggers.end(),
                         [&](const Ref<Object>& t) { return t.Get() == trigger.Get(); });
  if (it != Triggers.end()) Triggers.erase(it);
  TriggersToPlay.Remove(trigger);
}

void TGameObject::UpdateComponents() {
  if (!Script.empty()) RunComponentStep(u"LuaScript", &ComponentKind::Update, *this);
  if (TriggersToPlay.Count() > 0) RunComponentStep(u"Trigger", &ComponentKind::Update, *this);
}

void TGameObject::CopyComponents(TGameObject& target) {
  for (const char16_t* name : {u"Collider", u"Animator", u"AdvAnimator", u"LuaScript"}) {
    if (!HasComponent(*this, name)) continue;
    const ComponentKind* kind = FindComponentKind(name);
    if (kind && kind->Copy) kind->Copy(*this, target);
  }
}

Ref<TGameObject> TGameObject::Copy() {
  Ref<TGameObject> copy = Instantiate();
  if (!copy) platform::ThrowNullObject();
  CopyStandardData(*copy);
  CopyVariables(*copy);
  CopyFlags(*copy);
  CopyChildren(*copy);
  CopyComponents(*copy);
  CopyOwn(*copy);
  copy->Id = 0;
  InitCreatedGameObject(*copy);
  copy->Start();
  return copy;
}

void TGameObject::RegisterField(StringView name) {
  const FieldInfo* field = GetClass()->FindField(name);
  if (!field)
    throw platform::Fault(platform::FaultKind::Other,
                          ToUtf8(S("Registering unknown field '") + ToUpper(name) + S("'!")));
  RegisteredFields.push_back(field);
}

const MethodInfo* TGameObject::FindMethod(StringView name) {
  const MethodInfo* method = GetClass()->FindMethod(name);
  if (!method) AppError(S("No method '") + ToUpper(name) + S("' found!"));
  return method;
}

String TGameObject::GetTxt(int i) {
  TAppObj* screen = GetRootScreen();
  if (!screen || screen == this) return String();
  return screen->GetTxt(i);
}

void TGameObject::DrawObjectBegin() {}

void TGameObject::DrawObjectEnd() {}

void TGameObject::CalculateType() {
  if (Collider) RunComponentStep(u"Collider", &ComponentKind::Calculate, *this);
  // Only one animator advances: the key-frame one when there is one.
  if (Animator)
    RunComponentStep(u"Animator", &ComponentKind::Calculate, *this);
  else if (AdvAnimator)
    RunComponentStep(u"AdvAnimator", &ComponentKind::Calculate, *this);
}

void TGameObject::ScaleAppObject_GameObject(float, float) {}
