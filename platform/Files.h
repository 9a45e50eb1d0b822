#pragma once
// Files as the program sees them: paths with "/" or "\" resolved without regard to letter case,
// whole-file reads (a "proto::" prefix picks a stream protocol, "zip" for an archive entry), text
// decoded by its byte-order mark, and files the player owns written through a temporary file and
// a rename so a crash never leaves half a file.
//
// Every function here resolves its path with ResolvePath; relative paths are taken from the
// working folder. Functions that create, delete or rename files keep the folder cache truthful.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/String.h"

namespace platform {

enum FileKind : int { FILETYPE_NONE = 0, FILETYPE_FILE = 1, FILETYPE_DIR = 2 };

// "\" becomes "/"; a path that exists as given is returned as it is, otherwise each part that does
// not exist exactly is matched without regard to case against its folder's entries (the first in
// sorted order wins when several match). The parts from the first one that matches nothing on are
// kept as given, so a path for a new file keeps its new name inside an existing folder.
std::string ResolvePath(StringView path);
std::string ResolvePath(std::string_view utf8Path);
// Drops the cached folder listings. The functions here call it whenever they change a folder;
// listings are also checked against the folder's change time, so files made by other means show.
void ForgetFolderCache();

int FileType(StringView path);      // FILETYPE_NONE, FILETYPE_FILE or FILETYPE_DIR
int64_t FileSize(StringView path);  // -1 when missing or not a file
int64_t FileTime(StringView path);  // last change in seconds since 1970, -1 when missing

// Folders. CreateDir is true when the folder exists afterwards; recursive makes missing parents
// too. Per-user folders pass mode 0700.
bool CreateDir(StringView path, bool recursive = false, unsigned mode = 0755);
// Only a folder; recursive removes what it holds first (links are removed, never followed).
bool DeleteDir(StringView path, bool recursive = false);
// Entry names of a folder (no "." or ".."), sorted without regard to case; empty when missing.
std::vector<String> ListDir(StringView path);

// Files. DeleteFile removes a file or link, never a folder. CopyFile reads any stream URL and
// writes the copy like WriteFileAtomic. RenameFile replaces an existing file at the target.
bool DeleteFile(StringView path);
bool CopyFile(StringView fromUrl, StringView toPath);
bool RenameFile(StringView fromPath, StringView toPath);

// Whole contents of a file or stream URL; false when it cannot be read.
bool ReadFileBytes(StringView url, std::string& out);
// Writes through a temporary file beside the target and a rename; false (and the old file kept,
// no temporary left) on failure. URLs with a protocol are read-only here.
bool WriteFileAtomic(StringView path, std::string_view bytes);

// The steps by which the functions above change a file on disk, in the order a write through a
// temporary file takes them; a delete and a rename are one step each.
enum class FileStep { CreateTemporary, Write, Sync, Close, Rename, SyncFolder, Delete, Move };
// Asked before every step with the file the step is for; false makes that step fail as a failing
// system call would (a folder sync that fails is ignored, as today). Tests put faults at exact
// steps of a save through it; empty, every step runs.
using FileStepHook = std::function<bool(FileStep step, const std::string& path)>;
void SetFileStepHook(FileStepHook hook);

// Places in a lock file, each held by one process at a time for as long as it runs: the system
// lets go of it when the process ends, however it ends, so nothing is left to clean up. A place is
// held on the file itself, not on a name for it, so every path, link or mount that leads to the
// file meets the same places. Held is a place taken; Full, the first `places` are held by others;
// NoLock, the file could not be made or locked (a folder that cannot be written, a file system
// without locks).
enum class LockPlace { Held, Full, NoLock };
// Takes the first free place of the first `places` (at least one, at most kLockPlacesMax) of the
// lock file at `path`, made when missing, and holds it until the process ends.
inline constexpr int kLockPlacesMax = 4096;
LockPlace HoldLockPlace(StringView path, int places);
// Lets go of every place this process holds (tests).
void LetGoOfLockPlaces();

// Text decoding: EF BB BF is UTF-8, FF FE UTF-16LE, FE FF UTF-16BE, anything else Latin-1.
// A last odd byte of UTF-16 text is no character and is dropped.
String DecodeText(std::string_view bytes);
// The saver's encoding: Latin-1 when every character fits, else FF FE and UTF-16LE. Text whose
// Latin-1 bytes would begin like a byte-order mark is saved as UTF-16LE too, so it reads back.
std::string EncodeText(StringView text);
bool LoadText(StringView url, String& out);
bool SaveText(StringView path, StringView text);

// Lines cut at every line feed; carriage returns dropped wherever they stand unless kept; a last
// line without a line feed counts unless it is empty.
std::vector<String> SplitLines(StringView text, bool keepCarriageReturns = false);
// LoadText then SplitLines; false when the file cannot be read.
bool ReadLines(StringView url, std::vector<String>& out);

}  // namespace platform
