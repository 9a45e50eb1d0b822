/*
 * Runs the short coin animations that mark earned cash. AddCashCaption builds a caption, gives it
 * its place and its times through Start and appends it to the list; OnDraw then calls Update on
 * every caption, draws those that are running and unlinks those that have ended. Setup must have
 * loaded the shared coin strip first, as Draw takes its pictures from there.
 */
#include "game/maingame/Captions.h"

#include <algorithm>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppTime.h"
#include "game/durezez/DurezezSettings.h"
#include "platform/Draw.h"
#include "platform/Random.h"

QT_REGISTER_CLASS(TCaption, Object) {
  c.Field("x", &TCaption::x);
  c.Field("y", &TCaption::y);
  c.Field("Alpha", &TCaption::Alpha);
  c.Field("StartTime", &TCaption::StartTime);
}

QT_REGISTER_CLASS(TCashCaption, TCaption) {
  c.Field("Frame", &TCashCaption::Frame);
  c.Field("StartFrame", &TCashCaption::StartFrame);
  c.Field("NextFrame", &TCashCaption::NextFrame);
  c.Field("LifeTime", &TCashCaption::LifeTime);
  c.Field("Scale", &TCashCaption::Scale);
}

QT_REGISTER_CLASS(TCaptionsDisplayer, TGameObject) {
  c.Field("Captions", &TCaptionsDisplayer::Captions, "TList");
  c.Method("AddCashCaption", &TCaptionsDisplayer::AddCashCaption);
}

namespace {
// Coins are drawn at their own size on tiles of this many pixels and more.
constexpr int kFullSizeTile = 40;
int Now() { return static_cast<int>(AppTime()); }
}  // namespace

void TCashCaption::Setup() {
  CoinFrames = LoadAtlasImages(BaseDir + u"MainGame/Coin.png");
  for (const Ref<TAppImage>& frame : CoinFrames) MidHandleAppImage(frame);
}

void TCashCaption::Start(int delay) {
  const int now = Now();
  Frame = 0;
  Alpha = 0;
  StartFrame = platform::Rand(0, kSpinFrames);
  const int tile = GetCurrentTileSize(-1);
  // Shrinks the coin with small tiles but never enlarges it: a 20 pixel tile gives 0.5, a 60 pixel
  // one still 1.
  Scale = tile >= kFullSizeTile ? 1.0f : static_cast<float>(tile) / static_cast<float>(kFullSizeTile);
  NextFrame = now + 25;
  LifeTime = now + kDuration + delay;
  StartTime = now + delay;
}

int TCashCaption::Update() {
  const int now = Now();
  if (now < StartTime) return -1;
  if (now > LifeTime) return 1;
  // 1 at the start of the whole 400 ms, 0 at the end.
  const float e = std::clamp(static_cast<float>(LifeTime - now) / static_cast<float>(kDuration), 0.0f, 1.0f);
  // Fades in over the first 120 ms (e from 1 to 0.7), stays full, and fades out over the last 100
  // ms (e below 0.25).
  if (e >= 0.7f)
    Alpha = 1.0f - (e - 0.7f) / 0.3f;
  else if (e >= 0.25f)
    Alpha = 1.0f;
  else
    Alpha = e / 0.25f;
  y -= kRiseSpeed * FrameFactor();
  // e falls, so the frames run backwards; StartFrame 15 at e 0.5 gives 25, wrapped to 5. The
  // result stays within 0 to 20, which needs 21 pictures.
  Frame = static_cast<int>(static_cast<float>(StartFrame) + e * static_cast<float>(kSpinFrames));
  if (Frame > kSpinFrames) Frame -= kSpinFrames;
  return 0;
}

void TCashCaption::Draw() {
  // A strip with fewer frames than the spin needs draws nothing rather than past its end.
  if (Frame < 0 || Frame >= static_cast<int>(CoinFrames.size())) return;
  platform::SetScale(Scale, Scale);
  platform::SetRotation(0);
  platform::SetBlend(3);
  platform::SetAlpha(Alpha);
  platform::SetColor(255, 255, 255);
  DrawAppImage(CoinFrames[static_cast<size_t>(Frame)], x, y);
}

void TCaptionsDisplayer::AddCashCaption(int px, int py, int delay) {
  Ref<TCashCaption> caption = New<TCashCaption>();
  caption->x = static_cast<float>(px);
  caption->y = static_cast<float>(py);
  caption->Start(delay);
  Captions.AddLast(caption);
}

void TCaptionsDisplayer::OnDraw() {
  for (auto it = Captions.begin(); it != Captions.end(); ++it) {
    // Copied, not referenced, so the caption outlives its link when RemoveLink drops it.
    const Ref<TCaption> caption = *it;
    const int state = caption->Update();
    if (state == 1)
      Captions.RemoveLink(it.GetLink());
    else if (state == 0)
      caption->Draw();
  }
}
