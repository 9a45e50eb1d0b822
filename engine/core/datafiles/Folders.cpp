/*
 * Computes the program's folder paths at start-up, creates the folders that are missing, and
 * translates file paths between their stored form and the one used on disk. InitFolders must run
 * before the path functions, since they read BaseDir, AppLanguage and the macro list it fills;
 * titles and creation switches have to be set before it. ExpandPath turns macros into folders, and
 * MakePortablePath and MakeRelativePath shorten paths for storage. ResolvePackedPath builds on
 * ExpandPath to find an archive in place of a folder.
 */
#include "engine/core/datafiles/Folders.h"

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/system/AppError.h"
#include "platform/Files.h"
#include "platform/System.h"

using platform::S;

namespace {

void ReplaceAll(String& text, StringView from, StringView to) {
  // An empty text is found at every position, so the loop would not end.
  if (from.empty()) return;
  size_t at = 0;
  while ((at = text.find(from, at)) != String::npos) {
    text.replace(at, from.size(), to);
    // Goes on behind the inserted text, so a replacement that contains the searched text is not
    // replaced again.
    at += to.size();
  }
}

String Slashed(StringView path) {
  String out(path);
  for (auto& c : out)
    if (c == u'\\') c = u'/';
  return out;
}

// Removes one slash at a time and searches again from the start, so longer runs shrink too:
// "a///b" becomes "a//b", then "a/b".
void CollapseDoubleSlashes(String& path) {
  size_t at;
  while ((at = path.find(u"//")) != String::npos) path.erase(at, 1);
}

bool IsFolder(StringView path) { return platform::FileType(path) == platform::FILETYPE_DIR; }
bool IsFile(StringView path) { return platform::FileType(path) == platform::FILETYPE_FILE; }

// Per-user folders are made private to the user (mode 0700).
void CreateUserFolderWhenMissing(StringView path) {
  if (!IsFolder(path)) platform::MakePrivateFolder(path);
}

void CreateDataFolderWhenMissing(StringView path) {
  if (!IsFolder(path)) platform::CreateDir(path);
}

size_t LastSlash(StringView path) { return path.find_last_of(u"/\\"); }

// Cuts at the last dot only: "pack.v1.zip" gives "pack.v1".
String WithoutExtension(StringView name) {
  const size_t dot = name.rfind(u'.');
  return String(dot == StringView::npos ? name : name.substr(0, dot));
}

// Each "Path" entry gives a macro, its first value the text to replace and its second the
// replacement. The new list replaces the old one as a whole; when the file is missing, the macros
// stay as they are and a warning is given.
void ReadFoldersList() {
  const String file = AppDataFolder + S("FoldersList.txt");
  if (!IsFile(file)) {
    WarningFileNotFound(file, u"");
    return;
  }
  Ref<TBlockFile> root = LoadBlockFile(file);
  std::vector<Ref<TAppPath>> macros;
  for (const auto& entry : GetChildEntries(root, u"Path"))
    macros.push_back(CreateAppPath(entry->GetString(0), entry->GetString(1)));
  AppPaths() = std::move(macros);
}

}  // namespace

QT_REGISTER_CLASS(TAppPath, Object) {
  c.Field("Variable", &TAppPath::Variable);
  c.Field("Path", &TAppPath::Path);
}

void SetFolderTitles(StringView appData, StringView screens, StringView popUps, StringView local) {
  FolderNames::SetAppDataFolderTitle(appData);
  FolderNames::SetScreensFolderTitle(screens);
  FolderNames::SetPopUpsFolderTitle(popUps);
  FolderNames::SetLocalFolderTitle(local);
}

// The slash is added without a look at the name, so pass it without one: "Data" gives "Data/".
void SetBaseFolder(StringView folderName) { BaseDir = String(folderName) + u'/'; }

