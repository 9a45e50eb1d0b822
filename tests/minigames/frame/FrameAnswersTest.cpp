// What the frame's buttons answer as a player meets them, over the minesweeper screen: the unlock
// offer's Ok kept in the player's file at once, the questions of Menu and Replay and where their Ok
// leads, Replay of the lose pop-up and of the summary starting a fresh field, the chooser forgetting
// an old way back when it opens, each game button starting its own game, every way out of a
// purchase closing it for nothing, the cheat key, the prices and pictures shown, the summary's time
// and the light of a mini-game button.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/DrawRecorder.h"
#include "platform/Input.h"
#include "tests/minigames/MiniFixture.h"

namespace {

using minitest::MiniFixture;

// Drives the minesweeper screen and the mini-game pop-ups by clicks and frames, then checks where
// the player ends up and what the profile holds. The fixture prepares a player whose help
// questions count as asked, and PlayMines brings a test to a known field with one move made. From
// there a test opens a pop-up, lets frames run so that it finishes appearing, clicks a button and
// lets frames run again before it reads the result. Screens, pop-ups and CurrentProfile are shared
// through global accessors, so tests that loop over cases put back what the previous round left
// open or changed.
class FrameAnswersTest : public MiniFixture {
protected:
  void SetUp() override {
    MiniFixture::SetUp();
    // The pictures are written before MakeAll, so that they are already in the folder when the
    // screens are made.
    for (int k = 1; k <= 8; ++k)
      dir_.Write("MainGame/DurezezData/Set-0-Num-1-" + std::to_string(k) + ".png", mediatest::Bmp(8, 8));
    MakeAll();
    GivePlayer(0);
    // A question still unasked would open its own pop-up about a second into a game and take the
    // clicks meant for the screen. The loop needs the reference to write into the profile.
    for (int& asked : CurrentProfile->MiniGamesTutorialQuestion) asked = 1;
  }

  // The minesweeper screen shown, a known field with one mine, and a first tile uncovered.
  void PlayMines() {
    ChangeScreen(MineSweeperScreen());
    SettleOn(MineSweeperScreen());
    ASSERT_EQ(GetCurrentScreen().Get(), MineSweeperScreen().Get());
    Field().NewGameWithMines({{7, 7}});
    Frames(2);
    // This tile touches the only mine, so the click uncovers it alone instead of opening the empty
    // area around it. That leaves exactly one uncovered tile and one move, the numbers the Cancel
    // cases expect to find unchanged.
    ClickTile(7, 6);
    // A failed ASSERT returns from this helper only; the calling test still runs on.
    ASSERT_TRUE(Field().At(7, 6)->isUncovered);
  }
  TMineSweeperGame& Field() { return *MineSweeperScreen()->Game; }
  // The click lands three pixels inside the tile's top left corner, not on its edge.
  void ClickTile(int r, int c) { ClickAt(Field().At(r, c)->x + 3, Field().At(r, c)->y + 3); }
  int Uncovered() {
    int n = 0;
    for (int r = 0; r < Field().Rows; ++r)
      for (int c = 0; c < Field().Cols; ++c) n += Field().At(r, c)->isUncovered;
    return n;
  }
};

TEST_F(FrameAnswersTest, TheUnlockOffersOkIsInThePlayersFileBeforeAnythingElseHappens) {
  // Game 2 costs 200, so 300 gold must leave 100 in the file.
  CurrentProfile->Gold = 300;
  OfferMiniGameUnlock(2, [] {}, [] {});
  Frames(40);
  ClickOn(UnlockMiniGamePopUp()->ButtonOK);
  // A new run reads what the file holds now.
  Ref<TProfile> read = New<TProfile>();
  read->Name = u"Pip";
  // The test itself never calls Save, so the values loaded into this second profile can only come
  // from what the Ok wrote.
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
    // If both tags gave the same text, the check above would pass even with the two questions
    // swapped.
    EXPECT_NE(GetTaggedText(u"SureToReplay"), GetTaggedText(u"SureToLeave"));
    ClickOn(k.ok ? InfoPopUp()->Button_Ok : InfoPopUp()->Button_Cancel);
    // Only Ok on the Menu question leaves for the title; the other three cases stay on the
    // minesweeper screen.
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
      // The win is set up by hand: every tile but the mine is uncovered and the mine flagged. No
      // move is made here, so it is the frames run below that notice the finished field and open
      // the summary.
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
  // With the game already bought, the click on its button starts it instead of opening the pay
  // dialog.
  CurrentProfile->MiniGamesUnlocked[kMiniMines] = 1;
  PickMiniGamesPopUp()->BackTo = map_;
  ShowMiniGamesChooser();
  Frames(40);
  EXPECT_FALSE(PickMiniGamesPopUp()->BackTo);
  ClickOn(PickMiniGamesPopUp()->MiniButton[kMiniMines]);
  SettleOn(MineSweeperScreen());
  // GoMenu returns to BackTo when one is set, so a leftover map_ would lead to the map here
  // instead of the title.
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
    // Each round starts from the title again, since the previous one ended inside a game.
    SetScreen(title_);
    ShowMiniGamesChooser();
    Frames(40);
    ClickOn(PickMiniGamesPopUp()->MiniButton[static_cast<size_t>(game)]);
    SettleOn(screen);
    EXPECT_EQ(GetCurrentScreen().Get(), screen.Get());
    screen->HideAllPopUps();
  }
}

