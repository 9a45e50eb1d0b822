#pragma once
// A temporary working folder with an application-data folder, a headless display, fatal errors and
// message boxes turned into records, and the display set-up back at its start state afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/FatalError.h"
#include "engine/core/system/Graphics.h"
#include "engine/core/system/Mouse.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "support/TempDir.h"

namespace displaytest {

class DisplayFixture : public ::testing::Test {
protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    platform::ForgetFolderCache();
    oldAppData_ = AppDataFolder;
    oldBase_ = BaseDir;
    AppDataFolder = platform::FromUtf8(dir_.File("App") + "/");
    BaseDir = platform::FromUtf8(dir_.Path().string() + "/");
    std::filesystem::create_directories(dir_.Path() / "App");
    FullScreen = 0;
    Stretched = 0;
    CustomCursor = 1;
    OpenedGraphics::ResetState();
    Mouse::ResetState();
    platform::SetHeadlessDisplay(true);
    platform::PollSystem();  // pointer events a former test left queued (a warp) are spent now
    SetFatalErrorFunction([this](const String& text) { fatal.push_back(text); });
    SetAppMessageFunction([this](const String& text) { messages.push_back(text); });
  }

  void TearDown() override {
    SetFatalErrorFunction({});
    SetAppMessageFunction({});
    SetDisplayDevice({});
    OpenedGraphics::ResetState();
    Mouse::ResetState();
    AppDataFolder = oldAppData_;
    BaseDir = oldBase_;
    FullScreen = 0;
    Stretched = 0;
    std::filesystem::current_path(old_);
    platform::ForgetFolderCache();
  }

  void WriteFile(const std::string& name, const std::string& text) {
    dir_.Write(name, text);
    platform::ForgetFolderCache();
  }

  testsupport::TempDir dir_;
  std::vector<String> fatal;
  std::vector<String> messages;

private:
  std::filesystem::path old_;
  String oldAppData_, oldBase_;
};

}  // namespace displaytest
