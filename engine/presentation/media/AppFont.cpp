/*
 * Hands out fonts from a list that is never emptied, searched by upper-cased name and size. A new
 * font is loaded before it joins the list, even when loading gives a null Font, so a later request
 * for it returns the same object without trying the file again.
 */
#include "engine/presentation/media/AppFont.h"

#include "engine/core/datafiles/Folders.h"

QT_REGISTER_CLASS(TAppFont, Object) {
  c.Field("Font", &TAppFont::Font, "TImageFont");
  c.Field("url", &TAppFont::url);
  c.Field("Size", &TAppFont::Size);
}

namespace {

// Lives as long as the process, like the fonts in it.
std::vector<Ref<TAppFont>>& Cache() {
  static auto* cache = new std::vector<Ref<TAppFont>>();
  return *cache;
}

bool OpensAsGiven(const String& url) {
  // "A.TTF" is looked up in the fonts folder, while "X/A.TTF" and "INCBIN::A.TTF" go to the loader
  // unchanged.
  if (url.find_first_of(u"/\\") != String::npos) return true;
  return platform::ToUpper(url.substr(0, 8)) == u"INCBIN::";
}

}  // namespace

void TAppFont::Free() { Font = nullptr; }

void TAppFont::Load() { Font = platform::Font::Load(OpensAsGiven(url) ? url : FontsFolder + url, Size); }

Ref<TAppFont> GetAppFont(StringView url, int size) {
  // The upper-cased name is both the search key and the name Load opens.
  const String key = platform::ToUpper(url);
  for (const Ref<TAppFont>& f : Cache())
    if (f->url == key && f->Size == size) return f;
  Ref<TAppFont> font = New<TAppFont>();
  font->url = key;
  font->Size = size;
  font->Load();
  Cache().push_back(font);
  return font;
}

const std::vector<Ref<TAppFont>>& AppFonts() { return Cache(); }
