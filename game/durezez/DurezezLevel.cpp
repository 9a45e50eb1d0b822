/*
 * Holds a board as one grid of tiles per colour, with clue lines derived from those grids, and
 * reads and writes it as a block file. Loading first checks the whole block and only then builds:
 * colours set the number of layers, the tiles are made from that, the clues are counted from the
 * tiles, and the position is applied last. Changes of size or clue size rebuild the clue lines and
 * place everything again. The loaders also set the current level, which tiles consult while being
 * built, and keep the reason of the latest refusal.
 */
#include "game/durezez/DurezezLevel.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "engine/core/system/AppError.h"
#include "engine/core/utils/TextUtils.h"
#include "game/durezez/DurezezCover.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezNumber.h"
#include "game/durezez/DurezezSettings.h"
#include "game/durezez/DurezezTile.h"
#include "platform/Draw.h"
#include "platform/Files.h"

QT_REGISTER_CLASS(TDurezezLevel, Object) {
  c.Field("CurrTileSize", &TDurezezLevel::CurrTileSize);
  c.Field("CurrNumberSize", &TDurezezLevel::CurrNumberSize);
  c.Field("CurrColor", &TDurezezLevel::CurrColor);
  c.Field("Mistakes", &TDurezezLevel::Mistakes);
  c.Field("MaxMistakes", &TDurezezLevel::MaxMistakes);
  c.Field("Minutes", &TDurezezLevel::Minutes);
  c.Field("Seconds", &TDurezezLevel::Seconds);
  c.Field("SecondsForStars", &TDurezezLevel::SecondsForStars);
  c.Field("Score", &TDurezezLevel::Score);
  c.Field("Hints", &TDurezezLevel::Hints);
  c.Field("StarsLost", &TDurezezLevel::StarsLost);
  c.Field("CurrX", &TDurezezLevel::CurrX);
  c.Field("CurrY", &TDurezezLevel::CurrY);
  c.Field("Width", &TDurezezLevel::Width);
  c.Field("Height", &TDurezezLevel::Height);
  c.Field("Rows", &TDurezezLevel::Rows);
  c.Field("Cols", &TDurezezLevel::Cols);
  c.Field("ColorsIndex", &TDurezezLevel::ColorsIndex);
}

namespace {

String Dec(int v) { return platform::IntToString(v); }

// The pieces of a row or colours text: cut at single spaces, a trailing empty piece dropped.
std::vector<String> Pieces(StringView text) { return SplitOnChar(text, u" "); }

// Hands out the slots themselves, so a callback can replace or clear a tile. Slots may be null
// only where the callback tests for it.
template <typename F>
void ForEachTile(TDurezezLevel& level, F f) {
  for (auto& layer : level.Tile)
    for (auto& row : layer)
      for (auto& tile : row) f(tile);
}

// Every clue line there is, the columns' of each layer first, then the rows'.
template <typename F>
void ForEachLine(TDurezezLevel& level, F f) {
  // Empty slots are passed over, because InitNumbersArrays makes the slots before the lines that
  // fill them exist.
  for (auto* lines : {&level.TopNumbers, &level.LeftNumbers})
    for (auto& layer : *lines)
      for (auto& line : layer)
        if (line) f(*line);
}

}  // namespace

TDurezezLevel::~TDurezezLevel() { Free(); }

// Gives null for any index outside the grid. Callers lean on this: on a board without columns,
// asking for column Cols - 1 is asking for -1 and simply finds no tile.
Ref<TDurezezTile> TDurezezLevel::TileAt(int layer, int row, int col) const {
  if (layer < 0 || layer >= static_cast<int>(Tile.size())) return nullptr;
  const Layer& l = Tile[layer];
  if (row < 0 || row >= static_cast<int>(l.size())) return nullptr;
  if (col < 0 || col >= static_cast<int>(l[row].size())) return nullptr;
  return l[row][col];
}

// The clue lines go first because their numbers hold references to the tiles. Clearing the colours
// as well leaves a level without layers, so a later call finds nothing to do.
void TDurezezLevel::Free() {
  ForEachLine(*this, [](TDurezezNumberLine& line) { line.Free(); });
  TopNumbers.clear();
  LeftNumbers.clear();
  ForEachTile(*this, [](Ref<TDurezezTile>& t) {
    if (t) t->Free();
  });
  Tile.clear();
  Colors.clear();
  ColorsIndex.clear();
}

// Uncovers the cell in whichever layers have it coloured. Setting Per to 1 skips the fade of its
// action covers; they then remove themselves on their next update once their delay is over.
void TDurezezLevel::CheatResolve(int row, int col) {
  for (int i = 0; i < LayerCount(); ++i) {
    Ref<TDurezezTile> tile = TileAt(i, row, col);
    if (!tile || !tile->isColor()) continue;
    tile->Show(0);
    for (Ref<TDurezezTileCover> cover : tile->Covers)
      if (Ref<TDurezezTileCover_Action> action = Cast<TDurezezTileCover_Action>(cover)) action->Per = 1.0f;
  }
}

void TDurezezLevel::AddMistake() { Mistakes += 1; }

// Makes n layers' worth of entries with no colour yet; a negative n counts as 0. The caller has to
// fill both arrays in step, since entry k of each describes layer k.
void TDurezezLevel::InitColors(int n) {
  Colors.assign(static_cast<size_t>(std::max(0, n)), nullptr);
  ColorsIndex.assign(static_cast<size_t>(std::max(0, n)), 0);
}

