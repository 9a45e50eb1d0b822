/*
 * Runs triggers: when all conditions of a trigger hold in one update, its actions run in order,
 * each update working on one action until it reports done. The counter isRun is both state and
 * position: 0 while waiting, otherwise the 1-based number of the current action. Elements are
 * saved as text that begins with their type id; loading splits the text, finds the registered
 * prototype with that id, and lets a new instance read the other pieces. Prototypes must therefore
 * be registered before any trigger loads. Copy makes an independent trigger whose elements point
 * back to it.
 */
#include "engine/presentation/components/Trigger.h"

#include <algorithm>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "platform/Input.h"

using platform::FloatToString;
using platform::IntToString;
using platform::S;
using platform::ToFloat;
using platform::ToInt;
using platform::Trim;

QT_REGISTER_CLASS(TRegFuncInt, TRegFunc) { c.Field("IntFunc", &TRegFuncInt::IntFunc, "Function"); }

QT_REGISTER_CLASS(TAppTriggerElement, Object) { c.Field("Trigger", &TAppTriggerElement::Trigger, "TAppTrigger"); }

QT_REGISTER_CLASS(TAppTriggerCondition, TAppTriggerElement) {
  c.Field("isLogicReversed", &TAppTriggerCondition::isLogicReversed);
}

QT_REGISTER_CLASS(TAppTriggerAction, TAppTriggerElement) {}

QT_REGISTER_CLASS(TAppTrigger, Object) {
  c.Field("Name", &TAppTrigger::Name);
  c.Field("Id", &TAppTrigger::Id);
  c.Field("Obj", &TAppTrigger::Obj, "TGameObject");
  c.Field("Conditions", &TAppTrigger::Conditions);
  c.Field("Actions", &TAppTrigger::Actions);
  c.Field("isRun", &TAppTrigger::isRun);
  c.Field("isRepeatable", &TAppTrigger::isRepeatable);
}

QT_REGISTER_CLASS(TATC_MouseInRect, TAppTriggerCondition) { c.Field("Dim", &TATC_MouseInRect::Dim, "TDim"); }
QT_REGISTER_CLASS(TATC_MouseHit, TAppTriggerCondition) { c.Field("Button", &TATC_MouseHit::Button); }
QT_REGISTER_CLASS(TATC_KeyHit, TAppTriggerCondition) { c.Field("KeyCode", &TATC_KeyHit::KeyCode); }
QT_REGISTER_CLASS(TATC_FunctionTrue, TAppTriggerCondition) { c.Field("Func", &TATC_FunctionTrue::Func); }
QT_REGISTER_CLASS(TATA_Delay, TAppTriggerAction) {
  c.Field("Time", &TATA_Delay::Time);
  c.Field("StartTime", &TATA_Delay::StartTime);
}
QT_REGISTER_CLASS(TATA_RunSimpleMethod, TAppTriggerAction) {
  // RequestObject finds this field by the name "Obj", so each action that refers to an object by
  // id must register it under that name.
  c.Field("Obj", &TATA_RunSimpleMethod::Obj);
  c.Field("Meth", &TATA_RunSimpleMethod::Meth, "Method");
}
QT_REGISTER_CLASS(TATA_RunFunction, TAppTriggerAction) {
  c.Field("Func", &TATA_RunFunction::Func);
  c.Field("isConditional", &TATA_RunFunction::isConditional);
}
QT_REGISTER_CLASS(TATA_MoveObject, TAppTriggerAction) {
  c.Field("Obj", &TATA_MoveObject::Obj);
  c.Field("x", &TATA_MoveObject::x);
  c.Field("y", &TATA_MoveObject::y);
  c.Field("toPosition", &TATA_MoveObject::toPosition);
}
QT_REGISTER_CLASS(TATA_TransformObject, TAppTriggerAction) {
  c.Field("Obj", &TATA_TransformObject::Obj);
  c.Field("Sx", &TATA_TransformObject::Sx);
  c.Field("Sy", &TATA_TransformObject::Sy);
  c.Field("Rotation", &TATA_TransformObject::Rotation);
  c.Field("toSet", &TATA_TransformObject::toSet);
}

// ---- Answering functions

void TRegFuncInt::Run() {
  // Called as an ordinary function, it drops the answer; RunRegFunc is the way to get it.
  if (IntFunc) IntFunc();
}

