#pragma once
// Marbles: a 10 x 10 board of marbles in five colours. A picked marble travels along a shortest
// free route to the cell clicked; five or more of a colour in a row or column through the marble
// that arrived vanish and score, otherwise the three announced marbles arrive. The game ends when a
// move without a line leaves fewer than three free cells. The rules live in the game object "Game".
#include <array>
#include <vector>

#include "engine/presentation/media/AppImage.h"
#include "engine/presentation/ui/UIText.h"
#include "minigames/frame/MiniGames.h"

inline constexpr int kKulkiRows = 10;
inline constexpr int kKulkiCols = 10;
inline constexpr int kKulkiCell = 86;
inline constexpr int kKulkiColours = 5;
inline constexpr int kKulkiStart = 5;
inline constexpr int kKulkiNext = 3;

class TKulkiField;
class TSuperKulkiGame;

// The five marble pictures, loaded by the screen's set-up and centred.
std::array<Ref<TAppImage>, kKulkiColours>& KulkiImages();

// One marble.
class TKulka : public Object {
  QT_CLASS(TKulka);

  int id = 0;                    // colour
  TKulkiField* Tile = nullptr;   // the cell it stands on (the cell owns it)
  float ScaleX = 0, ScaleY = 0;
  float ShowPer = 0;             // growth after appearing
  float PickedPer = 0, dPickedPer = 0;
  float HoverPer = 0, dHoverPer = 0;
  int isDestroying = 0;

  void Free();
  // Shrinks; gone (off its cell) at scale 0.
  void UpdateDestroying();
  void Update(const TKulka* hover, const TKulka* picked);
  void Draw(const TKulka* hover, const TKulka* picked, float x, float y);
  void DrawAsNext(float x, float y);
  void Destroy();
};
// A marble of a random colour.
Ref<TKulka> CreateKulka();

// One cell of the board.
class TKulkiField : public Object {
  QT_CLASS(TKulkiField);

  Ref<TKulka> Kulka;
  int x = 0, y = 0;  // centre
  int r = 0, c = 0;
  int Astar = 0;     // step number of the route search
  TSuperKulkiGame* Game = nullptr;

  void Free();
  void PutKulka(const Ref<TKulka>& kulka);
  void Draw(const TKulka* hover, const TKulka* picked);
  int isHover() const;
};

// A marble on its way, one cell every second update.
class TMovingKulka : public Object {
  QT_CLASS(TMovingKulka);

  Ref<TKulka> Kulka;
  std::vector<Ref<TKulkiField>> Way;  // cells still to visit
  TSuperKulkiGame* Game = nullptr;
  Ref<TKulkiField> Target;
  Ref<TKulkiField> WayPoint;  // the cell being entered
  Ref<TKulkiField> Last;      // the cell last reached
  float MovePer = 0;
  float x = 0, y = 0;

  void Free();
  void Draw();
  void Update();
  void GetNextWayPoint();
  // Arrived: the target takes the marble and the line check runs.
  void Destroy();
};
Ref<TMovingKulka> CreateMovingKulka(const Ref<TKulka>& kulka, std::vector<Ref<TKulkiField>> way,
                                    const Ref<TKulkiField>& target, TSuperKulkiGame* game);

// The three announced marbles.
class TSuperKulkiNext : public TGameObject {
  QT_CLASS(TSuperKulkiNext);

  void OnDraw() override;
};

class TSuperKulkiGame : public TGameObject {
  QT_CLASS(TSuperKulkiGame);

  std::array<std::array<Ref<TKulkiField>, kKulkiCols>, kKulkiRows> Tile{};
  Ref<TKulkiField> Hover;
  Ref<TKulka> HoverKulka;
  Ref<TKulka> Picked;
  Ref<TMovingKulka> MovingKulka;
  std::array<Ref<TKulka>, kKulkiNext> NextKulki{};
  std::vector<Ref<TKulka>> DestroyingBalls;  // empty: nothing being removed
  int Score = 0;
  int Matched = 0;
  int isOver = 0;  // lost: the board takes no more input

  virtual void FreeGame();
  virtual void ClickTile(const Ref<TKulkiField>& cell);
  virtual void MoveTo(const Ref<TKulkiField>& cell);
  void OnDraw() override;
  virtual void UpdateDestroying();
  void OnUpdate() override;
  void OnPrepare() override;
  void OnFree() override;
  virtual void NewKulkiGame();
  virtual void CreateNextBalls();
  // The cells after `from` up to and including `to`; empty when there is no route.
  virtual std::vector<Ref<TKulkiField>> FindWay(const Ref<TKulkiField>& from, const Ref<TKulkiField>& to);
  virtual void AStar_Clear(const Ref<TKulkiField>& from, const Ref<TKulkiField>& to);
  virtual bool AStar_Fill(const Ref<TKulkiField>& from);
  virtual void AStar_AddField(const Ref<TKulkiField>& cell, int dr, int dc, const Ref<TKulkiField>& from);
  virtual std::vector<Ref<TKulkiField>> AStar_MakeRoute(const Ref<TKulkiField>& from);
  // Null outside the board.
  virtual Ref<TKulkiField> GetFieldByPos(const Ref<TKulkiField>& cell, int dr, int dc);
  virtual int isPosValid(int row, int col);
  virtual int isMatch(const Ref<TKulkiField>& cell, const Ref<TKulka>& kulka);
  virtual void GetAllMatched_Up(const Ref<TKulka>& kulka, std::vector<Ref<TKulka>>& list);
  virtual void GetAllMatched_Down(const Ref<TKulka>& kulka, std::vector<Ref<TKulka>>& list);
  virtual void GetAllMatched_Left(const Ref<TKulka>& kulka, std::vector<Ref<TKulka>>& list);
  virtual void GetAllMatched_Right(const Ref<TKulka>& kulka, std::vector<Ref<TKulka>>& list);
  // Lines of five or more through the marble of the cell start its removal; `isNew` 0 (the
  // player's move) with no line brings the next marbles.
  virtual void CheckMatch(int row, int col, int isNew);
  // The next marbles arrive, or the game is lost with fewer than three free cells.
  virtual void MoveMade();
  // The "next" button: taken only while the board is idle.
  virtual void NextPressed();
  virtual void Lose();
  virtual std::vector<Ref<TKulkiField>> CountFreeTiles();
  // Idle: no marble travelling and none being removed.
  bool isIdle() const { return !MovingKulka && DestroyingBalls.empty(); }
  // Places every cell's centre from the object's position.
  void PlaceTiles();
};

// The marbles screen "Mini_Balls".
class TMiniSuperKulki : public TMiniScoreGame {
  QT_CLASS(TMiniSuperKulki);

  Ref<TSuperKulkiGame> Game;
  Ref<TUILightButton> ButtonNext;

  void OnSetup() override;
  // The panel: the score and the marbles matched.
  bool HasPanelGame() override { return static_cast<bool>(Game); }
  int PanelScore() override { return Game ? Game->Score : 0; }
  int PanelCount() override { return Game ? Game->Matched : 0; }
  // It runs until the board is full.
  int EndsInAWin() override { return 0; }
  void Interface() override;
  // The gold of a finished game: the marbles matched.
  int Reward() override;
};

void RegisterMarblesClasses();
void RegisterMarblesPrototypes();
void CreateMiniSuperKulki();
// Null until created.
Ref<TMiniSuperKulki>& MiniSuperKulkiScreen();
