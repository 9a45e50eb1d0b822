/*
 * Runs a screen as the root of an object tree. Setup happens once and builds the tree from the
 * screen file; Prepare then loads assets, rebuilds the layer lists and readies the children. In a
 * frame, UpdateScreen first clears the UI state, the widgets record theirs during the update, and
 * the Get...UI queries read it unless the screen is locked. Pop-ups are screens too, kept on the
 * PopUps stack of the screen they cover. Widgets, music and scripts are reached through hooks that
 * may be empty, so their callers test them first.
 */
#include "engine/core/appcore/AppScreen.h"

#include <algorithm>
#include <limits>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/DeltaTime.h"
#include "platform/Files.h"
#include "platform/Input.h"

using platform::IntToString;
using platform::ToInt;

QT_REGISTER_CLASS(TAppScreen, TAppObj) {
  c.Field("FileUrl", &TAppScreen::FileUrl);
  c.Field("Assets", &TAppScreen::Assets, "TList");
  c.Field("Requests", &TAppScreen::Requests, "TList");
  c.Field("TxtFile", &TAppScreen::TxtFile);
  c.Field("TextUrl", &TAppScreen::TextUrl);
  c.Field("PopUps", &TAppScreen::PopUps, "TList");
  c.Field("Objects_Draw", &TAppScreen::Objects_Draw, "TList");
  c.Field("Objects_Update", &TAppScreen::Objects_Update, "TList");
  c.Field("AreAssetsLoadedGlobaly", &TAppScreen::AreAssetsLoadedGlobaly);
  c.Field("isLoadingOnDemand", &TAppScreen::isLoadingOnDemand);
  c.Field("isAutoFindFields", &TAppScreen::isAutoFindFields);
  c.Field("isAutoSetup", &TAppScreen::isAutoSetup);
  c.Field("isNotSuspentionAware", &TAppScreen::isNotSuspentionAware);
  c.Field("isMouseDrawed", &TAppScreen::isMouseDrawed);
  c.Field("isLocked", &TAppScreen::isLocked);
  c.Field("LockedTime", &TAppScreen::LockedTime, "Long");
  c.Field("Clicked_UIObject", &TAppScreen::Clicked_UIObject);
  c.Field("Over_UIObject", &TAppScreen::Over_UIObject);
  c.Field("Hold_UIObject", &TAppScreen::Hold_UIObject);
  c.Field("HoldEnd_UIObject", &TAppScreen::HoldEnd_UIObject);
  c.Field("OverEnd_UIObject", &TAppScreen::OverEnd_UIObject);
  c.Field("isSetupedAllready", &TAppScreen::isSetupedAllready);
}

QT_REGISTER_CLASS(TAppPopUp, TAppScreen) {
  c.Field("isScreenAtBackDrawed", &TAppPopUp::isScreenAtBackDrawed);
}

