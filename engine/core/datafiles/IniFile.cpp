/*
 * Reads ini text into sections of id-value pairs, looks values up or changes them, and writes them
 * back. Loading runs from the file's text through SplitIniTokens to ParseIniText, which hands each
 * header to ParseIniBlock; both share one position in the token list. LoadValueArray and its
 * number forms work apart from this, line by line, and keep only what follows the equals sign.
 */
#include "engine/core/datafiles/IniFile.h"

#include "platform/Files.h"

using platform::S;

QT_REGISTER_CLASS(TIniParam, Object) {
  c.Field("id", &TIniParam::id);
  c.Field("data", &TIniParam::data);
  c.Method("ToString", &TIniParam::ToString);
  c.Method("GetBool", &TIniParam::GetBool);
  c.Method("GetFloat", &TIniParam::GetFloat);
  c.Method("GetInt", &TIniParam::GetInt);
}

QT_REGISTER_CLASS(TIniBlock, Object) {
  c.Field("name", &TIniBlock::name);
  c.Field("params", &TIniBlock::params);
  // The lambdas take String where the methods take a StringView.
  c.Method("GetParam", [](TIniBlock& self, const String& id) { return self.GetParam(id); });
  c.Method("GetParamInt", [](TIniBlock& self, const String& id) { return self.GetParamInt(id); });
  c.Method("GetParamFloat", [](TIniBlock& self, const String& id) { return self.GetParamFloat(id); });
  c.Method("SetParamInt", [](TIniBlock& self, const String& id, int v) { self.SetParamInt(id, v); });
  c.Method("SetParamFloat", [](TIniBlock& self, const String& id, float v) { self.SetParamFloat(id, v); });
  c.Method("SetParam", [](TIniBlock& self, const String& id, const String& v) { self.SetParam(id, v); });
  c.Method("ToString", &TIniBlock::ToString);
}

String TIniParam::ToString() const { return id + S(" = ") + data; }

// Only the word TRUE counts, so "1" gives 0.
int TIniParam::GetBool() const { return platform::ToUpper(data) == u"TRUE" ? 1 : 0; }

float TIniParam::GetFloat() const { return platform::ToFloat(data); }

int TIniParam::GetInt() const { return platform::ToInt(data); }

String TIniBlock::GetParam(StringView paramId) const {
  for (const auto& p : params)
    if (p && platform::EqualsNoCase(p->id, paramId)) return p->data;
  return String();
}

// An absent id and an empty value both reach ToInt as "", so the caller cannot tell them apart.
int TIniBlock::GetParamInt(StringView paramId) const { return platform::ToInt(GetParam(paramId)); }

float TIniBlock::GetParamFloat(StringView paramId) const { return platform::ToFloat(GetParam(paramId)); }

void TIniBlock::SetParamInt(StringView paramId, int value) { SetParam(paramId, platform::IntToString(value)); }

void TIniBlock::SetParamFloat(StringView paramId, float value) {
  SetParam(paramId, platform::FloatToString(value));
}

// Keeps the case of the text, unlike pairs made by CreateIniParam, which are in upper case.
// Lookups ignore case, so both kinds of id are found.
void TIniBlock::SetParam(StringView paramId, StringView text) {
  for (const auto& p : params)
    if (p && platform::EqualsNoCase(p->id, paramId)) {
      p->data = String(text);
      return;
    }
  Ref<TIniParam> p = New<TIniParam>();
  p->id = String(paramId);
  p->data = String(text);
  params.push_back(p);
}

String TIniBlock::ToString() const {
  String out = S("[") + name + S("]\n");
  for (const auto& p : params)
    if (p) out += p->ToString() + u'\n';
  return out;
}

