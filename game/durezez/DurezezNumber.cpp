/*
 * Turns runs of tiles into drawable clue numbers and decides when a row or column of a layer is
 * complete. A line first copies its size, colour, layer and direction into its numbers, which then
 * pick their pictures from them; linking the neighbouring tiles, creating the covers and
 * positioning are separate steps. On update the line asks its numbers whether their tiles are
 * uncovered and, once they all are, clears the whole row or column through the level functions.
 * Drawing is separate from that decision: a number fades towards a target alpha, which changes
 * when its line is fully uncovered. Completed results are cached, and the Init and InitPointers
 * calls reset those caches.
 */
#include "game/durezez/DurezezNumber.h"

#include <algorithm>

#include "engine/core/system/AppTime.h"
#include "game/durezez/DurezezCover.h"
#include "game/durezez/DurezezHost.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezSettings.h"
#include "game/durezez/DurezezTile.h"
#include "platform/Draw.h"

QT_REGISTER_CLASS(TDurezezNumber, Object) {
  c.Field("rc", &TDurezezNumber::rc);
  c.Field("CurrSize", &TDurezezNumber::CurrSize);
  c.Field("ColorInd", &TDurezezNumber::ColorInd);
  c.Field("isHorizontal", &TDurezezNumber::isHorizontal);
  c.Field("x", &TDurezezNumber::x);
  c.Field("y", &TDurezezNumber::y);
  c.Field("NumString", &TDurezezNumber::NumString);
  c.Field("NumIndex", &TDurezezNumber::NumIndex);
  c.Field("Image", &TDurezezNumber::Image);
  c.Field("Alpha", &TDurezezNumber::Alpha);
  c.Field("dAlpha", &TDurezezNumber::dAlpha);
  c.Field("Scale", &TDurezezNumber::Scale);
  c.Field("Rotation", &TDurezezNumber::Rotation);
}

QT_REGISTER_CLASS(TDurezezNumberLine, Object) {
  c.Field("isHorizontal", &TDurezezNumberLine::isHorizontal);
  c.Field("rc", &TDurezezNumberLine::rc);
  c.Field("CurrSize", &TDurezezNumberLine::CurrSize);
  c.Field("ColorInd", &TDurezezNumberLine::ColorInd);
  c.Field("isDoneNow", &TDurezezNumberLine::isDoneNow);
  c.Field("isHover", &TDurezezNumberLine::isHover);
  c.Method("ToString", &TDurezezNumberLine::ToString);
}

// ---- TDurezezNumber

TDurezezNumber::TDurezezNumber() = default;
TDurezezNumber::~TDurezezNumber() = default;
TDurezezNumberLine::TDurezezNumberLine() = default;
TDurezezNumberLine::~TDurezezNumberLine() = default;

// Covers are freed while the list still holds them; clearing it first would leave nothing to call
// Free on.
void TDurezezNumber::Free() {
  open_ = nullptr;
  Tiles.Clear();
  for (Ref<TDurezezNumberCover> cover : Covers) cover->Free();
  Covers.Clear();
  Color = nullptr;
  Image = nullptr;
  BorderTile = {};
}

// Needs Tiles, Color and CurrSize already set, because the clue value is the tile count and the
// picture is chosen from all three. An empty run gives the value 0.
void TDurezezNumber::Init() {
  tilesDone_ = 0;
  open_ = nullptr;
  NumIndex = Tiles.Count();
  NumString = platform::IntToString(NumIndex);
  Image = GetNumberImage(IsDarkColor(Color), NumIndex, CurrSize);
}

// Finds the tile just before and just after the run, relying on Tiles being in ascending board
// order. A horizontal run over columns 3 to 5 of a 10-column level gets columns 2 and 6; one
// starting at column 0 gets null for the first, which isBorderTileDone counts as done. A 0 clue
// has no ends, so its borders stay as they were.
void TDurezezNumber::InitPointers() {
  tilesDone_ = 0;
  open_ = nullptr;
  if (Tiles.IsEmpty()) return;
  const Ref<TDurezezTile> first = Tiles.First();
  const Ref<TDurezezTile> last = Tiles.Last();
  if (isHorizontal) {
    BorderTile[0] = first->c - 1 >= 0 ? GetTile(ColorInd, first->r, first->c - 1) : nullptr;
    BorderTile[1] = last->c + 1 < GetLevelCols() ? GetTile(ColorInd, last->r, last->c + 1) : nullptr;
  } else {
    BorderTile[0] = first->r - 1 >= 0 ? GetTile(ColorInd, first->r - 1, first->c) : nullptr;
    BorderTile[1] = last->r + 1 < GetLevelRows() ? GetTile(ColorInd, last->r + 1, last->c) : nullptr;
  }
}

