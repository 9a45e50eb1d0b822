#pragma once
// Text tests work in a temporary data folder with the DejaVu fonts at known sizes, an empty style
// registry and no colour formats, and put the drawing state back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/presentation/text/TextBox.h"
#include "engine/presentation/text/TextClass.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace texttest {

inline const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char kMono[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class TextFixture : public ::testing::Test {
protected:
  void SetUp() override {
    oldAppData_ = AppDataFolder;
    oldFonts_ = FontsFolder;
    AppDataFolder = platform::FromUtf8(dir_.Path().string() + "/");
    FontsFolder = AppDataFolder;
    platform::ForgetFolderCache();
    ClassManager::ResetState();
    Formats().clear();
    ClearRecentReports();
    platform::ResetDrawState();
    // DejaVu Sans at 16 pixels: "Hello" is 40 wide, a blank 5, lines 19 high; at 20, lines 23 high.
    // The mono face: 10 a character.
    sans16 = CreateTextClass(GetAppFont(platform::FromUtf8(kSans), 16), nullptr, nullptr, nullptr);
    sans20 = CreateTextClass(GetAppFont(platform::FromUtf8(kSans), 20), nullptr, nullptr, nullptr);
    mono16 = CreateTextClass(GetAppFont(platform::FromUtf8(kMono), 16), nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    ClassManager::ResetState();
    Formats().clear();
    platform::ResetDrawState();
    AppDataFolder = oldAppData_;
    FontsFolder = oldFonts_;
    platform::ForgetFolderCache();
  }

  void Write(const std::string& name, const std::string& text) {
    dir_.Write(name, text);
    platform::ForgetFolderCache();
  }

  static std::vector<String> LineTexts(const TTextBox& box) {
    std::vector<String> out;
    for (const Ref<TWordLine>& line : box.lines) {
      String text;
      for (size_t i = 0; i < line->words.size(); ++i) text += (i ? u" " : u"") + line->words[i]->t;
      out.push_back(text);
    }
    return out;
  }

  testsupport::TempDir dir_;
  Ref<TTextClass> sans16, sans20, mono16;

private:
  String oldAppData_, oldFonts_;
};

}  // namespace texttest
