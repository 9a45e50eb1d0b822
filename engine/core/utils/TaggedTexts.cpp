/*
 * Loads the tagged texts of the current language into one list shared by the whole program and
 * looks them up by tag. LoadTaggedTexts must run before lookups return real texts, and a later
 * load replaces the list.
 */
#include "engine/core/utils/TaggedTexts.h"

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/utils/TxtFile.h"
#include "platform/Files.h"

QT_REGISTER_CLASS(TTextTag, platform::Object) {
  c.Field("Tag", &TTextTag::Tag);
  c.Field("Text", &TTextTag::Text);
}

namespace {

struct TaggedState {
  // Kept apart from the loaded flag: when a later load finds no file, the old entries stay here
  // but GetTaggedText no longer serves them.
  std::vector<Ref<TTextTag>> tags;
  bool loaded = false;
};

TaggedState& State() {
  static TaggedState state;
  return state;
}

}  // namespace

void LoadTaggedTexts() {
  TaggedState& state = State();
  state.loaded = false;
  const String path = LocalFolder + u"txt/TaggedTexts.txt";
  if (platform::FileType(path) != platform::FILETYPE_FILE) {
    WarningFileNotFound(path, u"");
    return;
  }
  // Set before the lines are read, so a syntax error that ends the reading still leaves the
  // earlier entries available.
  state.loaded = true;
  state.tags.clear();
  const Ref<TTxtFile> file = LoadTxtFile(path);
  for (int n = 1; n <= file->Lines(); ++n) {
    const String& line = file->txt[static_cast<size_t>(n - 1)];
    if (platform::Trim(line).empty()) continue;
    // Caught first because the comment test below reads a second character. Reading goes on with
    // the next line.
    if (line.size() == 1) {
      ErrorTaggedTextSyntax(n, u"");
      continue;
    }
    if (line[0] == u'/' && line[1] == u'/') continue;
    if (line[0] != u'{') {
      ErrorTaggedTextSyntax(n, u"Tag should start by '{'.");
      return;
    }
    const size_t close = line.find(u'}', 1);
    Ref<TTextTag> tag = New<TTextTag>();
    String text;
    if (close == String::npos) {
      // Without a closing brace the whole rest of the line is the tag and the text stays empty.
      tag->Tag = platform::ToUpper(StringView(line).substr(1));
    } else {
      // "{ok} Yes" gives the tag "OK" and, once the blank is gone, the text "Yes".
      tag->Tag = platform::ToUpper(StringView(line).substr(1, close - 1));
      text = line.substr(close + 1);
    }
    // The blank after "}" goes; a text of one character is kept whole.
    if (text.size() >= 2) text.erase(0, 1);
    tag->Text = std::move(text);
    state.tags.push_back(tag);
  }
}

String GetTaggedText(StringView tag) {
  const TaggedState& state = State();
  if (!state.loaded) return u"(Text Tags File not initiated!)";
  const String up = platform::ToUpper(tag);
  for (const Ref<TTextTag>& t : state.tags)
    if (t->Tag == up) return t->Text;
  return String();
}

const std::vector<Ref<TTextTag>>& TaggedTexts() { return State().tags; }

bool TaggedTextsLoaded() { return State().loaded; }
