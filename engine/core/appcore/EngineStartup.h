#pragma once
// Bringing the engine up: the load-time initialisation (classes, tables, switches read from marker
// files, the single-instance guard), the folders and the window title, the configuration sequence
// that opens the display, and the entry into the frame loop.
#include <array>
#include <functional>
#include <vector>

#include "engine/core/utils/KeyValues.h"
#include "platform/List.h"
#include "platform/Processes.h"
#include "platform/Rtti.h"

// One running process of the system's snapshot, with the processes it started as its kids.
class TWinProc : public Object {
  QT_CLASS(TWinProc);
  int dwSize = 296;
  int cntUsage = 0;
  int th32ProcessID = 0;
  int th32DefaultHeapID = 0;
  int th32ModuleID = 0;
  int cntThreads = 0;
  int th32ParentProcessID = 0;
  int pcProClassBase = 0;
  int dwFlags = 0;
  String szExeFile;  // the executable's file name
  TList<TWinProc> kids;

  // Empties the process list, takes a snapshot and arranges it into a tree; 0 when no snapshot
  // could be taken, else 1.
  static int GetProcesses();
  // A new process from one entry of the snapshot, appended to the process list.
  static Ref<TWinProc> CreateFromBank(const platform::ProcessEntry& entry);
  // Moves every process of the list started by this one into its kids, each arranged in turn.
  void ArrangeProcess();
  // Depth-first, the first whose file name equals name exactly; Null when none.
  static Ref<TWinProc> Find(StringView name, const TList<TWinProc>* list = nullptr);
  // How many in the list and all their kids have that file name exactly.
  static int Count(StringView name, const TList<TWinProc>* list = nullptr);
  // Leaves the process list.
  void Free();
};

// The program-wide process list: after GetProcesses, the processes whose parent is not in the
// snapshot.
TList<TWinProc>& ProcessList();
// Where the snapshot comes from (platform::ListProcesses by default); tests replace it. An empty
// function restores the default.
void SetProcessSnapshotFunction(std::function<bool(std::vector<platform::ProcessEntry>&)> snapshot);

// The single-instance guard of "Instances.dat" in the working folder. The copies counted are those
// that share this copy's player folder (UserFolder), by a lock file in it; InitEngineFolders runs
// it once the folders are set.
void CheckSingleInstance();

// Switches read from marker files of the working folder at load time.
inline int isConsoleOn = 0;  // "console.txt"
inline int isNoSounds = 0;   // "NoSounds.txt"
// "App.ini": the size of the pool of sound channels.
inline int MaxSoundsCount = 100;
// The window title, set by SetAppTitle.
inline String AppTitle = u"App Engine Application";

// Cosine and sine of the whole degrees 0 to 360.
const std::array<float, 361>& CosTable();
const std::array<float, 361>& SinTable();
// White, red, green, blue, yellow, magenta, cyan, orange, black, black; red colours error infos.
inline constexpr int kColorWhite = 0, kColorRed = 1, kColorGreen = 2, kColorBlue = 3, kColorYellow = 4,
                     kColorMagenta = 5, kColorCyan = 6, kColorOrange = 7, kColorBlack = 8;
const std::vector<Ref<TRGB>>& ColorPresets();

// What the layers above the core do during start-up; each sets its own, and an empty function does
// nothing.
struct TEngineStartupHooks {
  std::function<void()> RegisterClasses;  // their classes, after the core's own
  std::function<void()> LoadFormats;      // "Formats.BlockFile": the colour tags of texts
  std::function<void()> LoadTextClasses;  // "Classes.txt": the text styles
  std::function<void()> InitSound;        // the sound manager, its lists and its channel pool
  std::function<void()> LoadParticleImages;  // "ParticlesList.txt": the particle image table
};
TEngineStartupHooks& EngineStartupHooks();

// The engine's load-time initialisation; a second call does nothing.
void InitEngineGlobals();
// InitFolders with the same arguments, then the single-instance guard on the player folder.
void InitEngineFolders(StringView company, StringView gameId, StringView language, StringView baseFolder);
// The title from folder + "AppName.txt", or with an empty folder from the language folder's
// "txt/AppName.txt", trimmed. Without the language folder's file the title is "App Engine
// Application"; a named folder without the file keeps the title as it was.
void SetAppTitle(StringView folder);
// "App.ini" of the application data folder; a missing file is warned about and the defaults stay.
void LoadAppIni();

// One named step of InitEngine; tests wrap the functions to see the order.
struct TEngineStep {
  const char* Name;
  std::function<void()> Run;
};
// The configuration sequence, in its order.
std::vector<TEngineStep>& InitEngineSteps();
void InitEngine();
// MainLoop::Start; never returns.
[[noreturn]] void RunEngine();
void DoNothing();

// Forgets that the load-time initialisation ran, the process list and the switches (tests).
void ResetEngineStartup();
