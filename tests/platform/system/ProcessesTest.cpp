#include "platform/Processes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/System.h"
#include "support/TempDir.h"

using namespace platform;

TEST(Processes, SnapshotHoldsThisProcessWithItsParent) {
  std::vector<ProcessEntry> list;
  ASSERT_TRUE(ListProcesses(list));
  const ProcessEntry* self = nullptr;
  for (const auto& p : list)
    if (p.Id == getpid()) self = &p;
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->ParentId, getppid());
  EXPECT_EQ(self->ExeFile, ExecutableName());
  EXPECT_TRUE(self->isOwnUser);
  EXPECT_TRUE(self->DataRoot.has_value());
}

// A program started with an environment of its own: its data root is the one that environment
// gives, whatever this process has.
TEST(Processes, SnapshotGivesAProgramsDataRootFromItsEnvironment) {
  const char* argv[] = {"sleep", "60", nullptr};
  const char* envp[] = {"PATH=/usr/bin:/bin", "XDG_DATA_HOME=/srv/player-7/share", nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char**>(argv), const_cast<char**>(envp)), 0);
  std::optional<String> root;
  // The environment is the new program's once it has started; until then the snapshot may see the fork.
  for (int tries = 0; tries < 1000 && root != std::optional<String>(u"/srv/player-7/share"); ++tries) {
    std::vector<ProcessEntry> list;
    ASSERT_TRUE(ListProcesses(list));
    for (const auto& p : list)
      if (p.Id == child && p.ExeFile == u"sleep") root = p.DataRoot;
    if (root != std::optional<String>(u"/srv/player-7/share")) usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(root, std::optional<String>(u"/srv/player-7/share"));
}

