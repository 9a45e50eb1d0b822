#pragma once
// The data and per-user folder globals and the working folder, kept while a test points them into
// its temporary folder and put back after. Header only, like FrameDriver.h.
#include <filesystem>
#include <vector>

#include "engine/core/datafiles/Folders.h"
#include "platform/Files.h"
#include "platform/String.h"

namespace testsupport {

class SavedFolders {
public:
  // Keeps the folders and the working folder, then makes workingFolder the working folder.
  void Save(const std::filesystem::path& workingFolder) {
    old_ = std::filesystem::current_path();
    saved_ = {BaseDir, ScreensFolder, PopUpsFolder, LocalFolder, UserFolder, AppDataFolder, FontsFolder};
    std::filesystem::current_path(workingFolder);
  }
  // Puts back what Save kept, if it ran (a set-up may stop before), and forgets the folder cache.
  void Restore() {
    if (saved_.empty()) return;
    BaseDir = saved_[0];
    ScreensFolder = saved_[1];
    PopUpsFolder = saved_[2];
    LocalFolder = saved_[3];
    UserFolder = saved_[4];
    AppDataFolder = saved_[5];
    FontsFolder = saved_[6];
    saved_.clear();
    std::filesystem::current_path(old_);
    platform::ForgetFolderCache();
  }

private:
  std::filesystem::path old_;
  std::vector<String> saved_;
};

}  // namespace testsupport
