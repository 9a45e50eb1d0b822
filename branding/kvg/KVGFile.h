#pragma once
// The KVG text configuration format shared by the maker's games: groups of named entries, each
// entry holding string or float values, addressed by paths of names joined by "::". The file is
// shared with other games, so the reader keeps what it does not know and saving writes it back.
#include <vector>

#include "platform/List.h"
#include "platform/Rtti.h"
#include "platform/String.h"

// One named entry and its values.
class TKVGEntry : public Object {
  QT_CLASS(TKVGEntry);
  String _id;
  std::vector<String> _value;
  int _type = 0;  // 0 string, 1 float

  // "name = values" as written in the file.
  virtual String toTxt();
  // Stores the text at the index, growing the array with "" as needed.
  virtual void setValue(StringView text, int index);
  virtual void createArray(int size);
};

// A named group of entries and sub-groups.
class TKVGGroup : public Object {
  QT_CLASS(TKVGGroup);
  String _id;
  int _pos = 0;  // while reading: just after the group's closing brace
  TList<TKVGGroup> _listaGrup;
  TList<TKVGEntry> _listaWpisow;

  virtual String save(StringView indent);
  virtual void showGroup(StringView indent);
  // First sub-group or entry of the name, without regard to case; Null when none.
  virtual Ref<TKVGGroup> getGroup(StringView name);
  virtual Ref<TKVGEntry> getEntry(StringView name);
  virtual void setStringEntry(StringView name, StringView text, int index);
  virtual void setFloatEntry(StringView name, float value, int index);
  virtual Ref<TKVGEntry> _addEntry(StringView name, StringView text, int index);
};

// A KVG file: its root group "MAINGROUP" and where it was read from.
class TKVGFile : public Object {
  QT_CLASS(TKVGFile);
  Ref<TKVGGroup> _grupa;
  String _path;
  String _realPath;
  String _txt;

  // Groups nested deeper than this make the text unreadable.
  static constexpr int kMaxDepth = 64;

  TKVGFile();
  // Written through a temporary file and a rename, so a torn write never leaves half a file.
  virtual bool save(StringView path);
  // 1 when the file was read; 0 (and an empty root) when it is missing, empty or malformed.
  virtual int Load(StringView path);
  // The text read as a file's contents; 1 when it is well formed.
  int ReadText(StringView text);
  // The "{" and "}" outside double quotes balance.
  virtual bool checkGroups(StringView text);
  virtual bool checkTxt();
  virtual Ref<TKVGGroup> readAll(StringView text, StringView name);
  virtual String myTrim(StringView text);
  virtual Ref<TKVGEntry> readEntry(StringView text);
  virtual Ref<TKVGGroup> getGroupSet(const std::vector<String>& parts);
  virtual void setString(StringView path, StringView text, int index);
  virtual void setFloat(StringView path, float value, int index);
  virtual String getString(StringView path, int index);
  virtual float getFloat(StringView path, int index, bool debug);
  virtual Ref<TKVGGroup> getGroup(const std::vector<String>& parts);
  virtual void mPrintAll();
  virtual void errorMsg(StringView text);
  virtual String ToString();

private:
  Ref<TKVGGroup> ReadGroup(StringView text, size_t& pos, StringView name, int depth, bool& tooDeep);
};

Ref<TKVGFile> NewKVGFile();
// A new file object, read from the path when it exists; returned whether reading worked or not.
Ref<TKVGFile> LoadKVGFile(StringView path);
// 1 when the file can be read whole as text, 0 when it cannot (missing, a folder, no permission).
// Whether its groups balance is Load's answer: the newsletter tells an unreadable file from a
// damaged one.
int TryLoadKVGFile(StringView path);
// No file, or one without any text: a torn or empty file is the same as none.
bool IsKVGFileMissing(StringView path);
// A value path cut at "::".
std::vector<String> SplitKVGPath(StringView path);
