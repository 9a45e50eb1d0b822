// The more-games panel: its description file read line by line (a valid file, each of the
// seventeen errors, the special values), the strip's layout and paging, the title and the
// arrows, each item's box to the pixel, links opened only when no slide runs and only for web
// addresses, and its own loop giving the game's display back.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "branding/launcher/Launcher.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/DeltaTime.h"
#include "engine/core/system/Graphics.h"
#include "engine/presentation/media/MediaFixture.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/DrawRecorder.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kValid = {
    "<HEADER>",       "HEADERVARS|5",  "ICONVARS|3",      "BANERVARS|4",           "ALTBANERVARS|3",
    "VERSION|2",      "<ICON>",        "APPID|one",       "URL|http://x/one?s=$UTMSOURCE$&t=$UTMSOURCE$",
    "GFX|i.bmp",      "<ICON>",        "APPID|me",        "URL|http://x/me",       "GFX|i.bmp",
    "between sections is skipped",     "<ICON>",          "APPID|two",             "URL|http://x/two",
    "GFX|i.bmp",      "<BANER>",       "APPID|me",        "URL|http://x/banner",   "GFX|b.bmp",
    "SHOWIFBUY|0",    "<ALTBANER>",    "APPID|alt",       "URL|http://x/alt",      "GFX|a.bmp"};

class LauncherTest : public ::testing::Test {
protected:
  void SetUp() override {
    folders_.Save(dir_.Path());
    platform::ForgetFolderCache();
    const String root = platform::FromUtf8(dir_.Path().string()) + u"/";
    BaseDir = root + u"DataFolder/";
    UserFolder = root + u"user/";
    AppDataFolder = BaseDir + u"App/";
    fs::create_directories(dir_.Path() / "user");
    platform::SetHeadlessDisplay(true);
    ASSERT_TRUE(platform::OpenDisplay(TLauncher::kWidth, TLauncher::kHeight));
    platform::SetVirtualResolution(TLauncher::kWidth, TLauncher::kHeight);
    for (const char* name : {"left.png", "right.png", "play.png", "back.png", "moreGames.png"})
      dir_.Write(std::string("DataFolder/Branding/Launcher/") + name, mediatest::Bmp(60, 40));
    dir_.Write("DataFolder/Branding/Launcher/background.jpg", mediatest::Bmp(1366, 8));
    platform::SetSpawnFunction([this](const std::vector<std::string>& argv) {
      spawned_.push_back(argv);
      return true;
    });
    platform::FlushMouse();
    platform::FlushKeys();
  }
  void TearDown() override {
    platform::SetSpawnFunction(nullptr);
    LauncherHooks() = TLauncherHooks();
    Launcher() = nullptr;
    platform::FlushMouse();
    platform::ShutdownDisplay();
    folders_.Restore();
  }

  // The package in place: its description and the pictures it names.
  void WritePackage(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    dir_.Write("user/launcher/package/launcher.dat", text);
    for (const char* name : {"i.bmp", "b.bmp", "a.bmp"})
      dir_.Write(std::string("user/launcher/package/") + name, mediatest::Bmp(100, 80));
  }
  Ref<TLauncher> Read(const std::vector<std::string>& lines) {
    WritePackage(lines);
    return CreateLauncher(u"me", u"127.0.0.1", UserFolder);
  }
  static std::vector<std::string> With(std::vector<std::string> lines, size_t index, const std::string& line) {
    lines.at(index) = line;
    return lines;
  }
  static std::vector<std::string> Icons(int n) {
    std::vector<std::string> lines = {"<HEADER>", "HEADERVARS|3", "ICONVARS|3", "VERSION|1"};
    for (int i = 0; i < n; ++i)
      for (const std::string& l :
           {std::string("<ICON>"), "APPID|g" + std::to_string(i), "URL|http://x/" + std::to_string(i), std::string("GFX|i.bmp")})
        lines.push_back(l);
    return lines;
  }
  static void Pointer(int x, int y, bool down) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = x;
    move.motion.y = y;
    platform::HandleEvent(move);
    SDL_Event button{};
    button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    button.button.x = x;
    button.button.y = y;
    platform::HandleEvent(button);
  }

  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
  std::vector<std::vector<std::string>> spawned_;
};

