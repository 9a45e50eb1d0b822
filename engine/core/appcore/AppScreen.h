#pragma once
// Screens and pop-ups: the roots of the object trees the frame loop runs, with their set-up,
// preparation, update and draw, the frame's UI state and its lock, the pop-up stack, assets and
// texts.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/appcore/AppAsset.h"
#include "engine/core/objects/AppObj.h"
#include "engine/core/objects/GameObject.h"
#include "engine/core/utils/TxtFile.h"
#include "platform/List.h"

class TAppPopUp;

// Start-up option "AUTOSAVESCREENSTEXTFILES": write an empty text file for a screen that has none.
inline int AutoSaveScreensTextFiles = 1;

// Exposes an object to the scripts under a name; the script layer above sets it, and until then
// screens expose nothing.
inline std::function<void(StringView name, const Ref<Object>& object)> ScreenScriptExposeHook;

// What the widgets, a layer above, do for the screens. The widget module sets these; an empty
// function does nothing.
struct TScreenUIHooks {
  // The global click and hover hooks of the buttons (the game plays its sounds there).
  std::function<void(const Ref<TGameObject>&)> OnClickGlobal;
  std::function<void(const Ref<TGameObject>&)> OnHoverGlobal;
  // Forgets the last hovered widget, so the next hover sounds again.
  std::function<void()> ForgetHovered;
  // One widget forgets its over and hold state.
  std::function<void(TAppObj&)> UIClear;
  // Every image widget of the tree loads its image at once.
  std::function<void(TAppObj&)> LoadImagesNow;
  // A red on-screen message (the frame loop's special infos).
  std::function<void(const String&)> SpecialInfo;
};

// The screen's music belongs to the sound manager, a layer above: it reads and writes the "Music"
// of the screen file's "Data" and starts the music when the screen is prepared. Empty functions
// leave a screen without music.
struct TScreenMusicHooks {
  std::function<Ref<TAppAsset>(const Ref<TBlockFile>& data)> Load;
  std::function<void(const Ref<TBlockFile>& data, const Ref<TAppAsset>& music)> Save;
  std::function<void(const Ref<TAppAsset>& music)> Start;
};

// A screen: the root of an object tree loaded from its screen file and run while it is current.
class TAppScreen : public TAppObj {
  QT_CLASS(TAppScreen);

  TAppScreen();
  ~TAppScreen() override;

  String FileUrl;
  TList<TAppAsset> Assets;
  TList<TAppRequest> Requests;
  Ref<TTxtFile> TxtFile;  // the screen's text lines; Null without a text file
  Ref<TAppAsset> ScreenMusic;  // started when the screen is prepared; Null for none
  String TextUrl;
  TList<TAppPopUp> PopUps;  // shown pop-ups, oldest first; the last is the top
  TList<TAppObj> Objects_Draw;
  TList<TAppObj> Objects_Update;
  int AreAssetsLoadedGlobaly = 1;
  int isLoadingOnDemand = 0;
  int isAutoFindFields = 0;
  int isAutoSetup = 1;
  int isNotSuspentionAware = 0;
  int isMouseDrawed = 1;
  int isLocked = 0;
  int64_t LockedTime = 0;  // application-clock ms when the lock ends; 0 = only Unlock ends it
  // The frame's UI state, written by the widgets during the update.
  Ref<TGameObject> Clicked_UIObject;
  Ref<TGameObject> Over_UIObject;
  Ref<TGameObject> Hold_UIObject;
  Ref<TGameObject> HoldEnd_UIObject;
  Ref<TGameObject> OverEnd_UIObject;
  int isSetupedAllready = 0;

  static TScreenUIHooks& UIHooks();
  static TScreenMusicHooks& MusicHooks();

  // ---- Registration and folders
  virtual void Init(int id, StringView name);
  virtual void RegisterVariables() {}
  virtual String GetUrl();

