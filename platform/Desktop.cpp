/*
 * Shows messages, opens web addresses and asks for a save path by handing the work to other
 * programs. OpenURL checks the address and starts xdg-open without waiting, either through the
 * function set by SetSpawnFunction or through RealSpawn. SaveFileDialog finds a dialog program on
 * PATH, turns the filter text into that program's own arguments, and blocks in RunForOutput until
 * it exits. Both real launch paths share SpawnSetup. Children that are not waited for stay in a
 * static list, which the next RealSpawn call goes through.
 */
#include "platform/Desktop.h"

#include <SDL.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/MessageBox.h"

extern char** environ;

namespace platform {
namespace {

// A variable set to an empty string counts as unset.
bool HasDisplayEnv() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// Children keep nothing of our signal set-up and read nothing from our standard input.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    // The signal mask and ignored signals both survive exec, so the child gets an empty mask and
    // default handling for every signal.
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Without these flags the two sets stored above would have no effect.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  // A copy would destroy the same spawn objects twice.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The pointers borrow from argv, which must outlive them unchanged. The closing null marks the end
// of the list for posix_spawn.
std::vector<char*> ArgPointers(const std::vector<std::string>& argv) {
  std::vector<char*> p;
  for (const auto& a : argv) p.push_back(const_cast<char*>(a.c_str()));
  p.push_back(nullptr);
  return p;
}

// Openers we do not wait for are reaped on later calls, so none stays a zombie for long.
std::vector<pid_t>& Unreaped() {
  static std::vector<pid_t> pids;
  return pids;
}

void ReapFinished() {
  auto& pids = Unreaped();
  for (size_t i = 0; i < pids.size();) {
    // Waiting on one pid at a time leaves RunForOutput's child for its own waitpid. Zero means
    // still running; a finished child or an error drops the entry.
    pid_t r = ::waitpid(pids[i], nullptr, WNOHANG);
    if (r == 0) {
      ++i;
    } else {
      // The last entry fills the gap, so i stays put and that entry is looked at next.
      pids[i] = pids.back();
      pids.pop_back();
    }
  }
}

// True means only that the program started; its exit code is never looked at.
bool RealSpawn(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  ReapFinished();
  SpawnSetup setup;
  auto args = ArgPointers(argv);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ) != 0) return false;
  Unreaped().push_back(pid);
  return true;
}

SpawnFunction& Spawner() {
  static SpawnFunction spawn;
  return spawn;
}

bool IsWebURL(StringView url) {
  // Refuses C0 controls, DEL and C1 controls anywhere in the address.
  for (char16_t c : url)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  String lower = ToLower(url);
  for (StringView scheme : {StringView(u"http://"), StringView(u"https://")})
    if (lower.size() > scheme.size() && StringView(lower).substr(0, scheme.size()) == scheme) return true;
  return false;
}

// The full path of a program on PATH, or empty.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string all = path;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string dir = all.substr(start, end - start);
    start = end + 1;
    if (dir.empty() || dir[0] != '/') continue;  // a relative entry would search the working folder
    std::string full = dir + "/" + name;
    struct stat st;
    // Directories can carry the execute bit too, hence the regular-file test.
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0)
      return full;
  }
  return {};
}

struct FilterEntry {
  std::string Name;
  std::vector<std::string> Patterns;
};

// "Text Files:txt;AllFiles:*" -> ("Text Files", "*.txt"), ("AllFiles", "*").
std::vector<FilterEntry> ParseFilter(const std::string& filter) {
  std::vector<FilterEntry> entries;
  size_t start = 0;
  while (start < filter.size()) {
    size_t end = filter.find(';', start);
    if (end == std::string::npos) end = filter.size();
    std::string item = filter.substr(start, end - start);
    start = end + 1;
    size_t colon = item.find(':');
    FilterEntry e;
    // Without a colon, find gives npos and the whole item serves as both name and extension list:
    // "txt" becomes ("txt", "*.txt").
    e.Name = item.substr(0, colon);
    std::string exts = colon == std::string::npos ? item : item.substr(colon + 1);
    size_t s = 0;
    while (s <= exts.size()) {
      size_t comma = exts.find(',', s);
      if (comma == std::string::npos) comma = exts.size();
      std::string ext = exts.substr(s, comma - s);
      s = comma + 1;
      while (!ext.empty() && ext.front() == ' ') ext.erase(0, 1);
      while (!ext.empty() && ext.back() == ' ') ext.pop_back();
      if (ext.empty()) continue;
      e.Patterns.push_back(ext == "*" ? "*" : "*." + ext);
    }
    // Items lacking a name or any extension, such as ":txt" or "Text:", are dropped.
    if (!e.Name.empty() && !e.Patterns.empty()) entries.push_back(std::move(e));
  }
  return entries;
}

