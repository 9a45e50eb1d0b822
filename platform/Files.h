#pragma once
// Files as the program sees them: paths with "/" or "\" resolved without regard to letter case,
// whole-file reads (a "proto::" prefix picks a stream protocol, "zip" for an archive entry), text
// decoded by its byte-order mark, and files the player owns written through a temporary file and
// a rename so a crash never leaves half a file.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/String.h"

namespace platform {

enum FileKind : int { FILETYPE_NONE = 0, FILETYPE_FILE = 1, FILETYPE_DIR = 2 };

// "\" becomes "/"; each part of the path is matched exactly, else without regard to case.
// A path that does not exist comes back with its separators normalised only.
std::string ResolvePath(StringView path);
std::string ResolvePath(std::string_view utf8Path);

int FileType(StringView path);
int64_t FileSize(StringView path);  // -1 when missing

// Whole contents of a file or stream URL; false when it cannot be read.
bool ReadFileBytes(StringView url, std::string& out);
// Writes through "<path>.tmp-<pid>" and a rename; false (and the old file kept) on failure.
bool WriteFileAtomic(StringView path, std::string_view bytes);

// Text decoding: EF BB BF is UTF-8, FF FE UTF-16LE, FE FF UTF-16BE, anything else Latin-1.
String DecodeText(std::string_view bytes);
// The saver's encoding: Latin-1 when every character fits, else FF FE and UTF-16LE.
std::string EncodeText(StringView text);
bool LoadText(StringView url, String& out);
bool SaveText(StringView path, StringView text);

}  // namespace platform
