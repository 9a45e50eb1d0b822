// Two copies of the game on one player's files. Copy A waits on the title; a second copy started
// on the same per-user folder (the same game, or another install of it) shows the box "One
// instance of program is allready running!", ends with exit code 0 after its OK and leaves every
// file of the per-user folder byte for byte as it was, while A plays on. A copy started with a
// home and data folder of its own runs beside A, and so does another user's. Two copies started
// at the same moment on one folder never both run. Screenshots of the box are kept in the build
// folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

constexpr char kRefused[] = "WARNING: One instance of program is allready running!";

// Every folder and file below `root`, each file with its bytes.
std::map<std::string, std::string> Contents(const fs::path& root) {
  std::map<std::string, std::string> found;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    const std::string at = fs::relative(e.path(), root).string();
    found[at] = e.is_directory() ? "(folder)" : ReadAll(e.path());
  }
  return found;
}

// Programs started beside the game, killed and waited for however the test ends.
struct Copies {
  std::vector<pid_t> pids;
  ~Copies() {
    // Only a child not yet waited for is ended: the number of one that was may be another's now.
    for (pid_t pid : pids)
      if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
  }
};

class TwoCopiesEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    const fs::path limit = fs::path(testsupport::GameExecutable()).parent_path() / "Instances.dat";
    ASSERT_EQ(ReadAll(limit), "1\n") << "no instance limit beside the game: " << limit;
    root_ = std::getenv("XDG_DATA_HOME");
    failedShot_ = "two-copies";
    // A returning player with a level in progress.
    SavePlayer("65-110-110", "Ann",
               "\tMode = 0\n\tGold = 40\n\tLevel = 2\n\tStage = 1\n\tChar = 0\n\tTutorialLevel = 0\n"
               "\tScreen = \"MainGame\"\n",
               "\tLevel = \"1 1 0 0 0 0 1\"\n");
  }

  // Copy A, started as every test starts the game, waits on the title.
  void CopyAOnTheTitle() {
    ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable()));
    ASSERT_TRUE(ThroughTheLogos([this] { return Green(kTitlePlay); })) << Log();
    Settle();
  }
  // Starts `args` beside copy A, what it prints going to the file `log` of the test's folder.
  pid_t StartBeside(const std::vector<std::string>& args, const std::string& log) {
    const int fd = open(dir_.File(log).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = Spawn(args, fd, -1, fd);
    if (fd >= 0) close(fd);
    if (pid > 0) copies_.pids.push_back(pid);
    return pid;
  }
  // The second copy at `executable` on A's player files shows its box, which is kept as `kept`
  // and answered with a click on OK; it ends with exit code 0 having said why, and the per-user
  // folder is as it was.
  void RefusedBesideA(const std::string& executable, const std::string& kept) {
    SCOPED_TRACE(executable);
    const std::map<std::string, std::string> before = Contents(root_);
    ASSERT_TRUE(before.count("QuillmereTapestry/Profiles.dat")) << "copy A holds no player's files";
    std::vector<std::string> args = {executable};
#if defined(__SANITIZE_ADDRESS__)
    // Its box starts the video system for its own time and ends it, which unloads the X libraries:
    // what they keep for the life of a process is then reported as leaked from a library that is
    // gone, which no suppression can name, and the leak check's exit code would stand for the
    // game's. The refused copy runs without the leak check.
    const char* asked = std::getenv("ASAN_OPTIONS");
    args = {"env", "ASAN_OPTIONS=" + std::string(asked ? asked : "") + ":detect_leaks=0", executable};
#endif
    const pid_t second = StartBeside(args, "second.log");
    ASSERT_GT(second, 0);
    // The box comes before the game draws any frame: it is waited for on the clock, as long as a
    // loaded machine may take.
    const unsigned long box = WaitForWindowNamed("Warning", kHardCap);
    ASSERT_NE(box, 0u) << "no box; the second copy printed:\n" << dir_.Read("second.log");
    std::this_thread::sleep_for(300ms);  // drawn
    const platform::Pixmap shot = shots_.Take(box);
    Keep(shot, kept);
    Keep(Shot(true), "screen-" + kept);
    Point ok{};
    ASSERT_TRUE(FindOk(shot, ok)) << "the box shows no OK button";
    EXPECT_EQ(WaitFor(second, 0ms), -2) << "the second copy did not wait for its box";
    RunTool({"xdotool", "mousemove", "--window", std::to_string(box), std::to_string(ok.x), std::to_string(ok.y)});
    std::this_thread::sleep_for(150ms);
    RunTool({"xdotool", "mousedown", "1"});
    std::this_thread::sleep_for(120ms);
    RunTool({"xdotool", "mouseup", "1"});
    EXPECT_EQ(WaitFor(second, 2min), 0) << "the second copy printed:\n" << dir_.Read("second.log");
    EXPECT_NE(dir_.Read("second.log").find(kRefused), std::string::npos) << dir_.Read("second.log");
    EXPECT_EQ(Contents(root_), before) << "the second copy changed the player's files";
    EXPECT_TRUE(GameRunning()) << "copy A has ended";
  }

  fs::path root_;  // the test's per-user data folder
  Copies copies_;
};

