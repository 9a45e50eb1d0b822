/*
 * Draws level pictures tile by tile from a shared colour table and its grey twin, and plays the
 * flight that carries a miniature's tiles into the larger picture. Each picture keeps per-tile
 * colour flags and records where its own draw last put every filled tile. The effect is armed with
 * a level and a picture, waits out a delay, then builds one flying tile per cell from the
 * positions recorded on both sides, so both must have been drawn by then. A tile that lands sets
 * its cell's colour flag, and the picture stops being new once all its flags are set.
 */
#include "game/diary/DiaryPics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/system/AppTime.h"
#include "engine/core/utils/Maths.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/media/AppImage.h"
#include "game/diary/Diary.h"
#include "game/diary/LevelPics.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/sound/GameSounds.h"
#include "platform/Draw.h"
#include "platform/Random.h"

QT_REGISTER_CLASS(TDiaryMiniPic, TGameObject) {
  c.Field("Rows", &TDiaryMiniPic::Rows);
  c.Field("Cols", &TDiaryMiniPic::Cols);
  c.Field("HandleX", &TDiaryMiniPic::HandleX);
  c.Field("HandleY", &TDiaryMiniPic::HandleY);
  c.Field("RealLevelNumber", &TDiaryMiniPic::RealLevelNumber);
  c.Field("AnimTimePlay", &TDiaryMiniPic::AnimTimePlay);
  c.Field("isNew", &TDiaryMiniPic::isNew);
  c.Field("ShowP", &TDiaryMiniPic::ShowP);
  c.Field("CenterX", &TDiaryMiniPic::CenterX);
  c.Field("CenterY", &TDiaryMiniPic::CenterY);
}
QT_REGISTER_CLASS(TDSETile, Object) {
  c.Field("x", &TDSETile::x);
  c.Field("y", &TDSETile::y);
  c.Field("Per", &TDSETile::Per);
  c.Field("v", &TDSETile::v);
  c.Field("r", &TDSETile::r);
  c.Field("c", &TDSETile::c);
}
QT_REGISTER_CLASS(TDiaryShowEffect, TGameObject) {
  c.Field("EffectIsStarted", &TDiaryShowEffect::EffectIsStarted);
  c.Field("Level", &TDiaryShowEffect::Level);
  c.Field("Picture", &TDiaryShowEffect::Picture);
  c.Field("CurrStage", &TDiaryShowEffect::CurrStage);
  c.Field("CurrLevel", &TDiaryShowEffect::CurrLevel);
}

DiaryPalette& GetDiaryPalette() {
  static DiaryPalette palette;
  return palette;
}

// Keeps one grey per input colour in the same order, so one index picks matching entries from both
// tables. The grey is 0.7 of the channel average: (200, 100, 60) gives about 84. A null colour
// becomes black with index 0.
std::vector<Ref<TRGB>> MakeGrayScale(const std::vector<Ref<TRGB>>& colors) {
  std::vector<Ref<TRGB>> grays;
  grays.reserve(colors.size());
  for (const Ref<TRGB>& c : colors) {
    Ref<TRGB> g = New<TRGB>();
    const int v = c ? platform::FloatToInt((0.7 * c->r + 0.7 * c->g + 0.7 * c->b) / 3.0) : 0;
    g->SetData(v, v, v, 1, 1, c ? c->Index : 0);
    grays.push_back(g);
  }
  return grays;
}

// ---- TDiaryMiniPic

void TDiaryMiniPic::Init(int rows, int cols) {
  // A size out of range becomes 0 by 0, which leaves the arrays empty and the drawing loops with
  // nothing to do.
  if (rows < 1 || cols < 1 || rows > kLevelPicMaxSide || cols > kLevelPicMaxSide) rows = cols = 0;
  Rows = rows;
  Cols = cols;
  const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  Tile.assign(n, 0);
  TileSHow.assign(n, 0);
  // Two planes, all x values and then all y values. In a 2 by 3 picture, tile (1, 2) has its x at
  // 5 and its y at 11.
  TileDrawedPosition.assign(2 * n, 0);
}

void TDiaryMiniPic::SetPicture(const LevelPicture& picture) {
  Init(picture.rows, picture.cols);
  for (int i = 0; i < Rows; ++i)
    for (int j = 0; j < Cols; ++j) SetTile(i, j, picture.At(i, j));
}

int TDiaryMiniPic::TileAt(int row, int col) const {
  return Inside(row, col) ? Tile[static_cast<size_t>(row) * Cols + col] : 0;
}
int TDiaryMiniPic::ShowAt(int row, int col) const {
  return Inside(row, col) ? TileSHow[static_cast<size_t>(row) * Cols + col] : 0;
}
void TDiaryMiniPic::SetShow(int row, int col, int value) {
  if (Inside(row, col)) TileSHow[static_cast<size_t>(row) * Cols + col] = value;
}

int TDiaryMiniPic::isColorOk() { return isNew ? 0 : 1; }

