/*
 * Keeps the state of one board cell, draws it, and settles what happens when it is filled in
 * (Show) or crossed out (Brake). Both mark the cell uncovered, then compare the action with
 * ColorIndex and pass the result on to covers, other layers, the level, the host and the
 * statistics. Prepare fetches the pictures that Draw later chooses between, and it also empties
 * the cover list, so covers have to be added after it. Covers are updated through Update but drawn
 * by DrawCovers, separately from Draw. Changed counts an alteration and reports it to the current
 * logic.
 */
#include "game/durezez/DurezezTile.h"

#include "engine/core/system/AppTime.h"
#include "engine/core/utils/TextUtils.h"
#include "game/durezez/DurezezCover.h"
#include "game/durezez/DurezezHost.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezSettings.h"
#include "platform/Draw.h"
#include "platform/Random.h"

QT_REGISTER_CLASS(TDurezezTile, Object) {
  c.Field("ColorIndex", &TDurezezTile::ColorIndex);
  c.Field("isDot", &TDurezezTile::isDot);
  c.Field("ImageDot", &TDurezezTile::ImageDot);
  c.Field("ImageTile", &TDurezezTile::ImageTile);
  c.Field("ImageX", &TDurezezTile::ImageX);
  c.Field("ImageEmpty", &TDurezezTile::ImageEmpty);
  c.Field("x", &TDurezezTile::x);
  c.Field("y", &TDurezezTile::y);
  c.Field("r", &TDurezezTile::r);
  c.Field("c", &TDurezezTile::c);
  c.Field("Size", &TDurezezTile::Size);
  c.Field("isEnabled", &TDurezezTile::isEnabled);
  c.Field("isUncovered", &TDurezezTile::isUncovered);
  c.Field("isX", &TDurezezTile::isX);
  c.Field("isMarked", &TDurezezTile::isMarked);
  c.Field("HoldNumber", &TDurezezTile::HoldNumber);
  c.Field("Covers", &TDurezezTile::Covers, "TList");
  c.Field("SpecialCoversCounter", &TDurezezTile::SpecialCoversCounter);
  c.Method("Show", &TDurezezTile::Show);
  c.Method("Brake", &TDurezezTile::Brake);
}

namespace {

// Slots in the profile's statistics; a different number would add to another slot's total.
const int kStatTilesUncovered = 3;
const int kStatTilesDoted = 4;
const int kStatMistakesDone = 5;

// One mistake is recorded in three places: a flag on the logic, the level's count and the host.
// The host hears of it even when there is no logic or level.
void MistakeMade() {
  if (const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic()) logic->DUREZEZ_EVENT_MistakeDone = 1;
  if (const Ref<TDurezezLevel>& level = GetCurrentDurezezLevel()) level->AddMistake();
  GetDurezezHost().OnMistakeDone();
}

}  // namespace

TDurezezTile::TDurezezTile() = default;
TDurezezTile::~TDurezezTile() = default;

// The count goes up before the logic is told, so the logic already sees the new value.
void TDurezezTile::Changed() {
  ++Changes;
  if (const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic()) logic->TileChanged(*this);
}

// The order is shared with Load: colour 2, uncovered, no cross and no dot gives "2|1|0|0".
// Position, marking and covers are not saved.
String TDurezezTile::Save() {
  using platform::IntToString;
  return IntToString(ColorIndex) + u"|" + IntToString(isUncovered) + u"|" + IntToString(isX) + u"|" + IntToString(isDot);
}

// Short text sets only the leading fields: "3|1" changes the colour and the uncovered state and
// leaves isX and isDot as they were. Pieces after the fourth are ignored. The pictures are not
// fetched again, although ImageTile depends on the colour, so Prepare belongs after this.
void TDurezezTile::Load(StringView text) {
  const std::vector<String> pieces = SplitOnChar(text, u"|");
  int* fields[4] = {&ColorIndex, &isUncovered, &isX, &isDot};
  for (size_t i = 0; i < pieces.size() && i < 4; ++i) *fields[i] = platform::ToInt(pieces[i]);
  Changed();
}

void TDurezezTile::Free() {
  ImageDot = ImageTile = ImageX = ImageEmpty = nullptr;
  for (Ref<TDurezezTileCover> cover : Covers) cover->Free();
  Covers.Clear();
  Changed();
}

