/*
 * Holds the tree of prefabs and their folders, finds prefabs in it and makes copies of their
 * objects. At start-up LoadPrefabs reads the list, puts each entry in its place and only then
 * loads the object files, since these may themselves use prefabs. Lookups flatten the tree anew on
 * each call, so they follow changes without an index to maintain. A copy keeps its prefab in
 * IsPrefab, which saving uses to write a reference in place of the whole object.
 */
#include "engine/core/objects/Prefabs.h"

#include <algorithm>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/objects/ObjectBlocks.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/GlobalAccess.h"
#include "platform/Files.h"

using platform::S;

QT_REGISTER_CLASS(TGameObjectPrefab, Object) {
  // TAppObj::Save finds the path by the registered name "Url"; under another name it would write
  // an empty path.
  c.Field("Url", &TGameObjectPrefab::Url);
  c.Field("Obj", &TGameObjectPrefab::Obj);
  c.Field("BelongsIndex", &TGameObjectPrefab::BelongsIndex);
}
QT_REGISTER_CLASS(TPrefabFolder, TGameObjectPrefab) {
  c.Field("Index", &TPrefabFolder::Index);
  c.Field("rozwiniety", &TPrefabFolder::rozwiniety);
}

namespace {

// Comparison ignores letter case and outer blanks: a stored " Door " becomes "DOOR".
String Key(StringView text) { return platform::ToUpper(platform::Trim(text)); }

}  // namespace

// ---- Prefabs

String TGameObjectPrefab::GetName() { return Obj ? Obj->Name : String(); }

void TGameObjectPrefab::LoadBasic(const Ref<TBlockFile>& block) { Load(block); }

void TGameObjectPrefab::Load(const Ref<TBlockFile>& block) {
  Url = BlockGetString(block, u"Url");
  BelongsIndex = BlockGetInt(block, u"Belongs");
}

void TGameObjectPrefab::LoadPrefab() {
  // A file that cannot be read has been warned about by the loader; the prefab stays without an
  // object and the lookups pass it over.
  Obj = LoadGameObjectFile(Url, nullptr);
}

Ref<TGameObject> TGameObjectPrefab::Instantiate() {
  if (!Obj) {
    AppError(S("Prefab '") + Url + S("' has no object to copy!"));
    return nullptr;
  }
  Ref<TGameObject> copy = Obj->Copy();
  // Marks the top object of the copy, which makes Save write the short prefab form for it.
  copy->IsPrefab = RefTo(this);
  return copy;
}

void TGameObjectPrefab::LoadAssets() {
  if (!Obj) return;
  // The image widgets live in the layer above; they are known here by their registered class.
  const platform::ClassInfo* image = platform::FindClass(u"TUIImage");
  // Without the image class registered no object can be an image widget, so there is nothing to
  // prepare.
  if (!image) return;
  // References are gathered first, so PrepareAsset runs over a fixed list and not over the tree
  // itself.
  std::vector<Ref<TAppObj>> objects{Ref<TAppObj>(Obj)};
  for (const Ref<TAppObj>& o : Obj->GetAllObjects()->ToArray()) objects.push_back(o);
  for (const Ref<TAppObj>& o : objects) {
    if (!image->IsInstance(o.Get())) continue;
    if (auto* game = dynamic_cast<TGameObject*>(o.Get())) game->PrepareAsset();
  }
}

// ---- Folders

String TPrefabFolder::GetName() { return Url; }

void TPrefabFolder::Load(const Ref<TBlockFile>& block) {
  // A folder has no path; its Url holds the name, which GetName returns.
  Url = BlockGetString(block, u"Name");
  BelongsIndex = BlockGetInt(block, u"Belongs");
}

void TPrefabFolder::AddNewFolder(StringView name) {
  Ref<TPrefabFolder> folder = New<TPrefabFolder>();
  folder->Url = String(name);
  Add(folder);
}

void TPrefabFolder::Add(const Ref<TGameObjectPrefab>& prefab) {
  Children.push_back(prefab);
  // The link is kept on both sides, and Remove undoes both.
  prefab->Belongs = this;
}

void TPrefabFolder::Remove(const Ref<TGameObjectPrefab>& prefab) {
  auto it = std::find(Children.begin(), Children.end(), prefab);
  if (it == Children.end()) return;
  Children.erase(it);
  prefab->Belongs = nullptr;
}

void TPrefabFolder::PutAllFoldersOnList(std::vector<Ref<TPrefabFolder>>& list) {
  for (const Ref<TGameObjectPrefab>& child : Children) {
    if (Ref<TPrefabFolder> folder = Cast<TPrefabFolder>(child)) {
      // A folder goes in ahead of its subfolders; the folder numbers rest on this order.
      list.push_back(folder);
      folder->PutAllFoldersOnList(list);
    }
  }
}