Ref<TRegFuncInt> RegisterFuncInt(std::function<int()> function, StringView name) {
  Ref<TRegFuncInt> f = New<TRegFuncInt>();
  // The name is stored in upper case, and that is the form the elements write when they save a
  // function.
  f->Name = platform::ToUpper(name);
  f->IntFunc = std::move(function);
  GlobalAccessManager::Register(Ref<TRegFunc>(f));
  return f;
}

// An ordinary function runs but answers 0, as does a null one. So TATC_FunctionTrue never holds
// for an ordinary function unless reversed, and a conditional TATA_RunFunction never gets past it.
int RunRegFunc(const Ref<TRegFunc>& func) {
  if (!func) return 0;
  if (auto* answering = dynamic_cast<TRegFuncInt*>(func.Get()))
    return answering->IntFunc ? answering->IntFunc() : 0;
  func->Run();
  return 0;
}

// ---- Elements

namespace {

// The space parts the id from the first parameter: id 3 gives "3 ".
String IdText(int id) { return IntToString(id) + u" "; }

int ObjectId(const Ref<TGameObject>& obj) { return obj ? obj->Id : 0; }

// The object field of an element bound to the object with that id once the screen has loaded.
void RequestObject(TAppTriggerElement& element, StringView idText) {
  // Only the id is known while loading, so Obj is not set yet when the element's Load returns. The
  // request holds a reference to the element.
  AddFieldRequest(nullptr, element.GetClass()->FindField(u"Obj"), RefTo<Object>(&element), ToInt(Trim(idText)), 0);
}

}  // namespace

void TAppTriggerElement::Free() {
  // The back pointer is dropped first, so OnFree already sees no trigger.
  Trigger = nullptr;
  OnFree();
}

const FieldInfo* TAppTriggerElement::GetField(StringView name) {
  for (const FieldInfo& f : GetClass()->OwnFields())
    if (platform::EqualsNoCase(f.Name(), name)) return &f;
  return nullptr;
}

Ref<TAppTriggerCondition> TAppTriggerCondition::Copy() {
  Ref<TAppTriggerCondition> c = Instantiate();
  if (!c) return nullptr;
  // The copy still names the old trigger here; TAppTrigger::Copy redirects it afterwards. CopyOwn
  // adds the fields of the concrete class.
  c->Trigger = Trigger;
  c->isLogicReversed = isLogicReversed;
  CopyOwn(*c);
  return c;
}

int TAppTriggerCondition::Check() {
  // The answer is brought to 0 or 1 before it is reversed. With a raw answer of 5, 1 - 5 would be
  // -4, which still counts as true.
  const int holds = OnCheck() ? 1 : 0;
  return isLogicReversed ? 1 - holds : holds;
}

Ref<TAppTriggerAction> TAppTriggerAction::Copy() {
  Ref<TAppTriggerAction> a = Instantiate();
  if (!a) return nullptr;
  a->Trigger = Trigger;
  CopyOwn(*a);
  return a;
}

TATC_MouseInRect::TATC_MouseInRect() : Dim(New<TDim>()) { Dim->SetData(64, 64, 128, 128); }

void TATC_MouseInRect::CopyOwn(TAppTriggerCondition& to) {
  // The rectangle is copied, not shared, so moving one trigger's area leaves the other's alone.
  if (auto* t = dynamic_cast<TATC_MouseInRect*>(&to)) t->Dim = Dim ? Dim->Copy() : nullptr;
}
int TATC_MouseInRect::OnCheck() { return Dim ? Mouse::InDim(Dim) : 0; }
String TATC_MouseInRect::Save() { return IdText(GetId()) + (Dim ? Dim->ToString() : String()); }
void TATC_MouseInRect::Load(const std::vector<String>& pieces) {
  // Piece 0 is the type id, already used to choose the class. The whole rectangle is read from
  // piece 1; without it the default one stays.
  if (pieces.size() < 2) return;
  if (!Dim) Dim = New<TDim>();
  Dim->FromString(Trim(pieces[1]));
}

void TATC_MouseHit::CopyOwn(TAppTriggerCondition& to) {
  if (auto* t = dynamic_cast<TATC_MouseHit*>(&to)) t->Button = Button;
}
int TATC_MouseHit::OnCheck() {
  // Any number other than 2 or 3 checks button 1, so 0 and 7 both do. Button itself is saved as it
  // was given.
  const int button = Button == 2 ? 2 : Button == 3 ? 3 : 1;
  return Mouse::Hit(button) ? 1 : 0;
}
String TATC_MouseHit::Save() { return IdText(GetId()) + IntToString(Button); }
void TATC_MouseHit::Load(const std::vector<String>& pieces) {
  if (pieces.size() >= 2) Button = ToInt(Trim(pieces[1]));
}