void TDurezezNumber::InitCovers(const TList<TDurezezNumberCover>& prototypes) {
  for (Ref<TDurezezNumberCover> proto : prototypes) {
    // Each number gets its own instance of the prototype's run-time class, so covers on different
    // numbers don't share state. Only the class is taken from the prototype here, not its field
    // values.
    Ref<TDurezezNumberCover> cover = Cast<TDurezezNumberCover>(proto->GetClass()->New());
    if (!cover) continue;
    Covers.AddLast(cover);
    cover->SetNumber(RefTo(this));
  }
}

int TDurezezNumber::isLineDone() {
  return isHorizontal ? IsLayerRowUncovered(rc, ColorInd) : IsLayerColumnUncovered(rc, ColorInd);
}

// The target alpha is set after painting, so the fade of a finished line starts with the next
// frame.
void TDurezezNumber::Draw() {
  UpdateAlpha();
  Paint(true);
  if (isLineDone()) dAlpha = GetNumberAlphaWhenAllDone();
}

// Makes the same state changes as Draw. Use either Draw or Advance followed by Paint in a frame:
// doing both would step the fade and update the covers twice.
void TDurezezNumber::Advance() {
  UpdateAlpha();
  for (Ref<TDurezezNumberCover> cover : Covers) cover->Update();
  if (isLineDone()) dAlpha = GetNumberAlphaWhenAllDone();
}

void TDurezezNumber::Paint() { Paint(false); }

void TDurezezNumber::Paint(bool updating) {
  const float alpha = platform::GetAlpha();
  float sx = 1, sy = 1;
  platform::GetScale(sx, sy);
  // Dark colours and a missing colour are drawn with plain white, leaving the picture untinted;
  // Init already passed the same darkness test to GetNumberImage.
  const bool darkColour = IsDarkColor(Color) != 0;
  if (darkColour || !Color)
    platform::SetColor(255, 255, 255);
  else
    platform::SetColor(Color->r, Color->g, Color->b);
  platform::SetScale(Scale * sx, Scale * sy);
  platform::SetRotation(Rotation);
  platform::SetBlend(3);
  platform::SetAlpha(Alpha * alpha);
  DrawAppImage(Image, static_cast<float>(x), static_cast<float>(y));
  // isDark is a different test from IsDarkColor above, so the second pass in blend mode 4 does not
  // depend on which tint was chosen.
  if (isDark()) {
    platform::SetBlend(4);
    platform::SetAlpha(Alpha * alpha * 0.3f);
    DrawAppImage(Image, static_cast<float>(x), static_cast<float>(y));
    // Back to the number's own blend and alpha, so that the covers start from the same state with
    // or without the extra pass.
    platform::SetBlend(3);
    platform::SetAlpha(Alpha * alpha);
  }
  for (Ref<TDurezezNumberCover> cover : Covers) {
    if (updating) cover->Update();
    cover->Draw();
  }
  // Scale and alpha were multiplied onto the caller's values; without restoring them, the next
  // number would compound them.
  platform::SetScale(sx, sy);
  platform::SetAlpha(alpha);
}

void TDurezezNumber::DrawDebug() {
  const int size = GetCurrentTileSize(-1);
  for (int k = 0; k < 2; ++k) {
    if (!BorderTile[k]) continue;
    if (k == 0)
      platform::SetColor(255, 0, 0);
    else
      platform::SetColor(0, 0, 255);
    const float bx = BorderTile[k]->x, by = BorderTile[k]->y, s = static_cast<float>(size);
    platform::DrawLine(bx, by, bx + s, by);
    platform::DrawLine(bx + s, by, bx + s, by + s);
    platform::DrawLine(bx + s, by + s, bx, by + s);
    platform::DrawLine(bx, by + s, bx, by);
  }
  platform::SetColor(255, 255, 255);
}

// Moves Alpha linearly and clamps at the target so it can't overshoot and oscillate. With a frame
// factor of 1, going from 1.0 to 0.5 takes about 20 calls.
void TDurezezNumber::UpdateAlpha() {
  const float step = 0.025f * FrameFactor();
  if (Alpha < dAlpha)
    Alpha = std::min(Alpha + step, dAlpha);
  else if (Alpha > dAlpha)
    Alpha = std::max(Alpha - step, dAlpha);
}