// Splits at spaces and line breaks and makes each "=" a token of its own: "X=1 2" gives "X", "=",
// "1", "2". Words that are empty after trimming are dropped, so the parser may read a token's
// first character without a test.
std::vector<String> SplitIniTokens(StringView text) {
  std::vector<String> tokens;
  String word;
  auto flush = [&] {
    String t = platform::Trim(word);
    if (!t.empty()) tokens.push_back(std::move(t));
    word.clear();
  };
  for (char16_t c : text) {
    if (c == u' ' || c == u'\n') {
      flush();
    } else if (c == u'=') {
      flush();
      tokens.push_back(u"=");
    } else {
      word += c;
    }
  }
  flush();
  return tokens;
}

// Takes tokens in threes, id, "=" and value, without checking the middle one. Values must
// therefore be single words: in "X = a b" the "b" would start the next group. On return pos stands
// at the next header or at the end.
Ref<TIniBlock> ParseIniBlock(StringView header, const std::vector<String>& tokens, size_t& pos) {
  // Strips the first and last character, the brackets; a shorter header gives an empty name.
  Ref<TIniBlock> block = CreateIniBlock(header.size() >= 2 ? header.substr(1, header.size() - 2) : StringView());
  std::vector<String> three;
  // A value that begins with "[" ends the section as well. A group still short of three tokens is
  // then dropped.
  while (pos < tokens.size() && tokens[pos][0] != u'[') {
    three.push_back(tokens[pos++]);
    if (three.size() == 3) {
      block->params.push_back(CreateIniParam(three[0], three[2]));
      three.clear();
    }
  }
  return block;
}

std::vector<Ref<TIniBlock>> ParseIniText(StringView text) {
  const std::vector<String> tokens = SplitIniTokens(text);
  std::vector<Ref<TIniBlock>> blocks;
  size_t pos = 0;
  while (pos < tokens.size()) {
    const String& t = tokens[pos++];
    // Tokens before the first header belong to no section and are passed over.
    if (t[0] == u'[') blocks.push_back(ParseIniBlock(t, tokens, pos));
  }
  return blocks;
}

std::vector<Ref<TIniBlock>> LoadIniFile(StringView path) {
  String text;
  if (!platform::LoadText(path, text)) return {};
  return ParseIniText(text);
}

// Writes an empty line after each section, which the parser ignores. Loading the file again puts
// ids and values in upper case.
bool SaveIniFile(const std::vector<Ref<TIniBlock>>& blocks, StringView path) {
  String text;
  for (const auto& b : blocks)
    if (b) text += b->ToString() + u'\n';
  return platform::SaveText(path, text);
}

Ref<TIniBlock> CreateIniBlock(StringView name) {
  Ref<TIniBlock> block = New<TIniBlock>();
  block->name = String(name);
  return block;
}

Ref<TIniParam> CreateIniParam(StringView paramId, StringView data) {
  Ref<TIniParam> p = New<TIniParam>();
  p->id = platform::ToUpper(paramId);
  p->data = platform::ToUpper(data);
  return p;
}

// The value is everything after the line's first "=", spaces included: "A = 5" gives " 5" and
// "a=b=c" gives "b=c". A line without "=" adds nothing, while "a=" adds an empty value.
std::vector<String> LoadValueArray(StringView path) {
  std::vector<String> values;
  if (platform::FileType(path) != platform::FILETYPE_FILE) return values;
  String text;
  if (!platform::LoadText(path, text)) return values;
  bool inValue = false;
  String value;
  for (char16_t c : text) {
    if (c == u'\n') {
      if (inValue) values.push_back(std::move(value));
      // Also brings the string back to a known state after the move.
      value.clear();
      inValue = false;
    } else if (inValue) {
      value += c;
    } else if (c == u'=') {
      inValue = true;
    }
  }
  // A last line without a line break keeps its value too.
  if (inValue) values.push_back(std::move(value));
  return values;
}

// Gives one number for each value, so positions match those of LoadValueArray.
std::vector<int> LoadIntValueArray(StringView path) {
  std::vector<int> out;
  for (const String& v : LoadValueArray(path)) out.push_back(platform::ToInt(v));
  return out;
}

std::vector<float> LoadFloatValueArray(StringView path) {
  std::vector<float> out;
  for (const String& v : LoadValueArray(path)) out.push_back(platform::ToFloat(v));
  return out;
}
