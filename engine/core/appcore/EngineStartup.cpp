/*
 * Brings the engine from load time to the frame loop, keeping its process list, tables, colour
 * presets and hooks in one shared StartupState. InitEngineGlobals comes first and reads the marker
 * files, InitEngineFolders then sets the folders and applies the instance limit, InitEngine runs
 * the configuration steps in list order, and RunEngine enters the loop. Later stages rely on
 * earlier ones: the console step reads a switch set by the globals, and App.ini is looked up in a
 * folder that must already be known. Higher layers join in through hooks, which have to be set
 * before the stage that calls them.
 */
#include "engine/core/appcore/EngineStartup.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "engine/core/appcore/AppAsset.h"
#include "engine/core/appcore/AppScreen.h"
#include "engine/core/appcore/Console.h"
#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenCrosser.h"
#include "engine/core/datafiles/AppLog.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/IniFile.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/objects/GameObject.h"
#include "engine/core/objects/Prefabs.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/DeltaTime.h"
#include "engine/core/system/FatalError.h"
#include "engine/core/system/GlobalAccess.h"
#include "engine/core/system/Graphics.h"
#include "engine/core/system/Mouse.h"
#include "engine/core/system/SystemUpdate.h"
#include "engine/core/utils/Helpers.h"
#include "engine/core/utils/TaggedTexts.h"
#include "engine/core/utils/TextUtils.h"
#include "engine/core/utils/TxtFile.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Zip.h"

QT_REGISTER_CLASS(TWinProc, Object) {
  c.Field("dwSize", &TWinProc::dwSize);
  c.Field("cntUsage", &TWinProc::cntUsage);
  c.Field("th32ProcessID", &TWinProc::th32ProcessID);
  c.Field("th32DefaultHeapID", &TWinProc::th32DefaultHeapID);
  c.Field("th32ModuleID", &TWinProc::th32ModuleID);
  c.Field("cntThreads", &TWinProc::cntThreads);
  c.Field("th32ParentProcessID", &TWinProc::th32ParentProcessID);
  c.Field("pcProClassBase", &TWinProc::pcProClassBase);
  c.Field("dwFlags", &TWinProc::dwFlags);
  c.Field("szExeFile", &TWinProc::szExeFile);
}

