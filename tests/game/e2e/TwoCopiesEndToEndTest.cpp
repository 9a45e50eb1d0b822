// Two copies of the game on one player's files. Copy A waits on the title; a second copy that
// reaches the same player folder (the same game, another install of it, the executable under
// another name, or a data folder of its own whose game folder is a link to A's) shows the box "One
// instance of program is allready running!", ends with exit code 0 after its OK and leaves every
// file of the per-user folder byte for byte as it was, while A plays on. A copy started with a
// home and data folder of its own runs beside A, and so does another user's. Of two copies started
// at the same moment on one folder exactly one runs. Screenshots of the box are kept in the build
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
  // Starts the game at `executable` beside copy A with the environment's `env` ("NAME=value")
  // added, what it prints going to the file `log` of the test's folder.
  pid_t StartCopy(const std::string& executable, const std::vector<std::string>& env, const std::string& log) {
    std::vector<std::string> args = {"env"};
    args.insert(args.end(), env.begin(), env.end());
#if defined(__SANITIZE_ADDRESS__)
    // A refused copy's box starts the video system for its own time and ends it, which unloads
    // the X libraries: what they keep for the life of a process is then reported as leaked from a
    // library that is gone, which no suppression can name, and the leak check's exit code would
    // stand for the game's. The copies started here run without the leak check.
    const char* asked = std::getenv("ASAN_OPTIONS");
    args.push_back("ASAN_OPTIONS=" + std::string(asked ? asked : "") + ":detect_leaks=0");
#endif
    args.push_back(executable);
    return StartBeside(args, log);
  }
  // The refused copy's box once it is drawn with its OK button (at `ok`), kept as `kept`; 0 when
  // none is drawn as long as a loaded machine may take. It is found anew at each look: the
  // window system may have put another window in the place of the one first seen. A box that
  // opened under the other copy's window (two started at once) is brought forward, as a player
  // brings it.
  unsigned long DrawnBox(Point& ok, const std::string& kept) {
    TopWindows shown;
    unsigned long box = 0;
    platform::Pixmap shot;
    const bool drawn = e2e::PollUntil(
        [&] {
          if (!(box = shown.Find("Warning"))) return false;
          RunTool({"xdotool", "windowraise", std::to_string(box)});
          return FindOk(shot = shots_.Take(box), ok);
        },
        kHardCap);
    Keep(shot, kept);
    Keep(Shot(true), "screen-" + kept);
    return drawn ? box : 0;
  }
  // Answers the box `box` of the refused copy `pid` (which waits for it) with a click on its OK at
  // `ok`; the copy then ends with exit code 0, having said why (in its `log`).
  void AnswerTheBox(unsigned long box, Point ok, pid_t pid, const std::string& log) {
    EXPECT_EQ(WaitFor(pid, 0ms), -2) << "the refused copy did not wait for its box";
    RunTool({"xdotool", "mousemove", "--window", std::to_string(box), std::to_string(ok.x), std::to_string(ok.y)});
    std::this_thread::sleep_for(150ms);
    RunTool({"xdotool", "mousedown", "1"});
    std::this_thread::sleep_for(120ms);
    RunTool({"xdotool", "mouseup", "1"});
    EXPECT_EQ(WaitFor(pid, 2min), 0) << "the refused copy printed:\n" << dir_.Read(log);
    EXPECT_NE(dir_.Read(log).find(kRefused), std::string::npos) << dir_.Read(log);
    // The box goes with its program, as the X server gets round to it: gone before a next box is
    // looked for.
    TopWindows shown;
    EXPECT_TRUE(e2e::PollUntil([&] { return shown.Find("Warning") == 0; }, kHardCap)) << "the box stays";
  }
  // The second copy at `executable`, with `env` added, reaches A's player files: it shows its box,
  // which is kept as `kept` and answered; it ends with exit code 0, and the per-user folder is as
  // it was.
  void RefusedBesideA(const std::string& executable, const std::vector<std::string>& env, const std::string& kept) {
    SCOPED_TRACE(executable);
    const std::map<std::string, std::string> before = Contents(root_);
    ASSERT_TRUE(before.count("QuillmereTapestry/Profiles.dat")) << "copy A holds no player's files";
    const pid_t second = StartCopy(executable, env, "second.log");
    ASSERT_GT(second, 0);
    // The box comes before the game draws any frame: it is waited for on the clock.
    Point ok{};
    const unsigned long box = DrawnBox(ok, kept);
    ASSERT_NE(box, 0u) << "no box; the second copy printed:\n" << dir_.Read("second.log");
    ASSERT_NO_FATAL_FAILURE(AnswerTheBox(box, ok, second, "second.log"));
    EXPECT_EQ(Contents(root_), before) << "the second copy changed the player's files";
    EXPECT_TRUE(GameRunning()) << "copy A has ended";
  }
  // Whether the game `pid` has opened a window of its own (not a box).
  static bool WindowOf(pid_t pid) {
    std::string windows;
    RunTool({"xdotool", "search", "--pid", std::to_string(pid)}, &windows);
    return !windows.empty();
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

  // The executable under another name, beside the same data.
  LinkOrCopy(testsupport::GameExecutable(), dir_.Path() / "game" / "Tapestry-old");
  // A data folder of its own whose game folder is a link to A's.
  const fs::path linked = dir_.Path() / "linked-share";
  fs::create_directories(linked);
  fs::create_directory_symlink(root_ / "QuillmereTapestry", linked / "QuillmereTapestry");

  struct Second {
    fs::path executable;
    std::vector<std::string> env;
    const char* kept;
  };
  const Second seconds[] = {
      {dir_.Path() / "game" / "QuillmereTapestry", {}, "second-copy-box.png"},
      {other / "QuillmereTapestry", {}, "second-install-box.png"},
      {dir_.Path() / "game" / "Tapestry-old", {}, "renamed-copy-box.png"},
      {dir_.Path() / "game" / "QuillmereTapestry", {"XDG_DATA_HOME=" + linked.string()}, "linked-folder-box.png"},
  };
  for (const Second& s : seconds) ASSERT_NO_FATAL_FAILURE(RefusedBesideA(s.executable.string(), s.env, s.kept));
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
      ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
      ASSERT_EQ(chown((home / "share").c_str(), 65534, 65534), 0);
    }
    // Another user starts a copy of its own, whose data folder it can read.
    const fs::path executable =
        b.needsRoot ? CopyOfTheGame(false, true, "game-for-another") : dir_.Path() / "game" / "QuillmereTapestry";
    std::ofstream(executable.parent_path() / "NoLauncher.txt") << "";
    std::vector<std::string> args = b.as;
    args.insert(args.end(), {"env", "HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "share").string()});
    if (b.needsRoot)
      for (const std::string& option : OptionsForAnotherUser()) args.push_back(option);
    args.push_back(executable.string());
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
    EXPECT_EQ(dir_.Read("beside.log").find("FATAL: "), std::string::npos) << dir_.Read("beside.log");
    EXPECT_TRUE(GameRunning()) << "copy A has ended";
    kill(beside, SIGKILL);
    waitpid(beside, nullptr, 0);
  }
  EXPECT_EQ(Contents(root_), before) << "A's player's files changed";
}