namespace {

// The widgets whose queries sound the global click and hover hooks.
bool IsButtonKind(const TAppObj* widget) {
  for (const char16_t* name : {u"TUIButton", u"TUILightButton", u"TUITextButton"}) {
    const ClassInfo* cls = platform::FindClass(name);
    // A name with no registered class gives null and is passed over.
    if (cls && cls->IsInstance(widget)) return true;
  }
  return false;
}

// Returns its own list of references in the tree's order, leaving out objects that are not game
// objects. AutoIds and AutoLayers number by this order.
std::vector<Ref<TGameObject>> GameObjectsOf(TAppObj& root) {
  std::vector<Ref<TGameObject>> out;
  const Ref<TList<TAppObj>> all = root.GetAllObjects();
  for (const Ref<TAppObj>& obj : *all) {
    if (Ref<TGameObject> g = Cast<TGameObject>(obj)) out.push_back(g);
  }
  return out;
}

// Rebuilds one layer list: every object of the tree with a layer, in ascending layer order and
// tree order within a layer.
void BuildLayerList(TAppObj& root, TList<TAppObj>& list, int TAppObj::*layer) {
  list.Clear();
  const Ref<TList<TAppObj>> all = root.GetAllObjects();
  for (const Ref<TAppObj>& obj : *all) {
    // Layer 0 keeps an object out of the list: layers 2, 0, 1 give a list of the objects with 1
    // and 2.
    if ((*obj).*layer != 0) list.AddLast(obj);
  }
  list.Sort([layer](const Ref<TAppObj>& a, const Ref<TAppObj>& b) { return (*a).*layer < (*b).*layer; });
}

// Marks a screen as the one being loaded for as long as it lives; the mark before comes back after.
class BeingLoaded {
public:
  // The outer screen and file are read before the new ones are set, so nested loads unwind in
  // reverse order.
  BeingLoaded(TAppObj* screen, StringView file) : outer_(ScreenBeingLoaded()), outerFile_(TAppObj::LoadingFile()) {
    SetScreenBeingLoaded(screen);
    TAppObj::SetLoadingFile(file);
  }
  ~BeingLoaded() {
    SetScreenBeingLoaded(outer_);
    TAppObj::SetLoadingFile(outerFile_);
  }
  // A copy would restore the outer mark a second time, possibly in the middle of a later load.
  BeingLoaded(const BeingLoaded&) = delete;
  BeingLoaded& operator=(const BeingLoaded&) = delete;

private:
  TAppObj* outer_;
  String outerFile_;
};

// The flags of the flags text, in their order.
std::vector<int TAppScreen::*> ScreenFlags() {
  // The position here is the position in the saved text, so reordering or inserting a flag changes
  // the meaning of existing screen files. A new flag belongs at the end.
  return {&TAppScreen::isEnabled,         &TAppScreen::isUpdatedWithDraw, &TAppScreen::isLoadingOnDemand,
          &TAppScreen::isAutoFindFields,  &TAppScreen::isAutoSetup,       &TAppScreen::isNotSuspentionAware};
}

}  // namespace

TScreenUIHooks& TAppScreen::UIHooks() {
  // Built on first use and shared by all screens, so the hooks can be set before any screen
  // exists.
  static TScreenUIHooks hooks;
  return hooks;
}

TScreenMusicHooks& TAppScreen::MusicHooks() {
  static TScreenMusicHooks hooks;
  return hooks;
}

void TAppScreen::PrepareMusic() {
  if (ScreenMusic && MusicHooks().Start) MusicHooks().Start(ScreenMusic);
}

TAppScreen::TAppScreen() = default;
TAppScreen::~TAppScreen() = default;

// ---- Registration and folders

void TAppScreen::Init(int id, StringView name) {
  Id = id;
  Name = String(name);
  RegisterVariables();
  MainLoop::AddScreen(RefTo(this));
}

String TAppScreen::GetUrl() { return ScreensFolder + Name + u"/"; }

// ---- Frame

void TAppScreen::UpdateLock() {
  // The comparison is strict: Lock(500) at clock 2000 stores 2500, and the first update that sees
  // 2501 or more unlocks.
  if (isLocked && LockedTime != 0 && LockedTime < AppTime()) Unlock();
}

void TAppScreen::UpdateScreen() {
  if (!isEnabled) return;
  // Holds the screen alive to the end of the method, even if a callback drops the last other
  // reference to it.
  const Ref<TAppScreen> keep = RefTo(this);
  OnUpdateStart();
  // Clears the UI state and ends a lock that has run out. It must come before the objects are
  // updated, or it would wipe what the widgets have just recorded.
  UpdateType();
  UpdateOwn();
  OnUpdate();
  for (const Ref<TAppObj>& obj : Objects_Update) obj->Update();
  UpdateChildren();
  OnUpdateEnd();
}

void TAppScreen::ResetUI() {
  Clicked_UIObject = nullptr;
  Over_UIObject = nullptr;
  Hold_UIObject = nullptr;
  HoldEnd_UIObject = nullptr;
  OverEnd_UIObject = nullptr;
}

Ref<TGameObject> TAppScreen::GetClickedUI() {
  if (isLocked) return nullptr;
  Ref<TGameObject> widget = Clicked_UIObject;
  const TScreenUIHooks& hooks = UIHooks();
  // The query itself triggers the global click hook, so each call that finds a button runs it
  // again. A screen should ask once per frame and keep the answer.
  if (widget && hooks.OnClickGlobal && IsButtonKind(widget.Get())) hooks.OnClickGlobal(widget);
  return widget;
}

