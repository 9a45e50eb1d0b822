/*
 * Implements the scene-graph node: a tree of objects whose world placement and colour are derived
 * from the parent's. Calculate combines the local Dim, TFR and RGB with the parent's world values,
 * and CalculateChildren carries that down the tree, parents first. Drawing and updating recurse
 * through children on layer 0, while children on other layers are gathered into lists for the
 * screen at the root. Life-cycle operations run hooks, which may detach the object itself, so many
 * of them hold a KeepAlive for their duration. Parent pointers do not own, and adding, removing,
 * freeing and destroying keep them in step with Children.
 */
#include "engine/core/objects/AppObj.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "engine/core/objects/Factory.h"
#include "engine/core/objects/GameObject.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "platform/Draw.h"

using namespace platform;

// Registration has effects beyond listing: FindField looks names up in this class data, and Free
// walks it to clear object references. A reference field left out here is not cleared by that
// walk.
QT_REGISTER_CLASS(TAppObj, platform::Object) {
  c.Field("Id", &TAppObj::Id);
  c.Field("Name", &TAppObj::Name);
  c.Field("Dim", &TAppObj::Dim, "TDim");
  c.Field("TFR", &TAppObj::TFR, "TTFR");
  c.Field("RGB", &TAppObj::RGB, "TRGB");
  c.Field("x", &TAppObj::x);
  c.Field("y", &TAppObj::y);
  c.Field("Rotation", &TAppObj::Rotation);
  c.Field("ScaleX", &TAppObj::ScaleX);
  c.Field("ScaleY", &TAppObj::ScaleY);
  c.Field("Alpha", &TAppObj::Alpha);
  c.Field("ColorRed", &TAppObj::ColorRed);
  c.Field("ColorGreen", &TAppObj::ColorGreen);
  c.Field("ColorBlue", &TAppObj::ColorBlue);
  c.Field("Blend", &TAppObj::Blend);
  c.Field("Children", &TAppObj::Children, "TList");
  c.Field("Parent", &TAppObj::Parent, "TAppObj");
  c.Field("DrawLayer", &TAppObj::DrawLayer);
  c.Field("UpdateLayer", &TAppObj::UpdateLayer);
  c.Field("IsPrefab", &TAppObj::IsPrefab, "TGameObjectPrefab");
  c.Field("isEnabled", &TAppObj::isEnabled);
  c.Field("isStarted", &TAppObj::isStarted);
  c.Field("isUpdatedWithDraw", &TAppObj::isUpdatedWithDraw);
  c.Field("isNotSaved", &TAppObj::isNotSaved);
  c.Field("isCreated", &TAppObj::isCreated);
  c.Field("ArrWaitTime", &TAppObj::ArrWaitTime);
  c.Field("calcu", &TAppObj::calcu);
  c.Field("MyEIUrl", &TAppObj::MyEIUrl);
  c.Field("isEI", &TAppObj::isEI);
  c.Method("Enable", &TAppObj::Enable);
  c.Method("Disable", &TAppObj::Disable);
  c.Method("SetDrawLayer", &TAppObj::SetDrawLayer);
  c.Method("SetUpdateLayer", &TAppObj::SetUpdateLayer);
  c.Method("ScaleAppObject", &TAppObj::ScaleAppObject);
  c.Method("CheckWaitTime", &TAppObj::CheckWaitTime);
}

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// One text shared by all trees, so it names a single current file at a time. Being local to the
// function, it is built on first use, whatever the order of static initialisation.
String& LoadingFileText() {
  static String file;
  return file;
}

// Keeps an object alive while one of its own operations may drop the last outside reference
// (a hook removing the object from its parent). Objects not yet held by anyone are left alone.
class KeepAlive {
public:
  explicit KeepAlive(TAppObj* obj) {
    // With a count of 0, taking a reference and dropping it again would destroy the object at the
    // end of its own operation.
    if (obj->RefCount() > 0) held_ = RefTo(obj);
  }

private:
  Ref<TAppObj> held_;
};

