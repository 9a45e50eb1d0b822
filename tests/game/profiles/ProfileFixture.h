#pragma once
// A per-user folder in a temporary folder, the three screens the flow changes to, and a stand-in
// board behind the profile's level hooks.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenCrosser.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "game/shell/TempScreen.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/profiles/ProfilesFile.h"
#include "gamebase/screens/PopUp.h"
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

// A player of that name, not listed and not loaded.
inline Ref<TProfile> Named(const char16_t* name) {
  Ref<TProfile> p = New<TProfile>();
  p->Name = name;
  return p;
}

// Whether a warning or an error since the reports were last cleared says this.
inline bool Reported(const char16_t* part) {
  for (const ReportLine& r : RecentReports())
    if (r.text.find(part) != String::npos) return true;
  return false;
}

// A per-user folder in memory when the system has one: these tests save many times, and each
// save waits for the disk otherwise.
class MemoryFolder {
public:
  MemoryFolder() {
    char pattern[] = "/dev/shm/qt-profiles-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~MemoryFolder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

class ProfileFixture : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = {BaseDir, UserFolder};
    const String root = U(dir_.Path().string()) + u"/";
    BaseDir = root + u"Data/";
    UserFolder = memory_.Path().empty() ? root + u"User/" : U(memory_.Path()) + u"/";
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
    platform::SetFileStepHook(nullptr);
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
    ProfilesFileUnreadable = false;
    ProfilesFileDamaged = false;
    ProfilesBeyondLimit.clear();
    ProfilesRefused.clear();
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
  // Raw bytes into the per-user folder, as a damaged disk or an old version may leave them.
  static void WriteUser(const std::string& name, const std::string& bytes) {
    std::ofstream(platform::ToUtf8(UserFolder) + name, std::ios::binary) << bytes;
    platform::ForgetFolderCache();
  }
  // A path in the per-user folder, whether it is there, and its bytes.
  static std::string User(const std::string& name) { return platform::ToUtf8(UserFolder) + name; }
  static bool UserHas(const std::string& name) { return std::filesystem::exists(User(name)); }
  static std::string ReadUser(const std::string& name) {
    std::ifstream in(User(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // An empty per-user folder and no failure told yet.
  static void EmptyUserFolder() {
    std::filesystem::remove_all(platform::ToUtf8(UserFolder));
    std::filesystem::create_directories(platform::ToUtf8(UserFolder));
    platform::ForgetFolderCache();
    PendingNotices().clear();
    FailingSaves().clear();
  }
  String Level(const std::string& file) const { return BaseDir + U("MainGame/Levels/" + file); }

  testsupport::TempDir dir_;
  MemoryFolder memory_;
  std::vector<String> saved_;
  std::vector<String> loads;
  std::vector<Ref<Object>> setLevels;
  std::pair<int, int> diary{0, 0};
};

}  // namespace profiletest