TEST_F(LauncherTest, ReadsAValidPackage) {
  Ref<TLauncher> l = Read(kValid);
  EXPECT_EQ(l->corrupted, 0);
  EXPECT_EQ(l->error, u"");
  EXPECT_EQ(l->version, 2);
  // Our own icon is dropped; the others keep file order and number on.
  ASSERT_EQ(l->IconCount(), 2);
  EXPECT_EQ(l->icons.First()->appId, u"one");
  EXPECT_EQ(l->icons.First()->url, u"http://x/one?s=me&t=me");
  EXPECT_EQ(l->icons.Last()->appId, u"two");
  EXPECT_EQ(l->icons.Last()->nr, 1);
  // Our own banner with SHOWIFBUY 0 gives way to the alternative one, placed under the strip.
  ASSERT_TRUE(l->baner);
  EXPECT_EQ(l->baner->appId, u"alt");
  EXPECT_EQ(l->baner->x, 512);
  EXPECT_EQ(l->baner->y, 670);
  // A banner of ours that shows when bought stays.
  Ref<TLauncher> shown = Read(With(kValid, 23, "SHOWIFBUY|1"));
  ASSERT_TRUE(shown->baner);
  EXPECT_EQ(shown->baner->appId, u"me");
  // Another game's banner stays whatever its SHOWIFBUY.
  Ref<TLauncher> other = Read(With(kValid, 20, "APPID|other"));
  ASSERT_TRUE(other->baner);
  EXPECT_EQ(other->baner->appId, u"other");
  // A version of exactly "0" is a version.
  Ref<TLauncher> zero = Read(With(kValid, 5, "VERSION|0"));
  EXPECT_EQ(zero->corrupted, 0);
  EXPECT_EQ(zero->version, 0);
}