void TDurezezLevel::InitTileArray() {
  ForEachTile(*this, [](Ref<TDurezezTile>& t) {
    if (t) t->Free();
  });
  // One grid is made per entry of ColorsIndex, so the colours must be set before this runs. Each
  // grid covers the whole board, and a cell of one colour is coloured in that colour's grid.
  const int n = static_cast<int>(ColorsIndex.size());
  const int size = GetCurrentTileSize(CurrTileSize);
  Tile.assign(static_cast<size_t>(n), Layer());
  for (int i = 0; i < n; ++i) {
    Tile[i].assign(static_cast<size_t>(std::max(0, Rows)), {});
    for (int r = 0; r < Rows; ++r) {
      Tile[i][r].resize(static_cast<size_t>(std::max(0, Cols)));
      for (int c = 0; c < Cols; ++c) {
        Ref<TDurezezTile> tile = New<TDurezezTile>();
        tile->r = r;
        tile->c = c;
        tile->Size = CurrTileSize;
        // A provisional place without the group gaps or the board's offset; CalculatePosition sets
        // the final one.
        tile->SetPosition(static_cast<float>(c * size), static_cast<float>(r * size));
        Tile[i][r][c] = tile;
      }
    }
  }
}

// Takes the layer count from Tile, so the tile grids must exist first. All slots are left null
// until the two Build functions fill them.
void TDurezezLevel::InitNumbersArrays() {
  ForEachLine(*this, [](TDurezezNumberLine& line) { line.Free(); });
  const size_t n = Tile.size();
  TopNumbers.assign(n, std::vector<Ref<TDurezezNumberLine>>(static_cast<size_t>(std::max(0, Cols))));
  LeftNumbers.assign(n, std::vector<Ref<TDurezezNumberLine>>(static_cast<size_t>(std::max(0, Rows))));
}

void TDurezezLevel::InitNumbersPointers() {
  ForEachLine(*this, [](TDurezezNumberLine& line) { line.InitPointers(); });
}

void TDurezezLevel::InitInstances(TDurezezLogic& logic) {
  ForEachTile(*this, [&logic](Ref<TDurezezTile>& t) { t->InitCovers(logic.Covers_Tiles); });
  ForEachLine(*this, [&logic](TDurezezNumberLine& line) { line.InitInstances(logic.Covers_Numbers); });
}

// Replaces all tiles with fresh ones and leaves the clue lines alone, so BuildNumbers has to
// follow once the cells have their colours.
void TDurezezLevel::SetSettings(int tileSize, int numberSize, int rows, int cols) {
  CurrTileSize = tileSize;
  CurrNumberSize = numberSize;
  Rows = rows;
  Cols = cols;
  InitTileArray();
}

void TDurezezLevel::SetPosition(float px, float py) {
  CurrX = px;
  CurrY = py;
  CalculatePosition();
  const float size = static_cast<float>(GetCurrentTileSize(CurrTileSize));
  // Measured from the board's origin to the far edge of the last tile, so the group gaps count,
  // including the one before the first tile. With a gap of 4, tiles of 20 and 10 columns it is 2 x
  // 4 + 200 = 208.
  if (Ref<TDurezezTile> t = TileAt(0, 0, Cols - 1)) Width = t->x + size - CurrX;
  if (Ref<TDurezezTile> t = TileAt(0, Rows - 1, 0)) Height = t->y + size - CurrY;
}

// Each tile gets its new size before Prepare is called on it. The clue lines are then made anew,
// not resized, so references to the old lines go stale.
void TDurezezLevel::SetSize(int index) {
  CurrTileSize = index;
  ForEachTile(*this, [index](Ref<TDurezezTile>& t) {
    t->Size = index;
    t->Prepare();
  });
  CalculatePosition();
  BuildNumbers();
}

void TDurezezLevel::SetNumberSize(int index) {
  CurrNumberSize = index;
  CalculatePosition();
  BuildNumbers();
}

int TDurezezLevel::GetFirstTileX() {
  Ref<TDurezezTile> t = TileAt(0, 0, 0);
  return t ? t->GetX() : platform::FloatToInt(CurrX);
}

int TDurezezLevel::GetFirstTileY() {
  Ref<TDurezezTile> t = TileAt(0, 0, 0);
  return t ? t->GetY() : platform::FloatToInt(CurrY);
}

int TDurezezLevel::GetCurrTileSize() {
  Ref<TDurezezTile> t = TileAt(0, 0, 0);
  return t ? t->Width() : GetCurrentTileSize(CurrTileSize);
}

// The first layer in which the cell is coloured decides. The result is a palette index counted
// from 0, not a layer number, and -1 stands for an empty cell.
int TDurezezLevel::GetTileColorIndex(int row, int col) {
  for (int i = 0; i < LayerCount(); ++i) {
    Ref<TDurezezTile> t = TileAt(i, row, col);
    if (t && t->isColor()) return t->ColorIndex;
  }
  return -1;
}

Ref<TRGB> TDurezezLevel::GetColorRGB(int layer) {
  if (layer < 0 || layer >= static_cast<int>(Colors.size()) || !Colors[layer]) return nullptr;
  return GetPaletteRGB(Colors[layer]->Index);
}

