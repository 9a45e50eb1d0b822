#pragma once
// The node of every scene graph: screens, pop-ups, game objects and widgets all derive from
// TAppObj. The class fixes the order in which a tree is set up, started, updated, drawn, left,
// finished loading and freed (the final template operations); subclasses fill the per-class
// steps and the empty `On` hooks.
//
// The root of a loaded tree is a screen. The object tree reaches the screen only through the
// virtual hooks in the "Screen hooks" group below, whose neutral defaults stand for "not a
// screen"; the screen class overrides them.
#include <vector>

#include "engine/core/utils/KeyValues.h"
#include "platform/List.h"
#include "platform/Object.h"
#include "platform/Rtti.h"
#include "platform/String.h"

class TBlockFile;
class TGameObject;
class TAppRequest;

// A node of the scene graph with its local placement, computed world values, children and flags.
class TAppObj : public Object {
  QT_CLASS(TAppObj);

  TAppObj();
  ~TAppObj() override;

  int Id = 0;
  String Name;
  Ref<TDim> Dim;  // local x, y, w, h
  Ref<TTFR> TFR;  // local scale and rotation
  Ref<TRGB> RGB;  // local colour and alpha
  // World values, computed by Calculate.
  float x = 0, y = 0;
  float Rotation = 0;
  float ScaleX = 1, ScaleY = 1;
  float Alpha = 1;
  int ColorRed = 255, ColorGreen = 255, ColorBlue = 255;
  int Blend = 3;
  TList<TAppObj> Children;
  TAppObj* Parent = nullptr;  // not owning; cleared when the parent lets go or goes
  int DrawLayer = 0;
  int UpdateLayer = 0;
  Ref<Object> IsPrefab;  // the prefab the object was made from
  int isEnabled = 1;
  int isStarted = 0;
  int isUpdatedWithDraw = 0;
  int isNotSaved = 0;
  int isCreated = 0;
  std::vector<int> ArrWaitTime;
  int calcu = 0;
  String MyEIUrl;
  int isEI = 0;

  // ---- Set-up and copying
  virtual void FreeStandardData();
  virtual void CopyStandardData(TAppObj& target);
  virtual void CopyFlags(TAppObj& target);
  virtual void CopyChildren(TAppObj& target);
  virtual void AutoRegisterFields();
  virtual void SetupScript() {}
  virtual void SetupChildren();
  virtual void Setup();

  // ---- Children
  virtual void AddChildFirst(const Ref<TAppObj>& child);
  virtual void AddChild(const Ref<TAppObj>& child);
  virtual void RemoveChild(const Ref<TAppObj>& child);
  virtual void RemoveChildren(int free);

  // ---- Drawing
  virtual void DrawSettings() final;
  virtual void DrawChildrenOnList(TList<TAppObj>& list);
  virtual void DrawChildren();
  virtual void DrawType() {}
  virtual void DrawObjectBegin() {}
  virtual void DrawObjectEnd() {}
  virtual void Draw() final;

  // ---- Updating
  virtual void UpdateChildrenOnList(TList<TAppObj>& list);
  virtual void UpdateChildren();
  virtual void UpdateOwn() {}
  virtual void UpdateType() {}
  // A game object's components, updated between its own update and its type's (plain objects have none).
  virtual void UpdateComponents() {}
  virtual void UpdateTheObject();
  virtual void Update() final;
  virtual void Update2() final;

  // ---- Finders (depth-first, each child's tree before the next child)
  virtual Ref<TGameObject> FindGameObjectId(int id);
  virtual Ref<TGameObject> FindGameObject(StringView name);
  virtual Ref<TAppObj> FindObjectId(int id);
  virtual Ref<TAppObj> FindObject(StringView name);
  virtual void FindAllObjects(TList<TAppObj>& list);
  virtual Ref<TList<TAppObj>> FindAllObjects2();
  // Only widgets (class TUIObject and its subclasses) are listed and descended into.
  virtual void FindUIObjects(TList<TAppObj>& list);
  virtual Ref<TList<TAppObj>> FindUIObjects2();
  virtual const FieldInfo* FindField(StringView name);
  virtual String GetFlagsString();
  virtual Ref<TList<TAppObj>> GetAllObjects();
  virtual TAppObj* GetRoot();
  virtual int GetType() { return 0; }
  virtual void SetFlagsFromString(StringView text);
  virtual void SetDrawLayer(int layer);
  virtual void SetUpdateLayer(int layer);
  virtual void ScaleAppObject_Own(float, float) {}
  virtual void ScaleAppObject_GameObject(float, float) {}
  virtual void ScaleAppObject_Children(float sx, float sy);
  virtual void ScaleAppObject(float sx, float sy);

