#include "platform/Processes.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// The kernel keeps at most this many characters of a process's short name.
constexpr size_t kCommLength = 15;

bool ReadSmallFile(const std::string& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 && out.size() < 65536) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return n >= 0;
}

std::string BaseName(const std::string& p) {
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool IsNumber(const char* s) {
  if (!*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// The parent id is the second field after the name in stat; the name is in parentheses and may
// itself hold ")" and blanks, so the last ")" ends it.
bool ParentFromStat(const std::string& stat, int32_t& parent) {
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  size_t pos = close + 1;
  while (pos < stat.size() && stat[pos] == ' ') ++pos;
  while (pos < stat.size() && stat[pos] != ' ') ++pos;  // the state letter
  while (pos < stat.size() && stat[pos] == ' ') ++pos;
  if (pos >= stat.size()) return false;
  char* end = nullptr;
  long v = std::strtol(stat.c_str() + pos, &end, 10);
  if (end == stat.c_str() + pos) return false;
  parent = static_cast<int32_t>(v);
  return true;
}

std::string ExeName(const std::string& dir) {
  char buf[4096];
  ssize_t n = ::readlink((dir + "/exe").c_str(), buf, sizeof buf - 1);
  if (n > 0) {
    std::string target(buf, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (target.size() > deleted.size() &&
        target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
      target.resize(target.size() - deleted.size());
    std::string name = BaseName(target);
    if (!name.empty()) return name;
  }
  // Another user's process hides its executable; its short name and command line stay readable.
  std::string comm, cmdline;
  if (ReadSmallFile(dir + "/comm", comm))
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
  std::string first;
  if (ReadSmallFile(dir + "/cmdline", cmdline)) first = BaseName(cmdline.substr(0, cmdline.find('\0')));
  if (comm.empty()) return first;
  if (comm.size() == kCommLength && first.size() > comm.size() && first.compare(0, comm.size(), comm) == 0)
    return first;
  return comm;
}

}  // namespace

bool ListProcesses(std::vector<ProcessEntry>& out, const std::string& procRoot) {
  out.clear();
  DIR* d = ::opendir(procRoot.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    if (!IsNumber(e->d_name)) continue;
    const std::string dir = procRoot + "/" + e->d_name;
    std::string stat;
    ProcessEntry p;
    if (!ReadSmallFile(dir + "/stat", stat) || !ParentFromStat(stat, p.ParentId)) continue;
    p.Id = static_cast<int32_t>(std::strtol(e->d_name, nullptr, 10));
    std::string name = ExeName(dir);
    if (name.empty()) continue;
    p.ExeFile = FromUtf8(name);
    out.push_back(std::move(p));
  }
  ::closedir(d);
  return true;
}

}  // namespace platform
