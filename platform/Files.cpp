/*
 * Reads, writes, lists and locks files under paths whose letter case may differ from the disk's.
 * Path arguments are first resolved part by part, with folder listings cached behind one mutex;
 * operations that change folders empty that cache. Whole-file writes share one route: a temporary
 * file is filled, synced and renamed over the target, and a settable hook can refuse a step.
 * Reading and the source of a copy also accept stream URLs, while targets must be plain paths.
 * Lock places are kept by leaving their descriptors open until they are let go.
 */
#include "platform/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include "platform/Stream.h"

namespace platform {
namespace {

// ---- Folder listings for case-insensitive lookups

struct Listing {
  std::vector<String> names;  // sorted as ListDir sorts them
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  timespec ctime{};
};

// The mutex guards the map and the listings in it, so an iterator or a listing reference must not
// be used after the lock ends.
struct FolderCache {
  std::mutex mutex;
  std::unordered_map<std::string, Listing> listings;  // keyed by absolute folder path
};

FolderCache& Cache() {
  static FolderCache cache;
  return cache;
}

constexpr size_t kMaxCachedFolders = 512;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Fills out with the raw names in the order the system gives them, without "." and "..". False
// means the folder could not be opened, and out is then empty.
bool ScanFolder(const std::string& folder, std::vector<std::string>& out) {
  out.clear();
  DIR* d = ::opendir(folder.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    out.emplace_back(n);
  }
  ::closedir(d);
  return true;
}

void SortNames(std::vector<String>& names) {
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) {
    int c = CompareNoCase(a, b);
    // Names that differ only in case compare equal above; this second comparison gives them a
    // fixed order, so a lookup with several matches picks the same one whatever order the disk
    // lists them in.
    return c != 0 ? c < 0 : a < b;
  });
}

// Makes a relative folder absolute, so a cached listing is not mistaken for another folder's after
// the working directory changes.
std::string AbsoluteKey(const std::string& folder) {
  if (!folder.empty() && folder[0] == '/') return folder;
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return folder;
  return std::string(buf) + "/" + folder;
}

