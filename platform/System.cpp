#include "platform/System.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

// Two digits for the usual range; out-of-range fields are written as they are, never clamped.
std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string ReadLink(const std::string& path) {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

std::string& RootOverride() {
  static std::string root;
  return root;
}

bool IsAbsolute(const char* p) { return p && p[0] == '/'; }

std::string WithoutTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string HomeFolder(const char* home) {
  if (IsAbsolute(home)) return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
      IsAbsolute(found->pw_dir))
    return found->pw_dir;
  return {};
}

// A folder is private when only its owner, this user, may enter, read or write it.
bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 07777) == 0700;
}

}  // namespace

String FormatDate(const std::tm& t) {
  const char* month = (t.tm_mon >= 0 && t.tm_mon < 12) ? kMonths[t.tm_mon] : "???";
  return FromUtf8(TwoDigits(t.tm_mday) + " " + month + " " + std::to_string(t.tm_year + 1900));
}

String FormatTime(const std::tm& t) {
  return FromUtf8(TwoDigits(t.tm_hour) + ":" + TwoDigits(t.tm_min) + ":" + TwoDigits(t.tm_sec));
}

String CurrentDate() { return FormatDate(LocalNow()); }
String CurrentTime() { return FormatTime(LocalNow()); }

String ExecutablePath() {
  std::string p = ReadLink("/proc/self/exe");
  // A binary replaced while it runs still names its old file, marked by the kernel.
  const std::string deleted = " (deleted)";
  if (p.size() > deleted.size() && p.compare(p.size() - deleted.size(), deleted.size(), deleted) == 0)
    p.resize(p.size() - deleted.size());
  return FromUtf8(p);
}

String ExecutableName() {
  String p = ExecutablePath();
  size_t slash = p.rfind(u'/');
  return slash == String::npos ? p : p.substr(slash + 1);
}

String ExecutableFolder() {
  String p = ExecutablePath();
  size_t slash = p.rfind(u'/');
  if (slash == String::npos) return {};
  return slash == 0 ? String(u"/") : p.substr(0, slash);
}

bool MakeExecutableFolderCurrent() {
  String folder = ExecutableFolder();
  return !folder.empty() && ::chdir(ToUtf8(folder).c_str()) == 0;
}

void IgnoreBrokenPipes() {
  struct sigaction sa{};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGPIPE, &sa, nullptr);
}

String UserDataRoot() {
  if (!RootOverride().empty()) return FromUtf8(RootOverride());
  const char* xdgDataHome = std::getenv("XDG_DATA_HOME");
  if (IsAbsolute(xdgDataHome)) return FromUtf8(WithoutTrailingSlashes(xdgDataHome));
  const std::string folder = HomeFolder(std::getenv("HOME"));
  if (folder.empty()) return {};
  return FromUtf8(WithoutTrailingSlashes(folder) + "/.local/share");
}

void SetUserDataRoot(StringView path) { RootOverride() = WithoutTrailingSlashes(ToUtf8(path)); }

bool MakePrivateFolder(StringView path) {
  std::string p = WithoutTrailingSlashes(ToUtf8(path));
  if (p.empty()) return false;
  // Folders along the way are made in order; the ones that exist are left as their owner set them.
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != '/') continue;
    std::string part = p.substr(0, i);
    if (part.back() == '/') continue;
    if (::mkdir(part.c_str(), 0700) != 0) {
      struct stat st;
      if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
  }
  struct stat st;
  if (::stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // A folder made by an earlier version or under a loose umask is closed again.
  if ((st.st_mode & 07777) != 0700 && st.st_uid == geteuid()) ::chmod(p.c_str(), 0700);
  return IsPrivateFolder(p);
}

}  // namespace platform
