// The real game under a virtual X server, played as a player with gold: battleships bought from
// the title's chooser, a ship of its fleet dragged off the board and back and into free water,
// To battle! refused while a ship is carried, the game won (the developer's key D shows the hidden
// fleet, so the copy of the game runs beside a "Cheats.txt"), the reward paid once, and Menu back
// on the title. Screenshots of the chooser, the placement, a game in play and the summary are kept
// in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/e2e/E2EFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
namespace fs = std::filesystem;

// Places in virtual (1920 x 1080) coordinates, where the screen files put them.
constexpr Point kBattleshipsTile{580, 300};  // the first tile's sky
constexpr Point kPayOk{836, 764};            // the pay dialog's green Ok
constexpr Point kPlacePanel{330, 640};       // the placement's cream panel over the enemy's board
constexpr Point kPlaceOk{520, 878};          // its "To battle!" button, left of its label
constexpr Point kPlayerBoard{1300, 630};     // the player's board, beside the placement panel

// The middle of a cell of the computer's board (top-left (320, 330), 60-pixel cells).
Point EnemyCell(int r, int c) { return {320 + c * 60 + 30, 330 + r * 60 + 30}; }
// The middle of a cell of the player's board (top-left (1000, 330)).
Point PlayerCell(int r, int c) { return {1000 + c * 60 + 30, 330 + r * 60 + 30}; }

class MiniGamesEndToEndTest : public E2EFixture {
protected:
  void SetUp() override {
    if (const char* tool = MissingTool()) GTEST_SKIP() << tool << " is not installed";
    user_ = UserFolder();
    failedShot_ = "minigames";
    rest_ = hold_ = 100ms;
    fs::remove_all(user_);
    fs::create_directories(user_);
    // A returning player with 300 gold who has been asked about the battleships help before.
    SavePip("1 0 0 0 0 0");
    // The game's working folder is its own: a copy beside the data folder and "Cheats.txt".
    exe_ = CopyOfTheGame(true).string();
    // The more-games panel is another test's: this one goes straight to the game.
    std::ofstream(fs::path(exe_).parent_path() / "NoLauncher.txt") << "\n";
  }

  // A returning player with 300 gold, asked about the help of the games `asked` marks.
  static void SavePip(const std::string& asked) {
    SavePlayer("80-105-112", "Pip",
               "\tGold = 300\n\tLevel = 1\n\tStage = 1\n\tMiniGamesTutorialQuestion = \"" + asked + "\"\n");
  }
  // The title's chooser opened, the game on `tile` bought and opened: whether `opens` came.
  // The bonus games' chooser from the title; a click a loaded machine lost is given again.
  bool OpenTheChooser() {
    return ClickUntil(kBonusGames, [this] { return TitleShows(); }, [this] { return ChooserShows(); }, 30s);
  }
  // A locked tile's pay dialog, and the chooser again once it is paid.
  bool AskToPay(Point tile) {
    return ClickUntil(tile, [this] { return ChooserShows(); }, [this] { return PayShows(); }, 30s);
  }
  bool Pay() { return ClickUntil(kPayOk, [this] { return PayShows(); }, [this] { return ChooserShows(); }, 30s); }

  bool BuyAndOpen(Point tile, const std::function<bool()>& opens) {
    if (!OpenTheChooser()) return false;
    Settle();
    if (!AskToPay(tile)) return false;
    Settle();
    if (!Pay()) return false;
    Settle();
    ClickAt(tile);
    return Until(opens, 30s);
  }

  // A hit's fire: bright, not water.
  bool Fire(Point p) const { return Is(p, [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < c.r - 20; }); }

  bool TitleShows() const { return Green(kTitlePlay) && !Cream(kChooserPanel); }
  bool ChooserShows() const { return Red(kChooserClose) && Cream(kChooserPanel) && !PayShows(); }
  bool PayShows() const { return Green(kPayOk); }
  bool PlacementShows() const { return Cream(kPlacePanel) && Blue(kPlayerBoard); }
  // The computer's board where the placement's panel was: its water, or a ship shown by D.
  bool BattleShows() const { return (Blue(kPlacePanel) || Red(kPlacePanel)) && !Cream(kMiniSummaryPanel); }
  bool SummaryShows() const { return Cream(kMiniSummaryPanel) && Blue(kMiniSummaryMenu); }

