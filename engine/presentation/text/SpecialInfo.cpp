/*
 * Shows short messages stacked upwards from the bottom of the screen, each for a time that grows
 * with its length. ShowSpecialInfo puts a message at the front of a shared list, and
 * DrawSpecialInfos draws that list every time it is called, with expired messages removing
 * themselves on the way. InstallSpecialInfoHooks lets the engine's message hooks end up here, in
 * red.
 */
#include "engine/presentation/text/SpecialInfo.h"

#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Graphics.h"
#include "platform/Draw.h"

QT_REGISTER_CLASS(TAppSpecialInfo, Object) {
  c.Field("RGB", &TAppSpecialInfo::RGB, "TRGB");
  c.Field("Text", &TAppSpecialInfo::Text);
}

namespace {

TList<TAppSpecialInfo>& List() {
  static TList<TAppSpecialInfo> list;
  return list;
}

// Falls back to a colour built on the spot when the preset table is too short, so messages can be
// shown before it is filled.
Ref<TRGB> Red() {
  const std::vector<Ref<TRGB>>& presets = ColorPresets();
  if (presets.size() > static_cast<size_t>(kColorRed)) return presets[kColorRed];
  Ref<TRGB> red = New<TRGB>();
  red->SetData(255, 0, 0, 1, 1, 0);
  return red;
}

void ShowRed(const String& text) { ShowSpecialInfo(text, Red()); }

}  // namespace

void TAppSpecialInfo::SetText(StringView text) {
  Text = CreateTextBox(text, nullptr, platform::VirtualResolutionWidth() - 16, 1.0f);
}

int TAppSpecialInfo::Draw(float y) {
  // An expired message reports a height of 0, so the ones above it close the gap in the same pass.
  if (Time < AppTime()) {
    const Ref<TAppSpecialInfo> keep = RefTo(this);
    List().Remove(keep);
    return 0;
  }
  if (RGB) platform::SetColor(RGB->r, RGB->g, RGB->b);
  // Resets font, scale, rotation, blend and alpha, so that whatever was drawn before does not
  // affect the message.
  ClassManager::SetTextClass(nullptr);
  platform::SetFont(nullptr);
  platform::SetScale(1, 1);
  platform::SetRotation(0);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetAlpha(1);
  if (!Text) return 0;
  Text->Draw(platform::VirtualResolutionWidth() * 0.5f, y, 0);
  return platform::FloatToInt(Text->height);
}

Ref<TAppSpecialInfo> ShowSpecialInfo(StringView text, const Ref<TRGB>& colour) {
  Ref<TAppSpecialInfo> info = New<TAppSpecialInfo>();
  // Added at the front, so the newest message is drawn lowest and older ones move up.
  List().AddFirst(info);
  info->SetText(text);
  info->RGB = colour;
  // A text of 20 characters stays for 35 * 20 + 1000 = 1700, and an empty one for 1000.
  info->Time = AppTime() + 35 * static_cast<int64_t>(text.size()) + 1000;
  return info;
}

void DrawSpecialInfos() {
  float y = platform::VirtualResolutionHeight() - 8;
  // Walked on a copy: an expired message leaves the list while it is drawn.
  std::vector<Ref<TAppSpecialInfo>> infos(List().begin(), List().end());
  for (const Ref<TAppSpecialInfo>& info : infos) y -= static_cast<float>(info->Draw(y));
}

const TList<TAppSpecialInfo>& SpecialInfos() { return List(); }

void ClearSpecialInfos() { List().Clear(); }

void InstallSpecialInfoHooks() {
  MainLoop::Hooks().DrawSpecialInfo = DrawSpecialInfos;
  SetSpecialInfoHook(ShowRed);
  SetDisplaySpecialInfoHook(ShowRed);
  TAppScreen::UIHooks().SpecialInfo = ShowRed;
}