void InitFolders(StringView companyName, StringView gameId, StringView language, StringView baseFolder) {
  AppCompanyName = String(companyName);
  AppGameId = String(gameId);
  AppLanguage = String(language);
  SetBaseFolder(baseFolder);

  const String roaming = GetSpecialFolder(SPECIAL_FOLDER_APPDATA);
  CompanyFolder = roaming + u'/' + AppCompanyName;
  // The company folder comes first because the folders after it lie inside it.
  CreateUserFolderWhenMissing(CompanyFolder);
  CreateUserFolderWhenMissing(CompanyFolder + S("/_UNZIP"));
  String user = CompanyFolder + u'/' + AppGameId;
  // An empty company name, for one, would leave two slashes in a row here.
  CollapseDoubleSlashes(user);
  // The user folder is ours: it is made private at every start, also when an older copy left it open.
  platform::MakePrivateFolder(user);
  SetFolderAccess(user);
  UserFolder = Slashed(user + u'/');

  AppDataFolder = BaseDir + FolderNames::AppDataTitle + u'/';
  // An empty title is handled apart, as joining it would end the path in two slashes.
  ScreensFolder = FolderNames::ScreensTitle.empty() ? BaseDir : BaseDir + FolderNames::ScreensTitle + u'/';
  PopUpsFolder = FolderNames::PopUpsTitle.empty() ? BaseDir : BaseDir + FolderNames::PopUpsTitle + u'/';
  LocalFolder = BaseDir + FolderNames::LocalTitle + u'/' + AppLanguage + u'/';

  // Needs AppDataFolder from above. The data folders are created only afterwards, so when there is
  // no data folder yet this ends in the warning.
  ReadFoldersList();

  CreateDataFolderWhenMissing(BaseDir);
  CreateDataFolderWhenMissing(AppDataFolder);
  if (AutoCreateScreensFolder) CreateDataFolderWhenMissing(ScreensFolder);
  if (AutoCreatePopUpsFolder) CreateDataFolderWhenMissing(PopUpsFolder);
  // Parents before children: the local folder, then the language's, then the three inside it.
  CreateDataFolderWhenMissing(BaseDir + FolderNames::LocalTitle);
  CreateDataFolderWhenMissing(LocalFolder);
  CreateDataFolderWhenMissing(LocalFolder + S("txt"));
  CreateDataFolderWhenMissing(LocalFolder + S("gfx"));
  CreateDataFolderWhenMissing(LocalFolder + S("data"));

  const String vendor = roaming + S("/OrlenquiApps");
  // The parent folder is made private only when it is new, the editor's own folder below at every
  // start.
  if (!IsFolder(vendor)) {
    platform::MakePrivateFolder(vendor);
    SetFolderAccess(vendor);
  }
  const String editor = vendor + S("/AppEditor/");
  platform::MakePrivateFolder(editor);
  SetFolderAccess(editor);
  EditorFolder = Slashed(editor);

  FontsFolder = AppDataFolder;
}

String GetSpecialFolder(int shellFolderId) {
  return shellFolderId == SPECIAL_FOLDER_APPDATA ? platform::UserDataRoot() : String();
}

int GrantGroupAccess(StringView, StringView) { return 0; }

// The first grant reports 0, so this returns there and the second group is not reached.
int GrantFolderAccess(StringView folder) {
  if (!GrantGroupAccess(folder, u"Users")) return 0;
  return GrantGroupAccess(folder, u"Everyone");
}

void SetFolderAccess(StringView folder) {
  if (FolderAccessOn) GrantFolderAccess(folder);
}

// With base folder "Data/" and language "English", "[BDIR]App/[LANG].txt" becomes
// "Data/App/English.txt"; the base folder brings its own slash. The listed macros run last and in
// order, so one may yield the variable of a later one, but a "[BDIR]" in its path stays as it is.
String ExpandPath(StringView path) {
  String out(path);
  ReplaceAll(out, u"[BDIR]", BaseDir);
  ReplaceAll(out, u"[LANG]", AppLanguage);
  for (const auto& macro : AppPaths())
    if (macro) ReplaceAll(out, macro->Variable, macro->Path);
  return out;
}

String ExpandPath(StringView path, StringView screenFolder) {
  String out(path);
  ReplaceAll(out, u"[BDIR]", BaseDir);
  ReplaceAll(out, u"[LANG]", AppLanguage);
  ReplaceAll(out, u"[SCR]", screenFolder);
  for (const auto& macro : AppPaths())
    if (macro) ReplaceAll(out, macro->Variable, macro->Path);
  return out;
}

