#include "game/durezez/DurezezLogic.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/system/Mouse.h"
#include "game/durezez/DurezezCover.h"
#include "game/durezez/DurezezHost.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezNumber.h"
#include "game/durezez/DurezezTile.h"
#include "platform/Input.h"

QT_REGISTER_CLASS(TDurezezLogic, DurezezSettings) {
  c.Field("Level", &TDurezezLogic::Level);
  c.Field("Over", &TDurezezLogic::Over);
  c.Field("LastOver", &TDurezezLogic::LastOver);
  c.Field("HoldStart", &TDurezezLogic::HoldStart);
  c.Field("isHolded", &TDurezezLogic::isHolded);
  c.Field("CurrHand", &TDurezezLogic::CurrHand);
  c.Field("isHard", &TDurezezLogic::isHard);
  c.Field("isCoverAnimating", &TDurezezLogic::isCoverAnimating);
  c.Field("CountSpecialCovers", &TDurezezLogic::CountSpecialCovers);
  c.Field("DUREZEZ_EVENT_MistakeDone", &TDurezezLogic::DUREZEZ_EVENT_MistakeDone);
  c.Method("SetCurrColorByIndex", &TDurezezLogic::SetCurrColorByIndex);
  c.Method("SetCurrHand", &TDurezezLogic::SetCurrHand);
  c.Method("CatchEvent_MistakeMade", &TDurezezLogic::CatchEvent_MistakeMade);
}

TDurezezLogic::TDurezezLogic() {
  Covers_Tiles.AddLast(New<TDurezezTileCover_Hold>());
  Covers_Tiles.AddLast(New<TDurezezTileCover_Over>());
  Covers_Tiles.AddLast(New<TDurezezTileCover_OverLine>());
  Covers_Numbers.AddLast(New<TDurezezNumberCover_Done>());
  // The count this reference takes keeps the object alive once its creator's reference is made.
  SetCurrentDurezezLogic(RefTo(this));
}

TDurezezLogic::~TDurezezLogic() { Free(); }

void TDurezezLogic::Free() {
  numbersKey_ = NumbersKey();
  marksLevel_ = nullptr;
  numbered_.clear();
  hoverKey_ = HoverKey();
  hoverFound_ = nullptr;
  coversStale_ = true;
  coversCleared_ = false;
  passLevel_ = nullptr;
  passOver_ = nullptr;
  passHeldList_.clear();
  watched_.clear();
  changed_.clear();
  shown_.clear();
  Level = nullptr;
  Over = LastOver = HoldStart = nullptr;
  HoldedList.Clear();
  for (Ref<TDurezezTileCover> cover : Covers_Tiles) cover->Free();
  for (Ref<TDurezezNumberCover> cover : Covers_Numbers) cover->Free();
  Covers_Tiles.Clear();
  Covers_Numbers.Clear();
}

int TDurezezLogic::FindDir(const Ref<TDurezezTile>& start) {
  if (!start) return 0;
  const float px = static_cast<float>(Mouse::x), py = static_cast<float>(Mouse::y);
  const float x = start->x, y = start->y;
  const int s = start->Width();
  const float fs = static_cast<float>(s), half = static_cast<float>(s / 2);
  if (start->isOver(px, py)) return 0;
  if (px >= x - 2 && px <= x + fs + 4) return py <= y + half ? 2 : 4;
  if (py >= y - 2 && py <= y + fs + 4) return px <= x + half ? 1 : 3;
  const int dx = static_cast<int>(std::abs(px - x));
  const int dy = static_cast<int>(std::abs(py - y));
  if (px < x && py < y) return dy < dx ? 1 : 2;
  if (px > x && py < y) return dy < dx ? 3 : 2;
  if (px > x && py > y) return dy < dx ? 3 : 4;
  if (px < x && py > y) return dy < dx ? 1 : 4;
  return 0;
}