// Turns a palette number counted from 1 into a layer. An unknown number gives layer 0, not an
// error; LoadTiles uses this for its empty cells.
int TDurezezLevel::GetColorArrayIndex(int paletteNumber) {
  for (size_t i = 0; i < ColorsIndex.size(); ++i)
    if (ColorsIndex[i] == paletteNumber) return static_cast<int>(i);
  return 0;
}

void TDurezezLevel::SetColorToCurrent() {
  if (CurrColor >= 0 && CurrColor < static_cast<int>(Colors.size()) && Colors[CurrColor])
    platform::SetColor(Colors[CurrColor]->r, Colors[CurrColor]->g, Colors[CurrColor]->b);
}

void TDurezezLevel::CalculatePosition() {
  ++TDurezezTile::Changes;  // the clue lines move with the tiles
  const int size = GetCurrentTileSize(CurrTileSize);
  const int gap = GetGroupGap();
  ForEachTile(*this, [&](Ref<TDurezezTile>& t) {
    // A gap stands before every group of five, the first included. With a gap of 3 and tiles of
    // 20, column 7 lies 3 x (7 / 5 + 1) + 7 x 20 = 146 to the right of CurrX.
    t->SetPosition(CurrX + static_cast<float>(gap * (t->c / 5 + 1) + t->c * size),
                   CurrY + static_cast<float>(gap * (t->r / 5 + 1) + t->r * size));
  });
  const int half = size / 2;
  for (size_t i = 0; i < TopNumbers.size(); ++i)
    for (int c = 0; c < static_cast<int>(TopNumbers[i].size()); ++c) {
      // Cells of all layers lie on the same spots, so the current layer's tiles serve to place the
      // lines of every layer. If CurrColor names no layer the lines stay where they are.
      Ref<TDurezezTile> t = TileAt(CurrColor, 0, c);
      // The anchor is centred on the column and half a tile above its first cell; row lines are
      // anchored the same way to the left of theirs.
      if (t && TopNumbers[i][c])
        TopNumbers[i][c]->SetPosition(CurrTileSize, platform::FloatToInt(t->x + static_cast<float>(half)),
                                      platform::FloatToInt(t->y - static_cast<float>(half)));
    }
  for (size_t i = 0; i < LeftNumbers.size(); ++i)
    for (int r = 0; r < static_cast<int>(LeftNumbers[i].size()); ++r) {
      Ref<TDurezezTile> t = TileAt(CurrColor, r, 0);
      if (t && LeftNumbers[i][r])
        LeftNumbers[i][r]->SetPosition(CurrTileSize, platform::FloatToInt(t->x - static_cast<float>(half)),
                                       platform::FloatToInt(t->y + static_cast<float>(half)));
    }
}

// The room the row clues take to the left of the board, over all layers. With the board at 300 and
// the farthest line reaching 180 it is 120.
int TDurezezLevel::NumbersWidth() {
  int m = 5000;
  for (auto& layer : LeftNumbers)
    for (auto& line : layer)
      if (line) m = std::min(m, line->GetMinX());
  return platform::FloatToInt(CurrX) - m;
}

int TDurezezLevel::NumbersHeight() {
  int m = 5000;
  for (auto& layer : TopNumbers)
    for (auto& line : layer)
      if (line) m = std::min(m, line->GetMinY());
  return platform::FloatToInt(CurrY) - m;
}

// Done lines are cleared again every frame, so these walk the tiles in place.
void TDurezezLevel::ClearRow(int layer, int row) {
  if (layer < 0 || layer >= static_cast<int>(Tile.size())) return;
  const Layer& l = Tile[static_cast<size_t>(layer)];
  if (row < 0 || row >= static_cast<int>(l.size())) return;
  const auto& cells = l[static_cast<size_t>(row)];
  for (size_t c = 0; c < cells.size() && static_cast<int>(c) < Cols; ++c)
    if (cells[c]) cells[c]->ClearProperly();
}

void TDurezezLevel::ClearColumn(int layer, int col) {
  if (layer < 0 || layer >= static_cast<int>(Tile.size()) || col < 0) return;
  const auto c = static_cast<size_t>(col);
  const Layer& l = Tile[static_cast<size_t>(layer)];
  // The column index is tested against each row's own length, since a layer is stored row by row.
  for (size_t r = 0; r < l.size() && static_cast<int>(r) < Rows; ++r)
    if (c < l[r].size() && l[r][c]) l[r][c]->ClearProperly();
}

