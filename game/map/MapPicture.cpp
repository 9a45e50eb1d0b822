/*
 * Shows a very tall picture as a column of strips while holding few textures at a time. OnSetup
 * creates the strip entries, and OnDraw first brings their textures in line with the current y and
 * then draws the strips in view. OnFree gives back both textures and pending decodes.
 */
#include "game/map/MapPicture.h"

#include "engine/core/datafiles/Folders.h"
#include "platform/Draw.h"

QT_REGISTER_CLASS(TMapPicture, TGameObject) {
  c.Field("StripCount", &TMapPicture::StripCount);
  c.Field("StripHeight", &TMapPicture::StripHeight);
}

namespace {

bool Loaded(const Ref<TAppImage>& strip) { return strip && strip->HoldsTexture(); }

}  // namespace

void TMapPicture::OnRegisterFields() {
  RegisterField(u"StripCount");
  RegisterField(u"StripHeight");
}

void TMapPicture::OnSetup() {
  Strips.clear();
  asked_.clear();
  // Makes the first update see no movement, so nothing is decoded ahead until the picture really
  // scrolls.
  lastY_ = y;
  for (int i = 0; i < StripCount; ++i)
    Strips.push_back(LoadAppImage(BaseDir + u"Map/Strip-" + platform::IntToString(i) + u".png",
                                  platform::kImageDefaultFlags, 1));
}

void TMapPicture::UpdateResidentStrips() {
  const float view = platform::VirtualResolutionHeight();
  const float h = static_cast<float>(StripHeight);
  // Which way the picture moves: the strips coming that way are decoded ahead on workers, so the
  // frame that brings one into reach only hands its pixels to the renderer.
  const float moved = y - lastY_;
  lastY_ = y;
  asked_.resize(Strips.size(), 0);
  for (int i = 0; i < static_cast<int>(Strips.size()); ++i) {
    const Ref<TAppImage>& strip = Strips[i];
    if (!strip) continue;
    const float top = y + i * h;
    // Within k strips' heights of the view.
    auto near = [&](float k) { return top < view + k * h && top + h > -k * h; };
    // Loading starts within one strip's height and freeing only beyond two, so a strip in between
    // keeps its state and small movements back and forth do not reload it. With a view of 800 and
    // strips of 650, one below loads when its top is under 1450 and goes at 2100.
    const bool wanted = near(1);
    const bool faraway = !near(2);
    if (wanted && !Loaded(strip)) {
      strip->OnLoad();
      asked_[i] = 0;
    } else if (faraway && Loaded(strip)) {
      strip->OnFree();
    }
    if (Loaded(strip) || !strip->Texture) continue;
    // A growing y moves the picture down, so strips above the view are coming; a falling y brings
    // those below.
    const bool coming = (moved > 0 && top + h <= 0) || (moved < 0 && top >= view);
    if (!asked_[i] && coming && near(kStripsAhead)) {
      strip->Texture->DecodeAhead();
      asked_[i] = 1;
    } else if (asked_[i] && !near(kStripsAhead)) {
      // The picture turned away before the strip was needed, so its decoded pixels are dropped.
      strip->Texture->ForgetDecodedAhead();
      asked_[i] = 0;
    }
  }
}

int TMapPicture::ResidentStrips() const {
  int n = 0;
  for (const Ref<TAppImage>& strip : Strips) n += Loaded(strip) ? 1 : 0;
  return n;
}

void TMapPicture::OnDraw() {
  // Must precede drawing, so a strip that has just come into view is loaded in the same frame.
  UpdateResidentStrips();
  const float view = platform::VirtualResolutionHeight();
  const float h = static_cast<float>(StripHeight);
  for (int i = 0; i < static_cast<int>(Strips.size()); ++i) {
    const float top = y + i * h;
    if (top < view && top + h > 0 && Loaded(Strips[i])) DrawAppImage(Strips[i], x, top);
  }
}

void TMapPicture::OnFree() {
  for (size_t i = 0; i < Strips.size(); ++i) {
    const Ref<TAppImage>& strip = Strips[i];
    if (Loaded(strip)) strip->OnFree();
    if (strip && strip->Texture && i < asked_.size() && asked_[i]) strip->Texture->ForgetDecodedAhead();
  }
  Strips.clear();
  asked_.clear();
}
