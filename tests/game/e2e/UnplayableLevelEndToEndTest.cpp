// A damaged level file in the real game under a virtual X server: a returning player on the map
// plays level 1-1, whose file allows more mistakes than an int holds. The play screen shows no
// board but the message pop-up, which names the file and the damaged field (its screenshot kept
// in the build folder), and its Ok leads back to the map, where the player is kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

constexpr Point kMapPlay{1680, 892};      // the map's Play button
constexpr Point kMapPlayLeft{1500, 870};  // left in it, beside its label
constexpr Point kMapBar{300, 30};         // the map's top bar
// The message pop-up's Ok alone, centred under where Ok and Cancel stand together: left of its
// tick, and where the pair's Ok would be.
constexpr Point kLoneOkLeft{914, 636};
constexpr Point kInfoPanel{640, 540};

class UnplayableLevelEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    user_ = UserFolder();
    failedShot_ = "unplayable-level";
    rest_ = 250ms;
    hold_ = 350ms;
    fs::remove_all(user_);
    SavePlayer("65-100-97", "Ada",
               "\tMode = 0\n\tGold = 0\n\tLevel = 1\n\tStage = 1\n\tTutorialLevel = 0\n\tScreen = \"Map\"\n"
               "\tisMapShowEffectShowed = 1\n\tMiniGamesTutorialQuestion = \"1 1 1 1 1 1\"\n",
               "\tLevel = \"1 1 0 0 0 0 1\"\n");
  }

  // A copy of the game beside a data folder that is the shipped one but for level 1-1, which
  // allows 99999999999 mistakes (read wrapped, 1215752191).
  fs::path PrepareGame() {
    const fs::path game = dir_.Path() / "game", data = game / "DataFolder", shipped = testsupport::DataFolder();
    fs::create_directories(data / "MainGame" / "Levels");
    for (const auto& e : fs::directory_iterator(shipped))
      if (e.path().filename() != "MainGame") fs::create_symlink(e.path(), data / e.path().filename());
    for (const auto& e : fs::directory_iterator(shipped / "MainGame"))
      if (e.path().filename() != "Levels") fs::create_symlink(e.path(), data / "MainGame" / e.path().filename());
    for (const auto& e : fs::directory_iterator(shipped / "MainGame" / "Levels"))
      if (e.path().filename() != "Level-1-1.ml")
        fs::create_symlink(e.path(), data / "MainGame" / "Levels" / e.path().filename());
    std::string text = ReadAll(shipped / "MainGame" / "Levels" / "Level-1-1.ml");
    const size_t at = text.find("\tMistakes = 0, ");
    EXPECT_NE(at, std::string::npos) << text;
    if (at != std::string::npos) text.replace(at, text.find('\n', at) - at, "\tMistakes = 0, 99999999999");
    std::ofstream(data / "MainGame" / "Levels" / "Level-1-1.ml") << text;
    LinkOrCopy(testsupport::GameExecutable(), game / "QuillmereTapestry");
    return game / "QuillmereTapestry";
  }

  bool TitleShows() const { return Green(kTitlePlay) && !NameEntryShows() && !PaceShows(); }
  bool MapShows() const { return Brown(kMapBar) && Green(kMapPlayLeft); }
  // The message alone: its cream panel and a lone Ok in the middle, no Ok of a question beside a
  // Cancel.
  bool MessageShows() const { return Cream(kInfoPanel) && Green(kLoneOkLeft) && !Green(kInfoOkLeft); }

  fs::path user_;
};

TEST_F(UnplayableLevelEndToEndTest, ADamagedLevelSaysWhichFileAndFieldOnScreenAndOkLeadsBackToTheMap) {
  ASSERT_NO_FATAL_FAILURE(StartGame(PrepareGame().string()));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  Settle();
  ASSERT_TRUE(PlayFromTheTitle([this] { return Green(kContinueLeft) && !Green(kTitlePlay); })) << "no continue question";
  Settle();
  ASSERT_TRUE(ContinueFromTheQuestion([this] { return MapShows(); })) << Log();
  Settle();

  // The map's Play (given again while the map stays: a loaded machine can lose a click).
  ASSERT_TRUE(ClickUntil(kMapPlay, [this] { return MapShows(); }, [this] { return MessageShows(); }, 40s))
      << "no message after the map's Play:\n" << Log();
  Settle();
  Keep("unplayable-level-message.png");
  EXPECT_TRUE(MessageShows());
  // What the message says is what the game warned of: the file and the damaged field.
  const std::string file = "DataFolder/MainGame/Levels/Level-1-1.ml";
  EXPECT_NE(Log().find("Level file '" + file + "' can't be played: \"Mistakes\" value 1 is 99999999999, past the "
                       "integer range!"),
            std::string::npos)
      << Log();

  ASSERT_TRUE(ClickUntil(kLoneOkLeft, [this] { return MessageShows(); }, [this] { return MapShows(); }, 40s))
      << "Ok did not lead back to the map:\n" << Log();
  Settle();
  Keep("unplayable-level-back-on-the-map.png");
  EXPECT_TRUE(MapShows());

  // The player is kept on the map, with the level still to play.
  Key("Alt_L+F4");
  ASSERT_EQ(WaitForGame(15000ms), 0) << Log();
  const std::string profile = ReadAll(user_ / "65-100-97.Profile");
  EXPECT_NE(profile.find("\tScreen = \"Map\"\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("\tLevel = \"1 1 0 0 0 0 1\"\n"), std::string::npos) << profile;
  EXPECT_FALSE(fs::exists(user_ / "65-100-97.Level"));
}

}  // namespace
