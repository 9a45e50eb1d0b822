/*
 * Runs ListProcesses on the live system, on a made-up process folder and on a folder that does not
 * exist. The live run can vouch only for this process and its parent, so the choice of a name is
 * checked on the made-up folder, where its sources can be left out at will. Entries are compared
 * as a map keyed by process id, so the order of the list does not matter.
 */
#include "platform/Processes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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
  // The name itself holds a closing bracket, so the fields after it count from the last one; the
  // link's " (deleted)" ending is not part of the name.
  add("11", "11 (odd) name) R 10 11", "/opt/game/Old Build (deleted)", "odd) name\n", "");
  // The comm text stops at 15 characters, so the 17-character name has to come from the command
  // line. The length 23 keeps both zero bytes.
  add("12", "12 (QuillmereTapest) S 10 12", nullptr, "QuillmereTapest\n",
      std::string("./QuillmereTapestry\0-x\0", 23));
  add("13", "13 (sshd) S 1 13", nullptr, "sshd\n", std::string("sshd: ann@pts/0\0", 16));
  add("14", "14 (kworker/0:1) I 2 0", nullptr, "kworker/0:1\n", "");
  add("15", "", "/bin/gone", "gone\n", "");  // ended while read: no stat
  // Nothing here gives a name, so the entry is missing from the expected map.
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

TEST(Processes, MissingProcessFolderGivesNoSnapshot) {
  // Starts with one entry to show that a failing call empties the list.
  std::vector<ProcessEntry> list{ProcessEntry{}};
  EXPECT_FALSE(ListProcesses(list, "/nonexistent/proc"));
  EXPECT_TRUE(list.empty());
}
