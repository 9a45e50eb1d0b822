/*
 * Carries a game object through its life: construction, preparing, starting, updating, copying and
 * freeing. Components are held as references whose classes the core does not know, so each step
 * checks the object's slot and then calls the function installed for that kind, doing nothing
 * where none is installed. Copy builds a new object of the same class, fills it step by step and
 * starts it. Triggers are kept in two lists, the object's own and the copies that play, and the
 * update looks at the second.
 */
#include "engine/core/objects/GameObject.h"

#include <algorithm>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Components.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/Mouse.h"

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

// While this constructor runs, virtual calls stop at TGameObject's own versions, so a derived
// class's OnCreate and OnRegisterFields are reached only when the maker repeats the step
// afterwards.
TGameObject::TGameObject() { InitCreatedGameObject(*this); }

TGameObject::~TGameObject() { ReleaseVars(); }

// Components (collider, animators, viewport, scripts, triggers) and named values come with the
// presentation layer; their steps below run on whatever of them exists, through the functions
// installed for each kind (Components.h).

namespace {

using Slot = ComponentSlot;

// Scripts and triggers are lists, so for them the slot counts as filled when the list has an
// entry.
bool HasComponent(const TGameObject& obj, Slot slot) {
  switch (slot) {
    case Slot::Collider: return !obj.Collider.IsNull();
    case Slot::Animator: return !obj.Animator.IsNull();
    case Slot::AdvAnimator: return !obj.AdvAnimator.IsNull();
    case Slot::ViewPort: return !obj.ViewPort.IsNull();
    case Slot::LuaScript: return !obj.Script.empty();
    case Slot::Trigger: return !obj.Triggers.empty();
  }
  return false;
}

void RunComponentStep(Slot slot, std::function<void(TGameObject&)> ComponentKind::*step, TGameObject& obj) {
  const ComponentKind* kind = FindComponentKind(slot);
  // step picks which function of the kind to run. It is tested first because calling an empty
  // std::function throws.
  if (kind && kind->*step) (kind->*step)(obj);
}

void FreeComponentKinds(TGameObject& obj) {
  for (Slot slot : {Slot::Collider, Slot::Animator, Slot::AdvAnimator, Slot::ViewPort, Slot::LuaScript, Slot::Trigger})
    if (HasComponent(obj, slot)) RunComponentStep(slot, &ComponentKind::Free, obj);
}

}  // namespace

// Also empties TriggersToPlay, which FreeComponents leaves alone: after FreeComponents by itself,
// copies already playing would still be updated.
void TGameObject::FreeGameObject() {
  FreeComponents();
  ReleaseVars();
  RegisteredFields.clear();
  TriggersToPlay.Clear();
}

Ref<TGameObject> TGameObject::Instantiate() { return NewGameObjectOfSameClass(*this); }

Ref<TGameObject> TGameObject::InstantiateANewPrefab() { return Copy(); }

// Covers the descendants but not this object's own asset. A child that is no game object is
// skipped together with everything below it.
void TGameObject::PrepareAssets() {
  for (const Ref<TAppObj>& child : Children) {
    Ref<TGameObject> g = Cast<TGameObject>(child);
    if (!g) continue;
    g->PrepareAsset();
    g->PrepareAssets();
  }
}

// Works from the top down: an object's asset, vars and OnPrepare are done before its children's,
// so a child's OnPrepare can rely on a prepared parent.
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
  // The kinds' Free functions must run while the slots are still filled, since HasComponent
  // decides by them whether to call. A second call finds the slots empty and frees nothing again.
  FreeComponentKinds(*this);
  Animator = nullptr;
  AdvAnimator = nullptr;
  ViewPort = nullptr;
  Collider = nullptr;
  Script.clear();
  Triggers.clear();
}

void TGameObject::StartComponents() {
  if (Animator) RunComponentStep(Slot::Animator, &ComponentKind::Start, *this);
  if (AdvAnimator) RunComponentStep(Slot::AdvAnimator, &ComponentKind::Start, *this);
  RunComponentStep(Slot::Trigger, &ComponentKind::Start, *this);
}

void TGameObject::StartScript() {
  if (!Script.empty()) RunComponentStep(Slot::LuaScript, &ComponentKind::Start, *this);
}

