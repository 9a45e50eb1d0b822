#pragma once
// The board's settings that no level changes (picture sets in every size, the palette, tuning
// values), the palette reader, and the module's facade: the program-wide current logic and level
// and the small functions through which tiles, numbers, covers and panels reach them.
#include <set>
#include <string>
#include <vector>

#include "engine/core/utils/KeyValues.h"
#include "engine/presentation/media/AppImage.h"
#include "platform/Rtti.h"
#include "platform/String.h"

class TDurezezLevel;
class TDurezezLogic;
class TDurezezTile;
class TBlockFile;

inline constexpr int kDurezezMaxSets = 5;
inline constexpr int kDurezezTileSizes = 7;
inline constexpr int kDurezezNumberSizes = 6;
inline constexpr int kDurezezNumberValues = 26;
inline constexpr int kDurezezDefaultMaxMistakes = 5;
inline constexpr int kDurezezHoverMargin = 2;

// Image sets, palette, pixel sizes and tuning values of every board.
class DurezezSettings : public Object {
  QT_CLASS(DurezezSettings);
  using ImageSets = std::vector<std::vector<Ref<TAppImage>>>;  // [set, size]

  String Path;  // the board's picture folder, ending in a slash
  std::vector<Ref<TRGB>> RGBS;
  std::vector<std::vector<ImageSets>> NumberImg;  // [dark, set, size, value]
  ImageSets TileImg, DotImg, XImg, EmptyImg;
  std::vector<int> TileSize;
  int CurrNumberSet = 0, CurrTileSet = 0, CurrDotSet = 0, CurrXSet = 0, CurrEmptySet = 0;
  int Dist5 = 2;
  int LineMoveTimeInterval = 0;
  float NumberAlphaWhenDone = 0.5f;
  float NumberAlphaWhenAllDone = 0.1f;
  float NumberDistanceMultiplier = 1.3f;
  int TileSetsCounter = 0, DotSetsCounter = 0, XSetsCounter = 0, NumberSetsCounter = 0, EmptySetsCounter = 0;
  int isZeroModeSensitive = 0;
  int isLoaded = 0;

  virtual void SetupCounters();
  virtual void SetupRGBS();
  virtual void SetupNumbers(int loadLater);
  virtual void SetupTiles(int loadLater);
  virtual void SetupEmpty(int loadLater);
  virtual void SetupX(int loadLater);
  virtual void SetupDot(int loadLater);
  // Every set; with isPacking, the pictures loaded at once then go onto one texture.
  virtual void Setup(StringView folder, int loadLater);
  // The tiles, marks and clues of every set and size moved onto one texture (PackAppImages).
  virtual void PackPictures();
  // Tests turn it off to draw the board from each picture's own texture.
  static inline int isPacking = 1;
  virtual void SetupData();
  virtual Ref<TRGB> Get_RGB(int index);
  // Size -1 stands for the current level's size. A picture past its set (a size, value or set
  // that has none) is Null, with one warning per kind of picture.
  virtual Ref<TAppImage> Get_NumberImage(int dark, int value, int size);
  virtual Ref<TAppImage> Get_TileImage(int size);
  virtual Ref<TAppImage> Get_DotImage(int size);
  virtual Ref<TAppImage> Get_XImage(int size);
  virtual Ref<TAppImage> Get_EmptyImage(int size);
  virtual float Get_TileSize(int size);
  virtual int Get_5Distance();

private:
  void SetupSet(ImageSets& sets, int counter, StringView kind, int loadLater);
  Ref<TAppImage> GetSetImage(const ImageSets& sets, int set, int size, const char* kind);
  void WarnPastSet(const char* kind, const String& what);
  std::set<std::string> warnedKinds_;
};

// The palette of a block file: block "RGBS", count "i", entries "RGB1" ... (0-based in memory).
std::vector<Ref<TRGB>> LoadRGBS(StringView path);
std::vector<Ref<TRGB>> ReadRGBS(const Ref<TBlockFile>& root);

// ---- The facade over the current logic and level
void SetCurrentDurezezLogic(const Ref<TDurezezLogic>& logic);
void SetCurrentDurezezLevel(const Ref<TDurezezLevel>& level);
const Ref<TDurezezLevel>& GetCurrentDurezezLevel();
const Ref<TDurezezLogic>& GetCurrentDurezezLogic();

Ref<TRGB> GetPaletteRGB(int index);
Ref<TAppImage> GetNumberImage(int dark, int value, int size);
Ref<TAppImage> GetTileImage(int size);
Ref<TAppImage> GetDotImage(int size);
Ref<TAppImage> GetXImage(int size);
Ref<TAppImage> GetEmptyImage(int size);
int GetCurrentTileSize(int size);
int GetGroupGap();
int GetLineMoveTimeInterval();
float GetNumberAlphaWhenDone();
float GetNumberAlphaWhenAllDone();
float GetNumberDistanceMultiplier();
int IsZeroModeSensitive();
Ref<TDurezezTile> GetTile(int layer, int row, int col);
int GetLevelRows();
int GetLevelCols();
Ref<TDurezezTile> GetHoveredTile();
int GetCurrentHoldType();
int GetTileHoldNumber(const Ref<TDurezezTile>& tile);
int IsTileHolded(const Ref<TDurezezTile>& tile);
int IsAnythingHeld();
void UncoverCellInAllLayers(int row, int col);
int IsCellRevealedElsewhere(int row, int col);
int IsCellColored(int row, int col);
void ClearLevelRow(int row, int layer);
void ClearLevelColumn(int col, int layer);
int IsLayerRowUncovered(int row, int layer);
int IsLayerColumnUncovered(int col, int layer);
int IsLevelColorDone(int layer);
int IsRowResolved(int row);
int IsColumnResolved(int col);
int IsHardMode();
int IsEasyMode();
int IsDarkColor(const Ref<TRGB>& rgb);
