#pragma once
// The play screen: a mosaic level from its build-up to a win or a loss. It owns the board logic,
// runs the five states (build-up, play, hint flight, lose, win), keeps the play clock and the
// counter, drops a star per mistake and opens the summary or the lose pop-up at the end.
#include <array>
#include <cstdint>

#include "game/durezez/DurezezHost.h"
#include "gamebase/screens/PopUp.h"

class TBackground;
class TDurezezLevel;
class TDurezezLogic;
class TDurezezTile;
class TDisplayer_Tiles;
class TDisplayer_Numbers;
class TTilesFantomsObject;
class TCaptionsDisplayer;
class TParticleSystemEmitter;
class TColorsPanel;
class THintsPanel;
class TStarsPanel;
class TToolsPanel;
class TInfoPanel;
class THintDisplayer;
class TMainGame;

// The board's host while the play screen runs: coins, counter, the mistake reaction, the tutorial
// gate and the displayers' fading go to the screen.
class MainGameHost : public DurezezHost {
public:
  explicit MainGameHost(TMainGame& game) : game_(game) {}
  int isTileAvailable_SHOW(int r, int c) override;
  int isTileAvailable_BRAKE(int r, int c) override;
  void AddCashCaption(int x, int y, int delay) override;
  void AddCash(int cash) override;
  void SetCounter(int value) override;
  void SetCounterTime(int64_t time) override;
  void OnMistakeDone() override;
  void DrawTutorialTileLighter(TDurezezTile& tile) override;
  bool LightsTutorialTiles() override;
  int isRightMouseAvailable() override;
  float BackTopScaleY() override;
  float BackLeftScaleX() override;

private:
  TMainGame& game_;
};

class TMainGame : public TGameScreen {
  QT_CLASS(TMainGame);
  static constexpr int kBegin = 0, kGame = 1, kLose = 2, kWin = 3, kHint = 4;

  TMainGame();
  ~TMainGame() override;

  Ref<TBackground> Background;
  Ref<TGameObject> BackgroundHandle;
  Ref<TGameObject> BackObj;
  Ref<TGameObject> BackTop, BackLeft, BackMain;
  Ref<TDisplayer_Tiles> DisplayerTiles;
  Ref<TDisplayer_Numbers> DisplayerNumbers;
  Ref<TTilesFantomsObject> TileFantoms;
  Ref<TGameObject> NumbersBacks;
  Ref<TColorsPanel> ColorPanel;
  Ref<THintsPanel> HintsPanel;
  Ref<TStarsPanel> StarsPanel;
  Ref<TToolsPanel> ToolsPanel;
  Ref<TInfoPanel> InfoPanel;
  Ref<TUILabel> HintsLabel;
  Ref<THintDisplayer> HintDisplayer;
  Ref<TParticleSystemEmitter> Particles;
  Ref<TUILabel> CashLabel;
  Ref<TUILabel> TimeLabel;
  Ref<TCaptionsDisplayer> CashCaptions;
  Ref<TGameObject> TutorialDisplayer;
  Ref<TGameObject> TutorialButtons;
  std::array<Ref<TGameObject>, 3> TutorialButtonObject{};  // Prev, Skip, Next
  Ref<TUIButton> TutorialNext, TutorialPrev, TutorialSkip;
  Ref<TUILightButton> ButtonMenu;
  Ref<TUILightButton> ButtonHint;
  Ref<TDurezezLogic> Logic;
  Ref<TDurezezLevel> Level;
  int State = kBegin;
  int64_t NextSecond = 0;
  int64_t CounterTime = 0;
  int Counter = 0;
  int isColorChangingLocked = 0;
  Ref<TGameObject> GiveAwardInfo;
  int LastBack = 0;
  // Set once the player has been told that the level cannot be played; cleared by OnPrepare.
  int isUnplayableTold = 0;

  void RegisterVariables() override;
  void OnSetup() override;
  void OnUpdate() override;
  void OnPrepare() override;
  void Interface() override;

  virtual void SetupGame();
  virtual void SetupGameObjects();
  virtual void SetupUI();
  virtual void SetupTileFantoms();
  // The newsletter's reward: 1000 gold to the current profile.
  static void AddCashFunc();
  virtual void SetLevel(const Ref<TDurezezLevel>& level);
  virtual void SetGameState(int s);
  virtual void AddCash(int n);
  virtual String GetTimeSTring();
  virtual int GetCurrentInColorIndex();
  virtual void DrawTutorialTileLighter(TDurezezTile& tile);
  virtual void UpdateTime();
  virtual void UpdateCounter();
  virtual void UpdateGame();
  virtual void Update_BEGIN();
  virtual void Update_LOSE();
  virtual void Update_WIN();
  virtual void UpdateUI();
  virtual void PrepareBackground();
  // The side panel's and board frame's pictures, loaded by now, moved onto one texture.
  virtual void PackPanelPictures();
  virtual void PrepareBegin();
  virtual void PrepareDrawObjects();
  virtual void PrepareTutorial();
  virtual void GoNextTutorial();
  virtual void GoPrevTutorial();
  virtual void GoSkipTutorial();
  // Line `line` of the screen's texts with "#VALUE#" as the tutorial level `step` away.
  String TutorialMoveQuestion(int line, int step);
  virtual void CalculateBackDims();
  virtual void SwitchOffLevel();
  virtual int isColorDone(int layer);
  virtual int isAnyTileAnimating();
  virtual int isNewBackground() { return 1; }
  virtual int isWin();
  virtual void UseHint();
  virtual void Lose();
  virtual void Win();
  virtual void CheckMusic();
  virtual void CheatWin();
  virtual void OnMistakeDone();
  virtual void LoseStar();
  virtual int isTileAvailable_SHOW(int r, int c);
  virtual int isTileAvailable_BRAKE(int r, int c);
  virtual void LockColorChanging();
  virtual void UnLockColorChanging();
  // With no level to play (its file could not be played), the message pop-up names the file and
  // what is wrong, once per preparation; its Ok leads back with LeaveUnplayableLevel.
  virtual void TellUnplayableLevel();
  // Back to the map, or to the title from a tutorial lesson, which is not left for the map.
  static void LeaveUnplayableLevel();

  // The board's host this screen installs.
  MainGameHost& Host() { return host_; }

private:
  void DeveloperKeys();
  // The numbers displayer's alpha, which the clue-number backs follow.
  float NumbersAlpha() const;
  void FollowNumbersAlpha();
  // The dots, crosses and covered cells and the clue numbers fade out; both have faded.
  void HideBoard();
  bool IsBoardHidden();

  MainGameHost host_;
};

// The play screen "MainGame", id 1, created at start-up; its SetLevel fills the profile's seam.
Ref<TMainGame> CreateMainGame();
// Null until CreateMainGame.
Ref<TMainGame>& MainGame();
// Makes the play screen's classes known to the type registry (game start-up).
void RegisterMainGameClasses();
// The board's, the panels' and the hints' prototypes for the factory, in start-up order.
void RegisterMainGamePrototypes();
