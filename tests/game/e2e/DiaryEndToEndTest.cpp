// The diary as a player meets it: a returning player (saved before the first regular level)
// continues, wins the level by clicking its solution, and the summary's Play opens the diary,
// where the level's painting is revealed: grey while its tiles fly in, in colour once they have
// landed. Screenshots during and after the reveal are kept in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/BuildPaths.h"
#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

constexpr Point kMapPlayLeft{1520, 888};  // the map's green Play button, left of its label

class DiaryEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    user_ = UserFolder();
    failedShot_ = "diary";
    fs::remove_all(user_);
    fs::create_directories(user_);
    // A player past the tutorial, about to play level 1-1 for the first time.
    SavePlayer("68-73-65", "DIA",
               "\tMode = 0\n\tGold = 0\n\tLevel = 1\n\tStage = 1\n\tChar = 0\n\tTutorialLevel = 0\n\tScreen = \"MainGame\"\n",
               "\tLevel = \"1 1 0 0 0 0 1\"\n");
  }

  bool TitleShows() const { return Green(kTitlePlay); }
  bool DiaryShows() const { return Green(kDiaryPlayLeft) && Red(kDiaryBackLeft); }

  // From the title through the continue question to level 1-1, won by clicking its solution: the
  // summary shows.
  void WinTheFirstLevel(const Board& board) {
    auto cell = [&](int r, int c) { return board.Cell(r, c); };
    ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
    Pause(1200ms);
    ASSERT_TRUE(PlayFromTheTitle([this] { return Green(kContinueLeft) && !Green(kTitlePlay); })) << "no continue question";
    Settle();  // the question has opened: a click while it grows is not taken
    ASSERT_TRUE(ContinueFromTheQuestion([&] { return Orange(kMenuButtonLeft) && Light(cell(0, 0)); })) << Log();
    Pause(1500ms);  // the board's build-up

    std::vector<Point> solution;
    for (size_t r = 0; r < board.cells.size(); ++r)
      for (size_t c = 0; c < board.cells[r].size(); ++c)
        if (board.cells[r][c] != 0) solution.push_back(cell(static_cast<int>(r), static_cast<int>(c)));
    // A click a slow frame missed leaves its cell covered (light): a player clicks it again.
    for (int sweep = 0; sweep < 4 && !Green(kSummaryPlayLeft); ++sweep) {
      for (const Point& p : solution) {
        Look();
        if (!Light(p)) continue;
        ClickAt(p);
        Until([&] { return !Light(p); }, 3s);
        Pause(120ms);
      }
      Pause(600ms);
      Look();
    }
    ASSERT_TRUE(Until([this] { return Green(kSummaryPlayLeft); }, 30s)) << "no summary; the game printed:\n" << Log();
    Pause(1200ms);
  }
  // Every cell of the heart has landed in colour (the painting's picture is 5 x 5 at 36 pixels a
  // cell, centred on its place).
  bool AllLanded(const Board& board) const {
    for (size_t r = 0; r < board.cells.size(); ++r)
      for (size_t c = 0; c < board.cells[r].size(); ++c)
        if (board.cells[r][c] != 0 && !Red({kHeartMiddle.x - 90 + static_cast<int>(c) * 36 + 18,
                                            kHeartMiddle.y - 90 + static_cast<int>(r) * 36 + 18}))
          return false;
    return true;
  }

  fs::path user_;
};

TEST_F(DiaryEndToEndTest, TheFirstWinOfALevelRevealsItsPaintingInTheDiary) {
  const Board board = ShippedBoard("Level-1-1");
  ASSERT_FALSE(board.cells.empty());

  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_NO_FATAL_FAILURE(WinTheFirstLevel(board));
  ClickAt(kSummaryPlay);

  // The diary opens on the first scene with the new picture still grey.
  ASSERT_TRUE(Until([this] { return DiaryShows(); }, 30s)) << "no diary after the first win; the game printed:\n" << Log();
  EXPECT_FALSE(Red(kHeartMiddle)) << "the new picture is in colour before its reveal";
  // During the reveal: some tiles in flight, the picture filling in.
  Pause(1500ms);
  Look();
  Keep("diary-reveal-during.png");
  // After it: every cell of the heart has landed in colour.
  EXPECT_TRUE(Until([&] { return AllLanded(board); }, 15s)) << "the painting did not turn to colour";
  Keep("diary-reveal-after.png");
  Key("Alt_L+F4", 80ms);
  ASSERT_EQ(WaitForGame(15000ms), 0) << Log();
  // Won once with its three stars, and the diary is where the player comes back to.
  const std::string saved = ReadAll(user_ / "68-73-65.Profile");
  EXPECT_NE(saved.find("Level = \"1 1 3 "), std::string::npos) << saved;
  EXPECT_NE(saved.find("Screen = \"Diary\""), std::string::npos) << saved;
}

// Closed on the summary of a first win (Alt+F4) and started again, the game goes on as the
// summary's Play would: the diary reveals the won level's painting, and leaving it the map names
// the next level; the won level is not played again.
TEST_F(DiaryEndToEndTest, AGameClosedOnAFirstWinsSummaryGoesOnToTheRevealAndTheNextLevel) {
  const Board board = ShippedBoard("Level-1-1");
  ASSERT_FALSE(board.cells.empty());
  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_NO_FATAL_FAILURE(WinTheFirstLevel(board));
  Key("Alt_L+F4", 160ms);
  ASSERT_EQ(WaitForGame(15000ms), 0) << Log();

  ASSERT_NO_FATAL_FAILURE(StartGame(testsupport::GameExecutable(), "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  Pause(1200ms);
  ASSERT_TRUE(PlayFromTheTitle([this] { return Green(kContinueLeft) && !Green(kTitlePlay); })) << "no continue question";
  Settle();
  ASSERT_TRUE(ContinueFromTheQuestion([this] { return DiaryShows() || Orange(kMenuButtonLeft); })) << Log();
  ASSERT_TRUE(Until([this] { return DiaryShows(); }, 30s)) << "not the diary after the won level:\n" << Log();
  EXPECT_FALSE(Red(kHeartMiddle)) << "the new picture is in colour before its reveal";
  EXPECT_TRUE(Until([&] { return AllLanded(board); }, 15s)) << "the painting was not revealed";
  Keep("diary-reveal-after-close.png");
  ASSERT_TRUE(ClickUntil(kDiaryBackLeft, [this] { return DiaryShows(); }, [this] { return !DiaryShows(); }, 40s))
      << "the diary stayed";
  ASSERT_TRUE(PollUntil([&] { return ReadAll(user_ / "68-73-65.Profile").find("\tLevel = 2\n") != std::string::npos; },
                        20s))
      << ReadAll(user_ / "68-73-65.Profile");
  EXPECT_TRUE(Until([this] { return Green(kMapPlayLeft); }, 30s)) << "no map after the diary";
  Keep("map-after-close.png");
  Key("Alt_L+F4", 160ms);
  ASSERT_EQ(WaitForGame(15000ms), 0) << Log();
  const std::string saved = ReadAll(user_ / "68-73-65.Profile");
  EXPECT_NE(saved.find("\tScreen = \"Map\"\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Level = \"1 1 3 "), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Reveal"), std::string::npos) << saved;
}

}  // namespace
