#pragma once
// A screen class without behaviour of its own; known to the type registry, never made.
#include "engine/core/appcore/AppScreen.h"

// A screen that prepares nothing and reads no input.
class TTempScreen : public TAppScreen {
  QT_CLASS(TTempScreen);
  void OnPrepare() override {}
  void Interface() override {}
};
