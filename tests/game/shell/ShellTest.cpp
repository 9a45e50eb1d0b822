// The loading screen's bar and cover over the loader's queues, the background loader, and the
// application end that saves once and ends with exit code 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/DeltaTime.h"
#include "engine/core/system/FatalError.h"
#include "engine/presentation/media/MediaFixture.h"
#include "engine/presentation/ui/UIImage.h"
#include "game/shell/AppEnd.h"
#include "game/shell/GameStartup.h"
#include "game/shell/LoadingScreen.h"
#include "game/title/Options.h"
#include "gamebase/profiles/ProfilesFile.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/DrawRecorder.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "support/BuildPaths.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace {

const char* kLoadingScreenFile =
    "Data{\n\tType = 0\n\tFlags = \"1 0 0 0 1 1\"\n}\n"
    "Object{\n\tType = 2, \"TUIImage\"\n\tBase = \"ImageBack\", 1\n\tUrl = \"Back.bmp\"\n}\n"
    "Object{\n\tType = 2, \"TUIImage\"\n\tBase = \"BarBack\", 2\n\tUrl = \"Bar.bmp\"\n}\n"
    "Object{\n\tType = 2, \"TUIImage\"\n\tBase = \"Bar\", 3\n\tUrl = \"Bar.bmp\"\n}\n"
    "Object{\n\tType = 2, \"TUIImage\"\n\tBase = \"ImageBack2\", 4\n\tUrl = \"Cover.bmp\"\n}\n";

class ShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    folders_.Save(dir_.Path());
    platform::ForgetFolderCache();
    const String root = platform::FromUtf8(dir_.Path().string()) + u"/";
    BaseDir = ScreensFolder = PopUpsFolder = root;
    LocalFolder = root + u"Local/en/";
    UserFolder = root + u"User/";
    std::filesystem::create_directories(dir_.Path() / "User");
    TUIImage::StaticClass();
    TLoadingScreen::StaticClass();
    TBackground::StaticClass();
    MainLoop::ResetState();
    Loader::Clear();
    ResetAppEnd();
    ClearRecentReports();
    // Every read of the clock is one 60-fps frame later.
    platform::SetMillisecsSource([this] { return now_ += 17; });
  }
  void TearDown() override {
    OptionsPopUp() = nullptr;
    platform::SetMillisecsSource(nullptr);
    MainLoop::ResetState();
    Loader::Clear();
    folders_.Restore();
  }
  // The shipped options pop-up, whose objects it binds; the application end saves through it.
  void ShipOptions() {
    std::filesystem::copy(std::filesystem::path(testsupport::DataFolder()) / "Options", dir_.Path() / "Options",
                          std::filesystem::copy_options::recursive);
    platform::ForgetFolderCache();
  }
  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
  int64_t now_ = 1000;
};

