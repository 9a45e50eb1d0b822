/*
 * Draws the board in two objects, one for the cells with their covers and pointer icons, one for
 * the clue lines. Both record their drawing and replay it while a key of everything it depends on
 * stays equal; TDurezezTile::Changes, the shared count of tile changes, is part of each key.
 * Anything new that alters the picture therefore has to enter a key or raise that count, or an old
 * drawing stays on screen. OnUpdate moves the fades towards their targets, and OnDraw does nothing
 * until SetLevel has given a level.
 */
#include "game/maingame/BoardDisplayers.h"

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "game/durezez/DurezezCover.h"
#include "game/durezez/DurezezHost.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezNumber.h"
#include "game/durezez/DurezezTile.h"
#include "game/maingame/Captions.h"
#include "game/maingame/TileFantoms.h"
#include "platform/Draw.h"

QT_REGISTER_CLASS(TDisplayer_Tiles, TGameObject) {
  c.Field("dEmptyAlpha", &TDisplayer_Tiles::dEmptyAlpha);
  c.Field("EmptyAlpha", &TDisplayer_Tiles::EmptyAlpha);
  c.Field("NoImage", &TDisplayer_Tiles::NoImage);
  c.Field("Level", &TDisplayer_Tiles::Level);
  c.Method("HideEmpty", &TDisplayer_Tiles::HideEmpty);
  c.Method("isHidden", &TDisplayer_Tiles::isHidden);
}

QT_REGISTER_CLASS(TDisplayer_Numbers, TGameObject) {
  c.Field("dAlpha", &TDisplayer_Numbers::dAlpha);
  c.Field("Level", &TDisplayer_Numbers::Level);
  c.Method("HideNumbers", &TDisplayer_Numbers::HideNumbers);
  c.Method("isHidden", &TDisplayer_Numbers::isHidden);
}

namespace {

// Both fades move 0.05 a frame at 60 frames per second.
constexpr float kFadeStep = 0.05f;
// The refusal sign's corner, up and left of the board's.
constexpr float kNoImageOffset = 68.0f;

// Lands exactly on the target instead of stepping past it: 0.03 going to 0 by 0.05 returns 0, not
// -0.02. Both isHidden methods compare with exactly 0 and depend on this.
float Approach(float value, float target, float step) {
  if (value < target) return value + step < target ? value + step : target;
  if (value > target) return value - step > target ? value - step : target;
  return value;
}

// The selected layer of a level, or -1 when it names none.
int SelectedLayer(const TDurezezLevel& level) {
  return level.CurrColor >= 0 && level.CurrColor < level.LayerCount() ? level.CurrColor : -1;
}

// Draw settings persist between calls, so icons drawn after the tiles would otherwise take over
// their colour, scale or alpha.
void DrawPlain() {
  platform::SetColor(255, 255, 255);
  platform::SetRotation(0);
  platform::SetScale(1, 1);
  platform::SetAlpha(1);
  platform::SetBlend(3);
}

}  // namespace

// ---- Tiles

void TDisplayer_Tiles::OnSetup() {
  NoImage = LoadAppImage(BaseDir + u"MainGame/Panel/no.png");
  // One picture per tile size, so DrawMouseIcon can index by the level's CurrTileSize. The array
  // is static and shared by all displayers of this class.
  for (int k = 0; k < kDurezezTileSizes; ++k) {
    const String size = platform::IntToString(k) + u".png";
    CursorIcons[0][static_cast<size_t>(k)] = LoadAppImage(BaseDir + u"MainGame/GameElements/ColorDot-" + size);
    CursorIcons[1][static_cast<size_t>(k)] = LoadAppImage(BaseDir + u"MainGame/GameElements/Hammer-" + size);
  }
}

// Value and target both start at 1, so the cells are fully visible at once. TileOverlayAlpha is
// set here too, because OnUpdate passes the value on only at the next update.
void TDisplayer_Tiles::OnPrepare() {
  TileOverlayAlpha = 1.0f;
  dEmptyAlpha = 1.0f;
  EmptyAlpha = 1.0f;
}