// The entry of a folder whose name equals name without regard to case; empty when none.
std::string FindNoCase(const std::string& folder, const std::string& name) {
  struct stat st;
  // The folder's stamps are taken before it is scanned. If it changes during the scan, the stored
  // stamps are already old and the next lookup scans again.
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  const String wanted = FromUtf8(name);
  const std::string key = AbsoluteKey(folder);
  FolderCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto it = cache.listings.find(key);
  // A listing is reused only while device, inode and both times agree: another folder put at the
  // same path has another identity, and an added or removed entry moves the times.
  if (it == cache.listings.end() || it->second.dev != st.st_dev || it->second.ino != st.st_ino ||
      !SameTime(it->second.mtime, st.st_mtim) || !SameTime(it->second.ctime, st.st_ctim)) {
    std::vector<std::string> raw;
    if (!ScanFolder(folder, raw)) return {};
    // At the limit the whole cache goes instead of one entry. This invalidates the iterator, which
    // is set again from the insertion below.
    if (cache.listings.size() >= kMaxCachedFolders) cache.listings.clear();
    Listing l;
    for (auto& n : raw) l.names.push_back(FromUtf8(n));
    SortNames(l.names);
    l.dev = st.st_dev;
    l.ino = st.st_ino;
    l.mtime = st.st_mtim;
    l.ctime = st.st_ctim;
    it = cache.listings.insert_or_assign(key, std::move(l)).first;
  }
  // The first match in sorted order wins, and it is returned with the spelling found on disk.
  for (const String& n : it->second.names)
    if (EqualsNoCase(n, wanted)) return ToUtf8(n);
  return {};
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, std::string_view name) {
  // An empty folder stands for the current one; adding a slash here would turn a relative path
  // into an absolute one.
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

bool IsUrl(StringView url) {
  String protocol, location;
  return SplitStreamUrl(url, protocol, location);
}

// ---- Writing through a temporary file

FileStepHook& StepHook() {
  static FileStepHook hook;
  return hook;
}

// Whether the step may run.
bool Step(FileStep step, const std::string& path) {
  const FileStepHook& hook = StepHook();
  // With no hook set every step runs. A hook that returns false makes the caller treat the step as
  // refused.
  return !hook || hook(step, path);
}

// One write may take only part of the data, so the loop goes on from the bytes done; a call
// interrupted by a signal is repeated.
bool WriteAll(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t w = ::write(fd, data + done, size - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

// A rename lasts through a power loss only once the folder holding the name is synced too. The
// folder of "save.dat" is ".", of "/save.dat" it is "/". Failure is not reported, as the new file
// is already in place.
void SyncFolderOf(const std::string& file) {
  auto slash = file.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The process id of a temporary file of target ("<target>.tmp-<pid>-<n>"), or 0 for any other name.
pid_t TemporaryOwner(std::string_view name, std::string_view targetName) {
  const std::string_view mark = ".tmp-";
  if (name.size() <= targetName.size() + mark.size() || name.substr(0, targetName.size()) != targetName ||
      name.substr(targetName.size(), mark.size()) != mark)
    return 0;
  // For target "a.sav" and name "a.sav.tmp-812-3" the rest is "812-3", its dash is at 3, and the
  // result is 812.
  std::string_view rest = name.substr(targetName.size() + mark.size());
  const size_t dash = rest.find('-');
  // Both numbers must be present, and the process id may have at most nine digits, so its
  // conversion cannot overflow: 999999999 still fits 32 bits.
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 9) return 0;
  for (size_t i = 0; i < rest.size(); ++i)
    if (i != dash && (rest[i] < '0' || rest[i] > '9')) return 0;
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

// Temporary files of earlier writes of target whose writer is gone (the write was cut short);
// this process's own and those of a live writer stay. Only a writer that has died leaves them, so
// each target's folder is looked through once a run, not at every save.
void RemoveStaleTemporaries(const std::string& target) {
  static std::mutex mutex;
  static std::unordered_set<std::string> cleaned;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The target is marked before the search, so a folder that cannot be read is not tried again
    // in this run.
    if (!cleaned.insert(target).second) return;
  }
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string targetName = slash == std::string::npos ? target : target.substr(slash + 1);
  std::vector<std::string> names;
  if (!ScanFolder(folder, names)) return;
  // The folder cache is forgotten once the write's own temporary exists.
  for (const std::string& name : names) {
    const pid_t owner = TemporaryOwner(name, targetName);
    // Signal 0 sends nothing and only asks whether the process exists. Just ESRCH proves it gone;
    // a refusal for lack of permission means it lives. Ids of 0 or less are left out first, since
    // kill would take them as process groups.
    if (owner <= 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    const std::string path = Join(folder, name);
    struct stat st;
    // Only regular files are removed; a folder or link that happens to bear such a name stays.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
}

// Makes a fresh temporary file beside target, lets fill write it, and renames it into place.
bool ReplaceAtomically(const std::string& target, const std::function<bool(int fd)>& fill) {
  // Keeps the temporary names of writes in this process apart, also when threads write at the same
  // time.
  static std::atomic<unsigned> counter{0};
  RemoveStaleTemporaries(target);
  std::string temp;
  int fd = -1;
  if (!Step(FileStep::CreateTemporary, target)) return false;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // The temporary shares the target's folder, and so normally its file system, which rename
    // needs.
    temp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // O_EXCL refuses a name already present, so no other file is overwritten; the next number is
    // tried then, while another error ends the attempts. The mode 0600 passes to the target with
    // the rename.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return false;
  ForgetFolderCache();
  // From here on a failed step skips the later ones but falls through to the close and the removal
  // of the temporary.
  bool ok = Step(FileStep::Write, target) && fill(fd);
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  ok = ok && Step(FileStep::Sync, target) && ::fsync(fd) == 0;
  // The hook call stands left of ok so that it is asked even after a failure. The close below also
  // runs in either case, so the descriptor does not leak.
  ok = Step(FileStep::Close, target) && ok;
  ok = ::close(fd) == 0 && ok;
  // The rename swaps the files in one step: a reader finds the old content or the new, not a
  // mixture. Until it succeeds the old target is untouched.
  if (ok && Step(FileStep::Rename, target) && ::rename(temp.c_str(), target.c_str()) == 0) {
    ForgetFolderCache();
    // Past the rename the write counts as done; refusing this step only leaves out the sync.
    if (Step(FileStep::SyncFolder, target)) SyncFolderOf(target);
    return true;
  }
  ::unlink(temp.c_str());
  ForgetFolderCache();
  return false;
}

bool DeleteTree(const std::string& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return false;
  // lstat does not follow links, so a link inside the tree is itself removed and the folder it
  // points to keeps its content.
  if (!S_ISDIR(st.st_mode)) return ::unlink(p.c_str()) == 0;
  std::vector<std::string> names;
  if (!ScanFolder(p, names)) return false;
  bool ok = true;
  // The recursive call comes before ok, so one failure does not stop the other entries from being
  // deleted.
  for (const auto& n : names) ok = DeleteTree(Join(p, n)) && ok;
  return ::rmdir(p.c_str()) == 0 && ok;
}

}  // namespace

// ---- Paths

std::string ResolvePath(std::string_view utf8Path) {
  std::string p(utf8Path);
  std::replace(p.begin(), p.end(), '\\', '/');
  // A path that exists as spelled is taken as it is, which spares the walk and prefers the exact
  // name over one in another case.
  if (p.empty() || Exists(p)) return p;

  std::vector<std::string_view> parts;
  std::string_view rest = p;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    // Empty parts are dropped, so "a//b" walks as "a", "b".
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string out = p[0] == '/' ? "/" : "";
  size_t i = 0;
  // Each part is tried as spelled, then without regard to case. With "data/maps" on disk,
  // "Data\Maps\new.txt" becomes "data/maps/new.txt": two parts are matched and the third ends the
  // loop.
  for (; i < parts.size(); ++i) {
    std::string exact = Join(out, parts[i]);
    if (Exists(exact)) {
      out = std::move(exact);
      continue;
    }
    std::string match = FindNoCase(out.empty() ? "." : out, std::string(parts[i]));
    if (match.empty()) break;
    out = Join(out, match);
  }
  // From the first part without a match the rest keeps the caller's spelling, so the result can
  // name a file or folder still to be created.
  for (; i < parts.size(); ++i) out = Join(out, parts[i]);
  if (p.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

std::string ResolvePath(StringView path) { return ResolvePath(ToUtf8(path)); }

// Takes the cache's mutex, which is not recursive, so it must not be called while that lock is
// held.
void ForgetFolderCache() {
  FolderCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.listings.clear();
}

int FileType(StringView path) {
  struct stat st;
  if (::stat(ResolvePath(path).c_str(), &st) != 0) return FILETYPE_NONE;
  if (S_ISDIR(st.st_mode)) return FILETYPE_DIR;
  if (S_ISREG(st.st_mode)) return FILETYPE_FILE;
  // Something that is neither folder nor regular file, such as a device or a pipe, is reported
  // like a missing path.
  return FILETYPE_NONE;
}

int64_t FileSize(StringView path) {
  struct stat st;
  if (::stat(ResolvePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t FileTime(StringView path) {
  struct stat st;
  if (::stat(ResolvePath(path).c_str(), &st) != 0) return -1;
  // Whole seconds; the fraction is dropped.
  return static_cast<int64_t>(st.st_mtim.tv_sec);
}

// ---- Folders

bool CreateDir(StringView path, bool recursive, unsigned mode) {
  const std::string target = ResolvePath(path);
  if (target.empty()) return false;
  struct stat st;
  // An existing folder counts as success and its mode is not changed; an existing file of that
  // name is a failure.
  if (::stat(target.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  ForgetFolderCache();
  if (!recursive) return ::mkdir(target.c_str(), static_cast<mode_t>(mode)) == 0;
  // The resolved path keeps existing folders' real names, so making each prefix in turn works.
  for (size_t pos = target.find('/', 1); ; pos = target.find('/', pos + 1)) {
    // For "a/b/c" the prefixes are "a", "a/b" and, when no slash is left, the whole path. The
    // search starts at 1, so the leading slash of an absolute path yields no empty prefix.
    std::string prefix = target.substr(0, pos);
    if (!prefix.empty() && ::stat(prefix.c_str(), &st) != 0) {
      // EEXIST is accepted because another process may make the folder between the stat and the
      // mkdir; the last check settles whether it really is a folder.
      if (::mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    }
    if (pos == std::string::npos) break;
  }
  return ::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteDir(StringView path, bool recursive) {
  const std::string target = ResolvePath(path);
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  ForgetFolderCache();
  // Without recursive a folder that still has entries is refused by rmdir.
  return recursive ? DeleteTree(target) : ::rmdir(target.c_str()) == 0;
}

std::vector<String> ListDir(StringView path) {
  std::vector<std::string> raw;
  std::vector<String> names;
  // Reads the disk each time, not the cache. A folder that cannot be opened gives an empty list,
  // just as an empty one does.
  if (!ScanFolder(ResolvePath(path), raw)) return names;
  names.reserve(raw.size());
  for (auto& n : raw) names.push_back(FromUtf8(n));
  SortNames(names);
  return names;
}

// ---- Files

bool DeleteFile(StringView path) {
  const std::string target = ResolvePath(path);
  struct stat st;
  // Folders are refused here; a link is deleted itself, not the file it points to.
  if (::lstat(target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (!Step(FileStep::Delete, target)) return false;
  ForgetFolderCache();
  return ::unlink(target.c_str()) == 0;
}

bool CopyFile(StringView fromUrl, StringView toPath) {
  if (IsUrl(toPath)) return false;
  // The source is opened before anything is written, so a missing source leaves no temporary
  // behind.
  Ref<Stream> from = OpenStream(fromUrl);
  if (!from) return false;
  bool ok = ReplaceAtomically(ResolvePath(toPath), [&](int fd) {
    char buf[65536];
    while (size_t n = from->Read(buf, sizeof buf))
      if (!WriteAll(fd, buf, n)) return false;
    // A read of 0 bytes means the end or a failure; this tells them apart, so a copy cut short
    // does not replace the target.
    return !from->Failed();
  });
  from->Close();
  return ok;
}

bool RenameFile(StringView fromPath, StringView toPath) {
  if (IsUrl(fromPath) || IsUrl(toPath)) return false;
  const std::string from = ResolvePath(fromPath);
  const std::string to = ResolvePath(toPath);
  if (!Exists(from)) return false;
  if (!Step(FileStep::Move, to)) return false;
  ForgetFolderCache();
  // An existing file at the new path is replaced; a move to another file system fails, as rename
  // does not copy.
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool ReadFileBytes(StringView url, std::string& out) {
  // Out is emptied at the start and again after a failed read, so the caller never gets part of a
  // file.
  out.clear();
  if (IsUrl(url)) {
    Ref<Stream> s = OpenStream(url);
    if (!s) return false;
    bool ok = s->ReadAll(out);
    s->Close();
    if (!ok) out.clear();
    return ok;
  }
  int fd = ::open(ResolvePath(url).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The check is made on the open descriptor, so it concerns the same file that is read
  // afterwards.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // The size only saves reallocations; the loop reads to the real end, even if the file has grown
  // since.
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

void SetFileStepHook(FileStepHook hook) { StepHook() = std::move(hook); }

bool WriteFileAtomic(StringView path, std::string_view bytes) {
  // A URL cannot be a target, since the write needs a folder for its temporary.
  if (IsUrl(path)) return false;
  return ReplaceAtomically(ResolvePath(path), [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

// ---- Text

String DecodeText(std::string_view b) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return FromUtf8(b.substr(3));
  if (b.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    const bool little = byte(0) == 0xFF;
    String out;
    out.reserve((b.size() - 2) / 2);
    // After the mark, FF FE 41 00 gives low 0x41 and high 0, the letter A; FE FF 00 41 gives the
    // same. An odd last byte is ignored.
    for (size_t i = 2; i + 1 < b.size(); i += 2) {
      unsigned lo = little ? byte(i) : byte(i + 1);
      unsigned hi = little ? byte(i + 1) : byte(i);
      out.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return out;
  }
  // Without a mark the bytes are read as Latin-1, in which every byte value is a character, so
  // this cannot fail. UTF-8 without its mark is therefore not recognised.
  return FromLatin1(b);
}

std::string EncodeText(StringView text) {
  bool latin1 = true;
  // One character above 0xFF is enough to store the whole text as UTF-16.
  for (char16_t c : text)
    if (c > 0xFF) {
      latin1 = false;
      break;
    }
  // Latin-1 text opening with "ÿþ", "þÿ" or "ï»¿" would be read back as another encoding.
  if (latin1 && ((text.size() >= 2 && ((text[0] == 0xFF && text[1] == 0xFE) || (text[0] == 0xFE && text[1] == 0xFF))) ||
                 (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF)))
    latin1 = false;
  std::string out;
  if (latin1) {
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i]);
    return out;
  }
  out.reserve(2 + text.size() * 2);
  // The mark FF FE makes DecodeText choose low byte first, the order written below: "A" becomes FF
  // FE 41 00.
  out.push_back(static_cast<char>(0xFF));
  out.push_back(static_cast<char>(0xFE));
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

bool LoadText(StringView url, String& out) {
  std::string bytes;
  if (!ReadFileBytes(url, bytes)) {
    out.clear();
    return false;
  }
  out = DecodeText(bytes);
  return true;
}

bool SaveText(StringView path, StringView text) { return WriteFileAtomic(path, EncodeText(text)); }

std::vector<String> SplitLines(StringView text, bool keepCarriageReturns) {
  std::vector<String> lines;
  String line;
  for (char16_t c : text) {
    if (c == u'\n') {
      lines.push_back(std::move(line));
      // A moved-from string has no promised content, so it is emptied before the next line is
      // collected.
      line.clear();
    } else if (c != u'\r' || keepCarriageReturns) {
      // Unless kept, carriage returns are dropped wherever they stand, and one alone does not end
      // a line.
      line.push_back(c);
    }
  }
  // A final newline adds no empty line: "a\nb\n" gives "a", "b", while "a\n\n" gives "a" and an
  // empty line.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

bool ReadLines(StringView url, std::vector<String>& out) {
  String text;
  out.clear();
  if (!LoadText(url, text)) return false;
  out = SplitLines(text);
  return true;
}

namespace {

// The descriptors behind the held places. They must stay open, because closing one gives up its
// lock.
std::vector<int>& HeldLockFiles() {
  static std::vector<int> held;
  return held;
}

}  // namespace

// Each holder locks one byte of the file, the first that is free. With two places the first caller
// gets byte 0, the second byte 1, and a third is told Full. The bytes need not exist, so an empty
// file serves.
LockPlace HoldLockPlace(StringView path, int places) {
  const std::string resolved = ResolvePath(path);
  // Not inherited by a program the game starts (a browser for a link), which may outlive it.
  const int fd = ::open(resolved.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ForgetFolderCache();
  if (fd < 0) return LockPlace::NoLock;
  // Locks of the open file, not of the process: a second descriptor of the same file, even in
  // this process, meets them, and closing another descriptor of it lets none go.
  const int count = std::clamp(places, 1, kLockPlacesMax);
  for (int place = 0; place < count; ++place) {
    // Zeroing matters: this kind of lock requires l_pid to be 0.
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = place;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
      HeldLockFiles().push_back(fd);
      return LockPlace::Held;
    }
    // These two errors mean the byte is taken, so the next is tried. Another error would meet
    // every byte alike and ends the search as NoLock.
    if (errno != EAGAIN && errno != EACCES) break;
  }
  // Read before the close, which may change errno.
  const bool full = errno == EAGAIN || errno == EACCES;
  ::close(fd);
  return full ? LockPlace::Full : LockPlace::NoLock;
}

void LetGoOfLockPlaces() {
  for (int fd : HeldLockFiles()) ::close(fd);
  // The list is emptied so that a second call does not close descriptor numbers reused since for
  // other files.
  HeldLockFiles().clear();
}

}  // namespace platform
