// The more-games panel and the newsletter sign-up in the real game under a virtual X server,
// driven as a player would: the panel comes first (a click on a game opens its page through a
// stand-in browser, Play starts the game), and on the play screen F10 with the developer keys
// brings the sign-up, which is typed into and sent to a server of the test on 127.0.0.1. The
// screenshots are kept in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "branding/newsletter/FormServer.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

struct Point {
  int x, y;
};
// The panel's own 1024 x 768.
constexpr Point kPanelPlay{512, 548};
constexpr Point kFirstIcon{212, 140};
// The game's 1920 x 1080.
constexpr Point kTitlePlay{760, 452};
constexpr Point kEasy{780, 520};
constexpr Point kEasyLeft{700, 560};
constexpr Point kHardLeft{1060, 560};
constexpr Point kMenuButtonLeft{1620, 964};
constexpr Point kMenuButton{1710, 962};
constexpr Point kMenuResume{804, 318};
constexpr Point kSign{1120, 742};
constexpr Point kSignUpBand{560, 300};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BrandingEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    const fs::path home = std::getenv("XDG_DATA_HOME");
    user_ = home / "QuillmereTapestry";
    maker_ = home / "Tesmoro";
    fs::remove_all(user_);
    fs::remove_all(maker_);
    fs::create_directories(user_);
    // A returning player, in a window.
    std::ofstream(user_ / "Profiles.dat") << "CurrProfile = \"80-105-112\"\nProfile{\n\tName = \"Pip\"\n}\n";
    std::ofstream(user_ / "Settings.txt") << "SoundVolume = 0.8\nMusicVolume = 0.6\nAmbientVolume = 0.6\nFullScreen = 0\n"
                                             "MusicOn = 0\nSoundOn = 1\nStretched = 0\nCustomCursor = 1\nRightMouseAvailable = 0\n";
    // A browser that only notes what it was asked to open.
    opened_ = dir_.File("opened.txt");
    dir_.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened_ + "'\n");
    fs::permissions(dir_.Path() / "bin/xdg-open", fs::perms::owner_all);
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir_.File("bin") + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    E2EFixture::TearDown();
    if (!oldPath_.empty()) setenv("PATH", oldPath_.c_str(), 1);
  }

  // A copy of the game beside a data folder that is the shipped one but for the sign-up's
  // server, aimed at the test's; the developer keys on.
  fs::path PrepareGame(int port) {
    const fs::path game = dir_.Path() / "game";
    const fs::path data = game / "DataFolder";
    const fs::path shipped = QT_GAME_DATA_FOLDER;
    fs::create_directories(data / "Branding" / "newsletter");
    for (const auto& e : fs::directory_iterator(shipped))
      if (e.path().filename() != "Branding") fs::create_symlink(e.path(), data / e.path().filename());
    for (const auto& e : fs::directory_iterator(shipped / "Branding"))
      if (e.path().filename() != "newsletter") fs::create_symlink(e.path(), data / "Branding" / e.path().filename());
    for (const auto& e : fs::directory_iterator(shipped / "Branding" / "newsletter"))
      if (e.path().filename() != "Server.BlockFile")
        fs::create_symlink(e.path(), data / "Branding" / "newsletter" / e.path().filename());
    std::ofstream(data / "Branding" / "newsletter" / "Server.BlockFile")
        << "Server{\n\tHost = \"127.0.0.1\"\n\tPort = " << port << "\n\tPath = \"/newsletter/subscribe\"\n}\n";
    fs::copy_file(QT_GAME_EXECUTABLE, game / "QuillmereTapestry");
    std::ofstream(game / "Cheats.txt") << "";
    std::ofstream(game / "NoLogos.txt") << "";
    return game / "QuillmereTapestry";
  }

  platform::Pixmap Look() {
    shot_ = Shot();
    return shot_;
  }
  // A point of a virtual area of w x h in the window's pixels (the picture fills the window).
  Point InWindow(Point p, int w, int h) const { return {p.x * shot_.width / w, p.y * shot_.height / h}; }
  void Rgb(Point p, int w, int h, int& r, int& g, int& b) const {
    const Point at = InWindow(p, w, h);
    const uint32_t argb = shot_.At(std::clamp(at.x, 0, shot_.width - 1), std::clamp(at.y, 0, shot_.height - 1));
    r = argb >> 16 & 0xFF;
    g = argb >> 8 & 0xFF;
    b = argb & 0xFF;
  }
  bool Green(Point p, int w = 1920, int h = 1080) const {
    if (shot_.Empty()) return false;
    int r, g, b;
    Rgb(p, w, h, r, g, b);
    return g > r + 50 && g > b + 50;
  }
  bool Red(Point p) const {
    if (shot_.Empty()) return false;
    int r, g, b;
    Rgb(p, 1920, 1080, r, g, b);
    return r > g + 80 && r > b + 80;
  }
  bool Cream(Point p) const {
    if (shot_.Empty()) return false;
    int r, g, b;
    Rgb(p, 1920, 1080, r, g, b);
    return r > 235 && g > 220 && b > 195;
  }
  bool Orange(Point p) const {
    if (shot_.Empty()) return false;
    int r, g, b;
    Rgb(p, 1920, 1080, r, g, b);
    return r > 180 && g > 90 && g < 190 && b < 110;
  }
  bool PanelShows() const { return shot_.width == 1024 && Green(kPanelPlay, 1024, 768); }
  bool PaceShows() const { return Green(kEasyLeft) && Red(kHardLeft); }
  bool SignUpShows() const { return Green(kSign) && Cream(kSignUpBand); }

  bool Until(const std::function<bool()>& shows, std::chrono::milliseconds limit = 30s) {
    return PollUntil(
        [&] {
          Look();
          return shows();
        },
        limit);
  }
  void ClickAt(Point p, int w = 1920, int h = 1080) {
    const Point at = InWindow(p, w, h);
    RunTool({"xdotool", "mousemove", "--window", window_, std::to_string(at.x), std::to_string(at.y)});
    std::this_thread::sleep_for(150ms);
    RunTool({"xdotool", "mousedown", "1"});
    std::this_thread::sleep_for(120ms);
    RunTool({"xdotool", "mouseup", "1"});
  }
  // A key held longer than a frame, in one xdotool run: a machine slow to start the next program
  // would otherwise hold the key into its auto-repeat.
  void Key(const std::string& key) {
    RunTool({"xdotool", "keydown", key, "sleep", "0.08", "keyup", key});
    std::this_thread::sleep_for(80ms);
  }
  void Keep(const std::string& name) {
    const fs::path kept = fs::path(QT_GAME_EXECUTABLE).parent_path() / "screenshots" / name;
    fs::create_directories(kept.parent_path());
    EXPECT_TRUE(SavePng(shot_, kept.string())) << kept;
  }
  std::string Log() { return dir_.Read("game.log"); }

  fs::path user_, maker_;
  std::string opened_;
  std::string oldPath_;
  platform::Pixmap shot_;
};

