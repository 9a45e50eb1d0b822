#pragma once
// Tile ghosts: whole tiles drawn on their own for a while. At the start of a level every cell
// slides into place and fades in, diagonal by diagonal; when a level is lost every tile of the
// selected layer is blown away from the board's centre and falls. A ghost's cell is not drawn by
// the board while the ghost lives. The play screen's "TileFantoms" object runs them.
#include "engine/core/objects/GameObject.h"
#include "platform/List.h"

class TDurezezTile;

// The build-up ghost: the tile comes in from one cell to the right or below, fading in.
class TTileFantom : public Object {
  QT_CLASS(TTileFantom);
  Ref<TDurezezTile> Tile;
  int WaitTime = 0;  // the application time it starts at
  float Per = 0;     // progress, 0 to 1
  float PerSpeed = 0.075f;
  float Alpha = 0;
  float x = 0, y = 0;
  int TileR = 0, TileC = 0;
  int RemX = 0, RemY = 0;  // where the tile is put back at the end
  int SigX = 0, SigY = 0;  // 1 on the axis it slides in along
  int isDestroyed = 0;     // gone from the list: drawn no more

  virtual void OnDraw();
  virtual void Draw();
  virtual void OnUpdate();
  virtual void Update();
  // Gives the cell back to the board and leaves the list of live ghosts.
  virtual void Destroy();
};

// The lose ghost: the tile flies out along a cubic curve away from the board's centre and falls.
class TTileFantom_LoseBlow : public TTileFantom {
  QT_CLASS(TTileFantom_LoseBlow);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;      // start and end
  float mx1 = 0, my1 = 0, mx2 = 0, my2 = 0;  // the controls

  void Draw() override;
  void OnUpdate() override;
  void Update() override {}
};

// The play screen's "TileFantoms": runs and draws every live ghost.
class TTilesFantomsObject : public TGameObject {
  QT_CLASS(TTilesFantomsObject);
  void OnDraw() override;
  void OnUpdate() override {}
  virtual int isFinished();
};

// A plain object of the screen file, with no behaviour of its own.
class TBackCover : public TGameObject {
  QT_CLASS(TBackCover);
};

// Every live ghost. A lose ghost stands in it twice, so it is run twice a frame.
inline TList<TTileFantom> TileFantomsList;

// The ghost of the selected layer's tile at (r, c) of the current level, starting after delay
// ms; Null when the level has no such tile.
Ref<TTileFantom> CreateTileFantom(int r, int c, int delay);
// The lose ghost of a tile of the current level, leaving later the farther it is from the centre.
Ref<TTileFantom_LoseBlow> CreateTileFantomLoseBlow(const Ref<TDurezezTile>& tile, int delay);
void ClearTileFantoms();
