/*
 * Keeps frame animations as editable lists, turns them into text and back, and blends a series of
 * images by weights. The text form nests: id, name and frames are parted by "|", frames by blanks,
 * and a frame's three numbers by "D", so a name must not contain "|". ComputeFrameWeights works on
 * weights carried over from call to call, and DrawFrameWeights draws the images with them.
 */
#include "engine/presentation/ui/RasterAnim.h"

#include <algorithm>

#include "engine/core/utils/TextUtils.h"
#include "platform/Draw.h"
#include "platform/Fault.h"

using platform::IntToString;
using platform::ToInt;

QT_REGISTER_CLASS(TRasterAnimFrame, Object) {
  c.Field("ImageIndex", &TRasterAnimFrame::ImageIndex);
  c.Field("FrameTime", &TRasterAnimFrame::FrameTime);
  c.Field("DrawDir", &TRasterAnimFrame::DrawDir);
}

QT_REGISTER_CLASS(TRasterAnim, Object) {
  c.Field("Id", &TRasterAnim::Id);
  c.Field("Name", &TRasterAnim::Name);
  c.Field("Frames", &TRasterAnim::Frames);
}

// ---- TRasterAnimFrame

Ref<TRasterAnimFrame> TRasterAnimFrame::Copy() {
  Ref<TRasterAnimFrame> copy = New<TRasterAnimFrame>();
  copy->ImageIndex = ImageIndex;
  copy->FrameTime = FrameTime;
  copy->DrawDir = DrawDir;
  return copy;
}

String TRasterAnimFrame::Save() { return IntToString(ImageIndex) + u"D" + IntToString(FrameTime) + u"D" + IntToString(DrawDir); }

// "3D100D1" gives ImageIndex 3 at the first D, FrameTime 100 at the second, and DrawDir 1 from
// what follows the last. A text without any D sets DrawDir alone.
void TRasterAnimFrame::Load(StringView text) {
  String piece;
  int separators = 0;
  for (char16_t ch : text) {
    if (ch != u'D') {
      piece += ch;
      continue;
    }
    ++separators;
    if (separators == 1) ImageIndex = ToInt(piece);
    if (separators == 2) FrameTime = ToInt(piece);
    piece.clear();
  }
  DrawDir = ToInt(piece);
}

// ---- TRasterAnim

Ref<TRasterAnim> TRasterAnim::Copy() {
  Ref<TRasterAnim> copy = New<TRasterAnim>();
  copy->Id = Id;
  copy->Name = Name;
  for (const Ref<TRasterAnimFrame>& frame : Frames) copy->Frames.push_back(frame ? frame->Copy() : nullptr);
  return copy;
}

int TRasterAnim::GetFrameIndex(const Ref<TRasterAnimFrame>& frame) {
  // Compares objects, not contents. A frame that is not in the list gives 0, the same as the first
  // frame, so callers must pass a frame they know is there.
  for (size_t i = 0; i < Frames.size(); ++i)
    if (Frames[i].Get() == frame.Get()) return static_cast<int>(i);
  return 0;
}

void TRasterAnim::SwapFramesIndex(int i, int j) { std::swap(platform::At(Frames, i), platform::At(Frames, j)); }

void TRasterAnim::SwapFrames(const Ref<TRasterAnimFrame>& a, const Ref<TRasterAnimFrame>& b) {
  SwapFramesIndex(GetFrameIndex(a), GetFrameIndex(b));
}

void TRasterAnim::AddFrame(const Ref<TRasterAnimFrame>& frame) { Frames.push_back(frame); }

void TRasterAnim::RemoveFrame(const Ref<TRasterAnimFrame>& frame) {
  auto it = std::find_if(Frames.begin(), Frames.end(),
                         [&](const Ref<TRasterAnimFrame>& f) { return f.Get() == frame.Get(); });
  if (it != Frames.end()) Frames.erase(it);
}

void TRasterAnim::RemoveFrameIndex(int i) {
  // Called only for its index check, since erase has none of its own.
  platform::At(Frames, i);
  Frames.erase(Frames.begin() + i);
}

String TRasterAnim::Save() {
  String frames;
  for (const Ref<TRasterAnimFrame>& frame : Frames) {
    if (!frame) platform::ThrowNullObject();
    frames += frame->Save() + u" ";
  }
  // Trim takes off the blank after the last frame, so LoadFrames meets blanks only between frames.
  return IntToString(Id) + u"|" + Name + u"|" + platform::Trim(frames);
}

void TRasterAnim::LoadFrames(StringView text) {
  Frames.clear();
  for (const String& piece : Explode(text, u" ")) {
    Ref<TRasterAnimFrame> frame = New<TRasterAnimFrame>();
    frame->Load(piece);
    Frames.push_back(frame);
  }
}

void TRasterAnim::Load(StringView text) {
  const std::vector<String> pieces = Explode(text, u"|");
  // Missing pieces leave their fields alone: "7|walk" sets Id and Name and keeps the frames.
  if (pieces.size() > 0) Id = ToInt(pieces[0]);
  if (pieces.size() > 1) Name = pieces[1];
  if (pieces.size() > 2) LoadFrames(pieces[2]);
}

// ---- Cross-dissolve weights

void ComputeFrameWeights(float per, std::vector<float>& weights, int fadeOut) {
  const int n = static_cast<int>(weights.size());
  // Handled apart because the general case would give k = n, one past the last weight.
  if (per == 1.0f) {
    for (int i = 0; i < n - 1; ++i) weights[static_cast<size_t>(i)] = 0;
    if (n > 0) weights[static_cast<size_t>(n - 1)] = 1;
    return;
  }
  if (per == 0.0f) {
    std::fill(weights.begin(), weights.end(), 0.0f);
    return;
  }
  const float scaled = static_cast<float>(n) * per;
  // With four weights and per = 0.5625, scaled is 2.25, so k is 2 and f is 0.25. Entry 2 gets 0.25
  // and entry 0 gets 0.75 with fadeOut, else 0. Entry 1 is not touched, so the same vector must be
  // passed while per rises.
  const int k = platform::FloatToInt(scaled);
  const float f = scaled - static_cast<float>(k);
  platform::At(weights, k) = f;
  // Entry k-1 keeps the weight it had as the current frame.
  if (k > 1) platform::At(weights, k - 2) = fadeOut ? 1.0f - f : 0.0f;
}

void DrawFrameWeights(const std::vector<Ref<TAppImage>>& images, float per, std::vector<float>& weights, float x,
                      float y) {
  ComputeFrameWeights(per, weights, 0);
  for (size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] == 0) continue;
    platform::SetAlpha(weights[i]);
    DrawAppImage(platform::At(images, static_cast<long long>(i)), x, y, 0);
  }
}
