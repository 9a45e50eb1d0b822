/*
 * Asks a web script whether a newer package exists, downloads it over plain HTTP and swaps it in
 * for the unpacked folder. RunLauncherRefresh drives the sequence: it splits the job's address,
 * cuts the script's last answer line into fields, has HttpDownloadFile write package.zip beside
 * the package folder and has UnpackLauncherPackage rebuild the folder from it. The unpacking looks
 * at every entry's stored name, kind and size before it writes anything, and builds the new folder
 * apart from the live one. Limits come from a shared settings object unless the caller passes
 * others.
 */
#include "branding/launcher/LauncherRefresh.h"

#include <sys/stat.h>
#include <unzip.h>

#include <memory>
#include <string>
#include <vector>

#include "branding/newsletter/SendHttp.h"
#include "engine/core/system/AppError.h"
#include "platform/Files.h"
#include "platform/Socket.h"
#include "platform/Zip.h"

namespace {

bool StartsWithNoCase(StringView text, StringView prefix) {
  return text.size() >= prefix.size() && platform::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// "host[:port]" and the path of an "http://" URL (the scheme may be missing); false for any
// other scheme or a port that is no port.
bool SplitUrl(StringView url, String& host, int& port, String& path) {
  if (StartsWithNoCase(url, u"http://")) {
    url.remove_prefix(7);
  } else if (url.find(u"://") != StringView::npos) {
    return false;
  }
  // "example.com:8080/a/b.zip" gives host "example.com", port 8080 and path "/a/b.zip";
  // "example.com" alone gives port 80 and path "/".
  const size_t slash = url.find(u'/');
  host = String(url.substr(0, slash));
  path = slash == StringView::npos ? String(u"/") : String(url.substr(slash));
  port = 80;
  const size_t colon = host.find(u':');
  if (colon != String::npos) {
    const String digits = host.substr(colon + 1);
    // Five digits at most keep ToInt far from overflow. A value such as 99999 passes here and is
    // refused by the range check below.
    if (digits.empty() || digits.size() > 5) return false;
    for (char16_t c : digits)
      if (c < u'0' || c > u'9') return false;
    port = platform::ToInt(digits);
    host.resize(colon);
  }
  if (host.empty() || port <= 0 || port > 65535) return false;
  // Both strings go straight into the request's header lines, where a blank or a line break would
  // end the field early.
  for (char16_t c : host + path)
    if (c <= u' ' || c == 0x7F) return false;
  return true;
}

// A file name of our own choosing or the URL's last part, never one that leaves the folder.
String SafeFileName(StringView wanted, StringView path) {
  String name(wanted);
  if (name.empty()) {
    // Without a wanted name, "/files/a.zip?v=2" gives "a.zip". A path ending in "/" gives an empty
    // name and so takes the fallback below.
    const size_t slash = path.rfind(u'/');
    name = String(slash == StringView::npos ? path : path.substr(slash + 1));
    const size_t query = name.find_first_of(u"?#");
    if (query != String::npos) name.resize(query);
  }
  if (name.empty() || name == u"." || name == u".." || name.find_first_of(u"/\\:") != String::npos)
    return u"Unknown file.txt";
  return name;
}

struct Reply {
  int status = 0;
  bool hasLength = false;
  int64_t length = 0;
  String location;
  std::string body;
};

// The status line, the headers up to the empty line and what follows them.
bool ParseReply(const std::string& raw, Reply& out) {
  size_t end = raw.find("\r\n\r\n");
  size_t bodyAt = end == std::string::npos ? std::string::npos : end + 4;
  // Both CRLF and bare LF replies are accepted, and the earlier empty line wins, so "\n\n" inside
  // a body cannot move the end of the headers.
  const size_t lfEnd = raw.find("\n\n");
  if (lfEnd != std::string::npos && (end == std::string::npos || lfEnd < end)) {
    end = lfEnd;
    bodyAt = lfEnd + 2;
  }
  if (end == std::string::npos) return false;
  std::vector<String> lines = SplitReplyLines(std::string_view(raw).substr(0, end));
  if (lines.empty() || lines[0].compare(0, 5, u"HTTP/") != 0) return false;
  const size_t blank = lines[0].find(u' ');
  // In "HTTP/1.1 200 OK" the blank is at 8, so at least 12 characters are needed to hold the three
  // digits.
  if (blank == String::npos || lines[0].size() < blank + 4) return false;
  const String code = lines[0].substr(blank + 1, 3);
  for (char16_t c : code)
    if (c < u'0' || c > u'9') return false;
  out.status = platform::ToInt(code);
  for (size_t i = 1; i < lines.size(); ++i) {
    const String& line = lines[i];
    if (StartsWithNoCase(line, u"content-length:")) {
      const String value = platform::Trim(StringView(line).substr(15));
      // Fifteen digits fit an int64_t with room to spare. A length that is empty, signed or not a
      // number rejects the whole reply rather than being ignored.
      if (value.empty() || value.size() > 15) return false;
      for (char16_t c : value)
        if (c < u'0' || c > u'9') return false;
      out.hasLength = true;
      out.length = platform::ToLong(value);
    } else if (StartsWithNoCase(line, u"location:")) {
      out.location = platform::Trim(StringView(line).substr(9));
    }
  }
  out.body = raw.substr(bodyAt);
  return true;
}

// Lets a unique_ptr close the archive on each early return of ListRaw.
struct ArchiveCloser {
  void operator()(void* f) const {
    if (f) unzClose(f);
  }
};

struct RawEntry {
  std::string name;
  int64_t size = 0;
  bool isLink = false;
  bool isDir = false;
};

// The archive's directory as stored: names untouched, so "\\" and links can be seen.
bool ListRaw(StringView archive, std::vector<RawEntry>& out, int maxEntries) {
  const std::string path = platform::ResolvePath(archive);
  std::unique_ptr<void, ArchiveCloser> f(unzOpen64(path.c_str()));
  if (!f) return false;
  for (int rc = unzGoToFirstFile(f.get()); rc == UNZ_OK; rc = unzGoToNextFile(f.get())) {
    // Reaching one entry past the cap fails the whole listing instead of cutting it: with 512
    // allowed, the 513th entry ends it.
    if (static_cast<int>(out.size()) >= maxEntries) return false;
    unz_file_info64 info;
    char name[1024];
    if (unzGetCurrentFileInfo64(f.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // The library reports the full stored length even when the buffer was too small, so a name
    // that does not fit is refused, not used in part.
    if (info.size_filename >= sizeof name) return false;
    RawEntry e;
    e.name.assign(name, info.size_filename);
    e.size = static_cast<int64_t>(info.uncompressed_size);
    // Unix hosts keep the file's mode in the upper half of the external attributes.
    const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
    // The high byte of the version field names the system that made the archive, and 3 is Unix.
    // Only then are the upper attribute bits read as a file mode.
    e.isLink = (info.version >> 8) == 3 && (mode & S_IFMT) == S_IFLNK;
    e.isDir = !e.name.empty() && e.name.back() == '/';
    out.push_back(std::move(e));
  }
  return true;
}

// The dot must come after the last slash and have something behind it: "pics/a.png" counts,
// "v1.2/readme" and "name." do not, while ".cfg" does.
bool HasExtension(StringView name) {
  const size_t slash = name.rfind(u'/');
  const size_t dot = name.rfind(u'.');
  return dot != StringView::npos && (slash == StringView::npos || dot > slash) && dot + 1 < name.size();
}

}  // namespace

// One mutable object for the whole run, built on first use. The default arguments of the download
// and the unpacking refer to it, so a change here reaches later calls.
TLauncherRefreshSettings& LauncherRefreshSettings() {
  static TLauncherRefreshSettings settings;
  return settings;
}

bool HttpDownloadFile(StringView url, StringView folder, StringView fileName, const TDownloadLimits& limits) {
  String current(url);
  int redirects = 0;
  int attempts = 0;
  for (;;) {
    String host, path;
    int port = 80;
    if (!SplitUrl(current, host, port, path)) return false;
    // Counts each exchange, redirected ones included, and so bounds the loop as a whole: 8 with
    // the default 3 attempts and 5 redirects.
    if (++attempts > limits.maxAttempts + limits.maxRedirects) return false;
    std::string request = "GET " + platform::ToUtf8(path) + " HTTP/1.1\r\n";
    request += "Host: " + platform::ToUtf8(host) + (port == 80 ? "" : ":" + std::to_string(port)) + "\r\n";
    request += "User-Agent: " + platform::ToUtf8(LauncherRefreshSettings().userAgent) + "\r\n";
    request += "Accept: */*\r\n";
    // One request a connection: the end of the reply is the end of the connection.
    request += "Connection: close\r\n\r\n";

    platform::Socket socket;
    std::string raw;
    bool exchanged = socket.Connect(host, static_cast<uint16_t>(port), limits.timeoutMs) == platform::NetStatus::Ok &&
                     socket.SendAll(request, limits.timeoutMs) == platform::NetStatus::Ok;
    if (exchanged) {
      // The extra 65536 bytes leave room for the headers above a body of the largest allowed size.
      const platform::NetStatus got =
          socket.ReceiveAll(raw, static_cast<size_t>(limits.maxBytes) + 65536, limits.timeoutMs);
      // A server that keeps the connection open has still sent a whole reply when the length is there.
      exchanged = got == platform::NetStatus::Ok || got == platform::NetStatus::Timeout;
    }
    socket.Close();
    Reply reply;
    if (!exchanged || !ParseReply(raw, reply)) {
      // A failed connection or an unreadable reply is tried again at once with the same address.
      // Redirects already followed count as attempts, so by default a failure after two redirects
      // is the third attempt and the last.
      if (attempts >= limits.maxAttempts) return false;
      continue;
    }
    if (reply.status == 200) {
      // No length, a short body or one over the cap: not the file the server meant.
      if (!reply.hasLength || reply.length > limits.maxBytes) return false;
      if (static_cast<int64_t>(reply.body.size()) < reply.length) return false;
      String target(folder);
      if (!target.empty() && target.back() != u'/' && target.back() != u'\\') target += u'/';
      target += SafeFileName(fileName, path);
      // Bytes past the stated length are dropped: a length of 1000 with 1200 bytes received writes
      // 1000.
      return platform::WriteFileAtomic(target, std::string_view(reply.body).substr(0, static_cast<size_t>(reply.length)));
    }
    // A missing file is final, while statuses such as 500 fall through to the end of the loop and
    // are asked for again until maxAttempts is reached.
    if (reply.status == 404) return false;
    if (reply.status == 301 || reply.status == 302 || reply.status == 303 || reply.status == 307) {
      // Only absolute http addresses: anything else could aim the fetch at a local path.
      if (++redirects > limits.maxRedirects || !StartsWithNoCase(reply.location, u"http://")) return false;
      current = reply.location;
      continue;
    }
    if (attempts >= limits.maxAttempts) return false;
  }
}

bool IsSafePackageEntry(StringView name) {
  if (name.empty() || name.front() == u'/' || name.find(u'\\') != StringView::npos) return false;
  if (name.size() >= 2 && name[1] == u':') return false;
  for (char16_t c : name)
    if (c < u' ' || c == 0x7F) return false;
  size_t start = 0;
  // Checks each part between slashes by itself, so "a/../b" is refused while "a..b/c" passes this
  // test. After the last part, start is one past the size, which ends the loop.
  while (start <= name.size()) {
    size_t end = name.find(u'/', start);
    if (end == StringView::npos) end = name.size();
    const StringView part = name.substr(start, end - start);
    if (part == u"..") return false;
    start = end + 1;
  }
  return platform::IsSafeZipName(name);
}

bool UnpackLauncherPackage(StringView zipFile, StringView packageFolder, const TUnzipLimits& limits) {
  std::vector<RawEntry> entries;
  if (!ListRaw(zipFile, entries, limits.maxEntries)) {
    DebugLog(u"More games: the package cannot be read: " + String(zipFile));
    return false;
  }
  // The first pass works only on what the archive's directory states and touches no file, so a
  // refusal here leaves the disk as it was. Entries that the second pass skips still count toward
  // the total.
  int64_t total = 0;
  for (const RawEntry& e : entries) {
    const String name = platform::FromUtf8(e.name);
    if (e.isLink || !IsSafePackageEntry(name) || e.size < 0 || e.size > limits.maxEntryBytes) {
      DebugLog(u"More games: the package holds an entry it may not: " + name);
      return false;
    }
    total += e.size;
    if (total > limits.maxTotalBytes) return false;
  }

  // Trailing slashes must go first, so that "data/pack/" gives the sibling "data/pack.new" and not
  // a folder inside the live one.
  String target(packageFolder);
  while (!target.empty() && (target.back() == u'/' || target.back() == u'\\')) target.pop_back();
  const String fresh = target + u".new";
  const String old = target + u".old";
  // Clears what an interrupted earlier run may have left, which would otherwise end up mixed into
  // the new package.
  platform::DeleteDir(fresh, true);
  if (!platform::CreateDir(fresh, true, 0700)) return false;
  for (const RawEntry& e : entries) {
    const String name = platform::FromUtf8(e.name);
    // Folder entries need no step of their own, since the parents of each written file are created
    // below.
    if (e.isDir || !HasExtension(name)) continue;
    std::string bytes;
    // The unpacked bytes are measured again, because the size checked in the first pass was only
    // the one the directory stated.
    if (!platform::ReadZipEntry(zipFile, name, bytes) || static_cast<int64_t>(bytes.size()) > limits.maxEntryBytes) {
      platform::DeleteDir(fresh, true);
      return false;
    }
    const size_t slash = name.rfind(u'/');
    if (slash != String::npos) platform::CreateDir(fresh + u"/" + name.substr(0, slash), true, 0700);
    if (!platform::WriteFileAtomic(fresh + u"/" + name, bytes)) {
      platform::DeleteDir(fresh, true);
      return false;
    }
  }
  platform::DeleteDir(old, true);
  // The swap is two renames: the live folder becomes ".old", then ".new" takes its name. If the
  // second fails, ".old" is renamed back. The old package is deleted only once the new one is in
  // place.
  const bool hadOld = platform::FileType(target) == platform::FILETYPE_DIR;
  if (hadOld && !platform::RenameFile(target, old)) {
    platform::DeleteDir(fresh, true);
    return false;
  }
  if (!platform::RenameFile(fresh, target)) {
    if (hadOld) platform::RenameFile(old, target);
    platform::DeleteDir(fresh, true);
    return false;
  }
  platform::DeleteDir(old, true);
  return true;
}

bool RunLauncherRefresh(TLauncherRefreshJob& job, const TLauncherRefreshSettings& settings) {
  if (!job.isDownloading) return false;
  String host, path;
  int port = 80;
  if (!SplitUrl(job.address, host, port, path)) {
    job.isDownloading = 0;
    return false;
  }
  Ref<tsendhttp> form = New<tsendhttp>();
  const std::vector<String> lines = form->send(host, port, settings.scriptPath);
  const String answer = lines.empty() ? String() : lines.back();
  std::vector<String> fields;
  size_t start = 0;
  for (;;) {
    const size_t bar = answer.find(u'|', start);
    fields.push_back(answer.substr(start, bar == String::npos ? String::npos : bar - start));
    if (bar == String::npos) break;
    start = bar + 1;
  }
  // The count is tested first so that the indexes exist. An equal version is not newer: a job at 7
  // with an answer of 7 fetches nothing.
  if (fields.size() < 3 || fields[0] != settings.packageId || job.version >= platform::ToInt(fields[1])) {
    job.isDownloading = 0;
    return false;
  }
  // Finds the parent of the package folder: "home/x/pack/" gives "home/x", and a bare "pack" gives
  // ".". The archive must lie outside the folder that the unpacking renames away.
  String launcherDir = job.folder;
  while (!launcherDir.empty() && launcherDir.back() == u'/') launcherDir.pop_back();
  const size_t slash = launcherDir.rfind(u'/');
  launcherDir = slash == String::npos ? String(u".") : launcherDir.substr(0, slash);
  const bool done = HttpDownloadFile(fields[2], launcherDir, u"package.zip", settings.download) &&
                    UnpackLauncherPackage(launcherDir + u"/package.zip", job.folder, settings.unzip);
  // Cleared on failure as well, so another try needs the flag set again.
  job.isDownloading = 0;
  return done;
}