namespace {
// One clue line of a layer along `count` cells; tileAt gives the k-th cell of the line.
template <typename F>
Ref<TDurezezNumberLine> BuildLine(TDurezezLevel& level, int layer, int rc, int horizontal, int count, F tileAt) {
  // Cuts the line into runs of neighbouring cells of the layer's colour, each run becoming one
  // clue number that keeps its tiles. Runs are put in front as they are found, so the list is in
  // reverse: a row with 2 and then 3 coloured cells gives 3, 2.
  Ref<TDurezezNumberLine> line = New<TDurezezNumberLine>();
  line->isHorizontal = horizontal;
  line->rc = rc;
  line->CurrSize = level.CurrNumberSize;
  line->Color = level.GetColorRGB(layer);
  line->ColorInd = layer;
  // A layer without a colour gets -2, which differs from the -1 of an empty cell; otherwise empty
  // cells would be counted as a run.
  const int colour = level.Colors[layer] ? level.Colors[layer]->Index : -2;
  Ref<TDurezezNumber> number = New<TDurezezNumber>();
  number->rc = rc;
  for (int k = 0; k < count; ++k) {
    Ref<TDurezezTile> tile = tileAt(k);
    if (tile && tile->ColorIndex == colour) {
      // An unbroken run keeps filling the same number. The first other cell closes it, and further
      // empty cells do nothing because the new number has no tiles yet.
      number->Tiles.AddLast(tile);
    } else if (!number->Tiles.IsEmpty()) {
      line->Numbers.AddFirst(number);
      number = New<TDurezezNumber>();
      number->rc = rc;
    }
  }
  // A run that touches the end of the line has no cell after it to close it, so it is added here.
  // A line without a run gets one number without tiles, so the list is not empty when Init runs.
  if (!number->Tiles.IsEmpty())
    line->Numbers.AddFirst(number);
  else if (line->Numbers.IsEmpty())
    line->Numbers.AddLast(number);
  line->Init();
  return line;
}
}  // namespace

void TDurezezLevel::BuildTopNumbers(int layer) {
  for (int c = 0; c < Cols; ++c)
    TopNumbers[layer][c] = BuildLine(*this, layer, c, 0, Rows, [&](int r) { return TileAt(layer, r, c); });
}

void TDurezezLevel::BuildLeftNumbers(int layer) {
  for (int r = 0; r < Rows; ++r)
    LeftNumbers[layer][r] = BuildLine(*this, layer, r, 1, Cols, [&](int c) { return TileAt(layer, r, c); });
}

void TDurezezLevel::BuildNumbers() {
  // New clue lines: drawings kept of the old ones are of nothing now.
  ++TDurezezTile::Changes;
  // Old lines are freed and all slots emptied before any layer is built, as the Build functions
  // write straight into slots of the right count.
  InitNumbersArrays();
  for (int i = 0; i < LayerCount(); ++i) {
    BuildTopNumbers(i);
    BuildLeftNumbers(i);
  }
  // New lines have no place until this runs, so it must follow the building of every layer.
  CalculatePosition();
}

void TDurezezLevel::Prepare() {
  ForEachTile(*this, [](Ref<TDurezezTile>& t) { t->Prepare(); });
}

// Only the current colour's grid is searched. The grids lie over each other, so a search of all of
// them would find a tile of another colour under the same point.
Ref<TDurezezTile> TDurezezLevel::FindHoverTile(float px, float py) {
  if (CurrColor < 0 || CurrColor >= LayerCount()) return nullptr;
  for (auto& row : Tile[CurrColor])
    for (auto& tile : row)
      if (tile->isOver(px, py)) return tile;
  return nullptr;
}

int TDurezezLevel::isRowUncovered(int layer, int row) {
  // The first cell stands for the whole row: if it exists, the loop below can use the others
  // without testing them, as InitTileArray fills rows to Cols.
  if (!TileAt(layer, row, 0)) return 0;
  for (int c = 0; c < Cols; ++c)
    if (!TileAt(layer, row, c)->isDone()) return 0;
  return 1;
}

int TDurezezLevel::isColUncovered(int layer, int col) {
  if (!TileAt(layer, 0, col)) return 0;
  for (int r = 0; r < Rows; ++r)
    if (!TileAt(layer, r, col)->isDone()) return 0;
  return 1;
}

// Gives the layer of a coloured cell that is done, and -1 for an empty cell or one still covered.
// The search ends at the first coloured layer, even if that one is not done.
int TDurezezLevel::isTileColored(int row, int col) {
  if (row < 0 || col < 0) return -1;
  const auto r = static_cast<size_t>(row), c = static_cast<size_t>(col);
  for (size_t i = 0; i < Tile.size(); ++i) {
    if (r >= Tile[i].size() || c >= Tile[i][r].size()) continue;
    const Ref<TDurezezTile>& t = Tile[i][r][c];
    if (t && t->isColor()) return t->isDone() ? static_cast<int>(i) : -1;
  }
  return -1;
}

// Works from the lines' isDoneNow flags and not from the tiles, so it is only as current as those
// flags. The one range test serves both arrays, which InitNumbersArrays gives the same number of
// layers.
int TDurezezLevel::isColorDone(int layer) {
  if (layer < 0 || layer >= static_cast<int>(LeftNumbers.size())) return 0;
  for (auto& line : LeftNumbers[layer])
    if (!line || !line->isDoneNow) return 0;
  for (auto& line : TopNumbers[layer])
    if (!line || !line->isDoneNow) return 0;
  return 1;
}

void TDurezezLevel::SaveColors(const Ref<TBlockFile>& block) {
  String text;
  // Leaves a space at the end, as in "1 2 4 ". Pieces drops the empty piece this makes, so three
  // colours are read back.
  for (int p : ColorsIndex) text += Dec(p) + u" ";
  BlockSetString(block, u"Colors", text);
}