Ref<TGameObject> TAppScreen::GetHoldedUI() { return isLocked ? nullptr : Hold_UIObject; }

Ref<TGameObject> TAppScreen::GetOverUI() {
  // Returning here also skips ForgetHovered, so a lock does not by itself make the hovered button
  // sound again.
  if (isLocked) return nullptr;
  Ref<TGameObject> widget = Over_UIObject;
  const TScreenUIHooks& hooks = UIHooks();
  if (!widget) {
    if (hooks.ForgetHovered) hooks.ForgetHovered();
  } else if (hooks.OnHoverGlobal && IsButtonKind(widget.Get())) {
    hooks.OnHoverGlobal(widget);
  }
  return widget;
}

Ref<TGameObject> TAppScreen::GetReleasedUI() { return isLocked ? nullptr : HoldEnd_UIObject; }

Ref<TGameObject> TAppScreen::GetLeftUI() { return isLocked ? nullptr : OverEnd_UIObject; }

String TAppScreen::GetTxt(int i) { return TxtFile ? GetTxtLine(TxtFile, i) : String(); }

std::vector<String> TAppScreen::GetTxtArray() {
  // One empty line rather than none, so a caller may read the first element even without a text
  // file.
  if (!TxtFile) return {String()};
  return TxtFile->txt;
}

void TAppScreen::DrawScreen() {
  if (!isEnabled) return;
  const Ref<TAppScreen> keep = RefTo(this);
  // The screen's own values are worked out first, then those of the children, and only then is
  // anything drawn. Objects_Draw is in ascending layer order, so a higher layer lands on top of a
  // lower one.
  Calculate();
  CalculateChildren();
  DrawSettings();
  DrawFirst();
  for (const Ref<TAppObj>& obj : Objects_Draw) obj->Draw();
  Draw();
}

void TAppScreen::Lock(int ms) {
  LockedTime = ms == 0 ? 0 : AppTime() + ms;
  isLocked = 1;
  OnLock();
}

void TAppScreen::Unlock() {
  // Both fields are cleared before OnUnlock, so a handler that calls Lock again leaves the screen
  // locked.
  LockedTime = 0;
  isLocked = 0;
  OnUnlock();
}

void TAppScreen::ClearUIObjects() {
  const TScreenUIHooks& hooks = UIHooks();
  if (!hooks.UIClear) return;
  const Ref<TList<TAppObj>> widgets = FindUIObjects2();
  for (const Ref<TAppObj>& widget : *widgets) hooks.UIClear(*widget);
}

// ---- Editing

void TAppScreen::MoveObject(const Ref<TAppObj>& object, const Ref<TAppObj>& newParent) {
  if (!object || !newParent) platform::ThrowNullObject();
  // Moving an object into itself or into one of its descendants would cut the branch off the tree
  // and close it into a loop.
  if (newParent.Get() == object.Get() || object->isChild(newParent.Get())) {
    if (UIHooks().SpecialInfo)
      UIHooks().SpecialInfo(u"Object '" + object->Name + u"' can't be moved into one of it's children!");
    return;
  }
  // Between RemoveChild and AddChild the old parent no longer holds the object, so this reference
  // keeps it alive.
  const Ref<TAppObj> keep = object;
  if (object->Parent) object->Parent->RemoveChild(object);
  newParent->AddChild(object);
}

void TAppScreen::ClearIds() {
  for (const Ref<TGameObject>& obj : GameObjectsOf(*this)) obj->Id = 0;
}

void TAppScreen::AutoIds() {
  // The count moves on only when it gives an id, and does not skip ids already in use.
  int next = 0;
  for (const Ref<TGameObject>& obj : GameObjectsOf(*this)) {
    // Existing ids stay as they are: 0, 7, 0 become 1, 7, 2.
    if (obj->Id == 0) obj->Id = ++next;
  }
}

void TAppScreen::ClearLayers() {
  for (const Ref<TGameObject>& obj : GameObjectsOf(*this)) obj->DrawLayer = 0;
  // The draw list is a snapshot of the layers and must be rebuilt after they change. Objects that
  // are not game objects keep their layer and stay in it.
  BuildDrawObjectsList();
}

