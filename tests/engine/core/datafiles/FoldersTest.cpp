/*
 * These tests build a data folder inside a temporary working directory with InitFolders, then
 * check the folder variables it fills, the macros that shorten paths, and the archives that stand
 * in for missing folders. The folder variables and the path list are shared by the whole program,
 * so each test calls InitFolders before reading them, after the fixture has put titles, switches
 * and list back. Relative names such as "DataFolder/App" resolve only because the fixture makes
 * the temporary folder the current one.
 */
#include <gtest/gtest.h>

#include "DataFolderFixture.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"

using platform::FromUtf8;
using platform::ToUtf8;
namespace fs = std::filesystem;

namespace datafilestest {

TEST_F(DataFolderTest, InitFoldersLaysOutTheFolders) {
  ClearRecentReports();
  InitFolders(u"", u"QuillmereTapestry", u"en", u"DataFolder");
  EXPECT_EQ(BaseDir, u"DataFolder/");
  EXPECT_EQ(AppDataFolder, u"DataFolder/App/");
  EXPECT_EQ(ScreensFolder, u"DataFolder/Screens/");
  EXPECT_EQ(PopUpsFolder, u"DataFolder/PopUps/");
  EXPECT_EQ(LocalFolder, u"DataFolder/Local/en/");
  EXPECT_EQ(FontsFolder, AppDataFolder);
  // Without a company title this is the per-user root plus a slash. With a title the path ends
  // without one, as CompanyTitlesAndSwitches shows, so joining a name to it depends on the case.
  EXPECT_EQ(ToUtf8(CompanyFolder), Roam("/"));
  EXPECT_EQ(ToUtf8(UserFolder), Roam("/QuillmereTapestry/"));
  EXPECT_EQ(ToUtf8(EditorFolder), Roam("/OrlenquiApps/AppEditor/"));
  EXPECT_EQ(AppLanguage, u"en");
  EXPECT_EQ(AppGameId, u"QuillmereTapestry");

  for (const char* made : {"DataFolder/App", "DataFolder/Screens", "DataFolder/PopUps", "DataFolder/Local/en/txt",
                           "DataFolder/Local/en/gfx", "DataFolder/Local/en/data"})
    EXPECT_TRUE(fs::is_directory(made)) << made;
  EXPECT_TRUE(fs::is_directory(roam / "_UNZIP"));
  // The per-user and editor folders are the user's alone.
  EXPECT_EQ(ModeOf(roam / "QuillmereTapestry"), 0700u);
  EXPECT_EQ(ModeOf(roam / "OrlenquiApps"), 0700u);
  EXPECT_EQ(ModeOf(roam / "OrlenquiApps" / "AppEditor"), 0700u);

  // A fresh folder has no FoldersList.txt, so InitFolders reports that once and still finishes the
  // layout. The fatal assertion stops the test before back() is called on an empty list.
  ASSERT_EQ(RecentReports().size(), 1u);
  EXPECT_EQ(RecentReports().back().text, u"File 'DataFolder/App/FoldersList.txt' not found! ");
}

TEST_F(DataFolderTest, BackslashesOfTheRoamingFolder) {
  // The roaming folder as another system names it (made here inside the temporary folder).
  platform::SetUserDataRoot(u"C:\\Users\\A\\AppData\\Roaming");
  InitFolders(u"", u"QuillmereTapestry", u"en", u"DataFolder");
  EXPECT_EQ(ToUtf8(UserFolder), "C:/Users/A/AppData/Roaming/QuillmereTapestry/");
  EXPECT_EQ(ToUtf8(EditorFolder), "C:/Users/A/AppData/Roaming/OrlenquiApps/AppEditor/");
  // Only the user and editor folders have their backslashes turned into slashes; this one keeps
  // the root as it was given and gains the final slash.
  EXPECT_EQ(ToUtf8(CompanyFolder), "C:\\Users\\A\\AppData\\Roaming/");
}

TEST_F(DataFolderTest, CompanyTitlesAndSwitches) {
  fs::create_directories(roam / "Orlenqui" / "QuillmereTapestry");
  // Set explicitly because the mode that create_directories leaves depends on the process umask.
  // The folder has to exist before InitFolders runs, so that the 0700 below proves an existing
  // folder is tightened too.
  fs::permissions(roam / "Orlenqui" / "QuillmereTapestry", fs::perms(0755));
  // Titles are read by InitFolders, so they are set first. An empty title makes that folder the
  // base folder itself, "Base/", with no doubled slash.
  SetFolderTitles(u"Config", u"", u"", u"Lang");
  AutoCreateScreensFolder = 0;
  InitFolders(u"Orlenqui", u"QuillmereTapestry", u"de", u"Base");
  EXPECT_EQ(ToUtf8(CompanyFolder), Roam("/Orlenqui"));
  EXPECT_EQ(ToUtf8(UserFolder), Roam("/Orlenqui/QuillmereTapestry/"));
  EXPECT_TRUE(fs::is_directory(roam / "Orlenqui" / "_UNZIP"));
  EXPECT_FALSE(fs::exists(roam / "_UNZIP"));
  // A user folder left open by an older copy is closed again.
  EXPECT_EQ(ModeOf(roam / "Orlenqui" / "QuillmereTapestry"), 0700u);
  EXPECT_EQ(AppDataFolder, u"Base/Config/");
  EXPECT_EQ(ScreensFolder, u"Base/");
  EXPECT_EQ(PopUpsFolder, u"Base/");
  EXPECT_EQ(LocalFolder, u"Base/Lang/de/");
  EXPECT_TRUE(fs::is_directory("Base/Lang/de/gfx"));

  EXPECT_EQ(GrantGroupAccess(UserFolder, u"Users"), 0);
  EXPECT_EQ(GrantFolderAccess(UserFolder), 0);
  EXPECT_EQ(GetSpecialFolder(SPECIAL_FOLDER_APPDATA), FromUtf8(roam.string()));
  EXPECT_EQ(GetSpecialFolder(5), u"");
}

TEST_F(DataFolderTest, PathMacros) {
  // Written before InitFolders, which reads the list. Only the "Path" entries are kept, so three
  // lines give two macros and "[X]" stays unknown.
  dir.Write("DataFolder/App/FoldersList.txt",
            "Path = \"[GFX]\", \"DataFolder/gfx/\"\nPath = \"<snd>\", \"[BDIR]Sounds/\"\nOther = \"[X]\", \"y\"\n");
  InitFolders(u"", u"QuillmereTapestry", u"en", u"DataFolder");
  ASSERT_EQ(AppPaths().size(), 2u);
  EXPECT_EQ(AppPaths()[0]->Variable, u"[GFX]");
  // The target is stored as written; "[BDIR]" inside it is not expanded on loading.
  EXPECT_EQ(AppPaths()[1]->Path, u"[BDIR]Sounds/");

  struct Case {
    const char16_t* path;
    const char16_t* screen;  // null: no screen
    const char16_t* expanded;
  };
  // Every occurrence of a macro is replaced, as the two "[LANG]" in one path show, and an unknown
  // macro passes through unchanged. "[SCR]" has a value only when a screen folder is passed;
  // without one it stays in the text.
  const Case cases[] = {
      {u"[BDIR]App/x.txt", nullptr, u"DataFolder/App/x.txt"},
      {u"[BDIR]Local/[LANG]/txt/[LANG].txt", nullptr, u"DataFolder/Local/en/txt/en.txt"},
      {u"[GFX]a.png", nullptr, u"DataFolder/gfx/a.png"},
      {u"[gfx]a.png", nullptr, u"[gfx]a.png"},  // macros match their case
      {u"<snd>b.ogg", nullptr, u"[BDIR]Sounds/b.ogg"},  // macros come after the built-in ones
      {u"[SCR]a.png", nullptr, u"[SCR]a.png"},
      {u"[SCR]a.png", u"DataFolder/Title/", u"DataFolder/Title/a.png"},
      {u"[X]", nullptr, u"[X]"},
  };
  for (const Case& c : cases) {
    const String got = c.screen ? ExpandPath(c.path, c.screen) : ExpandPath(c.path);
    EXPECT_EQ(ToUtf8(got), ToUtf8(c.expanded)) << ToUtf8(c.path);
  }

  const String exe = platform::ExecutableFolder();
  struct Portable {
    // A String rather than a literal, because one row is joined at run time from the folder of the
    // executable.
    String path;
    const char16_t* screen;
    const char16_t* stored;
  };
  // The way back from a real path to a stored one: the executable's folder is dropped, backslashes
  // become slashes and the base folder becomes "[BDIR]". In the last row the screen folder is
  // given in its stored form and drops out as well, leaving "a.png".
  const Portable portable[] = {
      {u"DataFolder/Local/en/gfx/a.png", nullptr, u"[BDIR]Local/[LANG]/gfx/a.png"},
      {u"DataFolder\\App\\x.txt", nullptr, u"[BDIR]App/x.txt"},
      {exe + u"/DataFolder/App/x.txt", nullptr, u"[BDIR]App/x.txt"},
      {u"DataFolder/Other/en/x.png", nullptr, u"[BDIR]Other/en/x.png"},  // no "/LOCAL/": the language stays
      {u"DataFolder/Title/a.png", u"[BDIR]Title/", u"a.png"},
  };
  for (const Portable& p : portable) {
    const String got = p.screen ? MakePortablePath(p.path, p.screen) : MakePortablePath(p.path);
    EXPECT_EQ(ToUtf8(got), ToUtf8(p.stored)) << ToUtf8(p.path);
  }
  // Here the base folder is removed without leaving "[BDIR]" behind, and the optional folder is
  // given relative to the base, "Title/".
  EXPECT_EQ(MakeRelativePath(u"DataFolder/App/x.txt"), u"App/x.txt");
  EXPECT_EQ(MakeRelativePath(u"DataFolder/Title/a.png", u"Title/"), u"a.png");

  // Reading the list again replaces it whole.
  dir.Write("DataFolder/App/FoldersList.txt", "Path = \"[ONE]\", \"1/\"\n");
  InitFolders(u"", u"QuillmereTapestry", u"en", u"DataFolder");
  ASSERT_EQ(AppPaths().size(), 1u);
  EXPECT_EQ(ExpandPath(u"[GFX]a"), u"[GFX]a");
}

TEST_F(DataFolderTest, PackedFolders) {
  InitFolders(u"", u"QuillmereTapestry", u"en", u"DataFolder");
  ASSERT_TRUE(MakeZip("DataFolder/Screens.AppData", {{"Title.AppScreen", "Data{\nType = 1\n}\n"}}));
  // The plain folders have to go, since an existing folder is never redirected, even when the file
  // asked for is not in it.
  fs::remove_all("DataFolder/Screens");
  fs::remove_all("DataFolder/PopUps");
  ASSERT_TRUE(MakeZip("DataFolder/PopUps.zip", {{"Menu.AppScreen", "Data{\nType = 2\n}\n"}}));
  dir.Write("DataFolder/gfx/a.png", "png");
  dir.Write("DataFolder/App/x.txt", "Name = 1\n");
  dir.Write("DataFolder/Levels.pak", "not an archive");
  dir.Write("DataFolder/Levels.txt", "a file named like the folder");
  // The tree was changed directly on disk after InitFolders, so anything remembered about it is
  // dropped before the lookups.
  platform::ForgetFolderCache();

  struct Case {
    const char16_t* path;
    const char16_t* packed;
  };
  // An empty result means no archive applies. Otherwise "//" parts the archive from the entry, and
  // the caller's spelling is kept: "[BDIR]" stays unexpanded and "popups" stays in small letters
  // though the archive is PopUps.zip.
  const Case cases[] = {
      {u"DataFolder/Screens/Title.AppScreen", u"zip::DataFolder/Screens.AppData//Title.AppScreen"},
      {u"[BDIR]Screens/Title.AppScreen", u"zip::[BDIR]Screens.AppData//Title.AppScreen"},
      {u"DataFolder/PopUps/Menu.AppScreen", u"Zip::DataFolder/PopUps.zip//Menu.AppScreen"},
      {u"DataFolder/popups/Menu.AppScreen", u"Zip::DataFolder/popups.zip//Menu.AppScreen"},
      // Only the folder that holds the file is looked at.
      {u"DataFolder/Screens/Title/Title.AppScreen", u""},
      // A file named like the folder keeps it from being redirected.
      {u"DataFolder/gfx/a/x.png", u""},
      {u"DataFolder/Levels/Level-1-1.ml", u""},
      {u"DataFolder/App/x.txt", u""},        // the file exists
      {u"DataFolder/App/missing.txt", u""},  // the folder exists
      {u"nofolder.txt", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(ResolvePackedPath(c.path)), ToUtf8(c.packed)) << ToUtf8(c.path);

  // Where ResolvePackedPath gives an empty string, this gives back the path it was handed, macro
  // included.
  EXPECT_EQ(ResolvedPath(u"[BDIR]App/x.txt"), u"[BDIR]App/x.txt");
  EXPECT_EQ(ResolvedPath(u"DataFolder/App/missing.txt"), u"DataFolder/App/missing.txt");

  // Block files are read through the archive that stands in for their folder.
  Ref<TBlockFile> title = LoadBlockFile(u"DataFolder/Screens/Title.AppScreen");
  EXPECT_EQ(BlockGetInt(title, u"Data::Type"), 1);
  // The name is the resolved archive path in capitals, not the path that was asked for.
  EXPECT_EQ(title->name, u"ZIP::DATAFOLDER/SCREENS.APPDATA//TITLE.APPSCREEN");
  EXPECT_EQ(BlockGetInt(LoadBlockFile(u"DataFolder/PopUps/Menu.AppScreen"), u"Data::Type"), 2);
}

}  // namespace datafilestest