std::string JoinPatterns(const FilterEntry& e) {
  std::string s;
  for (const auto& p : e.Patterns) s += (s.empty() ? "" : " ") + p;
  return s;
}

std::vector<std::string> ZenityArgs(const std::string& program, const std::string& title,
                                    const std::string& filter, const std::string& name) {
  std::vector<std::string> a = {program, "--file-selection", "--save", "--confirm-overwrite"};
  if (!title.empty()) a.push_back("--title=" + title);
  if (!name.empty()) a.push_back("--filename=" + name);
  // One option per entry, for example "--file-filter=Text Files | *.txt".
  for (const auto& e : ParseFilter(filter)) a.push_back("--file-filter=" + e.Name + " | " + JoinPatterns(e));
  return a;
}

std::vector<std::string> KdialogArgs(const std::string& program, const std::string& title,
                                     const std::string& filter, const std::string& name) {
  std::vector<std::string> a = {program};
  if (!title.empty()) {
    a.push_back("--title");
    a.push_back(title);
  }
  a.push_back("--getsavefilename");
  // The start path comes before the filter by position, so "." holds its place when there is no
  // name.
  a.push_back(name.empty() ? "." : name);
  std::string kde;
  // Here the patterns come before the name, one entry per line: "*.txt|Text Files", then
  // "*|AllFiles".
  for (const auto& e : ParseFilter(filter)) {
    if (!kde.empty()) kde += '\n';
    kde += JoinPatterns(e);
    kde += '|';
    kde += e.Name;
  }
  if (!kde.empty()) a.push_back(kde);
  return a;
}

// Runs a program to its end and keeps what it writes to standard output (up to 64 KiB).
bool RunForOutput(const std::vector<std::string>& argv, std::string& out, int& exitCode) {
  out.clear();
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes on descriptor 1
  // stays open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, fds[1], 1);
  auto args = ArgPointers(argv);
  pid_t pid = 0;
  // No PATH search here, so argv[0] must already be a path, as FindOnPath returns.
  int rc = posix_spawn(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return false;
  }
  char buf[4096];
  for (;;) {
    // End of file comes only when every write end is closed, which is why the parent closes its
    // own first.
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n > 0) {
      // Output past the limit is still read but dropped, so the child does not block on a full
      // pipe.
      if (out.size() < 65536) out.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  // A child ended by a signal gives -1, which SaveFileDialog treats like any other non-zero code:
  // no file chosen.
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

}  // namespace

void ShowMessageBox(StringView title, StringView text, bool isError) {
  if (RunMessageBox(title, text, isError)) return;
  std::fprintf(stderr, "%s: %s\n", ToUtf8(title).c_str(), ToUtf8(text).c_str());
  std::fflush(stderr);
}

bool OpenURL(StringView url) {
  if (!IsWebURL(url)) return false;
  // The address is one whole argument and starts with "http", so it cannot be taken for an option.
  std::vector<std::string> argv = {"xdg-open", ToUtf8(url)};
  auto& spawn = Spawner();
  return spawn ? spawn(argv) : RealSpawn(argv);
}

void SetSpawnFunction(SpawnFunction spawn) { Spawner() = std::move(spawn); }

String SaveFileDialog(StringView title, StringView filter, StringView defaultName) {
  // Either a display variable or SDL video already running is enough to go on.
  if (!HasDisplayEnv() && !SDL_WasInit(SDL_INIT_VIDEO)) return {};
  const std::string t = ToUtf8(title), f = ToUtf8(filter), n = ToUtf8(defaultName);
  std::vector<std::string> argv;
  if (std::string zenity = FindOnPath("zenity"); !zenity.empty())
    argv = ZenityArgs(zenity, t, f, n);
  else if (std::string kdialog = FindOnPath("kdialog"); !kdialog.empty())
    argv = KdialogArgs(kdialog, t, f, n);
  else
    return {};
  std::string out;
  int code = -1;
  if (!RunForOutput(argv, out, code) || code != 0) return {};
  // The chosen path is the first line; both programs end it with a line break.
  out = out.substr(0, out.find('\n'));
  return FromUtf8(out);
}

}  // namespace platform
