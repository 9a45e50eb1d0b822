#pragma once
// What the six mini-games share: their index and price table, the base of their screens (a play
// clock, Menu, Replay and Help), the chooser that sells and starts them, the pay dialog, the
// not-enough-gold pop-up, the unlock offer after a level, the mini summary that pays a game's
// reward, the lose pop-up and the light button the mini-game screens use.
#include <array>
#include <cstdint>
#include <functional>

#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIText.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/screens/PopUp.h"

// Mini-game index: it selects the profile's mini-game flags, the price, the chooser's button and
// the help page.
inline constexpr int kMiniBattleShips = 0;
inline constexpr int kMiniBalls = 1;
inline constexpr int kMiniPuzzles = 2;
inline constexpr int kMiniBlocks = 3;
inline constexpr int kMiniWordSearch = 4;
inline constexpr int kMiniMines = 5;

// The screen names in index order; a screen is found by its name.
inline constexpr std::array<const char16_t*, kMiniGamesCount> kMiniGameScreens = {
    u"Mini_BattleShips", u"Mini_Balls", u"Mini_Puzzles", u"Mini_Blocks", u"Mini_WordSearch", u"Mini_Mines"};

// The unlock prices in index order, registered as "UnlockGame_0" to "UnlockGame_5" (0 until the
// variables file sets them).
std::array<int, kMiniGamesCount>& MiniGamePrices();
// The price of a game; 0 for an index outside the table.
int MiniGamePrice(int game);
// Whether the current player has bought the game (0 without a player or for a bad index).
int isMiniGameUnlocked(int game);

// What the mini-games reach in the game above them. Each hook does nothing (or answers 0) while
// empty; the part that owns the call fills it.
struct MiniGamesSeams {
  // The mini-games' help pop-up ("MiniTutorial"): SetLesson (game), then shown.
  std::function<void(int game)> ShowHelp;
  // Whether the developer cheats are on ("Cheats.txt" in the working folder at start-up).
  std::function<int()> CheatsOn;
};
MiniGamesSeams& GetMiniGamesSeams();

// The base of the six mini-game screens: a play clock, and the Menu, Replay and Help buttons.
class TMiniGameBase : public TGameScreen {
  QT_CLASS(TMiniGameBase);

  Ref<TUILightButton> ButtonMenu;
  Ref<TUILightButton> ButtonReplay;
  Ref<TUILightButton> ButtonHelp;
  int Seconds = 0;
  int Minutes = 0;
  int Hours = 0;
  int64_t NextSecond = 0;  // application time of the clock's next tick

  // Binds "Menu", "Replay" and "Help"; each game screen's OnSetup calls it.
  virtual void OnSetupGameBase();
  // "hh:mm:ss", two digits at least each.
  virtual String GetTimeString();
  // One tick once a second has passed; a late tick is not caught up.
  virtual void UpdateTime();
  virtual void PrepareTime();
  // Called by the mini summary's Replay before the change back to the game.
  virtual void Restart() {}
  // The help pop-up on this game's page.
  virtual void GoHelp();
  // GoHelp of the current screen.
  static void YesShowTutorial();

  // The game's index by its class; -1 for a screen that is no mini-game.
  virtual int GameIndex();
  // The gold the mini summary pays for a finished game: the fixed rewards by index (250, 400, 300
  // and 500 for battleships, the picture puzzle, word search and minesweeper); games that pay by
  // their score override it.
  virtual int Reward();
  // The help question, asked once per player and game.
  virtual void AskTutorialOnce();
  // The screen's labels (clock and counters) as the game stands now; the end pop-ups call it, so
  // they open over the counts of the last move.
  virtual void UpdateLabels() {}
  // Whether the summary closes a won game ("Well played!"); the games that run until their board
  // is full end with "Game over" instead.
  virtual int EndsInAWin() { return 1; }
  // Menu, Replay and Help of the input step.
  void Interface() override;
  // The way out of a game: to the chooser's BackTo (cleared), else the title.
  static void GoMenu();
  // The same game again from its start.
  virtual void GoReplay();
};