// A prototype supplies only its class: each tile gets fresh covers of its own, and no values are
// copied from the prototype. Covers from before are freed first. CoversGiven rises once per call,
// however many covers are made.
void TDurezezTile::InitCovers(const TList<TDurezezTileCover>& prototypes) {
  for (Ref<TDurezezTileCover> cover : Covers) cover->Free();
  Covers.Clear();
  for (Ref<TDurezezTileCover> proto : prototypes) {
    Ref<TDurezezTileCover> cover = Cast<TDurezezTileCover>(proto->GetClass()->New());
    if (!cover) continue;
    Covers.AddLast(cover);
    // The tile is attached first so that Check already has it to work with.
    cover->SetTile(RefTo(this));
    cover->Check();
  }
  ++CoversGiven;
  Changed();
}

void TDurezezTile::AddCover(const Ref<TDurezezTileCover>& cover) {
  Covers.AddLast(cover);
  ++CoversGiven;
  Changed();
}

// Adds to SpecialCoversCounter without resetting it; Update does the reset, so two direct calls
// with two special covers would leave 4. A cover is counted before its own update, so one that
// ends in this pass still counts.
void TDurezezTile::UpdateCovers() {
  for (Ref<TDurezezTileCover> cover : Covers) {
    SpecialCoversCounter += cover->isSpecialTileCover();
    cover->Update();
  }
}

void TDurezezTile::Update() {
  // A disabled tile's covers stand still, and the counter keeps its last value.
  if (!isEnabled) return;
  SpecialCoversCounter = 0;
  UpdateCovers();
}

void TDurezezTile::DrawCovers() {
  // Drawn first so that it lies beneath the covers.
  GetDurezezHost().DrawTutorialTileLighter(*this);
  // The held line's covers go over the others; most tiles have none, and then one pass does.
  bool held = false;
  for (Ref<TDurezezTileCover> cover : Covers) {
    if (cover->isHoldCover())
      held = true;
    else
      cover->Draw();
  }
  if (!held) return;
  for (Ref<TDurezezTileCover> cover : Covers)
    if (cover->isHoldCover()) cover->Draw();
}

void TDurezezTile::DrawTile() {
  SetMyColor();
  DrawAppImage(ImageTile, x, y);
  // The palette colour tints whatever is drawn next, so white is put back for the pictures that
  // follow.
  platform::SetColor(255, 255, 255);
}

void TDurezezTile::DrawDot() {
  const float alpha = platform::GetAlpha();
  // Multiplies into the alpha already in force, so a fading board fades its dots too: 0.8 with an
  // overlay of 0.5 draws at 0.4.
  platform::SetAlpha(alpha * GetDurezezHost().TileOverlayAlpha());
  DrawAppImage(ImageDot, x, y);
  platform::SetAlpha(alpha);
}

void TDurezezTile::DrawEmpty() {
  const float alpha = platform::GetAlpha();
  platform::SetAlpha(alpha * GetDurezezHost().TileOverlayAlpha());
  DrawAppImage(ImageEmpty, x, y);
  platform::SetAlpha(alpha);
}

namespace {
// The smaller cross centred in the cell, at half the given alpha.
void DrawSmallCross(const TDurezezTile& tile, float alphaFactor, int size) {
  const float alpha = platform::GetAlpha();
  float sx = 1, sy = 1;
  platform::GetScale(sx, sy);
  platform::SetAlpha(alpha * alphaFactor * 0.5f);
  platform::SetScale(sx * 0.75f, sy * 0.75f);
  // At 75% scale a quarter of the width is left over, half of it on each side: a tile of 40 holds
  // a cross of 30, moved in by 5.
  const float offset = 0.25f * static_cast<float>(size) * 0.5f;
  DrawAppImage(tile.ImageX, tile.x + offset, tile.y + offset);
  platform::SetAlpha(alpha);
  platform::SetScale(sx, sy);
}
}  // namespace

void TDurezezTile::DrawX() { DrawSmallCross(*this, GetDurezezHost().TileOverlayAlpha(), Width()); }

