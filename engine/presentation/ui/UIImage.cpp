/*
 * Resolves, loads, draws and saves the picture of an image widget. LoadOwn reads the flags, scale,
 * handle and url, then either creates and queues the image or leaves it unset for PrepareAsset or
 * OnPrepareFirst to load. The widget's own fields decide how the picture looks: DrawType writes
 * handle and scale into the image before drawing, because copied widgets share one image object.
 * The rectangle fields take effect only while isRectDraw is set. InstallWidgetScreenHooks at the
 * end gives the screen class its way to call widget code.
 */
#include "engine/presentation/ui/UIImage.h"

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/appcore/Loader.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "platform/Draw.h"

using platform::FloatToInt;
using platform::IntToString;
using platform::ToInt;

QT_REGISTER_CLASS(TUIImage, TUIObject) {
  c.Field("Image", &TUIImage::Image);
  c.Field("Url", &TUIImage::Url);
  c.Field("LoadedUrl", &TUIImage::LoadedUrl);
  c.Field("DrawScaleX", &TUIImage::DrawScaleX);
  c.Field("DrawScaleY", &TUIImage::DrawScaleY);
  c.Field("HandleX", &TUIImage::HandleX);
  c.Field("HandleY", &TUIImage::HandleY);
  c.Field("isMipMapped", &TUIImage::isMipMapped);
  c.Field("isFiltered", &TUIImage::isFiltered);
  c.Field("isRectDraw", &TUIImage::isRectDraw);
  c.Field("isLoadedOnDemand", &TUIImage::isLoadedOnDemand);
  c.Field("isLoadNowOn", &TUIImage::isLoadNowOn);
  c.Field("isMidHandled", &TUIImage::isMidHandled);
  c.Field("DoLoadOnDemand", &TUIImage::DoLoadOnDemand);
  c.Field("DrawRectW", &TUIImage::DrawRectW);
  c.Field("DrawRectH", &TUIImage::DrawRectH);
  c.Field("DrawRectStartW", &TUIImage::DrawRectStartW);
  c.Field("DrawRectStartH", &TUIImage::DrawRectStartH);
  c.Field("DrawRectSourceX", &TUIImage::DrawRectSourceX);
  c.Field("DrawRectSourceY", &TUIImage::DrawRectSourceY);
  c.Field("DrawRectSourceW", &TUIImage::DrawRectSourceW);
  c.Field("DrawRectSourceH", &TUIImage::DrawRectSourceH);
}