Ref<TList<TDurezezTile>> TDurezezLogic::FindHoldedList(const Ref<TDurezezTile>& start) {
  Ref<TList<TDurezezTile>> list = New<TList<TDurezezTile>>();
  if (!start || !Level) return list;
  list->AddLast(start);
  const int dir = FindDir(start);
  Ref<TDurezezTile> end;
  if (dir == 1 || dir == 3) end = FindTileHorizontal(start, static_cast<float>(Mouse::x));
  if (dir == 2 || dir == 4) end = FindTileVertical(start, static_cast<float>(Mouse::y));
  if (!end || end == start) return list;
  const int layer = Level->CurrColor;
  if (end->r == start->r) {
    const int step = end->c >= start->c ? 1 : -1;
    for (int c = start->c;; c += step) {
      Ref<TDurezezTile> t = Level->TileAt(layer, start->r, c);
      if (t && !list->Contains(t)) list->AddLast(t);
      if (c == end->c) break;
    }
  } else if (end->c == start->c) {
    const int step = end->r >= start->r ? 1 : -1;
    for (int r = start->r;; r += step) {
      Ref<TDurezezTile> t = Level->TileAt(layer, r, start->c);
      if (t && !list->Contains(t)) list->AddLast(t);
      if (r == end->r) break;
    }
  }
  return list;
}

Ref<TDurezezTile> TDurezezLogic::FindTileHorizontal(const Ref<TDurezezTile>& start, float px) {
  if (!start || !Level || Level->Cols <= 0) return nullptr;
  const int layer = Level->CurrColor;
  auto xOf = [&](int c) {
    Ref<TDurezezTile> t = Level->TileAt(layer, 0, c);
    return t ? t->x : 0.0f;
  };
  const int last = Level->Cols - 1;
  const float s = static_cast<float>(start->Width());
  if (px < xOf(0)) return Level->TileAt(layer, start->r, 0);
  if (px > xOf(last)) return Level->TileAt(layer, start->r, last);
  if (px > start->x) {
    for (int c = start->c; c <= last; ++c)
      if (xOf(c) + s >= px) return Level->TileAt(layer, start->r, c);
    return Level->TileAt(layer, start->r, last);
  }
  if (px < start->x) {
    for (int c = start->c; c >= 0; --c)
      if (xOf(c) <= px) return Level->TileAt(layer, start->r, c);
    return Level->TileAt(layer, start->r, 0);
  }
  return nullptr;
}

Ref<TDurezezTile> TDurezezLogic::FindTileVertical(const Ref<TDurezezTile>& start, float py) {
  if (!start || !Level || Level->Rows <= 0) return nullptr;
  const int layer = Level->CurrColor;
  auto yOf = [&](int r) {
    Ref<TDurezezTile> t = Level->TileAt(layer, r, 0);
    return t ? t->y : 0.0f;
  };
  const int last = Level->Rows - 1;
  const float s = static_cast<float>(start->Width());
  if (py < yOf(0)) return Level->TileAt(layer, 0, start->c);
  if (py > yOf(last)) return Level->TileAt(layer, last, start->c);
  if (py > start->y) {
    for (int r = start->r; r <= last; ++r)
      if (yOf(r) + s >= py) return Level->TileAt(layer, r, start->c);
    return Level->TileAt(layer, last, start->c);
  }
  if (py < start->y) {
    for (int r = start->r; r >= 0; --r)
      if (yOf(r) <= py) return Level->TileAt(layer, r, start->c);
    return Level->TileAt(layer, 0, start->c);
  }
  return nullptr;
}

void TDurezezLogic::UpdateOver() {
  if (CountSpecialCovers != 0 || !Level) return;
  const HoverKey key{Level.Get(), Level->CurrColor, Mouse::x, Mouse::y, GetCurrentTileSize(-1), TDurezezTile::Changes};
  if (!(key == hoverKey_)) {
    hoverFound_ = Level->FindHoverTile(static_cast<float>(Mouse::x), static_cast<float>(Mouse::y));
    hoverKey_ = key;
  }
  Over = hoverFound_;
  if (Over != LastOver) {
    if (Over) Over->OnMouseEnter();
    if (LastOver) LastOver->OnMouseLeave();
  } else if (Over) {
    Over->OnMouseHover();
  }
}

