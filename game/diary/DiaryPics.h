#pragma once
// The diary's pictures: every level's solution as a small mosaic drawn tile by tile with one unit
// tile image, in colour or in grey, and the reveal that flies a newly won level's tiles from its
// miniature into the scene painting, turning each to colour as it lands.
#include <cstdint>
#include <vector>

#include "engine/core/objects/GameObject.h"
#include "engine/core/utils/KeyValues.h"
#include "platform/List.h"

class TAppImage;
class TDiaryMiniLevel;
struct LevelPicture;

// What every picture of the diary shares (one copy): the board's palette, its grey twin, the unit
// tile and the image the white marker tile is drawn with.
struct DiaryPalette {
  std::vector<Ref<TRGB>> Colors;  // entry n - 1 for colour n
  std::vector<Ref<TRGB>> Grays;
  Ref<TAppImage> Tile;            // drawn one unit wide at scale 1
  Ref<TAppImage> MarkerTile;      // the particle image DrawTile (-1) draws; Null draws nothing
};
DiaryPalette& GetDiaryPalette();
// The grey of each colour: r = g = b = truncated ((0.7 r + 0.7 g + 0.7 b) / 3), alpha 1.
std::vector<Ref<TRGB>> MakeGrayScale(const std::vector<Ref<TRGB>>& colors);

// One level's picture: a palette-number grid with the cells shown in colour, placed by its handle
// and turned and scaled with the object.
class TDiaryMiniPic : public TGameObject {
  QT_CLASS(TDiaryMiniPic);

  int Rows = 0, Cols = 0;
  std::vector<int> Tile;      // rows x cols, 0 = empty
  std::vector<int> TileSHow;  // 1 = drawn in colour
  float HandleX = 0, HandleY = 0;
  int RealLevelNumber = 0;
  int AnimTimePlay = 0;
  int isNew = 0;
  float ShowP = 0;
  float CenterX = 0, CenterY = 0;
  std::vector<int> TileDrawedPosition;  // [2, rows, cols]: x plane, then y plane

  // The three grids for a size, zero-filled; a size outside 1..25 makes an empty picture.
  virtual void Init(int rows, int cols);
  virtual int isColorOk();
  virtual void AnimatePic(int time);
  virtual int GetTileX(int row, int col);
  virtual int GetTileY(int row, int col);
  virtual void SetTile(int row, int col, int value);
  virtual void DrawTile(int index, int inColour, float x, float y);
  virtual void DrawPicAtPosition(float x, float y);
  virtual void DrawPicImage();
  virtual void UpdateImage() {}
  virtual void ChangeToSepia();
  virtual void ChangeToColor();
  virtual void SetAsNew();

  // Init and every cell of a picture read from the file.
  void SetPicture(const LevelPicture& picture);
  int TileAt(int row, int col) const;
  int ShowAt(int row, int col) const;
  void SetShow(int row, int col, int value);

  void OnRegisterFields() override;
  void OnDraw() override;
  void OnUpdate() override;
  void OnLeave() override;

private:
  bool Inside(int row, int col) const { return row >= 0 && row < Rows && col >= 0 && col < Cols; }
  void DrawCells(float x, float y, float sx, float sy, bool record, bool colourOnly);
};

class TDiaryShowEffect;

// One flying cell of the reveal.
class TDSETile : public Object {
  QT_CLASS(TDSETile);

  int64_t WaitTime = 0;
  float x = 0, y = 0;
  float x1 = 0, y1 = 0;
  float x2 = 0, y2 = 0;
  float mx1 = 0, my1 = 0, mx2 = 0, my2 = 0;
  float Per = 0;
  float s1 = 1, s2 = 1;
  int v = 0;
  float Scale = 1;
  int r = 0, c = 0;

  // One frame of flight; true once it has landed (its cell then shows in colour). The effect
  // takes a landed tile off its list after the drawing walk.
  virtual bool Draw(TDiaryShowEffect& effect, int64_t now);
  // The end lies outside the painting, so the tile fades out in the last quarter of its flight.
  virtual int isOuter() const;
};

// The first-win reveal: half a second after the start, every cell of the miniature's picture
// flies after its own random delay to its place in the scene painting.
class TDiaryShowEffect : public TGameObject {
  QT_CLASS(TDiaryShowEffect);

  static constexpr int kStartDelayMs = 500;
  static constexpr int kMaxTileDelayMs = 2000;

  TList<TDSETile> Tiles;
  int64_t WaitTime = 0;
  int EffectIsStarted = 0;
  Ref<TDiaryMiniLevel> Level;
  Ref<TDiaryMiniPic> Picture;
  int CurrStage = 0, CurrLevel = 0;

  virtual void StartEffect(const Ref<TDiaryMiniLevel>& level, const Ref<TDiaryMiniPic>& picture);
  virtual void OnStartEffect();
  void OnDraw() override;
  void OnUpdate() override;
  void OnPrepare() override;
  // 1 while tiles fly (not during the wait before them).
  int isAnimatingNow() override;
};

void RegisterDiaryPicClasses();
