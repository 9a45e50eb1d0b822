/*
 * Gives media tests a private folder to work in and small pictures to load. SetUp() saves the
 * working directory and the engine's global folders, points them into the temporary directory and
 * starts collecting fatal errors; TearDown() undoes this. Tests write files with Write(), name
 * them with PathOf() and read the outcome from fatal and Warnings(). A derived fixture that
 * overrides either step must call the base one, or the globals stay unset or changed.
 */
#pragma once
// A temporary working and data folder for the image and font tests, pictures written on the spot,
// fatal errors turned into records, and the warnings they raise.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/FatalError.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace mediatest {

// A w x h 32-bit BMP filled with one colour.
inline std::string Bmp(int w, int h, uint32_t argb = 0xFFFFFFFF) {
  std::string s = "BM";
  auto le32 = [&s](uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  auto le16 = [&s](uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8 & 0xFF));
  };
  const uint32_t pixels = static_cast<uint32_t>(w * h * 4);
  // The pixels start after a 14-byte file header and a 40-byte info header, 54 bytes in all. At 4
  // bytes per pixel the rows need no padding.
  le32(54 + pixels);
  le32(0);
  le32(54);
  le32(40);
  le32(static_cast<uint32_t>(w));
  le32(static_cast<uint32_t>(h));
  le16(1);
  le16(32);
  le32(0);
  le32(pixels);
  le32(2835);
  le32(2835);
  le32(0);
  le32(0);
  for (int i = 0; i < w * h; ++i) le32(argb);
  return s;
}

class MediaFixture : public ::testing::Test {
protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    oldBase_ = BaseDir;
    oldAppData_ = AppDataFolder;
    oldFonts_ = FontsFolder;
    BaseDir = platform::FromUtf8(dir_.Path().string() + "/");
    AppDataFolder = BaseDir + u"App/";
    FontsFolder = AppDataFolder;
    std::filesystem::create_directories(dir_.Path() / "App");
    platform::ForgetFolderCache();
    ClearRecentReports();
    SetFatalErrorFunction([this](const String& text) { fatal.push_back(text); });
  }
  void TearDown() override {
    // The installed function captures this, so it must be gone before the fixture is destroyed.
    SetFatalErrorFunction({});
    BaseDir = oldBase_;
    AppDataFolder = oldAppData_;
    FontsFolder = oldFonts_;
    std::filesystem::current_path(old_);
    platform::ForgetFolderCache();
  }

  // Writes the file and gives its full path.
  String Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.Write(name, bytes);
    // Folder contents are cached, so a file written after a lookup could otherwise go unnoticed.
    platform::ForgetFolderCache();
    return platform::FromUtf8(path);
  }
  String PathOf(const std::string& name) const { return platform::FromUtf8(dir_.File(name)); }

  std::vector<String> Warnings() const {
    std::vector<String> out;
    for (const ReportLine& r : RecentReports())
      if (r.kind == ReportKind::Warning) out.push_back(r.text);
    return out;
  }

  testsupport::TempDir dir_;
  std::vector<String> fatal;

private:
  std::filesystem::path old_;
  String oldBase_, oldAppData_, oldFonts_;
};

}  // namespace mediatest