TEST_F(FrameAnswersTest, EachWayOutOfAPurchaseClosesItAndChangesNothing) {
  struct Case {
    const char* name;
    int gold;
  };
  for (const Case& k : {Case{"the chooser's Exit", 1000}, Case{"the pay dialog's Cancel", 1000},
                        Case{"the not-enough-gold Ok", 10}, Case{"the offer's Cancel", 1000}}) {
    SCOPED_TRACE(k.name);
    const std::string what = k.name;
    CurrentProfile->Gold = k.gold;
    int oks = 0, cancels = 0;
    Ref<TAppPopUp> shown;
    Ref<TUILightButton> button;
    // The offer opens directly, without the chooser, and is the only case that hands over the two
    // callbacks. So cancels must be 1 here and 0 in the other cases.
    if (what == "the offer's Cancel") {
      OfferMiniGameUnlock(3, [&] { ++oks; }, [&] { ++cancels; });
      Frames(40);
      shown = UnlockMiniGamePopUp();
      button = UnlockMiniGamePopUp()->ButtonCancel;
    } else {
      ShowMiniGamesChooser();
      Frames(40);
      shown = PickMiniGamesPopUp();
      button = PickMiniGamesPopUp()->ButtonExit;
      if (what != "the chooser's Exit") {
        ClickOn(PickMiniGamesPopUp()->MiniButton[3]);
        shown = Top();
        // Game 3 costs 300: with 1000 gold the click leads to the pay dialog, with 10 to the
        // not-enough-gold one. Both sides are turned into the base type so that the conditional
        // has one type.
        ASSERT_EQ(shown.Get(), k.gold >= 300 ? Ref<TAppPopUp>(PayForMiniGamePopUp()).Get()
                                              : Ref<TAppPopUp>(LockedBonusGamePopUp()).Get());
        button = k.gold >= 300 ? PayForMiniGamePopUp()->ButtonCancel : LockedBonusGamePopUp()->OkButton;
      }
    }
    ASSERT_TRUE(Open(shown));
    ClickOn(button);
    Frames(40);
    EXPECT_FALSE(Open(shown));
    EXPECT_EQ(CurrentProfile->Gold, k.gold);
    EXPECT_EQ(CurrentProfile->MiniGamesUnlocked[3], 0);
    EXPECT_EQ(oks, 0);
    EXPECT_EQ(cancels, what == "the offer's Cancel" ? 1 : 0);
    // Closing a dialog opened from the chooser leaves the chooser open beneath it, so it is hidden
    // before the next case.
    GetCurrentScreen()->HideAllPopUps();
    Frames(2);
  }
}

TEST_F(FrameAnswersTest, KeyCUnlocksEveryGameOnlyWithTheDevelopersCheatsOn) {
  for (const bool cheats : {false, true}) {
    SCOPED_TRACE(cheats ? "cheats on" : "cheats off");
    for (int& bought : CurrentProfile->MiniGamesUnlocked) bought = 0;
    // The flag is captured by value because the stored function outlives this round of the loop.
    GetMiniGamesSeams().CheatsOn = [cheats] { return cheats ? 1 : 0; };
    ShowMiniGamesChooser();
    Frames(40);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_C;
    platform::HandleEvent(key);
    // The frames run while the key is still down, so the press is seen before its release.
    Frames(2);
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    platform::HandleEvent(key);
    for (int i = 0; i < kMiniGamesCount; ++i) {
      EXPECT_EQ(CurrentProfile->MiniGamesUnlocked[static_cast<size_t>(i)], cheats ? 1 : 0) << i;
      // The lock picture is enabled while its game is locked, the opposite of the unlocked flag.
      EXPECT_EQ(PickMiniGamesPopUp()->LockedGame[static_cast<size_t>(i)]->isEnabled, cheats ? 0 : 1) << i;
    }
    GetCurrentScreen()->HideAllPopUps();
    Frames(2);
  }
}