void TATC_KeyHit::CopyOwn(TAppTriggerCondition& to) {
  if (auto* t = dynamic_cast<TATC_KeyHit*>(&to)) t->KeyCode = KeyCode;
}
int TATC_KeyHit::OnCheck() { return platform::KeyHit(KeyCode) > 0 ? 1 : 0; }
String TATC_KeyHit::Save() { return IdText(GetId()) + IntToString(KeyCode); }
void TATC_KeyHit::Load(const std::vector<String>& pieces) {
  if (pieces.size() >= 2) KeyCode = ToInt(Trim(pieces[1]));
}

void TATC_FunctionTrue::CopyOwn(TAppTriggerCondition& to) {
  if (auto* t = dynamic_cast<TATC_FunctionTrue*>(&to)) t->Func = Func;
}
// Without a function the condition does not hold, which means a reversed one does.
int TATC_FunctionTrue::OnCheck() { return Func && RunRegFunc(Func) != 0 ? 1 : 0; }
String TATC_FunctionTrue::Save() { return IdText(GetId()) + (Func ? Func->Name : String()); }
void TATC_FunctionTrue::Load(const std::vector<String>& pieces) {
  if (pieces.size() >= 2) Func = FindRegisteredFunction(Trim(pieces[1]));
}

void TATA_Delay::CopyOwn(TAppTriggerAction& to) {
  // StartTime is left out, so a wait already running in the original is not handed to the copy.
  if (auto* t = dynamic_cast<TATA_Delay*>(&to)) t->Time = Time;
}
int TATA_Delay::Run() {
  const int64_t now = AppTime();
  // StartTime holds the moment the wait ends, and 0 means it has not begun. With Time 300 and a
  // first run at 5000 it becomes 5300: a run at 5299 answers 0, one at 5300 answers 1.
  if (StartTime == 0) StartTime = static_cast<int>(now + Time);
  return now >= StartTime ? 1 : 0;
}
String TATA_Delay::Save() { return IdText(GetId()) + IntToString(Time); }
void TATA_Delay::Load(const std::vector<String>& pieces) {
  if (pieces.size() >= 2) Time = ToInt(Trim(pieces[1]));
}

void TATA_RunSimpleMethod::CopyOwn(TAppTriggerAction& to) {
  if (auto* t = dynamic_cast<TATA_RunSimpleMethod*>(&to)) {
    t->Obj = Obj;
    t->Meth = Meth;
  }
}
// Done after one call, so the actions after it run.
int TATA_RunSimpleMethod::Run() {
  // Load takes the method from the trigger's owner, while Obj may be an object of another class;
  // the instance check keeps the method from being called on one that does not have it.
  if (Meth && Obj && Meth->Owner().IsInstance(Obj.Get())) Meth->Invoke(Obj.Get());
  // Never done: the method runs on every update of its trigger, and the actions after it never
  // start.
  return 0;
}
String TATA_RunSimpleMethod::Save() {
  // With either part unset only the id is written. Load then finds fewer than three pieces and
  // leaves both unset.
  if (!Obj || !Meth) return IntToString(GetId());
  return IdText(GetId()) + IntToString(Obj->Id) + u" " + Meth->Name();
}
void TATA_RunSimpleMethod::Load(const std::vector<String>& pieces) {
  if (pieces.size() < 3) return;
  RequestObject(*this, pieces[1]);
  // Obj is still unbound at this point, so the method is looked up on the trigger's owner. This
  // needs AddAction to have set Trigger before Load.
  Meth = Trigger && Trigger->Obj ? Trigger->Obj->FindMethod(Trim(pieces[2])) : nullptr;
}

void TATA_RunFunction::CopyOwn(TAppTriggerAction& to) {
  if (auto* t = dynamic_cast<TATA_RunFunction*>(&to)) {
    t->Func = Func;
    t->isConditional = isConditional;
  }
}
int TATA_RunFunction::Run() {
  // An action without a function counts as done, so it does not hold up those after it.
  if (!Func) return 1;
  const int answer = RunRegFunc(Func);
  // Unconditional, it is done after one call. Conditional, the function is called on every update
  // until it answers non-zero: answers 0, 0, 1 take three updates.
  return !isConditional || answer != 0 ? 1 : 0;
}
String TATA_RunFunction::Save() {
  return IdText(GetId()) + (Func ? Func->Name : String()) + u" " + IntToString(isConditional);
}
void TATA_RunFunction::Load(const std::vector<String>& pieces) {
  if (pieces.size() < 3) return;
  Func = GlobalAccessManager::FindFunction(pieces[1]);
  isConditional = ToInt(Trim(pieces[2]));
}