void TPrefabFolder::PutAllSubObjects(std::vector<Ref<TGameObjectPrefab>>& list) {
  for (const Ref<TGameObjectPrefab>& child : Children) {
    list.push_back(child);
    if (Ref<TPrefabFolder> folder = Cast<TPrefabFolder>(child)) folder->PutAllSubObjects(list);
  }
}

void TPrefabFolder::PutAllObjectsOnList(std::vector<Ref<TGameObjectPrefab>>& list) {
  for (const Ref<TGameObjectPrefab>& child : Children) {
    if (Ref<TPrefabFolder> folder = Cast<TPrefabFolder>(child))
      folder->PutAllObjectsOnList(list);
    else
      list.push_back(child);
  }
}

int TPrefabFolder::HaveSubObject(const Ref<TGameObjectPrefab>& prefab) {
  std::vector<Ref<TGameObjectPrefab>> all;
  // Entries at every depth are searched, folders included, but the folder does not count as its
  // own entry.
  PutAllSubObjects(all);
  return std::find(all.begin(), all.end(), prefab) != all.end() ? 1 : 0;
}

// ---- The tree

std::vector<Ref<TGameObjectPrefab>>& PrefabTree() {
  static std::vector<Ref<TGameObjectPrefab>> tree;
  return tree;
}

std::vector<Ref<TPrefabFolder>> GetAllPrefabFolders() {
  std::vector<Ref<TPrefabFolder>> list;
  for (const Ref<TGameObjectPrefab>& top : PrefabTree()) {
    if (Ref<TPrefabFolder> folder = Cast<TPrefabFolder>(top)) {
      list.push_back(folder);
      folder->PutAllFoldersOnList(list);
    }
  }
  // Numbers are given anew on each call, from 1 in tree order. With top folders A and B and a
  // folder C inside A, A is 1, C is 2 and B is 3.
  for (size_t i = 0; i < list.size(); ++i) list[i]->Index = static_cast<int>(i) + 1;
  return list;
}

Ref<TPrefabFolder> GetPrefabFolderByIndex(int n) {
  const std::vector<Ref<TPrefabFolder>> folders = GetAllPrefabFolders();
  // Numbers start at 1, so 0 names no folder; in the prefab list it stands for the top level.
  if (n < 1 || n > static_cast<int>(folders.size())) return nullptr;
  return folders[static_cast<size_t>(n - 1)];
}

std::vector<Ref<TGameObjectPrefab>> GetAllPrefabObjects() {
  // Top-level prefabs come before those in folders, so of two with the same name or path the
  // lookups return the top-level one.
  std::vector<Ref<TGameObjectPrefab>> list;
  for (const Ref<TGameObjectPrefab>& top : PrefabTree())
    if (!Cast<TPrefabFolder>(top)) list.push_back(top);
  for (const Ref<TGameObjectPrefab>& top : PrefabTree())
    if (Ref<TPrefabFolder> folder = Cast<TPrefabFolder>(top)) folder->PutAllObjectsOnList(list);
  return list;
}

Ref<TGameObjectPrefab> GetPrefabByName(StringView name) {
  const String wanted = platform::ToUpper(name);
  for (const Ref<TGameObjectPrefab>& p : GetAllPrefabObjects())
    if (p->Obj && Key(p->Obj->Name) == wanted) return p;
  return nullptr;
}

Ref<TGameObjectPrefab> GetPrefabByUrl(StringView url) {
  const String wanted = Key(url);
  for (const Ref<TGameObjectPrefab>& p : GetAllPrefabObjects())
    if (p->Obj && Key(p->Url) == wanted) return p;
  return nullptr;
}

Ref<TGameObjectPrefab> GetPrefabByObject(const Ref<TGameObject>& object) {
  if (!object) return nullptr;
  for (const Ref<TGameObjectPrefab>& p : GetAllPrefabObjects())
    if (p->Obj == object) return p;
  return nullptr;
}

void AddPrefabFolder(const Ref<TGameObjectPrefab>& parent, StringView name) {
  if (name.empty()) return;
  if (Ref<TPrefabFolder> folder = Cast<TPrefabFolder>(parent)) {
    folder->AddNewFolder(name);
    return;
  }
  // A parent that is Null or a plain prefab cannot hold entries, so the new folder goes to the top
  // level.
  Ref<TPrefabFolder> folder = New<TPrefabFolder>();
  folder->Url = String(name);
  PrefabTree().push_back(folder);
}

void AddPrefab(StringView url, const Ref<TGameObject>& object) {
  Ref<TGameObjectPrefab> prefab = New<TGameObjectPrefab>();
  prefab->Url = MakePortablePath(url);
  prefab->Obj = object;
  PrefabTree().push_back(prefab);
}

