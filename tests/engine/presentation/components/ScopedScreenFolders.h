#pragma once
// A temporary folder that stands in for the data folder while this lives: the working folder,
// BaseDir, ScreensFolder, PopUpsFolder and LocalFolder point into it ("Local/en/txt/" made), and
// all of them are put back when it goes, however the test ends.
#include "engine/core/datafiles/Folders.h"
#include "platform/Files.h"
#include "platform/String.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

class ScopedScreenFolders {
public:
  ScopedScreenFolders() {
    folders_.Save(dir_.Path());
    BaseDir = platform::FromUtf8(dir_.Path().string()) + u"/";
    ScreensFolder = BaseDir + u"Screens/";
    PopUpsFolder = BaseDir + u"PopUps/";
    LocalFolder = BaseDir + u"Local/en/";
    platform::CreateDir(LocalFolder + u"txt/", true);
    platform::ForgetFolderCache();
  }
  ~ScopedScreenFolders() { folders_.Restore(); }
  ScopedScreenFolders(const ScopedScreenFolders&) = delete;
  ScopedScreenFolders& operator=(const ScopedScreenFolders&) = delete;

private:
  // Made first and removed last, once the working folder is back.
  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
};