int ClampToInt(int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// The parent's world channel times the own channel / 255, truncated toward zero.
int MixChannel(int parent, int own) {
  // The product is taken in 64 bits because two ints can overflow one. For example, 128 and 200
  // give 25600 / 255 = 100, and an own channel of 255 leaves the parent's value unchanged.
  return ClampToInt(static_cast<int64_t>(parent) * own / 255);
}

bool IsGameObject(const TAppObj* obj) { return dynamic_cast<const TGameObject*>(obj) != nullptr; }

}  // namespace

TAppObj::TAppObj() : Dim(New<TDim>()), TFR(New<TTFR>()), RGB(CreateRGB(255, 255, 255)) {}

// Children may outlive this object through other references, and their plain Parent pointer would
// then dangle. One that has since moved to another parent keeps its new Parent.
TAppObj::~TAppObj() {
  for (const Ref<TAppObj>& child : Children)
    if (child && child->Parent == this) child->Parent = nullptr;
}

const String& TAppObj::LoadingFile() { return LoadingFileText(); }

void TAppObj::SetLoadingFile(StringView file) { LoadingFileText() = String(file); }

void ReportObjectFileProblem(StringView text) {
  const String& file = TAppObj::LoadingFile();
  if (file.empty())
    AppWarning(text);
  else
    AppWarning(String(text) + S(" (in '") + file + S("')"));
}

// "1  0" with two spaces gives "1", "" and "0"; "1 0 " gives "1" and "0", since the loop ends once
// start reaches the end. Empty text gives no pieces.
std::vector<String> SplitFlags(StringView text) {
  std::vector<String> parts;
  size_t start = 0;
  while (start < text.size()) {
    const size_t space = text.find(u' ', start);
    if (space == StringView::npos) {
      parts.emplace_back(text.substr(start));
      break;
    }
    parts.emplace_back(text.substr(start, space - start));
    start = space + 1;
  }
  return parts;
}

// ---- Set-up and copying

void TAppObj::FreeStandardData() {
  // Afterwards the object counts as a root, and Calculate returns at once because Dim, TFR and RGB
  // are gone.
  ArrWaitTime.clear();
  Parent = nullptr;
  Dim = nullptr;
  TFR = nullptr;
  RGB = nullptr;
  IsPrefab = nullptr;
}

void TAppObj::CopyStandardData(TAppObj& target) {
  // The copy gets no id, because two objects with the same one would clash in CheckId, which
  // passes over 0.
  target.Id = 0;
  target.Name = Name;
  // Placement and colour are copied as separate objects, so moving or tinting the copy leaves the
  // original alone. The prefab below is shared instead. World values are not carried over;
  // Calculate derives them for the copy.
  target.Dim = Dim ? Dim->Copy() : Ref<TDim>();
  target.TFR = TFR ? TFR->Copy() : Ref<TTFR>();
  target.RGB = RGB ? RGB->Copy() : Ref<TRGB>();
  target.DrawLayer = DrawLayer;
  target.UpdateLayer = UpdateLayer;
  target.IsPrefab = IsPrefab;
  target.Blend = Blend;
}

void TAppObj::CopyFlags(TAppObj& target) { target.isEnabled = isEnabled; }

void TAppObj::CopyChildren(TAppObj& target) {
  // Children that are not game objects are left out. AddChild also sets the copy's Parent and
  // computes its world values.
  for (const Ref<TAppObj>& child : Children)
    if (Ref<TGameObject> g = Cast<TGameObject>(child)) target.AddChild(g->Copy());
}

namespace {

const char* const kAutoFieldTypes[] = {"TUIIMAGE",       "TUITEXTBOX",     "TUILABEL",
                                       "TUIANIMIMAGE",   "TUIBUTTON",      "TUILIGHTBUTTON",
                                       "TUITEXTBUTTON",  "TGAMEOBJECT",    "TUIOBJECT"};

// The listed names are compared in upper case, so the spelling of the declared type does not
// matter there. A type not on the list still passes if it is a prototype class name.
bool IsAutoFieldType(const FieldInfo& field) {
  const String type = ToUpper(field.TypeName());
  for (const char* name : kAutoFieldTypes)
    if (type == S(name)) return true;
  return IsPrototypeClassName(field.TypeName());
}

}  // namespace

