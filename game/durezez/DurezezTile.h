#pragma once
// One cell of one colour layer: whether it holds the layer's colour, whether it is done, the
// mistake cross, its covers, and the judging of the hand (Show) and the hammer (Brake) on it.
#include <cstdint>

#include "engine/presentation/media/AppImage.h"
#include "platform/List.h"
#include "platform/Rtti.h"
#include "platform/String.h"

class TDurezezTileCover;

class TDurezezTile : public Object {
  QT_CLASS(TDurezezTile);
  TDurezezTile();
  ~TDurezezTile() override;
  int ColorIndex = -1;  // 0-based palette index when the cell has this layer's colour
  int isDot = 0;
  Ref<TAppImage> ImageDot, ImageTile, ImageX, ImageEmpty;
  float x = 0, y = 0;
  int r = 0, c = 0;
  int Size = 0;
  int isEnabled = 1;
  int isUncovered = 0;
  int isX = 0;
  int isMarked = 0;
  int HoldNumber = 0;
  TList<TDurezezTileCover> Covers;
  int SpecialCoversCounter = 0;

  // Every change that a tile's own operations make to what it draws or to its covers, in any
  // board, counted: a drawing of the board kept from an earlier frame stands while it is unchanged.
  static inline int64_t Changes = 0;
  // Of those, the covers given to tiles (a cover may come visible).
  static inline int64_t CoversGiven = 0;
  // Counts a change of this tile and hands it to the current logic's next cover pass.
  void Changed();
  // The cover pass that last took this tile (the logic's own count).
  int64_t CoverPass = 0;

  // "ColorIndex|isUncovered|isX|isDot".
  virtual String Save();
  // Missing pieces leave their fields as they are.
  virtual void Load(StringView text);
  virtual void Free();
  virtual void InitCovers(const TList<TDurezezTileCover>& prototypes);
  virtual void AddCover(const Ref<TDurezezTileCover>& cover);
  virtual void UpdateCovers();
  virtual void Update();
  virtual void DrawCovers();
  virtual void DrawTile();
  virtual void DrawDot();
  virtual void DrawX();
  virtual void DrawEmpty();
  virtual void DrawMyImages2();
  virtual void DrawMyImages();
  virtual void Draw();
  virtual void SetMyColor();
  virtual void SetPosition(float px, float py);
  virtual int Width();
  virtual void GetImage_Tile();
  virtual void GetImage_Dot();
  virtual void GetImage_X();
  virtual void GetImage_Empty();
  virtual int GetX();
  virtual int GetY();
  virtual int GetW();
  virtual int GetH();
  virtual void Disable();
  virtual void Enable();
  virtual int isACoverAnimating();
  virtual int isColor();
  virtual int isOver(float px, float py);
  virtual int isHolded();
  virtual int isDone();
  virtual void Prepare();
  virtual void ClearProperly();
  virtual void ClearCovers();
  virtual int ClearProperlyNice();
  // The hand as the k-th tile of a line: 1 success or nothing to do, 0 refused or a mistake.
  virtual int Show(int k);
  // The hammer: the same results.
  virtual int Brake(int k);
  virtual void OnPrepare();
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnMouseHover();
};
