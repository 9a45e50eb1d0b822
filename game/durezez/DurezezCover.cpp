/*
 * Draws and times the overlays on tiles and clue numbers. OnUpdate decides whether a cover shows,
 * and Draw passes on to OnDraw only when it does. The hover and line covers share one pulse, which
 * is moved separately from the covers themselves. The action covers are made by the Add functions
 * at the end, wait out a delay, fade, and then take themselves off their tile.
 */
#include "game/durezez/DurezezCover.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/system/AppTime.h"
#include "game/durezez/DurezezNumber.h"
#include "game/durezez/DurezezSettings.h"
#include "game/durezez/DurezezTile.h"
#include "platform/Draw.h"

QT_REGISTER_CLASS(TDurezezCover, Object) { c.Field("isVisible", &TDurezezCover::isVisible); }
QT_REGISTER_CLASS(TDurezezTileCover, TDurezezCover) { c.Field("Tile", &TDurezezTileCover::Tile); }
QT_REGISTER_CLASS(TDurezezNumberCover, TDurezezCover) { c.Field("Number", &TDurezezNumberCover::Number); }
QT_REGISTER_CLASS(TDurezezTileCover_Over, TDurezezTileCover) {}
QT_REGISTER_CLASS(TDurezezTileCover_OverLine, TDurezezTileCover) {}
QT_REGISTER_CLASS(TDurezezTileCover_Hold, TDurezezTileCover) {}
QT_REGISTER_CLASS(TDurezezNumberCover_Done, TDurezezNumberCover) {}
QT_REGISTER_CLASS(TDurezezTileCover_Action, TDurezezTileCover) {
  c.Field("Per", &TDurezezTileCover_Action::Per);
  c.Field("pSpeed", &TDurezezTileCover_Action::pSpeed);
}
QT_REGISTER_CLASS(TDurezezTileCover_Show_OK, TDurezezTileCover_Action) {}
QT_REGISTER_CLASS(TDurezezTileCover_Show_X, TDurezezTileCover_Action) {}
QT_REGISTER_CLASS(TDurezezTileCover_Brake_OK, TDurezezTileCover_Action) {}
QT_REGISTER_CLASS(TDurezezTileCover_Brake_X, TDurezezTileCover_Action) {}
QT_REGISTER_CLASS(TDurezezColor, Object) {}

void TDurezezCover::Draw() {
  if (isVisible) OnDraw();
}

// Runs for hidden covers too, because OnUpdate is where a hidden cover finds out that it should
// show again.
void TDurezezCover::Update() { OnUpdate(); }

TDurezezTileCover::TDurezezTileCover() = default;
TDurezezTileCover::~TDurezezTileCover() = default;
void TDurezezTileCover::SetTile(const Ref<TDurezezTile>& tile) { Tile = tile; }
TDurezezNumberCover::TDurezezNumberCover() = default;
TDurezezNumberCover::~TDurezezNumberCover() = default;
void TDurezezNumberCover::SetNumber(const Ref<TDurezezNumber>& number) { Number = number; }

// Gives up the cover's reference to its tile, whose Covers list may refer back to this cover.
// OnFree runs after that, so an override finds Tile already null.
void TDurezezTileCover::Free() {
  Tile = nullptr;
  OnFree();
}

void TDurezezTileCover::OnDraw() {
  if (!Tile) return;
  platform::SetColor(255, 255, 255);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetRotation(0);
  platform::SetScale(1, 1);
  // Every highlighted tile of a frame draws at the same pulse: its sine is taken once.
  static float pulse = 0, alpha = 0.15f;
  if (CoverPulse != pulse) {
    pulse = CoverPulse;
    // The pulse of 0 to 1 is taken as 0 to 90 degrees, so alpha runs from 0.15 at pulse 0 through
    // about 0.22 at 0.5 to 0.25 at 1.
    alpha = 0.15f + 0.1f * static_cast<float>(std::sin(90.0 * CoverPulse * M_PI / 180.0));
  }
  platform::SetAlpha(alpha);
  const float size = static_cast<float>(Tile->Width());
  platform::DrawRect(Tile->x, Tile->y, size, size);
}

void TDurezezTileCover::UpdateTileCoverA() {
  // The exact comparison works because the steps below are clamped to the target. With a frame
  // factor of 1 a sweep from 0 to 1 takes about 50 calls, then the direction turns.
  if (CoverPulse == CoverPulseTarget) CoverPulseTarget = CoverPulseTarget == 0 ? 1.0f : 0.0f;
  const float step = 0.02f * FrameFactor();
  if (CoverPulse < CoverPulseTarget)
    CoverPulse = std::min(CoverPulse + step, CoverPulseTarget);
  else
    CoverPulse = std::max(CoverPulse - step, CoverPulseTarget);
}

void TDurezezNumberCover::Free() {
  Number = nullptr;
  OnFree();
}

int TDurezezTileCover_Over::OnUpdate() {
  isVisible = !IsAnythingHeld() && Tile && GetHoveredTile() == Tile ? 1 : 0;
  return 0;
}

int TDurezezTileCover_OverLine::OnUpdate() {
  const Ref<TDurezezTile> over = GetHoveredTile();
  // The hovered tile itself is left to the other cover, and coloured tiles already done are not
  // lit. Unlike the hover cover, this one does not look at whether something is held.
  isVisible = over && Tile && over != Tile && (over->r == Tile->r || over->c == Tile->c) &&
                      !(Tile->isColor() && Tile->isDone())
                  ? 1
                  : 0;
  return 0;
}

