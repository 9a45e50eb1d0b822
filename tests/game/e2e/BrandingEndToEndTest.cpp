// The more-games panel and the newsletter sign-up in the real game under a virtual X server,
// driven as a player would: the panel comes first (a click on a game opens its page through a
// stand-in browser, Play starts the game), and on the play screen F10 with the developer keys
// brings the sign-up, which is typed into and sent to a server of the test on 127.0.0.1. The
// screenshots are kept in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "branding/newsletter/FormServer.h"
#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// The panel's own 1024 x 768.
constexpr Point kPanelPlay{512, 548};
constexpr Point kFirstIcon{212, 140};
// The game's 1920 x 1080.
constexpr Point kSign{1120, 742};
constexpr Point kAddressField{960, 568};  // the sign-up's e-mail field
constexpr Point kSignUpBand{560, 300};

class BrandingEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    const fs::path home = std::getenv("XDG_DATA_HOME");
    user_ = UserFolder();
    failedShot_ = "branding";
    maker_ = home / "Tesmoro";
    fs::remove_all(user_);
    fs::remove_all(maker_);
    fs::create_directories(user_);
    // A returning player, in a window.
    SavePlayer("80-105-112", "Pip");
    SaveSettings(0, 0);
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
    const fs::path shipped = testsupport::DataFolder();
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
    LinkOrCopy(testsupport::GameExecutable(), game / "QuillmereTapestry");
    std::ofstream(game / "Cheats.txt") << "";
    std::ofstream(game / "NoLogos.txt") << "";
    return game / "QuillmereTapestry";
  }

  // The sign-up's band is a paler cream than the other panels.
  bool Band(Point p) const { return Is(p, [](Rgb c) { return c.r > 235 && c.g > 220 && c.b > 195; }); }
  bool PanelShows() const { return shot_.width == 1024 && Green(kPanelPlay, 1024, 768); }
  bool SignUpShows() const { return Green(kSign) && Band(kSignUpBand); }

  fs::path user_, maker_;
  std::string opened_;
  std::string oldPath_;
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
  Pause(600ms);  // its fade-in
  Look();
  Keep("branding-panel.png");
  // The first game of the strip opens its page, with our own id as the source.
  ClickAt(kFirstIcon, 1024, 768);
  ASSERT_TRUE(PollUntil([&] { return !ReadAll(opened_).empty(); }, 15s)) << "no link opened";
  EXPECT_EQ(ReadAll(opened_),
            "https://www.tesmoro.example/games/lanternTideMahjong/?utm_source=kestrelHollowCards5&utm_medium=moregames\n");

  // Play: the game's own display, then its title and the play screen.
  ClickAt(kPanelPlay, 1024, 768);
  ASSERT_TRUE(Until([this] { return shot_.width != 1024 && Green(kTitlePlay); }, 60s)) << "no title after the panel:\n"
                                                                                       << Log();
  ASSERT_TRUE(PlayFromTheTitle([this] { return PaceShows() || Orange(kMenuButtonLeft); })) << "no play after the title";
  if (PaceShows()) ClickAt(kEasy);
  ASSERT_TRUE(Until([this] { return Orange(kMenuButtonLeft) && !PaceShows(); }, 40s)) << "no play screen";
  EXPECT_FALSE(SignUpShows());

  // F10 with the developer keys: the sign-up at once.
  RunTool({"xdotool", "keydown", "F10"});
  const bool came = Until([this] { return SignUpShows(); }, 20s);
  RunTool({"xdotool", "keyup", "F10"});
  ASSERT_TRUE(came) << "no sign-up after F10:\n" << Log();
  for (const char* k : {"R", "o", "b"}) Key(k);
  // A click in the address field, as a player moves on, takes what is typed next.
  ClickAt(kAddressField);
  for (const char* k : {"r", "o", "b", "at", "e", "x", "period", "o", "r", "g"}) Key(k);
  Pause(300ms);
  Look();
  Keep("branding-newsletter.png");
  ClickAt(kSign);
  ASSERT_TRUE(PollUntil([&] { return server.Requests().size() == 1; }, 20s)) << "nothing reached the server";
  const std::string request = server.Requests()[0];
  EXPECT_NE(request.find("name=\"name\"\r\n\r\nRob\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("name=\"email\"\r\n\r\nrob@ex.org\r\n"), std::string::npos) << request;
  ASSERT_TRUE(Until([this] { return !SignUpShows() && Orange(kMenuButtonLeft); }, 20s)) << "the sign-up stayed";
  Pause(600ms);
  Look();
  Keep("branding-after-signup.png");

  // With the developer keys on, F4 on the play screen is one of theirs: leave from the menu.
  ClickAt(kMenuButton);
  ASSERT_TRUE(Until([this] { return Green(kMenuResume); })) << "no in-game menu";
  Key("Alt_L+F4", 160ms);
  ASSERT_EQ(WaitForGame(15000ms), 0) << Log();
  EXPECT_NE(ReadAll(maker_ / "Newsletter.dat").find("\tSubscribed = 1\n"), std::string::npos)
      << ReadAll(maker_ / "Newsletter.dat");
  EXPECT_TRUE(fs::exists(user_ / "DontShowMeNewsLetter.txt"));
  const std::string profile = ReadAll(user_ / "80-105-112.Profile");
  const size_t gold = profile.find("\tGold = ");
  ASSERT_NE(gold, std::string::npos) << profile;
  EXPECT_GE(std::stoi(profile.substr(gold + 8)), 1000) << profile;
}

// Left Alt with F4 on the panel ends the program at once, whether or not a desktop turns it into a
// close request (this X server has no window manager to do so).
TEST_F(BrandingEndToEndTest, LeftAltWithF4OnThePanelEndsTheGame) {
  withLauncher_ = true;
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(Until([this] { return PanelShows(); }, 60s)) << "no panel; the game printed:\n" << Log();
  Key("Alt_L+F4", 160ms);
  EXPECT_EQ(WaitForGame(15000ms), 0) << "the panel stayed";
}

// A tap on the panel's Play (press and release within one frame, as a touchpad gives) starts the
// game as a held click does.
TEST_F(BrandingEndToEndTest, ATapOnThePanelsPlayStartsTheGame) {
  withLauncher_ = true;
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(Until([this] { return PanelShows(); }, 60s)) << "no panel; the game printed:\n" << Log();
  Pause(600ms);  // its fade-in
  // A tap: press and release in one go. One that a busy machine's panel had not yet taken in is
  // tapped again while the panel stays, as a player would; a panel that never takes a tap fails.
  const auto tap = [this] {
    MoveTo(kPanelPlay, 1024, 768);
    Hold(rest_);
    RunTool({"xdotool", "mousedown", "1", "mouseup", "1"});
    return PatienceFor(10s);
  };
  Patience answer = tap();
  EXPECT_TRUE(Until([this] { return shot_.width != 1024 && Green(kTitlePlay); }, 60s,
                    [&] {
                      if (Over(answer) && PanelShows()) answer = tap();
                    }))
      << "no title after a tap on Play:\n" << Log();
}

}  // namespace