void RemovePrefab(const Ref<TGameObjectPrefab>& prefab) {
  auto& tree = PrefabTree();
  // Only the top level is searched; an entry inside a folder is taken out with that folder's
  // Remove.
  auto it = std::find(tree.begin(), tree.end(), prefab);
  if (it != tree.end()) tree.erase(it);
}

Ref<TGameObjectPrefab> GetPrefab(StringView name) {
  Ref<TGameObjectPrefab> prefab = GetPrefabByName(name);
  // This is the lookup for callers that need the prefab; GetPrefabByName gives Null without an
  // error.
  if (!prefab) AppError(S("Prefab '") + String(name) + S("' not found!"));
  return prefab;
}

Ref<TGameObject> InstantiatePrefab(StringView name) {
  Ref<TGameObjectPrefab> prefab = GetPrefab(name);
  if (!prefab) return nullptr;
  Ref<TGameObject> copy = prefab->Instantiate();
  // Keeps objects made while running out of saved files, as SaveChildren skips them.
  // LoadPrefabChild leaves the mark alone, so instances placed by a file are written again.
  if (copy) copy->isNotSaved = 1;
  return copy;
}

void LoadPrefabChild(TAppObj& parent, const Ref<TBlockFile>& block, StringView url) {
  Ref<TGameObjectPrefab> prefab = GetPrefabByUrl(url);
  if (!prefab) return;
  Ref<TGameObject> instance = prefab->Instantiate();
  if (!instance) return;
  // The copy starts with the prefab's values and the block then replaces those it names, all
  // before the parent receives the instance.
  instance->LoadData(block);
  instance->LoadFields(block);
  parent.AddChild(instance);
}

// ---- Start-up

namespace {

// Into the folder of that number in the tree built so far; a number naming no folder placed
// before is warned about and the entry goes to the top level.
void PlaceByBelongs(const Ref<TGameObjectPrefab>& entry, StringView path) {
  // The number counts the folders placed so far. If A and B are at the top and C is placed into A,
  // a later 2 means C, and B has become 3.
  if (Ref<TPrefabFolder> folder = GetPrefabFolderByIndex(entry->BelongsIndex)) {
    folder->Add(entry);
    return;
  }
  AppWarning(S("Prefab list '") + String(path) + S("': '") + entry->Url + S("' belongs to folder ") +
             platform::IntToString(entry->BelongsIndex) + S(", which is not listed before it; placed at the top level!"));
  PrefabTree().push_back(entry);
}

}  // namespace

void LoadPrefabs() {
  const String path = AppDataFolder + S("Prefabs.BlockFile");
  // A missing list is created empty, so the read below has a file to open and yields no entries.
  if (platform::FileType(path) != platform::FILETYPE_FILE) platform::SaveText(path, u"");
  Ref<TBlockFile> root = LoadBlockFile(path);

  std::vector<Ref<TGameObjectPrefab>> folders, prefabs;
  for (const Ref<TBlockFile>& block : GetChildBlocks(root, u"Folder")) {
    Ref<TPrefabFolder> folder = New<TPrefabFolder>();
    folder->Load(block);
    folders.push_back(folder);
  }
  for (const Ref<TBlockFile>& block : GetChildBlocks(root, u"Prefab")) {
    Ref<TGameObjectPrefab> prefab = New<TGameObjectPrefab>();
    prefab->LoadBasic(block);
    prefabs.push_back(prefab);
  }

  // Top-level entries go in first because the numbers used in the second pass count folders
  // already in the tree. Both passes take folders before prefabs.
  for (const auto* list : {&folders, &prefabs})
    for (const Ref<TGameObjectPrefab>& entry : *list)
      if (entry->BelongsIndex == 0) PrefabTree().push_back(entry);
  for (const auto* list : {&folders, &prefabs})
    for (const Ref<TGameObjectPrefab>& entry : *list)
      if (entry->BelongsIndex != 0) PlaceByBelongs(entry, path);

  // Files are read in list order, and GetPrefabByUrl passes over a prefab whose object is not
  // loaded yet, so a prefab that contains another must be listed after it.
  for (const Ref<TGameObjectPrefab>& prefab : prefabs) prefab->LoadPrefab();
}

void InitPrototypes() { SetupPrototypes(); }

void LoadGlobalsAndPrefabs() {
  LoadGlobalVariables();
  LoadPrefabs();
  InitPrototypes();
}

int CompareTypeId(const Ref<TGameObject>& a, const Ref<TGameObject>& b) { return a->GetType() - b->GetType(); }

void SortByTypeId(std::vector<Ref<TGameObject>>& list) {
  // The sort is stable, so objects of the same type keep their order.
  std::stable_sort(list.begin(), list.end(),
                   [](const Ref<TGameObject>& a, const Ref<TGameObject>& b) { return CompareTypeId(a, b) < 0; });
}