TEST_F(LauncherTest, EachDamageEndsTheReadingWithItsError) {
  struct Case {
    std::vector<std::string> lines;
    const char16_t* error;
  };
  const std::vector<Case> cases = {
      {{}, u"loader error1"},  // no file at all, below
      {With(kValid, 0, "<HEAD>"), u"loader error2"},
      {With(kValid, 1, "HEADERVARS"), u"loader error3"},
      {With(kValid, 1, "HEADERVARS|0"), u"loder error4"},
      {With(kValid, 1, "HEADVARS|5"), u"loder error4"},
      {With(kValid, 2, "ICONVARS3"), u"loader error5"},
      {With(kValid, 2, "ICONVARS|x"), u"loader error6"},
      {With(kValid, 3, "BANERVARS|"), u"loader error7"},
      {With(kValid, 4, "ALTBANERVARS|three"), u"loader error8"},
      {With(kValid, 5, "VERSION|x"), u"loader error9"},
      {With(kValid, 5, "OTHER|1"), u"loader error10"},
      {With(kValid, 7, "APPID one"), u"loader error11"},
      {With(kValid, 9, "GFX|missing.bmp"), u"loader error12"},
      {With(kValid, 21, "URL|a|b"), u"loader error13"},
      {With(kValid, 23, "SHOWIFBUY|x"), u"loader error14"},
      {With(kValid, 22, "GFX|missing.bmp"), u"loader error15"},
      {With(kValid, 25, "APPID"), u"loader error16"},
      {With(kValid, 27, "GFX|missing.bmp"), u"loader error17"},
      // A file cut short inside a section.
      {std::vector<std::string>(kValid.begin(), kValid.begin() + 8), u"loader error11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.error));
    fs::remove_all(dir_.Path() / "user/launcher");
    Ref<TLauncher> l;
    if (c.lines.empty()) {
      fs::create_directories(dir_.Path() / "user/launcher/package");
      l = CreateLauncher(u"me", u"", UserFolder);
    } else {
      l = Read(c.lines);
    }
    EXPECT_EQ(l->error, c.error);
    EXPECT_EQ(l->corrupted, 1);
    EXPECT_EQ(l->version, 0);
    EXPECT_EQ(l->IconCount(), 0);
    EXPECT_EQ(l->loading, 0);
  }
}

TEST_F(LauncherTest, TheShippedPackageIsCopiedOnceAndStaysPrivate) {
  dir_.Write("DataFolder/Branding/Launcher/package/launcher.dat", "shipped");
  dir_.Write("DataFolder/Branding/Launcher/package/i.bmp", mediatest::Bmp(4, 4));
  Ref<TLauncher> l = New<TLauncher>();
  l->preferencesLocation = UserFolder;
  l->CheckPackage();
  EXPECT_EQ(dir_.Read("user/launcher/package/launcher.dat"), "shipped");
  EXPECT_TRUE(fs::exists(dir_.Path() / "user/launcher/package/i.bmp"));
  EXPECT_EQ(fs::status(dir_.Path() / "user/launcher").permissions() & fs::perms::others_all, fs::perms::none);
  // A copy the player has is kept.
  dir_.Write("user/launcher/package/launcher.dat", "mine");
  l->CheckPackage();
  EXPECT_EQ(dir_.Read("user/launcher/package/launcher.dat"), "mine");
}

TEST_F(LauncherTest, FewerThanFiveIconsAreCentredAndTwelvePageByFive) {
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    Ref<TLauncher> l = Read(Icons(n));
    ASSERT_EQ(l->IconCount(), n);
    float sum = 0;
    for (const Ref<TLauncherIcon>& icon : l->icons) {
      l->UpdateIconPosition(*icon);
      sum += icon->x;
      EXPECT_EQ(icon->y, 90);
    }
    EXPECT_FLOAT_EQ(sum / static_cast<float>(n), 512);
    // No paging with five or fewer.
    l->SlideRight();
    EXPECT_EQ(l->dTx, 0);
  }
  // With no icon the strip stays at 512: the centring is for one to four.
  EXPECT_EQ(Read(Icons(0))->iconsX, 512);
  // Six page once, by the one icon past the first five.
  Ref<TLauncher> six = Read(Icons(6));
  six->SlideRight();
  EXPECT_EQ(six->dTx, 150);
  six->tx = six->dTx;
  six->SlideLeft();
  EXPECT_EQ(six->dTx, 0);
  Ref<TLauncher> l = Read(Icons(12));
  EXPECT_EQ(l->iconsX, 512);
  EXPECT_EQ(l->XInViewPort(162), 1);
  EXPECT_EQ(l->XInViewPort(861), 1);
  EXPECT_EQ(l->XInViewPort(862), 1);
  EXPECT_EQ(l->XInViewPort(161), 0);
  EXPECT_EQ(l->XInViewPort(863), 0);
  const std::vector<std::pair<bool, float>> steps = {{true, 750}, {true, 1050}, {true, 1050}, {false, 300}, {false, 0}, {false, 0}};
  for (const auto& [right, stop] : steps) {
    if (right)
      l->SlideRight();
    else
      l->SlideLeft();
    EXPECT_EQ(l->dTx, stop);
    // No second slide starts while one runs.
    if (l->IsSliding()) {
      const float target = l->dTx;
      l->SlideRight();
      EXPECT_EQ(l->dTx, target);
    }
    l->tx = l->dTx;
  }
}

