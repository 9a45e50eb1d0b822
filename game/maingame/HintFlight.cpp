/*
 * Animates hints that fly to tiles and uncover them on arrival. CreateFlyingHint sets the tile,
 * lays the curve, appends the hint to the displayer's list and puts the screen in kHint; from then
 * on the displayer's OnDraw drives the flight, since TFlyingHint::Draw calls Update. Each hint
 * removes itself in Destroy, and the displayer hands the screen back to kGame once its list is
 * empty.
 */
#include "game/maingame/HintFlight.h"

#include <cmath>
#include <numbers>

#include "engine/core/system/AppTime.h"
#include "engine/core/utils/Maths.h"
#include "engine/presentation/particles/ParticleSystem.h"
#include "game/durezez/DurezezTile.h"
#include "game/maingame/MainGame.h"
#include "platform/Draw.h"
#include "platform/Random.h"

QT_REGISTER_CLASS(TFlyingHint, Object) {
  c.Field("x1", &TFlyingHint::x1);
  c.Field("y1", &TFlyingHint::y1);
  c.Field("x2", &TFlyingHint::x2);
  c.Field("y2", &TFlyingHint::y2);
  c.Field("x", &TFlyingHint::x);
  c.Field("y", &TFlyingHint::y);
  c.Field("per", &TFlyingHint::per);
  c.Field("Tile", &TFlyingHint::Tile);
}
QT_REGISTER_CLASS(THintDisplayer, TGameObject) { c.Field("FlyingHints", &THintDisplayer::FlyingHints, "TList"); }

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// From the play screen's emitter; a used-up pool drops the particle.
void Emit(const TSysParticleParams& p) {
  if (const Ref<TMainGame>& game = MainGame()) EmitSysParticle(game->Particles, p);
}

// A point at distance d from (px, py) in the direction of degrees.
void Polar(float px, float py, float degrees, float d, float& ox, float& oy) {
  ox = px + std::cos(degrees * kDegToRad) * d;
  oy = py + std::sin(degrees * kDegToRad) * d;
}

}  // namespace

// Tile must be set before this call, as the end point is its centre; without one x2 and y2 keep
// their values.
void TFlyingHint::MakeTrack(float angle) {
  const Ref<TMainGame>& game = MainGame();
  x1 = y1 = 0;
  if (game && game->HintsLabel) {
    x1 = game->HintsLabel->x;
    y1 = game->HintsLabel->y;
  }
  x = x1;
  y = y1;
  if (Tile) {
    const float half = static_cast<float>(Tile->Width()) / 2.0f;
    x2 = Tile->x + half;
    y2 = Tile->y + half;
  }
  // The handles sit off the points 1/3.3 and 2/3.3 of the way along, the first turned by +angle,
  // the second by -angle. With 90 they lie 250 to 350 pixels out on opposite sides, which bends
  // the path into an S.
  const float px = x1 + (x2 - x1) / 3.3f, py = y1 + (y2 - y1) / 3.3f;
  const float pa = std::atan2(py - y1, px - x1) / kDegToRad + angle;
  Polar(px, py, pa, platform::Rnd(250.0f, 350.0f), mx1, my1);
  const float qx = x1 + 2 * (x2 - x1) / 3.3f, qy = y1 + 2 * (y2 - y1) / 3.3f;
  const float qa = std::atan2(qy - y1, qx - x1) / kDegToRad - angle;
  Polar(qx, qy, qa, platform::Rnd(250.0f, 350.0f), mx2, my2);
  LastX = platform::FloatToInt(x);
  LastY = platform::FloatToInt(y);
  per = 0;
}

void TFlyingHint::Generate() {
  for (int i = 0; i < 8; ++i) {
    // The two passes swap the ends, so eight sparks run back along the stretch and eight forward,
    // each end jittered by up to 8 pixels.
    for (int k = 0; k < 2; ++k) {
      TSysParticleParams p;
      p.image = 0;
      p.blend = platform::kLightBlend;
      p.life = 1000;
      p.delay = platform::Rand(0, 60);
      p.a1 = 0;
      p.a2 = 1;
      p.isAlphaBack = 1;
      p.rot1 = 0;
      p.rot2 = platform::Rnd(-360.0f, 360.0f);
      p.r1 = platform::Rand(0, 255), p.g1 = platform::Rand(0, 255), p.b1 = platform::Rand(0, 255);
      p.r2 = platform::Rand(0, 255), p.g2 = platform::Rand(0, 255), p.b2 = platform::Rand(0, 255);
      const int cx = platform::FloatToInt(x), cy = platform::FloatToInt(y);
      const int fromX = k == 0 ? cx : LastX, fromY = k == 0 ? cy : LastY;
      const int toX = k == 0 ? LastX : cx, toY = k == 0 ? LastY : cy;
      p.x1 = fromX + platform::Rand(-8, 8);
      p.y1 = fromY + platform::Rand(-8, 8);
      p.x2 = toX + platform::Rand(-8, 8);
      p.y2 = toY + platform::Rand(-8, 8);
      p.isUsingBothPoints = -1;
      p.isLocked = 1;
      Emit(p);
    }
  }
}

