/*
 * Makes game objects from a type id or class name and binds references between objects once they
 * exist. The Create functions construct an object and then run InitCreatedGameObject on it; a
 * class or id that cannot be made becomes a plain TGameObject with an error line. References take
 * a second path: AddFieldRequest stores the wanted id in a request on the screen, and the
 * request's Run later looks that id up and writes the field. Prototypes, the screen being loaded
 * and the notice hook sit in one static state.
 */
#include "engine/core/objects/Factory.h"

#include <algorithm>

#include "engine/core/system/AppError.h"

using namespace platform;

QT_REGISTER_CLASS(TAppRequest, platform::Object) {
  c.Field("Obj", &TAppRequest::Obj, "Object");
  c.Field("Screen", &TAppRequest::Screen, "TAppScreen");
}

QT_REGISTER_CLASS(TAppRequest_FieldObject, TAppRequest) {
  c.Field("TheField", &TAppRequest_FieldObject::TheField, "TField");
  c.Field("Ind", &TAppRequest_FieldObject::Ind);
  c.Field("ReqId", &TAppRequest_FieldObject::ReqId);
}

QT_REGISTER_CLASS(TAppRequest_IntLabelPointer, TAppRequest) {}

namespace {

// loading is a plain pointer that keeps nothing alive, so whoever sets it must clear it before the
// screen goes.
struct FactoryState {
  std::vector<Ref<TGameObject>> prototypes;
  TAppObj* loading = nullptr;
  SpecialInfoHook specialInfo;
};

FactoryState& State() {
  static FactoryState state;
  return state;
}

struct TableEntry {
  int id;
  const char* className;
};

constexpr TableEntry kTypeTable[] = {
    {2, "TUIImage"},           {4, "TUIButton"},       {5, "TUITextBox"},
    {6, "TUILabel"},           {10, "TStandardEmitter"}, {11, "TRoutedEmitter"},
    {12, "TParticleSystemEmitter"}, {13, "TUITextButton"}, {14, "TUILightButton"},
    {15, "TUIAnimImage"},      {16, "TAppPrimitive"},  {17, "TAppSoundSource"},
    {18, "TAppCurve"},
};

// A new object of a registered game-object class; Null when the name is no such class.
Ref<TGameObject> MakeOfClass(StringView className) {
  const ClassInfo* info = platform::FindClass(className);
  // HasFactory is tested before New, so a registered class that cannot be constructed gives Null
  // just as an unknown name does.
  if (!info || !info->IsA(TGameObject::StaticClass()) || !info->HasFactory()) return nullptr;
  return Cast<TGameObject>(info->New());
}

// A factory error about an object of a file: which object, and which file.
void ReportMakeError(StringView text, StringView objectName) {
  String where;
  if (!objectName.empty()) where += S(" object '") + String(objectName) + S("'");
  if (!TAppObj::LoadingFile().empty()) where += S(" in '") + TAppObj::LoadingFile() + S("'");
  // Each part of where starts with a space, and Trim drops the first one: text "Bad!" for object
  // "door" in file "a" reads "Bad! (object 'door' in 'a')".
  AppError(where.empty() ? String(text) : String(text) + S(" (") + platform::Trim(where) + S(")"));
}

Ref<TGameObject> MakeOrPlain(StringView className, StringView objectName = {}) {
  if (Ref<TGameObject> obj = MakeOfClass(className)) return obj;
  ReportMakeError(S("Unknown GameObject class '") + String(className) + S("'!"), objectName);
  return New<TGameObject>();
}

}  // namespace

// The request holds Obj and Screen by reference until this point; dropping them here releases both
// even while something still holds the request.
void TAppRequest::Free() {
  Obj = nullptr;
  Screen = nullptr;
  OnFree();
}

void TAppRequest_FieldObject::Run() {
  // Keeps the request alive until Run returns, even if the last outside reference to it goes
  // meanwhile.
  Ref<TAppRequest> keep(this);
  if (TheField && Obj && Screen) {
    Ref<TAppObj> target = Screen->FindObjectId(ReqId);
    const ClassInfo* declared = TheField->ObjectClass();
    const auto* owner = dynamic_cast<const TAppObj*>(Obj.Get());
    const String ownerName = owner ? owner->Name : String();
    // Only an object of the field's class is bound; any other stays unbound (Null).
    if (!target)
      ReportObjectFileProblem(S("No object ") + IntToString(ReqId) + S(" for field '") + TheField->Name() +
                              S("' of '") + ownerName + S("'"));
    // A field that declares no class accepts whatever object was found.
    if (target && (!declared || !declared->IsInstance(target.Get()))) {
      ReportObjectFileProblem(S("Object ") + IntToString(ReqId) + S(" is not of the class of field '") +
                              TheField->Name() + S("' of '") + ownerName + S("'!"));
      target = nullptr;
    }
    // The write also happens with a Null target, so a missing or mismatched object clears what the
    // field held. For an array of length 3, Ind 0 to 2 is written and 3 is reported without
    // touching the array.
    if (TheField->IsArray()) {
      if (Ind >= 0 && Ind < TheField->Length(Obj.Get()))
        TheField->SetAt(Obj.Get(), Ind, platform::Value(target));
      else
        ReportObjectFileProblem(S("Element ") + IntToString(Ind) + S(" of field '") + TheField->Name() +
                                S("' of '") + ownerName + S("' is outside the array!"));
    } else {
      TheField->Set(Obj.Get(), platform::Value(target));
    }
  }
  Free();
}

void TAppRequest_FieldObject::OnFree() { TheField = nullptr; }

// ---- Making game objects

