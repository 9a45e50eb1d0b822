/*
 * Writes prefab lists and game-object files into a temporary folder, loads them and checks what
 * the prefab tree gives back. AppDataFolder points to that folder during a test, and LoadPrefabs
 * looks there for Prefabs.BlockFile, whose entries name the object files by Url. The tree and the
 * prototype list are global, so the fixture empties both before and after each test. The last test
 * leaves prefabs aside and covers the order and naming of prototypes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ObjectsTestSupport.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Prefabs.h"
#include "support/TempDir.h"

using namespace platform;
using namespace objtest;

namespace {

// A game class whose after-create step renames it, to show the prototype keeps its class name.
class TRenamingProto : public TGameObject {
  QT_CLASS(TRenamingProto);
  int GetType() override { return 1048; }
  void OnCreate() override { Name = u"Renamed"; }
};

QT_REGISTER_CLASS(TRenamingProto, TGameObject) {}

class PrefabsTest : public ::testing::Test {
protected:
  void SetUp() override {
    savedAppData = AppDataFolder;
    AppDataFolder = FromUtf8(dir.Path().string()) + u'/';
    PrefabTree().clear();
    ClearPrototypes();
    ClearRecentReports();
    Log().clear();
  }
  void TearDown() override {
    PrefabTree().clear();
    ClearPrototypes();
    AppDataFolder = savedAppData;
  }
  // A game-object file of a TFielded named name.
  std::string Object(const std::string& file, const std::string& name) {
    // The object gets id 1 and Count 3, values that a screen's own block can later override. The
    // path of the written file is returned for use as a prefab's Url.
    return dir.Write(file, "Type = 0, \"TFielded\"\nBase = \"" + name + "\", 1\nFields{\nCount = 3\n}\n");
  }
  testsupport::TempDir dir;
  String savedAppData;
};

std::vector<std::string> Names(const std::vector<Ref<TGameObjectPrefab>>& list) {
  std::vector<std::string> names;
  for (const Ref<TGameObjectPrefab>& p : list) names.push_back(ToUtf8(p->GetName()));
  return names;
}

}  // namespace

TEST_F(PrefabsTest, FoldersAreNumberedTopLevelFirstEachFollowedByItsSubFolders) {
  const std::string p0 = Object("objs/P0.GameObject", "Top");
  const std::string p1 = Object("objs/P1.GameObject", "InB");
  const std::string p2 = Object("objs/P2.GameObject", "InC");
  // Belongs holds a folder number counted on the finished tree, not the position in the file. C is
  // the third folder written but sits in A and becomes number 2, which moves B to 3. So Belongs =
  // 3 puts InB in B, Belongs = 2 puts InC in C, and 0 means the top level.
  dir.Write("Prefabs.BlockFile",
            "Folder{\nName = \"A\"\nBelongs = 0\n}\nFolder{\nName = \"B\"\nBelongs = 0\n}\n"
            "Folder{\nName = \"C\"\nBelongs = 1\n}\n"
            "Prefab{\nUrl = \"" + p1 + "\"\nBelongs = 3\n}\n"
            "Prefab{\nUrl = \"" + p2 + "\"\nBelongs = 2\n}\n"
            "Prefab{\nUrl = \"" + p0 + "\"\nBelongs = 0\n}\n");
  LoadPrefabs();

  std::vector<std::string> folders;
  std::vector<int> numbers;
  for (const Ref<TPrefabFolder>& f : GetAllPrefabFolders()) {
    folders.push_back(ToUtf8(f->GetName()));
    numbers.push_back(f->Index);
  }
  EXPECT_EQ(folders, (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ToUtf8(GetPrefabFolderByIndex(2)->GetName()), "C");
  // Numbers start at 1, so 0 and a number past the last folder give null.
  EXPECT_TRUE(GetPrefabFolderByIndex(4).IsNull());
  EXPECT_TRUE(GetPrefabFolderByIndex(0).IsNull());
  EXPECT_EQ(GetPrefabFolderByIndex(2)->Belongs, GetPrefabFolderByIndex(1).Get());

  // Top is written last but listed first: top-level prefabs come before those in folders, which
  // follow by folder number.
  EXPECT_EQ(Names(GetAllPrefabObjects()), (std::vector<std::string>{"Top", "InC", "InB"}));
  Ref<TGameObjectPrefab> inB = GetPrefabByName(u"inb");
  ASSERT_TRUE(inB);
  EXPECT_EQ(inB->Belongs, GetPrefabFolderByIndex(3).Get());
  EXPECT_EQ(GetPrefabFolderByIndex(1)->HaveSubObject(GetPrefabByName(u"InC")), 1);
  EXPECT_EQ(GetPrefabFolderByIndex(1)->HaveSubObject(inB), 0);
  // Urls are compared without case and with outer blanks cut off.
  EXPECT_EQ(GetPrefabByUrl(u"  " + ToUpper(FromUtf8(p1)) + u" "), inB);
  EXPECT_EQ(GetPrefabByObject(inB->Obj), inB);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(PrefabsTest, AMissingListIsWrittenEmptyAndGivesAnEmptyTree) {
  LoadPrefabs();
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Prefabs.BlockFile"));
  EXPECT_TRUE(PrefabTree().empty());
  EXPECT_TRUE(GetAllPrefabFolders().empty());
}

TEST_F(PrefabsTest, InstancesAreDistinctCopiesFlaggedNotSaved) {
  const std::string url = Object("objs/Hero.GameObject", "Hero");
  dir.Write("Prefabs.BlockFile", "Prefab{\nUrl = \"" + url + "\"\nBelongs = 0\n}\n");
  LoadPrefabs();
  Ref<TGameObjectPrefab> prefab = GetPrefab(u"HERO");
  ASSERT_TRUE(prefab);
  Ref<TGameObject> a = InstantiatePrefab(u"hero");
  Ref<TGameObject> b = InstantiatePrefab(u"Hero");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_NE(a, prefab->Obj);
  for (const Ref<TGameObject>& g : {a, b}) {
    // An instance made by code is flagged not saved and points back to its prefab; the prefab's
    // own object keeps the flag at 0.
    EXPECT_EQ(g->isNotSaved, 1);
    EXPECT_EQ(g->IsPrefab.Get(), prefab.Get());
  }
  EXPECT_EQ(prefab->Obj->isNotSaved, 0);
  // The name asked for is not trimmed.
  EXPECT_TRUE(InstantiatePrefab(u" Hero").IsNull());
  EXPECT_TRUE(HasReport("Prefab ' Hero' not found!"));
}

TEST_F(PrefabsTest, APrefabWithoutObjectIsWarnedSkippedAndGivesNull) {
  const std::string url = Object("objs/Hero.GameObject", "Hero");
  dir.Write("Prefabs.BlockFile",
            "Prefab{\nUrl = \"" + dir.File("objs/Gone.GameObject") + "\"\nBelongs = 0\n}\n"
            "Prefab{\nUrl = \"" + url + "\"\nBelongs = 7\n}\n");
  LoadPrefabs();
  EXPECT_TRUE(HasReport("Couldn't load game object '" + dir.File("objs/Gone.GameObject") + "'!"));
  EXPECT_TRUE(HasReportContaining("belongs to folder 7"));
  // The one naming no folder went to the top level; the lookups step over the empty one.
  ASSERT_EQ(PrefabTree().size(), 2u);
  // Folder 7 does not exist, so the prefab is warned about and kept at the top level instead of
  // being lost.
  EXPECT_EQ(PrefabTree()[1]->Belongs, nullptr);
  EXPECT_TRUE(GetPrefabByName(u"Hero"));
  EXPECT_TRUE(GetPrefabByName(u"").IsNull());
  EXPECT_TRUE(GetPrefabByUrl(FromUtf8(dir.File("objs/Gone.GameObject"))).IsNull());
  // The first prefab has a null object too, yet asking for null must not find it.
  EXPECT_TRUE(GetPrefabByObject(nullptr).IsNull());
  ClearRecentReports();
  EXPECT_TRUE(PrefabTree()[0]->Instantiate().IsNull());
  EXPECT_TRUE(HasReport("Prefab '" + dir.File("objs/Gone.GameObject") + "' has no object to copy!"));
}

TEST_F(PrefabsTest, ScreenFilesPlaceInstancesGivenTheirBlocksDataAndFields) {
  const std::string url = Object("objs/Hero.GameObject", "Hero");
  dir.Write("Prefabs.BlockFile", "Prefab{\nUrl = \"" + url + "\"\nBelongs = 0\n}\n");
  LoadPrefabs();
  auto screen = New<TTestScreen>();
  // The prefab supplies a copy with Count 3, then the block's own Base and Fields are laid over
  // it: name Copy, Count 7. The second block names a prefab that is not in the tree and yields no
  // child.
  screen->LoadText("Object{\nPrefab = \"" + url + "\"\nBase = \"Copy\", 4\nFields{\nCount = 7\n}\n}\n"
                   "Object{\nPrefab = \"objs/None.GameObject\"\nBase = \"Skipped\", 5\n}\n");
  ASSERT_EQ(screen->Children.Count(), 1);
  Ref<TFielded> copy = Cast<TFielded>(screen->FindGameObject(u"Copy"));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Count, 7);
  // Unlike an instance made with InstantiatePrefab, one placed by a screen file belongs to that
  // screen and has to be saved with it.
  EXPECT_EQ(copy->isNotSaved, 0);
  EXPECT_EQ(copy->IsPrefab.Get(), GetPrefabByName(u"Hero").Get());
  // Written back in the short form that names the prefab.
  EXPECT_NE(screen->SaveText().find("Prefab = \"" + url + "\""), std::string::npos) << screen->SaveText();
}

TEST_F(PrefabsTest, FoldersAndPrefabsAddedInCode) {
  AddPrefabFolder(nullptr, u"Top");
  AddPrefabFolder(nullptr, u"");
  ASSERT_EQ(PrefabTree().size(), 1u);
  AddPrefabFolder(PrefabTree()[0], u"Sub");
  auto obj = New<TFielded>();
  obj->Name = u"Thing";
  AddPrefab(u"a/Thing.GameObject", obj);
  EXPECT_EQ(Names(GetAllPrefabObjects()), (std::vector<std::string>{"Thing"}));
  EXPECT_EQ(GetAllPrefabFolders().size(), 2u);
  Ref<TGameObjectPrefab> thing = GetPrefabByObject(obj);
  ASSERT_TRUE(thing);
  RemovePrefab(thing);
  EXPECT_TRUE(GetAllPrefabObjects().empty());
}

TEST_F(PrefabsTest, PrototypesAreSortedByTypeIdAndNamedAfterTheirClass) {
  RegisterPrototype(New<TRenamingProto>());
  RegisterPrototype(New<TUIButton>());
  RegisterPrototype(New<TAwardLike>());
  RegisterPrototype(New<TRecorder>());
  // Sorting and naming happen here. TRenamingProto's after-create step sets the name Renamed, yet
  // the class name is what remains.
  InitPrototypes();
  std::vector<std::string> names;
  for (const Ref<TGameObject>& p : Prototypes()) {
    names.push_back(ToUtf8(p->Name));
    EXPECT_EQ(p->isCreated, 1);
  }
  // Equal ids (1048) keep the order they were registered in.
  EXPECT_EQ(names, (std::vector<std::string>{"TRecorder", "TUIButton", "TRenamingProto", "TAwardLike"}));

  std::vector<Ref<TGameObject>> list{New<TAwardLike>(), New<TRecorder>(), New<TUIButton>()};
  SortByTypeId(list);
  // The comparison returns the difference of the type ids: 0 for TRecorder minus 1048 for
  // TAwardLike.
  EXPECT_EQ(CompareTypeId(list[0], list[2]), -1048);
  EXPECT_EQ(ToUtf8(list[1]->GetClass()->Name()), "TUIButton");
}