TEST_F(BrandingEndToEndTest, ThePanelComesFirstAndTheSignUpReachesTheServer) {
  testsupport::FormServer server([](int fd, const std::string&) {
    testsupport::FormServer::SendText(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nThank you!");
  });
  ASSERT_TRUE(server.Ok());
  withLauncher_ = true;
  ASSERT_NO_FATAL_FAILURE(StartGame(PrepareGame(server.Port()).string(), "1920x1080x24"));

  // The panel, in its own 1024 x 768, before anything of the game.
  ASSERT_TRUE(Until([this] { return PanelShows(); }, 60s)) << "no panel; the game printed:\n" << Log();
  std::this_thread::sleep_for(600ms);  // its fade-in
  Look();
  Keep("branding-panel.png");
  // The first game of the strip opens its page, with our own id as the source.
  ClickAt(kFirstIcon, 1024, 768);
  ASSERT_TRUE(PollUntil([&] { return !ReadAll(opened_).empty(); }, 15s)) << "no link opened";
  EXPECT_EQ(ReadAll(opened_),
            "https://www.tesmoro.com/games/lanternTideMahjong/?utm_source=kestrelHollowCards5&utm_medium=moregames\n");

  // Play: the game's own display, then its title and the play screen.
  ClickAt(kPanelPlay, 1024, 768);
  ASSERT_TRUE(Until([this] { return shot_.width != 1024 && Green(kTitlePlay); }, 60s)) << "no title after the panel:\n"
                                                                                       << Log();
  ClickAt(kTitlePlay);
  ASSERT_TRUE(Until([this] { return PaceShows() || Orange(kMenuButtonLeft); })) << "no play after the title";
  if (PaceShows()) ClickAt(kEasy);
  ASSERT_TRUE(Until([this] { return Orange(kMenuButtonLeft) && !PaceShows(); }, 40s)) << "no play screen";
  EXPECT_FALSE(SignUpShows());

  // F10 with the developer keys: the sign-up at once.
  RunTool({"xdotool", "keydown", "F10"});
  const bool came = Until([this] { return SignUpShows(); }, 20s);
  RunTool({"xdotool", "keyup", "F10"});
  ASSERT_TRUE(came) << "no sign-up after F10:\n" << Log();
  for (const char* k : {"R", "o", "b"}) Key(k);
  Key("Tab");
  for (const char* k : {"r", "o", "b", "at", "e", "x", "period", "o", "r", "g"}) Key(k);
  std::this_thread::sleep_for(300ms);
  Look();
  Keep("branding-newsletter.png");
  ClickAt(kSign);
  ASSERT_TRUE(PollUntil([&] { return server.Requests().size() == 1; }, 20s)) << "nothing reached the server";
  const std::string request = server.Requests()[0];
  EXPECT_NE(request.find("name=\"name\"\r\n\r\nRob\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("name=\"email\"\r\n\r\nrob@ex.org\r\n"), std::string::npos) << request;
  ASSERT_TRUE(Until([this] { return !SignUpShows() && Orange(kMenuButtonLeft); }, 20s)) << "the sign-up stayed";
  std::this_thread::sleep_for(600ms);
  Look();
  Keep("branding-after-signup.png");

  // With the developer keys on, F4 on the play screen is one of theirs: leave from the menu.
  ClickAt(kMenuButton);
  ASSERT_TRUE(Until([this] { return Green(kMenuResume); })) << "no in-game menu";
  RunTool({"xdotool", "keydown", "Alt_L", "sleep", "0.08", "keydown", "F4", "sleep", "0.16", "keyup", "F4", "keyup", "Alt_L"});
  ASSERT_EQ(WaitForGame(15000ms), 0) << Log();
  EXPECT_NE(ReadAll(maker_ / "Newsletter.dat").find("\tSubscribed = 1\n"), std::string::npos)
      << ReadAll(maker_ / "Newsletter.dat");
  EXPECT_TRUE(fs::exists(user_ / "DontShowMeNewsLetter.txt"));
  const std::string profile = ReadAll(user_ / "80-105-112.Profile");
  const size_t gold = profile.find("\tGold = ");
  ASSERT_NE(gold, std::string::npos) << profile;
  EXPECT_GE(std::stoi(profile.substr(gold + 8)), 1000) << profile;
}

}  // namespace
