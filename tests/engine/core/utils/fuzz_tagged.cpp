// Random bytes through the text-file and tagged-text readers and the text cutter: nothing may
// crash or hang, text-file lines hold no line ends, every tag is upper case and answers with its
// first entry, and the cut pieces join back into the text.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/utils/TaggedTexts.h"
#include "engine/core/utils/TextUtils.h"
#include "engine/core/utils/TxtFile.h"
#include "platform/Files.h"

namespace {

// A private folder standing in for the language folder, made once per run.
const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/fuzz_tagged.XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    const std::string f = std::string(pattern) + "/";
    platform::CreateDir(platform::FromUtf8(f + "txt"));
    LocalFolder = platform::FromUtf8(f);
    std::atexit([] { std::filesystem::remove_all(platform::ToUtf8(LocalFolder)); });
    return f;
  }();
  return folder;
}

void CheckJoins(const String& text, const std::vector<String>& pieces, StringView sep) {
  const String joined = JoinList(pieces, sep);
  if (joined != text && joined + String(sep) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "txt/TaggedTexts.txt";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  const Ref<TTxtFile> file = LoadTxtFile(platform::FromUtf8(path));
  for (const String& line : file->txt)
    if (line.find_first_of(u"\r\n") != String::npos) std::abort();
  if (!GetTxtLine(file, 0).empty() || !GetTxtLine(file, file->Lines() + 1).empty()) std::abort();
  for (const String& line : LoadLines(platform::FromUtf8(path)))
    if (line.find(u'\n') != String::npos) std::abort();

  LoadTaggedTexts();
  if (!TaggedTextsLoaded()) std::abort();
  for (const Ref<TTextTag>& tag : TaggedTexts()) {
    if (tag->Tag != platform::ToUpper(tag->Tag)) std::abort();
    String first;
    for (const Ref<TTextTag>& t : TaggedTexts())
      if (t->Tag == tag->Tag) {
        first = t->Text;
        break;
      }
    if (GetTaggedText(tag->Tag) != first) std::abort();
  }

  // The first characters choose the separators and quotes for the cutter.
  const String text = platform::DecodeText(bytes);
  const String sep = text.substr(0, text.empty() ? 0 : 1 + text[0] % 2);
  const String open = text.size() > 2 ? text.substr(2, 1) : String();
  const String close = text.size() > 3 ? text.substr(3, 1) : String();
  CheckJoins(text, Explode(text, sep), sep);
  CheckJoins(text, SplitOnChar(text, sep.substr(0, 1)), sep.substr(0, 1));
  Explode(text, sep, open, close);
  ExplodeQuoted(text, sep, open, close);
  SplitWordsAndLines(text);
  ExplodeInts(text, sep);
  for (int mode = 0; mode < 3; ++mode) {
    size_t kept = RemoveBetween(text, open, close, mode).size();
    for (const String& run : ExtractBetween(text, open, close, mode)) kept += run.size();
    if (kept > text.size()) std::abort();
  }
  ValueKind(text);
  TextToFlag(text);
  BlendFromName(text);
  NumberToText(platform::ToFloat(text));
  FormatFixed(platform::ToDouble(text), text.empty() ? 2 : text[0] % 12);
  return 0;
}