void TAppScreen::AutoLayers() {
  int next = 0;
  // Overwrites layers already set. The numbers start at 1 because 0 would leave the first object
  // out of the draw list.
  for (const Ref<TGameObject>& obj : GameObjectsOf(*this)) obj->DrawLayer = ++next;
  BuildDrawObjectsList();
}

int TAppScreen::GetNewId() {
  int largest = 0;
  for (const Ref<TGameObject>& obj : GameObjectsOf(*this)) largest = std::max(largest, obj->Id);
  // Ids 3 and 8 give 9; gaps are not filled. At the largest int the addition would overflow, so
  // the answer is 0, the value AutoIds treats as having no id.
  if (largest == std::numeric_limits<int>::max()) {
    AppWarning(platform::S("No object id is left above ") + IntToString(largest) + platform::S(" in '") + FileUrl +
               platform::S("'!"));
    return 0;
  }
  return largest + 1;
}

void TAppScreen::BuildDrawObjectsList() { BuildLayerList(*this, Objects_Draw, &TAppObj::DrawLayer); }

void TAppScreen::BuildUpdateObjectsList() { BuildLayerList(*this, Objects_Update, &TAppObj::UpdateLayer); }

void TAppScreen::AddRequest(const Ref<TAppRequest>& request) { Requests.AddLast(request); }

// ---- Pop-up stack

void TAppScreen::UpdatePopUps() {
  if (PopUps.Count() == 0) return;
  // Updated as a plain object: its layer lists are not walked.
  PopUps.Last()->Update();
}

void TAppScreen::DrawPopUps() {
  for (const Ref<TAppPopUp>& popup : PopUps) popup->DrawScreen();
}

void TAppScreen::AddPopUp(const Ref<TAppPopUp>& popup) {
  // The keys are flushed when the stack changes, so a key pressed before the change is not taken
  // up by whatever is on top afterwards.
  platform::FlushKeys();
  PopUps.AddLast(popup);
}

void TAppScreen::RemovePopUp(const Ref<TAppPopUp>& popup) {
  platform::FlushKeys();
  PopUps.Remove(popup);
}

void TAppScreen::HideAllPopUps() {
  platform::FlushKeys();
  // TAppPopUp::Hide does not take the pop-up off the stack, so the stack is emptied after the
  // walk.
  for (const Ref<TAppPopUp>& popup : PopUps) popup->Hide();
  PopUps.Clear();
}

int TAppScreen::isPopUpShowed() { return PopUps.Count() > 0 ? 1 : 0; }

int TAppScreen::isAnyPopUpHidingScreen() {
  // Looks at the whole stack, not just the top: one covering pop-up further down is enough to hide
  // the screen.
  for (const Ref<TAppPopUp>& popup : PopUps)
    if (!popup->isScreenAtBackDrawed) return 1;
  return 0;
}

int TAppScreen::isPopUp(const Ref<TAppPopUp>& popup) { return PopUps.Contains(popup) ? 1 : 0; }

// ---- Set-up and preparation

void TAppScreen::Setup() {
  if (isSetupedAllready) return;
  // Set before the work starts, so a Setup call made from within one of the steps returns at once.
  isSetupedAllready = 1;
  const Ref<TAppScreen> keep = RefTo(this);
  // The order matters: the folders step sets the paths that the text and file steps read, and the
  // tree is loaded before OnSetup, which can therefore look up its objects. Children come last, so
  // those added in OnSetup are included.
  SetupFolders();
  SetupText();
  SetupFile();
  SetupScript();
  OnSetup();
  SetupChildren();
}

void TAppScreen::SetupScript() {
  if (ScreenScriptExposeHook) ScreenScriptExposeHook(Name, RefTo<Object>(this));
}

void TAppScreen::RegisterScriptsData() {
  if (!ScreenScriptExposeHook) return;
  TList<TAppObj> all;
  FindAllObjects(all);
  for (const Ref<TAppObj>& obj : all)
    if (dynamic_cast<TGameObject*>(obj.Get())) ScreenScriptExposeHook(obj->Name, obj);
  ScreenScriptExposeHook(Name, RefTo<Object>(this));
}