// Binds descendants to this object's fields by name: a game object called "Title" goes into the
// field "Title". Names without a field are passed over silently. When two descendants share a
// name, the one met later in the depth-first order replaces the earlier.
void TAppObj::AutoRegisterFields() {
  KeepAlive keep(this);
  TList<TAppObj> all;
  FindAllObjects(all);
  for (const Ref<TAppObj>& obj : all) {
    if (!IsGameObject(obj.Get())) continue;
    const FieldInfo* field = FindField(obj->Name);
    if (!field) continue;
    if (!IsAutoFieldType(*field)) {
      AppWarning(S("Field of '") + Name + S("' is not registered type!"));
      continue;
    }
    // Only an object of the field's declared class is bound; anything else would break code
    // that relies on the field's type.
    const ClassInfo* declared = field->ObjectClass();
    // The order matters: declared is tested before it is used, and Set, which does the binding,
    // runs last, so its failure ends in the same warning.
    if (field->IsArray() || field->Kind() != platform::FieldKind::Object || !declared ||
        !declared->IsInstance(obj.Get()) || !field->Set(this, platform::Value(obj))) {
      AppWarning(S("Object '") + obj->Name + S("' is not of the class of field '") +
                 field->Name() + S("' of '") + Name + S("'!"));
    }
  }
}

void TAppObj::SetupChildren() {
  for (const Ref<TAppObj>& child : Children) child->Setup();
}

// Children are set up first, so SetupScript and OnSetup can rely on a finished subtree.
void TAppObj::Setup() {
  KeepAlive keep(this);
  SetupChildren();
  SetupScript();
  OnSetup();
}

// ---- Children

void TAppObj::AddChildFirst(const Ref<TAppObj>& child) {
  if (!child) platform::ThrowNullObject();
  Children.AddFirst(child);
  child->Parent = this;
  Calculate();
  CalculateChildren();
  OnAddChild(child);
}

// World values of the whole subtree are refreshed before OnAddChild, so the hook sees the child in
// its new place. Parent moves here even if a former parent still lists the child; that link stays
// until it is removed there.
void TAppObj::AddChild(const Ref<TAppObj>& child) {
  if (!child) platform::ThrowNullObject();
  Children.AddLast(child);
  child->Parent = this;
  Calculate();
  CalculateChildren();
  OnAddChild(child);
}

void TAppObj::RemoveChild(const Ref<TAppObj>& child) {
  if (!child) platform::ThrowNullObject();
  Ref<TList<TAppObj>::Link> link = Children.FindLink(child);
  if (!link) {
    AppError(S("Can't remove child \"") + child->Name + S("\" (") + IntToString(child->Id) +
             S(") \\2- not on the children list!"));
    return;
  }
  Children.RemoveLink(link);
  // A child already added elsewhere has a new Parent, which must survive its removal from this
  // list.
  if (child->Parent == this) child->Parent = nullptr;
  OnRemoveChild(child);
}

// Takes off the game objects and leaves other children in place. It walks a copy because
// RemoveChild edits the list.
void TAppObj::RemoveChildren(int free) {
  for (const Ref<TAppObj>& child : Children.ToArray()) {
    if (!IsGameObject(child.Get())) continue;
    RemoveChild(child);
    if (free) child->Free();
  }
}

// ---- Drawing

void TAppObj::DrawSettings() {
  platform::SetColor(ColorRed, ColorGreen, ColorBlue);
  platform::SetBlend(Blend);
  platform::SetRotation(Rotation);
  platform::SetScale(ScaleX, ScaleY);
  platform::SetAlpha(Alpha);
}

void TAppObj::DrawChildrenOnList(TList<TAppObj>& list) {
  for (const Ref<TAppObj>& child : Children) {
    // The descent stops at a child on layer 0, which its parent's DrawChildren draws instead. The
    // two tests are opposites, so a child is not drawn both ways.
    if (child->DrawLayer == 0) continue;
    list.AddLast(child);
    child->DrawChildrenOnList(list);
  }
}

void TAppObj::DrawChildren() {
  for (const Ref<TAppObj>& child : Children)
    if (child->DrawLayer == 0) child->Draw();
}

