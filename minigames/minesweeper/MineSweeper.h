#pragma once
// Minesweeper: 36 mines under a 15 x 15 field. A left click uncovers a tile (a tile with no mine
// around spreads to its neighbours), a right click flags it; a mine loses, and the field is won
// when every tile is uncovered or a flagged mine. The rules live in the screen's child "Game".
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/utils/KeyValues.h"
#include "engine/presentation/media/AppImage.h"
#include "engine/presentation/ui/UIText.h"
#include "minigames/frame/MiniGames.h"

class TMineSweeperGame;

// The pictures the tiles draw, loaded by the screen's set-up; Numbers[k] is the number k + 1, a
// large white digit the tile tints in that number's colour.
struct MineSweeperImages {
  Ref<TAppImage> Covered, Uncovered, Mine, Flag;
  std::vector<Ref<TAppImage>> Numbers;
};
MineSweeperImages& GetMineSweeperImages();

// What the field reaches above the mini-games: the number colours, 1 to 8 in order.
struct MineSweeperSeams {
  std::function<const std::vector<Ref<TRGB>>&()> NumberColors;
};
MineSweeperSeams& GetMineSweeperSeams();

// One tile of the field.
class TMSTile : public Object {
  QT_CLASS(TMSTile);

  TMineSweeperGame* Game = nullptr;  // cleared when the field is released
  int r = 0, c = 0;
  int x = 0, y = 0;  // top-left pixel
  int CenterX = 0, CenterY = 0;
  int Counter = 0;  // mines among the eight neighbours; 0 for a mine
  int isMine = 0;
  int isUncovered = 0;
  int isError = 0;  // the mine that was clicked
  int isTemp = 0;   // already spread by the current flood
  int isFlaged = 0;
  float dOver = 0, Over = 0;  // hover glow target and value

  virtual void DrawData();
  virtual void DrawTile();
  virtual void DrawCovered();
  virtual void Draw();
  virtual int isHover();
  virtual void Free();
};

// The rules of the field.
class TMineSweeperGame : public TGameObject {
  QT_CLASS(TMineSweeperGame);

  int Rows = 15;
  int Cols = 15;
  int Mines = 36;
  int TileSize = 48;
  int MarkedMines = 0;  // flagged tiles, recounted every update
  int Moves = 0;        // left clicks on tiles
  std::vector<std::vector<Ref<TMSTile>>> Tile;  // [row][column]
  int isGameActive = 0;
  Ref<TMSTile> Over;

  virtual void FreeGame();
  virtual void FreeTab();
  void OnDraw() override;
  virtual void UpdateOver();
  virtual void UpdateGame();
  void OnUpdate() override;
  void OnPrepare() override;
  void OnFree() override;
  virtual void MakeMove(const Ref<TMSTile>& tile);
  virtual void AddAround(const Ref<TMSTile>& tile, std::vector<Ref<TMSTile>>& list, int dr, int dc);
  virtual void MakeError(const Ref<TMSTile>& tile);
  virtual void InitNewTileArray();
  virtual void InitMines();
  virtual void InitNumbers();
  virtual void NewMineSweeperGame();
  virtual int isMineAt(int row, int col);
  virtual void Win();
  virtual void Lose();

  // A new active field with the mines exactly on the cells given (row, column), for a known layout.
  virtual void NewGameWithMines(const std::vector<std::pair<int, int>>& mines);
  // Null outside the field.
  Ref<TMSTile> At(int row, int col) const;
  // Every tile uncovered or a flagged mine.
  virtual int isWon();
  // The flags placed now.
  virtual int CountFlags();
};

// The minesweeper screen "Mini_Mines".
class TMiniMineSweeper : public TMiniGameBase {
  QT_CLASS(TMiniMineSweeper);

  Ref<TMineSweeperGame> Game;
  Ref<TUILabel> MinesLabel;
  Ref<TUILabel> TimeLabel;
  Ref<TUILabel> MovesLabel;

  void OnSetup() override;
  void OnUpdate() override;
  void OnPrepare() override;
  // The clock, the flags placed and the moves made.
  void UpdateLabels() override;
};

// Start-up.
void RegisterMineSweeperClasses();
void RegisterMineSweeperPrototypes();
void CreateMiniMineSweeper();
// Null until created.
Ref<TMiniMineSweeper>& MineSweeperScreen();
