#pragma once
// Ini files: sections in square brackets holding id-value pairs ("App.ini", the variables files),
// and the reader that takes the values of name = value lines into an array.
#include <vector>

#include "platform/Object.h"
#include "platform/Rtti.h"
#include "platform/String.h"

// One id-value pair of an ini section.
class TIniParam : public Object {
  QT_CLASS(TIniParam);
  String id;
  String data;

  String ToString() const;  // id, " = ", data
  int GetBool() const;      // 1 for TRUE in any case, else 0
  float GetFloat() const;
  int GetInt() const;
};

// One section of an ini file.
class TIniBlock : public Object {
  QT_CLASS(TIniBlock);
  String name;
  std::vector<Ref<TIniParam>> params;

  // The data of the first pair whose id matches without regard to case; "" when none.
  String GetParam(StringView paramId) const;
  int GetParamInt(StringView paramId) const;
  float GetParamFloat(StringView paramId) const;
  void SetParamInt(StringView paramId, int value);
  void SetParamFloat(StringView paramId, float value);
  // Replaces the data of the first matching pair, else appends a pair as given.
  void SetParam(StringView paramId, StringView text);
  String ToString() const;
};

// Reads and parses a file; a file that cannot be read gives no sections.
std::vector<Ref<TIniBlock>> LoadIniFile(StringView path);
// Parses ini text into sections in file order.
std::vector<Ref<TIniBlock>> ParseIniText(StringView text);
bool SaveIniFile(const std::vector<Ref<TIniBlock>>& blocks, StringView path);
Ref<TIniBlock> CreateIniBlock(StringView name);
// Both texts are stored in upper case.
Ref<TIniParam> CreateIniParam(StringView paramId, StringView data);
// One section from its header token and the tokens after it, up to the next header.
Ref<TIniBlock> ParseIniBlock(StringView header, const std::vector<String>& tokens, size_t& pos);
std::vector<String> SplitIniTokens(StringView text);

// The values of the lines of a name, "=" and a value; empty for a missing file.
std::vector<String> LoadValueArray(StringView path);
std::vector<int> LoadIntValueArray(StringView path);
std::vector<float> LoadFloatValueArray(StringView path);