void TAppObj::Draw() {
  if (!isEnabled) return;
  KeepAlive keep(this);
  // An object with this flag is skipped by Update, so this is where its update happens. It comes
  // before the settings are applied, so that changes show in the same frame.
  if (isUpdatedWithDraw) Update2();
  // An object on layer 0 is reached through its parent's Draw, which has already stopped at a
  // disabled ancestor. One on another layer is drawn from a list, past its parents, and has to
  // look up the chain itself.
  if (DrawLayer != 0 && isAnyParentDisabled()) return;
  DrawSettings();
  DrawObjectBegin();
  OnDraw();
  // Applied again because OnDraw may have changed the shared drawing state, which DrawType relies
  // on.
  DrawSettings();
  DrawType();
  DrawChildren();
  OnDrawEnd();
  DrawObjectEnd();
}

// ---- Updating

void TAppObj::UpdateChildrenOnList(TList<TAppObj>& list) {
  for (const Ref<TAppObj>& child : Children) {
    if (child->UpdateLayer == 0) continue;
    list.AddLast(child);
    child->UpdateChildrenOnList(list);
  }
}

void TAppObj::UpdateChildren() {
  for (const Ref<TAppObj>& child : Children)
    if (child->UpdateLayer == 0) child->Update();
}

void TAppObj::UpdateTheObject() {
  // OnUpdate or a component may remove this object from its parent, yet the steps after it still
  // use its members. Children come after the object's own steps and so see its new state.
  KeepAlive keep(this);
  OnUpdateStart();
  UpdateType();
  UpdateComponents();
  UpdateOwn();
  OnUpdate();
  UpdateChildren();
  OnUpdateEnd();
}

// Leaves out objects updated from Draw, which would otherwise be updated twice a frame. Update2 is
// the entry for those and has no such test.
void TAppObj::Update() {
  if (isEnabled && !isUpdatedWithDraw) UpdateTheObject();
}

void TAppObj::Update2() {
  if (isEnabled) UpdateTheObject();
}

// ---- Finders

Ref<TGameObject> TAppObj::FindGameObjectId(int id) {
  for (const Ref<TAppObj>& child : Children) {
    Ref<TGameObject> g = Cast<TGameObject>(child);
    // A child that is not a game object is passed over with its whole subtree, unlike in
    // FindObjectId, which descends into all children. The object the search starts from is not
    // tested itself.
    if (!g) continue;
    if (g->Id == id) return g;
    if (Ref<TGameObject> found = g->FindGameObjectId(id)) return found;
  }
  return nullptr;
}

Ref<TGameObject> TAppObj::FindGameObject(StringView name) {
  for (const Ref<TAppObj>& child : Children) {
    Ref<TGameObject> g = Cast<TGameObject>(child);
    if (!g) continue;
    if (g->Name == name) return g;
    if (Ref<TGameObject> found = g->FindGameObject(name)) return found;
  }
  return nullptr;
}

Ref<TAppObj> TAppObj::FindObjectId(int id) {
  for (const Ref<TAppObj>& child : Children) {
    if (child->Id == id) return child;
    if (Ref<TAppObj> found = child->FindObjectId(id)) return found;
  }
  return nullptr;
}

Ref<TAppObj> TAppObj::FindObject(StringView name) {
  for (const Ref<TAppObj>& child : Children) {
    if (child->Name == name) return child;
    if (Ref<TAppObj> found = child->FindObject(name)) return found;
  }
  return nullptr;
}

void TAppObj::FindAllObjects(TList<TAppObj>& list) {
  for (const Ref<TAppObj>& child : Children) {
    list.AddLast(child);
    child->FindAllObjects(list);
  }
}

Ref<TList<TAppObj>> TAppObj::FindAllObjects2() {
  auto list = New<TList<TAppObj>>();
  FindAllObjects(*list);
  return list;
}

void TAppObj::FindUIObjects(TList<TAppObj>& list) {
  // Widgets live in the presentation layer; the class is found by name once it is registered.
  const ClassInfo* widget = platform::FindClass(u"TUIObject");
  if (!widget) return;
  for (const Ref<TAppObj>& child : Children) {
    if (!widget->IsInstance(child.Get())) continue;
    list.AddLast(child);
    child->FindUIObjects(list);
  }
}