TEST_F(TwoCopiesEndToEndTest, ASecondCopyOnTheSamePlayerFilesIsRefusedAndTouchesNothing) {
  ASSERT_NO_FATAL_FAILURE(CopyAOnTheTitle());
  // Another install of the same game, beside the same data.
  const fs::path other = dir_.Path() / "other-install";
  fs::create_directories(other);
  LinkOrCopy(testsupport::GameExecutable(), other / "QuillmereTapestry");
  fs::create_directory_symlink(testsupport::DataFolder(), other / "DataFolder");
  LinkOrCopy(fs::path(testsupport::GameExecutable()).parent_path() / "Instances.dat", other / "Instances.dat");
  std::ofstream(other / "NoLauncher.txt") << "";

  struct Second {
    fs::path executable;
    const char* kept;
  };
  const Second seconds[] = {
      {dir_.Path() / "game" / "QuillmereTapestry", "second-copy-box.png"},
      {other / "QuillmereTapestry", "second-install-box.png"},
  };
  for (const Second& s : seconds) ASSERT_NO_FATAL_FAILURE(RefusedBesideA(s.executable.string(), s.kept));
  // The box took the focus, and A waits while it has none; given it back, as a player's click on
  // its window gives it under a window manager, A shows its title as before.
  RunTool({"xdotool", "windowfocus", window_});
  EXPECT_TRUE(Until([this] { return Green(kTitlePlay); }, 30s)) << "copy A left its title";
}

// Copies with player files of their own: this user's started with another home and data folder,
// and another user's (whose own copy cannot read A's environment, nor would it share A's files).
TEST_F(TwoCopiesEndToEndTest, ACopyWithFilesOfItsOwnRunsBesideA) {
  struct Beside {
    const char* name;
    std::vector<std::string> as;  // what starts the game as that user; empty for this one
    bool needsRoot;
  };
  const Beside besides[] = {
      {"this user on folders of its own", {}, false},
      {"another user", {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}, true},
  };
  ASSERT_NO_FATAL_FAILURE(CopyAOnTheTitle());
  const std::map<std::string, std::string> before = Contents(root_);
  for (const Beside& b : besides) {
    SCOPED_TRACE(b.name);
    if (b.needsRoot && (getuid() != 0 || !OnPath("setpriv"))) {
      std::cout << "not tried without root and setpriv: " << b.name << "\n";
      continue;
    }
    const fs::path home = dir_.Path() / (std::string("home-") + std::to_string(&b - besides));
    fs::create_directories(home / "share");
    if (b.needsRoot) {
      fs::permissions(dir_.Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
      ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
      ASSERT_EQ(chown((home / "share").c_str(), 65534, 65534), 0);
    }
    std::vector<std::string> args = b.as;
    args.insert(args.end(), {"env", "HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "share").string(),
                             (dir_.Path() / "game" / "QuillmereTapestry").string()});
    const pid_t beside = StartBeside(args, "beside.log");
    ASSERT_GT(beside, 0);
    // Past the start-up's guard it makes its own per-user folder and opens its window.
    const bool opened = e2e::PollUntil(
        [&] {
          if (WaitFor(beside, 0ms) != -2) return true;
          std::string windows;
          RunTool({"xdotool", "search", "--pid", std::to_string(beside)}, &windows);
          return !windows.empty() && fs::exists(home / "share" / "QuillmereTapestry");
        },
        kHardCap);
    ASSERT_TRUE(opened) << "no window:\n" << dir_.Read("beside.log");
    ASSERT_EQ(WaitFor(beside, 0ms), -2) << "it ended:\n" << dir_.Read("beside.log");
    TopWindows shown;
    EXPECT_EQ(shown.Find("Warning"), 0u) << "a box came up";
    EXPECT_EQ(dir_.Read("beside.log").find(kRefused), std::string::npos) << dir_.Read("beside.log");
    EXPECT_TRUE(GameRunning()) << "copy A has ended";
    kill(beside, SIGKILL);
    waitpid(beside, nullptr, 0);
  }
  EXPECT_EQ(Contents(root_), before) << "A's player's files changed";
}

// Neither has seen the other's start-up through: one is refused, or both are, never neither.
TEST_F(TwoCopiesEndToEndTest, TwoCopiesStartedTogetherOnOneFolderNeverBothRun) {
  ASSERT_NO_FATAL_FAILURE(StartServer("1280x720x24"));
  const fs::path game = CopyOfTheGame(false);
  std::ofstream(game.parent_path() / "NoLauncher.txt") << "";
  const pid_t first = StartBeside({game.string()}, "first.log");
  const pid_t second = StartBeside({game.string()}, "second.log");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_NE(WaitForWindowNamed("Warning", kHardCap), 0u)
      << "neither copy was refused; they printed:\n" << dir_.Read("first.log") << "\n" << dir_.Read("second.log");
}

}  // namespace
