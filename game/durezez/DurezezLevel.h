#pragma once
// One coloured mosaic puzzle: a layer of tiles per colour, the clue lines of every layer, the
// board's place on the screen and the counters of one play; read from a shipped level file
// (".ml") and read and written as a level in progress (".Level").
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/utils/KeyValues.h"
#include "platform/Rtti.h"
#include "platform/String.h"

class TDurezezTile;
class TDurezezNumberLine;
class TDurezezLogic;

class TDurezezLevel : public Object {
  QT_CLASS(TDurezezLevel);
  TDurezezLevel() = default;
  ~TDurezezLevel() override;

  using Layer = std::vector<std::vector<Ref<TDurezezTile>>>;  // [row, col]

  int CurrTileSize = 0;
  int CurrNumberSize = 0;
  int CurrColor = 0;
  int Mistakes = 0;
  int MaxMistakes = 5;
  int Minutes = 0;
  int Seconds = 0;
  int SecondsForStars = 0;
  int Score = 0;
  int Hints = 0;
  int StarsLost = 0;
  float CurrX = 0, CurrY = 0;
  float Width = 0, Height = 0;
  int Rows = 0, Cols = 0;
  std::vector<Layer> Tile;  // [layer, row, col]
  std::vector<Ref<TRGB>> Colors;
  std::vector<int> ColorsIndex;
  std::vector<std::vector<Ref<TDurezezNumberLine>>> TopNumbers;   // [layer, col]
  std::vector<std::vector<Ref<TDurezezNumberLine>>> LeftNumbers;  // [layer, row]

  virtual void Free();
  virtual void CheatResolve(int row, int col);
  virtual void AddMistake();
  virtual void InitColors(int n);
  virtual void InitTileArray();
  virtual void InitNumbersArrays();
  virtual void InitNumbersPointers();
  virtual void InitInstances(TDurezezLogic& logic);
  virtual void SetSettings(int tileSize, int numberSize, int rows, int cols);
  virtual void SetPosition(float px, float py);
  virtual void SetSize(int index);
  virtual void SetNumberSize(int index);
  virtual int GetFirstTileX();
  virtual int GetFirstTileY();
  virtual int GetCurrTileSize();
  virtual int GetTileColorIndex(int row, int col);
  virtual Ref<TRGB> GetColorRGB(int layer);
  virtual int GetColorArrayIndex(int paletteNumber);
  virtual void SetColorToCurrent();
  virtual void CalculatePosition();
  virtual int NumbersWidth();
  virtual int NumbersHeight();
  virtual void ClearRow(int layer, int row);
  virtual void ClearColumn(int layer, int col);
  virtual void BuildTopNumbers(int layer);
  virtual void BuildLeftNumbers(int layer);
  virtual void BuildNumbers();
  virtual void Prepare();
  virtual Ref<TDurezezTile> FindHoverTile(float px, float py);
  virtual int isRowUncovered(int layer, int row);
  virtual int isColUncovered(int layer, int col);
  virtual int isTileColored(int row, int col);
  virtual int isColorDone(int layer);
  virtual void SaveColors(const Ref<TBlockFile>& block);
  virtual void SaveData(const Ref<TBlockFile>& block);
  virtual void SaveTiles(const Ref<TBlockFile>& block);
  virtual void Save(const Ref<TBlockFile>& root);
  virtual void LoadColors(StringView text);
  virtual void LoadData(const Ref<TBlockFile>& block);
  virtual void LoadSavedTiles(const Ref<TBlockFile>& block);
  virtual void LoadTiles(const Ref<TBlockFile>& block);
  virtual void Load(const Ref<TBlockFile>& root);

  // The tile at (layer, row, col), Null outside the board.
  Ref<TDurezezTile> TileAt(int layer, int row, int col) const;
  int LayerCount() const { return static_cast<int>(Tile.size()); }
};

// The largest row or column count a level file may give (the bound keeps a damaged "Dims" from
// asking for millions of tiles).
inline constexpr int kDurezezMaxLine = 100;
// The virtual screen the play screen lays the board out on; a board's "Position" is in its pixels.
// Every cell must lie on it: a cell off it can be neither seen nor played. The level checker's
// room for a shipped board and its clues lies inside it.
inline constexpr int kDurezezScreenWidth = 1920;
inline constexpr int kDurezezScreenHeight = 1080;

// Checks a level's block tree before anything is built from it: the reason it cannot be played,
// or the empty text when it can. A number past the int range is damaged, not read wrapped. The
// palette and the tile sizes are the current settings'.
String CheckDurezezLevelBlock(const Ref<TBlockFile>& root);
// The level file the loader refused last and why, for the play screen to tell the player; both
// empty once a level has loaded since.
struct DurezezLevelRefusal {
  String path;
  String reason;
};
const DurezezLevelRefusal& LastDurezezLevelRefusal();
// Loads a level from an already parsed tree; on a malformed tree a warning names the file and the
// reason, the current level stays what it was and the result is Null.
Ref<TDurezezLevel> LoadDurezezLevelFromBlock(const Ref<TBlockFile>& root, StringView path);
// Reads the level file; Null (with a warning) when it is missing or malformed.
Ref<TDurezezLevel> LoadDurezezLevel(StringView path);
// A level in progress, or the shipped level when the saved one is missing or damaged.
Ref<TDurezezLevel> LoadDurezezLevelInProgress(StringView savedPath, StringView shippedPath);
bool SaveDurezezLevel(const Ref<TDurezezLevel>& level, StringView path);
// A developer aid: a 15 x 15 level of palette entries 1, 2 and 4.
Ref<TDurezezLevel> CreateTestLevel();