Ref<TList<TAppObj>> TAppObj::FindUIObjects2() {
  auto list = New<TList<TAppObj>>();
  FindUIObjects(*list);
  return list;
}

const FieldInfo* TAppObj::FindField(StringView name) { return GetClass()->FindField(name); }

String TAppObj::GetFlagsString() {
  return IntToString(isEnabled) + S(" ") + IntToString(isUpdatedWithDraw);
}

Ref<TList<TAppObj>> TAppObj::GetAllObjects() { return FindAllObjects2(); }

// Returns the object itself when it has no parent, so the result is not null. The walk ends only
// if the parent chain has no cycle.
TAppObj* TAppObj::GetRoot() {
  TAppObj* obj = this;
  while (obj->Parent) obj = obj->Parent;
  return obj;
}

TAppObj* TAppObj::GetRootScreen() {
  TAppObj* root = GetRoot();
  return root->IsScreen() ? root : nullptr;
}

// Reads the order GetFlagsString writes: "1 0" means enabled and not updated with drawing. Missing
// pieces leave their flags as they are, and the flags are set directly, without the enable and
// disable hooks.
void TAppObj::SetFlagsFromString(StringView text) {
  std::vector<String> parts = SplitFlags(text);
  if (parts.size() > 0) isEnabled = ToInt(parts[0]);
  if (parts.size() > 1) isUpdatedWithDraw = ToInt(parts[1]);
}

// The screen keeps lists built from the layers, so assigning DrawLayer directly would leave them
// out of date. Outside a screen there is no list to rebuild. SetUpdateLayer works the same way.
void TAppObj::SetDrawLayer(int layer) {
  DrawLayer = layer;
  if (TAppObj* screen = GetRootScreen()) screen->BuildDrawObjectsList();
}

void TAppObj::SetUpdateLayer(int layer) {
  UpdateLayer = layer;
  if (TAppObj* screen = GetRootScreen()) screen->BuildUpdateObjectsList();
}

void TAppObj::ScaleAppObject_Children(float sx, float sy) {
  for (const Ref<TAppObj>& child : Children) child->ScaleAppObject(sx, sy);
}

// Resizes the local rectangles down the tree: with sx = 2, an x of 10 and w of 50 become 20 and
// 100. World values are not recomputed here, so run CalculateChildren afterwards to see the
// effect.
void TAppObj::ScaleAppObject(float sx, float sy) {
  if (Dim) {
    Dim->x *= sx;
    Dim->w *= sx;
    Dim->y *= sy;
    Dim->h *= sy;
  }
  ScaleAppObject_Own(sx, sy);
  ScaleAppObject_Children(sx, sy);
}

// ---- Life cycle

void TAppObj::AppEndObj() {
  KeepAlive keep(this);
  OnAppEnd();
  AppEndChildren();
}

void TAppObj::AppEndChildren() {
  for (const Ref<TAppObj>& child : Children) child->AppEndObj();
}

void TAppObj::StartChildren() {
  for (const Ref<TAppObj>& child : Children) child->Start();
}

void TAppObj::StartScript() {}

void TAppObj::Start() {
  if (isStarted) return;
  KeepAlive keep(this);
  // Set before the hooks, so a nested Start from OnStart returns at once. Children added in
  // OnStart are still started below, and those already started are skipped.
  isStarted = 1;
  OnStart();
  if (auto* g = dynamic_cast<TGameObject*>(this)) g->StartComponents();
  StartType();
  StartChildren();
  StartScript();
  OnStartEnd();
}

void TAppObj::FreeAssets() {
  for (const Ref<TAppObj>& child : Children) {
    if (!IsGameObject(child.Get())) continue;
    // FreeAsset has to bear repeated calls: a grandchild's runs from this recursion and again when
    // its own parent is freed. The object's own FreeAsset is not called here.
    child->FreeAsset();
    child->FreeAssets();
  }
}

