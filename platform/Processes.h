#pragma once
// The running processes of the system, read from /proc (the program's own executable is in
// System.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/String.h"

namespace platform {

// One running process of a snapshot.
struct ProcessEntry {
  int32_t Id = 0;
  int32_t ParentId = 0;
  // The executable's file name without folder: the target of /proc/<pid>/exe, else the kernel's
  // short name (comm), completed from the command line when the kernel cut it short.
  String ExeFile;
  // Run by the user this program runs as.
  bool isOwnUser = true;
  // For a process of this user, the root of the per-user data folders its environment gives
  // (UserDataRoot's rule, from its XDG_DATA_HOME and HOME as it was started); none when its
  // environment could not be read, and none for another user's.
  std::optional<String> DataRoot = std::nullopt;
};

// Takes a snapshot of the running processes, in the order /proc lists them. Processes that end
// while they are read, or whose entries cannot be read, are left out. False when the process
// folder cannot be listed at all. The folder can be replaced for tests.
bool ListProcesses(std::vector<ProcessEntry>& out, const std::string& procRoot = "/proc");

}  // namespace platform
