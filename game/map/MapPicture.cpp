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
  for (int i = 0; i < StripCount; ++i)
    Strips.push_back(LoadAppImage(BaseDir + u"Map/Strip-" + platform::IntToString(i) + u".png",
                                  platform::kImageDefaultFlags, 1));
}

void TMapPicture::UpdateResidentStrips() {
  const float view = platform::VirtualResolutionHeight();
  const float h = static_cast<float>(StripHeight);
  for (int i = 0; i < static_cast<int>(Strips.size()); ++i) {
    const Ref<TAppImage>& strip = Strips[i];
    if (!strip) continue;
    const float top = y + i * h;
    const bool wanted = top < view + h && top + h > -h;
    const bool faraway = top >= view + 2 * h || top + h <= -2 * h;
    if (wanted && !Loaded(strip))
      strip->OnLoad();
    else if (faraway && Loaded(strip))
      strip->OnFree();
  }
}

int TMapPicture::ResidentStrips() const {
  int n = 0;
  for (const Ref<TAppImage>& strip : Strips) n += Loaded(strip) ? 1 : 0;
  return n;
}

void TMapPicture::OnDraw() {
  UpdateResidentStrips();
  const float view = platform::VirtualResolutionHeight();
  const float h = static_cast<float>(StripHeight);
  for (int i = 0; i < static_cast<int>(Strips.size()); ++i) {
    const float top = y + i * h;
    if (top < view && top + h > 0 && Loaded(Strips[i])) DrawAppImage(Strips[i], x, top);
  }
}

void TMapPicture::OnFree() {
  for (const Ref<TAppImage>& strip : Strips)
    if (Loaded(strip)) strip->OnFree();
  Strips.clear();
}
