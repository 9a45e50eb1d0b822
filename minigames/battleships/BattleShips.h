#pragma once
// Battleships: the player against the computer on two 10 x 10 boards, turns of three cannonballs
// each, sunk ships crossed out in the docks beside the boards. The rules live in the game object
// "Game" of the screen; the fleet is placed first in the placement pop-up.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/utils/KeyValues.h"
#include "engine/presentation/media/AppImage.h"
#include "engine/presentation/ui/UIText.h"
#include "minigames/frame/MiniGames.h"

inline constexpr int kBSRows = 10;
inline constexpr int kBSCols = 10;
inline constexpr int kBSCell = 60;
// Each side fires this many shots a turn.
inline constexpr int kBSShotsPerTurn = 3;
// The fleet of each side in order: the preset layout and the crossing lines follow it.
inline constexpr std::array<int, 10> kBSFleet = {4, 3, 3, 2, 2, 2, 1, 1, 1, 1};
inline constexpr int kBSFleetCount = static_cast<int>(kBSFleet.size());

// The last start row and column a random layout draws for a ship of `size` (vertical or not), so
// that the ship fits the board from any start drawn and may start wherever it fits.
inline constexpr int BSLastStartRow(int size, int vertical) { return vertical ? kBSRows - size : kBSRows - 1; }
inline constexpr int BSLastStartCol(int size, int vertical) { return vertical ? kBSCols - 1 : kBSCols - size; }

class TBSShip;
class TBattleShipGame;

// The pictures every board and ship draws, loaded by the screen's set-up.
struct BattleShipsImages {
  Ref<TAppImage> Field, Point, Ship, Hit, Single, Ball, Hole;
};
BattleShipsImages& GetBattleShipsImages();

// One cell of a board.
class TBSField : public Object {
  QT_CLASS(TBSField);

  int x = 0, y = 0;  // top-left pixel
  int r = 0, c = 0;
  int isHit = 0;
  Ref<TBSShip> Ship;

  void Free();
  // No ship, not hit.
  void Clear();
  void DrawShipPart();
  void DrawHit();
  void DrawPoint();
  void Draw(int showShips);
  void Hit();
  void SetPosition(int boardX, int boardY, int row, int col);
  float GetMidX() const;
  float GetMidY() const;
  int isHover() const;
};

// One 10 x 10 board.
class TBSPlayField : public Object {
  QT_CLASS(TBSPlayField);
  TBSPlayField();

  int isEnabled = 1;
  int DrawX = 0, DrawY = 0;
  std::array<std::array<Ref<TBSField>, kBSCols>, kBSRows> Fields{};

  void Clear();
  // Takes the ship of every cell of the other board, then frees the other board.
  void CopyFrom(const Ref<TBSPlayField>& other);
  void Enable();
  void Disable();
  void Free();
  void Draw(int showShips);
  void SetPosition(int x, int y);
  // The first cell under the pointer that is not hit, row by row; Null when none.
  Ref<TBSField> GetHoverField();
  // Not hit, and no diagonal neighbour is a hit cell holding a ship.
  int isFieldGoodForFire(int row, int col);
  int isShipHitAt(int row, int col);
  // Null outside the board.
  Ref<TBSField> At(int row, int col) const;
};

// One ship of a fleet.
class TBSShip : public Object {
  QT_CLASS(TBSShip);

  int Player = 0;  // 0 the computer, 1 the player
  int Size = 1;
  int BaseX = 0, BaseY = 0;  // dock position
  Ref<TGameObject> Line;     // the crossing line in the dock
  int isPlaced = 0;
  int isDestroyed = 0;
  int isPionowo = 0;  // 1 vertical
  int Hits = 0;
  int xx = 0, yy = 0, ww = 0, hh = 0;  // pixel rectangle on its board
  int sr = 0, sc = 0;                  // start cell

  void Free();
  void InitSize(int size);
  // The ship in its dock, and its crossing line growing once it is sunk.
  void Draw();
  // Its cells on the board, green.
  void DrawHover();
  void PutToField(int row, int col, int vertical, const Ref<TBSPlayField>& board);
  void OnHit(int row, int col);
  // The cells the ship covers from (row, col) in its direction.
  std::vector<std::pair<int, int>> CellsFrom(int row, int col) const;
};
Ref<TBSShip> CreateShip(int player, int size, int dockX, int dockY);

class TBSCannon;

// A cannonball: it waits a moment, flies to its cell on a curve, and leaves a fading hole.
class TBSCannonball : public Object {
  QT_CLASS(TBSCannonball);

  TBSCannon* Parent = nullptr;
  Ref<TBSField> Target;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float mx1 = 0, my1 = 0, mx2 = 0, my2 = 0;
  float x = 0, y = 0;
  float per = 0;
  float Alpha = 0;
  int64_t WaitTime = 0;
  int State = 0;  // 0 waiting, 1 flying, 2 hole

  void Draw();
  void Update_Wait();
  void Update_Fly();
  void Update_Hole();
  void Update();
  void Destroy();
};