void TDisplayer_Tiles::OnUpdate() {
  EmptyAlpha = Approach(EmptyAlpha, dEmptyAlpha, kFadeStep * FrameFactor());
  TileOverlayAlpha = EmptyAlpha;
}

void TDisplayer_Tiles::SetLevel(const Ref<TDurezezLevel>& level) { Level = level; }

void TDisplayer_Tiles::HideEmpty() { dEmptyAlpha = 0.0f; }

int TDisplayer_Tiles::isHidden() { return EmptyAlpha == 0.0f ? 1 : 0; }

// Reads Level without a test, as do DrawTiles, DrawCovers and DrawMouseIcon; OnDraw makes the test
// for them. With layer 2 selected, a cell for which isTileColored answers 0 is drawn from layer 0.
void TDisplayer_Tiles::DrawTile(int row, int col) {
  // A revealed cell shows its own colour whichever layer is selected.
  const int colored = Level->isTileColored(row, col);
  const Ref<TDurezezTile> tile = Level->TileAt(colored >= 0 ? colored : Level->CurrColor, row, col);
  if (tile) tile->Draw();
}

void TDisplayer_Tiles::DrawTiles() {
  // The cells change only when a tile does (its own operations count every change), the layer or
  // the fade moves, or the board is another.
  const CellsKey key{Level.Get(),  GetCurrentDurezezLogic().Get(), &GetDurezezHost(),
                     Level->CurrColor, Level->Rows, Level->Cols, Level->CurrTileSize,
                     GetDurezezHost().TileOverlayAlpha(), TDurezezTile::Changes};
  // An equal key is not enough, as Replay can also fail, and then the cells are drawn anew. A
  // default key holds a null level and changes = -1, so it matches no board.
  if (key == keptKey_ && keptCells_.Replay()) return;
  const bool keeping = keptCells_.Keep();
  for (int r = 0; r < Level->Rows; ++r)
    for (int c = 0; c < Level->Cols; ++c) DrawTile(r, c);
  if (!keeping) return;
  keptCells_.EndKeep();
  // The drawing itself changes nothing of what it follows.
  keptKey_ = key.changes == TDurezezTile::Changes ? key : CellsKey();
}

void TDisplayer_Tiles::DrawCovers() {
  const int layer = SelectedLayer(*Level);
  if (layer < 0) return;
  // Most tiles show no cover; without the tutorial's highlights only the others draw anything.
  const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic();
  // The tests run from left to right, so the logic is asked for its list only when it exists and
  // no tutorial tiles are lit. If it answers false, the full pass over the layer below does the
  // work.
  if (logic && !GetDurezezHost().LightsTutorialTiles() && logic->TilesShowingCovers(*Level, coverTiles_)) {
    for (TDurezezTile* tile : coverTiles_) tile->DrawCovers();
    return;
  }
  for (auto& row : Level->Tile[static_cast<size_t>(layer)])
    for (auto& tile : row)
      if (tile) tile->DrawCovers();
}

// Tests Level itself because OnDraw does not call it.
void TDisplayer_Tiles::DrawDebug() {
  if (!Level) return;
  const int layer = SelectedLayer(*Level);
  if (layer < 0) return;
  for (auto* lines : {&Level->LeftNumbers, &Level->TopNumbers}) {
    if (layer >= static_cast<int>(lines->size())) continue;
    for (auto& line : (*lines)[static_cast<size_t>(layer)])
      if (line) line->DrawDebug();
  }
}

void TDisplayer_Tiles::DrawMouseIcon() {
  DrawPlain();
  const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic();
  // No tool icon while a hold is in progress or when no tile is under the pointer.
  if (!logic || logic->isHolded || !logic->Over) return;
  const int size = Level->CurrTileSize;
  // The size is an index into CursorIcons, so a value outside the loaded sizes must stop here.
  if (size < 0 || size >= kDurezezTileSizes) return;
  const Ref<TDurezezTile>& over = logic->Over;
  // Hand 1 shows the dot in the layer's colour, hand 2 the hammer in its own colours, and other
  // values show nothing. White is restored after the dot so that the tint does not spread.
  if (logic->CurrHand == 1) {
    Level->SetColorToCurrent();
    DrawAppImage(CursorIcons[0][static_cast<size_t>(size)], over->x, over->y);
    platform::SetColor(255, 255, 255);
  } else if (logic->CurrHand == 2) {
    DrawAppImage(CursorIcons[1][static_cast<size_t>(size)], over->x, over->y);
  }
}