int TGameObject::isAnimatingNow() {
  // Animator takes precedence, as in CalculateType: when it is set, AdvAnimator is not asked, even
  // if the Animator kind has no isAnimatingNow and the answer is 0.
  const ComponentKind* kind =
      Animator ? FindComponentKind(Slot::Animator) : AdvAnimator ? FindComponentKind(Slot::AdvAnimator) : nullptr;
  return kind && kind->isAnimatingNow ? kind->isAnimatingNow(*this) : 0;
}

void TGameObject::AddTrigger(const Ref<Object>& trigger) {
  Triggers.push_back(trigger);
  // What plays is a separate copy. Without the hook, or when it returns Null, the trigger is
  // listed but nothing is added for playing.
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

// Scripts come first, then playing triggers, then vars, so a target that a script or trigger sets
// on a var is already seen by UpdateVars in the same pass.
void TGameObject::UpdateComponents() {
  if (!Script.empty()) RunComponentStep(Slot::LuaScript, &ComponentKind::Update, *this);
  if (TriggersToPlay.Count() > 0) RunComponentStep(Slot::Trigger, &ComponentKind::Update, *this);
  UpdateVars();
}

void TGameObject::CopyComponents(TGameObject& target) {
  for (Slot slot : {Slot::Collider, Slot::Animator, Slot::AdvAnimator, Slot::LuaScript}) {
    if (!HasComponent(*this, slot)) continue;
    const ComponentKind* kind = FindComponentKind(slot);
    if (kind && kind->Copy) kind->Copy(*this, target);
  }
}

// The copy is filled before its after-create step, so OnCreate and Start see the copied data.
Ref<TGameObject> TGameObject::Copy() {
  Ref<TGameObject> copy = Instantiate();
  if (!copy) platform::ThrowNullObject();
  CopyStandardData(*copy);
  CopyVariables(*copy);
  CopyFlags(*copy);
  CopyChildren(*copy);
  CopyComponents(*copy);
  CopyOwn(*copy);
  // Cleared so the copy does not share the source's id. The after-create step assigns a new one
  // only if the copy already has a parent; otherwise it stays 0 unless OnCreate sets it.
  copy->Id = 0;
  InitCreatedGameObject(*copy);
  copy->Start();
  return copy;
}

void TGameObject::RegisterField(StringView name) {
  // Searches the object's class at this moment. During TGameObject's constructor that is still
  // TGameObject, so a derived class's field would not be found yet and this would throw.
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
  // Without a root screen, or when this object is the root, the text is empty; the question is not
  // passed back to the same object.
  if (!screen || screen == this) return String();
  return screen->GetTxt(i);
}

int TGameObject::isSimplyOver() {
  const ComponentKind* kind = Collider ? FindComponentKind(Slot::Collider) : nullptr;
  if (!kind || !kind->isPointIn) return 0;
  return kind->isPointIn(*this, static_cast<float>(Mouse::x), static_cast<float>(Mouse::y));
}

int TGameObject::isObjectOver() {
  // A collider decides alone: if its kind has no point test the answer is 0, with no fall back to
  // the rectangle.
  if (Collider) return isSimplyOver();
  if (!Dim) return 0;
  // The rectangle starts at x, y and takes its size from Dim times the scale, so a width of 100 at
  // ScaleX 0.5 tests 50 across. Rotation plays no part.
  return Mouse::InRect(FloatToInt(x), FloatToInt(y), FloatToInt(Dim->w * ScaleX), FloatToInt(Dim->h * ScaleY));
}

void TGameObject::DrawObjectBegin() {
  if (ViewPort) RunComponentStep(Slot::ViewPort, &ComponentKind::DrawBegin, *this);
}

void TGameObject::DrawObjectEnd() {
  if (ViewPort) RunComponentStep(Slot::ViewPort, &ComponentKind::DrawEnd, *this);
}

void TGameObject::CalculateType() {
  // The collider's step runs before the animator's, so it works with the values from before this
  // pass's animation step.
  if (Collider) RunComponentStep(Slot::Collider, &ComponentKind::Calculate, *this);
  // Only one animator advances: the key-frame one when there is one.
  if (Animator)
    RunComponentStep(Slot::Animator, &ComponentKind::Calculate, *this);
  else if (AdvAnimator)
    RunComponentStep(Slot::AdvAnimator, &ComponentKind::Calculate, *this);
}

void TGameObject::ScaleAppObject_GameObject(float, float) {}