void TDurezezLogic::UpdateHold() {
  // Every frame asks: the numbers of the last held line are all there can be, unless a tile
  // changed or the level is another.
  if (marksLevel_ == Level && marksAtChanges_ == TDurezezTile::Changes) {
    for (const Ref<TDurezezTile>& tile : numbered_) tile->HoldNumber = 0;
    numbered_.clear();
  } else {
    ClearMarks();
  }
  if (isHolded == 1 || isHolded == 2) {
    if (platform::PeekChar() != 0) {
      // The key that cancels is used up, so it does not cancel every hold after this one too.
      platform::GetChar();
      ClearHolded();
      return;
    }
    switch (isHoldedDifferent(isHolded)) {
      case 0:
        ClearHolded();
        break;
      case -1:
        ReleaseHand(isHolded);
        break;
      default: {
        Ref<TList<TDurezezTile>> list = FindHoldedList(HoldStart);
        HoldedList = *list;
        int k = 1;
        for (Ref<TDurezezTile> tile : HoldedList) {
          tile->HoldNumber = k++;
          numbered_.push_back(tile);
        }
        break;
      }
    }
    return;
  }
  HoldedList.Clear();
  if (CountSpecialCovers != 0) return;
  // A hold needs a tile to start from, whichever button begins it.
  if (!Over) return;
  if (Mouse::Down(1)) {
    isHolded = 1;
    HoldStart = Over;
  } else if (Mouse::Down(2)) {
    isHolded = GetDurezezHost().isRightMouseAvailable() ? 2 : 1;
    HoldStart = Over;
  }
}

namespace {

// The covers every tile gets from the logic: whether each shows follows from the hovered tile,
// the held line and the tile's own state alone.
bool IsStandardCover(const TDurezezTileCover& cover) {
  const ClassInfo* kind = cover.GetClass();
  return kind == &TDurezezTileCover_Over::StaticClass() || kind == &TDurezezTileCover_OverLine::StaticClass() ||
         kind == &TDurezezTileCover_Hold::StaticClass();
}

// An action's cover (or any other kind) changes with time or with what only it knows.
bool NeedsEveryPass(TDurezezTile& tile) {
  if (tile.SpecialCoversCounter != 0) return true;
  for (Ref<TDurezezTileCover> cover : tile.Covers)
    if (!cover || !IsStandardCover(*cover)) return true;
  return false;
}

// Whether any of the tile's covers may draw.
bool ShowsCover(TDurezezTile& tile) {
  for (Ref<TDurezezTileCover> cover : tile.Covers)
    if (!cover || cover->isVisible || !IsStandardCover(*cover)) return true;
  return false;
}

bool RowOrder(const TDurezezTile* a, const TDurezezTile* b) { return a->r != b->r ? a->r < b->r : a->c < b->c; }

}  // namespace

void TDurezezLogic::TileChanged(TDurezezTile& tile) {
  if (coversStale_) return;
  // A board changed wholesale (a level built or loaded) is taken whole.
  if (changed_.size() >= 1024) {
    coversStale_ = true;
    changed_.clear();
    return;
  }
  changed_.push_back(RefTo(&tile));
}

bool TDurezezLogic::CoverPassNeedsAll() const {
  // The covers ask the current logic for the hovered tile and the held line.
  return coversStale_ || passLevel_ != Level || passLayer_ != Level->CurrColor ||
         GetCurrentDurezezLogic().Get() != this;
}

void TDurezezLogic::UpdateCoversOf(std::vector<TDurezezTile*>& tiles) {
  // In the order a pass over the whole layer takes them.
  std::sort(tiles.begin(), tiles.end(), RowOrder);
  std::vector<Ref<TDurezezTile>> watched;
  for (TDurezezTile* tile : tiles) {
    tile->Update();
    if (tile->isACoverAnimating()) isCoverAnimating = 1;
    CountSpecialCovers += tile->SpecialCoversCounter;
    if (NeedsEveryPass(*tile)) watched.push_back(RefTo(tile));
  }
  watched_ = std::move(watched);
  // The tiles not updated show what they showed; the others as their covers now say.
  std::vector<Ref<TDurezezTile>> shown;
  for (const Ref<TDurezezTile>& tile : shown_)
    if (tile->CoverPass != passCount_) shown.push_back(tile);
  for (TDurezezTile* tile : tiles)
    if (ShowsCover(*tile)) shown.push_back(RefTo(tile));
  std::sort(shown.begin(), shown.end(),
            [](const Ref<TDurezezTile>& a, const Ref<TDurezezTile>& b) { return RowOrder(a.Get(), b.Get()); });
  shown_ = std::move(shown);
}

