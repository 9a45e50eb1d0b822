#pragma once
// A save run again and again with one fault at each of the steps by which it changes files: the
// process killed just before the step, or the step failing as a failing system call does. What
// the files hold after each run is what the next start of the game finds.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/Files.h"

namespace testsupport {

enum class Fault { Kill, Fail };

inline const char* StepName(platform::FileStep step) {
  switch (step) {
    case platform::FileStep::CreateTemporary: return "making the temporary file";
    case platform::FileStep::Write: return "writing";
    case platform::FileStep::Sync: return "syncing";
    case platform::FileStep::Close: return "closing";
    case platform::FileStep::Rename: return "renaming into place";
    case platform::FileStep::SyncFolder: return "syncing the folder";
    case platform::FileStep::Delete: return "deleting";
    case platform::FileStep::Move: return "moving";
  }
  return "?";
}

// Where one run's fault fell.
struct FaultPoint {
  int index = 0;  // the step's number in the save, from 0
  platform::FileStep step{};
  std::string path;
  std::string Describe(Fault fault) const {
    return std::string(fault == Fault::Kill ? "killed before " : "failed at ") + StepName(step) + " '" + path +
           "' (step " + std::to_string(index) + ")";
  }
};

// For every step the save takes: prepare (the files and the state before the save), the save with
// the fault at that step, then check. A kill runs the save in a child process that ends at the
// step at once, as SIGKILL would end it; a failure runs it here, that one step failing. Returns
// the number of steps the save takes without a fault.
inline int ForEachFileStep(Fault fault, const std::function<void()>& prepare, const std::function<void()>& save,
                           const std::function<void(const FaultPoint&)>& check) {
  for (int index = 0;; ++index) {
    prepare();
    FaultPoint point;
    point.index = index;
    bool reached = false;
    if (fault == Fault::Kill) {
      int report[2];
      if (pipe(report) != 0) {
        ADD_FAILURE() << "no pipe";
        return index;
      }
      const pid_t child = fork();
      if (child == 0) {
        close(report[0]);
        int seen = 0;
        platform::SetFileStepHook([&](platform::FileStep step, const std::string& path) {
          if (seen++ != index) return true;
          const std::string line = std::to_string(static_cast<int>(step)) + " " + path;
          if (write(report[1], line.data(), line.size()) < 0) _exit(3);
          _exit(0);
          return true;
        });
        save();
        _exit(1);  // the save ended before the step: there is none of that number
      }
      close(report[1]);
      std::string line;
      char buf[4096];
      for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;) line.append(buf, static_cast<size_t>(n));
      close(report[0]);
      int status = 0;
      waitpid(child, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        ADD_FAILURE() << "the save's process ended unexpectedly at step " << index;
        return index;
      }
      reached = WEXITSTATUS(status) == 0;
      if (reached) {
        const size_t space = line.find(' ');
        point.step = static_cast<platform::FileStep>(std::stoi(line.substr(0, space)));
        point.path = line.substr(space + 1);
      }
    } else {
      int seen = 0;
      platform::SetFileStepHook([&](platform::FileStep step, const std::string& path) {
        if (seen++ != index) return true;
        reached = true;
        point.step = step;
        point.path = path;
        return false;
      });
      save();
      platform::SetFileStepHook(nullptr);
    }
    platform::ForgetFolderCache();
    if (!reached) return index;
    SCOPED_TRACE(point.Describe(fault));
    check(point);
  }
}

}  // namespace testsupport