// Two copies started at the same moment on one folder, as a double click on a launcher starts
// them: one shows the box and ends after its OK, the other runs; never both, never neither. Over
// a few rounds, so that a race shows.
TEST_F(TwoCopiesEndToEndTest, OfTwoCopiesStartedTogetherOnOneFolderExactlyOneRuns) {
  ASSERT_NO_FATAL_FAILURE(StartServer("1280x720x24"));
  const fs::path game = CopyOfTheGame(false);
  std::ofstream(game.parent_path() / "NoLauncher.txt") << "";
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t copies[2] = {StartCopy(game.string(), {}, "first.log"), StartCopy(game.string(), {}, "second.log")};
    ASSERT_GT(copies[0], 0);
    ASSERT_GT(copies[1], 0);
    const auto printed = [this] { return dir_.Read("first.log") + "\n" + dir_.Read("second.log"); };
    Point ok{};
    const unsigned long box = DrawnBox(ok, "together-box.png");
    ASSERT_NE(box, 0u) << "neither copy was refused; they printed:\n" << printed();
    std::string owner;
    RunTool({"xdotool", "getwindowpid", std::to_string(box)}, &owner);
    const int refused = std::atoi(owner.c_str()) == copies[0] ? 0 : 1;
    ASSERT_EQ(std::atoi(owner.c_str()), copies[refused]) << "the box is neither copy's";
    ASSERT_NO_FATAL_FAILURE(AnswerTheBox(box, ok, copies[refused], refused == 0 ? "first.log" : "second.log"));
    // The other goes on past the guard and opens its window.
    const pid_t runs = copies[1 - refused];
    const bool opened = e2e::PollUntil([&] { return WaitFor(runs, 0ms) != -2 || WindowOf(runs); }, kHardCap);
    ASSERT_TRUE(opened);
    EXPECT_EQ(WaitFor(runs, 0ms), -2) << "both copies ended; they printed:\n" << printed();
    TopWindows shown;
    EXPECT_EQ(shown.Find("Warning"), 0u) << "both copies were refused; they printed:\n" << printed();
    kill(runs, SIGKILL);
    waitpid(runs, nullptr, 0);
  }
}

}  // namespace