bool TDurezezLogic::TilesShowingCovers(const TDurezezLevel& level, std::vector<TDurezezTile*>& out) {
  out.clear();
  if (!Level || Level.Get() != &level || CoverPassNeedsAll()) return false;
  const int layer = level.CurrColor;
  for (const Ref<TDurezezTile>& tile : shown_) out.push_back(tile.Get());
  // A tile changed since the pass may have been given a cover (an action's) that draws at once.
  bool more = false;
  for (const Ref<TDurezezTile>& tile : changed_)
    if (tile && level.TileAt(layer, tile->r, tile->c) == tile) {
      out.push_back(tile.Get());
      more = true;
    }
  if (more) {
    std::sort(out.begin(), out.end(), RowOrder);
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
  return true;
}

void TDurezezLogic::KeepCoverPassState() {
  passLevel_ = Level;
  passLayer_ = Level->CurrColor;
  passOver_ = Over;
  passHeld_ = !HoldedList.IsEmpty();
  passHeldList_.clear();
  for (Ref<TDurezezTile> tile : HoldedList) passHeldList_.push_back(tile);
  changed_.clear();
  // Covers updated while another logic was current show that one's hovered tile and held line:
  // once this one is current again, its pass takes every tile.
  coversStale_ = GetCurrentDurezezLogic().Get() != this;
}

void TDurezezLogic::UpdateTiles() {
  isCoverAnimating = 0;
  const int previous = CountSpecialCovers;
  CountSpecialCovers = 0;
  if (!Level || Level->CurrColor < 0 || Level->CurrColor >= Level->LayerCount()) return;
  const int layer = Level->CurrColor;
  const int64_t pass = ++passCount_;
  std::vector<TDurezezTile*> tiles;
  auto take = [&](TDurezezTile* tile) {
    if (!tile || tile->CoverPass == pass) return;
    tile->CoverPass = pass;
    tiles.push_back(tile);
  };
  if (CoverPassNeedsAll()) {
    shown_.clear();
    for (auto& row : Level->Tile[layer])
      for (auto& tile : row) take(tile.Get());
  } else {
    // Only tiles of the selected layer are updated, as a whole pass would.
    auto ofLayer = [&](TDurezezTile* tile) { return tile && Level->TileAt(layer, tile->r, tile->c).Get() == tile; };
    for (const Ref<TDurezezTile>& tile : watched_) take(tile.Get());
    for (const Ref<TDurezezTile>& tile : changed_)
      if (ofLayer(tile.Get())) take(tile.Get());
    // The hover and the row and column covers of the tiles about the hovered tile, then and now.
    if (passOver_ != Over || passHeld_ != !HoldedList.IsEmpty())
      for (TDurezezTile* over : {passOver_.Get(), Over.Get()}) {
        if (!ofLayer(over)) continue;
        for (int c = 0; c < Level->Cols; ++c) take(Level->TileAt(layer, over->r, c).Get());
        for (int r = 0; r < Level->Rows; ++r) take(Level->TileAt(layer, r, over->c).Get());
      }
    // The held line then and now.
    for (const Ref<TDurezezTile>& tile : passHeldList_)
      if (ofLayer(tile.Get())) take(tile.Get());
    for (Ref<TDurezezTile> tile : HoldedList)
      if (ofLayer(tile.Get())) take(tile.Get());
  }
  if (!tiles.empty()) coversCleared_ = false;
  UpdateCoversOf(tiles);
  KeepCoverPassState();
  if (previous != 0 && CountSpecialCovers == 0) {
    Mouse::Clear();
    OnSpecialTileCoversFinished();
  }
}

void TDurezezLogic::UpdateNumbers() {
  if (!Level) return;
  for (int i = 0; i < static_cast<int>(Level->LeftNumbers.size()); ++i) {
    for (auto& line : Level->LeftNumbers[i])
      if (line) line->Update();
    for (auto& line : Level->TopNumbers[i])
      if (line) line->Update();
  }
}

void TDurezezLogic::Update() {
  LastOver = Over;
  Over = nullptr;
  if (!Level) isHolded = 0;
  // The lines follow their tiles (and the mode): while no tile changed they stay as they are.
  const NumbersKey numbers{Level.Get(), TDurezezTile::Changes, IsHardMode()};
  if (!(numbers == numbersKey_)) {
    UpdateNumbers();
    // A line done clears its tiles: the next frame looks again.
    numbersKey_ = numbers;
  }
  UpdateOver();
  UpdateHold();
  UpdateTiles();
}

void TDurezezLogic::SetLevel(const Ref<TDurezezLevel>& level) {
  SetCurrentDurezezLevel(level);
  SetupData();
  Level = level;
  coversStale_ = true;
  coversCleared_ = false;
  if (!level) return;
  level->Prepare();
  level->InitInstances(*this);
  level->InitNumbersPointers();
}

void TDurezezLogic::SetCurrColorByIndex(int layer) {
  if (!Level) return;
  const bool another = Level->CurrColor != layer;
  Level->CurrColor = layer;
  if (!another || layer < 0 || layer >= Level->LayerCount()) return;
  // A layer chosen after this frame's pass (the colour panel updates after the board) would be
  // drawn with its covers as they were when it was last shown: they are brought to the hovered
  // place and the held line now, and the tile hovered is this layer's at the same place.
  if (Over) Over = Level->TileAt(layer, Over->r, Over->c);
  UpdateTiles();
}

void TDurezezLogic::SetCurrHand(int tool) { CurrHand = tool; }

int TDurezezLogic::isHoldedDifferent(int kind) {
  const bool b1 = Mouse::Down(1) != 0, b2 = Mouse::Down(2) != 0;
  if (GetDurezezHost().isRightMouseAvailable()) {
    if (kind == 1) return b1 ? (b2 ? 0 : 1) : -1;
    if (kind == 2) return b2 ? (b1 ? 0 : 1) : -1;
    return 0;
  }
  if (kind == 1 || kind == 2) return b1 || b2 ? 1 : -1;
  return 0;
}

int TDurezezLogic::isTileHolded(const Ref<TDurezezTile>& tile) { return tile && HoldedList.Contains(tile) ? 1 : 0; }

int TDurezezLogic::isTileColoredUncovered(int row, int col) {
  if (!Level) return 0;
  for (int i = 0; i < Level->LayerCount(); ++i) {
    Ref<TDurezezTile> t = Level->TileAt(i, row, col);
    if (t && t->isColor() && t->isDone()) return 1;
  }
  return 0;
}

int TDurezezLogic::isTileColored(int row, int col) { return Level ? Level->isTileColored(row, col) : -1; }

int TDurezezLogic::GetHoldType() {
  if (CurrHand != 1 && CurrHand != 2) return 0;
  if (isHolded == 1) return CurrHand;
  if (isHolded == 2) return CurrHand == 1 ? 2 : 1;
  return 0;
}

Ref<TList<TDurezezTile>> TDurezezLogic::GetAllUncoveredTiles() {
  Ref<TList<TDurezezTile>> list = New<TList<TDurezezTile>>();
  if (!Level) return list;
  for (int i = 0; i < Level->LayerCount(); ++i) {
    const Ref<TList<TDurezezTile>> layer = GetAllUncoveredTilesForColor(i);
    for (Ref<TDurezezTile> t : *layer) list->AddLast(t);
  }
  return list;
}

Ref<TList<TDurezezTile>> TDurezezLogic::GetAllUncoveredTilesForColor(int layer) {
  Ref<TList<TDurezezTile>> list = New<TList<TDurezezTile>>();
  if (!Level || layer < 0 || layer >= Level->LayerCount()) return list;
  for (auto& row : Level->Tile[layer])
    for (auto& tile : row)
      if (tile->isColor() && !tile->isDone()) list->AddLast(tile);
  return list;
}

int TDurezezLogic::GetTileHoldedNumber(const Ref<TDurezezTile>& tile) {
  int k = 1;
  for (Ref<TDurezezTile> t : HoldedList) {
    if (t == tile) return k;
    ++k;
  }
  return 1;
}

int TDurezezLogic::GetCurrColor() {
  if (!Level || Level->CurrColor < 0 || Level->CurrColor >= static_cast<int>(Level->Colors.size()) ||
      !Level->Colors[Level->CurrColor])
    return -1;
  return Level->Colors[Level->CurrColor]->Index;
}

void TDurezezLogic::Durezez_Show() {
  int k = 0;
  for (Ref<TDurezezTile> tile : HoldedList) tile->Show(k++);
}

void TDurezezLogic::Durezez_Brake() {
  int k = 0;
  bool failed = false;
  for (Ref<TDurezezTile> tile : HoldedList)
    if (tile->Brake(k++) == 0) failed = true;
  if (failed) GetDurezezHost().SetCounter(1);
}

void TDurezezLogic::ReleaseHand(int kind) {
  const bool inCorner = Level && Mouse::x < Level->GetFirstTileX() && Mouse::y < Level->GetFirstTileY();
  if (!inCorner) {
    const int tool = kind == 1 ? CurrHand : (CurrHand == 1 ? 2 : (CurrHand == 2 ? 1 : 0));
    if (tool == 1) Durezez_Show();
    if (tool == 2) Durezez_Brake();
  }
  ClearHolded();
}

void TDurezezLogic::ClearHolded() {
  isHolded = 0;
  HoldedList.Clear();
  Mouse::Clear();
}

void TDurezezLogic::ClearMarks() {
  if (!Level) return;
  for (auto& layer : Level->Tile)
    for (auto& row : layer)
      for (auto& tile : row) {
        // A mark is drawn with the tile: its drawing is made anew.
        if (tile->isMarked) {
          tile->isMarked = 0;
          ++TDurezezTile::Changes;
        }
        if (tile->HoldNumber) tile->HoldNumber = 0;
      }
  numbered_.clear();
  marksLevel_ = Level;
  marksAtChanges_ = TDurezezTile::Changes;
}

void TDurezezLogic::Clear() {
  ClearHolded();
  Over = LastOver = nullptr;
}

void TDurezezLogic::ClearTilesCovers() {
  if (!Level) return;
  // The build-up asks every frame: covers hidden stay so until a cover pass or a cover is given.
  if (coversCleared_ && clearedAtCoversGiven_ == TDurezezTile::CoversGiven && passLevel_ == Level) return;
  for (auto& layer : Level->Tile)
    for (auto& row : layer)
      for (auto& tile : row) tile->ClearCovers();
  coversStale_ = true;
  shown_.clear();
  coversCleared_ = true;
  clearedAtCoversGiven_ = TDurezezTile::CoversGiven;
  passLevel_ = Level;
}

void TDurezezLogic::UncoverTilesAtPosition(int row, int col) {
  if (!Level) return;
  for (int i = 0; i < Level->LayerCount(); ++i)
    if (Ref<TDurezezTile> t = Level->TileAt(i, row, col)) t->ClearProperly();
}

int TDurezezLogic::CatchEvent_MistakeMade() {
  if (!DUREZEZ_EVENT_MistakeDone) return 0;
  DUREZEZ_EVENT_MistakeDone = 0;
  return 1;
}

void RegisterDurezezClasses() {
  DurezezSettings::StaticClass();
  TDurezezLogic::StaticClass();
  TDurezezLevel::StaticClass();
  TDurezezTile::StaticClass();
  TDurezezNumber::StaticClass();
  TDurezezNumberLine::StaticClass();
  TDurezezCover::StaticClass();
  TDurezezTileCover::StaticClass();
  TDurezezNumberCover::StaticClass();
  TDurezezTileCover_Over::StaticClass();
  TDurezezTileCover_OverLine::StaticClass();
  TDurezezTileCover_Hold::StaticClass();
  TDurezezNumberCover_Done::StaticClass();
  TDurezezTileCover_Action::StaticClass();
  TDurezezTileCover_Show_OK::StaticClass();
  TDurezezTileCover_Show_X::StaticClass();
  TDurezezTileCover_Brake_OK::StaticClass();
  TDurezezTileCover_Brake_X::StaticClass();
  TDurezezColor::StaticClass();
}
