/*
 * Plays tiles as moving ghosts apart from the board. The two create functions take a tile, switch
 * its board drawing off, fill in a ghost and append it to the shared TileFantomsList.
 * TTilesFantomsObject::OnDraw walks that list, calling Update and then Draw on each entry, and Per
 * climbs from 0 to 1 to drive position and opacity. A ghost whose Per has reached 1 removes itself
 * through Destroy, so an empty list means the animation is over.
 */
#include "game/maingame/TileFantoms.h"

#include <algorithm>
#include <cmath>

#include "engine/core/system/AppTime.h"
#include "engine/core/utils/Maths.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezSettings.h"
#include "game/durezez/DurezezTile.h"
#include "platform/Draw.h"
#include "platform/Random.h"
#include "platform/String.h"

QT_REGISTER_CLASS(TTileFantom, Object) {
  c.Field("Tile", &TTileFantom::Tile);
  c.Field("WaitTime", &TTileFantom::WaitTime);
  c.Field("Per", &TTileFantom::Per);
  c.Field("PerSpeed", &TTileFantom::PerSpeed);
  c.Field("Alpha", &TTileFantom::Alpha);
  c.Field("x", &TTileFantom::x);
  c.Field("y", &TTileFantom::y);
  c.Field("TileR", &TTileFantom::TileR);
  c.Field("TileC", &TTileFantom::TileC);
  c.Field("RemX", &TTileFantom::RemX);
  c.Field("RemY", &TTileFantom::RemY);
  c.Field("SigX", &TTileFantom::SigX);
  c.Field("SigY", &TTileFantom::SigY);
}

QT_REGISTER_CLASS(TTileFantom_LoseBlow, TTileFantom) {
  c.Field("x1", &TTileFantom_LoseBlow::x1);
  c.Field("y1", &TTileFantom_LoseBlow::y1);
  c.Field("x2", &TTileFantom_LoseBlow::x2);
  c.Field("y2", &TTileFantom_LoseBlow::y2);
  c.Field("mx1", &TTileFantom_LoseBlow::mx1);
  c.Field("my1", &TTileFantom_LoseBlow::my1);
  c.Field("mx2", &TTileFantom_LoseBlow::mx2);
  c.Field("my2", &TTileFantom_LoseBlow::my2);
}

QT_REGISTER_CLASS(TTilesFantomsObject, TGameObject) { c.Method("isFinished", &TTilesFantomsObject::isFinished); }

QT_REGISTER_CLASS(TBackCover, TGameObject) {}

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// How far a blown tile flies out, and how far it then falls.
constexpr float kBlowDistance = 1000.0f;
constexpr float kFallDistance = 1600.0f;
// Where a blown tile is left.
constexpr int kBlownAway = -100;

int64_t Now() { return AppTime(); }

// Switches the tiles of one cell on each layer, not just the selected one, so that no other layer
// shows at a place whose tile is away as a ghost. Layers without a tile there are passed over.
void SetCellEnabled(int r, int c, bool enabled) {
  const Ref<TDurezezLevel>& level = GetCurrentDurezezLevel();
  if (!level) return;
  for (int layer = 0; layer < level->LayerCount(); ++layer)
    if (Ref<TDurezezTile> t = level->TileAt(layer, r, c)) enabled ? t->Enable() : t->Disable();
}

// Progress by a frame, never past 1.
void Advance(float& per, float speed) { per = std::min(1.0f, per + speed * FrameFactor()); }

}  // namespace

// ---- Build-up ghost

void TTileFantom::Update() {
  // A waiting build-up ghost is neither moved nor drawn, while its cell has been off since
  // creation, so the place looks empty until the delay has passed.
  if (Now() < WaitTime) return;
  // The end is tested before advancing, so the frame that reaches exactly 1 is still drawn and the
  // ghost goes on the next one. At a frame factor of 1 and the default speed of 0.075, Per reaches
  // 1 on the 14th step.
  if (Per >= 1.0f) {
    Destroy();
    return;
  }
  Advance(Per, PerSpeed);
  OnUpdate();
}

void TTileFantom::OnUpdate() {
  const float size = static_cast<float>(GetCurrentTileSize(-1));
  // Per is turned into a quarter circle: the cosine shrinks the distance while the sine raises the
  // opacity. With a tile size of 64, Per 0 gives 64 away and alpha 0, Per 0.5 gives about 45 away
  // and alpha 0.71, and Per 1 gives 0 away and alpha 1.
  const double angle = 90.0 * static_cast<double>(Per) * kDegToRad;
  const float away = static_cast<float>(std::cos(angle)) * size;
  x = static_cast<float>(RemX) + away * static_cast<float>(SigX);
  y = static_cast<float>(RemY) + away * static_cast<float>(SigY);
  Alpha = static_cast<float>(std::sin(angle));
}

void TTileFantom::Draw() {
  // Update may have destroyed the ghost a moment earlier in the same turn; the flag keeps it from
  // moving the tile again after Destroy has put it back.
  if (Now() >= WaitTime && !isDestroyed) OnDraw();
}

void TTileFantom::OnDraw() {
  if (!Tile) return;
  Tile->SetPosition(x, y);
  platform::SetScale(1, 1);
  platform::SetAlpha(Alpha);
  Tile->DrawMyImages();
}

