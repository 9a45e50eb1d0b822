#pragma once
// Prefabs: game-object files listed in "Prefabs.BlockFile", loaded once at start-up into a tree of
// folders and copied whenever an object of that kind is wanted; and the start-up step that also
// sorts and initialises the prototypes of the game's own classes.
#include <vector>

#include "engine/core/objects/GameObject.h"

class TBlockFile;
class TPrefabFolder;

// One game-object file loaded once and copied on demand.
class TGameObjectPrefab : public Object {
  QT_CLASS(TGameObjectPrefab);

  String Url;                       // the game-object file; a folder's name for a folder
  Ref<TGameObject> Obj;             // Null until LoadPrefab, and when the file gave no object
  TPrefabFolder* Belongs = nullptr;  // the folder holding it (not owned); none at the top level
  int BelongsIndex = 0;             // the folder's number as read from the file; 0 for the top level

  virtual String GetName();
  virtual void LoadBasic(const Ref<TBlockFile>& block);
  virtual void Load(const Ref<TBlockFile>& block);
  virtual void LoadPrefab();
  // A copy of Obj that knows this prefab; Null, with an error line, when there is no object.
  virtual Ref<TGameObject> Instantiate();
  virtual void LoadAssets();
};

// A folder of the prefab tree; Url is its name.
class TPrefabFolder : public TGameObjectPrefab {
  QT_CLASS(TPrefabFolder);

  int Index = 0;  // the number GetAllPrefabFolders gave it last
  std::vector<Ref<TGameObjectPrefab>> Children;
  int rozwiniety = 0;  // shown expanded in an editor tree; the game does not use it

  String GetName() override;
  void Load(const Ref<TBlockFile>& block) override;  // "Name" and "Belongs"
  void LoadAssets() override {}
  virtual void AddNewFolder(StringView name);
  virtual void Add(const Ref<TGameObjectPrefab>& prefab);
  virtual void Remove(const Ref<TGameObjectPrefab>& prefab);
  // Depth first, each folder before its own sub-folders.
  virtual void PutAllFoldersOnList(std::vector<Ref<TPrefabFolder>>& list);
  virtual void PutAllSubObjects(std::vector<Ref<TGameObjectPrefab>>& list);
  // Prefabs only, no folders.
  virtual void PutAllObjectsOnList(std::vector<Ref<TGameObjectPrefab>>& list);
  virtual int HaveSubObject(const Ref<TGameObjectPrefab>& prefab);
};

// ---- The prefab tree the global-access manager holds

// The top-level folders and prefabs, in order.
std::vector<Ref<TGameObjectPrefab>>& PrefabTree();
// Every folder, each top-level one followed by its sub-folders depth first, numbered 1, 2, 3 ...
// (their Index) in that order.
std::vector<Ref<TPrefabFolder>> GetAllPrefabFolders();
Ref<TPrefabFolder> GetPrefabFolderByIndex(int n);
std::vector<Ref<TGameObjectPrefab>> GetAllPrefabObjects();
// Prefabs whose file gave no object are passed over by the three lookups.
Ref<TGameObjectPrefab> GetPrefabByName(StringView name);
Ref<TGameObjectPrefab> GetPrefabByUrl(StringView url);
Ref<TGameObjectPrefab> GetPrefabByObject(const Ref<TGameObject>& object);
void AddPrefabFolder(const Ref<TGameObjectPrefab>& parent, StringView name);
void AddPrefab(StringView url, const Ref<TGameObject>& object);
void RemovePrefab(const Ref<TGameObjectPrefab>& prefab);
// The file is only read.
inline void SavePrefabs() {}
// GetPrefabByName; a missing one is an error line.
Ref<TGameObjectPrefab> GetPrefab(StringView name);
// A new instance, flagged not saved; Null, with an error line, when there is none.
Ref<TGameObject> InstantiatePrefab(StringView name);

// An "Object" block of the "Prefab" form: a new instance of the prefab of that path, its data and
// fields read from the block (not its "Vars"), added last to parent. A path that names no prefab
// skips the block.
void LoadPrefabChild(TAppObj& parent, const Ref<TBlockFile>& block, StringView url);

// AppDataFolder + "Prefabs.BlockFile" (written empty when missing) read into the tree, then every
// prefab's object loaded in file order.
void LoadPrefabs();
// The prototypes sorted by type id, each initialised as a created object and named after its class.
void InitPrototypes();
// Start-up: "GlobalVariables.ini", the prefabs, the prototypes.
void LoadGlobalsAndPrefabs();

int CompareTypeId(const Ref<TGameObject>& a, const Ref<TGameObject>& b);
// By ascending type id, equal ids keeping their order.
void SortByTypeId(std::vector<Ref<TGameObject>>& list);