void TDurezezNumber::SetPosition(int px, int py) {
  x = px;
  y = py;
}

// A 0 clue counts as done at once, except in easy mode with zero sensitivity, where its whole row
// or column must be resolved.
int TDurezezNumber::is0Done() {
  if (IsEasyMode() && IsZeroModeSensitive()) return isHorizontal ? IsRowResolved(rc) : IsColumnResolved(rc);
  return 1;
}

// Hard mode asks for the whole line. Otherwise the run and both neighbouring tiles must be done,
// which is stricter than the isDoneTileOnly test the line uses to clear itself.
int TDurezezNumber::isDone() {
  if (Tiles.IsEmpty()) return is0Done();
  if (IsHardMode()) return isLineDone();
  return isDoneTileOnly() && isBorderTileDone(0) && isBorderTileDone(1) ? 1 : 0;
}

int TDurezezNumber::isDoneTileOnly() {
  if (tilesDone_) return 1;
  // Usually avoids the scan: one tile known to be unfinished is enough to answer no.
  if (open_ && !open_->isDone()) return 0;
  for (const Ref<TDurezezTile>& tile : Tiles)
    if (!tile->isDone()) {
      open_ = tile;
      return 0;
    }
  open_ = nullptr;
  // An empty run answers 1 but isn't latched, so tiles added later would still be checked.
  tilesDone_ = Tiles.IsEmpty() ? 0 : 1;
  return 1;
}

int TDurezezNumber::isBorderTileDone(int k) {
  if (k < 0 || k > 1) return 1;
  return !BorderTile[k] || BorderTile[k]->isDone() ? 1 : 0;
}

// All three limits must hold: (159, 159, 199) is dark, while (159, 159, 200) is not.
int TDurezezNumber::isDark() { return Color && Color->r < 160 && Color->g < 160 && Color->b < 200 ? 1 : 0; }

void TDurezezNumber::OnPrepare() {
  for (Ref<TDurezezNumberCover> cover : Covers) cover->OnPrepare();
}
void TDurezezNumber::OnMouseEnter() {
  for (Ref<TDurezezNumberCover> cover : Covers) cover->OnMouseEnter();
}
void TDurezezNumber::OnMouseLeave() {
  for (Ref<TDurezezNumberCover> cover : Covers) cover->OnMouseLeave();
}
void TDurezezNumber::OnMouseHover() {
  for (Ref<TDurezezNumberCover> cover : Covers) cover->OnMouseHover();
}

// ---- TDurezezNumberLine

void TDurezezNumberLine::Free() {
  for (Ref<TDurezezNumber> number : Numbers) number->Free();
  Numbers.Clear();
  Color = nullptr;
}

// The shared values must be copied before number->Init(), which reads the colour and size to
// choose its picture.
void TDurezezNumberLine::Init() {
  cleared_ = 0;
  for (Ref<TDurezezNumber> number : Numbers) {
    number->CurrSize = CurrSize;
    number->Color = Color;
    number->ColorInd = ColorInd;
    number->isHorizontal = isHorizontal;
    number->rc = rc;
    number->Init();
  }
}

void TDurezezNumberLine::InitPointers() {
  cleared_ = 0;
  for (Ref<TDurezezNumber> number : Numbers) number->InitPointers();
}

void TDurezezNumberLine::InitInstances(const TList<TDurezezNumberCover>& prototypes) {
  for (Ref<TDurezezNumber> number : Numbers) number->InitCovers(prototypes);
}

// Returns 5000 for a line without numbers, so it can still take part in a minimum over several
// lines.
int TDurezezNumberLine::GetMinX() {
  int m = 5000;
  for (Ref<TDurezezNumber> number : Numbers) m = std::min(m, number->x);
  return m;
}

int TDurezezNumberLine::GetMinY() {
  int m = 5000;
  for (Ref<TDurezezNumber> number : Numbers) m = std::min(m, number->y);
  return m;
}