// A mini-game screen with a panel of three labels: the score ("Label_Score"), the clock
// ("Label_Time") and a count ("Label_Matched"), shown from its preparation on and after every
// update.
class TMiniScoreGame : public TMiniGameBase {
  QT_CLASS(TMiniScoreGame);

  Ref<TUILabel> LabelScore;
  Ref<TUILabel> LabelTime;
  Ref<TUILabel> LabelMatched;

  // Binds the three labels, then OnSetupGameBase; each game screen's OnSetup calls it.
  virtual void OnSetupScoreGame();
  // What the panel shows of the game; nothing while it has no game.
  virtual bool HasPanelGame() { return false; }
  virtual int PanelScore() { return 0; }
  virtual int PanelCount() { return 0; }
  void UpdateLabels() override;
  // The clock reset, then the labels.
  void OnPrepare() override;
  // The help question, the clock, then the labels.
  void OnUpdate() override;
};

// White, unturned, unscaled, opaque and alpha-blended: the drawing state the games draw from.
void ResetMiniDrawState();

// A light button whose light is a soft square drawn over its children.
class TUILightButton2 : public TUILightButton {
  QT_CLASS(TUILightButton2);

  void DrawType() override;
  void OnDrawEnd() override;
};

// A pop-up that nothing shows.
class TMiniGames : public TPopUp {
  QT_CLASS(TMiniGames);
};

// The chooser: a button per game, locked ones with their price; it sells and starts the games.
class TPickMiniGames : public TPopUp {
  QT_CLASS(TPickMiniGames);

  std::array<Ref<TUILightButton>, kMiniGamesCount> MiniButton{};
  Ref<TUILightButton> ButtonExit;
  std::array<Ref<TUILabel>, kMiniGamesCount> PriceLabel{};
  std::array<Ref<TGameObject>, kMiniGamesCount> LockedGame{};
  std::array<Ref<TAppScreen>, kMiniGamesCount> MiniGamesArray{};
  Ref<TUILabel> GoldLabel;  // "Gold": the player's gold, beside the prices it pays
  // The screen a finished game returns to; Null: the title.
  Ref<TAppScreen> BackTo;

  // The price styles: 0 when the player cannot afford the price, 1 when it can.
  static std::array<Ref<TTextClass>, 2> PriceClasses;

  void OnSetup() override;
  void RegisterVariables() override;
  void OnPrepare() override;
  void OnInterface() override;
  // The not-enough-gold pop-up for the game.
  virtual void ShowInfoWrong(int game);
  // The lock overlays, price styles and gold as the player's flags and gold stand now.
  virtual void RefreshLocks();
};

// The mini summary: the finished game's time and reward, paid when it opens.
class TMiniSummary : public TPopUp {
  QT_CLASS(TMiniSummary);

  Ref<TUILabel> Time;
  Ref<TUILabel> Title;  // "Well played!" or "Game over", by the game
  Ref<TUILightButton> ButtonReplay;
  Ref<TUILightButton> ButtonBack;
  Ref<TGameObject> Minis;
  Ref<TMiniGameBase> Source;
  Ref<TGameObject> Black;
  Ref<TUILabel> Cash;
  int AddCash = 0;

  void OnSetup() override;
  void OnUpdate() override;
  void OnPrepare() override;
  void OnInterface() override;
  // The game and the name of its picture under "Minis"; the reward is the game's own, the title
  // its end's (lines 1 and 4 of the texts), and the game's labels are brought up to date under it.
  virtual void SetMiniGame(const Ref<TMiniGameBase>& screen, StringView name);
};

// The lose pop-up of a mini-game.
class TMiniLose : public TPopUp {
  QT_CLASS(TMiniLose);

