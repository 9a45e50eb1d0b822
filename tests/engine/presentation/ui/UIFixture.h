#pragma once
// A temporary data folder with a screens folder, a replaced clock, a pointer set by hand each
// frame, empty loader queues and registries, and the widgets' screen seams installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/appcore/Loader.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/FatalError.h"
#include "engine/core/system/GlobalAccess.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/ui/UIAnimImage.h"
#include "engine/presentation/ui/UIImage.h"
#include "platform/Clock.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "support/FrameDriver.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace uitest {

// A w x h 32-bit BMP of one colour.
inline std::string Bmp(int w, int h, uint32_t argb = 0xFFFFFFFF) {
  std::string s = "BM";
  auto le = [&s](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  const uint32_t pixels = static_cast<uint32_t>(w * h * 4);
  le(54 + pixels, 4);
  le(0, 4);
  le(54, 4);
  le(40, 4);
  le(static_cast<uint32_t>(w), 4);
  le(static_cast<uint32_t>(h), 4);
  le(1, 2);
  le(32, 2);
  le(0, 4);
  le(pixels, 4);
  le(2835, 4);
  le(2835, 4);
  le(0, 4);
  le(0, 4);
  for (int i = 0; i < w * h; ++i) le(argb, 4);
  return s;
}

class UIFixture : public ::testing::Test {
protected:
  void SetUp() override {
    TUIObject::StaticClass();
    TUIImage::StaticClass();
    TUIAnimImage::StaticClass();
    folders_.Save(dir_.Path());
    BaseDir = platform::FromUtf8(dir_.Path().string()) + u"/";
    ScreensFolder = BaseDir + u"Screens/";
    PopUpsFolder = BaseDir + u"PopUps/";
    LocalFolder = BaseDir + u"Local/en/";
    AppDataFolder = BaseDir + u"App/";
    for (const String& f : {ScreensFolder, PopUpsFolder, LocalFolder + u"txt/", AppDataFolder})
      platform::CreateDir(f, true);
    platform::ForgetFolderCache();
    now_ = 1000;
    testsupport::ReplaceClock(now_);
    Mouse::ResetState();
    Loader::Clear();
    GlobalAccessManager::Functions().clear();
    TUIObject::ClickHook = nullptr;
    TUIObject::HoverHook = nullptr;
    TUIObject::ForgetHovered();
    InstallWidgetScreenHooks();
    ClearRecentReports();
    platform::ResetDrawState();
    SetFatalErrorFunction([this](const String& text) { fatal.push_back(text); });
  }

  void TearDown() override {
    SetFatalErrorFunction({});
    TAppScreen::UIHooks() = TScreenUIHooks();
    TUIObject::ClickHook = nullptr;
    TUIObject::HoverHook = nullptr;
    TUIObject::ForgetHovered();
    GlobalAccessManager::Functions().clear();
    Loader::Clear();
    Mouse::ResetState();
    testsupport::RestoreClock();
    folders_.Restore();
  }

  // A screen named name (its folder is made), not registered with the frame loop.
  static Ref<TAppScreen> MakeScreen(const char* name) {
    Ref<TAppScreen> s = New<TAppScreen>();
    s->Name = platform::S(name);
    platform::CreateDir(s->GetUrl(), true);
    return s;
  }

  // The screen's file with the given object blocks, read by its set-up.
  void LoadScreen(const Ref<TAppScreen>& s, const std::string& objects, const std::string& flags = "1 0 0 0 1 0") {
    const std::string folder = platform::ToUtf8(s->GetUrl());
    WriteFile(folder + platform::ToUtf8(s->Name) + ".AppScreen",
              "Data{\n\tType = 0\n\tFlags = \"" + flags + "\"\n}\n" + objects);
    s->Setup();
  }

  // One frame of the screen: world transforms, then its update.
  static void Frame(const Ref<TAppScreen>& s) {
    s->CalculateChildren();
    s->UpdateScreen();
  }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    platform::WriteFileAtomic(platform::FromUtf8(path), bytes);
    platform::ForgetFolderCache();
  }

  void Advance(int64_t ms) { now_ += ms; }

  testsupport::TempDir dir_;
  std::vector<String> fatal;
  int64_t now_ = 0;

private:
  testsupport::SavedFolders folders_;
};

}  // namespace uitest