TEST_F(FrameAnswersTest, EveryPriceIsShownAndTheDialogsShowTheGameAskedAboutAlone) {
  CurrentProfile->Gold = 1000;
  ShowMiniGamesChooser();
  Frames(40);
  for (int i = 0; i < kMiniGamesCount; ++i)
    EXPECT_EQ(PickMiniGamesPopUp()->PriceLabel[static_cast<size_t>(i)]->CurrText, platform::IntToString(MiniGamePrice(i)))
        << i;
  // Two games are asked about in turn, so the second round also shows that the first game's
  // picture was switched off again.
  for (const int game : {1, 4}) {
    SCOPED_TRACE(game);
    ClickOn(PickMiniGamesPopUp()->MiniButton[static_cast<size_t>(game)]);
    ASSERT_EQ(Top().Get(), PayForMiniGamePopUp().Get());
    for (int j = 0; j < kMiniGamesCount; ++j)
      EXPECT_EQ(PayForMiniGamePopUp()->Games[static_cast<size_t>(j)]->isEnabled, j == game ? 1 : 0) << j;
    EXPECT_EQ(PayForMiniGamePopUp()->Price->CurrText, platform::IntToString(MiniGamePrice(game)));
    ClickOn(PayForMiniGamePopUp()->ButtonCancel);
  }
  GetCurrentScreen()->HideAllPopUps();
  OfferMiniGameUnlock(5, [] {}, [] {});
  Frames(40);
  for (int j = 0; j < kMiniGamesCount; ++j)
    EXPECT_EQ(UnlockMiniGamePopUp()->Games[static_cast<size_t>(j)]->isEnabled, j == 5 ? 1 : 0) << j;
  EXPECT_EQ(UnlockMiniGamePopUp()->Price->CurrText, u"500");
}

TEST_F(FrameAnswersTest, TheSummaryShowsHowLongTheGameTook) {
  PlayMines();
  MineSweeperScreen()->Minutes = 3;
  MineSweeperScreen()->Seconds = 7;
  // The forty frames below take well under the 100 seconds set here, so the clock still reads 3:07
  // when the summary opens.
  MineSweeperScreen()->NextSecond = now_ + 100000;  // no tick while the win comes
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 15; ++c) Field().At(r, c)->isUncovered = !Field().At(r, c)->isMine;
  Field().At(7, 7)->isFlaged = 1;
  Frames(40);
  ASSERT_TRUE(Open(MiniSummaryPopUp()));
  EXPECT_EQ(MiniSummaryPopUp()->Time->CurrText, u"00:03:07");
  EXPECT_EQ(MiniSummaryPopUp()->Cash->CurrText, u"+500");
}

TEST_F(FrameAnswersTest, TheLightOfAMiniGameButtonIsAFifthOfItsHover) {
  Ref<TUILightButton2> button = New<TUILightButton2>();
  button->x = 100;
  button->y = 200;
  button->Alpha = 0.5f;
  button->OverPer = 1;
  platform::DrawRecorder rec;
  button->OnDrawEnd();
  ASSERT_EQ(rec.Calls().size(), 1u);
  const platform::DrawCall& light = rec.Calls()[0];
  EXPECT_EQ(light.op, platform::DrawOp::Rect);
  EXPECT_EQ(light.args, (std::vector<float>{100, 200, 128, 128}));
  // The button's own alpha times its hover times a fifth: 0.5 * 1 * 0.2 = 0.1.
  EXPECT_FLOAT_EQ(light.state.alpha, 0.1f);
  EXPECT_EQ(light.state.blend, platform::kLightBlend);
  // The light blend belongs to the recorded call alone; drawing has to put alpha blending back, or
  // whatever is drawn next would be added as light too.
  EXPECT_EQ(platform::GetDrawState().blend, platform::kAlphaBlend);
  // Without hover nothing is drawn.
  rec.Clear();
  button->OverPer = 0;
  button->OnDrawEnd();
  EXPECT_TRUE(rec.Calls().empty());
}

}  // namespace