void TTileFantom::Destroy() {
  isDestroyed = 1;
  SetCellEnabled(TileR, TileC, true);
  // Drawing moved the real tile, not a copy, so its resting place has to be restored here.
  if (Tile) Tile->SetPosition(static_cast<float>(RemX), static_cast<float>(RemY));
  TileFantomsList.Remove(RefTo(this));
}

// ---- Lose ghost

void TTileFantom_LoseBlow::Draw() {
  // Progress is made here because this class leaves Update empty. Unlike the build-up ghost, it is
  // drawn during its delay too.
  if (Now() > WaitTime) {
    if (Per >= 1.0f) {
      Destroy();
      return;
    }
    Advance(Per, PerSpeed);
  }
  // Until it leaves, the tile stands where it was (the curve at 0).
  OnUpdate();
  if (!Tile) return;
  Tile->SetPosition(x, y);
  platform::SetScale(1, 1);
  platform::SetAlpha(Alpha);
  Tile->DrawMyImages2();
}

void TTileFantom_LoseBlow::OnUpdate() {
  x = CubicBezier(x1, x2, mx1, mx2, Per);
  y = CubicBezier(y1, y2, my1, my2, Per);
  Alpha = 1.0f - Per;
}

// ---- The ghosts' object

void TTilesFantomsObject::OnDraw() {
  // The loop holds its own reference, which keeps a ghost alive while Destroy takes it out of the
  // list.
  for (const Ref<TTileFantom> ghost : TileFantomsList) {
    ghost->Update();
    ghost->Draw();
  }
}

// Ghosts still waiting for their delay count as unfinished.
int TTilesFantomsObject::isFinished() { return TileFantomsList.IsEmpty() ? 1 : 0; }

// ---- Module functions

Ref<TTileFantom> CreateTileFantom(int r, int c, int delay) {
  const Ref<TDurezezLevel>& level = GetCurrentDurezezLevel();
  if (!level) return nullptr;
  Ref<TDurezezTile> tile = level->TileAt(level->CurrColor, r, c);
  if (!tile) return nullptr;
  Ref<TTileFantom> ghost = New<TTileFantom>();
  ghost->Tile = tile;
  // Comes after the checks above, so a cell is never switched off without a ghost to bring it
  // back.
  SetCellEnabled(r, c, false);
  ghost->WaitTime = static_cast<int>(Now() + delay);
  ghost->RemX = platform::FloatToInt(tile->x);
  ghost->RemY = platform::FloatToInt(tile->y);
  ghost->x = static_cast<float>(ghost->RemX);
  ghost->y = static_cast<float>(ghost->RemY);
  ghost->TileR = r;
  ghost->TileC = c;
  // Four equally likely cases: two slide in along x, two along y.
  if (platform::Rand(1, 4) <= 2)
    ghost->SigX = 1;
  else
    ghost->SigY = 1;
  TileFantomsList.AddLast(ghost);
  return ghost;
}

Ref<TTileFantom_LoseBlow> CreateTileFantomLoseBlow(const Ref<TDurezezTile>& tile, int delay) {
  const Ref<TDurezezLevel>& level = GetCurrentDurezezLevel();
  if (!tile || !level) return nullptr;
  // The middle cell's tile is the origin of the blast; without one there is no direction, and the
  // given tile is left as it was.
  const Ref<TDurezezTile> centre = level->TileAt(0, level->Rows / 2, level->Cols / 2);
  if (!centre) return nullptr;
  const int a = platform::FloatToInt(tile->x - centre->x);
  const int b = platform::FloatToInt(tile->y - centre->y);
  const double d = std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b);
  // The centre tile itself has a and b of 0, for which atan2 gives 0, so it flies to the right.
  const double theta = std::atan2(static_cast<double>(b), static_cast<double>(a));

  Ref<TTileFantom_LoseBlow> ghost = New<TTileFantom_LoseBlow>();
  ghost->Tile = tile;
  // Half a millisecond is added per unit of distance: a tile 200 away from the centre leaves 100
  // ms after the centre tile, which makes the blast spread outward.
  ghost->WaitTime = static_cast<int>(static_cast<double>(Now() + delay) + d * 0.5);
  ghost->x1 = tile->x;
  ghost->y1 = tile->y;
  // Both control points lie at the blown-out place, and the end lies straight below it. A tile
  // directly right of the centre has theta 0, so its controls are at x + 1000 and its end is at x
  // + 1000, y + 1600.
  ghost->mx1 = ghost->mx2 = tile->x + kBlowDistance * static_cast<float>(std::cos(theta));
  ghost->my1 = ghost->my2 = tile->y + kBlowDistance * static_cast<float>(std::sin(theta));
  ghost->x2 = ghost->mx1;
  ghost->y2 = ghost->my1 + kFallDistance;
  ghost->x = tile->x;
  ghost->y = tile->y;
  ghost->RemX = ghost->RemY = kBlownAway;
  // No cell to give back: the blown tile stays off the board, and no other cell comes back on
  // while its own ghost is still in flight.
  ghost->TileR = ghost->TileC = -1;
  ghost->PerSpeed = 0.005f;
  ghost->Alpha = 1.0f;
  tile->Disable();
  // Entered twice, so it is run twice a frame: the blow takes about 100 frames.
  TileFantomsList.AddLast(ghost);
  TileFantomsList.AddLast(ghost);
  return ghost;
}

// Empties the list without calling Destroy, so cells are not switched on and tiles are not put
// back by this call.
void ClearTileFantoms() { TileFantomsList.Clear(); }