void TAppObj::FreeChildren() {
  // Walks a copy because a child's free hooks may change the list.
  for (const Ref<TAppObj>& child : Children.ToArray()) {
    child->Free();
    child->Parent = nullptr;
  }
  Children.Clear();
}

void TAppObj::Free() {
  // Field references cleared below may be the last ones to this object. By the time OnFreeEnd
  // runs, Dim, TFR, RGB, Parent and the children are gone; work that needs them belongs in OnFree.
  // The parent's Children list is not touched, which is why RemoveChildren unlinks a child before
  // freeing it.
  KeepAlive keep(this);
  OnFree();
  FreeStandardData();
  FreeAssets();
  FreeChildren();
  OnFreeEnd();
  if (auto* g = dynamic_cast<TGameObject*>(this)) g->FreeGameObject();
  // Objects reached through fields (a screen's widgets, an object's target) are let go too, so
  // that references inside one tree, such as a field naming an ancestor, keep nothing alive.
  for (const FieldInfo* field : GetClass()->Fields()) {
    if (field->Kind() != FieldKind::Object) continue;
    if (field->IsArray()) {
      for (int i = 0, n = field->Length(this); i < n; ++i) field->SetAt(this, i, Value());
    } else {
      field->Set(this, Value());
    }
  }
  // Inert from now on: a freed object that is still reached somewhere is neither drawn nor
  // updated.
  isEnabled = 0;
}

void TAppObj::LeaveChildren() {
  for (const Ref<TAppObj>& child : Children) child->Leave();
}

void TAppObj::Leave() {
  KeepAlive keep(this);
  OnLeave();
  LeaveChildren();
  OnLeaveEnd();
}

void TAppObj::FinishLoadingChildren() {
  for (const Ref<TAppObj>& child : Children) child->FinishLoading();
}

void TAppObj::FinishLoading() {
  KeepAlive keep(this);
  OnFinishLoad();
  FinishLoadingChildren();
}

void TAppObj::PrepareChildrenFirst() {
  KeepAlive keep(this);
  OnPrepareFirst();
  for (const Ref<TAppObj>& child : Children)
    if (IsGameObject(child.Get())) child->PrepareChildrenFirst();
}

// ---- Placement and helpers

void TAppObj::CalculateLocalXY(float lx, float ly, float& outX, float& outY) {
  // Turns the local point into an angle and a distance, adds the rotation, then scales along the
  // world axes. With Rotation 90 and both scales 2, the point (10, 0) lands at x, y + 20. The
  // point (0, 0) has distance 0 and gives x, y.
  const double angle = std::atan2(static_cast<double>(ly), static_cast<double>(lx)) +
                       static_cast<double>(Rotation) * kDegToRad;
  const double dist = std::hypot(static_cast<double>(lx), static_cast<double>(ly));
  outX = static_cast<float>(x + std::cos(angle) * dist * ScaleX);
  outY = static_cast<float>(y + std::sin(angle) * dist * ScaleY);
}

void TAppObj::CalculateChildren() {
  // Must come before the loop, since each child reads this object's world values.
  Calculate();
  for (const Ref<TAppObj>& child : Children) child->CalculateChildren();
}