  fs::path user_;
  std::string exe_;  // the game's copy
};

TEST_F(MiniGamesEndToEndTest, BattleshipsIsBoughtPlayedToAWinPaidOnceAndLeftToTheTitle) {
  ASSERT_NO_FATAL_FAILURE(StartGame(exe_, "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  Settle();

  ASSERT_TRUE(OpenTheChooser()) << "no chooser after the bonus games button";
  Settle();
  Keep("minigames-chooser.png");
  ASSERT_TRUE(AskToPay(kBattleshipsTile)) << "no pay dialog for an affordable game";
  Settle();
  Keep("minigames-pay.png");
  ASSERT_TRUE(Pay()) << "the chooser did not come back after paying";
  Settle();
  ClickAt(kBattleshipsTile);
  ASSERT_TRUE(Until([this] { return PlacementShows(); }, 30s)) << "no fleet placement";
  Settle();
  Keep("minigames-placement.png");

  // The fleet as the eye sees it: the player's cells that show a ship.
  const auto fleet = [this] {
    std::vector<std::vector<bool>> on(10, std::vector<bool>(10, false));
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 10; ++c) on[r][c] = Green(PlayerCell(r, c));
    return on;
  };
  const auto near = [](const std::vector<std::vector<bool>>& on, int r, int c, int skipR, int skipC) {
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) {
        const int rr = r + dr, cc = c + dc;
        if (rr < 0 || rr > 9 || cc < 0 || cc > 9 || (rr == skipR && cc == skipC)) continue;
        if (on[rr][cc]) return true;
      }
    return false;
  };
  // A one-cell ship (no neighbour of its own), and free water for it away from every other.
  std::vector<std::vector<bool>> on = fleet();
  int sr = -1, sc = -1, fr = -1, fc = -1;
  for (int r = 0; r < 10 && sr < 0; ++r)
    for (int c = 0; c < 10 && sr < 0; ++c)
      if (on[r][c] && !near(on, r, c, r, c)) sr = r, sc = c;
  ASSERT_GE(sr, 0) << "no one-cell ship on the board";
  for (int r = 0; r < 10 && fr < 0; ++r)
    for (int c = 0; c < 10 && fr < 0; ++c)
      if (!on[r][c] && !near(on, r, c, sr, sc) && (std::abs(r - sr) > 1 || std::abs(c - sc) > 1)) fr = r, fc = c;
  ASSERT_GE(fr, 0) << "no free water on the board";

  // A press held on a ship, as a hand grabs it: held still until the ship shows it is carried
  // (drawn yellow where it may lie), then carried to `to` and let go there.
  const auto carry = [this](Point from, Point to, const std::function<void()>& whileHeld = {}) {
    MoveTo(from);
    Hold(rest_);
    RunTool({"xdotool", "mousedown", "1"});
    EXPECT_TRUE(PollUntil(
        [&] {
          Look(false);
          return Is({from.x - 18, from.y - 14}, [](Rgb c) { return c.r > 180 && c.g > 180 && c.b < 120; });
        },
        10s))
        << "the ship pressed did not show it was carried";
    for (int k = 1; k <= 5; ++k) {
      Hold(60ms);
      MoveTo({from.x + (to.x - from.x) * k / 5, from.y + (to.y - from.y) * k / 5});
    }
    Hold(150ms);
    if (whileHeld) whileHeld();
    LetGo();
  };
  // Dragged off the board onto the panel: the ship is seen there, in red, and let go there it
  // goes back where it was.
  carry(PlayerCell(sr, sc), {560, 600}, [this] {
    Look(false);
    Keep("minigames-placement-carried.png");
    // Drawn on the cell the pointer's column counts to: (560 - 1000) / 60 toward the board, -7.
    EXPECT_TRUE(Red({1000 - 7 * 60 + 30, 600})) << "the carried ship is not seen off the board";
  });
  ASSERT_TRUE(Until([&] { return Green(PlayerCell(sr, sc)); }, 10s)) << "the ship let go off the board did not come back";
  // Dragged into free water: it lies there. A drag that left it where it was is made again, as a
  // player would.
  const auto lies = [&] { return Green(PlayerCell(fr, fc)) && !Green(PlayerCell(sr, sc)); };
  bool moved = false;
  for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
    if (attempt > 0) Settle();
    carry(PlayerCell(sr, sc), PlayerCell(fr, fc));
    moved = Until(lies, 10s);
  }
  ASSERT_TRUE(moved) << "the ship dragged from " << sr << "," << sc << " to " << fr << "," << fc
                     << " did not go down there";
  Settle();
  Keep("minigames-placement-dragged.png");

  // Picked with a click, To battle! waits and the panel says why in red.
  const auto warned = [this] {
    for (int y = 420; y <= 640; y += 4)
      for (int x = 360; x <= 880; x += 2)
        if (Is({x, y}, [](Rgb c) { return c.r > 140 && c.g < 70 && c.b < 60; })) return true;
    return false;
  };
  EXPECT_FALSE(warned());
  ClickAt(PlayerCell(fr, fc));
  Pause(300ms);
  ClickAt(kPlaceOk);
  ASSERT_TRUE(Until([&] { return warned(); }, 10s)) << "To battle! with a ship carried said nothing";
  Settle();
  Keep("minigames-placement-waits.png");
  EXPECT_TRUE(PlacementShows()) << "the battle began with a ship off the board";
  ClickAt(PlayerCell(fr, fc));
  ASSERT_TRUE(Until([&] { return !warned() && Green(PlayerCell(fr, fc)); }, 10s)) << "the ship did not go down again";

  ClickAt(kPlaceOk);
  ASSERT_TRUE(Until([this] { return BattleShows(); })) << "the placement did not close";
  Settle();
  EXPECT_TRUE(LookAtHelp("battleships")) << "no help page from the Help button";

  // The hidden fleet while D is held.
  RunTool({"xdotool", "keydown", "d"});
  std::vector<Point> ships;
  Until([&] {
    ships.clear();
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 10; ++c)
        if (Red(EnemyCell(r, c))) ships.push_back(EnemyCell(r, c));
    return ships.size() == 20;
  }, 20s);
  RunTool({"xdotool", "keyup", "d"});
  ASSERT_EQ(ships.size(), 20u) << "the computer's fleet did not show with D held";

  // Each ship cell is shot until its fire shows (presses during the computer's turn or a ball's
  // flight are no shots).
  bool kept = false;
  for (const Point cell : ships) {
    // The summary may come over the last fire before a screenshot catches it.
    const bool burning = PlayUntil([&] {
      if (Fire(cell) || SummaryShows()) return true;
      ClickAt(cell);
      Pause(300ms);
      return false;
    }, 90s);
    ASSERT_TRUE(burning) << "the shot at " << cell.x << "," << cell.y << " never landed";
    if (!kept) {
      Keep("minigames-battleships-play.png");
      kept = true;
    }
  }
  ASSERT_TRUE(Until([this] { return SummaryShows(); }, 20s)) << "no summary after the last ship sank";
  Settle();
  Keep("minigames-summary.png");
  ClickAt(kMiniSummaryMenu);
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "Menu did not lead back to the title";

  // Saved at the end: 300 - 50 for the game + 250 once for the win.
  Key("Alt_L+F4");
  ASSERT_GE(WaitForGame(30s), 0) << "the game did not end";
  const std::string saved = ReadAll(user_ / "80-105-112.Profile");
  EXPECT_NE(saved.find("Gold = 500"), std::string::npos) << saved;
  EXPECT_NE(saved.find("MiniGames = \"1 0 0 0 0 0\""), std::string::npos) << saved;
}