void TDurezezLevel::SaveData(const Ref<TBlockFile>& block) {
  SaveColors(block);
  BlockSetInt(block, u"Size", CurrTileSize);
  BlockSetInt(block, u"NumberSize", CurrNumberSize);
  BlockSetInt(block, u"Dims", Rows, 0);
  // The last argument is the place of a value within its entry, so "Dims" holds rows and then
  // columns, and the loader must read the same order.
  BlockSetInt(block, u"Dims", Cols, 1);
  BlockSetInt(block, u"Score", Score);
  BlockSetInt(block, u"Mistakes", Mistakes, 0);
  BlockSetInt(block, u"Mistakes", MaxMistakes, 1);
  BlockSetInt(block, u"Position", platform::FloatToInt(CurrX), 0);
  BlockSetInt(block, u"Position", platform::FloatToInt(CurrY), 1);
  BlockSetInt(block, u"Hints", Hints);
  BlockSetInt(block, u"SecondsForStars", SecondsForStars);
  BlockSetInt(block, u"Time", Minutes, 0);
  BlockSetInt(block, u"Time", Seconds, 1);
  BlockSetInt(block, u"StarsLost", StarsLost);
}

void TDurezezLevel::SaveTiles(const Ref<TBlockFile>& block) {
  // Tells LoadTiles that the rows below hold full tile states in one block per layer, not the
  // plain palette numbers of an unplayed level.
  BlockSetInt(block, u"WasSaved", 1);
  for (int i = 0; i < LayerCount(); ++i) {
    Ref<TBlockFile> layer = CreateBlock(u"Color" + Dec(i), block);
    for (int r = 0; r < Rows; ++r) {
      String text;
      for (int c = 0; c < Cols; ++c) {
        if (c) text += u" ";
        // Spaces part the cells, so the text a tile saves must not contain one; its own fields are
        // parted by "|".
        text += Tile[i][r][c]->Save();
      }
      BlockSetString(layer, u"Row" + Dec(r), platform::Trim(text));
    }
  }
}

void TDurezezLevel::Save(const Ref<TBlockFile>& root) {
  SaveData(CreateBlock(u"Data", root));
  SaveTiles(CreateBlock(u"rows", root));
}

void TDurezezLevel::LoadColors(StringView text) {
  const std::vector<String> pieces = Pieces(text);
  InitColors(static_cast<int>(pieces.size()));
  for (size_t k = 0; k < pieces.size(); ++k) {
    const int p = platform::ToInt(pieces[k]);
    // Numbers in the file count from 1 and the palette from 0. "1 2 4" makes layers 0, 1 and 2
    // with palette entries 0, 1 and 3.
    ColorsIndex[k] = p;
    Colors[k] = GetPaletteRGB(p - 1);
  }
}

void TDurezezLevel::LoadData(const Ref<TBlockFile>& block) {
  // Must come before SetSettings, which makes one tile grid per colour. The position is not read
  // here, because Load applies it when the tiles and clues are there to be moved.
  LoadColors(BlockGetString(block, u"Colors", 0));
  SetSettings(BlockGetInt(block, u"Size", 0), BlockGetInt(block, u"NumberSize", 0), BlockGetInt(block, u"Dims", 0),
              BlockGetInt(block, u"Dims", 1));
  Mistakes = BlockGetInt(block, u"Mistakes", 0);
  MaxMistakes = BlockGetInt(block, u"Mistakes", 1);
  SecondsForStars = BlockGetInt(block, u"SecondsForStars", 0);
  Minutes = BlockGetInt(block, u"Time", 0);
  Seconds = BlockGetInt(block, u"Time", 1);
  StarsLost = BlockGetInt(block, u"StarsLost", 0);
  Score = BlockGetInt(block, u"Score", 0);
  // A file without the entry starts with 3 hints, while a stored 0 stays 0.
  Hints = BlockExists(block, u"Hints") ? BlockGetInt(block, u"Hints", 0) : 3;
}

void TDurezezLevel::LoadSavedTiles(const Ref<TBlockFile>& block) {
  for (int i = 0; i < LayerCount(); ++i) {
    Ref<TBlockFile> layer = block ? block->isBlock(u"Color" + Dec(i)) : nullptr;
    // A layer without a block keeps its tiles as they were built, and so do cells past the end of
    // a short row.
    if (!layer) continue;
    for (int r = 0; r < Rows; ++r) {
      const std::vector<String> pieces = Pieces(platform::Trim(BlockGetString(layer, u"Row" + Dec(r), 0)));
      for (int c = 0; c < Cols && c < static_cast<int>(pieces.size()); ++c) Tile[i][r][c]->Load(pieces[c]);
    }
  }
}

void TDurezezLevel::LoadTiles(const Ref<TBlockFile>& block) {
  if (BlockGetInt(block, u"wasSaved", 0) != 0) {
    LoadSavedTiles(block);
    return;
  }
  if (Tile.empty()) return;
  for (int r = 0; r < Rows; ++r) {
    const std::vector<String> pieces = Pieces(platform::Trim(BlockGetString(block, u"Row" + Dec(r), 0)));
    for (int c = 0; c < Cols && c < static_cast<int>(pieces.size()); ++c) {
      const int p = platform::ToInt(pieces[c]);
      // Spreads one mixed grid over the layers: with colours 1, 2 and 4, a 4 sets index 3 in layer
      // 2. A 0 falls to layer 0 and writes -1 there, which is an empty cell.
      if (Ref<TDurezezTile> t = TileAt(GetColorArrayIndex(p), r, c)) t->ColorIndex = p - 1;
    }
  }
}

