#include "engine/core/appcore/AppAsset.h"

QT_REGISTER_CLASS(TAppAsset, Object) {
  c.Field("Url", &TAppAsset::Url);
  c.Field("isLoaded", &TAppAsset::isLoaded);
  c.Field("isFreeable", &TAppAsset::isFreeable);
}

void TAppAsset::Free() {
  if (!isFreeable) return;
  isLoaded = 0;
  OnFree();
}

void TAppAsset::Load() {
  if (isLoaded) return;
  // Marked first, so an OnLoad that reaches this asset again does not load it twice.
  isLoaded = 1;
  OnLoad();
}