  Ref<TUILightButton> ButtonBack;
  Ref<TUILightButton> ButtonReplay;
  Ref<TMiniGameBase> Source;
  Ref<TGameObject> Black;

  void OnSetup() override;
  void OnUpdate() override;
  void OnPrepare() override;
  void OnInterface() override;
};

// Not enough gold: the gold still missing.
class TLockedBonusGamePopUp : public TPopUp {
  QT_CLASS(TLockedBonusGamePopUp);

  Ref<TUILabel> Price;
  Ref<TUILightButton> OkButton;

  void OnSetup() override;
  void OnInterface() override;
  virtual void SetData(int price);
};

// The unlock offer the level summary makes.
class TUnlockMiniGamePopUp : public TPopUp {
  QT_CLASS(TUnlockMiniGamePopUp);

  std::function<void()> FuncAFter;
  std::function<void()> FuncAfterNo;
  std::array<Ref<TGameObject>, kMiniGamesCount> Games{};
  Ref<TUILightButton> ButtonOK;
  Ref<TUILightButton> ButtonCancel;
  Ref<TUILabel> Price;
  int CurrGame = 0;
  // Set by the first Ok or Cancel of a showing: the input after it is ignored.
  int isAnswered = 0;

  void OnSetup() override;
  void OnShowStart() override;
  void OnInterface() override;
  virtual void SetGame(int game);
  virtual void RunFunc1();
  virtual void RunFunc2();
  // Unlocks and pays once; a game already unlocked is not paid again.
  virtual void UnlockBonusGame(int game);
};

// The pay dialog of the chooser.
class TPayForMiniGame : public TPopUp {
  QT_CLASS(TPayForMiniGame);

  std::array<Ref<TGameObject>, kMiniGamesCount> Games{};
  Ref<TUILightButton> ButtonOk;
  Ref<TUILightButton> ButtonCancel;
  Ref<TUILabel> Price;
  Ref<TUITextBox> Question;  // "Text": the question, naming the game (lines 3 to 8 of the texts)
  int CurrGame = 0;
  int isAnswered = 0;  // as the unlock offer's

  void OnSetup() override;
  void OnShowStart() override;
  void OnInterface() override;
  virtual void SetGame(int game);
  virtual void UnlockBonusGame(int game);
};

// The not-enough-gold pop-up with the price, shown.
void ShowLockedBonusGame(int price);

// ---- For the screens that open the mini-games

// The chooser over the current screen (the title's mini-games button).
void ShowMiniGamesChooser();
// Starts game i (when its screen exists); a finished game returns to backTo (Null: the title).
void StartMiniGame(int game, const Ref<TAppScreen>& backTo);
// The level summary's unlock offer: SetGame (game), the two actions, then shown.
void OfferMiniGameUnlock(int game, std::function<void()> ok, std::function<void()> cancel);

// ---- Start-up

// The frame's classes made known to the type registry, and the light button's prototype.
void RegisterMiniGameFrameClasses();
void RegisterMiniGameFramePrototypes();
void CreateMiniGames();
void CreatePickMiniGames();
void CreateMiniSummary();
void CreateMiniLose();
void CreateLockedBonusGamePopUp();
void CreateUnlockMiniGamePopUp();
void CreatePayForMiniGame();
// Null until created.
Ref<TMiniGames>& MiniGamesPopUp();
Ref<TPickMiniGames>& PickMiniGamesPopUp();
Ref<TMiniSummary>& MiniSummaryPopUp();
Ref<TMiniLose>& MiniLosePopUp();
Ref<TLockedBonusGamePopUp>& LockedBonusGamePopUp();
Ref<TUnlockMiniGamePopUp>& UnlockMiniGamePopUp();
Ref<TPayForMiniGame>& PayForMiniGamePopUp();
// Every pop-up of the frame (the screens of the games are made by the games).
void CreateMiniGameFramePopUps();