// The same choice of picture as DrawMyImages, but without the host's overlay alpha; the cross is
// still drawn at half alpha.
void TDurezezTile::DrawMyImages2() {
  if (!isDone()) {
    DrawAppImage(ImageEmpty, x, y);
    return;
  }
  if (isColor())
    DrawTile();
  else
    DrawAppImage(ImageDot, x, y);
  if (isX) DrawSmallCross(*this, 1.0f, Width());
}

void TDurezezTile::DrawMyImages() {
  // An uncovered cell shows its true content even after a mistake, and the cross on top tells that
  // it was one. Until then only the empty picture is drawn, which keeps the answer hidden.
  if (isDone()) {
    if (isColor())
      DrawTile();
    else
      DrawDot();
    if (isX) DrawX();
  } else {
    DrawEmpty();
  }
}

void TDurezezTile::Draw() {
  if (!isEnabled) return;
  DrawMyImages();
  if (isMarked) {
    // Alpha and blend are saved and put back, while the colour simply returns to white. The 0.5
    // replaces the current alpha instead of multiplying into it.
    const float alpha = platform::GetAlpha();
    const int blend = platform::GetBlend();
    platform::SetColor(255, 0, 0);
    platform::SetAlpha(0.5f);
    platform::SetBlend(4);
    platform::DrawRect(x, y, static_cast<float>(Width()), static_cast<float>(Width()));
    platform::SetColor(255, 255, 255);
    platform::SetAlpha(alpha);
    platform::SetBlend(blend);
  }
}

void TDurezezTile::SetMyColor() {
  if (Ref<TRGB> rgb = GetPaletteRGB(ColorIndex))
    platform::SetColor(rgb->r, rgb->g, rgb->b);
  else
    platform::SetColor(255, 255, 255);
}

void TDurezezTile::SetPosition(float px, float py) {
  // Placing a tile where it already is doesn't count as a change, so a layout can be repeated
  // without stirring the logic.
  if (px == x && py == y) return;
  x = px;
  y = py;
  Changed();
}

// Taken from the current level's tile size, not from the Size field. Cells are square, so GetH
// gives this too.
int TDurezezTile::Width() { return GetCurrentTileSize(-1); }
void TDurezezTile::GetImage_Tile() {
  // A cell without colour has no tile picture. The choice is made once, so it has to be repeated
  // when the colour or the level's size changes.
  ImageTile = isColor() ? GetTileImage(-1) : nullptr;
  Changed();
}
void TDurezezTile::GetImage_Dot() {
  ImageDot = GetDotImage(-1);
  Changed();
}
void TDurezezTile::GetImage_X() {
  ImageX = GetXImage(-1);
  Changed();
}
void TDurezezTile::GetImage_Empty() {
  ImageEmpty = GetEmptyImage(-1);
  Changed();
}
int TDurezezTile::GetX() { return platform::FloatToInt(x); }
int TDurezezTile::GetY() { return platform::FloatToInt(y); }
int TDurezezTile::GetW() { return Width(); }
int TDurezezTile::GetH() { return Width(); }
void TDurezezTile::Disable() {
  isEnabled = 0;
  Changed();
}
void TDurezezTile::Enable() {
  isEnabled = 1;
  Changed();
}

// Asks the covers directly, so the answer doesn't depend on when Update last ran.
int TDurezezTile::isACoverAnimating() {
  for (Ref<TDurezezTileCover> cover : Covers)
    if (cover->isSpecialTileCover()) return 1;
  return 0;
}

int TDurezezTile::isColor() { return ColorIndex >= 0 ? 1 : 0; }

int TDurezezTile::isOver(float px, float py) {
  const float size = static_cast<float>(Width());
  const float m = static_cast<float>(kDurezezHoverMargin);
  return px >= x - m && px <= x + size + 2 * m && py >= y - m && py <= y + size + 2 * m ? 1 : 0;
}

int TDurezezTile::isHolded() { return IsTileHolded(RefTo(this)); }
int TDurezezTile::isDone() { return isUncovered ? 1 : 0; }

// OnPrepare comes last and frees every cover, so InitCovers and AddCover take lasting effect only
// after this.
void TDurezezTile::Prepare() {
  GetImage_Tile();
  GetImage_Dot();
  GetImage_X();
  GetImage_Empty();
  OnPrepare();
}