void TDurezezLevel::Load(const Ref<TBlockFile>& root) {
  Ref<TBlockFile> data = root->GetBlock(u"Data");
  LoadData(data);
  LoadTiles(root->GetBlock(u"Rows"));
  // The clues are counted from the tiles' colours, so the tiles must be loaded by now. SetPosition
  // follows because it moves the new lines with the tiles and measures the board.
  BuildNumbers();
  SetPosition(static_cast<float>(BlockGetInt(data, u"Position", 0)),
              static_cast<float>(BlockGetInt(data, u"Position", 1)));
}

// ---- Files

namespace {

// Whether a number of the file reads as what it says. ToInt reads digits as ToLong does and wraps
// at 32 bits, so a decimal number past the int range, or "$" or "%" digits of more than 32 bits,
// would read as some other number.
bool FitsInt(StringView text) {
  size_t i = 0;
  while (i < text.size() && platform::IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  unsigned base = 10;
  if (i < text.size() && (text[i] == u'$' || text[i] == u'%')) base = text[i++] == u'$' ? 16 : 2;
  // The lowest int has no positive twin, so "-2147483648" passes and "2147483648" does not.
  // Hexadecimal and binary digits may fill all 32 bits, so "$FFFFFFFF" passes too.
  const uint64_t limit = base != 10 ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    // 16 is below none of the bases, so a character that is no digit ends the number. Text after
    // the digits is not judged, and a text without digits passes.
    unsigned digit = 16;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    if (digit >= base) break;
    value = value * base + digit;
    // Testing after each digit also bounds the next multiplication: at most 32 bits times 16 fits
    // into 64, however many digits follow.
    if (value > limit) return false;
  }
  return true;
}

// A value as a reason quotes it: a damaged one may be thousands of digits long, and the reason
// is shown in the message pop-up.
String Quoted(StringView text) {
  constexpr size_t kLongest = 16;
  const String t = platform::Trim(text);
  return t.size() <= kLongest ? t : t.substr(0, kLongest) + u"...";
}

String PastRange(StringView text) { return Quoted(text) + u", past the integer range"; }

// The numbers of "Data" and how many values each holds.
struct DataNumber {
  const char16_t* name;
  int values;
};
constexpr DataNumber kDataNumbers[] = {{u"Size", 1},     {u"NumberSize", 1}, {u"Dims", 2},  {u"Score", 1},
                                       {u"Mistakes", 2}, {u"Position", 2},   {u"Hints", 1}, {u"SecondsForStars", 1},
                                       {u"Time", 2},     {u"StarsLost", 1}};

// The first value of "Data" past the int range, described; empty when there is none.
String DataPastRange(const Ref<TBlockFile>& data) {
  for (const DataNumber& number : kDataNumbers) {
    Ref<TBlockFile> entry = data->isBlock(number.name);
    // An entry that is absent or is itself a block is passed over here, as only the range of
    // existing values is in question.
    if (!entry || entry->isABlock()) continue;
    for (int k = 0; k < number.values; ++k)
      if (!FitsInt(entry->GetString(k)))
        return u"\"" + String(number.name) + u"\" value " + Dec(k) + u" is " + PastRange(entry->GetString(k));
  }
  return {};
}

String Dec64(int64_t v) { return platform::IntToString(v); }

// Where the board's cells lie on the screen at the file's position and tile size: the first
// cell's top-left corner and the last cell's far edges, as CalculatePosition places them.
String OffScreen(int x, int y, int tileSize, int rows, int cols) {
  // Calculated in 64 bits because the position may be any int, and one near the upper limit would
  // overflow when the board's width is added.
  const int64_t size = GetCurrentTileSize(tileSize), gap = GetGroupGap();
  const int64_t left = int64_t{x} + gap, top = int64_t{y} + gap;
  // With x at 100, a gap of 4, tiles of 20 and 15 columns this is 100 + 4 x 3 + 300 = 412, while
  // the left edge is 104. Ending exactly on the screen's edge still counts as inside.
  const int64_t right = int64_t{x} + gap * ((cols - 1) / 5 + 1) + int64_t{cols} * size;
  const int64_t bottom = int64_t{y} + gap * ((rows - 1) / 5 + 1) + int64_t{rows} * size;
  if (left >= 0 && top >= 0 && right <= kDurezezScreenWidth && bottom <= kDurezezScreenHeight) return {};
  return u"the board at \"Position\" " + Dec(x) + u", " + Dec(y) + u" covers (" + Dec64(left) + u", " + Dec64(top) +
         u") to (" + Dec64(right) + u", " + Dec64(bottom) + u"), off the " + Dec(kDurezezScreenWidth) + u" x " +
         Dec(kDurezezScreenHeight) + u" screen";
}

}  // namespace