namespace {

struct StartupState {
  TList<TWinProc> processes;
  std::function<bool(std::vector<platform::ProcessEntry>&)> snapshot;
  bool globalsDone = false;
  std::array<float, 361> cosTable{};
  std::array<float, 361> sinTable{};
  std::vector<Ref<TRGB>> presets;
  TEngineStartupHooks hooks;
};

// The state is built on first use and lives until the program ends, so references handed out by
// the accessors and captured by the start-up steps stay valid.
StartupState& St() {
  static StartupState s;
  return s;
}

// A folder with that name does not count as the file.
bool Exists(StringView file) { return platform::FileType(file) == platform::FILETYPE_FILE; }

// The processes of that file name in the tree.
int CountIn(StringView name, const TList<TWinProc>& list) {
  // A match does not stop the descent, so a process and its kid with the same file name count as
  // two.
  int n = 0;
  for (const Ref<TWinProc>& p : list) {
    if (p->szExeFile == name) ++n;
    n += CountIn(name, p->kids);
  }
  return n;
}

// The copies "Instances.dat" allows: the decimal number its trimmed text starts with; 0, a text
// that is no number and a number past the integers' range (never wrapped into another) all count
// as one.
int InstanceLimit(StringView text) {
  const String trimmed = platform::Trim(text);
  size_t at = 0;
  bool negative = false;
  // A sign is consumed before the digits: "+3" gives 3, while "-5" is marked negative and ends up
  // as 1.
  if (at < trimmed.size() && (trimmed[at] == u'-' || trimmed[at] == u'+')) negative = trimmed[at++] == u'-';
  int64_t value = 0;
  for (; at < trimmed.size() && trimmed[at] >= u'0' && trimmed[at] <= u'9'; ++at) {
    // The range is checked after each digit, so the 64-bit value cannot overflow however long the
    // number is. "3 copies" gives 3 and "2147483648" gives 1.
    value = value * 10 + (trimmed[at] - u'0');
    if (value > std::numeric_limits<int>::max()) return 1;
  }
  return negative || value < 1 ? 1 : static_cast<int>(value);
}

// A process is tested before its kids, and its whole subtree is searched before its next sibling.
// The comparison is exact, including letter case.
Ref<TWinProc> FindIn(StringView name, const TList<TWinProc>& list) {
  for (const Ref<TWinProc>& p : list) {
    if (p->szExeFile == name) return p;
    if (Ref<TWinProc> kid = FindIn(name, p->kids)) return kid;
  }
  return nullptr;
}

// The engine's own classes in the order the engine names them.
void RegisterCoreClasses() {
  TWinProc::StaticClass();
  TAppScreen::StaticClass();
  TAppPopUp::StaticClass();
  TAppScreenCrosser::StaticClass();
  TAppAsset::StaticClass();
  TAppObj::StaticClass();
  TAppRequest::StaticClass();
  TAppRequest_FieldObject::StaticClass();
  TAppRequest_IntLabelPointer::StaticClass();
  TGameObject::StaticClass();
  TBlockFile::StaticClass();
  TBlockParser::StaticClass();
  TIniParam::StaticClass();
  TIniBlock::StaticClass();
  TFloatObj::StaticClass();
  TIntObj::StaticClass();
  TTxtFile::StaticClass();
  TTextTag::StaticClass();
  StringObject::StaticClass();
  TAtEndFunction::StaticClass();
  MainLoop::StaticClass();
  TAppLog::StaticClass();
  TAppRegisteredGlobal::StaticClass();
  TAppRegisteredObject::StaticClass();
  TAppRegisteredInt::StaticClass();
  TAppRegisteredFloat::StaticClass();
  GlobalAccessManager::StaticClass();
  TRegFunc::StaticClass();
  TRegVar::StaticClass();
  TRegVarFloat::StaticClass();
  TRegVarInt::StaticClass();
  TRegVarBool::StaticClass();
  TInSystemFunction::StaticClass();
  TDeltaTime::StaticClass();
  TAppPath::StaticClass();
  TGraphicsSettings::StaticClass();
  OpenedGraphics::StaticClass();
  Mouse::StaticClass();
  TLoaderFunction::StaticClass();
  Loader::StaticClass();
}

std::vector<TEngineStep> DefaultSteps() {
  // The steps capture the hooks by reference and look at them when they run, so a hook may be set
  // after this list is built. ResetEngineStartup assigns new hooks into the same object, which
  // keeps the reference good.
  TEngineStartupHooks& h = St().hooks;
  // The order carries dependencies. App.ini comes before Sounds so that MaxSoundsCount is settled
  // by then, and the display is opened before the console, whose log accepts text only once
  // graphics are open.
  return {
      {"App.ini", LoadAppIni},
      {"Settings", LoadSettings},
      {"Graphics.ini",
       [] {
         // The display hooks are installed before the display opens, so they are already in place
         // during the opening.
         InstallDisplayHooks();
         OpenGraphicsFromIni();
       }},
      {"Formats.BlockFile",
       [&h] {
         // Calling an empty std::function throws, so an unset hook is skipped; the other hook
         // steps do the same.
         if (h.LoadFormats) h.LoadFormats();
       }},
      {"Classes.txt",
       [&h] {
         if (h.LoadTextClasses) h.LoadTextClasses();
       }},
      {"Console", InitConsole},
      {"Crosser", [] { GetScreenCrosser(); }},
      {"Loader", QueueScreensForLoader},
      {"MainLoop variables", RegisterMainLoopVariables},
      {"ParticlesList.txt",
       [&h] {
         if (h.LoadParticleImages) h.LoadParticleImages();
       }},
      {"GlobalVariables.ini", LoadGlobalsAndPrefabs},
      {"Sounds",
       [&h] {
         if (h.InitSound) h.InitSound();
       }},
      {"Cursor", LoadCursorImage},
      {"TaggedTexts.txt", LoadTaggedTexts},
  };
}

}  // namespace

// ---- Processes

int TWinProc::GetProcesses() {
  StartupState& s = St();
  // Free removes the process from the list being walked, so the loop runs over a copy.
  for (const Ref<TWinProc>& p : s.processes.ToArray()) p->Free();
  s.processes.Clear();
  std::vector<platform::ProcessEntry> entries;
  bool taken = s.snapshot ? s.snapshot(entries) : platform::ListProcesses(entries);
  // A failed snapshot leaves the list empty, since the old processes are already gone.
  if (!taken) return 0;
  for (const platform::ProcessEntry& e : entries) CreateFromBank(e);
  // A process arranged before its parent is moved, kids and all, when the parent's turn comes.
  for (const Ref<TWinProc>& p : s.processes.ToArray())
    if (s.processes.Contains(p)) p->ArrangeProcess();
  return 1;
}