// A cannon of the screen file: its barrel recoils when it fires.
class TBSCannon : public TGameObject {
  QT_CLASS(TBSCannon);

  Ref<TGameObject> Barrel;
  Ref<TBSCannonball> CannonBall;
  Ref<TGameObject> FirePoint;

  void OnSetup() override;
  void OnDraw() override;
  void OnFree() override;
  virtual void Fire(float x, float y, const Ref<TBSField>& target);
};

// The rules: boards, fleets, turns and the computer's aim.
class TBattleShipGame : public TGameObject {
  QT_CLASS(TBattleShipGame);
  static constexpr int kPlacing = 0, kPlayer = 1, kEnemy = 2, kDrawFirst = 3, kOver = 4;

  std::array<Ref<TBSPlayField>, 2> Fields{};
  Ref<TBSField> HoverField;
  int State = kPlacing;
  int Moves = 0;
  int64_t MoveTime = 0;
  std::array<std::vector<Ref<TBSShip>>, 2> Ships{};

  virtual void FreeGame();
  void OnSetup() override;
  void OnPrepare() override;
  void OnFree() override;
  virtual void DrawFields();
  virtual void DrawShips();
  virtual void DrawHover();
  void OnDraw() override;
  virtual void Update_Begin();
  virtual void Update_Start();
  virtual void Update_Player();
  virtual void Update_Enemy();
  void OnUpdate() override;
  virtual void CheckGameOver();
  virtual int AreLinesCrossed(int side);
  virtual int AreShipsDestroyed(int side);
  virtual int isAnyShipToBeDestroyed(int side);
  virtual int isPositionValid(int row, int col);
  virtual int isPositionNotHit(int side, int row, int col);
  virtual int isAnyShipAtPositionButNotThisShip(int side, int row, int col, const Ref<TBSShip>& ship);
  virtual int isPositionCloseToOtherShip(int side, int row, int col, const Ref<TBSShip>& ship);
  virtual int isPositionDimOnList(int row, int col, const std::vector<Ref<TDim>>& list);
  virtual void Fire(const Ref<TBSField>& field, int side);
  virtual void MakeMove();
  virtual Ref<TDim> GetFirstHitPoint(int side, const Ref<TBSShip>& ship);
  virtual std::vector<Ref<TDim>> GetDimsOfHits(int side, const Ref<TBSShip>& ship);
  virtual void AddPotentialPoints_Single(int side, const Ref<TBSShip>& ship, std::vector<Ref<TDim>>& list);
  virtual void AddPotentialPoints_Vertical(int side, const Ref<TBSShip>& ship, std::vector<Ref<TDim>>& list);
  virtual void AddPotentialPoints_Horizontal(int side, const Ref<TBSShip>& ship, std::vector<Ref<TDim>>& list);
  virtual void Enemy_ShootAroundTheShip(const Ref<TBSShip>& ship);
  virtual void Enemy_MakeRandomMove();
  virtual void SwitchPlayer();
  virtual void FreeShips();
  virtual void NewGame();
  virtual void RandomizeShips(int side);
  virtual void SetPreRandom(int side);
  // False once the ship's tries have taken longer than the limit.
  virtual bool RandomizeShipPosition(const Ref<TBSShip>& ship, int side);
  virtual int isShipPositionOk(int row, int col, int vertical, int size, int side);
  virtual int isFieldFree(int row, int col, int side);
  virtual Ref<TBSField> GetFieldValid(int row, int col, int side);
  virtual void Lose();
  virtual void Win();
  virtual void CleanDestroyedShips();

  // The cells the computer would choose among now (tests read them); empty when none is left.
  std::vector<Ref<TDim>> EnemyCandidates();
};

// The battleships screen "Mini_BattleShips".
class TBattleShips : public TMiniGameBase {
  QT_CLASS(TBattleShips);

  Ref<TBattleShipGame> Game;
  std::array<Ref<TGameObject>, 2> PlayerCaption{};
  std::array<Ref<TBSCannon>, 2> PlayerCannon{};
  Ref<TUILabel> MovesLabel;
  std::array<std::array<Ref<TGameObject>, kBSFleetCount>, 2> Lines{};
  int64_t wt = 0;  // application time after which the help question may show

  void OnSetup() override;
  void OnUpdate() override;
  // The shots left of the turn.
  void UpdateLabels() override;
  virtual void PrepareLines();
  virtual void PrepareCaptions();
  virtual void PrepareFields();
  void OnPrepare() override;
  virtual void ShowPlayerCaption(int index);
  virtual void HidePlayerCaption(int index);
  virtual int isAnyCannonBall();
};

// The sounds of the game, each a sound of the global list by its id.
struct BattleShipsSounds {
  static constexpr int kFire = 20;
  static constexpr int kSplash = 21;
  static constexpr int kHit = 22;
  static constexpr int kSunk = 23;
  static void Play(int id);
};

// Start-up.
void RegisterBattleShipsClasses();
void RegisterBattleShipsPrototypes();
void CreateBattleShips();
void CreateBattleShipsPutShips();
// Null until created.
Ref<TBattleShips>& BattleShipsScreen();