TEST_F(LauncherTest, IconLinksOpenOnlyWhenTheRowStandsStillAndOnlyForTheWeb) {
  std::vector<std::string> lines = Icons(12);
  lines[6] = "URL|https://x/first?from=$UTMSOURCE$";
  lines[10] = "URL|file:///etc/passwd";
  Ref<TLauncher> l = Read(lines);
  // The first icon's centre x is 212, its top 90.
  Pointer(212, 120, true);
  l->dTx = 750;
  l->Update();
  EXPECT_TRUE(spawned_.empty()) << "a link opened during a slide";
  Pointer(212, 120, false);
  l->tx = l->dTx = 0;
  Pointer(212, 120, true);
  l->Update();
  l->Update();  // held: one opening per press
  ASSERT_EQ(spawned_.size(), 1u);
  EXPECT_EQ(spawned_[0].back(), "https://x/first?from=me");
  Pointer(362, 120, false);
  Pointer(362, 120, true);  // the second icon: a file address is no link
  l->Update();
  EXPECT_EQ(spawned_.size(), 1u);
  // Outside the strip nothing is over.
  Pointer(120, 120, false);
  Pointer(120, 120, true);
  l->Update();
  EXPECT_EQ(spawned_.size(), 1u);
}

TEST_F(LauncherTest, PlayEndsTheLoopAndTheGameGetsItsDisplayBack) {
  dir_.Write("DataFolder/App/Graphics.ini",
             "Workbench{\n\tAppWidth = 1920\n\tAppHeight = 1080\n}\nWindowed{\n\tStretchedOptionOn{\n\t\tWidth = 640\n\t\t"
             "Height = 360\n\t\tOrigin = 0, 0\n\t\tVRO = \"ASPECT_STRETCH\"\n\t}\n\tStretchedOptionOff{\n\t\tWidth = 640\n\t\t"
             "Height = 360\n\t\tOrigin = 0, 0\n\t\tVRO = \"ASPECT_STRETCH\"\n\t}\n}\n");
  OpenedGraphics::ResetState();
  int quits = 0;
  LauncherHooks().Quit = [&] { ++quits; };
  const uint64_t renderer = platform::DisplayGeneration();

  // A damaged package: no loop at all.
  fs::create_directories(dir_.Path() / "user/launcher/package");
  Launcher() = CreateLauncher(u"me", u"", UserFolder);
  ASSERT_EQ(Launcher()->corrupted, 1);
  LauncherModalLoop(0);
  EXPECT_EQ(platform::DisplayWidth(), 640);
  EXPECT_EQ(platform::DisplayHeight(), 360);

  // A click on Play: the panel fades out, and the display is the game's again on the same
  // renderer, so nothing loaded before is lost.
  WritePackage(kValid);
  Launcher() = CreateLauncher(u"me", u"", UserFolder);
  ASSERT_EQ(Launcher()->corrupted, 0);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 512;
  move.motion.y = 548;
  SDL_PushEvent(&move);
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.x = 512;
  press.button.y = 548;
  SDL_PushEvent(&press);
  LauncherModalLoop(0);
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(platform::DisplayWidth(), 640);
  EXPECT_EQ(platform::VirtualResolutionWidth(), 1920);
  EXPECT_EQ(platform::DisplayGeneration(), renderer);
  EXPECT_FALSE(platform::MouseDown(1));

  // A close request inside the panel quits, and does not reach the game.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  LauncherModalLoop(0);
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(platform::CloseRequested());
}