// Marbles bought from the chooser, one marble sent across the board by the pointer, then "Next"
// pressed until the board is full and the summary shows; Menu leads back to the title.
TEST_F(MiniGamesEndToEndTest, MarblesIsBoughtPlayedToAFullBoardAndLeftToTheTitle) {
  // Asked about the marbles help before, too.
  SavePip("1 1 0 0 0 0");
  constexpr Point kMarblesTile{960, 300};
  constexpr Point kMarblesPanel{150, 260};  // the score panel's cream
  constexpr Point kMarblesNext{200, 817};   // the green "Next" button, left of its label
  const auto cell = [](int r, int c) { return Point{623 + c * 86, 213 + r * 86}; };
  const auto marblesShow = [&] { return Cream(kMarblesPanel) && Green(kMarblesNext) && !Cream({560, 300}); };
  ASSERT_NO_FATAL_FAILURE(StartGame(exe_, "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  Settle();
  ASSERT_TRUE(BuyAndOpen(kMarblesTile, marblesShow)) << "no marbles board (chooser, pay dialog and chooser again)";
  Settle();
  EXPECT_TRUE(LookAtHelp("marbles")) << "no help page from the Help button";
  Settle();

  // A marble is a cell whose middle is not the board's cream.
  Point from{0, 0}, to{0, 0};
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      if (!Cream(cell(r, c)) && from.x == 0) from = cell(r, c);
      if (Cream(cell(r, c))) to = cell(r, c);
    }
  ASSERT_NE(from.x, 0) << "no marble on the board";
  ClickAt(from);
  Pause(300ms);
  ClickAt(to);
  ASSERT_TRUE(Until([&] { return !Cream(to); }, 20s)) << "the marble did not arrive";
  Settle();
  Keep("minigames-marbles-play.png");

  ASSERT_TRUE(PlayUntil([this] { return SummaryShows(); }, 60s, [&] {
    ClickAt(kMarblesNext);
    Pause(400ms);
  })) << "no summary once the board filled";
  Settle();
  Keep("minigames-marbles-summary.png");
  ClickAt(kMiniSummaryMenu);
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "Menu did not lead back to the title";
}

// Falling blocks bought from the chooser, a shape moved and turned by the keys, then dropped with
// Down until the well is full and the summary shows; Menu leads back to the title.
TEST_F(MiniGamesEndToEndTest, FallingBlocksIsBoughtPlayedToTheTopAndLeftToTheTitle) {
  SavePip("1 0 0 1 0 0");
  constexpr Point kBlocksTile{580, 606};
  constexpr Point kBlocksPanel{240, 260};  // the score panel's cream
  constexpr Point kWell{700, 900};         // the well's bottom-left cells
  // The well's empty cells are a deep indigo.
  const auto indigo = [&](Point p) { return Is(p, [](Rgb c) { return c.b > c.r + 40 && c.b > c.g + 40; }); };
  const auto blocksShow = [&] { return Cream(kBlocksPanel) && indigo(kWell) && !Cream({1400, 300}); };
  const auto summaryShows = [&] { return Cream({700, 300}) && Cream({1400, 300}); };
  const auto key = [this](const char* name) { Key(name, 60ms); };
  ASSERT_NO_FATAL_FAILURE(StartGame(exe_, "1920x1080x24"));
  ASSERT_TRUE(ThroughTheLogos([this] { return TitleShows(); })) << Log();
  Settle();
  ASSERT_TRUE(BuyAndOpen(kBlocksTile, blocksShow)) << "no well (chooser, pay dialog and chooser again)";
  Settle();
  EXPECT_TRUE(LookAtHelp("blocks")) << "no help page from the Help button";
  Pause(1500ms);
  for (const char* k : {"Left", "Left", "space"}) key(k);
  Pause(1500ms);
  Look();
  Keep("minigames-blocks-play.png");
  ASSERT_TRUE(PlayUntil(summaryShows, 90s, [&] { key("Down"); })) << "no summary once the well filled";
  Settle();
  Keep("minigames-blocks-summary.png");
  ClickAt(kMiniSummaryMenu);
  ASSERT_TRUE(Until([this] { return TitleShows(); })) << "Menu did not lead back to the title";
}

}  // namespace
