#pragma once
// Falling blocks: shapes from "Mini_Blocks/Blocks.dat" fall into a well 14 rows deep and 10 wide;
// the player slides, drops and turns them by keys or by clicking beside, below or on them. Full
// rows fade and close up, 10 points each; a landed tile in the top row ends the game. The rules
// live in the game object "Game".
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/presentation/media/AppImage.h"
#include "engine/presentation/ui/UIText.h"
#include "minigames/frame/MiniGames.h"

inline constexpr int kTetrisRows = 14;
inline constexpr int kTetrisCols = 10;
inline constexpr int kTetrisCell = 60;
inline constexpr int kTetrisStepMs = 750;
inline constexpr int kTetrisMaxSize = 10;

using TetrisMatrix = std::vector<std::vector<int>>;

// One shape of the shape file.
struct TTBPrefab {
  std::shared_ptr<const TetrisMatrix> arr;
  int size = 0;
  int Color = 0;
  int NextAddX = 0, NextAddY = 0;
  int index = 0;
};

// The shapes of a shape file's text, in file order. A shape whose Size is outside 1 to 10 or that
// fills no cell is left out with a warning naming it.
std::vector<TTBPrefab> ReadTetrisPrefabs(const Ref<TBlockFile>& root);
std::vector<TTBPrefab> ReadTetrisPrefabs(std::string_view bytes);
// The shapes every game draws from (empty until the screen's set-up read them).
std::vector<TTBPrefab>& TetrisPrefabs();

struct TetrisImages {
  Ref<TAppImage> Back, Tile;
};
TetrisImages& GetTetrisImages();

class TTetrisGame;

// The falling shape.
class TTetrisBlock : public Object {
  QT_CLASS(TTetrisBlock);

  int Size = 0;
  std::shared_ptr<const TetrisMatrix> Arr;
  int r = 0, c = 0;
  int id = 0;
  int NextAddX = 0, NextAddY = 0;
  int TheIndex = 0;
  int64_t NextMoveTime = 0;

  void Free();
  // Reads the shape file of the base data folder; false when it gave no shape.
  static bool SetupBlocks();
  void DrawAt(float x, float y);
  void Draw(TTetrisGame& game);
  int GetX(TTetrisGame& game);
  int GetY(TTetrisGame& game);
  void ResetTime();
  void Update(TTetrisGame& game);
  int CanDropDown(TTetrisGame& game);
  int CheckMove(TTetrisGame& game, int dr, int dc);
  void MoveLeft(TTetrisGame& game);
  void MoveRight(TTetrisGame& game);
  void MoveDown(TTetrisGame& game);
  void Rotate(TTetrisGame& game);
  int isHover(TTetrisGame& game);
  bool Filled(int i, int j) const { return Arr && (*Arr)[static_cast<size_t>(i)][static_cast<size_t>(j)] != 0; }
};
// A shape drawn from the list at the top of the well; Null when the list is empty.
Ref<TTetrisBlock> CreateTetrisBlock();

// One cell of the well.
class TTetrisTile : public Object {
  QT_CLASS(TTetrisTile);

  int r = 0, c = 0;
  int x = 0, y = 0;
  int id = 0;
  float Alpha = 1;
  int isDestroying = 0;

  static void GetMyColor(int id);
  void Free() {}
  void Update();
  void Draw();
  static void DrawAt(int id, float x, float y);
  void Destroy();
  void Reset();
};

class TTetrisNext : public TGameObject {
  QT_CLASS(TTetrisNext);

  void OnDraw() override;
};

class TTetrisGame : public TGameObject {
  QT_CLASS(TTetrisGame);

  std::array<std::array<Ref<TTetrisTile>, kTetrisCols>, kTetrisRows> Tile{};
  Ref<TTetrisBlock> CurrBlock;
  Ref<TTetrisBlock> NextBlock;
  int LinesRemoved = 0;
  int Score = 0;
  int isStoped = 0;

  virtual void FreeGame();
  virtual void DrawBack();
  virtual void DrawTiles();
  virtual void DrawCurrBlock();
  void OnDraw() override;
  void OnUpdate() override;
  void OnFree() override;
  virtual int isDestroying();
  virtual void CountTilePosition(int row, int col);
  void OnPrepare() override;
  // Fixes the shape into the well; the next shape comes in, and ends the game when it does not fit.
  virtual void PutBlock();
  virtual void CheckLines();
  virtual int CheckIfLose();
  virtual void MoveTilesAboveDown(int row);
  virtual int isTileFree(int row, int col);
  virtual void NewTetrisGame();
  virtual void ControlCurrentBlock();
  virtual int MouseClickedLeft();
  virtual int MouseClickedRight();
  virtual int MouseClickedDown();
  virtual int MouseClickedRotate();
  virtual void StopGame();
};

class TMiniTetris : public TMiniScoreGame {
  QT_CLASS(TMiniTetris);

  Ref<TTetrisGame> Game;

  void OnSetup() override;
  // The panel: the score and the rows removed.
  bool HasPanelGame() override { return static_cast<bool>(Game); }
  int PanelScore() override { return Game ? Game->Score : 0; }
  int PanelCount() override { return Game ? Game->LinesRemoved : 0; }
  // It runs until the well is full.
  int EndsInAWin() override { return 0; }
  void OnUpdate() override;
  virtual void Lose();
  // Twice the rows removed.
  int Reward() override;
};

void RegisterBlocksClasses();
void RegisterBlocksPrototypes();
void CreateMiniTetris();
Ref<TMiniTetris>& MiniTetrisScreen();
