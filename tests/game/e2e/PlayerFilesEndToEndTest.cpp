// The real game under a virtual X server with player files a player cannot be left in the dark
// about: a player's file that cannot be read, a players' list that does not parse and a save that
// fails during play. Each is told in the game's own message pop-up over the title, which its Ok
// closes; the screenshot of each is kept in the build folder. The files are checked as the game
// left them: an unreadable player's files to the byte, a damaged list kept aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// Places in virtual (1920 x 1080) coordinates, where the screen files put them.
constexpr Point kInfoPanel{640, 540};       // inside the message pop-up's panel, left of its text
constexpr int kPanelLeft = 580, kPanelRight = 1340, kPanelTop = 336;  // the panel's edges, beside its text
constexpr Point kLoomRedCell{316, 424};     // a red cell of the title loom's picture, another 32 right
constexpr Point kNoticeOk{960, 636};        // the Ok button a notice has alone, in the panel's middle
constexpr Point kNoticeOkLeft{900, 636};    // left in it, beside its tick
constexpr int kNoticeOkTop = 590;           // where its green starts
constexpr Point kTitlePlayers{960, 600};    // the title's Players button
constexpr Point kPlayersOkLeft{1200, 886};  // the players' list's Ok button, beside its tick
constexpr int kPlayersRow = 292;            // the middle of the players' list's first row
constexpr int kPlayersRowStep = 96;         // and from one row to the next
constexpr Point kTitleOptions{960, 708};    // the title's Options button
constexpr Point kOptionsBackLeft{1030, 850};  // the options' Back button, left of its label
constexpr Point kOptionsMusicTick{562, 310};  // the options' music tick
constexpr Point kPlayersAdd{596, 892};        // the players' list's Add button

// Ids of the players' names, as the game names their files.
const std::string kAnn = "65-78-78";
const std::string kBob = "66-79-66";

class PlayerFilesEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    user_ = UserFolder();
    failedShot_ = "playerfiles";
    rest_ = hold_ = 200ms;
    fs::remove_all(user_);
    fs::create_directories(user_);
  }

  bool TitleShows() const { return Green(kTitlePlay) && !NameEntryShows() && !PaceShows() && !InfoShows(); }
  // The message pop-up's cream panel.
  bool InfoShows() const { return Is(kInfoPanel, [](Rgb c) { return c.r > 220 && c.g > 200 && c.b > 170; }); }
  // A notice: the message pop-up with its Ok alone, in the middle, and no question's Ok left of it.
  bool NoticeShows() const { return InfoShows() && Green(kNoticeOkLeft) && !Green(kInfoOkLeft); }
  bool OptionsShows() const { return Green(kOptionsBackLeft) && Green(kOptionsMusicTick) && !Green(kTitlePlay); }
  bool PlayersShow() const { return Green(kPlayersOkLeft) && !Green(kTitlePlay); }

  // The title's loom beneath, by two red cells of its picture, even under a pop-up's shade.
  bool LoomBeneath() const {
    const auto red = [](Rgb c) { return c.r > c.g + 20 && c.r > c.b + 10; };
    return Is(kLoomRedCell, red) && Is({kLoomRedCell.x + 32, kLoomRedCell.y}, red);
  }
  // Pixels in the brown of the message's letters where the text has no place: left and right of
  // the pop-up's panel, where a line too wide for it runs, above it and beside the Ok button, where
  // a text too high for it reaches (every second one looked at).
  int LettersOutOfPlace() const {
    const auto letter = [](Rgb c) { return c.r > 70 && c.r < 130 && c.g > 35 && c.g < 80 && c.b < 45 && c.r > c.b + 45; };
    int n = 0;
    for (int y = kPanelTop; y < kPanelTop + 260; y += 2)
      for (int dx = 8; dx < 140; dx += 2)
        n += Is({kPanelLeft - dx, y}, letter) + Is({kPanelRight + dx, y}, letter);
    for (int y = kPanelTop - 44; y < kPanelTop; y += 2)
      for (int x = kPanelLeft + 40; x < kPanelRight - 40; x += 2) n += Is({x, y}, letter);
    // The button is drawn over the text: letters under it show beside it, and just above it.
    for (int y = kNoticeOk.y - 40; y < kNoticeOk.y + 32; y += 2)
      for (int dx = 104; dx < 280; dx += 2) n += Is({kNoticeOk.x - dx, y}, letter) + Is({kNoticeOk.x + dx, y}, letter);
    for (int y = kNoticeOkTop - 6; y < kNoticeOkTop; y += 2)
      for (int x = kNoticeOk.x - 100; x < kNoticeOk.x + 100; x += 2) n += Is({x, y}, letter);
    return n;
  }
  bool NoticeOverTheTitle() const { return NoticeShows() && LoomBeneath(); }
  // The notice that shows over the title looked at once it has opened whole: kept as "<name>.png",
  // its letters all inside its panel; then closed with its Ok. Whether it went.
  bool LookAtTheNoticeAndCloseIt(const std::string& name) {
    Settle();
    Keep(name + ".png");
    EXPECT_TRUE(NoticeOverTheTitle()) << "the notice is not over the title";
    EXPECT_LT(LettersOutOfPlace(), 12) << "the notice's text runs past its panel or over its Ok";
    return ClickUntil(kNoticeOk, [this] { return NoticeShows(); }, [this] { return TitleShows(); }, 30s);
  }
  // The game started from the logos up to the notice over the title, which comes as soon as the
  // title is there; looked at and closed.
  bool SeeTheNoticeAndCloseIt(const std::string& name) {
    return ThroughTheLogos([this] { return NoticeOverTheTitle() || TitleShows(); }) &&
           Until([this] { return NoticeOverTheTitle(); }, 10s) && LookAtTheNoticeAndCloseIt(name);
  }

  static void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // A player's file as the game writes one: a returning player past the lessons, on the map.
  static std::string PlayerFile(const std::string& name, int gold) {
    return "Data{\n\tName = \"" + name + "\"\n\tMode = 0\n\tGold = " + std::to_string(gold) +
           "\n\tLevel = 1\n\tStage = 1\n\tTutorialLevel = 0\n\tScreen = \"Map\"\n\tisMapShowEffectShowed = 1\n}\nLog{\n}\n";
  }

  // Dark letters of a name in the players' list's row at y, between x0 and x1 (every second pixel).
  int DarkIn(int y, int x0 = 700, int x1 = 1200) const {
    int dark = 0;
    for (int x = x0; x < x1; x += 2)
      if (Is({x, y}, [](Rgb c) { return c.r < 120 && c.g < 90 && c.b < 70; })) ++dark;
    return dark;
  }
  // The players' list opened from the title, looked at and kept as "<name>.png".
  bool OpenThePlayersList(const std::string& name) {
    Settle();
    if (!ClickUntil(kTitlePlayers, [this] { return TitleShows(); }, [this] { return PlayersShow(); }, 30s)) return false;
    Settle();
    Keep(name + ".png");
    return true;
  }
  // The options opened from the title and left by their Back, which saves; the title looked at
  // once a notice would have come.
  void SaveAtTheOptionsBack() {
    ASSERT_TRUE(ClickUntil(kTitleOptions, [this] { return TitleShows(); }, [this] { return OptionsShows(); }, 30s));
    Settle();
    ASSERT_TRUE(ClickUntil(kOptionsBackLeft, [this] { return OptionsShows(); }, [this] { return TitleShows(); }, 30s));
    Settle(2000ms);
  }
  // Add on the players' list, and the name ANN typed into the name entry it opens and entered.
  void AddAnn() {
    ASSERT_TRUE(ClickUntil(kPlayersAdd, [this] { return PlayersShow(); }, [this] { return NameEntryShows(); }, 30s))
        << "no name entry";
    Settle();
    for (const char* key : {"a", "n", "n"}) Key(key);
    Key("Return");
  }
  // A list as the game writes one, naming these players, the first current.
  static std::string ListOf(const std::vector<std::pair<std::string, std::string>>& players) {
    std::string text = "CurrProfile = \"" + players.front().first + "\"\n";
    for (const auto& [id, name] : players)
      text += "Profile{\n\tName = \"" + name + "\"\n\tId = \"" + id + "\"\n}\n";
    return text + "\n";
  }

  // The names of the files in the per-user folder that start with `prefix`, sorted.
  std::vector<std::string> FilesOf(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(user_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path user_;
};

// No permission keeps root from reading, so a folder stands in the file's place.
TEST_F(PlayerFilesEndToEndTest, APlayerFileThatCannotBeReadIsToldAndLeftAsItIs) {
  SavePlayer(kAnn, "ANN");
  const fs::path profile = user_ / (kAnn + ".Profile");
  const fs::path level = user_ / (kAnn + ".Level");
  fs::remove(profile);
  fs::create_directory(profile);
  const std::string inside = "Data{\n\tName = \"ANN\"\n\tGold = 163\n}\n";
  const std::string board = std::string("the level in progress\n\x01\x02\xfe\xff", 27);
  Write(profile / "inside", inside);
  Write(level, board);

  // In a window of 1280 x 720, where the letters are smallest.
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1280x720x24"));
  ASSERT_TRUE(SeeTheNoticeAndCloseIt("playerfiles-unreadable")) << Log();
  EXPECT_NE(Log().find("'" + profile.string() + "' of ANN could not be read"), std::string::npos)
      << "the warning does not name the file:\n" << Log();
  Settle();
  Key("Alt_L+F4");
  EXPECT_EQ(WaitForGame(15000ms), 0) << Log();

  // Nothing was written over the files, moved aside or laid beside them, nor even tried.
  EXPECT_TRUE(fs::is_directory(profile));
  EXPECT_EQ(ReadAll(profile / "inside"), inside);
  EXPECT_EQ(ReadAll(level), board);
  EXPECT_EQ(FilesOf(kAnn), (std::vector<std::string>{kAnn + ".Level", kAnn + ".Profile"}));
  EXPECT_EQ(Log().find("could not be written"), std::string::npos) << Log();
}

// Text that does not parse as a players' list, beside the whole files of two players it once named.
TEST_F(PlayerFilesEndToEndTest, ADamagedPlayersListIsKeptAsideAndBothPlayersAreListedAgain) {
  const std::string damaged = "Profile{\n\tName = \"ANN\"\n}\nProfile{\n\tNa\x01\x02{{{\n";
  Write(user_ / "Profiles.dat", damaged);
  Write(user_ / (kAnn + ".Profile"), PlayerFile("ANN", 12));
  Write(user_ / (kBob + ".Profile"), PlayerFile("BOB", 34));

  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(SeeTheNoticeAndCloseIt("playerfiles-damaged-list")) << Log();
  EXPECT_EQ(ReadAll(user_ / "Profiles.dat.kept"), damaged);

  // Both players in the players' list: a name in each of the first two rows, none in the third.
  Settle();
  ASSERT_TRUE(ClickUntil(kTitlePlayers, [this] { return TitleShows(); }, [this] { return PlayersShow(); }, 30s))
      << "no players' list";
  Settle();
  Keep("playerfiles-damaged-list-players.png");
  auto darkIn = [this](int y) {
    int dark = 0;
    for (int x = 700; x < 1200; x += 2)
      if (Is({x, y}, [](Rgb c) { return c.r < 120 && c.g < 90 && c.b < 70; })) ++dark;
    return dark;
  };
  EXPECT_GT(darkIn(kPlayersRow), 5) << "no name in the first row";
  EXPECT_GT(darkIn(kPlayersRow + kPlayersRowStep), 5) << "no name in the second row";
  EXPECT_EQ(darkIn(kPlayersRow + 2 * kPlayersRowStep), 0) << "a third player";
  ASSERT_TRUE(ClickUntil(kPlayersOkLeft, [this] { return PlayersShow(); }, [this] { return TitleShows(); }, 30s));
  Key("Alt_L+F4");
  EXPECT_EQ(WaitForGame(15000ms), 0) << Log();
  const std::string listed = ReadAll(user_ / "Profiles.dat");
  EXPECT_NE(listed.find("Name = \"ANN\""), std::string::npos) << listed;
  EXPECT_NE(listed.find("Name = \"BOB\""), std::string::npos) << listed;
  EXPECT_EQ(FilesOf("Profiles.dat"), (std::vector<std::string>{"Profiles.dat", "Profiles.dat.kept"}));
  EXPECT_EQ(ReadAll(user_ / "Profiles.dat.kept"), damaged);
}

// A returning player's file turns into a folder while the title shows, so the save of the options'
// Back cannot put the new file in its place: the notice says so, by the file, and once only.
TEST_F(PlayerFilesEndToEndTest, ASaveThatFailsDuringPlayIsToldOnceNamingTheFile) {
  SavePlayer(kAnn, "ANN", "\tMode = 0\n\tGold = 12\n\tLevel = 1\n\tStage = 1\n\tTutorialLevel = 0\n\tScreen = \"Map\"\n"
             "\tisMapShowEffectShowed = 1\n");
  const fs::path profile = user_ / (kAnn + ".Profile");

  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  Settle();
  ASSERT_FALSE(NoticeShows()) << "a notice before anything failed:\n" << Log();
  fs::remove(profile);
  fs::create_directory(profile);
  Write(profile / "inside", "kept");

  ASSERT_TRUE(ClickUntil(kTitleOptions, [this] { return TitleShows(); }, [this] { return OptionsShows(); }, 30s))
      << "no options";
  Settle();
  ASSERT_TRUE(ClickUntil(kOptionsBackLeft, [this] { return OptionsShows(); }, [this] { return NoticeShows(); }, 30s))
      << "no notice after the options' save:\n" << Log();
  ASSERT_TRUE(LookAtTheNoticeAndCloseIt("playerfiles-save-failed"));
  const std::string log = Log();
  EXPECT_NE(log.find("could not be saved. The player file '" + profile.string() + "'"), std::string::npos) << log;

  // The same failure at the next save is not told again.
  Settle();
  ASSERT_NO_FATAL_FAILURE(SaveAtTheOptionsBack());
  EXPECT_TRUE(TitleShows()) << "the failure was told twice";
  Key("Alt_L+F4");
  EXPECT_EQ(WaitForGame(15000ms), 0) << Log();
  EXPECT_EQ(ReadAll(profile / "inside"), "kept");
}

// Read rights bind the players, not root, so the game runs as a user of its own ("nobody"), whose
// folders are its own and for whom the list has no read right. Every player whose own file is there
// is offered, and typing one's name again is a name taken: nobody's files are moved aside, and the
// list is left as it is.
TEST_F(PlayerFilesEndToEndTest, APlayersListThatCannotBeReadOffersEveryPlayerByTheirOwnFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can start the game as another user";
  if (const char* tool = MissingTool({"Xvfb", "xdotool", "setpriv"})) GTEST_SKIP() << tool << " is not installed";
  const fs::path list = user_ / "Profiles.dat";
  const std::string listed = ListOf({{kAnn, "ANN"}, {kBob, "BOB"}});
  Write(list, listed);
  Write(user_ / (kAnn + ".Profile"), PlayerFile("ANN", 12));
  Write(user_ / (kBob + ".Profile"), PlayerFile("BOB", 34));
  constexpr uid_t kNobody = 65534;
  for (const fs::path& mine : {user_.parent_path(), user_, user_ / (kAnn + ".Profile"), user_ / (kBob + ".Profile")})
    ASSERT_EQ(chown(mine.c_str(), kNobody, kNobody), 0) << mine;
  ASSERT_EQ(chmod(list.c_str(), 0), 0);
  runAs_ = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(SeeTheNoticeAndCloseIt("playerfiles-unreadable-list")) << Log();
  EXPECT_NE(Log().find("The players' list '" + list.string() + "' could not be read"), std::string::npos) << Log();

  ASSERT_TRUE(OpenThePlayersList("playerfiles-unreadable-list-players")) << "no players' list";
  EXPECT_GT(DarkIn(kPlayersRow), 5) << "no name in the first row";
  EXPECT_GT(DarkIn(kPlayersRow + kPlayersRowStep), 5) << "no name in the second row";
  EXPECT_EQ(DarkIn(kPlayersRow + 2 * kPlayersRowStep), 0) << "a third player";
  // A listed player's name typed again: the message that the name is taken, over the name entry.
  ASSERT_NO_FATAL_FAILURE(AddAnn());
  ASSERT_TRUE(Until([this] { return InfoShows(); }, 10s)) << "the name was taken for a new player:\n" << Log();
  Settle();
  Keep("playerfiles-unreadable-list-name-taken.png");
  Key("Alt_L+F4");
  EXPECT_EQ(WaitForGame(15000ms), 0) << Log();

  // The list as it was, still without a read right; the players' files where they were, kept.
  struct stat seen {};
  ASSERT_EQ(stat(list.c_str(), &seen), 0);
  EXPECT_EQ(seen.st_mode & 07777, 0u);
  EXPECT_EQ(ReadAll(list), listed);
  EXPECT_EQ(FilesOf(kAnn), std::vector<std::string>{kAnn + ".Profile"});
  EXPECT_EQ(FilesOf("Profiles.dat"), std::vector<std::string>{"Profiles.dat"});
  EXPECT_NE(ReadAll(user_ / (kAnn + ".Profile")).find("Gold = 12"), std::string::npos);
  EXPECT_NE(ReadAll(user_ / (kBob + ".Profile")).find("Gold = 34"), std::string::npos);
  EXPECT_EQ(Log().find("kept as"), std::string::npos) << Log();
}

// A name of a hundred thousand characters typed into the list by hand: no file can be named after
// it, so it is said once in a notice that shows a short piece of it inside the panel, the player is
// not offered, and the list keeps the name as it stands; the player beside it plays on and is saved.
TEST_F(PlayerFilesEndToEndTest, AListedNameNoFileCanBeNamedAfterIsToldOnceAndNotOffered) {
  const std::string huge(100000, 'W');
  const std::string listed = ListOf({{kAnn, "ANN"}, {"87", huge}});
  Write(user_ / "Profiles.dat", listed);
  Write(user_ / (kAnn + ".Profile"), PlayerFile("ANN", 12));

  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(SeeTheNoticeAndCloseIt("playerfiles-unnamable")) << Log().substr(0, 4000);
  ASSERT_TRUE(OpenThePlayersList("playerfiles-unnamable-players")) << "no players' list";
  EXPECT_GT(DarkIn(kPlayersRow), 5) << "ANN is not offered";
  EXPECT_EQ(DarkIn(kPlayersRow + kPlayersRowStep, 600, 1320), 0) << "the name is offered";
  ASSERT_TRUE(ClickUntil(kPlayersOkLeft, [this] { return PlayersShow(); }, [this] { return TitleShows(); }, 30s));
  // Saved at the options' Back: nothing failed, so nothing is told.
  ASSERT_NO_FATAL_FAILURE(SaveAtTheOptionsBack());
  EXPECT_TRUE(TitleShows()) << "a notice after the save";
  Key("Alt_L+F4");
  EXPECT_EQ(WaitForGame(15000ms), 0);
  const std::string log = Log();
  EXPECT_EQ(log.find("could not be written"), std::string::npos) << log.substr(0, 4000);
  EXPECT_NE(log.find("names 'WWWWWWWWWWWWWWWW...', a name no file can be named after. It is left there"),
            std::string::npos)
      << log.substr(0, 4000);
  EXPECT_LT(log.size(), 20000u) << "the name is printed whole";

  const std::string written = ReadAll(user_ / "Profiles.dat");
  EXPECT_NE(written.find("Name = \"ANN\""), std::string::npos);
  EXPECT_NE(written.find("Name = \"" + huge + "\""), std::string::npos) << "the name is not kept";
  EXPECT_LT(written.size(), listed.size() + 400000) << "the list grew";
  EXPECT_EQ(FilesOf("87-"), std::vector<std::string>{});
}

// The list names a player whose files are gone: the player plays from a new game, and is told so.
TEST_F(PlayerFilesEndToEndTest, AListedPlayerWhoseFileIsGoneIsTold) {
  Write(user_ / "Profiles.dat", ListOf({{kAnn, "ANN"}, {kBob, "BOB"}}));
  Write(user_ / (kAnn + ".Profile"), PlayerFile("ANN", 12));

  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(SeeTheNoticeAndCloseIt("playerfiles-gone")) << Log();
  EXPECT_NE(Log().find("'" + (user_ / (kBob + ".Profile")).string() + "' of BOB is missing. BOB starts from a new game."),
            std::string::npos)
      << Log();
  // Said once: the title stays clear.
  Settle(2000ms);
  EXPECT_TRUE(TitleShows()) << "told twice";
  Key("Alt_L+F4");
  EXPECT_EQ(WaitForGame(15000ms), 0) << Log();
}

// The longest name whose files can be named, typed into the list by hand, is far wider than its
// button in the players' list: it shows on one line inside the button, and nothing of it runs into
// the gap below or past the button's end.
TEST_F(PlayerFilesEndToEndTest, ANameAsLongAsNamesGoStaysInsideItsButton) {
  const std::string longest(72, 'W');
  std::string id;
  for (int i = 0; i < 72; ++i) id += (i ? "-87" : "87");
  Write(user_ / "Profiles.dat", ListOf({{id, longest}, {kBob, "BOB"}}));
  Write(user_ / (id + ".Profile"), PlayerFile(longest, 12));
  Write(user_ / (kBob + ".Profile"), PlayerFile("BOB", 34));

  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  ASSERT_TRUE(OpenThePlayersList("playerfiles-longest-name-players")) << "no players' list";
  EXPECT_GT(DarkIn(kPlayersRow), 5) << "no name in the first row";
  EXPECT_GT(DarkIn(kPlayersRow + kPlayersRowStep), 5) << "no name in the second row";
  int astray = 0;
  for (int y = kPlayersRow + 44; y < kPlayersRow + 52; y += 2) astray += DarkIn(y, 640, 1280);  // between the rows
  for (int y = kPlayersRow - 40; y < kPlayersRow + 40; y += 4) astray += DarkIn(y, 1266, 1330);  // past the end
  EXPECT_EQ(astray, 0) << "the name runs past its button";
  Key("Alt_L+F4");
  EXPECT_EQ(WaitForGame(15000ms), 0) << Log();
}

// A new player takes the name of files no listed player has (the list was edited by hand): they
// are moved aside, never written over, and a notice over the players' list says where they went.
TEST_F(PlayerFilesEndToEndTest, FilesMovedAsideForANewPlayerAreToldWhereTheyWent) {
  Write(user_ / "Profiles.dat", ListOf({{kBob, "BOB"}}));
  Write(user_ / (kBob + ".Profile"), PlayerFile("BOB", 34));
  Write(user_ / (kAnn + ".Profile"), PlayerFile("ANN", 12));

  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  ASSERT_TRUE(OpenThePlayersList("playerfiles-kept-aside-players")) << "no players' list";
  ASSERT_NO_FATAL_FAILURE(AddAnn());
  ASSERT_TRUE(Until([this] { return NoticeShows(); }, 30s)) << "no notice:\n" << Log();
  Settle();
  Keep("playerfiles-kept-aside.png");
  EXPECT_LT(LettersOutOfPlace(), 12) << "the notice's text runs past its panel or over its Ok";
  EXPECT_NE(Log().find("'" + (user_ / (kAnn + ".Profile")).string() + "' was there before ANN took the name. It is "
                       "kept beside it, as '" + kAnn + ".Profile.kept'."),
            std::string::npos)
      << Log();
  ASSERT_TRUE(ClickUntil(kNoticeOk, [this] { return NoticeShows(); }, [this] { return !NoticeShows(); }, 30s));
  Key("Alt_L+F4");
  EXPECT_EQ(WaitForGame(15000ms), 0) << Log();
  EXPECT_NE(ReadAll(user_ / (kAnn + ".Profile.kept")).find("Gold = 12"), std::string::npos);
}

}  // namespace