void TDiaryMiniPic::AnimatePic(int time) {
  // A nonzero AnimTimePlay overrides the caller's time.
  if (const Ref<TAppAnimator> animator = AnimatorOf(*this))
    animator->PlayAnimInd(0, AnimTimePlay != 0 ? AnimTimePlay : time, 1);
}

int TDiaryMiniPic::GetTileX(int row, int col) {
  return Inside(row, col) ? TileDrawedPosition[static_cast<size_t>(row) * Cols + col] : 0;
}
int TDiaryMiniPic::GetTileY(int row, int col) {
  return Inside(row, col) ? TileDrawedPosition[Tile.size() + static_cast<size_t>(row) * Cols + col] : 0;
}

void TDiaryMiniPic::SetTile(int row, int col, int value) {
  if (Inside(row, col)) Tile[static_cast<size_t>(row) * Cols + col] = value;
}

// Draws at the scale and rotation already set on the platform, so callers set those first. Index
// -1 selects the marker image, shifted by half the scale each way; an index outside the table or a
// null entry draws nothing.
void TDiaryMiniPic::DrawTile(int index, int inColour, float px, float py) {
  const DiaryPalette& palette = GetDiaryPalette();
  if (index == -1) {
    if (!palette.MarkerTile) return;
    float sx = 1, sy = 1;
    platform::GetScale(sx, sy);
    platform::SetColor(255, 255, 255);
    DrawAppImage(palette.MarkerTile, px + sx / 2, py + sy / 2);
    return;
  }
  const std::vector<Ref<TRGB>>& table = inColour ? palette.Colors : palette.Grays;
  if (index < 0 || static_cast<size_t>(index) >= table.size() || !table[static_cast<size_t>(index)]) return;
  const TRGB& rgb = *table[static_cast<size_t>(index)];
  platform::SetColor(rgb.r, rgb.g, rgb.b);
  DrawAppImage(palette.Tile, px, py);
}

// The handle is in tile units and lands on (px, py), with the picture turning about it. Unrotated,
// with HandleX 2, sx 10 and px 100, column 0 is drawn at 80 and column 5 at 130.
void TDiaryMiniPic::DrawCells(float px, float py, float sx, float sy, bool record, bool colourOnly) {
  const float degrees = Rotation;
  const float rad = degrees * 3.14159265f / 180.0f;
  const float cs = std::cos(rad), sn = std::sin(rad);
  const auto turn = [&](float dx, float dy, float& ox, float& oy) {
    ox = dx * cs - dy * sn;
    oy = dx * sn + dy * cs;
  };
  float hx = 0, hy = 0;
  turn(HandleX * sx, HandleY * sy, hx, hy);
  const float ox = px - hx, oy = py - hy;
  const size_t plane = Tile.size();
  const int midRow = Rows / 2, midCol = Cols / 2;
  for (int i = 0; i < Rows; ++i) {
    for (int j = 0; j < Cols; ++j) {
      const size_t k = static_cast<size_t>(i) * Cols + j;
      const int value = Tile[k];
      // An empty cell is neither drawn nor recorded, so its stored position stays as it was, 0
      // after Init.
      if (value == 0) continue;
      float dx = 0, dy = 0;
      turn(j * sx, i * sy, dx, dy);
      const float tx = ox + dx, ty = oy + dy;
      if (record) {
        TileDrawedPosition[k] = platform::FloatToInt(tx);
        TileDrawedPosition[plane + k] = platform::FloatToInt(ty);
        // The centre comes from filled tiles of the middle row and column; if those are empty, the
        // earlier value stays.
        if (i == midRow) CenterY = ty;
        if (j == midCol) CenterX = tx;
      }
      // Stored values are one above the table index, because 0 means empty.
      DrawTile(value - 1, colourOnly ? 1 : TileSHow[k], tx, ty);
    }
  }
}

void TDiaryMiniPic::DrawPicImage() {
  platform::SetScale(ScaleX, ScaleY);
  platform::SetRotation(Rotation);
  DrawCells(x, y, ScaleX, ScaleY, true, false);
}

// Uses the caller's scale and full colour, and leaves the recorded positions alone, so the
// flight's targets still come from the picture's own draw.
void TDiaryMiniPic::DrawPicAtPosition(float px, float py) {
  float sx = 1, sy = 1;
  platform::GetScale(sx, sy);
  platform::SetRotation(Rotation);
  DrawCells(px, py, sx, sy, false, true);
}

void TDiaryMiniPic::ChangeToSepia() { std::fill(TileSHow.begin(), TileSHow.end(), 0); }
void TDiaryMiniPic::ChangeToColor() { std::fill(TileSHow.begin(), TileSHow.end(), 1); }
void TDiaryMiniPic::SetAsNew() { isNew = 1; }

void TDiaryMiniPic::OnRegisterFields() {
  RegisterField(u"HandleX");
  RegisterField(u"HandleY");
  RegisterField(u"RealLevelNumber");
  RegisterField(u"AnimTimePlay");
}

void TDiaryMiniPic::OnDraw() { DrawPicImage(); }

void TDiaryMiniPic::OnUpdate() {
  // Empty cells count too, so their flags must also be set before isNew clears. A picture with no
  // cells passes at once.
  if (isNew && std::all_of(TileSHow.begin(), TileSHow.end(), [](int s) { return s == 1; })) isNew = 0;
}

