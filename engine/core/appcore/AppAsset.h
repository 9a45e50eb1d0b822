#pragma once
// The base of everything a screen loads and frees as a unit; images and sounds derive from it.
#include "platform/Rtti.h"
#include "platform/String.h"

// A loadable asset: loaded once until freed, and never freed while isFreeable is clear.
class TAppAsset : public Object {
  QT_CLASS(TAppAsset);
  String Url;
  int isLoaded = 0;
  int isFreeable = 1;

  virtual void OnFree() {}
  virtual void Free();
  virtual void OnLoad() {}
  virtual void Load();
};