TEST(Processes, AnotherUsersProcessIsMarked) {
  testsupport::TempDir proc;
  for (const char* pid : {"20", "21"}) {
    std::filesystem::create_directories(proc.Path() / pid);
    proc.Write(std::string(pid) + "/stat", std::string(pid) + " (game) S 1 20");
    proc.Write(std::string(pid) + "/comm", "game\n");
  }
  // Only a privileged run can give a folder to someone else.
  if (::chown((proc.Path() / "21").c_str(), ::getuid() + 1, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "cannot give a folder to another user";
  std::vector<ProcessEntry> list;
  ASSERT_TRUE(ListProcesses(list, proc.Path().string()));
  std::map<int, bool> own;
  for (const auto& p : list) own[p.Id] = p.isOwnUser;
  EXPECT_EQ(own, (std::map<int, bool>{{20, true}, {21, false}}));
}

TEST(Processes, NamesComeFromExeThenCommThenCommandLine) {
  testsupport::TempDir proc;
  namespace fs = std::filesystem;
  auto add = [&](const std::string& pid, const std::string& stat, const char* exe, const char* comm,
                 const std::string& cmdline) {
    fs::create_directories(proc.Path() / pid);
    if (!stat.empty()) proc.Write(pid + "/stat", stat);
    if (exe) fs::create_symlink(exe, proc.Path() / pid / "exe");
    if (comm) proc.Write(pid + "/comm", comm);
    proc.Write(pid + "/cmdline", cmdline);
  };
  add("10", "10 (game) S 1 10 10 0", "/opt/game/QuillmereTapestry", "QuillmereTapest\n", "");
  add("11", "11 (odd) name) R 10 11", "/opt/game/Old Build (deleted)", "odd) name\n", "");
  add("12", "12 (QuillmereTapest) S 10 12", nullptr, "QuillmereTapest\n",
      std::string("./QuillmereTapestry\0-x\0", 23));
  add("13", "13 (sshd) S 1 13", nullptr, "sshd\n", std::string("sshd: ann@pts/0\0", 16));
  add("14", "14 (kworker/0:1) I 2 0", nullptr, "kworker/0:1\n", "");
  add("15", "", "/bin/gone", "gone\n", "");  // ended while read: no stat
  add("16", "16 (nameless) Z 1 16", nullptr, nullptr, "");
  proc.Write("self/stat", "1 (self) S 0");
  proc.Write("version", "not a process");

  std::vector<ProcessEntry> list;
  ASSERT_TRUE(ListProcesses(list, proc.Path().string()));
  std::map<int, std::pair<int, std::string>> got;
  for (const auto& p : list) got[p.Id] = {p.ParentId, ToUtf8(p.ExeFile)};
  std::map<int, std::pair<int, std::string>> expected = {
      {10, {1, "QuillmereTapestry"}},   {11, {10, "Old Build"}}, {12, {10, "QuillmereTapestry"}},
      {13, {1, "sshd"}},                {14, {2, "kworker/0:1"}},
  };
  EXPECT_EQ(got, expected);
}

TEST(Processes, DataRootComesFromTheEnvironmentAsItWasStarted) {
  testsupport::TempDir proc;
  namespace fs = std::filesystem;
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  const std::string accountRoot = std::string(account->pw_dir) + "/.local/share";
  struct Case {
    const char* name;
    std::optional<std::string> environ;  // none: no environ file
    std::optional<std::string> root;     // none: not known
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"data home", "PATH=/bin\0XDG_DATA_HOME=/x/share\0HOME=/h\0"s, "/x/share"},
      {"data home with a slash at its end", "XDG_DATA_HOME=/x/share//\0"s, "/x/share"},
      {"home", "HOME=/h\0"s, "/h/.local/share"},
      {"home with a slash at its end, no end after the last", "HOME=/h/\0LANG=C"s, "/h/.local/share"},
      {"a relative data home is passed over", "XDG_DATA_HOME=share\0HOME=/h\0"s, "/h/.local/share"},
      {"an empty data home is passed over", "XDG_DATA_HOME=\0HOME=/h\0"s, "/h/.local/share"},
      {"the first of a home", "HOME=/a\0HOME=/b\0"s, "/a/.local/share"},
      {"the first of a data home", "XDG_DATA_HOME=/c\0XDG_DATA_HOME=/d\0"s, "/c"},
      {"names that only end or start alike", "MYHOME=/m\0HOME_OLD=/o\0OLD_XDG_DATA_HOME=/p\0HOME=/h\0"s,
       "/h/.local/share"},
      {"a value holding '='", "HOME=/h=1\0"s, "/h=1/.local/share"},
      {"no home: the account's", "LANG=C\0"s, accountRoot},
      {"an empty environment: the account's", ""s, accountRoot},
      {"no environ file", std::nullopt, std::nullopt},
  };
  std::map<int, std::string> names;
  int pid = 30;
  for (const Case& c : cases) {
    const std::string dir = std::to_string(pid);
    fs::create_directories(proc.Path() / dir);
    proc.Write(dir + "/stat", dir + " (game) S 1 " + dir);
    proc.Write(dir + "/comm", "game\n");
    if (c.environ) proc.Write(dir + "/environ", *c.environ);
    names[pid++] = c.name;
  }
  // An environ that cannot be read (a folder opens, but gives no bytes).
  const int unreadable = pid;
  fs::create_directories(proc.Path() / std::to_string(unreadable) / "environ");
  proc.Write(std::to_string(unreadable) + "/stat", std::to_string(unreadable) + " (game) S 1 0");
  proc.Write(std::to_string(unreadable) + "/comm", "game\n");

  std::vector<ProcessEntry> list;
  ASSERT_TRUE(ListProcesses(list, proc.Path().string()));
  std::map<int, std::optional<String>> got;
  for (const auto& p : list) got[p.Id] = p.DataRoot;
  pid = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(got.count(pid));
    const std::optional<String> expected =
        c.root ? std::optional<String>(FromUtf8(*c.root)) : std::optional<String>();
    EXPECT_EQ(got[pid], expected);
    ++pid;
  }
  ASSERT_TRUE(got.count(unreadable));
  EXPECT_FALSE(got[unreadable].has_value());
}

TEST(Processes, AnotherUsersEnvironmentIsNotRead) {
  testsupport::TempDir proc;
  std::filesystem::create_directories(proc.Path() / "21");
  proc.Write("21/stat", "21 (game) S 1 21");
  proc.Write("21/comm", "game\n");
  proc.Write("21/environ", std::string("XDG_DATA_HOME=/x/share\0", 23));
  if (::chown((proc.Path() / "21").c_str(), ::getuid() + 1, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "cannot give a folder to another user";
  std::vector<ProcessEntry> list;
  ASSERT_TRUE(ListProcesses(list, proc.Path().string()));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].isOwnUser);
  EXPECT_FALSE(list[0].DataRoot.has_value());
}

TEST(Processes, MissingProcessFolderGivesNoSnapshot) {
  std::vector<ProcessEntry> list{ProcessEntry{}};
  EXPECT_FALSE(ListProcesses(list, "/nonexistent/proc"));
  EXPECT_TRUE(list.empty());
}