void TFlyingHint::Update() {
  if (per == 1) {
    Destroy();
    return;
  }
  const int64_t now = AppTime();
  if (now >= PartTime) {
    // LastX and LastY move only after Generate, so each burst covers the stretch flown since the
    // one before, at least 60 ms earlier.
    PartTime = now + 60;
    Generate();
    LastX = platform::FloatToInt(x);
    LastY = platform::FloatToInt(y);
  }
  // A frame factor of 1 takes about 100 steps. The clamp makes per exactly 1, which the test at
  // the top relies on; the burst comes one update later, with the point at the target.
  per = std::min(1.0f, per + 0.01f * FrameFactor());
  x = CubicBezier(x1, x2, mx1, mx2, per);
  y = CubicBezier(y1, y2, my1, my2, per);
}

void TFlyingHint::Draw() {
  Update();
  platform::SetColor(255, 0, 255);
  platform::SetAlpha(1);
  platform::SetScale(1, 1);
  platform::SetRotation(0);
  platform::SetBlend(3);
}

void TFlyingHint::Destroy() {
  const int ex = platform::FloatToInt(x2), ey = platform::FloatToInt(y2);
  for (int i = 0; i < 64; ++i) {
    TSysParticleParams p;
    p.x1 = p.mx1 = ex;
    p.y1 = p.my1 = ey;
    float tx = 0, ty = 0;
    Polar(x2, y2, platform::Rnd(0.0f, 360.0f), platform::Rnd(16.0f, 64.0f), tx, ty);
    p.x2 = p.mx2 = platform::FloatToInt(tx);
    p.y2 = p.my2 = platform::FloatToInt(ty);
    p.r1 = 255, p.g1 = 230, p.b1 = 95;
    p.a1 = 1, p.a2 = 0;
    p.sx1 = p.sy1 = 1, p.sx2 = p.sy2 = 2;
    p.r2 = p.g2 = p.b2 = 255;
    p.isAlphaBack = 0;
    p.blend = platform::kLightBlend;
    p.life = 1000;
    p.delay = platform::Rand(0, 1000);
    p.isUsingBothPoints = 1;
    p.isLocked = 1;
    Emit(p);
  }
  // Removing the hint from the list may drop its last reference, and Tile is still read
  // afterwards.
  const Ref<TFlyingHint> keep = RefTo(this);
  if (const Ref<TMainGame>& game = MainGame(); game && game->HintDisplayer) game->HintDisplayer->FlyingHints.Remove(keep);
  if (Tile) Tile->ClearProperlyNice();
}

void THintDisplayer::OnDraw() {
  // Walks an array taken from the list, because an arriving hint removes itself from FlyingHints
  // during the loop.
  for (const Ref<TFlyingHint>& hint : FlyingHints.ToArray()) hint->Draw();
  if (FlyingHints.IsEmpty()) {
    Disable();
    if (const Ref<TMainGame>& game = MainGame()) game->State = TMainGame::kGame;
  }
}

// Left enabled with an empty list, the displayer would set kGame on its next draw and cut the
// opening short.
void THintDisplayer::Onprepare() { Disable(); }

Ref<TFlyingHint> CreateFlyingHint(const Ref<TDurezezTile>& tile, float angle) {
  const Ref<TMainGame>& game = MainGame();
  Ref<TFlyingHint> hint = New<TFlyingHint>();
  hint->Tile = tile;
  hint->MakeTrack(angle);
  if (game && game->HintDisplayer) {
    game->HintDisplayer->FlyingHints.AddLast(hint);
    game->HintDisplayer->Enable();
  }
  if (game) game->State = TMainGame::kHint;
  return hint;
}
