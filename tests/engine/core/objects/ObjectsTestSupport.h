#pragma once
// Shared fixtures of the object tests: a stand-in screen, a recording game object and helpers
// to read reports.
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/objects/GameObject.h"
#include "engine/core/system/AppError.h"

namespace objtest {

// The calls a recording object saw, as "name.Hook".
std::vector<std::string>& Log();

// The root of a test tree: answers as a screen, numbers objects and keeps deferred requests.
class TTestScreen : public TAppObj {
  QT_CLASS(TTestScreen);
  int drawListBuilds = 0;
  int updateListBuilds = 0;
  std::vector<Ref<TAppRequest>> Requests;

  bool IsScreen() const override { return true; }
  int GetNewId() override;
  void BuildDrawObjectsList() override { ++drawListBuilds; }
  void BuildUpdateObjectsList() override { ++updateListBuilds; }
  void AddRequest(const Ref<TAppRequest>& request) override { Requests.push_back(request); }
  String GetTxt(int i) override { return platform::S("line ") + platform::IntToString(i); }
  void ResolveRequests();
  // Reads a screen-shaped block text: its "Object" blocks become children, then FinishLoading
  // and the deferred requests, with this screen as the screen being loaded.
  void LoadText(const std::string& text, const std::string& fileName = "test.AppScreen");
  // The object blocks of the children as block-file text.
  std::string SaveText();
};

// A game object that logs every hook and per-class step it is given.
class TRecorder : public TGameObject {
  QT_CLASS(TRecorder);
  void Note(const char* hook) const;

  void OnDraw() override { Note("OnDraw"); }
  void OnDrawEnd() override { Note("OnDrawEnd"); }
  void OnUpdate() override { Note("OnUpdate"); }
  void OnUpdateEnd() override { Note("OnUpdateEnd"); }
  void OnUpdateStart() override { Note("OnUpdateStart"); }
  void OnSetup() override { Note("OnSetup"); }
  void OnFree() override { Note("OnFree"); }
  void OnFreeEnd() override { Note("OnFreeEnd"); }
  void OnLeave() override { Note("OnLeave"); }
  void OnLeaveEnd() override { Note("OnLeaveEnd"); }
  void OnStart() override { Note("OnStart"); }
  void OnStartEnd() override { Note("OnStartEnd"); }
  void OnFinishLoad() override { Note("OnFinishLoad"); }
  void OnRemoveChild(const Ref<TAppObj>&) override { Note("OnRemoveChild"); }
  void OnAddChild(const Ref<TAppObj>&) override { Note("OnAddChild"); }
  void OnImport() override { Note("OnImport"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnPrepareFirst() override { Note("OnPrepareFirst"); }
  void OnSwitchEnabled() override { Note("OnSwitchEnabled"); }
  void OnSwitchDisable() override { Note("OnSwitchDisable"); }
  void OnAppEnd() override { Note("OnAppEnd"); }
  void OnPrepare() override { Note("OnPrepare"); }
  void OnCreate() override { Note("OnCreate"); }
  void OnRegisterFields() override { Note("OnRegisterFields"); }
  void DrawType() override { Note("DrawType"); }
  void DrawObjectBegin() override { Note("DrawObjectBegin"); }
  void DrawObjectEnd() override { Note("DrawObjectEnd"); }
  void UpdateOwn() override { Note("UpdateOwn"); }
  void UpdateType() override { Note("UpdateType"); }
  void StartType() override { Note("StartType"); }
  void FreeAsset() override { Note("FreeAsset"); }
  void PrepareAsset() override { Note("PrepareAsset"); }
  void SetupScript() override { Note("SetupScript"); }
};

// A game object with registered fields of every kind.
class TFielded : public TGameObject {
  QT_CLASS(TFielded);
  TFielded();
  int Count = 0;
  float Speed = 0;
  String Title;
  Ref<TGameObject> Target;
  std::vector<int> Steps;
  std::vector<float> Weights;
  std::vector<String> Words;
  std::vector<Ref<TGameObject>> Links;
  Ref<TRecorder> Special;  // a field declared as one game class
  int Unsaved = 0;         // a field that is not registered
  void OnRegisterFields() override;
};

// A game class with a type id above 1000, used as a prototype.
class TAwardLike : public TGameObject {
  QT_CLASS(TAwardLike);
  int GetType() override { return 1048; }
};

// A stand-in widget class: registered under a name of the factory's table.
class TUIButton : public TGameObject {
  QT_CLASS(TUIButton);
  int GetType() override { return 4; }
};

// The reports since the last ClearRecentReports, one text each.
std::vector<std::string> Reports();
bool HasReport(const std::string& text);
// Whether some report contains the piece.
bool HasReportContaining(const std::string& piece);

}  // namespace objtest