void TDisplayer_Tiles::OnDraw() {
  if (!Level) return;
  // Later calls lie on top: cells, then covers, then the refusal sign, then the tool icon.
  DrawTiles();
  DrawCovers();
  // Releasing a hold over the clue corner applies nothing: say so while it is held there.
  const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic();
  // Both coordinates must lie before the first tile. With that tile at (200, 150), a pointer at
  // (180, 100) is in the corner, while (300, 100) is above the columns and is not.
  if (logic && logic->isHolded && Mouse::x < Level->GetFirstTileX() && Mouse::y < Level->GetFirstTileY()) {
    DrawPlain();
    DrawAppImage(NoImage, Level->CurrX - kNoImageOffset, Level->CurrY - kNoImageOffset);
  }
  DrawMouseIcon();
}

// ---- Numbers

void TDisplayer_Numbers::OnPrepare() {
  // The clues start hidden and stay so until dAlpha is given a higher value; OnUpdate then fades
  // them towards it.
  dAlpha = 0.0f;
  if (RGB) RGB->a = 0.0f;
}

void TDisplayer_Numbers::OnUpdate() {
  if (RGB) RGB->a = Approach(RGB->a, dAlpha, kFadeStep * FrameFactor());
}

void TDisplayer_Numbers::SetLevel(const Ref<TDurezezLevel>& level) { Level = level; }

void TDisplayer_Numbers::HideNumbers() { dAlpha = 0.0f; }

// Without a colour object the answer is 0, as if the clues were still showing.
int TDisplayer_Numbers::isHidden() { return RGB && RGB->a == 0.0f ? 1 : 0; }

void TDisplayer_Numbers::AdvanceLines(int layer) {
  shown_.clear();
  settled_ = true;
  for (auto* lines : {&Level->TopNumbers, &Level->LeftNumbers}) {
    if (layer >= static_cast<int>(lines->size())) continue;
    for (const Ref<TDurezezNumberLine>& line : (*lines)[static_cast<size_t>(layer)]) {
      if (!line) continue;
      // The line's own entry comes before those of its numbers, so the snapshot also records which
      // line they belong to.
      shown_.push_back(Shown{line.Get()});
      for (Ref<TDurezezNumber> number : line->Numbers) {
        // Moved before the snapshot is taken, so that shown_ holds the values about to be painted.
        number->Advance();
        // A single number still fading keeps settled_ false, which makes OnDraw call this again
        // next frame.
        if (number->Alpha != number->dAlpha) settled_ = false;
        int covers = 0, k = 0;
        // Packs cover visibility into the low 16 bits and the size above them: covers 0 and 2
        // visible with CurrSize 3 give 5 | 3 << 16 = 196613. The mask keeps the cover bits out of
        // the size.
        for (Ref<TDurezezNumberCover> cover : number->Covers) covers |= (cover->isVisible ? 1 : 0) << (k++ & 15);
        shown_.push_back(Shown{number.Get(), number->Image.Get(), number->Color.Get(), number->Alpha, number->Scale,
                               number->Rotation, number->x, number->y, covers | number->CurrSize << 16});
      }
    }
  }
}