void TAppObj::Calculate() {
  // A freed object lacks these; its world values then stay as they were and CalculateType is not
  // called.
  if (!RGB || !Dim || !TFR) return;
  float px = 0, py = 0, pRot, pSx, pSy, pAlpha;
  if (Parent) {
    px = Parent->x;
    py = Parent->y;
    pRot = Parent->Rotation;
    pSx = Parent->ScaleX;
    pSy = Parent->ScaleY;
    pAlpha = Parent->Alpha;
  } else {
    // A root takes rotation, scale and alpha from the current drawing state, so its result depends
    // on what was set there before the call. Its position starts from 0, 0 and its colour is its
    // own.
    pRot = platform::GetRotation();
    platform::GetScale(pSx, pSy);
    pAlpha = platform::GetAlpha();
  }
  const double a = static_cast<double>(pRot) * kDegToRad;
  const double lx = Dim->x, ly = Dim->y;
  // The local offset is turned by the parent's rotation and then scaled by the parent's scale.
  // With a parent at (100, 50), rotated by 90 and scaled by 2, a Dim of (10, 0) turns into (0, 10)
  // and lands at (100, 70).
  const double rx = lx * std::cos(a) - ly * std::sin(a);
  const double ry = lx * std::sin(a) + ly * std::cos(a);
  x = static_cast<float>(px + rx * pSx);
  y = static_cast<float>(py + ry * pSy);
  ScaleX = pSx * TFR->sx;
  ScaleY = pSy * TFR->sy;
  Rotation = pRot + TFR->Rotation;
  Alpha = pAlpha * RGB->a;
  if (Parent) {
    ColorRed = MixChannel(Parent->ColorRed, RGB->r);
    ColorGreen = MixChannel(Parent->ColorGreen, RGB->g);
    ColorBlue = MixChannel(Parent->ColorBlue, RGB->b);
  } else {
    ColorRed = RGB->r;
    ColorGreen = RGB->g;
    ColorBlue = RGB->b;
  }
  CalculateType();
}

// OnSwitchEnabled runs only on a real change and still sees the old flag, while OnEnable runs on
// each call. Disable mirrors this.
void TAppObj::Enable() {
  if (!isEnabled) OnSwitchEnabled();
  isEnabled = 1;
  OnEnable();
}

void TAppObj::Disable() {
  if (isEnabled) OnSwitchDisable();
  isEnabled = 0;
  OnDisable();
}

void TAppObj::InstantiateNewPrefab(const Ref<TGameObject>& object) {
  if (!object) platform::ThrowNullObject();
  AddChild(object->InstantiateANewPrefab());
}

// Only this object's id changes; the other holder keeps its own. Id 0 means none and may repeat,
// and outside a screen nothing is checked. One match is enough, since the new id exceeds those in
// use.
void TAppObj::CheckId() {
  if (Id == 0) return;
  TAppObj* screen = GetRootScreen();
  if (!screen) return;
  TList<TAppObj> all;
  screen->FindAllObjects(all);
  for (const Ref<TAppObj>& obj : all) {
    if (obj.Get() == this || !IsGameObject(obj.Get()) || obj->Id != Id) continue;
    AppWarning(S("Duplicate Object Id '") + IntToString(Id) + S("'!"));
    // GetNewId gives 0 when it has no id to offer, and the duplicate then stays.
    if (const int id = screen->GetNewId()) Id = id;
    return;
  }
}

void TAppObj::ResizeArrWaitTime(int size) {
  // A negative size is ignored. Added slots hold 0, which CheckWaitTime takes as a timer not yet
  // begun.
  if (size < 0) return;
  ArrWaitTime.resize(static_cast<size_t>(size), 0);
}

// A repeating timer per index, whose slot is created on demand. With interval 500 and a first call
// at 1000, the slot becomes 1000 and the answer is 0; it is still 0 at 1500, and at 1501 it is 1
// with the slot moved to 1500.
int TAppObj::CheckWaitTime(int index, int interval) {
  if (index < 0) platform::ThrowArrayIndex();
  if (static_cast<size_t>(index) >= ArrWaitTime.size()) ResizeArrWaitTime(index + 1);
  int& slot = ArrWaitTime[static_cast<size_t>(index)];
  const int64_t now = ::AppTime();
  if (slot == 0) slot = static_cast<int>(now);
  if (static_cast<int64_t>(slot) + interval >= now) return 0;
  // Advances by the interval rather than to the current time, so late calls do not make the timer
  // drift. After a long gap, successive calls return 1 until the slot has caught up.
  slot = static_cast<int>(static_cast<int64_t>(slot) + interval);
  return 1;
}

// Counts descendants at any depth, not just direct children. An object is not its own child, and
// null gives 0.
int TAppObj::isChild(const TAppObj* object) {
  if (!object) return 0;
  for (const TAppObj* p = object->Parent; p; p = p->Parent)
    if (p == this) return 1;
  return 0;
}

int TAppObj::isAnyParentDisabled() {
  for (const TAppObj* p = Parent; p; p = p->Parent)
    if (!p->isEnabled) return 1;
  return 0;
}