void TAppScreen::SetupFolders() {
  // FileUrl holds the folder only until it has been checked. A screen named Menu with the default
  // GetUrl ends with Menu/Menu.AppScreen under ScreensFolder and txt/Menu.txt under LocalFolder.
  FileUrl = GetUrl();
  if (platform::FileType(FileUrl) != platform::FILETYPE_DIR) platform::CreateDir(FileUrl);
  FileUrl = FileUrl + Name + u".AppScreen";
  TextUrl = LocalFolder + u"txt/" + Name + u".txt";
  if (AutoSaveScreensTextFiles && platform::FileType(TextUrl) != platform::FILETYPE_FILE)
    platform::SaveText(TextUrl, String());
}

void TAppScreen::SetupText() {
  if (!TextUrl.empty() && platform::FileType(TextUrl) == platform::FILETYPE_FILE) TxtFile = LoadTxtFile(TextUrl);
}

void TAppScreen::SetupFile() {
  // A screen without a file is allowed; its tree is then whatever the code adds.
  if (platform::FileType(FileUrl) == platform::FILETYPE_FILE) LoadScreen();
}

void TAppScreen::SetupNowImageAssets() {
  const TScreenUIHooks& hooks = UIHooks();
  if (hooks.LoadImagesNow) hooks.LoadImagesNow(*this);
}

void TAppScreen::SetupNow() {
  Setup();
  SetupNowImageAssets();
}

void TAppScreen::PrepareAssets() {
  // With the flag set, AddAsset has also passed the assets to the global list, and the screen
  // neither loads nor frees them itself.
  if (AreAssetsLoadedGlobaly) return;
  for (const Ref<TAppAsset>& asset : Assets) asset->Load();
}

void TAppScreen::FreeAssets() {
  if (AreAssetsLoadedGlobaly) return;
  for (const Ref<TAppAsset>& asset : Assets) asset->Free();
}

void TAppScreen::PrepareChildren() {
  for (const Ref<TAppObj>& child : Children) {
    if (Ref<TGameObject> g = Cast<TGameObject>(child)) g->Prepare();
  }
}

void TAppScreen::Prepare() {
  const Ref<TAppScreen> keep = RefTo(this);
  // OnPrepare runs with assets handled and layer lists built, and before the children are prepared
  // and calculated, so changes it makes to them are taken into account. The delta time is reset
  // last, so the time spent here does not count as one long frame.
  PrepareAssets();
  BuildDrawObjectsList();
  BuildUpdateObjectsList();
  PrepareMusic();
  PrepareChildrenFirst();
  OnPrepare();
  PrepareChildren();
  CalculateChildren();
  ResetDeltaTime();
}

void TAppScreen::ResolveRequests() {
  while (Requests.Count() > 0) {
    const Ref<TAppRequest> request = Requests.First();
    // Taken off the queue before it runs, so a request may add others; they go to the end and run
    // in this same loop. The local reference keeps it alive once unlinked.
    Requests.RemoveLink(Requests.FirstLink());
    request->Run();
  }
}

// ---- Files

void TAppScreen::SaveScreen(int scrambled) {
  if (FileUrl.empty()) FileUrl = GetUrl();
  const Ref<TBlockFile> root = CreateBlock(FileUrl);
  // Data holds the screen's own values, and the children are written beside it under the root, the
  // same layout LoadScreen reads.
  const Ref<TBlockFile> data = CreateBlock(u"Data", root);
  SaveType(data);
  SaveData(data);
  SaveChildren(root);
  SaveBlockFile(root, scrambled != 0);
}

void TAppScreen::LoadScreen() {
  const Ref<TAppScreen> keep = RefTo(this);
  // Stays in force until the method returns, so it also covers the requests resolved at the end.
  const BeingLoaded mark(this, FileUrl);
  const Ref<TBlockFile> root = LoadBlockFile(FileUrl);
  // Without a Data block the flags and music keep their current values. Data is read first because
  // its flags decide, at the end, whether fields are registered.
  if (const Ref<TBlockFile> data = root->isBlock(u"Data")) LoadData(data);
  LoadChildren(root);
  LoadCheckIds();
  RegisterScriptsData();
  FinishLoading();
  // Requests wait until the whole tree is loaded, so they can refer to objects that come later in
  // the file.
  ResolveRequests();
  if (isAutoFindFields) AutoRegisterFields();
}

