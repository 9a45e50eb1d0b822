// The message box of a fatal start-up error, as a player meets it. The loading screen's file of a
// copy of the data folder lacks an object the screen needs, so the game shows the error in its box
// over its window at start-up. Without a window manager, with the pointer away from the box, each
// of Enter, Escape and left Alt with F4 answers it, and so does a click on its OK; under a window
// manager Enter does, and Alt+F4, which the manager turns into a close request. The game then ends
// with exit code 1, as it does when SIGTERM or a hang-up comes while the box shows, and no process
// of it is left behind. A box that comes before the game's window (its graphics settings damaged)
// stands alone and answers the same. Screenshots of the boxes are kept in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// How the box is answered in one run.
struct Answer {
  const char* name;
  const char* keys;  // as xdotool names them, joined by "+"; null for no keys
  bool clickOk;
  int signal;  // sent to the game instead; 0 for none
};

// The processes below `pid` (children, theirs and so on) that have not ended, as /proc lists them.
std::vector<pid_t> LivingDescendants(pid_t pid) {
  std::multimap<pid_t, pid_t> children;
  std::map<pid_t, char> states;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadAll(entry.path() / "stat");
    const size_t close = stat.rfind(')');  // the command's name may hold anything
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    if (!(rest >> state >> parent)) continue;
    const pid_t id = static_cast<pid_t>(std::stol(name));
    children.emplace(parent, id);
    states[id] = state;
  }
  std::vector<pid_t> found, todo = {pid};
  while (!todo.empty()) {
    const pid_t at = todo.back();
    todo.pop_back();
    for (auto [it, end] = children.equal_range(at); it != end; ++it) {
      todo.push_back(it->second);
      if (states[it->second] != 'Z') found.push_back(it->second);
    }
  }
  return found;
}

bool Living(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

class FatalBoxEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    fs::create_directories(UserFolder());
  }
  // A game of its own beside a copy of the data folder in which the file (a path inside the data
  // folder) has `was` replaced with `is`; it goes to gamePath_.
  void DamageACopy(const std::string& file, const std::string& was, const std::string& is) {
    const fs::path folder = dir_.Path() / "damaged";
    fs::create_directories(folder);
    LinkOrCopy(testsupport::GameExecutable(), folder / "QuillmereTapestry");
    fs::copy(testsupport::DataFolder(), folder / "DataFolder", fs::copy_options::recursive);
    const fs::path damaged = folder / "DataFolder" / file;
    std::string text = ReadAll(damaged);
    const size_t at = text.find(was);
    ASSERT_NE(at, std::string::npos) << damaged;
    text.replace(at, was.size(), is);
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << text;
    gamePath_ = (folder / "QuillmereTapestry").string();
  }
  // The loading screen, which the game sets up as soon as its window is open, has no bar.
  void DamageTheLoadingScreen() {
    DamageACopy("LoadingScreen/LoadingScreen.AppScreen", "Base = \"Bar\",", "Base = \"Bar-gone\",");
  }

  // The game's exit code once it has ended, waited for on the clock; -2 while it still runs.
  int EndOfTheGame(std::chrono::milliseconds limit) {
    e2e::PollUntil([this] { return !GameRunning(); }, limit, 50ms);
    return GameRunning() ? -2 : ended_;
  }
  // Starts the damaged game, waits for its box and answers it; what the box showed is kept as
  // `kept` when one is named.
  void RunAndAnswer(const Answer& answer, const std::string& kept = "") {
    SCOPED_TRACE(answer.name);
    if (GameRunning()) {  // the run before ended early
      kill(game_, SIGKILL);
      waitpid(game_, nullptr, 0);
      game_ = 0;
    }
    ASSERT_NO_FATAL_FAILURE(StartGame(gamePath_));
    const unsigned long box = WaitForWindowNamed("Error", 30s);
    ASSERT_NE(box, 0u) << "no box; the game printed:\n" << Log();
    // Given the keyboard focus (a busy machine's window manager may take a moment), and drawn.
    e2e::PollUntil(
        [box] {
          std::string focus;
          RunTool({"xdotool", "getwindowfocus"}, &focus);
          return std::strtoul(focus.c_str(), nullptr, 10) == box;
        },
        5s);
    // Shown, then drawn: on a loaded machine a while after.
    platform::Pixmap shot;
    Point ok{};
    const bool okShows = e2e::PollUntil([&] { return FindOk(shot = shots_.Take(box), ok); }, kHardCap);
    if (!kept.empty()) {
      Keep(shot, kept);
      Keep(Shot(true), "screen-" + kept);
      EXPECT_TRUE(okShows) << "the box shows no OK button";
    }
    EXPECT_TRUE(GameRunning()) << "the game did not wait for the box";
    const pid_t game = game_;
    const std::vector<pid_t> below = LivingDescendants(game);
    // The pointer rests away from the box (where it would give the box the keys on a server that
    // sends them to the window under the pointer).
    RunTool({"xdotool", "mousemove", "0", "0"});
    std::this_thread::sleep_for(150ms);
    if (answer.signal) {
      kill(game, answer.signal);
    } else if (answer.clickOk) {
      ASSERT_TRUE(okShows) << "the box shows no OK button";
      RunTool({"xdotool", "mousemove", "--window", std::to_string(box), std::to_string(ok.x), std::to_string(ok.y)});
      std::this_thread::sleep_for(150ms);
      RunTool({"xdotool", "mousedown", "1"});
      std::this_thread::sleep_for(120ms);
      RunTool({"xdotool", "mouseup", "1"});
    } else {
      KeyByTheClock(answer.keys);
    }
    EXPECT_EQ(EndOfTheGame(10s), 1) << "the box was not answered; the game printed:\n" << Log();
    for (pid_t pid : below) EXPECT_FALSE(Living(pid)) << "process " << pid << " of the game is left behind";
    if (GameRunning()) {
      kill(game_, SIGKILL);
      waitpid(game_, nullptr, 0);
      game_ = 0;
    }
    for (pid_t pid : below)
      if (Living(pid)) kill(pid, SIGKILL);
  }

  std::string gamePath_;
};

