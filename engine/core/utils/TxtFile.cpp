/*
 * Reads and writes text files as lists of lines and resolves bracketed references by loading the
 * named file anew for each lookup.
 */
#include "engine/core/utils/TxtFile.h"

#include "engine/core/datafiles/Folders.h"
#include "engine/core/utils/TextUtils.h"
#include "platform/Files.h"

QT_REGISTER_CLASS(TTxtFile, platform::Object) { c.Field("txt", &TTxtFile::txt); }

Ref<TTxtFile> CreateTxtFile() { return New<TTxtFile>(); }

Ref<TTxtFile> LoadTxtFile(StringView path) {
  Ref<TTxtFile> file = CreateTxtFile();
  String text;
  if (platform::LoadText(ExpandPath(path), text)) file->txt = platform::SplitLines(text);
  return file;
}

bool SaveTxtFile(const Ref<TTxtFile>& file, StringView path) {
  String text;
  for (const String& line : file->txt) {
    text += line;
    text += u'\n';
  }
  // The path goes to the saver as given; unlike LoadTxtFile, no macros are expanded here.
  return platform::SaveText(path, text);
}

String GetTxtLine(const Ref<TTxtFile>& file, int n) {
  if (n < 1 || n > file->Lines()) return String();
  return file->txt[static_cast<size_t>(n - 1)];
}

std::vector<String> LoadLines(StringView path) {
  String text;
  if (!platform::LoadText(path, text)) return {};
  return platform::SplitLines(text, true);
}

String ResolveTextRef(StringView ref, StringView folder) {
  if (ref.size() < 2) return String();
  const std::vector<String> parts = Explode(ref.substr(1, ref.size() - 2), u"|");
  if (parts.size() < 2) return String();
  return GetTxtLine(LoadTxtFile(String(folder) + parts[0]), platform::ToInt(parts[1]));
}

String TextOrRef(StringView text) {
  if (!text.empty() && text.front() == u'[' && text.back() == u']') return ResolveTextRef(text, u"");
  return String(text);
}