void TAppScreen::AddAsset(const Ref<TAppAsset>& asset) {
  Assets.AddLast(asset);
  // The leading colons are needed: the plain name would find this member and call it without end.
  if (AreAssetsLoadedGlobaly) ::AddAsset(asset);
}

// ---- Overrides of the object tree

void TAppScreen::UpdateType() {
  ResetUI();
  UpdateLock();
}

String TAppScreen::GetFlagsString() {
  String text;
  for (int TAppScreen::*flag : ScreenFlags()) {
    if (!text.empty()) text += u' ';
    text += IntToString(this->*flag);
  }
  return text;
}

void TAppScreen::SetFlagsFromString(StringView text) {
  const std::vector<String> parts = SplitFlags(text);
  const std::vector<int TAppScreen::*> flags = ScreenFlags();
  // A shorter text leaves the remaining flags untouched and surplus parts are ignored. "0 1"
  // clears isEnabled, sets isUpdatedWithDraw and changes nothing else.
  for (size_t i = 0; i < parts.size() && i < flags.size(); ++i) this->*flags[i] = ToInt(parts[i]);
}

void TAppScreen::Calculate() {
  if (!RGB || !Dim || !TFR) return;
  // The screen is its own parent: position 0, no rotation, its own scale, full alpha, white.
  const float parentSx = TFR->sx, parentSy = TFR->sy;
  // The screen's scale counts once as the parent's and once as its own: with sx 2 and Dim->x 10, x
  // becomes 20 and ScaleX 4.
  x = Dim->x * parentSx;
  y = Dim->y * parentSy;
  ScaleX = parentSx * TFR->sx;
  ScaleY = parentSy * TFR->sy;
  Rotation = TFR->Rotation;
  Alpha = RGB->a;
  ColorRed = ColorGreen = ColorBlue = 255;
  CalculateType();
}

void TAppScreen::OnAddChild(const Ref<TAppObj>&) {
  // The lists are snapshots, so without a rebuild a new child with a layer would be missing from
  // both.
  BuildDrawObjectsList();
  BuildUpdateObjectsList();
}

void TAppScreen::StartType() {
  BuildDrawObjectsList();
  BuildUpdateObjectsList();
}

void TAppScreen::SaveType(const Ref<TBlockFile>& block) { BlockSetInt(block, u"Type", 0); }

void TAppScreen::SaveData(const Ref<TBlockFile>& block) {
  BlockSetString(block, u"Flags", GetFlagsString());
  if (ScreenMusic && MusicHooks().Save) MusicHooks().Save(block, ScreenMusic);
}

void TAppScreen::LoadData(const Ref<TBlockFile>& block) {
  if (const Ref<TBlockFile> flags = block->isBlock(u"Flags")) SetFlagsFromString(flags->GetString(0));
  // "Music" names a global music or holds a music of the screen's own.
  if (block->isBlock(u"Music") && MusicHooks().Load) ScreenMusic = MusicHooks().Load(block);
}

// ---- Pop-ups

void TAppPopUp::Init(int id, StringView name) {
  Id = id;
  Name = String(name);
  RegisterVariables();
  // Registers with the pop-ups instead of the screens, which is why the base Init is not called.
  // OnInit follows once id, name and registration are in place.
  MainLoop::AddPopUp(RefTo(this));
  OnInit();
}

String TAppPopUp::GetUrl() { return PopUpsFolder + Name + u"/"; }

void TAppPopUp::Show() {
  // Show runs the preparation each time but leaves the stack alone; OpenPopUp does the pushing.
  const Ref<TAppPopUp> keep = RefTo(this);
  Start();
  Prepare();
  OnShow();
}

void TAppPopUp::Hide() {
  const Ref<TAppPopUp> keep = RefTo(this);
  Leave();
  // Clears the clicks and hovers recorded on the screen below, so it does not act on them once the
  // pop-up is gone.
  if (const Ref<TAppScreen> current = MainLoop::CurrentScreen()) current->ResetUI();
}

void OpenPopUp(const Ref<TAppPopUp>& popup) {
  MainLoop::ShowPopUpNow(popup);
  popup->Show();
}

void ClosePopUp(const Ref<TAppPopUp>& popup) {
  // Off the stack first, so the pop-up's leave handling already runs without it there.
  MainLoop::HidePopUpNow(popup);
  popup->Hide();
}