  // ---- Event hooks, empty here
  virtual void OnDraw() {}
  virtual void OnDrawEnd() {}
  virtual void OnUpdate() {}
  virtual void OnUpdateEnd() {}
  virtual void OnUpdateStart() {}
  virtual void OnSetup() {}
  virtual void OnFree() {}
  virtual void OnFreeEnd() {}
  virtual void OnLeave() {}
  virtual void OnLeaveEnd() {}
  virtual void OnStart() {}
  virtual void OnStartEnd() {}
  virtual void OnFinishLoad() {}
  virtual void OnRemoveChild(const Ref<TAppObj>&) {}
  virtual void OnAddChild(const Ref<TAppObj>&) {}
  virtual void OnImport() {}
  virtual void OnDisable() {}
  virtual void OnEnable() {}
  virtual void OnPrepareFirst() {}
  virtual void OnSwitchEnabled() {}
  virtual void OnSwitchDisable() {}
  virtual void OnAppEnd() {}

  // ---- Life cycle
  virtual void AppEndObj();
  virtual void AppEndChildren();
  virtual void StartType() {}
  virtual void StartChildren();
  virtual void StartScript();
  virtual void Start() final;
  virtual void FreeAssets();
  virtual void FreeAsset() {}
  virtual void FreeChildren();
  virtual void Free() final;
  virtual void LeaveChildren();
  virtual void Leave() final;
  virtual void FinishLoadingChildren();
  virtual void FinishLoading() final;
  virtual void PrepareChildrenFirst();

  // ---- Placement and helpers
  virtual void CalculateLocalXY(float lx, float ly, float& outX, float& outY);
  virtual void CalculateChildren();
  virtual void CalculateType() {}
  virtual void Calculate();
  virtual void Enable();
  virtual void Disable();
  virtual void InstantiateNewPrefab(const Ref<TGameObject>& object);
  virtual void CheckId();
  virtual void ResizeArrWaitTime(int size);
  virtual int CheckWaitTime(int index, int interval);
  virtual int isChild(const TAppObj* object);
  virtual int isAnyParentDisabled();

  // ---- Saving (into the object's block) and loading (from it)
  virtual void SaveType(const Ref<TBlockFile>& block);
  virtual void SaveComponents(const Ref<TBlockFile>&) {}
  virtual void SaveChildren(const Ref<TBlockFile>& block);
  virtual void SaveData(const Ref<TBlockFile>& block);
  virtual void SaveOwn(const Ref<TBlockFile>&) {}
  virtual void SaveTypeData(const Ref<TBlockFile>&) {}
  virtual void Save(const Ref<TBlockFile>& block);
  virtual void LoadChildren(const Ref<TBlockFile>& block);
  virtual void LoadComponents(const Ref<TBlockFile>&) {}
  virtual void LoadOwn(const Ref<TBlockFile>&) {}
  virtual void LoadTypeData(const Ref<TBlockFile>&) {}
  virtual void LoadData(const Ref<TBlockFile>& block);
  virtual void Load(const Ref<TBlockFile>& block);

  // ---- Screen hooks: the screen class overrides these; the defaults mean "not a screen".
  virtual bool IsScreen() const { return false; }
  // 1 more than the largest game-object id of the tree, at least 1; 0, after a warning, when the
  // largest is the largest int, and the caller keeps the id it has.
  virtual int GetNewId() { return 0; }
  // Rebuild the screen's draw and update layer lists.
  virtual void BuildDrawObjectsList() {}
  virtual void BuildUpdateObjectsList() {}
  // Queue a deferred request on the screen; run after the whole file is read.
  virtual void AddRequest(const Ref<TAppRequest>&) {}
  // Line i of the screen's text file; empty for anything that is not a screen.
  virtual String GetTxt(int) { return String(); }

  // The root, when it is a screen; nullptr otherwise.
  TAppObj* GetRootScreen();
  // The file the tree is being read from, for reports (set while loading).
  static const String& LoadingFile();
  static void SetLoadingFile(StringView file);
};

// A warning about the file being read (TAppObj::LoadingFile), naming it.
void ReportObjectFileProblem(StringView text);

// A flags text cut at single spaces; empty pieces count, a trailing empty one is dropped.
std::vector<String> SplitFlags(StringView text);
