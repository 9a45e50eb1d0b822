#pragma once
// A temporary working folder and per-user root for the folder, settings and log tests, and small
// zip archives made on the spot.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "engine/core/datafiles/Folders.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace datafilestest {

inline bool MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!z) return false;
  bool ok = true;
  for (const auto& [name, data] : entries) {
    zip_fileinfo info{};
    ok = ok && zipOpenNewFileInZip64(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(z, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(z) == ZIP_OK;
  }
  return zipClose(z, nullptr) == ZIP_OK && ok;
}

inline unsigned ModeOf(const std::filesystem::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Works inside a temporary folder with the per-user root "roam" in it, and the folder settings
// back at their defaults.
class DataFolderTest : public testing::Test {
protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    roam = dir.Path() / "roam";
    std::filesystem::create_directories(roam);
    platform::SetUserDataRoot(platform::FromUtf8(roam.string()));
    SetFolderTitles(u"App", u"Screens", u"PopUps", u"Local");
    AutoCreateScreensFolder = 1;
    AutoCreatePopUpsFolder = 1;
    AppPaths().clear();
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    platform::SetUserDataRoot(u"");
    platform::ForgetFolderCache();
    AppPaths().clear();
  }

  std::string Roam(const std::string& rest = "") const { return roam.string() + rest; }

  testsupport::TempDir dir;
  std::filesystem::path roam;

private:
  std::filesystem::path old_;
};

}  // namespace datafilestest