TEST_F(ShellTest, TheBarGrowsOneStepAFrameThenTheCoverFadesIn) {
  platform::SetHeadlessDisplay(true);
  ASSERT_TRUE(platform::OpenDisplay(320, 240));
  dir_.Write("LoadingScreen/LoadingScreen.AppScreen", kLoadingScreenFile);
  dir_.Write("LoadingScreen/Back.bmp", mediatest::Bmp(4, 4));
  dir_.Write("LoadingScreen/Bar.bmp", mediatest::Bmp(8, 2));
  dir_.Write("LoadingScreen/Cover.bmp", mediatest::Bmp(2, 2, 0xFF000000));

  struct Case {
    int functions;      // queued besides the loading screen itself
    int counterAtLoad;  // the bar's steps when the loader answers that all is done
  };
  for (const Case& c : {Case{3, 5}, Case{40, 29}}) {
    SCOPED_TRACE(c.functions);
    MainLoop::ResetState();
    Loader::Clear();
    Ref<TLoadingScreen> screen = CreateLoadingScreen();
    EXPECT_EQ(screen->isNotSuspentionAware, 1);
    EXPECT_EQ(FindScreenByName(u"loadingscreen"), screen);
    screen->Setup();
    ASSERT_TRUE(screen->LoadingImage);
    ASSERT_TRUE(screen->LoadingCover);
    screen->LoadingCover->Reload2();  // the loader would have brought the cover's picture
    EXPECT_FLOAT_EQ(screen->LoadingImage->DrawRectW, 0);
    int ran = 0;
    for (int i = 0; i < c.functions; ++i) QueueLoaderFunction([&ran] { ++ran; });

    // One step per frame: the screen itself, then one function each frame, then "all done".
    int frames = 0;
    while (screen->State == 0 && frames < 100) {
      screen->UpdateScreen();
      ++frames;
      if (screen->State == 0) {
        EXPECT_EQ(screen->Counter, std::min(frames, 29));
        EXPECT_FLOAT_EQ(screen->LoadingImage->DrawRectW, 1024.0f * std::min(frames, 29) / 29.0f);
        EXPECT_FLOAT_EQ(screen->LoadingImage->DrawRectH, 147);
      }
    }
    EXPECT_EQ(ran, c.functions);
    EXPECT_EQ(screen->isGameLoaded, 1);
    EXPECT_EQ(screen->Counter, c.counterAtLoad);
    EXPECT_EQ(screen->Per, 0);

    // The cover fades in over about 20 frames, stays one more at full alpha, then the switch.
    // What is drawn: the cover, the screen's last picture, rises to full alpha.
    frames = 0;
    std::vector<float> coverAlpha;
    while (screen->State == 1 && frames < 100) {
      screen->UpdateScreen();
      ++frames;
      platform::DrawRecorder recorder;
      screen->DrawScreen();
      float last = -1;
      for (const platform::DrawCall& call : recorder.Calls())
        if (call.op == platform::DrawOp::Image || call.op == platform::DrawOp::SubImage) last = call.state.alpha;
      coverAlpha.push_back(last);
    }
    ASSERT_FALSE(coverAlpha.empty());
    EXPECT_LT(coverAlpha.front(), 0.1f);
    EXPECT_FLOAT_EQ(coverAlpha.back(), 1);
    for (size_t i = 1; i < coverAlpha.size(); ++i) EXPECT_GE(coverAlpha[i], coverAlpha[i - 1]) << i;
    EXPECT_EQ(screen->State, 2);
    EXPECT_FLOAT_EQ(screen->Per, 1);
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 23);
    ProfilesLoaded = 0;
    screen->UpdateScreen();
    EXPECT_FLOAT_EQ(screen->LoadingCover->RGB->a, 1);
    EXPECT_EQ(ProfilesLoaded, 1);  // the players are read once the cover is up
    ProfilesLoaded = 0;
  }
  platform::ShutdownDisplay();
}

TEST_F(ShellTest, GivenTheQueuedStepsTheBarReachesItsEndWhenLoadingDoes) {
  platform::SetHeadlessDisplay(true);
  ASSERT_TRUE(platform::OpenDisplay(320, 240));
  dir_.Write("LoadingScreen/LoadingScreen.AppScreen", kLoadingScreenFile);
  dir_.Write("LoadingScreen/Back.bmp", mediatest::Bmp(4, 4));
  dir_.Write("LoadingScreen/Bar.bmp", mediatest::Bmp(8, 2));
  dir_.Write("LoadingScreen/Cover.bmp", mediatest::Bmp(2, 2, 0xFF000000));

  struct Case {
    int functions, assets;
    int assetMs;  // each asset's load: over 16 ms, every asset takes a frame of its own
  };
  for (const Case& c : {Case{3, 0, 0}, Case{60, 5, 1}, Case{10, 4, 40}}) {
    SCOPED_TRACE(c.functions);
    MainLoop::ResetState();
    Loader::Clear();
    Ref<TLoadingScreen> screen = CreateLoadingScreen();
    for (int i = 0; i < c.functions; ++i) QueueLoaderFunction([] {});
    for (int i = 0; i < c.assets; ++i) AddAsset(New<TAppAsset>());
    screen->Setup();
    screen->MaxCounter = QueuedLoadingSteps();
    platform::SetMillisecsSource([this, &c] { return now_ += c.assetMs; });
    std::vector<float> widths;
    while (screen->State == 0 && widths.size() < 200) {
      screen->UpdateScreen();
      widths.push_back(screen->LoadingImage->DrawRectW);
    }
    ASSERT_EQ(screen->isGameLoaded, 1);
    EXPECT_FLOAT_EQ(widths.back(), 1024.0f) << "the bar stopped short when loading ended";
    // Slow assets are steps no count foresees: the bar is full a little early and stays so.
    if (c.assetMs <= 16) {
      EXPECT_LT(widths[widths.size() - 2], 1024.0f) << "the bar was full before the last step";
    }
  }
  platform::ShutdownDisplay();
}

