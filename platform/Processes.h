#pragma once
// The running processes of the system, read from /proc (the program's own executable is in
// System.h).
#include <cstdint>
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
};

// Takes a snapshot of the running processes, in the order /proc lists them. Processes that end
// while they are read, or whose entries cannot be read, are left out. False when the process
// folder cannot be listed at all. The folder can be replaced for tests.
bool ListProcesses(std::vector<ProcessEntry>& out, const std::string& procRoot = "/proc");

}  // namespace platform
