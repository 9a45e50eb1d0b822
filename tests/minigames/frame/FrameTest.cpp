// The mini-game frame over the real frame steps: the play clock's text, the chooser's prices at and
// one short of the gold, a purchase paying once and writing the player's file, the way back from a
// game to where it was started, and the help question once per player and game across a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "minigames/blocks/Blocks.h"
#include "minigames/marbles/Marbles.h"
#include "minigames/puzzles/Puzzles.h"
#include "tests/minigames/MiniFixture.h"

namespace {

using minitest::MiniFixture;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FrameTest : public MiniFixture {};

// Each game's help page (its title line and its rules line in the help pop-up's texts) says the
// rules that game plays by: what a turn or a move is, what ends it and what wins, with the game's
// own numbers, and nothing of another game.
TEST_F(FrameTest, EveryHelpPageSaysTheRulesItsGamePlaysBy) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(dir_.Path() / "Local/en/txt/MiniTutorial.txt"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const char* const numbers[] = {"", "one", "two", "three", "four", "five"};
  const Ref<TMineSweeperGame> field = New<TMineSweeperGame>();
  const int squares = field->Rows * field->Cols;
  struct Page {
    int game;
    const char* title;
    std::vector<std::string> says, never;
    std::vector<int> figures;  // the only numbers written in figures on the page
  };
  const std::string mines = std::to_string(field->Mines);
  const Page pages[] = {
      {kMiniBattleShips,
       "Battleships",
       {std::string(numbers[kBSShotsPerTurn]) + " shots a turn", "Sink the whole enemy fleet", "sinks yours"},
       {"run out"},
       {}},
      {kMiniBalls, "Marbles", {"Five or more", "row or column", "three marbles", "no room"}, {"chain", "track", "Shoot"}, {}},
      {kMiniPuzzles, "Picture puzzle", {"swap", "every square back in its place"}, {}, {}},
      {kMiniBlocks, "Falling blocks", {"arrow keys", "turns", "row filled", "reaches the top"}, {}, {}},
      {kMiniWordSearch, "Word search", {"Drag", "every word on the list"}, {"up"}, {}},
      {kMiniMines,
       "Minesweeper",
       {mines + " mines", "Right-click to flag", "uncovering every safe square", "flagging all " + mines + " mines"},
       {},
       {field->Mines, squares}},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(p.title);
    const size_t at = static_cast<size_t>(2 * p.game);
    ASSERT_LT(at + 1, lines.size());
    EXPECT_EQ(lines[at], p.title);
    const std::string& rules = lines[at + 1];
    for (const std::string& phrase : p.says) EXPECT_NE(rules.find(phrase), std::string::npos) << phrase << ": " << rules;
    for (const std::string& phrase : p.never) EXPECT_EQ(rules.find(phrase), std::string::npos) << phrase << ": " << rules;
    std::istringstream words(rules);
    for (std::string word; words >> word;) {
      if (!std::isdigit(static_cast<unsigned char>(word[0]))) continue;
      EXPECT_NE(std::find(p.figures.begin(), p.figures.end(), std::stoi(word)), p.figures.end()) << word << ": " << rules;
    }
  }
}

TEST_F(FrameTest, ThePlayClockTicksOncePerSecondAndRollsItsText) {
  struct Case {
    int h, m, s;
    const char16_t* before;
    const char16_t* after;
  };
  const Case cases[] = {{0, 0, 59, u"00:00:59", u"00:01:00"}, {0, 59, 59, u"00:59:59", u"01:00:00"},
                        {0, 3, 6, u"00:03:06", u"00:03:07"},  {99, 59, 59, u"99:59:59", u"100:00:00"},
                        {100, 0, 0, u"100:00:00", u"100:00:01"}, {9, 9, 8, u"09:09:08", u"09:09:09"},
                        {10, 10, 9, u"10:10:09", u"10:10:10"}};
  for (const Case& c : cases) {
    Ref<TMiniGameBase> game = New<TMiniGameBase>();
    game->PrepareTime();
    game->Hours = c.h;
    game->Minutes = c.m;
    game->Seconds = c.s;
    EXPECT_EQ(game->GetTimeString(), c.before);
    now_ += 1000;  // exactly a second: not yet
    game->UpdateTime();
    EXPECT_EQ(game->GetTimeString(), c.before);
    now_ += 1;
    game->UpdateTime();
    EXPECT_EQ(game->GetTimeString(), c.after);
  }
  // A late tick is not caught up.
  Ref<TMiniGameBase> game = New<TMiniGameBase>();
  game->PrepareTime();
  now_ += 5000;
  game->UpdateTime();
  game->UpdateTime();
  EXPECT_EQ(game->GetTimeString(), u"00:00:01");
}

TEST_F(FrameTest, TheChooserSellsAtThePriceAndSaysWhatIsMissingOneShort) {
  for (const int gold : {50, 49}) {
    SCOPED_TRACE(gold);
    MakeAll();
    GivePlayer(gold);
    ShowMiniGamesChooser();
    Frames(40);
    const Ref<TPickMiniGames>& chooser = PickMiniGamesPopUp();
    ASSERT_TRUE(chooser->PriceLabel[0]);
    EXPECT_EQ(chooser->PriceLabel[0]->CurrText, u"50");
    EXPECT_EQ(chooser->PriceLabel[0]->Class->Name, gold >= 50 ? u"MiniGameText_Normal" : u"MiniGamesCantAfford");
    ASSERT_TRUE(chooser->LockedGame[0]);
    EXPECT_TRUE(chooser->LockedGame[0]->isEnabled);
    ClickOn(chooser->MiniButton[0]);
    if (gold >= 50) {
      EXPECT_EQ(Top().Get(), PayForMiniGamePopUp().Get());
      EXPECT_EQ(PayForMiniGamePopUp()->Price->CurrText, u"50");
    } else {
      EXPECT_EQ(Top().Get(), LockedBonusGamePopUp().Get());
      EXPECT_EQ(LockedBonusGamePopUp()->Price->CurrText, u"1");
    }
    TearDown();
    SetUp();
  }
}

TEST_F(FrameTest, APurchasePaysOnceUnlocksAndWritesThePlayersFile) {
  MakeAll();
  GivePlayer(130);
  ShowMiniGamesChooser();
  Frames(40);
  ClickOn(PickMiniGamesPopUp()->MiniButton[1]);
  ASSERT_EQ(Top().Get(), PayForMiniGamePopUp().Get());
  // Ok twice in a row, the second before the dialog has gone: one payment.
  const Ref<TUILightButton> ok = PayForMiniGamePopUp()->ButtonOk;
  const int x = platform::FloatToInt(ok->x + ok->Dim->w / 2), y = platform::FloatToInt(ok->y + ok->Dim->h / 2);
  FrameDriver::Click(x, y);
  FrameDriver::Click(x, y);
  Frames(40);
  EXPECT_EQ(CurrentProfile->Gold, 10);
  EXPECT_EQ(CurrentProfile->MiniGamesUnlocked[1], 1);
  EXPECT_FALSE(Open(PayForMiniGamePopUp()));
  EXPECT_FALSE(PickMiniGamesPopUp()->LockedGame[1]->isEnabled);
  const std::string saved = ReadFile(dir_.Path() / "User" / (platform::ToUtf8(CurrentProfile->GetNameId()) + ".Profile"));
  EXPECT_NE(saved.find("MiniGames = \"0 1 0 0 0 0\""), std::string::npos) << saved;
  // Paying again for an unlocked game does nothing.
  PayForMiniGamePopUp()->UnlockBonusGame(1);
  EXPECT_EQ(CurrentProfile->Gold, 10);
}

// The chooser shows the gold the player has to pay with, also after a purchase, and its pay
// dialog asks about the game clicked by that game's name.
TEST_F(FrameTest, TheChooserShowsTheGoldAndThePayDialogNamesTheGame) {
  MakeAll();
  GivePlayer(130);
  ShowMiniGamesChooser();
  Frames(40);
  TPickMiniGames& chooser = *PickMiniGamesPopUp();
  ASSERT_TRUE(chooser.GoldLabel);
  EXPECT_EQ(chooser.GoldLabel->CurrText, u"130");
  TPayForMiniGame& pay = *PayForMiniGamePopUp();
  ASSERT_TRUE(pay.Question);
  for (int game = 0; game < kMiniGamesCount; ++game) {
    SCOPED_TRACE(game);
    pay.SetGame(game);
    // The chooser's own name of the game (lines 2 to 7 of its texts).
    const String name = chooser.GetTxt(2 + game);
    ASSERT_FALSE(name.empty());
    EXPECT_NE(pay.Question->CurrText.find(name), String::npos) << platform::ToUtf8(pay.Question->CurrText);
  }
  ClickOn(chooser.MiniButton[1]);
  ASSERT_EQ(Top().Get(), PayForMiniGamePopUp().Get());
  EXPECT_NE(pay.Question->CurrText.find(chooser.GetTxt(3)), String::npos);
  ClickOn(pay.ButtonOk);
  EXPECT_EQ(CurrentProfile->Gold, 10);
  EXPECT_EQ(chooser.GoldLabel->CurrText, u"10");
}

// The summary crowns a won game "Well played!" (line 1 of its texts); the games that run until
// their board is full, and pay by their score, end in "Game over" (line 4).
TEST_F(FrameTest, TheSummarySaysWellPlayedOnlyAfterAWin) {
  MakeAll();
  GivePlayer(0);
  TMiniSummary& summary = *MiniSummaryPopUp();
  ASSERT_TRUE(summary.Title);
  const String won = summary.GetTxt(1), over = summary.GetTxt(4);
  ASSERT_EQ(won, u"Well played!");
  ASSERT_FALSE(over.empty());
  const std::pair<Ref<TMiniGameBase>, const String*> ends[] = {
      {New<TBattleShips>(), &won},     {New<TMiniSuperKulki>(), &over}, {New<TMiniPuzzles>(), &won},
      {New<TMiniTetris>(), &over},     {New<TMiniWordSearch>(), &won},  {New<TMiniMineSweeper>(), &won}};
  for (const auto& [screen, title] : ends) {
    SCOPED_TRACE(screen->GameIndex());
    summary.SetMiniGame(screen, u"");
    EXPECT_EQ(summary.Title->CurrText, *title);
  }
  summary.Source = nullptr;
}

TEST_F(FrameTest, TheUnlockOfferRunsItsActionAndPaysOnceHoweverOftenOkIsPressed) {
  MakeAll();
  GivePlayer(300);
  int oks = 0, cancels = 0;
  OfferMiniGameUnlock(2, [&] { ++oks; }, [&] { ++cancels; });
  Frames(40);
  const Ref<TUILightButton> ok = UnlockMiniGamePopUp()->ButtonOK;
  const int x = platform::FloatToInt(ok->x + ok->Dim->w / 2), y = platform::FloatToInt(ok->y + ok->Dim->h / 2);
  for (int i = 0; i < 3; ++i) ClickAt(x, y);
  EXPECT_EQ(oks, 1);
  EXPECT_EQ(cancels, 0);
  EXPECT_EQ(CurrentProfile->Gold, 100);
  EXPECT_EQ(CurrentProfile->MiniGamesUnlocked[2], 1);
  // Unlocking a game already bought costs nothing.
  UnlockMiniGamePopUp()->UnlockBonusGame(2);
  EXPECT_EQ(CurrentProfile->Gold, 100);
}

// How a game is left: the Menu question's Ok, the mini summary's Menu, the lose pop-up's Menu.
enum class Leave { Menu, Summary, Lose };

TEST_F(FrameTest, AGameGoesBackWhereItWasStartedAndTheNextFromTheChooserToTheTitle) {
  for (const Leave how : {Leave::Menu, Leave::Summary, Leave::Lose}) {
    SCOPED_TRACE(static_cast<int>(how));
    MakeAll();
    GivePlayer(0);
    CurrentProfile->MiniGamesUnlocked[0] = 1;
    CurrentProfile->MiniGamesTutorialQuestion[0] = 1;
    auto leave = [&] {
      if (how == Leave::Menu) {
        TMiniGameBase::GoMenu();
      } else if (how == Leave::Summary) {
        MiniSummaryPopUp()->SetMiniGame(BattleShipsScreen(), u"Battleships");
        ShowPopUp(MiniSummaryPopUp());
        Frames(40);
        ClickOn(MiniSummaryPopUp()->ButtonBack);
      } else {
        MiniLosePopUp()->Source = BattleShipsScreen();
        ShowPopUp(MiniLosePopUp());
        Frames(40);
        ClickOn(MiniLosePopUp()->ButtonBack);
      }
    };
    SetScreen(map_);
    StartMiniGame(0, map_);
    SettleOn(BattleShipsScreen());
    leave();
    SettleOn(map_);
    EXPECT_EQ(GetCurrentScreen().Get(), map_.Get());
    EXPECT_FALSE(PickMiniGamesPopUp()->BackTo);

    SetScreen(title_);
    ShowMiniGamesChooser();
    Frames(40);
    ClickOn(PickMiniGamesPopUp()->MiniButton[0]);
    SettleOn(BattleShipsScreen());
    ASSERT_EQ(GetCurrentScreen().Get(), BattleShipsScreen().Get());
    leave();
    SettleOn(title_);
    EXPECT_EQ(GetCurrentScreen().Get(), title_.Get());
    TearDown();
    SetUp();
  }
}

TEST_F(FrameTest, TheSummaryPaysTheRewardOnceWhenItOpens) {
  MakeAll();
  GivePlayer(10);
  MiniSummaryPopUp()->SetMiniGame(BattleShipsScreen(), u"Battleships");
  EXPECT_EQ(MiniSummaryPopUp()->Cash->CurrText, u"+250");
  ShowPopUp(MiniSummaryPopUp());
  Frames(60);
  EXPECT_EQ(CurrentProfile->Gold, 260);
  EXPECT_EQ(CurrentProfile->Stats[6], 250);  // "CashEarned"
  EXPECT_FLOAT_EQ(MiniSummaryPopUp()->Black->RGB->a, 0.7f);
  int shown = 0;
  for (const Ref<TAppObj>& pic : MiniSummaryPopUp()->Minis->Children) shown += pic->isEnabled && pic->Name == u"Battleships";
  EXPECT_EQ(shown, 1);
}

// The reward is written as the summary pays it: a game killed on the summary keeps it.
TEST_F(FrameTest, TheSummarysRewardIsInThePlayersFileAtOnce) {
  MakeAll();
  GivePlayer(10);
  MiniSummaryPopUp()->SetMiniGame(BattleShipsScreen(), u"Battleships");
  ShowPopUp(MiniSummaryPopUp());
  Frames(2);
  const std::string saved = ReadFile(dir_.Path() / "User" / (platform::ToUtf8(CurrentProfile->GetNameId()) + ".Profile"));
  EXPECT_NE(saved.find("\tGold = 260\n"), std::string::npos) << saved;
}

TEST_F(FrameTest, TheHelpQuestionComesOncePerPlayerAndGameAcrossASave) {
  MakeAll();
  GivePlayer(0);
  int helped = -1;
  GetMiniGamesSeams().ShowHelp = [&](int game) { helped = game; };
  StartBattle();
  Frames(70);  // a second after the screen was prepared
  ASSERT_EQ(Top().Get(), InfoPopUp().Get());
  EXPECT_EQ(InfoText(), GetTaggedText(u"WantTutorial"));
  ClickOn(InfoPopUp()->Button_Ok);
  EXPECT_EQ(helped, 0);
  ASSERT_TRUE(CurrentProfile->Save());

  Ref<TProfile> again = New<TProfile>();
  again->Name = u"Pip";
  again->Load();
  EXPECT_EQ(again->MiniGamesTutorialQuestion[0], 1);
  CurrentProfile = again;
  SetScreen(title_);
  StartBattle();
  Frames(120);
  EXPECT_FALSE(Open(InfoPopUp()));
  // The Help button still opens the help.
  helped = -1;
  ClickOn(BattleShipsScreen()->ButtonHelp);
  EXPECT_EQ(helped, 0);
}

}  // namespace
