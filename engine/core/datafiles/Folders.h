#pragma once
// The folders every file is found through, fixed once at start-up: the data folder beside the
// executable with its sub-folders, and the per-user folders. Also the path macros of
// "FoldersList.txt", and archives that stand in for a missing data folder.
#include <vector>

#include "platform/Object.h"
#include "platform/Rtti.h"
#include "platform/String.h"

// The titles of the data folder's sub-folders, set before InitFolders.
class FolderNames {
public:
  static void SetAppDataFolderTitle(StringView title) { AppDataTitle = String(title); }
  static void SetScreensFolderTitle(StringView title) { ScreensTitle = String(title); }
  static void SetPopUpsFolderTitle(StringView title) { PopUpsTitle = String(title); }
  static void SetLocalFolderTitle(StringView title) { LocalTitle = String(title); }

  static inline String AppDataTitle = u"App";
  static inline String ScreensTitle = u"Screens";  // empty: the base folder itself
  static inline String PopUpsTitle = u"PopUps";    // empty: the base folder itself
  static inline String LocalTitle = u"Local";
};

void SetFolderTitles(StringView appData, StringView screens, StringView popUps, StringView local);
void SetBaseFolder(StringView folderName);

// Folder paths, each ending in "/" (CompanyFolder excepted), set by InitFolders.
inline String BaseDir;
inline String AppDataFolder;
inline String ScreensFolder;
inline String PopUpsFolder;
inline String LocalFolder;
inline String CompanyFolder;
inline String UserFolder;
inline String EditorFolder;
inline String FontsFolder;
// The start-up values given to InitFolders.
inline String AppCompanyName;
inline String AppGameId;
inline String AppLanguage;

// Creation switches of the screens and pop-ups folders ("AUTOCREATESCREENSFOLDER",
// "AUTOCREATEPOPUPSFOLDER" of "App.ini"); on unless the game turns them off.
inline int AutoCreateScreensFolder = 1;
inline int AutoCreatePopUpsFolder = 1;
// Opening per-user folders to other users is asked for while this is on; it never is here.
inline int FolderAccessOn = 1;

// Lays out the folders: computes every path, creates what is missing and reads the path macros.
void InitFolders(StringView companyName, StringView gameId, StringView language, StringView baseFolder);

// The shell folder id of the roaming application-data folder, the one folder asked for.
inline constexpr int SPECIAL_FOLDER_APPDATA = 0x1A;
// The path of a special folder; "" for one this system has no counterpart of.
String GetSpecialFolder(int shellFolderId);

// Per-user folders stay private to their user, so no folder is ever opened to a group: these
// report 0, the truth.
int GrantGroupAccess(StringView folder, StringView group);
int GrantFolderAccess(StringView folder);
void SetFolderAccess(StringView folder);

// Macros in a path: "[BDIR]", "[LANG]", with a screen "[SCR]" (the screen's folder), then the
// macros of "FoldersList.txt". Case matters.
String ExpandPath(StringView path);
String ExpandPath(StringView path, StringView screenFolder);
// The stored form of a path: the executable's folder dropped, the language and base folder
// turned back into macros, the screen's folder dropped.
String MakePortablePath(StringView path);
String MakePortablePath(StringView path, StringView screenFolder);
String MakeRelativePath(StringView path);
String MakeRelativePath(StringView path, StringView screenFolder);
// The "zip::" URL of the archive that stands in for the file's missing folder, or "".
String ResolvePackedPath(StringView path);
// ResolvePackedPath when it finds an archive, else the path as given.
String ResolvedPath(StringView path);

// One path macro of "FoldersList.txt".
class TAppPath : public Object {
  QT_CLASS(TAppPath);
  String Variable;  // the text to replace, as written
  String Path;      // what it stands for
};

Ref<TAppPath> CreateAppPath(StringView variable, StringView path);
// The macros in file order.
std::vector<Ref<TAppPath>>& AppPaths();
