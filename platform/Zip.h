#pragma once
// Zip archives through minizip, read-only and without a password: one entry as a stream (the
// "zip::<archive>//<entry>" protocol), the list of entries, and extraction to a folder. Entry names
// match exactly first, then without regard to case; "\" counts as "/". Every entry is read whole
// and its CRC checked, so a damaged entry gives no data rather than wrong data.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "platform/String.h"

namespace platform {

// One entry of an archive's directory.
struct ZipEntryInfo {
  String Name;       // as stored, with "\" turned into "/"; folders end in "/"
  int64_t Size = 0;  // uncompressed bytes
  bool isDir = false;
};

// The archive's entries in stored order; false when the archive cannot be read.
bool ListZip(StringView archive, std::vector<ZipEntryInfo>& out);
// One entry's bytes; false for a missing archive or entry, a folder entry, or damaged data.
bool ReadZipEntry(StringView archive, StringView entry, std::string& out);
Ref<Stream> OpenZipEntry(StringView archive, StringView entry);
// The "zip" protocol's opener: "<archive>//<entry>"; the archive is the first part before a "//"
// that names an existing file. Null when writing is asked.
Ref<Stream> OpenZipUrl(StringView location, StreamMode mode = StreamMode::Read);
// Registers the "zip" protocol with the stream registry (it is there from the start; calling
// again changes nothing).
void RegisterZipProtocol();

// False for names that would leave the target folder: absolute ("/x", "C:x") or with a ".."
// part.
bool IsSafeZipName(StringView name);
// Extracts the entries the filter keeps (every entry without one) below the folder, making it and
// the entries' folders with dirMode. Unsafe names are refused with a warning. True when every
// kept entry was written.
bool ExtractZip(StringView archive, StringView folder,
                const std::function<bool(StringView name)>& keep = {}, unsigned dirMode = 0755);

}  // namespace platform