// In a program folder "C:/game" with base folder "Data/", "C:\game\Data\Local\English\a.txt"
// becomes "[BDIR]Local/[LANG]/a.txt". Backslashes go first, because the folders compared with are
// written with slashes.
String MakePortablePath(StringView path) {
  String out = Slashed(path);
  ReplaceAll(out, platform::ExecutableFolder() + u'/', u"");
  // Has to come before the base folder is replaced: in "[BDIR]Local/" no slash stands before the
  // name, and the test would fail.
  if (platform::ToUpper(out).find(u"/LOCAL/") != String::npos && !AppLanguage.empty())
    ReplaceAll(out, u'/' + AppLanguage + u'/', u"/[LANG]/");
  ReplaceAll(out, BaseDir, u"[BDIR]");
  return out;
}

// The screen folder is looked for in the portable text, so one under the base folder matches only
// if it starts with "[BDIR]" itself.
String MakePortablePath(StringView path, StringView screenFolder) {
  String out = MakePortablePath(path);
  ReplaceAll(out, screenFolder, u"");
  return out;
}

String MakeRelativePath(StringView path) {
  String out(path);
  ReplaceAll(out, BaseDir, u"");
  const String exe = platform::ExecutableFolder();
  const size_t slash = exe.rfind(u'/');
  // Drops the folder that holds the executable's folder: "C:/games/" for "C:/games/app". With the
  // only slash at the start, that text would be "/" and every slash in the path would go.
  if (slash != String::npos && slash > 0) ReplaceAll(out, exe.substr(0, slash + 1), u"");
  return out;
}

String MakeRelativePath(StringView path, StringView screenFolder) {
  String out = MakeRelativePath(path);
  ReplaceAll(out, screenFolder, u"");
  return out;
}

// With base folder "Data/", no folder "Data/gfx" but a file "Data/gfx.AppData",
// "[BDIR]gfx/ship.png" gives "zip::[BDIR]gfx.AppData//ship.png". An existing file or folder comes
// first and gives "".
String ResolvePackedPath(StringView path) {
  const String expanded = ExpandPath(path);
  if (IsFile(expanded)) return String();
  const size_t slash = LastSlash(expanded);
  if (slash == String::npos) return String();
  String folder = expanded.substr(0, slash);
  while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
  if (folder.empty()) return String();
  const String fileName = expanded.substr(slash + 1);
  const size_t givenSlash = LastSlash(path);
  // The result keeps the path's own macros. When the only slash came from a macro, as in
  // "[BDIR]a.txt", the expanded folder is used.
  const String given = givenSlash == StringView::npos ? folder : String(path.substr(0, givenSlash));

  if (IsFolder(folder)) return String();
  // The search below accepts any extension, so without this test a plain "gfx.png" beside the
  // missing folder would pass for an archive.
  static const char16_t* const kBeside[] = {u".jpeg", u".jpg", u".png", u".bmp", u".ogg", u".wav",
                                           u".txt", u".BlockFile", u".AppScreen", u".AppScreenData"};
  for (const char16_t* ext : kBeside)
    if (IsFile(folder + ext)) return String();
  if (IsFile(folder + S(".AppData"))) return S("zip::") + given + S(".AppData//") + fileName;

  const size_t parentSlash = LastSlash(folder);
  const String parent = parentSlash == String::npos ? S(".") : folder.substr(0, parentSlash + 1);
  const String stem = WithoutExtension(parentSlash == String::npos ? folder : folder.substr(parentSlash + 1));
  // The first listed entry whose name matches without regard to case wins, whatever its extension.
  for (const String& entry : platform::ListDir(parent)) {
    const size_t dot = entry.rfind(u'.');
    // A name without an extension is no archive.
    if (dot == String::npos || dot + 1 == entry.size()) continue;
    if (platform::EqualsNoCase(entry.substr(0, dot), stem))
      return S("Zip::") + given + u'.' + entry.substr(dot + 1) + S("//") + fileName;
  }
  return String();
}

String ResolvedPath(StringView path) {
  String packed = ResolvePackedPath(path);
  return packed.empty() ? String(path) : packed;
}

Ref<TAppPath> CreateAppPath(StringView variable, StringView path) {
  Ref<TAppPath> macro = New<TAppPath>();
  macro->Variable = String(variable);
  macro->Path = String(path);
  return macro;
}

// Made on first use and returned by reference, so ReadFoldersList fills the same list that
// ExpandPath reads.
std::vector<Ref<TAppPath>>& AppPaths() {
  static std::vector<Ref<TAppPath>> macros;
  return macros;
}
