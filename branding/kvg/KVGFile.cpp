#include "branding/kvg/KVGFile.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "platform/Files.h"

QT_REGISTER_CLASS(TKVGEntry, Object) {
  c.Field("_id", &TKVGEntry::_id);
  c.Field("_value", &TKVGEntry::_value);
  c.Field("_type", &TKVGEntry::_type);
  c.Method("toTxt", &TKVGEntry::toTxt);
}

QT_REGISTER_CLASS(TKVGGroup, Object) {
  c.Field("_id", &TKVGGroup::_id);
  c.Field("_pos", &TKVGGroup::_pos);
  c.Field("_listaGrup", &TKVGGroup::_listaGrup, "TList");
  c.Field("_listaWpisow", &TKVGGroup::_listaWpisow, "TList");
}

QT_REGISTER_CLASS(TKVGFile, Object) {
  c.Field("_grupa", &TKVGFile::_grupa);
  c.Field("_path", &TKVGFile::_path);
  c.Field("_realPath", &TKVGFile::_realPath);
  c.Field("_txt", &TKVGFile::_txt);
  c.Method("ToString", &TKVGFile::ToString);
  c.Method("mPrintAll", &TKVGFile::mPrintAll);
}

namespace {

constexpr StringView kRootName = u"MAINGROUP";

Ref<TKVGGroup> NewGroup(StringView name) {
  auto group = New<TKVGGroup>();
  group->_id = String(name);
  return group;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// ---- TKVGEntry

String TKVGEntry::toTxt() {
  if (_value.empty()) _value.emplace_back();
  // An empty first value is written, and so kept, as "0".
  if (_value[0].empty()) _value[0] = u"0";
  String out = _id + u" = ";
  for (size_t i = 0; i < _value.size(); ++i) {
    if (i > 0) out += u", ";
    if (_type == 1) {
      const float f = platform::ToFloat(_value[i]);
      const int32_t whole = platform::FloatToInt(f);
      // Compared as doubles: a saturated conversion must not pass for the same number.
      out += static_cast<double>(whole) == static_cast<double>(f) ? platform::IntToString(whole) : _value[i];
    } else {
      out += u"\"" + _value[i] + u"\"";
    }
  }
  return out;
}

void TKVGEntry::setValue(StringView text, int index) {
  if (index < 0) return;
  if (static_cast<size_t>(index) >= _value.size()) _value.resize(static_cast<size_t>(index) + 1);
  _value[static_cast<size_t>(index)] = String(text);
}

void TKVGEntry::createArray(int size) { _value.resize(size > 0 ? static_cast<size_t>(size) : 0); }

// ---- TKVGGroup

String TKVGGroup::save(StringView indent) {
  const bool named = !_id.empty();
  String out;
  if (named) out += String(indent) + _id + u" {\n";
  if (_listaWpisow.IsEmpty()) out += u"\n";
  for (const Ref<TKVGEntry>& e : _listaWpisow) out += String(indent) + u"\t" + e->toTxt() + u"\n";
  const String inner = String(indent) + u"\t";
  for (const Ref<TKVGGroup>& g : _listaGrup) out += g->save(inner);
  if (named) out += String(indent) + u"}\n\n";
  return out;
}

void TKVGGroup::showGroup(StringView indent) {
  DebugLog(String(indent) + _id + u" {");
  for (const Ref<TKVGEntry>& e : _listaWpisow) DebugLog(String(indent) + u"\t" + e->toTxt());
  const String inner = String(indent) + u"\t";
  for (const Ref<TKVGGroup>& g : _listaGrup) g->showGroup(inner);
  DebugLog(String(indent) + u"}");
}

Ref<TKVGGroup> TKVGGroup::getGroup(StringView name) {
  for (const Ref<TKVGGroup>& g : _listaGrup)
    if (platform::EqualsNoCase(g->_id, name)) return g;
  return nullptr;
}

Ref<TKVGEntry> TKVGGroup::getEntry(StringView name) {
  for (const Ref<TKVGEntry>& e : _listaWpisow)
    if (platform::EqualsNoCase(e->_id, name)) return e;
  return nullptr;
}

void TKVGGroup::setStringEntry(StringView name, StringView text, int index) {
  if (Ref<TKVGEntry> e = getEntry(name)) {
    e->setValue(text, index);
    return;
  }
  _addEntry(name, text, index)->_type = 0;
}

void TKVGGroup::setFloatEntry(StringView name, float value, int index) {
  const String text = platform::FloatToString(value);
  if (Ref<TKVGEntry> e = getEntry(name)) {
    e->setValue(text, index);
    return;
  }
  _addEntry(name, text, index)->_type = 1;
}

Ref<TKVGEntry> TKVGGroup::_addEntry(StringView name, StringView text, int index) {
  auto e = New<TKVGEntry>();
  e->_id = String(name);
  e->setValue(text, index);
  _listaWpisow.AddLast(e);
  return e;
}

// ---- TKVGFile

TKVGFile::TKVGFile() : _grupa(NewGroup(u"")) {}

bool TKVGFile::save(StringView path) { return platform::SaveText(path, ToString()); }

String TKVGFile::ToString() {
  String out;
  for (const Ref<TKVGGroup>& g : _grupa->_listaGrup) out += g->save(u"");
  return out;
}

int TKVGFile::Load(StringView path) {
  _path = String(path);
  std::error_code ec;
  _realPath = platform::FromUtf8(std::filesystem::absolute(platform::ResolvePath(path), ec).lexically_normal().string());
  _grupa = NewGroup(u"");
  _txt.clear();
  if (platform::FileType(path) != platform::FILETYPE_FILE) {
    errorMsg(u"Nie znaleziono pliku : " + String(path));
    return 0;
  }
  String text;
  if (!platform::LoadText(path, text)) {
    errorMsg(u"Nie mozna odczytac pliku : " + String(path));
    return 0;
  }
  return ReadText(text);
}

int TKVGFile::ReadText(StringView text) {
  _grupa = NewGroup(u"");
  _txt = String(text);
  if (_txt.empty()) return 0;
  if (!checkTxt()) return 0;
  size_t pos = 0;
  bool tooDeep = false;
  Ref<TKVGGroup> root = ReadGroup(_txt, pos, kRootName, 0, tooDeep);
  if (tooDeep) {
    errorMsg(u"Zbyt gleboko zagniezdzone grupy (ponad " + platform::IntToString(kMaxDepth) + u")");
    return 0;
  }
  _grupa = root;
  return 1;
}

bool TKVGFile::checkGroups(StringView text) {
  int open = 0;
  int close = 0;
  bool quoted = false;
  for (char16_t c : text) {
    if (c == u'"') quoted = !quoted;
    else if (!quoted && c == u'{') ++open;
    else if (!quoted && c == u'}') ++close;
  }
  if (open == close) return true;
  errorMsg(u"Blad nawiasow klamrowych! \"{\" - " + platform::IntToString(open) + u" \"}\" - " +
           platform::IntToString(close));
  return false;
}

bool TKVGFile::checkTxt() {
  if (!_txt.empty() && _txt.back() == u'}') _txt += u'\n';
  return checkGroups(_txt);
}

Ref<TKVGGroup> TKVGFile::readAll(StringView text, StringView name) {
  size_t pos = 0;
  bool tooDeep = false;
  Ref<TKVGGroup> group = ReadGroup(text, pos, name, 0, tooDeep);
  return tooDeep ? NewGroup(name) : group;
}

// Braces count only outside double quotes, as the balance check counts them: a quoted "{" in
// another game's string is text, not a group our save would write back into the shared file.
Ref<TKVGGroup> TKVGFile::ReadGroup(StringView text, size_t& pos, StringView name, int depth, bool& tooDeep) {
  Ref<TKVGGroup> group = NewGroup(name);
  String collected;
  bool sawEquals = false;
  bool quoted = false;
  while (pos < text.size()) {
    const char16_t c = text[pos++];
    if (c == u'"') {
      quoted = !quoted;
      collected += c;
    } else if (c == u'{' && !quoted) {
      if (depth + 1 > kMaxDepth) {
        tooDeep = true;
        return group;
      }
      Ref<TKVGGroup> sub = ReadGroup(text, pos, platform::Trim(collected), depth + 1, tooDeep);
      if (tooDeep) return group;
      group->_listaGrup.AddLast(sub);
      collected.clear();
      sawEquals = false;
    } else if (c == u'}' && !quoted) {
      group->_pos = static_cast<int>(pos);
      return group;
    } else if (c == u'\n') {
      if (sawEquals) {
        group->_listaWpisow.AddLast(readEntry(platform::Trim(collected)));
        collected.clear();
        sawEquals = false;
      }
    } else {
      if (c == u'=') sawEquals = true;
      collected += c;
    }
  }
  group->_pos = static_cast<int>(pos);
  return group;
}

String TKVGFile::myTrim(StringView text) {
  String out = platform::Trim(text);
  for (char16_t& c : out)
    if (c == u'*') c = u'0';
  return out;
}

Ref<TKVGEntry> TKVGFile::readEntry(StringView text) {
  auto entry = New<TKVGEntry>();
  // The name ends at the first "=": a value may hold more of them.
  const size_t eq = text.find(u'=');
  entry->_id = platform::Trim(text.substr(0, eq));
  const StringView valueText = eq == StringView::npos ? StringView() : text.substr(eq + 1);
  const String trimmed = platform::Trim(valueText);
  entry->_type = !trimmed.empty() && (IsDigit(trimmed[0]) || trimmed[0] == u'-') ? 1 : 0;

  std::vector<String> values;
  String current;
  bool quoted = false;
  for (char16_t c : valueText) {
    if (c == u'"') quoted = !quoted;
    if (c == u',' && !quoted) {
      values.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  values.push_back(current);
  for (String& v : values) {
    v = platform::Trim(v);
    if (entry->_type == 0) {
      if (!v.empty() && v.front() == u'"') v.erase(0, 1);
      if (!v.empty() && v.back() == u'"') v.pop_back();
    }
  }
  entry->_value = std::move(values);
  return entry;
}

Ref<TKVGGroup> TKVGFile::getGroup(const std::vector<String>& parts) {
  Ref<TKVGGroup> group = _grupa;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    group = group->getGroup(parts[i]);
    if (!group) return nullptr;
  }
  return group;
}

Ref<TKVGGroup> TKVGFile::getGroupSet(const std::vector<String>& parts) {
  Ref<TKVGGroup> group = _grupa;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    Ref<TKVGGroup> next = group->getGroup(parts[i]);
    if (!next) {
      next = NewGroup(parts[i]);
      group->_listaGrup.AddLast(next);
    }
    group = next;
  }
  return group;
}

void TKVGFile::setString(StringView path, StringView text, int index) {
  const std::vector<String> parts = SplitKVGPath(path);
  getGroupSet(parts)->setStringEntry(parts.back(), text, index);
}

void TKVGFile::setFloat(StringView path, float value, int index) {
  const std::vector<String> parts = SplitKVGPath(path);
  getGroupSet(parts)->setFloatEntry(parts.back(), value, index);
}

String TKVGFile::getString(StringView path, int index) {
  const std::vector<String> parts = SplitKVGPath(path);
  Ref<TKVGGroup> group = getGroup(parts);
  if (!group) return {};
  Ref<TKVGEntry> e = group->getEntry(parts.back());
  if (!e || index < 0 || static_cast<size_t>(index) >= e->_value.size()) return {};
  return e->_value[static_cast<size_t>(index)];
}

float TKVGFile::getFloat(StringView path, int index, bool debug) {
  const std::vector<String> parts = SplitKVGPath(path);
  Ref<TKVGGroup> group = getGroup(parts);
  if (!group) return 0.0f;
  if (debug) group->showGroup(u"");
  Ref<TKVGEntry> e = group->getEntry(parts.back());
  if (!e || index < 0 || static_cast<size_t>(index) >= e->_value.size()) return 0.0f;
  return platform::ToFloat(e->_value[static_cast<size_t>(index)]);
}

void TKVGFile::mPrintAll() { _grupa->showGroup(u""); }

void TKVGFile::errorMsg(StringView text) { DebugLog(u"Napotkano problem : " + String(text)); }

// ---- Functions

std::vector<String> SplitKVGPath(StringView path) {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t sep = path.find(u"::", start);
    if (sep == StringView::npos) break;
    parts.emplace_back(path.substr(start, sep - start));
    start = sep + 2;
  }
  parts.emplace_back(path.substr(start));
  return parts;
}

Ref<TKVGFile> NewKVGFile() { return New<TKVGFile>(); }

Ref<TKVGFile> LoadKVGFile(StringView path) {
  Ref<TKVGFile> file = NewKVGFile();
  if (platform::FileType(path) != platform::FILETYPE_FILE) return file;
  GrantFolderAccess(path);
  try {
    file->Load(path);
  } catch (const std::exception&) {
    file->_grupa = NewGroup(u"");
  }
  return file;
}

int TryLoadKVGFile(StringView path) {
  if (platform::FileType(path) != platform::FILETYPE_FILE) return 0;
  String text;
  return platform::LoadText(path, text) ? 1 : 0;
}

bool IsKVGFileMissing(StringView path) {
  if (platform::FileType(path) != platform::FILETYPE_FILE) return true;
  String text;
  return platform::LoadText(path, text) && text.empty();
}