// Returns the first reason why the block can't be played, or an empty text. The order matters:
// ranges are tested before numbers are read, and colours, dimensions and sizes before the steps
// that calculate with them. Nothing is built here, so a refused block leaves the current level as
// it was.
String CheckDurezezLevelBlock(const Ref<TBlockFile>& root) {
  Ref<TBlockFile> data = root ? root->isBlock(u"Data") : nullptr;
  if (!data || !data->isABlock()) return u"no \"Data\" block";
  if (String past = DataPastRange(data); !past.empty()) return past;
  const std::vector<String> colours = Pieces(BlockGetString(data, u"Colors", 0));
  if (colours.empty()) return u"no colours in \"Colors\"";
  const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic();
  // Without a current logic the palette counts as empty and every colour is refused, so the logic
  // has to be set before levels are loaded.
  const int paletteSize = logic ? static_cast<int>(logic->RGBS.size()) : 0;
  std::vector<int> numbers;
  for (const String& piece : colours) {
    // Two spaces in a row make such a piece, and it would otherwise become a layer of its own.
    if (piece.empty()) return u"an empty piece in \"Colors\"";
    if (!FitsInt(piece)) return u"\"Colors\" holds " + PastRange(piece);
    const int p = platform::ToInt(piece);
    if (p <= 0 || p > paletteSize) return u"palette number " + Dec(p) + u" is not in the palette";
    // A repeated number would make two layers of one colour, and GetColorArrayIndex would give all
    // the cells to the first.
    if (std::find(numbers.begin(), numbers.end(), p) != numbers.end())
      return u"palette number " + Dec(p) + u" named twice in \"Colors\"";
    numbers.push_back(p);
  }
  Ref<TBlockFile> dims = data->isBlock(u"Dims");
  if (!dims || dims->GetSize() < 2) return u"no \"Dims\"";
  const int rows = dims->GetInt(0), cols = dims->GetInt(1);
  if (rows <= 0 || cols <= 0) return u"\"Dims\" gives no cells";
  if (rows > kDurezezMaxLine || cols > kDurezezMaxLine)
    return u"\"Dims\" gives more than " + Dec(kDurezezMaxLine) + u" cells a line";
  // Sizes past the picture sets would give cells of no size and clues of no picture.
  const int tileSize = BlockGetInt(data, u"Size", 0), numberSize = BlockGetInt(data, u"NumberSize", 0);
  if (tileSize < 0 || tileSize >= kDurezezTileSizes)
    return u"\"Size\" " + Dec(tileSize) + u" is no tile size (0 to " + Dec(kDurezezTileSizes - 1) + u")";
  if (numberSize < 0 || numberSize >= kDurezezNumberSizes)
    return u"\"NumberSize\" " + Dec(numberSize) + u" is no number size (0 to " + Dec(kDurezezNumberSizes - 1) + u")";
  // Fewer than no mistakes allowed loses the level before its first move.
  if (const int allowed = BlockGetInt(data, u"Mistakes", 1); allowed < 0)
    return u"\"Mistakes\" allows " + Dec(allowed) + u" mistakes";
  const int x = BlockGetInt(data, u"Position", 0), y = BlockGetInt(data, u"Position", 1);
  if (String off = OffScreen(x, y, tileSize, rows, cols); !off.empty()) return off;
  Ref<TBlockFile> tiles = root->isBlock(u"Rows");
  if (!tiles || !tiles->isABlock()) return u"no \"Rows\" block";
  if (const String saved = BlockGetString(tiles, u"wasSaved", 0); !FitsInt(saved))
    return u"\"WasSaved\" is " + PastRange(saved);
  const bool saved = BlockGetInt(tiles, u"wasSaved", 0) != 0;
  // An unplayed level has one grid for all its colours, so a single pass over "Rows" itself is
  // enough. A saved board is checked once for each colour.
  for (size_t i = 0; i < (saved ? numbers.size() : 1); ++i) {
    Ref<TBlockFile> layer = saved ? tiles->isBlock(u"Color" + Dec(static_cast<int>(i))) : tiles;
    if (!layer || !layer->isABlock()) return u"no block \"Color" + Dec(static_cast<int>(i)) + u"\"";
    for (int r = 0; r < rows; ++r) {
      Ref<TBlockFile> entry = layer->isBlock(u"Row" + Dec(r));
      if (!entry || entry->isABlock()) return u"no \"Row" + Dec(r) + u"\"";
      const std::vector<String> cells = Pieces(platform::Trim(entry->GetString(0)));
      // Longer rows are accepted, as the loaders stop at the column count.
      if (static_cast<int>(cells.size()) < cols) return u"row " + Dec(r) + u" is shorter than " + Dec(cols) + u" cells";
      for (int c = 0; c < cols; ++c) {
        const auto cell = [r, c] { return u"cell (" + Dec(r) + u", " + Dec(c) + u")"; };
        if (saved) {
          const std::vector<String> fields = SplitOnChar(cells[c], u"|");
          for (const String& field : fields)
            if (!FitsInt(field))
              return cell() + u" of layer " + Dec(static_cast<int>(i)) + u" holds " + PastRange(field);
          // The first field is the cell's palette index, counted from 0. In the layer of palette
          // number 4 it must be 3, or -1 for an empty cell; of the other fields only the range is
          // tested.
          const int index = fields.empty() ? -1 : platform::ToInt(fields[0]);
          if (index != -1 && index != numbers[i] - 1)
            return cell() + u" of layer " + Dec(static_cast<int>(i)) + u" holds a colour not of its layer";
        } else {
          if (!FitsInt(cells[c])) return cell() + u" holds " + PastRange(cells[c]);
          const int p = platform::ToInt(cells[c]);
          if (p != 0 && std::find(numbers.begin(), numbers.end(), p) == numbers.end())
            return cell() + u" has colour " + Dec(p) + u", not in \"Colors\"";
        }
      }
    }
  }
  return {};
}

