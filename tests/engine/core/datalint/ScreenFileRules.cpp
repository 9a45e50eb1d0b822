#include "tests/engine/core/datalint/ScreenFileRules.h"

#include <map>
#include <sstream>

#include "platform/String.h"

namespace datalint {

namespace {

using platform::EqualsNoCase;
using platform::ToUtf8;

// Every value of an entry line cut at the commas outside quotes; a bare one may not hold a blank
// or a backslash (the reader would cut or keep it otherwise than meant).
void CheckLineQuoting(const std::string& text, std::vector<std::string>& out) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos || line.find('{') != std::string::npos) continue;
    std::string piece;
    bool quoted = false;
    auto flush = [&] {
      const size_t a = piece.find_first_not_of(" \t\r"), b = piece.find_last_not_of(" \t\r");
      const std::string bare = a == std::string::npos ? "" : piece.substr(a, b - a + 1);
      if (bare.find_first_of(" \t\\") != std::string::npos)
        out.push_back("value \"" + bare + "\" at line " + std::to_string(number) + " holds a blank or a backslash and is not quoted");
      piece.clear();
    };
    for (size_t i = eq + 1; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"') {
        quoted = !quoted;
        piece.clear();
        continue;
      }
      if (quoted) continue;
      if (c == ',') flush();
      else piece.push_back(c);
    }
    flush();
  }
}

int Count(const String& text, char16_t separator) {
  if (text.empty()) return 0;
  int n = 1;
  for (char16_t c : text) n += c == separator ? 1 : 0;
  return n;
}

void CheckObjects(const Ref<TBlockFile>& block, std::vector<std::string>& out) {
  for (const Ref<TBlockFile>& child : block->SubFiles) {
    if (!child || !EqualsNoCase(child->name, u"Object")) continue;
    const String base = BlockGetString(child, u"Base");
    const std::string who = "object \"" + ToUtf8(base) + "\"";
    if (const Ref<TBlockFile> state = child->isBlock(u"State")) {
      if (Count(state->GetString(0), u',') != 4) out.push_back(who + " gives its position as \"" + ToUtf8(state->GetString(0)) + "\", not \"x,y,w,h\"");
    }
    const int type = BlockGetInt(child, u"Type");
    if (type == 4 || type == 13) {
      if (Count(BlockGetString(child, u"ChangeTime"), u' ') != 8) out.push_back(who + " is a button without its 8 \"ChangeTime\" values");
      if (Count(BlockGetString(child, u"DontHideWhen"), u' ') != 16) out.push_back(who + " is a button without its 16 \"DontHideWhen\" values");
    }
    CheckObjects(child, out);
  }
}

// Object ids are one number space for the whole file: a second object with an id is warned about
// at every load (files merged from two sources clash here first).
void CheckIds(const Ref<TBlockFile>& block, std::map<int, std::string>& seen, std::vector<std::string>& out) {
  for (const Ref<TBlockFile>& child : block->SubFiles) {
    if (!child || !EqualsNoCase(child->name, u"Object")) continue;
    if (const Ref<TBlockFile> base = child->isBlock(u"Base"); base && base->GetSize() > 1) {
      const int id = BlockGetInt(child, u"Base", 1);
      const std::string who = ToUtf8(base->GetString(0));
      const auto [at, fresh] = seen.emplace(id, who);
      if (!fresh) out.push_back("objects \"" + at->second + "\" and \"" + who + "\" share the id " + std::to_string(id));
    }
    CheckIds(child, seen, out);
  }
}

}  // namespace

std::vector<std::string> CheckScreenFileRules(const std::string& text, const Ref<TBlockFile>& root) {
  std::vector<std::string> out;
  CheckLineQuoting(text, out);
  if (root) CheckObjects(root, out);
  std::map<int, std::string> ids;
  if (root) CheckIds(root, ids, out);
  return out;
}

}  // namespace datalint
