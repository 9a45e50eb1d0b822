/*
 * Listing, reading and extracting each open the archive afresh through minizip, walk its directory
 * and close it when the handle goes out of scope. minizip keeps one current entry per handle, so
 * the helpers share a cursor: whoever moves it decides what CurrentEntry describes and what
 * ReadCurrent inflates. Names are decoded and given forward slashes before they are compared,
 * listed or turned into paths. An entry's bytes are gathered in memory and checked before they are
 * handed out or written to disk.
 */
#include "platform/Zip.h"

#include <algorithm>
#include <memory>
#include <unzip.h>

#include "platform/Files.h"
#include "platform/Log.h"

namespace platform {
namespace {

struct ArchiveCloser {
  void operator()(void* f) const {
    if (f) unzClose(f);
  }
};
using Archive = std::unique_ptr<void, ArchiveCloser>;

// Null for a folder or a missing path, and equally when minizip cannot open the file as a zip, so
// callers need one test for all of these.
Archive OpenArchive(StringView archive) {
  const std::string path = ResolvePath(archive);
  if (FileType(FromUtf8(path)) != FILETYPE_FILE) return nullptr;
  return Archive(unzOpen64(path.c_str()));
}

String Normalised(StringView name) {
  String n(name);
  std::replace(n.begin(), n.end(), u'\\', u'/');
  return n;
}

// Entry names carry no declared encoding we can trust; UTF-8 when they read as such, else Latin-1.
String NameText(const std::string& raw) {
  // The round trip is the test for UTF-8: bytes that do not come back the same were not valid. A
  // lone byte E9, for instance, is no UTF-8 sequence and is read as Latin-1 "é".
  String utf = FromUtf8(raw);
  if (ToUtf8(utf) == raw) return utf;
  return FromLatin1(raw);
}

bool CurrentEntry(unzFile f, unz_file_info64& info, String& name) {
  if (unzGetCurrentFileInfo64(f, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  // The first call passes no buffer and only learns the name's length; the second fills the name
  // in. The extra byte leaves room for a terminator.
  std::string raw(info.size_filename + 1, '\0');
  if (unzGetCurrentFileInfo64(f, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0, nullptr, 0) !=
      UNZ_OK)
    return false;
  raw.resize(std::min<size_t>(info.size_filename, raw.find('\0')));
  name = Normalised(NameText(raw));
  return true;
}

// Moves to the entry named name: exactly first, else the first that matches without regard to case.
bool LocateEntry(unzFile f, StringView wanted, unz_file_info64& info) {
  const String target = Normalised(wanted);
  bool haveNoCase = false;
  unz64_file_pos noCase{};
  String name;
  for (int rc = unzGoToFirstFile(f); rc == UNZ_OK; rc = unzGoToNextFile(f)) {
    if (!CurrentEntry(f, info, name)) return false;
    if (name == target) return true;
    // An exact match may still follow, so the walk goes on and only the first loose match is
    // remembered. With "A.txt" stored before "a.txt", asking for "a.txt" finds the second and
    // "A.TXT" the first.
    if (!haveNoCase && EqualsNoCase(name, target)) {
      haveNoCase = unzGetFilePos64(f, &noCase) == UNZ_OK;
    }
  }
  // The walk has run off the end and info describes the last entry seen, so both the cursor and
  // info must be set back to the remembered entry.
  return haveNoCase && unzGoToFilePos64(f, &noCase) == UNZ_OK && CurrentEntry(f, info, name);
}

// The current entry whole; false for folders, encrypted entries, and data that does not inflate,
// has another length than the directory says, or fails its CRC.
bool ReadCurrent(unzFile f, const unz_file_info64& info, std::string& out) {
  out.clear();
  if (info.flag & 1u) return false;  // archives are opened without a password
  if (unzOpenCurrentFile(f) != UNZ_OK) return false;
  const uint64_t declared = info.uncompressed_size;
  // The declared size comes from the archive itself, so it reserves 64 MiB at most; a larger entry
  // grows the string as its bytes really arrive.
  out.reserve(static_cast<size_t>(std::min<uint64_t>(declared, uint64_t{64} << 20)));
  char buf[65536];
  bool ok = true;
  for (;;) {
    int n = unzReadCurrentFile(f, buf, sizeof buf);
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    // Stops an entry that inflates beyond its declared size after at most one buffer too many.
    if (out.size() > declared) {
      ok = false;
      break;
    }
  }
  // The CRC is only checked once every declared byte was read, hence the length test.
  if (unzCloseCurrentFile(f) != UNZ_OK) ok = false;
  if (out.size() != declared) ok = false;
  if (!ok) out.clear();
  return ok;
}

bool IsFolderName(StringView name) { return !name.empty() && name.back() == u'/'; }

}  // namespace

bool ListZip(StringView archive, std::vector<ZipEntryInfo>& out) {
  out.clear();
  Archive a = OpenArchive(archive);
  if (!a) return false;
  unz_file_info64 info;
  int rc = unzGoToFirstFile(a.get());
  for (; rc == UNZ_OK; rc = unzGoToNextFile(a.get())) {
    ZipEntryInfo e;
    if (!CurrentEntry(a.get(), info, e.Name)) return false;
    e.Size = static_cast<int64_t>(info.uncompressed_size);
    e.isDir = IsFolderName(e.Name);
    out.push_back(std::move(e));
  }
  // The loop ends on any code other than UNZ_OK; only the end-of-list code means the whole
  // directory was read.
  if (rc != UNZ_END_OF_LIST_OF_FILE) {
    out.clear();
    return false;
  }
  return true;
}

bool ReadZipEntry(StringView archive, StringView entry, std::string& out) {
  out.clear();
  Archive a = OpenArchive(archive);
  if (!a) return false;
  unz_file_info64 info;
  if (!LocateEntry(a.get(), entry, info)) return false;
  String name;
  // LocateEntry keeps the name it matched to itself, so it is read again here to turn folders
  // away.
  if (!CurrentEntry(a.get(), info, name) || IsFolderName(name)) return false;
  return ReadCurrent(a.get(), info, out);
}

Ref<Stream> OpenZipEntry(StringView archive, StringView entry) {
  std::string bytes;
  if (!ReadZipEntry(archive, entry, bytes)) return nullptr;
  return Ref<Stream>(new MemoryStream(std::move(bytes)));
}

Ref<Stream> OpenZipUrl(StringView location, StreamMode mode) {
  if (mode != StreamMode::Read) return nullptr;
  const String loc = Normalised(location);
  // Each "//" is tried in turn. In "dir//pack.zip//a/b.txt" the first gives "dir", which is no
  // file, so the second is used: archive "dir//pack.zip", entry "a/b.txt".
  for (size_t sep = loc.find(u"//"); sep != String::npos; sep = loc.find(u"//", sep + 1)) {
    StringView archive = StringView(loc).substr(0, sep);
    if (archive.empty() || FileType(archive) != FILETYPE_FILE) continue;
    StringView entry = StringView(loc).substr(sep + 2);
    while (!entry.empty() && entry.front() == u'/') entry.remove_prefix(1);
    return OpenZipEntry(archive, entry);
  }
  return nullptr;
}

void RegisterZipProtocol() {
  RegisterStreamProtocol(u"zip", [](StringView location, StreamMode mode) { return OpenZipUrl(location, mode); });
}

bool IsSafeZipName(StringView name) {
  const String n = Normalised(name);
  if (n.empty() || n.front() == u'/') return false;
  if (n.size() >= 2 && n[1] == u':') return false;  // a drive letter
  size_t start = 0;
  for (;;) {
    size_t slash = n.find(u'/', start);
    StringView part = StringView(n).substr(start, slash == String::npos ? String::npos : slash - start);
    // Whole parts are compared, so "a..b" passes, while "a/../b" is refused although it would end
    // up inside.
    if (part == u"..") return false;
    if (slash == String::npos) return true;
    start = slash + 1;
  }
}

// A refused, damaged or unwritable entry makes the result false but does not stop the others, and
// what was already written stays on disk.
bool ExtractZip(StringView archive, StringView folder, const std::function<bool(StringView name)>& keep,
                unsigned dirMode) {
  Archive a = OpenArchive(archive);
  if (!a) return false;
  if (!CreateDir(folder, true, dirMode)) return false;
  String base(folder);
  if (!base.empty() && base.back() != u'/' && base.back() != u'\\') base += u'/';
  bool ok = true;
  unz_file_info64 info;
  String name;
  int rc = unzGoToFirstFile(a.get());
  for (; rc == UNZ_OK; rc = unzGoToNextFile(a.get())) {
    if (!CurrentEntry(a.get(), info, name)) return false;
    // The filter runs before the name check, so an unsafe entry it drops neither warns nor spoils
    // the result.
    if (keep && !keep(name)) continue;
    if (!IsSafeZipName(name)) {
      Warn("Zip entry '" + ToUtf8(name) + "' of '" + ToUtf8(archive) + "' would leave the folder; not extracted");
      ok = false;
      continue;
    }
    const String target = base + name;
    if (IsFolderName(name)) {
      // CreateDir stands before "&& ok" so that it still runs after an earlier entry has failed;
      // the write below follows the same order.
      ok = CreateDir(target, true, dirMode) && ok;
      continue;
    }
    // An archive need not list a folder before the files in it, or at all, so each file's folder
    // is made here.
    auto slash = target.rfind(u'/');
    if (slash != String::npos && !CreateDir(StringView(target).substr(0, slash), true, dirMode)) {
      ok = false;
      continue;
    }
    std::string bytes;
    if (!ReadCurrent(a.get(), info, bytes)) {
      Warn("Zip entry '" + ToUtf8(name) + "' of '" + ToUtf8(archive) + "' is damaged; not extracted");
      ok = false;
      continue;
    }
    ok = WriteFileAtomic(target, bytes) && ok;
  }
  return ok && rc == UNZ_END_OF_LIST_OF_FILE;
}

}  // namespace platform
