#pragma once
// Text files as numbered lines: every screen's per-language text file and the game's tips,
// awards and credits files are read through TTxtFile, and "[file|line]" references in data pick
// one line of such a file.
#include <vector>

#include "platform/Object.h"
#include "platform/Rtti.h"
#include "platform/String.h"

// The lines of a text file, without line ends, looked up from 1.
class TTxtFile : public Object {
  QT_CLASS(TTxtFile);
  std::vector<String> txt;

  virtual int Lines() const { return static_cast<int>(txt.size()); }
};

Ref<TTxtFile> CreateTxtFile();
// The path's macros expanded, the file decoded by its byte-order mark and cut at every line feed;
// carriage returns are dropped wherever they stand, and a last line counts unless it is empty.
// A file that cannot be read gives an empty TTxtFile.
Ref<TTxtFile> LoadTxtFile(StringView path);
// Every line followed by "\n", through the platform's text saver; false when it cannot write.
bool SaveTxtFile(const Ref<TTxtFile>& file, StringView path);
// Line n counted from 1; "" for n below 1 or past the last line.
String GetTxtLine(const Ref<TTxtFile>& file, int n);
// The file's text as it is (no macros) cut at line feeds, carriage returns kept; none for a file
// that cannot be read.
std::vector<String> LoadLines(StringView path);
// ref is "[" file "|" line "]": that line of the file in folder. "" for a reference without a
// line number.
String ResolveTextRef(StringView ref, StringView folder);
// ResolveTextRef for a text in square brackets, else the text itself.
String TextOrRef(StringView text);
