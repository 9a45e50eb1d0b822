#pragma once
// The localised tagged texts of "txt/TaggedTexts.txt" in the language folder: one text per line
// as "{", the tag, "}", a blank and the text, with "//" comment lines. Widgets and the game ask
// for a text by its tag.
#include <vector>

#include "platform/Object.h"
#include "platform/Rtti.h"
#include "platform/String.h"

// One tagged text: its tag in upper case and the text.
class TTextTag : public Object {
  QT_CLASS(TTextTag);
  String Tag;
  String Text;
};

// Reads the file of the current language folder into the engine-wide list. A missing file is
// warned about and leaves the texts unloaded; the first line that does not start with "{" is
// reported and ends the reading, keeping the entries before it.
void LoadTaggedTexts();
// The text of the first entry with the tag (compared in upper case); "" for a tag not in the
// file, and "(Text Tags File not initiated!)" until a load has found the file.
String GetTaggedText(StringView tag);

// The entries in file order, and whether the last load found the file.
const std::vector<Ref<TTextTag>>& TaggedTexts();
bool TaggedTextsLoaded();