// Only the two ids and the file name come from the entry; the other fields keep their defaults.
Ref<TWinProc> TWinProc::CreateFromBank(const platform::ProcessEntry& entry) {
  Ref<TWinProc> p = New<TWinProc>();
  p->th32ProcessID = entry.Id;
  p->th32ParentProcessID = entry.ParentId;
  p->szExeFile = entry.ExeFile;
  St().processes.AddLast(p);
  return p;
}

void TWinProc::ArrangeProcess() {
  TList<TWinProc>& list = St().processes;
  for (const Ref<TWinProc>& p : list.ToArray()) {
    // A process that names itself as its parent is left where it is and does not become its own
    // kid.
    if (p.Get() == this || p->th32ParentProcessID != th32ProcessID) continue;
    if (!list.Remove(p)) continue;  // taken by a kid arranged meanwhile
    kids.AddLast(p);
    // The recursion ends because each deeper call follows a successful removal, so the list gets
    // shorter every time.
    p->ArrangeProcess();
  }
}

Ref<TWinProc> TWinProc::Find(StringView name, const TList<TWinProc>* list) {
  return FindIn(name, list ? *list : St().processes);
}

int TWinProc::Count(StringView name, const TList<TWinProc>* list) {
  return CountIn(name, list ? *list : St().processes);
}

// Leaving the list may drop its reference while kids is still to be cleared, so the caller must
// hold a Ref of its own, as the loops over ToArray do.
void TWinProc::Free() {
  St().processes.Remove(Ref<TWinProc>(this));
  kids.Clear();
}

TList<TWinProc>& ProcessList() { return St().processes; }

void SetProcessSnapshotFunction(std::function<bool(std::vector<platform::ProcessEntry>&)> snapshot) {
  St().snapshot = std::move(snapshot);
}

void CheckSingleInstance() {
  const int type = platform::FileType(u"Instances.dat");
  // Without the file there is no limit and no lock is taken.
  if (type == platform::FILETYPE_NONE) return;
  String text;
  // If the name belongs to a folder or the text cannot be read, the text stays empty and the limit
  // becomes one copy.
  if (type == platform::FILETYPE_FILE) platform::LoadText(u"Instances.dat", text);
  const int allowed = InstanceLimit(text);
  // Each running copy holds a place of the lock file in its player folder, so a copy counts
  // whatever name its executable has and whatever path, link or mount leads it to that folder;
  // a copy whose player files are its own (another user's, another home's) meets a file of its
  // own. The places are the system's: two copies started at once never both take the last one,
  // and a copy that is refused holds none.
  const String lock = UserFolder + u"Instances.lock";
  switch (platform::HoldLockPlace(lock, allowed)) {
    case platform::LockPlace::Held: break;
    case platform::LockPlace::Full:
      ShowAppMessage(u"One instance of program is allready running!");
      EndProcess(0);
      break;
    case platform::LockPlace::NoLock:
      // Start-up goes on after this warning: a lock that cannot be made does not keep the game
      // from running.
      AppWarning(u"The lock file '" + lock +
                 u"' could not be made or locked; other copies of the game are not counted.");
      break;
  }
}

// ---- Tables

const std::array<float, 361>& CosTable() { return St().cosTable; }
// Both tables hold zeros until InitEngineGlobals fills them. The index is the angle in degrees and
// has to be brought into 0 to 360 by the caller.
const std::array<float, 361>& SinTable() { return St().sinTable; }
const std::vector<Ref<TRGB>>& ColorPresets() { return St().presets; }
TEngineStartupHooks& EngineStartupHooks() { return St().hooks; }

// ---- The sequence

