#pragma once
// A per-user folder in a temporary folder, the three screens the flow changes to, and a stand-in
// board behind the profile's level hooks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenCrosser.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "game/profiles/Profile.h"
#include "game/profiles/ProfilesFile.h"
#include "game/shell/TempScreen.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace profiletest {

// What the board's level stands for here: the file it came from and what the summary reads.
class FakeLevel : public Object {
public:
  String path;
  int starsLost = 0;
  int score = 0;
};

inline String U(const std::string& utf8) { return platform::FromUtf8(utf8); }

class ProfileFixture : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = {BaseDir, UserFolder};
    const String root = U(dir_.Path().string()) + u"/";
    BaseDir = root + u"Data/";
    UserFolder = root + u"User/";
    std::filesystem::create_directories(dir_.Path() / "User");
    platform::ForgetFolderCache();
    MainLoop::ResetState();
    Loader::Clear();
    ClearRecentReports();
    for (auto [id, name] : {std::pair{1, u"MainGame"}, {2, u"Map"}, {101, u"Diary"}}) {
      Ref<TTempScreen> screen = New<TTempScreen>();
      screen->Init(id, name);
    }
    ProfileSeams& seams = GetProfileSeams();
    seams = ProfileSeams{};
    seams.LoadLevel = [this](StringView path) {
      loads.emplace_back(path);
      Ref<FakeLevel> level = New<FakeLevel>();
      level->path = String(path);
      return Ref<Object>(level);
    };
    seams.SaveLevel = [](const Ref<Object>& level, StringView path) {
      return platform::SaveText(path, Cast<FakeLevel>(level)->path);
    };
    seams.SetLevel = [this](const Ref<Object>& level) { setLevels.push_back(level); };
    seams.LevelStarsLost = [](const Ref<Object>& level) { return Cast<FakeLevel>(level)->starsLost; };
    seams.LevelScore = [](const Ref<Object>& level) { return Cast<FakeLevel>(level)->score; };
    seams.SetDiaryLevel = [this](int stage, int level) { diary = {stage, level}; };
    ResetProfiles();
  }
  void TearDown() override {
    ResetProfiles();
    GetProfileSeams() = ProfileSeams{};
    MainLoop::ResetState();
    Loader::Clear();
    BaseDir = saved_[0];
    UserFolder = saved_[1];
    platform::ForgetFolderCache();
  }
  static void ResetProfiles() {
    ProfilesList.clear();
    CurrentProfile = nullptr;
    ProfilesLoaded = 0;
  }
  // The screen a cross-fade asked for, and what it runs at the switch.
  static String Target() {
    const Ref<TAppScreen> to = GetScreenCrosser()->Screen.size() > 1 ? GetScreenCrosser()->Screen[1] : nullptr;
    return to ? to->Name : String();
  }
  static void RunSwitchFunction() {
    if (GetScreenCrosser()->Func) GetScreenCrosser()->Func();
  }
  static int Warnings() {
    int n = 0;
    for (const ReportLine& line : RecentReports())
      if (line.kind == ReportKind::Warning) ++n;
    return n;
  }
  String LevelPath(const Ref<TProfile>& profile) const {
    return profile->CurrLevel ? Cast<FakeLevel>(profile->CurrLevel)->path : String();
  }
  String Level(const std::string& file) const { return BaseDir + U("MainGame/Levels/" + file); }

  testsupport::TempDir dir_;
  std::vector<String> saved_;
  std::vector<String> loads;
  std::vector<Ref<Object>> setLevels;
  std::pair<int, int> diary{0, 0};
};

}  // namespace profiletest