namespace {
// The latest refusal, overwritten by the next one and cleared when a block passes the check. It is
// shared by all loads, so it has to be read before another level is loaded.
DurezezLevelRefusal g_refusal;

void WarnLevel(StringView path, StringView reason) {
  AppWarning(u"Level file '" + String(path) + u"' can't be played: " + String(reason) + u"!");
  g_refusal = {String(path), String(reason)};
}
}  // namespace

const DurezezLevelRefusal& LastDurezezLevelRefusal() { return g_refusal; }

// Returns null on refusal, before the current level is touched. On success the new level is
// already the current one when the caller gets it.
Ref<TDurezezLevel> LoadDurezezLevelFromBlock(const Ref<TBlockFile>& root, StringView path) {
  const String reason = CheckDurezezLevelBlock(root);
  if (!reason.empty()) {
    WarnLevel(path, reason);
    return nullptr;
  }
  g_refusal = {};
  Ref<TDurezezLevel> level = New<TDurezezLevel>();
  // Tiles take their sizes and pictures from the current level while they are built.
  SetCurrentDurezezLevel(level);
  level->Load(root);
  return level;
}

Ref<TDurezezLevel> LoadDurezezLevel(StringView path) {
  if (platform::FileType(path) != platform::FILETYPE_FILE) {
    WarnLevel(path, u"file not found");
    return nullptr;
  }
  return LoadDurezezLevelFromBlock(LoadBlockFile(path), path);
}

namespace {
std::pair<int, int> DimsOf(const Ref<TBlockFile>& root) {
  return {BlockGetInt(root, u"Data::Dims", 0), BlockGetInt(root, u"Data::Dims", 1)};
}
}  // namespace

// Tries the saved board first and falls back to the shipped level if the save is absent, has other
// dimensions or is refused. After a fallback the kept refusal is that of the shipped level's own
// load, while the save's problem is only in the warnings.
Ref<TDurezezLevel> LoadDurezezLevelInProgress(StringView savedPath, StringView shippedPath) {
  if (platform::FileType(savedPath) == platform::FILETYPE_FILE) {
    const Ref<TBlockFile> saved = LoadBlockFile(savedPath);
    // A saved board of another size than its level would be played under the panels, and its
    // win would pay nothing.
    const std::pair<int, int> dims = DimsOf(saved);
    // If the shipped file can't be found, the saved dimensions are compared with themselves, so
    // the save may still be played.
    const std::pair<int, int> shipped =
        platform::FileType(shippedPath) == platform::FILETYPE_FILE ? DimsOf(LoadBlockFile(shippedPath)) : dims;
    if (dims != shipped) {
      AppWarning(u"The level in progress '" + String(savedPath) + u"' is " + Dec(dims.first) + u" x " +
                 Dec(dims.second) + u" but its level '" + String(shippedPath) + u"' is " + Dec(shipped.first) +
                 u" x " + Dec(shipped.second) + u"; it is discarded and the level starts afresh.");
      return LoadDurezezLevel(shippedPath);
    }
    if (Ref<TDurezezLevel> level = LoadDurezezLevelFromBlock(saved, savedPath)) return level;
    AppWarning(u"Starting '" + String(shippedPath) + u"' afresh in place of '" + String(savedPath) + u"'.");
  }
  return LoadDurezezLevel(shippedPath);
}

bool SaveDurezezLevel(const Ref<TDurezezLevel>& level, StringView path) {
  if (!level) return false;
  // The root block is created under the path, and SaveBlockFile gets nothing but that block. The
  // result is false for a null level and otherwise what the writing reports.
  Ref<TBlockFile> root = CreateBlock(path);
  level->Save(root);
  return SaveBlockFile(root);
}

// Builds a 15 x 15 board in code, taking the same steps in the same order as a load: current
// level, colours, tile grids, cell colours, clues and position.
Ref<TDurezezLevel> CreateTestLevel() {
  Ref<TDurezezLevel> level = New<TDurezezLevel>();
  SetCurrentDurezezLevel(level);
  level->InitColors(3);
  const int palette[3] = {1, 2, 4};
  for (int i = 0; i < 3; ++i) {
    level->ColorsIndex[i] = palette[i];
    level->Colors[i] = GetPaletteRGB(palette[i] - 1);
  }
  level->SetSettings(2, 2, 15, 15);
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 15; ++c) {
      int p = 0;
      // Only the outline of a 5 x 5 square: row 1 has five cells, row 3 just columns 1 and 5,
      // which gives that row the clues 1 and 1.
      const bool square = r >= 1 && r <= 5 && c >= 1 && c <= 5 && (r == 1 || r == 5 || c == 1 || c == 5);
      if (square) p = 1;
      if (r == 8 || (c == 12 && r < 8)) p = 2;
      if (r >= 10 && r <= 13 && c >= 2 && c <= 6) p = 4;
      // The shapes don't overlap, so each cell is coloured in one layer at most. A 4 goes to layer
      // 2 with colour index 3; cells left at 0 keep the state the tile was made with.
      if (p) level->Tile[level->GetColorArrayIndex(p)][r][c]->ColorIndex = p - 1;
    }
  level->BuildNumbers();
  level->SetPosition(0, 0);
  return level;
}