String FactoryClassName(int id) {
  if (id == 0) return S("TGameObject");
  for (const TableEntry& e : kTypeTable)
    if (e.id == id) return S(e.className);
  return String();
}

Ref<TGameObject> CreateGameObjectByName(StringView className) {
  Ref<TGameObject> obj = MakeOrPlain(className);
  InitCreatedGameObject(*obj);
  return obj;
}

Ref<TGameObject> CreateGameObjectByType(int id, StringView className, StringView objectName) {
  // A given class name decides alone: if it is unknown the result is a plain object, with no
  // second try by id.
  if (!className.empty()) {
    Ref<TGameObject> obj = MakeOrPlain(className, objectName);
    InitCreatedGameObject(*obj);
    return obj;
  }
  // Id 0 is a plain object, 1001 and up are looked up among the prototypes, and the rest, 1000 and
  // negative ids included, go to the table: 4 gives TUIButton, while 3 has no entry and is
  // reported.
  Ref<TGameObject> obj;
  if (id == 0) {
    obj = New<TGameObject>();
  } else if (id > 1000) {
    for (const Ref<TGameObject>& proto : State().prototypes) {
      if (proto->GetType() != id) continue;
      // The first prototype with the id decides. If its class cannot be made, obj stays Null and
      // the fallback below reports it like a missing type.
      obj = NewGameObjectOfSameClass(*proto);
      break;
    }
    if (!obj) {
      ReportMakeError(S("No user defined GameObject Type '") + IntToString(id) + S("'!"), objectName);
      if (State().specialInfo)
        State().specialInfo(S("No user definded GameObject type '") + IntToString(id) + S("'!"));
      obj = New<TGameObject>();
    }
  } else {
    const String name = FactoryClassName(id);
    if (name.empty()) {
      ReportMakeError(S("Unknown GameObject type '") + IntToString(id) + S("'!"), objectName);
      obj = New<TGameObject>();
    } else {
      // Classes of the table whose layer is not linked in are reported like an unknown class.
      obj = MakeOrPlain(name, objectName);
    }
  }
  InitCreatedGameObject(*obj);
  return obj;
}

Ref<TGameObject> CreateGameObjectAt(float x, float y, const Ref<TAppObj>& parent, StringView name,
                                    int id) {
  // The after-create step runs before the object has a parent, so it takes no number from a root
  // screen here; Name and Id are set last and replace whatever OnCreate or AddChild left in them.
  Ref<TGameObject> obj = New<TGameObject>();
  InitCreatedGameObject(*obj);
  obj->Dim->x = x;
  obj->Dim->y = y;
  if (parent) parent->AddChild(obj);
  obj->Name = String(name);
  obj->Id = id;
  return obj;
}

Ref<TGameObject> NewGameObjectOfSameClass(const TGameObject& object) {
  return Cast<TGameObject>(object.GetClass()->New());
}

// Runs more than once per object: first from TGameObject's constructor, then from the function
// that made the object, when its real class is in place. An OnCreate must therefore bear being
// called again.
void InitCreatedGameObject(TGameObject& object) {
  // From TGameObject's constructor the class is still TGameObject, so every game object starts
  // with that name.
  if (object.Name.empty()) object.Name = object.GetClass()->Name();
  // Only an object already in a tree is numbered, and a new id of 0 leaves the present Id alone.
  if (object.Parent) {
    if (TAppObj* screen = object.GetRootScreen())
      if (const int id = screen->GetNewId()) object.Id = id;
  }
  object.isCreated = 1;
  object.OnCreate();
  // The empty test keeps a repeated after-create step from registering the same fields twice.
  if (object.RegisteredFields.empty()) object.OnRegisterFields();
}

// ---- Prototypes

void RegisterPrototype(const Ref<TGameObject>& prototype) {
  if (!prototype) platform::ThrowNullObject();
  State().prototypes.push_back(prototype);
}

void SetupPrototypes() {
  auto& list = State().prototypes;
  // A stable sort keeps prototypes of equal type id in registration order, so the one registered
  // first still wins the search in CreateGameObjectByType.
  std::stable_sort(list.begin(), list.end(), [](const Ref<TGameObject>& a, const Ref<TGameObject>& b) {
    return a->GetType() < b->GetType();
  });
  // OnCreate runs inside this loop and must not register or clear prototypes, since that would
  // change the vector being walked.
  for (const Ref<TGameObject>& proto : list) {
    // Named after the after-create step, so a class's OnCreate cannot rename its prototype.
    InitCreatedGameObject(*proto);
    proto->Name = proto->GetClass()->Name();
  }
}

const std::vector<Ref<TGameObject>>& Prototypes() { return State().prototypes; }

void ClearPrototypes() { State().prototypes.clear(); }

bool IsPrototypeClassName(StringView className) {
  for (const Ref<TGameObject>& proto : State().prototypes)
    if (EqualsNoCase(proto->GetClass()->Name(), className)) return true;
  return false;
}

// ---- Deferred requests

void SetScreenBeingLoaded(TAppObj* screen) { State().loading = screen; }

TAppObj* ScreenBeingLoaded() { return State().loading; }

void AddFieldRequest(TAppObj* screen, const FieldInfo* field, const Ref<Object>& object, int id,
                     int index) {
  TAppObj* target = screen ? screen : State().loading;
  if (!target) {
    AppError(S("No screen defined and no screen currently loaded for request!"));
    return;
  }
  auto request = New<TAppRequest_FieldObject>();
  request->TheField = field;
  request->Obj = object;
  request->Ind = index;
  request->Screen = RefTo(target);
  request->ReqId = id;
  target->AddRequest(request);
}

void SetSpecialInfoHook(SpecialInfoHook hook) { State().specialInfo = std::move(hook); }