// Done lines may clear their tiles again: only a tile not yet done changes.
void TDurezezTile::ClearProperly() {
  if (isUncovered) return;
  // Uncovers quietly: no cover, sound, score or statistic, unlike Show.
  isUncovered = 1;
  Changed();
}

void TDurezezTile::ClearCovers() {
  // Covers are hidden, not removed; they stay in the list and are still updated.
  for (Ref<TDurezezTileCover> cover : Covers) cover->isVisible = 0;
}

int TDurezezTile::ClearProperlyNice() { return Show(1); }

// Returns 1 when the fill was right or the cell was already uncovered, and 0 when it was refused
// or a mistake. k staggers the animation along a line: k = 3 with an interval of 50 delays the
// cover by 150.
int TDurezezTile::Show(int k) {
  if (isUncovered) return 1;
  DurezezHost& host = GetDurezezHost();
  // Asked before anything changes, so a refused cell stays covered and can be tried again.
  if (!host.isTileAvailable_SHOW(r, c)) return 0;
  // Set before the covers and the other layers are involved, so a call that comes back to this
  // tile finds it done and returns early.
  isUncovered = 1;
  Changed();
  const Ref<TDurezezTile> self = RefTo(this);
  const int delay = k * GetLineMoveTimeInterval();
  if (isColor()) {
    AddShowOkCover(self, delay);
    UncoverCellInAllLayers(r, c);
    const int half = Width() / 2;
    host.AddCashCaption(platform::FloatToInt(x + static_cast<float>(half)),
                        platform::FloatToInt(y + static_cast<float>(half)), platform::Rand(0, 250));
    host.AddCash(1);
    host.PlaySound(u"Tile_Ok");
    host.SetCounter(3);
    host.SetCounterTime(AppTime() + 2000);
    host.AddStatistic(kStatTilesUncovered, 1);
    return 1;
  }
  // The cell is blank in this layer but its colour already shows in another, so filling it is no
  // mistake. It stays uncovered, without cover, sound or statistic.
  if (IsCellRevealedElsewhere(r, c)) return 1;
  AddShowXCover(self, delay);
  MistakeMade();
  host.PlaySound(u"Tile_Wrong");
  isX = 1;
  host.SetCounter(0);
  host.AddStatistic(kStatMistakesDone, 1);
  return 0;
}

// The mirror of Show: here a coloured cell is the mistake and a blank one is right. The return
// values and the delay work the same way.
int TDurezezTile::Brake(int k) {
  if (isUncovered) return 1;
  DurezezHost& host = GetDurezezHost();
  if (!host.isTileAvailable_BRAKE(r, c)) return 0;
  isUncovered = 1;
  Changed();
  const Ref<TDurezezTile> self = RefTo(this);
  const int delay = k * GetLineMoveTimeInterval();
  if (isColor()) {
    AddBrakeXCover(self, delay);
    MistakeMade();
    isX = 1;
    // Even a wrong cross gives the cell away, so the other layers are uncovered as they are after
    // a correct fill.
    UncoverCellInAllLayers(r, c);
    host.PlaySound(u"Tile_Wrong");
    host.SetCounter(0);
    host.AddStatistic(kStatMistakesDone, 1);
    return 0;
  }
  // Already revealed in another layer, so it passes as right but doesn't add to the dotted cells.
  if (IsCellRevealedElsewhere(r, c)) return 1;
  AddBrakeOkCover(self, delay);
  host.PlaySound(u"Tile_Ok");
  host.AddStatistic(kStatTilesDoted, 1);
  return 1;
}

void TDurezezTile::OnPrepare() {
  for (Ref<TDurezezTileCover> cover : Covers) cover->Free();
  Covers.Clear();
  Changed();
}

// The tile keeps no hover state of its own; this and the next two only hand the mouse event to the
// covers.
void TDurezezTile::OnMouseEnter() {
  for (Ref<TDurezezTileCover> cover : Covers) cover->OnMouseEnter();
}
void TDurezezTile::OnMouseLeave() {
  for (Ref<TDurezezTileCover> cover : Covers) cover->OnMouseLeave();
}
void TDurezezTile::OnMouseHover() {
  for (Ref<TDurezezTileCover> cover : Covers) cover->OnMouseHover();
}