  // ---- Frame
  virtual void UpdateLock();
  virtual void UpdateScreen();
  virtual void ResetUI();
  virtual Ref<TGameObject> GetClickedUI();
  virtual Ref<TGameObject> GetHoldedUI();
  virtual Ref<TGameObject> GetOverUI();
  virtual Ref<TGameObject> GetReleasedUI();
  virtual Ref<TGameObject> GetLeftUI();
  virtual std::vector<String> GetTxtArray();
  virtual void DrawFirst() {}
  virtual void DrawScreen();
  virtual void Lock(int ms) final;
  virtual void Unlock() final;
  virtual void ClearUIObjects();

  // ---- Editing
  virtual void MoveObject(const Ref<TAppObj>& object, const Ref<TAppObj>& newParent);
  // Every game object of the tree under its name, then the screen under its own.
  virtual void RegisterScriptsData();
  virtual void ClearIds();
  virtual void ClearLayers();
  virtual void AutoIds();
  virtual void AutoLayers();

  // ---- Pop-up stack
  virtual void UpdatePopUps();
  virtual void DrawPopUps();
  virtual void AddPopUp(const Ref<TAppPopUp>& popup);
  virtual void RemovePopUp(const Ref<TAppPopUp>& popup);
  virtual void HideAllPopUps();
  virtual int isPopUpShowed();
  virtual int isAnyPopUpHidingScreen();
  virtual int isPopUp(const Ref<TAppPopUp>& popup);

  // ---- Hooks for subclasses
  virtual void OnPrepare() {}
  virtual void OnLock() {}
  virtual void OnUnlock() {}
  virtual void OnLoadAssets() {}
  // The screen's input handler; it reads the frame's UI state.
  virtual void Interface() {}
  virtual void LoadCheckIds() {}

  // ---- Set-up (once) and preparation (on every entry)
  virtual void SetupText();
  virtual void SetupFolders();
  virtual void SetupFile();
  virtual void SetupNowImageAssets();
  virtual void SetupNow();
  virtual void PrepareMusic();
  virtual void PrepareAssets();
  virtual void PrepareChildren();
  virtual void Prepare() final;
  virtual void ResolveRequests();

  // ---- Files
  virtual void SaveScreen(int scrambled);
  virtual void LoadScreen();
  virtual void AddAsset(const Ref<TAppAsset>& asset);

  // ---- Overrides of the object tree
  void UpdateType() final;
  String GetFlagsString() override;
  void Calculate() override;
  void SetFlagsFromString(StringView text) override;
  void OnAddChild(const Ref<TAppObj>& child) override;
  void OnSetup() override {}
  // The screen under its name.
  void SetupScript() override;
  void StartType() override;
  void Setup() override;
  void FreeAssets() override;
  void SaveType(const Ref<TBlockFile>& block) override;
  void SaveData(const Ref<TBlockFile>& block) override;
  void LoadData(const Ref<TBlockFile>& block) override;

  // ---- The screen side of the object tree
  bool IsScreen() const override { return true; }
  int GetNewId() override;
  void BuildDrawObjectsList() override;
  void BuildUpdateObjectsList() override;
  void AddRequest(const Ref<TAppRequest>& request) override;
  String GetTxt(int i) override;
};

// A screen shown over the current screen, on that screen's pop-up stack.
class TAppPopUp : public TAppScreen {
  QT_CLASS(TAppPopUp);
  int isScreenAtBackDrawed = 1;  // 0: the screen below is not drawn while this is shown

  virtual void OnInit() {}
  virtual void OnShow() {}
  virtual void Show();
  virtual void Hide();

  void Init(int id, StringView name) override;
  String GetUrl() override;
};

// Pushes the pop-up on the current screen and shows it.
void OpenPopUp(const Ref<TAppPopUp>& popup);
// Takes the pop-up off the current screen and hides it.
void ClosePopUp(const Ref<TAppPopUp>& popup);
