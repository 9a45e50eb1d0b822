#pragma once
// Image fonts: one font file rasterised at one pixel size, cached by file and size so every text
// style naming the same font shares one object.
#include <vector>

#include "platform/Font.h"
#include "platform/Rtti.h"

// A font file at a pixel size; a Null Font (a file that could not be loaded) draws as the drawing
// layer's built-in font.
class TAppFont : public Object {
  QT_CLASS(TAppFont);
  Ref<platform::Font> Font;
  String url;  // upper case, as cached
  int Size = 0;

  // Drops the loaded font; the object stays cached and loads again on Load.
  virtual void Free();
  // A bare file name is looked up in the fonts folder; a path with a folder, or an "INCBIN::" name,
  // is opened as given.
  virtual void Load();
};

// The cached font of that file (without regard to case) and size, made and loaded when new; never
// Null.
Ref<TAppFont> GetAppFont(StringView url, int size);
// Every font made so far, in order.
const std::vector<Ref<TAppFont>>& AppFonts();