int TDurezezTileCover_Hold::OnUpdate() {
  isVisible = Tile && IsTileHolded(Tile) ? 1 : 0;
  return 0;
}

void TDurezezTileCover_Hold::OnDraw() {
  if (!Tile) return;
  platform::SetAlpha(1);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetScale(1, 1);
  platform::SetRotation(0);
  if (GetCurrentHoldType() == 2)
    platform::SetColor(255, 0, 0);
  else
    platform::SetColor(255, 255, 255);
  const int half = Tile->Width() / 2;
  DrawAppImage(GetNumberImage(0, Tile->HoldNumber, -1), Tile->x + static_cast<float>(half),
               Tile->y + static_cast<float>(half));
  platform::SetColor(255, 255, 255);
}

// Fills both digit widths for each size. With path "a/b", size 3 and two digits the name is
// "a/b-3-1.png".
void TDurezezNumberCover_Done::Setup(StringView path, int loadLater) {
  for (int z = 0; z < 6; ++z)
    for (int d = 0; d < 2; ++d) {
      const String url = String(path) + u"-" + platform::IntToString(z) + (d == 0 ? u"-0.png" : u"-1.png");
      Ref<TAppImage> image = LoadAppImage(url, 2, loadLater, 1.0f, 1.0f);
      if (image && loadLater == 1) AddAsset(image);
      MidHandleAppImage(image);
      if (d == 0) std::printf("URL: %s\n", platform::ToUtf8(url).c_str());
      DoneCrossImages[z][d] = image;
    }
  if (!DurezezSettings::isPacking) return;
  // Crossed-out clues lie among the others: one texture for every size keeps them in a batch.
  std::vector<Ref<TAppImage>> all;
  for (const auto& pair : DoneCrossImages) all.insert(all.end(), pair.begin(), pair.end());
  const std::vector<Ref<TAppImage>> packed = PackAppImages(all);
  // The flat list was filled size by size with the two widths side by side, so entry 7 goes back
  // to size 3, two digits. This relies on the packed list keeping that order.
  for (size_t i = 0; i < packed.size(); ++i) DoneCrossImages[i / 2][i % 2] = packed[i];
}

void TDurezezNumberCover_Done::FreeImages() {
  for (auto& pair : DoneCrossImages)
    for (auto& image : pair) image = nullptr;
}

int TDurezezNumberCover_Done::OnUpdate() {
  if (Number && Number->isDone()) {
    isVisible = 1;
    Number->dAlpha = GetNumberAlphaWhenDone();
  } else {
    isVisible = 0;
  }
  return 0;
}

void TDurezezNumberCover_Done::OnDraw() {
  if (!Number || Number->CurrSize < 0 || Number->CurrSize >= 6) return;
  platform::SetColor(255, 0, 0);
  DrawAppImage(DoneCrossImages[Number->CurrSize][Number->NumIndex > 9 ? 1 : 0], static_cast<float>(Number->x),
               static_cast<float>(Number->y));
  platform::SetColor(255, 255, 255);
}

// The cover is visible from its creation, so during the delay it hides the tile's new state at
// full strength, and as Per grows that state comes through. The earlier alpha is put back for
// whatever is drawn next.
void TDurezezTileCover_Action::OnDraw() {
  if (!Tile) return;
  platform::SetColor(255, 255, 255);
  const float alpha = platform::GetAlpha();
  platform::SetAlpha(1.0f - Per);
  DrawAppImage(Tile->ImageEmpty, Tile->x, Tile->y);
  platform::SetAlpha(alpha);
}

int TDurezezTileCover_Action::OnUpdate() {
  if (AppTime() < WaitTime) return 0;
  if (Per != 1.0f) {
    // Clamping makes Per reach exactly 1, which the test above needs. At the default speed and a
    // frame factor of 1 that takes about ten updates; the removal follows one update later.
    Per = std::min(1.0f, Per + pSpeed * FrameFactor());
    return 1;
  }
  OnFinish();
  // Keep this cover alive until the walk over the tile's covers has moved past it.
  const Ref<TDurezezTileCover_Action> self = RefTo(this);
  if (Tile) Tile->Covers.Remove(self);
  // Free must come after the removal, since it clears the Tile that the removal goes through.
  Free();
  return 0;
}

namespace {
template <typename T>
Ref<T> AddActionCover(const Ref<TDurezezTile>& tile, int delay) {
  Ref<T> cover = New<T>();
  cover->isVisible = 1;
  // WaitTime is a point in application time, not a duration, so covers made together with
  // different delays start one after the other.
  cover->WaitTime = AppTime() + delay;
  cover->SetTile(tile);
  if (tile) tile->AddCover(cover);
  return cover;
}
}  // namespace

Ref<TDurezezTileCover_Show_OK> AddShowOkCover(const Ref<TDurezezTile>& tile, int delay) {
  return AddActionCover<TDurezezTileCover_Show_OK>(tile, delay);
}
Ref<TDurezezTileCover_Show_X> AddShowXCover(const Ref<TDurezezTile>& tile, int delay) {
  return AddActionCover<TDurezezTileCover_Show_X>(tile, delay);
}
Ref<TDurezezTileCover_Brake_OK> AddBrakeOkCover(const Ref<TDurezezTile>& tile, int delay) {
  return AddActionCover<TDurezezTileCover_Brake_OK>(tile, delay);
}
Ref<TDurezezTileCover_Brake_X> AddBrakeXCover(const Ref<TDurezezTile>& tile, int delay) {
  return AddActionCover<TDurezezTileCover_Brake_X>(tile, delay);
}