void TATA_MoveObject::CopyOwn(TAppTriggerAction& to) {
  if (auto* t = dynamic_cast<TATA_MoveObject*>(&to)) {
    t->Obj = Obj;
    t->x = x;
    t->y = y;
    t->toPosition = toPosition;
  }
}
int TATA_MoveObject::Run() {
  // With nothing to move the action is done at once and the trigger goes on.
  if (!Obj || !Obj->Dim) return 1;
  // From x = 10, an action with x = 5 leads to 5 with toPosition and to 15 without.
  if (toPosition) {
    Obj->Dim->x = x;
    Obj->Dim->y = y;
  } else {
    Obj->Dim->x += x;
    Obj->Dim->y += y;
  }
  return 1;
}
String TATA_MoveObject::Save() {
  // Load reads these five pieces by position, so a change of order or number must be made in both.
  // An unbound object is written as 0.
  return IdText(GetId()) + IntToString(ObjectId(Obj)) + u" " + FloatToString(x) + u" " + FloatToString(y) + u" " +
         IntToString(toPosition);
}
void TATA_MoveObject::Load(const std::vector<String>& pieces) {
  // A shorter entry is ignored as a whole: no object is requested and the values stay as they
  // were.
  if (pieces.size() < 5) return;
  RequestObject(*this, pieces[1]);
  x = ToFloat(Trim(pieces[2]));
  y = ToFloat(Trim(pieces[3]));
  toPosition = ToInt(Trim(pieces[4]));
}

void TATA_TransformObject::CopyOwn(TAppTriggerAction& to) {
  if (auto* t = dynamic_cast<TATA_TransformObject*>(&to)) {
    t->Obj = Obj;
    t->Sx = Sx;
    t->Sy = Sy;
    t->Rotation = Rotation;
    t->toSet = toSet;
  }
}
// Done after one run, like moving: a trigger that adds to the scale does so once.
// Never done, so without toSet the object keeps scaling and turning on every update; without an
// object nothing happens, and the action is not done either.
int TATA_TransformObject::Run() {
  if (!Obj || !Obj->TFR) return 0;
  // With toSet the values replace the transform, otherwise they are added to it: a scale of 1 with
  // Sx 0.5 becomes 0.5 or 1.5. When adding, 0 is the value that changes nothing.
  if (toSet) {
    Obj->TFR->sx = Sx;
    Obj->TFR->sy = Sy;
    Obj->TFR->Rotation = Rotation;
  } else {
    Obj->TFR->sx += Sx;
    Obj->TFR->sy += Sy;
    Obj->TFR->Rotation += Rotation;
  }
  return 0;
}
String TATA_TransformObject::Save() {
  // Six pieces: type id, object id, both scales, rotation and toSet, in the order Load expects.
  return IdText(GetId()) + IntToString(ObjectId(Obj)) + u" " + FloatToString(Sx) + u" " + FloatToString(Sy) + u" " +
         FloatToString(Rotation) + u" " + IntToString(toSet);
}
void TATA_TransformObject::Load(const std::vector<String>& pieces) {
  if (pieces.size() < 6) return;
  RequestObject(*this, pieces[1]);
  Sx = ToFloat(Trim(pieces[2]));
  Sy = ToFloat(Trim(pieces[3]));
  Rotation = ToFloat(Trim(pieces[4]));
  toSet = ToInt(Trim(pieces[5]));
}

// ---- Triggers

std::vector<Ref<TAppTriggerCondition>> TAppTrigger::CopyConditions() {
  std::vector<Ref<TAppTriggerCondition>> out;
  // Null entries are dropped, but a failed Copy is stored as null. Update treats that as a
  // condition that does not hold, so the trigger does not start with one condition too few.
  for (const auto& c : Conditions)
    if (c) out.push_back(c->Copy());
  return out;
}