void TDiaryMiniPic::OnLeave() {
  isNew = 0;
  ShowP = 0;
}

// ---- TDSETile

bool TDSETile::Draw(TDiaryShowEffect& effect, int64_t now) {
  if (now < WaitTime) return false;
  // Tested before Per advances, so the tile is drawn at its end point once before a later draw
  // reports the landing. At a frame factor of 1 the flight takes about a hundred draws.
  const bool landed = Per >= 1;
  if (landed && effect.Picture) effect.Picture->SetShow(r, c, 1);
  Per = std::min(1.0f, Per + 0.01f * FrameFactor());
  x = CubicBezier(x1, x2, mx1, mx2, Per);
  y = CubicBezier(y1, y2, my1, my2, Per);
  Scale = s1 + (s2 - s1) * Per;
  float alpha = 1;
  // Outer tiles fade over the last quarter of the flight: at Per 0.875 alpha is 0.5.
  if (isOuter() && Per > 0.75f) alpha = 1 - (Per - 0.75f) / 0.25f;
  platform::SetAlpha(alpha);
  platform::SetScale(Scale, Scale);
  if (v != 0 && effect.Picture) effect.Picture->DrawTile(v - 1, 1, x, y);
  return landed;
}

// Judges the end point, not the current position, so the answer holds for the whole flight. The
// edges count as inside: x2 of 780 is inside, 779 is outer.
int TDSETile::isOuter() const { return x2 < 780 || x2 > 1596 || y2 < 230 || y2 > 890 ? 1 : 0; }

// ---- TDiaryShowEffect

void TDiaryShowEffect::StartEffect(const Ref<TDiaryMiniLevel>& level, const Ref<TDiaryMiniPic>& picture) {
  if (CurrentProfile) {
    CurrStage = CurrentProfile->Stage;
    CurrLevel = CurrentProfile->Level;
  }
  Level = level;
  Picture = picture;
  // This only arms the effect; OnUpdate builds the tiles once the delay has passed.
  WaitTime = AppTime() + kStartDelayMs;
  EffectIsStarted = 0;
  Enable();
}

void TDiaryShowEffect::OnStartEffect() {
  Tiles.Clear();
  if (!Level || !Picture) return;
  const Ref<TDiaryMiniPic>& from = Level->Picture;
  if (!from) return;
  const int64_t now = AppTime();
  for (int i = 0; i < from->Rows; ++i) {
    for (int j = 0; j < from->Cols; ++j) {
      Ref<TDSETile> t = New<TDSETile>();
      t->x1 = t->x = static_cast<float>(Level->TileX(i, j));
      t->y1 = t->y = static_cast<float>(Level->TileY(i, j));
      // Cells with value 0 get a tile as well. It is not drawn, but its landing sets the flag that
      // the picture's OnUpdate waits for.
      t->v = from->TileAt(i, j);
      t->x2 = static_cast<float>(Picture->GetTileX(i, j));
      t->y2 = static_cast<float>(Picture->GetTileY(i, j));
      // The control points sit on the ends, which keeps the path a straight line.
      t->mx1 = t->x1;
      t->my1 = t->y1;
      t->mx2 = t->x2;
      t->my2 = t->y2;
      t->r = i;
      t->c = j;
      t->s1 = Level->PixScale;
      t->s2 = Picture->ScaleX;
      // A random delay for each tile staggers the departures.
      t->WaitTime = now + platform::Rand(0, kMaxTileDelayMs);
      Tiles.AddLast(t);
    }
  }
  GameSounds::PictureShow();
}

void TDiaryShowEffect::OnDraw() {
  if (!EffectIsStarted) return;
  const int64_t now = AppTime();
  platform::SetRotation(0);
  std::vector<Ref<TList<TDSETile>::Link>> landed;
  for (Ref<TList<TDSETile>::Link> link = Tiles.FirstLink(); link; link = link->NextLink())
    if (link->Value()->Draw(*this, now)) landed.push_back(link);
  // Off the list only once the walk is over.
  for (const auto& link : landed) Tiles.RemoveLink(link);
  platform::SetAlpha(1);
  platform::SetScale(1, 1);
  platform::SetColor(255, 255, 255);
}

void TDiaryShowEffect::OnUpdate() {
  if (!EffectIsStarted && AppTime() >= WaitTime) {
    // Set before the tiles are built, so the start runs once per arming even when the level or
    // picture is missing.
    EffectIsStarted = 1;
    OnStartEffect();
  }
}

void TDiaryShowEffect::OnPrepare() {
  EffectIsStarted = 0;
  Tiles.Clear();
}

// Also 0 during the start delay, since the list is filled only when the flight begins;
// EffectIsStarted tells waiting from finished.
int TDiaryShowEffect::isAnimatingNow() { return Tiles.IsEmpty() ? 0 : 1; }

void RegisterDiaryPicClasses() {
  TDiaryMiniPic::StaticClass();
  TDSETile::StaticClass();
  TDiaryShowEffect::StaticClass();
}