// What one frame of the panel's loop makes of what the player did since the last one: left Alt
// with F4 and a close request end the program, F4 or Alt alone do nothing, and Play takes a press
// and release that fall within one frame as it takes a held click.
TEST_F(LauncherTest, EachFrameEndsTheProgramOnTheWindowKeysAndTakesABriskClick) {
  const auto key = [](SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    platform::HandleEvent(e);
  };
  struct Case {
    const char* name;
    std::function<void()> act;
    int quits;
    float dFade;
  };
  const std::vector<Case> cases = {
      {"left Alt with F4",
       [&] {
         key(SDL_SCANCODE_LALT, true);
         key(SDL_SCANCODE_F4, true);
         key(SDL_SCANCODE_F4, false);
         key(SDL_SCANCODE_LALT, false);
       },
       1, 0},
      {"left Alt with F4, still held",
       [&] {
         key(SDL_SCANCODE_LALT, true);
         key(SDL_SCANCODE_F4, true);
       },
       1, 0},
      {"a close request",
       [] {
         SDL_Event e{};
         e.type = SDL_QUIT;
         platform::HandleEvent(e);
       },
       1, 0},
      {"F4 alone",
       [&] {
         key(SDL_SCANCODE_F4, true);
         key(SDL_SCANCODE_F4, false);
       },
       0, 0},
      {"left Alt alone", [&] { key(SDL_SCANCODE_LALT, true); }, 0, 0},
      {"a brisk click on Play",
       [] {
         Pointer(512, 548, true);
         Pointer(512, 548, false);
       },
       0, 1},
      {"a held click on Play", [] { Pointer(512, 548, true); }, 0, 1},
      {"a brisk click beside Play",
       [] {
         Pointer(512, 400, true);
         Pointer(512, 400, false);
       },
       0, 0},
      // Play's picture, 60 x 40, is centred on (512, 548): it spans 482 to 541 and 528 to 567.
      {"a held click on Play's top-left pixel", [] { Pointer(482, 528, true); }, 0, 1},
      {"a held click on Play's bottom-right pixel", [] { Pointer(541, 567, true); }, 0, 1},
      {"a held click a pixel right of Play", [] { Pointer(542, 548, true); }, 0, 0},
      {"a held click a pixel below Play", [] { Pointer(512, 568, true); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int quits = 0;
    LauncherHooks().Quit = [&] { ++quits; };
    Ref<TLauncher> l = Read(kValid);
    ASSERT_EQ(l->corrupted, 0);
    l->Prepare();
    l->fade = l->dFade = 0;
    platform::FlushKeys();
    platform::FlushMouse();
    platform::ClearCloseRequest();
    platform::TakeQuitChord();
    c.act();
    const bool goesOn = LauncherFrame(*l);
    EXPECT_EQ(quits, c.quits);
    EXPECT_EQ(goesOn, c.quits == 0);
    EXPECT_EQ(l->dFade, c.dFade);
    key(SDL_SCANCODE_LALT, false);
    key(SDL_SCANCODE_F4, false);
    Pointer(512, 400, false);
  }
}

// The game draws its first frame only once its first screens have loaded: the window it gets back
// shows black (where the game's fade-in starts) from the moment the panel hands it over, not what
// the resized window held; the game's own clear colour stays as it was.
TEST_F(LauncherTest, TheGameGetsItsDisplayBackShowingBlack) {
  WritePackage(kValid);
  Launcher() = CreateLauncher(u"me", u"", UserFolder);
  ASSERT_EQ(Launcher()->corrupted, 0);
  platform::DrawRecorder recorder;
  LauncherHooks().RestoreDisplay = [&] {
    platform::SetClsColor(40, 50, 60);  // the game's clear colour
    recorder.Clear();
  };
  // Play pressed once the panel shows.
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.x = 512;
  press.button.y = 548;
  SDL_PushEvent(&press);
  LauncherModalLoop(0);
  std::vector<platform::DrawOp> ops;
  for (const platform::DrawCall& call : recorder.Calls()) {
    ops.push_back(call.op);
    if (call.op == platform::DrawOp::Cls) {
      EXPECT_EQ(call.state.clsRed + call.state.clsGreen + call.state.clsBlue, 0);
    }
  }
  EXPECT_EQ(ops, (std::vector<platform::DrawOp>{platform::DrawOp::Cls, platform::DrawOp::Flip, platform::DrawOp::Cls,
                                                 platform::DrawOp::Flip}));
  int r = 0, g = 0, b = 0;
  platform::GetClsColor(r, g, b);
  EXPECT_EQ(r, 40);
  EXPECT_EQ(g, 50);
  EXPECT_EQ(b, 60);
}

// A panel that is not shown says why, naming the file: a damaged description, or its own Play
// picture missing, without which it could not be left.
TEST_F(LauncherTest, APanelNotShownSaysWhichFileWasAmiss) {
  const auto warned = [](const std::string& part) {
    for (const ReportLine& line : RecentReports())
      if (line.kind == ReportKind::Warning && platform::ToUtf8(line.text).find(part) != std::string::npos) return true;
    return false;
  };
  ClearRecentReports();
  Ref<TLauncher> l = Read(With(kValid, 5, "VERSION|x"));
  EXPECT_EQ(l->corrupted, 1);
  EXPECT_TRUE(warned("user/launcher/package/launcher.dat")) << "no warning names the description";
  EXPECT_TRUE(warned("loader error9"));

  int quits = 0;
  LauncherHooks().Quit = [&] { ++quits; };
  LauncherHooks().RestoreDisplay = [] {};
  fs::remove(dir_.Path() / "DataFolder/Branding/Launcher/play.png");
  platform::ForgetFolderCache();
  Launcher() = Read(kValid);
  ASSERT_EQ(Launcher()->corrupted, 0);
  ClearRecentReports();
  // A close request waits in the queue: a loop that ran would have no other way out.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  LauncherModalLoop(0);  // returns at once: no loop that could not be left
  EXPECT_EQ(Launcher()->corrupted, 1);
  EXPECT_TRUE(warned("play.png")) << "no warning names the picture";
  EXPECT_EQ(quits, 0);
  platform::PollSystem();
  platform::ClearCloseRequest();
}

TEST_F(LauncherTest, NoLauncherFileOrNoFolderKeepsThePanelOff) {
  dir_.Write("DataFolder/Branding/Launcher/package/launcher.dat", "x");
  dir_.Write("NoLauncher.txt", "");
  InitLauncher(u"me", u"");
  EXPECT_FALSE(Launcher());
  fs::remove(dir_.Path() / "NoLauncher.txt");
  InitLauncher(u"me", u"");
  ASSERT_TRUE(Launcher());
  EXPECT_EQ(Launcher()->corrupted, 1);  // "x" is no description
  fs::remove_all(dir_.Path() / "DataFolder/Branding/Launcher");
  platform::ForgetFolderCache();
  InitLauncher(u"me", u"");
  EXPECT_FALSE(Launcher());
}

TEST(ApproachValue, MovesTowardTheTargetWithoutPassingIt) {
  EXPECT_FLOAT_EQ(ApproachValue(0, 1, 0.3f, 1), 0.3f);
  EXPECT_FLOAT_EQ(ApproachValue(0.9f, 1, 0.3f, 1), 1);
  EXPECT_FLOAT_EQ(ApproachValue(1, 0, 0.3f, 2), 0.4f);
  EXPECT_FLOAT_EQ(ApproachValue(0.2f, 0, 0.3f, 1), 0);
  EXPECT_FLOAT_EQ(ApproachValue(5, 5, 1, 1), 5);
}

TEST_F(LauncherTest, AnIconIsOverOnlyWhereTheStripShowsIt) {
  // The icons light up by the frame factor: one frame's worth, whatever an earlier panel left.
  int64_t now = platform::Millisecs();
  platform::SetMillisecsSource([&now] { return now; });
  UpdateDeltaTime();
  now += 17;
  UpdateDeltaTime();
  platform::SetMillisecsSource(nullptr);
  ASSERT_GT(FrameFactor(), 0.9f);
  Ref<TLauncher> l = Read(Icons(12));
  // The row stands still moved by 60: icon 0 spans x 102 to 202 and icon 5 spans 852 to 952,
  // across the strip's edges at 162 and 862.
  l->tx = l->dTx = 60;
  struct Case {
    int x;
    int icon;
    bool over;
    int y = 120;  // an icon's picture runs from its top at 90 down 80 pixels, to 169
  };
  for (const Case& k : {Case{150, 0, false}, Case{180, 0, true}, Case{855, 5, true}, Case{870, 5, false},
                        Case{180, 0, true, 90}, Case{180, 0, true, 169}, Case{180, 0, false, 89},
                        Case{180, 0, false, 170}}) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
    Pointer(k.x, k.y, false);
    for (int i = 0; i < 20; ++i) l->Update();
    EXPECT_EQ(l->icons.ValueAtIndex(k.icon)->over, k.over ? 1 : 0);
    EXPECT_EQ(l->icons.ValueAtIndex(k.icon)->per > 0, k.over);
    // A press there opens the link only where the icon is seen.
    const size_t before = spawned_.size();
    Pointer(k.x, k.y, true);
    l->Update();
    Pointer(k.x, k.y, false);
    l->Update();
    EXPECT_EQ(spawned_.size() - before, k.over ? 1u : 0u);
  }
}

// The title stands over the first icon of a row of four or fewer, and at 160 over a row of five
// or more; with no icon there is no title. The arrows show only past five icons.
TEST_F(LauncherTest, TheTitleStandsOverTheFirstIconAndTheArrowsShowPastFive) {
  struct Case {
    int icons;
    float x;  // none: -1
    bool arrows;
  };
  for (const Case& k : {Case{0, -1, false}, Case{1, 462, false}, Case{4, 237, false}, Case{5, 160, false},
                        Case{6, 160, true}, Case{12, 160, true}}) {
    SCOPED_TRACE(k.icons);
    Ref<TLauncher> l = Read(Icons(k.icons));
    ASSERT_TRUE(l->moreGames);
    ASSERT_TRUE(l->bLeft->gfx);
    ASSERT_TRUE(l->bRight->gfx);
    platform::DrawRecorder rec;
    l->Draw();
    std::vector<std::vector<float>> at;
    int arrows = 0;
    for (const platform::DrawCall& c : rec.Calls()) {
      if (c.op != platform::DrawOp::Image) continue;
      if (c.image == l->moreGames) at.push_back(c.args);
      if (c.image == l->bLeft->gfx || c.image == l->bRight->gfx) ++arrows;
    }
    EXPECT_EQ(arrows, k.arrows ? 2 : 0);
    if (k.x < 0) {
      EXPECT_TRUE(at.empty());
      continue;
    }
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0].at(0), k.x);
    EXPECT_EQ(at[0].at(1), 40);
  }
}

TEST_F(LauncherTest, TheIconsAreDrawnClippedToTheStripAndNothingElseIs) {
  Ref<TLauncher> l = Read(Icons(12));
  l->tx = l->dTx = 60;
  for (const Ref<TLauncherIcon>& icon : l->icons) l->UpdateIconPosition(*icon);
  platform::DrawRecorder rec;
  l->Draw();
  const platform::Viewport strip{l->iconsX - 350, 0, 700, TLauncher::kHeight};
  const platform::Viewport whole{0, 0, TLauncher::kWidth, TLauncher::kHeight};
  int icons = 0, others = 0;
  for (const platform::DrawCall& c : rec.Calls()) {
    if (c.op == platform::DrawOp::Cls) continue;
    bool isIcon = false;
    for (const Ref<TLauncherIcon>& icon : l->icons)
      isIcon = isIcon || (c.op == platform::DrawOp::Image && c.image == icon->gfx);
    EXPECT_EQ(c.state.viewport, isIcon ? strip : whole) << platform::DrawOpName(c.op);
    ++(isIcon ? icons : others);
  }
  EXPECT_EQ(icons, 12);
  EXPECT_GT(others, 0);
  EXPECT_EQ(platform::GetDrawState().viewport, whole);
}

}  // namespace