namespace {

// Null when the root is missing or is not a TAppScreen, so callers test the result before use.
TAppScreen* RootScreenOf(TAppObj& widget) { return dynamic_cast<TAppScreen*>(widget.GetRootScreen()); }

// The substr call clamps to the text's length, so a text shorter than the prefix compares unequal
// instead of reading past its end.
bool StartsWith(StringView text, StringView prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// ---- Helpers

String TUIImage::ScreenFolder() {
  TAppScreen* screen = RootScreenOf(*this);
  return screen ? screen->GetUrl() : String();
}

// isMidHandled takes precedence, and HandleX and HandleY then keep their values without being
// used. A null image is accepted because the reload methods pass on whatever the loader returned.
void TUIImage::ApplyImageSettings(const Ref<TAppImage>& image) {
  if (!image) return;
  if (isMidHandled)
    MidHandleAppImage(image);
  else
    SetAppImageHandle(image, HandleX, HandleY);
  image->SetDrawScale(DrawScaleX, DrawScaleY);
}

void TUIImage::DrawRectOf(const Ref<TAppImage>& image) {
  DrawAppImageRect(image, x + DrawRectStartW, y + DrawRectStartH, DrawRectW, DrawRectH,
                   static_cast<float>(DrawRectSourceX), static_cast<float>(DrawRectSourceY), DrawRectSourceW,
                   DrawRectSourceH, HandleX, HandleY);
}

// Fractions become fixed sizes here, so a later change of image or draw scale does not move the
// rectangle. With image->w at 200 and GetWidth(0) returning 100, a = 0.5 gives a target start of
// 50 while e = 0.5 gives a source start of 100. A null image leaves the old rectangle and mode
// untouched.
void TUIImage::SetRectPercentOf(const Ref<TAppImage>& image, float a, float b, float c, float d, float e, float f,
                                float g, float h) {
  if (!image) return;
  isRectDraw = 1;
  const float sw = static_cast<float>(image->GetWidth(0)), sh = static_cast<float>(image->GetHeight(0));
  const float w = static_cast<float>(image->w), hh = static_cast<float>(image->h);
  DrawRectStartW = a * sw;
  DrawRectStartH = b * sh;
  DrawRectW = c * sw;
  DrawRectH = d * sh;
  DrawRectSourceX = FloatToInt(e * w);
  DrawRectSourceY = FloatToInt(f * hh);
  DrawRectSourceW = g * w;
  DrawRectSourceH = h * hh;
}

void TUIImage::LoadScaleAndHandle(const Ref<TBlockFile>& block) {
  if (const Ref<TBlockFile> scale = block->isBlock(u"DrawScale")) {
    float sx = scale->GetFloat(0), sy = scale->GetFloat(1);
    // Examples: 2 and 0 become 2 and 2, 0 and 3 become 1 and 3, 0 and 0 become 1 and 1. No zero
    // scale gets through, which would make the picture vanish.
    if (sy == 0) sy = sx != 0 ? sx : 1.0f;
    if (sx == 0) sx = 1.0f;
    DrawScaleX = sx;
    DrawScaleY = sy;
  }
  if (const Ref<TBlockFile> handle = block->isBlock(u"Handle")) {
    HandleX = handle->GetInt(0);
    HandleY = handle->GetInt(1);
  }
}

void TUIImage::WorkOutLoadOnDemand() {
  TAppScreen* screen = RootScreenOf(*this);
  // Either side is enough. As isLoadedOnDemand starts at 1, a widget whose block has no "Flags"
  // loads on demand whatever its screen says.
  DoLoadOnDemand = (screen && screen->isLoadingOnDemand) || isLoadedOnDemand ? 1 : 0;
}

void TUIImage::QueueImage(const Ref<TAppImage>& image) {
  // A widget without a picture has nothing to load; a Null asset would end the loading.
  if (!image) return;
  if (TAppScreen* screen = RootScreenOf(*this))
    screen->AddAsset(image);
  else
    ::AddAsset(image);
}

// ---- Operations

void TUIImage::CopyImageData(TUIImage& target) {
  // Both widgets now refer to the same image object, so a scale or handle set on it through one
  // shows in the other until that one's DrawType applies its own.
  target.Image = Image;
  CopyImageLook(target);
}

// The rectangle, isMidHandled and the loading flags are not part of the look and stay as the
// target has them.
void TUIImage::CopyImageLook(TUIImage& target) const {
  target.Url = Url;
  target.LoadedUrl = LoadedUrl;
  target.DrawScaleX = DrawScaleX;
  target.DrawScaleY = DrawScaleY;
  target.HandleX = HandleX;
  target.HandleY = HandleY;
  target.isMipMapped = isMipMapped;
  target.isFiltered = isFiltered;
}

// An empty Url leaves the current Image in place, so a picture given through SetImage survives a
// reload. The path is expanded against the screen's folder at each call.
void TUIImage::Reload() {
  if (Url.empty()) return;
  Image = LoadAppImage(ExpandPath(Url, ScreenFolder()), GetImageFlags(), isLoadNowOn ? 0 : 1, 1.0f, 1.0f);
  ApplyImageSettings(Image);
}

void TUIImage::Reload2() {
  if (Url.empty()) return;
  Image = LoadAppImage(ExpandPath(Url, ScreenFolder()), GetImageFlags(), 0, 1.0f, 1.0f);
  ApplyImageSettings(Image);
}

void TUIImage::ClearRect() { isRectDraw = 0; }

void TUIImage::SetHandle(int hx, int hy) {
  HandleX = hx;
  HandleY = hy;
  // Without this, ApplyImageSettings would keep centring the image and ignore the new handle.
  isMidHandled = 0;
}

void TUIImage::MidHandle() { isMidHandled = 1; }

void TUIImage::SetImage(const Ref<TAppImage>& image, int adopt) {
  Image = image;
  // Without adopt, the widget keeps its own handle and scale and imposes them on the new image at
  // the next draw.
  if (!adopt || !image) return;
  HandleX = image->GetHandleX();
  HandleY = image->GetHandleY();
  DrawScaleX = image->DrawScaleX;
  DrawScaleY = image->DrawScaleY;
}

void TUIImage::SetRect(float w, float h, float sx, float sy, float sw, float sh) {
  isRectDraw = 1;
  DrawRectW = w;
  DrawRectH = h;
  DrawRectSourceX = FloatToInt(sx);
  DrawRectSourceY = FloatToInt(sy);
  DrawRectSourceW = sw;
  DrawRectSourceH = sh;
}

void TUIImage::SetRectPercent(float a, float b, float c, float d, float e, float f, float g, float h) {
  SetRectPercentOf(Image, a, b, c, d, e, f, g, h);
}

Ref<TAppImage> TUIImage::GetImage() { return Image; }
int TUIImage::GetImgWidth() { return AppImageWidth(Image); }
int TUIImage::GetImgHeight() { return AppImageHeight(Image); }

int TUIImage::GetImageFlags() {
  if (isMipMapped && isFiltered) return 6;
  if (isMipMapped) return 4;
  if (isFiltered) return 2;
  return -1;
}

String TUIImage::GetRelativeUrl() { return RelativeToScreen(Url); }

// Undoes the folder that LoadOwn puts in front: with the folder "ui/", "ui/a.png" becomes "a.png".
// A url that lies elsewhere comes back whole.
String TUIImage::RelativeToScreen(const String& url) {
  const String folder = ScreenFolder();
  if (!folder.empty() && StartsWith(url, folder)) return url.substr(folder.size());
  return url;
}

void TUIImage::DrawRectOnly() { DrawRectOf(Image); }

String TUIImage::GetClassString() { return u"Image"; }

// ---- Object steps

void TUIImage::DrawType() {
  if (!Image || platform::GetAlpha() == 0) return;
  // Applied at every draw, so direct changes to the scale, handle or isMidHandled fields show
  // without a reload.
  ApplyImageSettings(Image);
  if (isRectDraw)
    DrawRectOnly();
  else
    DrawAppImage(Image, x, y);
}

void TUIImage::LoadOwn(const Ref<TBlockFile>& block) {
  // Flags come first because the on-demand decision, the image flags and Reload below all read
  // them. Scale and handle must also be known before Reload applies them to the image.
  if (const Ref<TBlockFile> flags = block->isBlock(u"Flags")) SetFlagsFromString(flags->GetString(0));
  LoadScaleAndHandle(block);
  LoadedUrl = BlockGetString(block, u"Url");
  if (LoadedUrl.empty()) {
    Url.clear();
  } else {
    // A "[BDIR]" or "zip::" url already says where it starts and is kept; any other is taken
    // relative to the screen, so "a.png" under "ui/" becomes "ui/a.png".
    Url = StartsWith(LoadedUrl, u"[BDIR]") || StartsWith(LoadedUrl, u"zip::") ? LoadedUrl : ScreenFolder() + LoadedUrl;
    // An empty result means there is no packed path to use, and the url built above stands.
    const String packed = ResolvePackedPath(Url);
    if (!packed.empty()) Url = packed;
  }
  WorkOutLoadOnDemand();
  // Image is not set in this case; PrepareAsset sees DoLoadOnDemand with no image and loads it
  // then.
  if (DoLoadOnDemand) return;
  Reload();
  QueueImage(Image);
}

// Positions 0 and 1 match those LoadScaleAndHandle reads. The url is derived from Url, not
// LoadedUrl, so a picture changed since loading is the one saved.
void TUIImage::SaveOwn(const Ref<TBlockFile>& block) {
  BlockSetFloat(block, u"DrawScale", DrawScaleX, 0);
  BlockSetFloat(block, u"DrawScale", DrawScaleY, 1);
  BlockSetString(block, u"Url", GetRelativeUrl());
  BlockSetInt(block, u"Handle", HandleX, 0);
  BlockSetInt(block, u"Handle", HandleY, 1);
}

void TUIImage::OnFree() {
  TUIObject::OnFree();
  FreeAsset();
}

void TUIImage::FreeAsset() {
  if (Image) Image->Free();
  // Clearing the reference lets OnPrepareFirst or PrepareAsset load the picture again.
  Image = nullptr;
}

void TUIImage::CopyOwn(TGameObject& target) {
  if (auto* image = dynamic_cast<TUIImage*>(&target)) CopyImageData(*image);
}

// Makes sure of a loaded picture whatever the on-demand setting: a missing image is loaded at
// once, and one that Reload created but that is still waiting in the queue is loaded here.
void TUIImage::OnPrepareFirst() {
  if (!Image)
    Reload2();
  else if (!Image->isLoaded)
    Image->Load();
}

void TUIImage::PrepareAsset() {
  if (DoLoadOnDemand && !Image) Reload2();
}

// Factors accumulate: scaling by 2 and then by 0.5 returns to the starting scale.
void TUIImage::ScaleAppObject_Own(float sx, float sy) {
  DrawScaleX *= sx;
  DrawScaleY *= sy;
  if (Image) Image->SetDrawScale(DrawScaleX, DrawScaleY);
}

void TUIImage::SetFlagsFromString(StringView text) {
  const std::vector<String> parts = SplitFlags(text);
  // This order is the saved format and must match GetFlagsString. New flags belong at the end,
  // since a shorter text leaves the remaining flags unchanged: "1 0 1" sets only the first three.
  // Surplus parts are ignored.
  int* flags[] = {&isEnabled, &isMipMapped, &isFiltered, &isLoadNowOn, &isMidHandled, &isLoadedOnDemand};
  for (size_t i = 0; i < parts.size() && i < std::size(flags); ++i) *flags[i] = ToInt(parts[i]);
}

String TUIImage::GetFlagsString() {
  return IntToString(isEnabled) + u" " + IntToString(isMipMapped) + u" " + IntToString(isFiltered) + u" " +
         IntToString(isLoadNowOn) + u" " + IntToString(isMidHandled) + u" " + IntToString(isLoadedOnDemand);
}

// ---- Module functions

int UIImageWidth(const Ref<TUIImage>& widget) {
  // A null widget is an error here, not a width of 0.
  if (!widget) platform::ThrowNullObject();
  return widget->GetImgWidth();
}

int UIImageHeight(const Ref<TUIImage>& widget) {
  if (!widget) platform::ThrowNullObject();
  return widget->GetImgHeight();
}

void InstallWidgetScreenHooks() {
  TScreenUIHooks& hooks = TAppScreen::UIHooks();
  hooks.OnClickGlobal = [](const Ref<TGameObject>&) { TUIObject::OnClickGlobal(); };
  hooks.OnHoverGlobal = [](const Ref<TGameObject>& widget) { TUIObject::OnHoverGlobal(Cast<TUIObject>(widget)); };
  hooks.ForgetHovered = [] { TUIObject::ForgetHovered(); };
  hooks.UIClear = [](TAppObj& obj) {
    if (auto* widget = dynamic_cast<TUIObject*>(&obj)) widget->UIClear();
  };
  hooks.LoadImagesNow = [](TAppObj& root) {
    const Ref<TList<TAppObj>> all = root.GetAllObjects();
    for (const Ref<TAppObj>& obj : *all) {
      if (Ref<TUIImage> image = Cast<TUIImage>(obj)) {
        // Reload reads this flag, so it must be set first. It stays set, and later reloads of the
        // widget also load at once.
        image->isLoadNowOn = 1;
        image->Reload();
      }
    }
  };
}