std::vector<Ref<TAppTriggerAction>> TAppTrigger::CopyActions() {
  std::vector<Ref<TAppTriggerAction>> out;
  // A null from a failed Copy stays in the list here too, and UpdateRun does not move past it.
  for (const auto& a : Actions)
    if (a) out.push_back(a->Copy());
  return out;
}

Ref<TAppTrigger> TAppTrigger::Copy() {
  // Name, Id and isRun are not copied, so the progress of the original does not carry over.
  Ref<TAppTrigger> t = New<TAppTrigger>();
  t->Obj = Obj;
  t->isRepeatable = isRepeatable;
  // Assigned directly, because AddCondition and AddAction leave a Trigger that is already set, and
  // these copies still carry the old one.
  t->Conditions = CopyConditions();
  t->Actions = CopyActions();
  // The copies belong to the new trigger.
  for (const auto& c : t->Conditions)
    if (c) c->Trigger = t.Get();
  for (const auto& a : t->Actions)
    if (a) a->Trigger = t.Get();
  return t;
}

void TAppTrigger::AddAction(const Ref<TAppTriggerAction>& a) {
  // An element that already names a trigger keeps it, even though it joins this list. A null is
  // stored as well.
  if (a && !a->Trigger) a->Trigger = this;
  Actions.push_back(a);
}

void TAppTrigger::AddCondition(const Ref<TAppTriggerCondition>& c) {
  if (c && !c->Trigger) c->Trigger = this;
  Conditions.push_back(c);
}

void TAppTrigger::RemoveAction(const Ref<TAppTriggerAction>& a) {
  // Takes out the first match only; an element that is not in the list changes nothing.
  auto it = std::find(Actions.begin(), Actions.end(), a);
  if (it != Actions.end()) Actions.erase(it);
}

void TAppTrigger::RemoveCondtition(const Ref<TAppTriggerCondition>& c) {
  auto it = std::find(Conditions.begin(), Conditions.end(), c);
  if (it != Conditions.end()) Conditions.erase(it);
}

void TAppTrigger::Free() {
  Obj = nullptr;
  // The elements are freed before the lists let go of them, so one that is still referenced
  // elsewhere no longer points at this trigger.
  for (const auto& c : Conditions)
    if (c) c->Free();
  for (const auto& a : Actions)
    if (a) a->Free();
  Conditions.clear();
  Actions.clear();
}

void TAppTrigger::Reset() {
  // Back to waiting: the next Update checks the conditions again.
  isRun = 0;
  for (const auto& c : Conditions)
    if (c) c->Reset();
  for (const auto& a : Actions)
    if (a) a->Reset();
}

int TAppTrigger::UpdateRun() {
  // Guards the index below. It catches a trigger without actions, one whose lists Free has
  // emptied, and one that has finished, where isRun is one past the last action.
  if (isRun > static_cast<int>(Actions.size())) return 0;
  const Ref<TAppTriggerAction>& action = Actions[static_cast<size_t>(isRun - 1)];
  // An action that is not done is run again on the next update, and those after it wait.
  if (!action || !action->Run()) return 0;
  ++isRun;
  // With two actions, the first being done moves isRun from 1 to 2 and returns 0; the second being
  // done moves it to 3 and goes on below. So at most one action is completed per update.
  if (isRun <= static_cast<int>(Actions.size())) return 0;
  // A repeatable trigger never reports its end, so PlayTriggers keeps it queued and it waits for
  // its conditions again.
  if (isRepeatable) {
    Reset();
    return 0;
  }
  // Returned once, on the update that completes the last action; PlayTriggers then removes the
  // trigger.
  return 1;
}

int TAppTrigger::Update() {
  // Conditions count only while waiting; once started, the trigger runs on even if they stop
  // holding. All must hold in the same update, and with none it starts at once. The first action
  // runs in that same update.
  if (isRun == 0) {
    for (const auto& c : Conditions)
      if (!c || !c->Check()) return 0;
    isRun = 1;
  }
  return UpdateRun();
}

void TAppTrigger::Save(const Ref<TBlockFile>& block) {
  BlockSetString(block, u"Name", Name);
  BlockSetInt(block, u"Id", Id);
  BlockSetInt(block, u"Repeatable", isRepeatable);
  for (const auto& c : Conditions) {
    if (!c) continue;
    Ref<TBlockFile> entry = CreateBlockEntry(block, u"Condition");
    // Value 0 is the condition's own text and value 1 the reversal flag, which is why the
    // condition classes do not save the flag themselves. Actions have only the text.
    entry->AddEntry(c->Save(), 0, BLOCK_STRING);
    entry->AddEntry(IntToString(c->isLogicReversed), 1, BLOCK_INT);
  }
  for (const auto& a : Actions)
    if (a) BlockSetString(block, u"Action", a->Save(), 0, true);
}