TEST_F(ShellTest, BackgroundsLoadAsUnsavedStartedObjectsOrNotAtAll) {
  dir_.Write("Backgrounds/Background-2/Background.GameObject",
             "Type = 0, \"TBackground\"\nBase = \"Background-2\", 0\nFields{\n\tBackgroundIndex = 2\n}\n");
  dir_.Write("Backgrounds/Background-3/Background.GameObject", "Type = 0, \"TGameObject\"\nBase = \"Plain\", 0\n");

  Ref<TBackground> background = LoadBackgroundObject(2);
  ASSERT_TRUE(background);
  EXPECT_EQ(background->BackgroundIndex, 2);
  EXPECT_EQ(background->isNotSaved, 1);
  EXPECT_EQ(background->Parent, nullptr);

  // Another class, and a missing file, give no background; the missing one says so.
  EXPECT_FALSE(LoadBackgroundObject(3));
  ClearRecentReports();
  EXPECT_FALSE(LoadBackgroundObject(4));
  ASSERT_EQ(RecentReports().size(), 1u);
  EXPECT_NE(RecentReports()[0].text.find(u"Background-4/Background.GameObject"), String::npos);
}

TEST_F(ShellTest, TheApplicationEndSavesOnceAndEndsWithZero) {
  std::vector<int> ends;
  MainLoop::SetProcessEndFunction([&ends](int code) { ends.push_back(code); });
  const std::filesystem::path saved = dir_.Path() / "User" / "Settings.txt";
  // The options are saved once the options pop-up has read them.
  ShipOptions();
  CreateOptions()->Setup();
  OnAppEnd();
  EXPECT_TRUE(AppEndDone());
  EXPECT_TRUE(std::filesystem::exists(saved));
  std::filesystem::remove(saved);
  OnAppEnd();
  EXPECT_FALSE(std::filesystem::exists(saved));
  EXPECT_EQ(ends, (std::vector<int>{0, 0}));
}

TEST_F(ShellTest, AShippedLoadingScreenFileCutShortEndsNamingTheFileTheObjectAndTheClass) {
  std::string shipped;
  {
    std::ifstream in(testsupport::SourceDir() + "/data/LoadingScreen/LoadingScreen.AppScreen", std::ios::binary);
    shipped.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_NE(shipped.find("\"ImageBack2\""), std::string::npos);
  std::string unknownClass = shipped;
  unknownClass.replace(unknownClass.find("\"TUIImage\""), 10, "\"TNoSuchClass\"");
  struct Case {
    const char* name;
    std::string text;
    const char16_t* says;
  };
  const Case cases[] = {
      {"empty", "", u"needs an object 'ImageBack' of class 'TUIImage', but has none"},
      // Cut inside the cover's block: its name is never read.
      {"cut short", shipped.substr(0, shipped.find("\"ImageBack2\"") - 12),
       u"needs an object 'ImageBack2' of class 'TUIImage', but has none"},
      {"unknown class", unknownClass, u"needs an object 'ImageBack' of class 'TUIImage', but its 'ImageBack' is a"},
  };
  std::vector<String> fatal;
  SetFatalErrorFunction([&fatal](const String& text) { fatal.push_back(text); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fatal.clear();
    MainLoop::ResetState();
    dir_.Write("LoadingScreen/LoadingScreen.AppScreen", c.text);
    platform::ForgetFolderCache();
    Ref<TLoadingScreen> screen = CreateLoadingScreen();
    EXPECT_THROW(screen->Setup(), AppTerminated);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0].rfind(u"Screen file '" + screen->FileUrl + u"' ", 0), 0u) << platform::ToUtf8(fatal[0]);
    EXPECT_NE(screen->FileUrl.find(u"LoadingScreen.AppScreen"), String::npos);
    EXPECT_NE(fatal[0].find(c.says), String::npos) << platform::ToUtf8(fatal[0]);
  }
  SetFatalErrorFunction({});
}