void InitEngineGlobals() {
  StartupState& s = St();
  if (s.globalsDone) return;
  // The flag is set before the work starts, so a nested call made during initialisation returns at
  // once.
  s.globalsDone = true;
  platform::RegisterZipProtocol();
  RoutePlatformWarnings();
  RegisterCoreClasses();
  // A layer has to set this hook before InitEngineGlobals runs; later calls return early and would
  // not reach it.
  if (s.hooks.RegisterClasses) s.hooks.RegisterClasses();
  isConsoleOn = Exists(u"console.txt") ? 1 : 0;

  TWinProc::GetProcesses();

  // 360 is included, which is why the tables have 361 entries. For k = 90 the angle is pi / 2 and
  // the sine is 1; the cosine is a tiny rounding remainder and not exactly 0.
  for (int k = 0; k <= 360; ++k) {
    double rad = k * std::numbers::pi / 180.0;
    s.cosTable[k] = static_cast<float>(std::cos(rad));
    s.sinTable[k] = static_cast<float>(std::sin(rad));
  }
  // The block-file scramble key is a constant of the block-file code (BlockScrambleKey).
  MainLoop::isSuspendInsensitive = Exists(u"AppSuspendInsensitive.txt") ? 1 : 0;
  CreateConsoleCommands();
  isNoSounds = Exists(u"NoSounds.txt") ? 1 : 0;

  // The row order is a contract with the kColor constants, which are used as indices into the
  // presets: row 7 has to stay orange for kColorOrange.
  static const int kPresets[10][3] = {{255, 255, 255}, {255, 0, 0},   {0, 255, 0},    {0, 0, 255}, {255, 255, 0},
                                      {255, 0, 255},   {0, 255, 255}, {255, 155, 55}, {0, 0, 0},   {0, 0, 0}};
  s.presets.clear();
  for (const auto& rgb : kPresets) {
    Ref<TRGB> c = New<TRGB>();
    c->SetData(rgb[0], rgb[1], rgb[2], 1, 1, 0);
    s.presets.push_back(c);
  }
  EngineDeltaTime()->SetFPS(60);
}

void InitEngineFolders(StringView company, StringView gameId, StringView language, StringView baseFolder) {
  InitFolders(company, gameId, language, baseFolder);
  // The guard holds the player folder itself, which is known from here on; no file in it has
  // been read yet.
  CheckSingleInstance();
}

void SetAppTitle(StringView folder) {
  String file;
  if (!folder.empty()) {
    // The folder is joined as it stands, so it has to end with its separator: "data/" gives
    // "data/AppName.txt".
    file = String(folder) + u"AppName.txt";
  } else {
    file = LocalFolder + u"txt/AppName.txt";
    if (!Exists(file)) {
      AppTitle = u"App Engine Application";
      platform::SetWindowTitle(AppTitle);
      return;
    }
  }
  String text;
  // A file that cannot be read leaves both the stored title and the window as they were. An empty
  // file is read successfully and gives an empty title.
  if (!platform::LoadText(file, text)) return;
  AppTitle = platform::Trim(text);
  platform::SetWindowTitle(AppTitle);
}

void LoadAppIni() {
  String path = AppDataFolder + u"App.ini";
  if (!Exists(path)) {
    WarningFileNotFound(path, u"");
    return;
  }
  for (const Ref<TIniBlock>& block : LoadIniFile(path)) {
    for (const Ref<TIniParam>& param : block->params) {
      // Ids match in any letter case and with surrounding blanks. Block names are not looked at,
      // so a setting counts in any block, the last occurrence wins, and unknown ids are ignored.
      String id = platform::ToUpper(platform::Trim(param->id));
      if (id == u"AUTOCREATESCREENSFOLDER") AutoCreateScreensFolder = param->GetBool();
      else if (id == u"AUTOCREATEPOPUPSFOLDER") AutoCreatePopUpsFolder = param->GetBool();
      else if (id == u"AUTOSAVESCREENSTEXTFILES") AutoSaveScreensTextFiles = param->GetBool();
      else if (id == u"MAXSOUNDSCOUNT") MaxSoundsCount = param->GetInt();
    }
  }
}

std::vector<TEngineStep>& InitEngineSteps() {
  // The list is built once and returned by reference, so changes made by a caller affect what
  // InitEngine runs.
  static std::vector<TEngineStep> steps = DefaultSteps();
  return steps;
}

void InitEngine() {
  // A step must not add or remove entries in this list, since that would invalidate the running
  // loop.
  for (const TEngineStep& step : InitEngineSteps()) step.Run();
}

void RunEngine() { MainLoop::Start(); }

void DoNothing() {}

void ResetEngineStartup() {
  StartupState& s = St();
  for (const Ref<TWinProc>& p : s.processes.ToArray()) p->Free();
  s.processes.Clear();
  s.snapshot = nullptr;
  s.globalsDone = false;
  s.presets.clear();
  s.hooks = TEngineStartupHooks();
  // Default steps are put back because callers may have wrapped or replaced the functions.
  InitEngineSteps() = DefaultSteps();
  isConsoleOn = 0;
  // This also empties the command list, so the next InitEngineGlobals does not add a second set of
  // commands.
  Console::ResetState();
  isNoSounds = 0;
  MaxSoundsCount = 100;
  AppTitle = u"App Engine Application";
}
