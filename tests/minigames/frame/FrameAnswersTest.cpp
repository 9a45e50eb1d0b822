// What the frame's buttons answer as a player meets them, over the minesweeper screen: the unlock
// offer's Ok kept in the player's file at once, the questions of Menu and Replay and where their Ok
// leads, Replay of the lose pop-up and of the summary starting a fresh field, the chooser forgetting
// an old way back when it opens, and each game button starting its own game.
#include <gtest/gtest.h>

#include <string>

#include "tests/minigames/MiniFixture.h"

namespace {

using minitest::MiniFixture;

class FrameAnswersTest : public MiniFixture {
protected:
  void SetUp() override {
    MiniFixture::SetUp();
    for (int k = 1; k <= 8; ++k)
      dir_.Write("MainGame/DurezezData/Set-0-Num-1-" + std::to_string(k) + ".png", mediatest::Bmp(8, 8));
    MakeAll();
    GivePlayer(0);
    for (int& asked : CurrentProfile->MiniGamesTutorialQuestion) asked = 1;
  }

  // The minesweeper screen shown, a known field with one mine, and a first tile uncovered.
  void PlayMines() {
    ChangeScreen(MineSweeperScreen());
    SettleOn(MineSweeperScreen());
    ASSERT_EQ(GetCurrentScreen().Get(), MineSweeperScreen().Get());
    Field().NewGameWithMines({{7, 7}});
    Frames(2);
    ClickTile(7, 6);
    ASSERT_TRUE(Field().At(7, 6)->isUncovered);
  }
  TMineSweeperGame& Field() { return *MineSweeperScreen()->Game; }
  void ClickTile(int r, int c) { ClickAt(Field().At(r, c)->x + 3, Field().At(r, c)->y + 3); }
  int Uncovered() {
    int n = 0;
    for (int r = 0; r < Field().Rows; ++r)
      for (int c = 0; c < Field().Cols; ++c) n += Field().At(r, c)->isUncovered;
    return n;
  }
};

TEST_F(FrameAnswersTest, TheUnlockOffersOkIsInThePlayersFileBeforeAnythingElseHappens) {
  CurrentProfile->Gold = 300;
  OfferMiniGameUnlock(2, [] {}, [] {});
  Frames(40);
  ClickOn(UnlockMiniGamePopUp()->ButtonOK);
  // A new run reads what the file holds now.
  Ref<TProfile> read = New<TProfile>();
  read->Name = u"Pip";
  read->Load();
  EXPECT_EQ(read->MiniGamesUnlocked[2], 1);
  EXPECT_EQ(read->Gold, 100);
}

TEST_F(FrameAnswersTest, MenuAndReplayAskTheirOwnQuestionAndTheirOkLeadsThere) {
  struct Case {
    const char* name;
    bool replay;
    bool ok;
  };
  for (const Case& k : {Case{"Menu, Cancel", false, false}, Case{"Menu, Ok", false, true},
                        Case{"Replay, Cancel", true, false}, Case{"Replay, Ok", true, true}}) {
    SCOPED_TRACE(k.name);
    PlayMines();
    ClickOn(k.replay ? MineSweeperScreen()->ButtonReplay : MineSweeperScreen()->ButtonMenu);
    ASSERT_EQ(Top().Get(), InfoPopUp().Get());
    EXPECT_EQ(InfoText(), GetTaggedText(k.replay ? u"SureToReplay" : u"SureToLeave"));
    EXPECT_NE(GetTaggedText(u"SureToReplay"), GetTaggedText(u"SureToLeave"));
    ClickOn(k.ok ? InfoPopUp()->Button_Ok : InfoPopUp()->Button_Cancel);
    SettleOn(k.ok && !k.replay ? title_ : MineSweeperScreen());
    EXPECT_FALSE(Open(InfoPopUp()));
    if (k.ok && !k.replay) {
      EXPECT_EQ(GetCurrentScreen().Get(), title_.Get());
      continue;
    }
    ASSERT_EQ(GetCurrentScreen().Get(), MineSweeperScreen().Get());
    // Cancel keeps the field as it was; Replay's Ok deals a new one.
    EXPECT_EQ(Uncovered(), k.ok ? 0 : 1);
    EXPECT_EQ(Field().Moves, k.ok ? 0 : 1);
    EXPECT_TRUE(Field().isGameActive);
  }
}

TEST_F(FrameAnswersTest, ReplayOfTheLoseAndTheSummaryPopUpsDealsAFreshField) {
  for (const bool won : {false, true}) {
    SCOPED_TRACE(won ? "summary" : "lose");
    PlayMines();
    if (won) {
      for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 15; ++c) Field().At(r, c)->isUncovered = !Field().At(r, c)->isMine;
      Field().At(7, 7)->isFlaged = 1;
    } else {
      ClickTile(7, 7);
    }
    Frames(40);
    const Ref<TAppPopUp> shown = won ? Ref<TAppPopUp>(MiniSummaryPopUp()) : Ref<TAppPopUp>(MiniLosePopUp());
    ASSERT_TRUE(Open(shown));
    ClickOn(won ? MiniSummaryPopUp()->ButtonReplay : MiniLosePopUp()->ButtonReplay);
    Frames(120);
    ASSERT_EQ(GetCurrentScreen().Get(), MineSweeperScreen().Get());
    EXPECT_FALSE(Open(shown));
    EXPECT_TRUE(Field().isGameActive);
    EXPECT_EQ(Uncovered(), 0);
    EXPECT_EQ(Field().Moves, 0);
  }
}

TEST_F(FrameAnswersTest, TheChooserOpenedForgetsAnOldWayBack) {
  CurrentProfile->MiniGamesUnlocked[kMiniMines] = 1;
  PickMiniGamesPopUp()->BackTo = map_;
  ShowMiniGamesChooser();
  Frames(40);
  EXPECT_FALSE(PickMiniGamesPopUp()->BackTo);
  ClickOn(PickMiniGamesPopUp()->MiniButton[kMiniMines]);
  SettleOn(MineSweeperScreen());
  TMiniGameBase::GoMenu();
  SettleOn(title_);
  EXPECT_EQ(GetCurrentScreen().Get(), title_.Get());
}

TEST_F(FrameAnswersTest, EachGameButtonOfTheChooserStartsItsOwnGame) {
  const std::pair<int, Ref<TAppScreen>> games[] = {{kMiniBattleShips, BattleShipsScreen()},
                                                   {kMiniWordSearch, WordSearchScreen()},
                                                   {kMiniMines, MineSweeperScreen()}};
  for (int& bought : CurrentProfile->MiniGamesUnlocked) bought = 1;
  for (const auto& [game, screen] : games) {
    SCOPED_TRACE(game);
    SetScreen(title_);
    ShowMiniGamesChooser();
    Frames(40);
    ClickOn(PickMiniGamesPopUp()->MiniButton[static_cast<size_t>(game)]);
    SettleOn(screen);
    EXPECT_EQ(GetCurrentScreen().Get(), screen.Get());
    screen->HideAllPopUps();
  }
}

}  // namespace