void TDisplayer_Numbers::OnDraw() {
  if (!Level) return;
  const int layer = SelectedLayer(*Level);
  if (layer < 0) return;
  const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic();
  const Ref<TDurezezTile> over = logic ? logic->Over : nullptr;
  hovers_.clear();
  auto hoverLines = [&](std::vector<std::vector<Ref<TDurezezNumberLine>>>& lines, bool columns, bool draw) {
    if (layer >= static_cast<int>(lines.size())) return;
    auto& layerLines = lines[static_cast<size_t>(layer)];
    for (size_t i = 0; i < layerLines.size(); ++i) {
      const Ref<TDurezezNumberLine>& line = layerLines[i];
      if (!line) continue;
      line->isHover = over && (columns ? over->c : over->r) == static_cast<int>(i) ? 1 : 0;
      hovers_.push_back(line->isHover);
      if (draw) line->Draw();
    }
  };
  // Numbers are given a copy of each of the logic's covers: the done cross draws as it was last
  // updated, so the clues' fades and covers can move first, as drawing them would move them,
  // and then show whether anything is drawn otherwise than last frame.
  bool plain = logic != nullptr;
  // One cover of another class, or a null one, turns the kept drawing off for the whole board.
  if (logic)
    for (Ref<TDurezezNumberCover> cover : logic->Covers_Numbers)
      if (!cover || cover->GetClass() != &TDurezezNumberCover_Done::StaticClass()) plain = false;
  if (!plain) {
    // The recording is dropped and settled_ cleared, so a later return to the kept path moves and
    // draws the clues afresh.
    keptClues_.Drop();
    settled_ = false;
    hoverLines(Level->TopNumbers, true, true);
    hoverLines(Level->LeftNumbers, false, true);
    return;
  }
  hoverLines(Level->TopNumbers, true, false);
  hoverLines(Level->LeftNumbers, false, false);
  // The clues' covers and fades follow the tiles, the mode and the settings alone.
  const AdvanceKey moving{Level.Get(),       logic.Get(),      layer, IsHardMode(), IsEasyMode(), IsZeroModeSensitive(),
                          GetNumberAlphaWhenDone(), GetNumberAlphaWhenAllDone(), TDurezezTile::Changes};
  // When the step is skipped, shown_ still holds the snapshot of the last move, and the comparison
  // below uses it.
  if (!(settled_ && moving == advanced_)) {
    AdvanceLines(layer);
    advanced_ = moving;
  }
  DurezezHost& host = GetDurezezHost();
  const CluesKey key{Level.Get(),
                     logic.Get(),
                     &host,
                     {TDurezezNumberLine::LineBackImages[0].Get(), TDurezezNumberLine::LineBackImages[1].Get()},
                     {host.BackTopScaleY(), host.BackLeftScaleX()},
                     layer,
                     GetCurrentTileSize(-1),
                     TDurezezTile::Changes};
  if (key == keptCluesKey_ && hovers_ == keptHovers_ && shown_ == keptShown_ && keptClues_.Replay()) return;
  const bool keeping = keptClues_.Keep();
  for (auto* lines : {&Level->TopNumbers, &Level->LeftNumbers}) {
    if (layer >= static_cast<int>(lines->size())) continue;
    for (const Ref<TDurezezNumberLine>& line : (*lines)[static_cast<size_t>(layer)]) {
      if (!line) continue;
      // The band goes first so that the numbers lie on it. Numbers are only painted here, as
      // AdvanceLines does their moving.
      line->DrawBack();
      for (Ref<TDurezezNumber> number : line->Numbers) number->Paint();
    }
  }
  if (!keeping) return;
  keptClues_.EndKeep();
  keptCluesKey_ = key;
  keptHovers_ = hovers_;
  // Copied rather than swapped: a settled frame skips AdvanceLines and needs shown_ intact. The
  // three kept values are stored only after EndKeep, so they describe a finished recording.
  keptShown_ = shown_;
}

// The returned classes are not used; the calls themselves matter, so a new display class that
// screen files name needs its line here.
void RegisterBoardDisplayClasses() {
  TDisplayer_Tiles::StaticClass();
  TDisplayer_Numbers::StaticClass();
  TCaption::StaticClass();
  TCashCaption::StaticClass();
  TCaptionsDisplayer::StaticClass();
  TTileFantom::StaticClass();
  TTileFantom_LoseBlow::StaticClass();
  TTilesFantomsObject::StaticClass();
  TBackCover::StaticClass();
}