TEST_F(FatalBoxEndToEndTest, WithoutAWindowManagerTheBoxTakesItsKeysAndLeavesNoProcessBehind) {
  ASSERT_NO_FATAL_FAILURE(DamageTheLoadingScreen());
  const Answer answers[] = {
      {"Enter", "Return", false, 0},       {"Escape", "Escape", false, 0},       {"Alt+F4", "Alt_L+F4", false, 0},
      {"a click on OK", nullptr, true, 0}, {"SIGTERM", nullptr, false, SIGTERM}, {"a hang-up", nullptr, false, SIGHUP},
  };
  bool first = true;
  for (const Answer& answer : answers) {
    RunAndAnswer(answer, first ? "fatal-box.png" : "");
    first = false;
  }
}

TEST_F(FatalBoxEndToEndTest, UnderAWindowManagerTheBoxTakesEnterAndAltF4) {
  if (const char* tool = MissingTool({"Xvfb", "xdotool", "openbox", "xprop"}))
    GTEST_SKIP() << tool << " is not installed";
  ASSERT_NO_FATAL_FAILURE(DamageTheLoadingScreen());
  Others others;
  ASSERT_NO_FATAL_FAILURE(StartServer("1280x720x24"));
  ASSERT_TRUE(others.StartWindowManager({"openbox"})) << "the window manager did not come up";
  RunAndAnswer({"Enter", "Return", false, 0}, "fatal-box-window-manager.png");
  RunAndAnswer({"Alt+F4", "Alt_L+F4", false, 0});
}

// A window manager that gives a new window no focus (as one that keeps it where the player was
// typing does): the box takes the focus itself.
TEST_F(FatalBoxEndToEndTest, UnderAWindowManagerThatFocusesNoNewWindowTheBoxTakesTheFocus) {
  if (const char* tool = MissingTool({"Xvfb", "xdotool", "openbox", "xprop"}))
    GTEST_SKIP() << tool << " is not installed";
  ASSERT_NO_FATAL_FAILURE(DamageTheLoadingScreen());
  const std::string config = dir_.Write("openbox-rc.xml",
                                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                                        "  <focus><focusNew>no</focusNew><followMouse>no</followMouse></focus>\n"
                                        "</openbox_config>\n");
  Others others;
  ASSERT_NO_FATAL_FAILURE(StartServer("1280x720x24"));
  ASSERT_TRUE(others.StartWindowManager({"openbox", "--config-file", config})) << "the window manager did not come up";
  RunAndAnswer({"Enter", "Return", false, 0});
}

// Graphics settings the game cannot open any window with end it before its window opens: the
// box comes up alone, on the video system it starts for itself.
TEST_F(FatalBoxEndToEndTest, BeforeTheGamesWindowOpensTheBoxStandsAlone) {
  ASSERT_NO_FATAL_FAILURE(DamageACopy("App/Graphics.ini", "AppWidth = 1920", "AppWidth = 0"));
  RunAndAnswer({"Enter", "Return", false, 0}, "fatal-box-alone.png");
  RunAndAnswer({"SIGTERM", nullptr, false, SIGTERM});
}

}  // namespace