void TAppTrigger::Load(const Ref<TBlockFile>& block) {
  Name = BlockGetString(block, u"Name");
  // Without an "Id" entry the trigger keeps the Id it has.
  if (BlockExists(block, u"Id")) Id = BlockGetInt(block, u"Id");
  isRepeatable = BlockGetInt(block, u"Repeatable");
  for (const Ref<TBlockFile>& entry : GetChildEntries(block, u"Condition")) {
    const std::vector<String> pieces = SplitFlags(entry->GetString(0));
    // An empty entry or an id with no prototype gives null; it is reported and skipped, and the
    // other entries still load.
    Ref<TAppTriggerCondition> c = pieces.empty() ? nullptr : NewTriggerCondition(ToInt(Trim(pieces[0])));
    if (!c) {
      AppWarning(S("Unknown trigger condition '") + entry->GetString(0) + S("'!"));
      continue;
    }
    AddCondition(c);
    c->isLogicReversed = entry->GetInt(1);
    c->Load(pieces);
  }
  for (const Ref<TBlockFile>& entry : GetChildEntries(block, u"Action")) {
    const std::vector<String> pieces = SplitFlags(entry->GetString(0));
    Ref<TAppTriggerAction> a = pieces.empty() ? nullptr : NewTriggerAction(ToInt(Trim(pieces[0])));
    if (!a) {
      AppWarning(S("Unknown trigger action '") + entry->GetString(0) + S("'!"));
      continue;
    }
    // Must come before Load, which may need the trigger's object through the Trigger pointer set
    // here.
    AddAction(a);
    a->Load(pieces);
  }
}

Ref<TAppTrigger> CreateTrigger(TGameObject& obj) {
  Ref<TAppTrigger> t = New<TAppTrigger>();
  t->Obj = &obj;
  // Numbered by the count: an object with two triggers gets "Trigger-3" with Id 3. After a removal
  // a number can come up again.
  const int n = static_cast<int>(obj.Triggers.size()) + 1;
  t->Name = S("Trigger-") + IntToString(n);
  t->Id = n;
  obj.AddTrigger(t);
  return t;
}

// ---- Registries

std::vector<Ref<TAppTriggerCondition>>& TriggerConditions() {
  // Created on first use, so registration does not depend on the order in which static objects are
  // set up.
  static std::vector<Ref<TAppTriggerCondition>> list;
  return list;
}

std::vector<Ref<TAppTriggerAction>>& TriggerActions() {
  static std::vector<Ref<TAppTriggerAction>> list;
  return list;
}

// The prototype must not be null, since the lookup calls GetId on each entry.
void RegisterTriggerCondition(const Ref<TAppTriggerCondition>& prototype) { TriggerConditions().push_back(prototype); }

void RegisterTriggerAction(const Ref<TAppTriggerAction>& prototype) { TriggerActions().push_back(prototype); }

void RegisterBuiltInTriggerElements() {
  // Clearing first keeps a repeated call from doubling the lists. It also drops prototypes added
  // earlier, so further kinds must be registered after this call.
  TriggerConditions().clear();
  TriggerActions().clear();
  RegisterTriggerCondition(New<TATC_MouseInRect>());
  RegisterTriggerCondition(New<TATC_MouseHit>());
  RegisterTriggerCondition(New<TATC_KeyHit>());
  RegisterTriggerCondition(New<TATC_FunctionTrue>());
  RegisterTriggerAction(New<TATA_Delay>());
  RegisterTriggerAction(New<TATA_RunSimpleMethod>());
  RegisterTriggerAction(New<TATA_RunFunction>());
  RegisterTriggerAction(New<TATA_MoveObject>());
  RegisterTriggerAction(New<TATA_TransformObject>());
}

Ref<TAppTriggerCondition> NewTriggerCondition(int id) {
  for (const auto& p : TriggerConditions())
    if (p->GetId() == id) return p->Instantiate();
  return nullptr;
}

Ref<TAppTriggerAction> NewTriggerAction(int id) {
  for (const auto& p : TriggerActions())
    if (p->GetId() == id) return p->Instantiate();
  return nullptr;
}