// Spacing comes from one sample picture, so numbers are evenly spaced whatever their digits. The
// first sits at (px, py) and the rest step left or up: with a width of 20 and a multiplier of 0.5,
// px = 100 gives 100, 90, 80.
void TDurezezNumberLine::SetPosition(int, int px, int py) {
  const Ref<TAppImage> sample = GetNumberImage(0, 25, CurrSize);
  const float w = static_cast<float>(AppImageWidth(sample));
  const float h = static_cast<float>(AppImageHeight(sample));
  const float k = GetNumberDistanceMultiplier();
  for (Ref<TDurezezNumber> number : Numbers) {
    number->SetPosition(px, py);
    if (isHorizontal)
      px -= platform::FloatToInt(k * w);
    else
      py -= platform::FloatToInt(k * h);
  }
}

namespace {
// Alpha is set to a fixed 0.2 rather than multiplied by the caller's, then restored; scale is left
// at 1, not at its previous value.
void DrawBand(const Ref<TAppImage>& image, const Ref<TDurezezTile>& tile, float sx, float sy) {
  if (!tile) return;
  const float alpha = platform::GetAlpha();
  platform::SetColor(255, 255, 255);
  platform::SetAlpha(0.2f);
  platform::SetBlend(4);
  platform::SetRotation(0);
  platform::SetScale(sx, sy);
  DrawAppImage(image, tile->x, tile->y);
  platform::SetScale(1, 1);
  platform::SetAlpha(alpha);
  platform::SetBlend(3);
}
}  // namespace

void TDurezezNumberLine::DrawColumnBack() {
  // Only the tile's position is used, so layer 0 serves for a line of any layer.
  DrawBand(LineBackImages[0], GetTile(0, 0, rc), static_cast<float>(GetCurrentTileSize(-1)),
           GetDurezezHost().BackTopScaleY());
}

void TDurezezNumberLine::DrawRowBack() {
  DrawBand(LineBackImages[1], GetTile(0, rc, 0), GetDurezezHost().BackLeftScaleX(),
           static_cast<float>(GetCurrentTileSize(-1)));
}

void TDurezezNumberLine::DrawBack() {
  if (!isHover) return;
  if (isHorizontal)
    DrawRowBack();
  else
    DrawColumnBack();
}

void TDurezezNumberLine::Draw() {
  DrawBack();
  for (Ref<TDurezezNumber> number : Numbers) number->Draw();
}

void TDurezezNumberLine::DrawDebug() {
  for (Ref<TDurezezNumber> number : Numbers) number->DrawDebug();
}

// Recomputes isDoneNow from scratch each call. In hard mode a non-zero line is done only when its
// whole row or column is uncovered, while a 0 clue clears it immediately. Otherwise a line with
// clues 3 and 1 is done once those four tiles are uncovered, and Clear then handles the rest.
void TDurezezNumberLine::Update() {
  isDoneNow = 0;
  if (IsHardMode()) {
    for (Ref<TDurezezNumber> number : Numbers) {
      number->Update();
      if (number->Tiles.IsEmpty()) {
        Clear();
        isDoneNow = 1;
      }
    }
    if (isHorizontal ? IsLayerRowUncovered(rc, ColorInd) : IsLayerColumnUncovered(rc, ColorInd)) isDoneNow = 1;
    return;
  }
  bool all = true;
  for (Ref<TDurezezNumber> number : Numbers) {
    number->Update();
    // An empty run reports done, so outside hard mode a 0-clue line clears on its first update.
    // Once cleared_ is set the tile checks are skipped, but the numbers are still updated.
    if (!cleared_ && !number->isDoneTileOnly()) all = false;
  }
  if (all) {
    if (!cleared_) Clear();
    // A line of no layer clears the selected one, which changes.
    cleared_ = ColorInd >= 0 ? 1 : 0;
    isDoneNow = 1;
  }
}

int TDurezezNumberLine::isDone() { return isDoneNow; }

void TDurezezNumberLine::Clear() {
  if (isHorizontal)
    ClearLevelRow(rc, ColorInd);
  else
    ClearLevelColumn(rc, ColorInd);
}

void TDurezezNumberLine::OnPrepare() {
  for (Ref<TDurezezNumber> number : Numbers) number->OnPrepare();
}

// Follows list order, nearest the board first, with a trailing space: a row displayed as 1 3 gives
// "3 1 ". The strings exist only after Init.
String TDurezezNumberLine::ToString() {
  String s;
  for (Ref<TDurezezNumber> number : Numbers) s += number->NumString + u" ";
  return s;
}

// Counts the tiles directly, so unlike ToString it doesn't depend on Init having run.
std::vector<int> TDurezezNumberLine::Values() const {
  std::vector<int> v;
  for (Ref<TDurezezNumber> number : Numbers) v.push_back(number->Tiles.Count());
  return v;
}