TEST_F(ShellTest, TheApplicationEndLeavesAnUnreadableSettingsFileAsItIs) {
  MainLoop::SetProcessEndFunction([](int) {});
  // A link to a folder in the file's place: no user can read it as a file, root included. A
  // save would put a new file in the link's place.
  const std::filesystem::path own = dir_.Path() / "User" / "Settings.txt";
  const std::filesystem::path folder = dir_.Path() / "Elsewhere";
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory_symlink(folder, own);
  LoadSettings();
  ShipOptions();
  CreateOptions()->Setup();
  OnAppEnd();
  ASSERT_TRUE(std::filesystem::is_symlink(own));
  EXPECT_EQ(std::filesystem::read_symlink(own), folder);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// Our millisecond clock reads nearly the same at every start, so the seed comes from the wall
// clock: two starts a moment apart draw other mine fields, fleets and first pieces.
TEST_F(ShellTest, EachStartSeedsTheGeneratorFromTheWallClock) {
  platform::SetMillisecsSource([] { return int64_t{3}; });
  const auto start = [] {
    const int64_t before = platform::WallMillisecs();
    SeedFromClock();
    const int64_t after = platform::WallMillisecs();
    // The seed is the wall clock's milliseconds at the call.
    const int64_t seed = platform::RndSeed();
    EXPECT_LE((seed - (before & 0x7FFFFFFF)) & 0x7FFFFFFF, after - before) << seed;
    std::vector<int> mines;
    for (int k = 0; k < 8; ++k) mines.push_back(platform::Rand(0, 224));
    return mines;
  };
  const std::vector<int> first = start();
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  EXPECT_NE(start(), first);
}

// The minesweeper numbers are the one thing a player reads in that game: eight colours told apart
// at a glance, each dark enough to read on the uncovered tile (a contrast of 3 at least, as large
// bold text needs).
TEST_F(ShellTest, TheMinesweeperNumbersReadOnTheUncoveredTile) {
  const std::string tile = [] {
    std::ifstream in(std::filesystem::path(testsupport::SourceDir()) / "data/Mini_Mines/Tile-1.svg");
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = svg.find("fill=\"#");
    return at == std::string::npos ? std::string() : svg.substr(at + 7, 6);
  }();
  ASSERT_EQ(tile.size(), 6u);
  const auto luminance = [](int r, int g, int b) {
    const auto lin = [](int c) {
      const double v = c / 255.0;
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const int hex = std::stoi(tile, nullptr, 16);
  const double ground = luminance(hex >> 16 & 0xFF, hex >> 8 & 0xFF, hex & 0xFF);
  const std::vector<Ref<TRGB>>& colors = MineSweeperColors();
  ASSERT_EQ(colors.size(), 8u);
  for (size_t k = 0; k < colors.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const TRGB& c = *colors[k];
    const double l = luminance(c.r, c.g, c.b);
    EXPECT_GE((std::max(l, ground) + 0.05) / (std::min(l, ground) + 0.05), 3.0);
    for (size_t j = 0; j < k; ++j)
      EXPECT_FALSE(colors[j]->r == c.r && colors[j]->g == c.g && colors[j]->b == c.b) << "the same as " << j + 1;
  }
}

}  // namespace
