#pragma once
// Clue numbers and clue lines: one number per run of a colour in a row or column of a layer, and
// the line that lays them out and decides when the line is complete.
#include <array>

#include "engine/core/utils/KeyValues.h"
#include "engine/presentation/media/AppImage.h"
#include "platform/List.h"
#include "platform/Rtti.h"
#include "platform/String.h"

class TDurezezTile;
class TDurezezNumberCover;

// One clue number: a run of tiles of one colour (none for the 0 clue).
class TDurezezNumber : public Object {
  QT_CLASS(TDurezezNumber);
  TDurezezNumber();
  ~TDurezezNumber() override;
  int rc = 0;
  int CurrSize = 0;
  int ColorInd = 0;
  int isHorizontal = 0;
  int x = 0, y = 0;
  TList<TDurezezTile> Tiles;
  std::array<Ref<TDurezezTile>, 2> BorderTile{};
  String NumString;
  int NumIndex = 0;
  Ref<TRGB> Color;
  Ref<TAppImage> Image;
  float Alpha = 1.0f;
  float dAlpha = 1.0f;
  float Scale = 1.0f;
  float Rotation = 0;
  TList<TDurezezNumberCover> Covers;

  virtual void Free();
  virtual void Init();
  virtual void InitPointers();
  virtual void InitCovers(const TList<TDurezezNumberCover>& prototypes);
  virtual void Draw();
  virtual void DrawDebug();
  virtual void UpdateAlpha();
  virtual void Update() {}
  virtual void SetPosition(int px, int py);
  virtual int is0Done();
  virtual int isDone();
  virtual int isDoneTileOnly();
  virtual int isBorderTileDone(int k);
  virtual int isDark();
  virtual void OnPrepare();
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnMouseHover();

  // The whole line of this number in its layer is done.
  int isLineDone();
  // Draw in two steps, for a caller that may queue again what the last frame drew: what drawing
  // changes (the fade, the covers, the alpha once the line is done), then the pictures alone.
  void Advance();
  void Paint();

private:
  // The pictures, each cover updated right before it draws when `updating`.
  void Paint(bool updating);
  // Every tile of the number was found uncovered; tiles are never covered again, so it stays so.
  int tilesDone_ = 0;
  // The tile last found not yet uncovered: while it stays so, the number is not done.
  Ref<TDurezezTile> open_;
};

// The clue line of one row or column of one layer, its numbers nearest the board first.
class TDurezezNumberLine : public Object {
  QT_CLASS(TDurezezNumberLine);
  TDurezezNumberLine();
  ~TDurezezNumberLine() override;
  int isHorizontal = 0;
  int rc = 0;
  TList<TDurezezNumber> Numbers;
  int CurrSize = 0;
  Ref<TRGB> Color;
  int ColorInd = 0;
  int isDoneNow = 0;
  int isHover = 0;

  // The two band pictures drawn behind a hovered line ([0] column, [1] row).
  static inline std::array<Ref<TAppImage>, 2> LineBackImages{};

  virtual void Free();
  virtual void Init();
  virtual void InitPointers();
  virtual void InitInstances(const TList<TDurezezNumberCover>& prototypes);
  virtual int GetMinX();
  virtual int GetMinY();
  virtual void SetPosition(int tileSize, int px, int py);
  virtual void DrawColumnBack();
  virtual void DrawRowBack();
  virtual void DrawBack();
  virtual void Draw();
  virtual void DrawDebug();
  virtual void Update();
  virtual int isDone();
  virtual void Clear();
  virtual void OnPrepare();
  virtual String ToString();

  // The clue values, nearest the board first.
  std::vector<int> Values() const;

private:
  // The line was done and cleared in its own layer: its tiles stay uncovered, so clearing them
  // again and asking its numbers again would change nothing.
  int cleared_ = 0;
};
