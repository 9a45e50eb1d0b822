#include "engine/presentation/curves/CurveText.h"

#include <cmath>

#include "engine/core/objects/AppObj.h"
#include "engine/core/utils/TextUtils.h"

using namespace platform;

namespace {

bool IsDigitChar(char16_t c) { return c >= u'0' && c <= u'9'; }

// A decimal number with optional sign, fraction and exponent (what the writer gives) that fits a
// float, or an integer with the "$" or "%" prefix of the integer reader.
}  // namespace

bool ReadsAsNumber(StringView raw) {
  const String t = Trim(raw);
  size_t i = 0;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
  if (i < t.size() && (t[i] == u'$' || t[i] == u'%')) {
    const bool hex = t[i] == u'$';
    if (++i == t.size()) return false;
    for (; i < t.size(); ++i) {
      const char16_t c = t[i];
      const bool ok = hex ? IsDigitChar(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')
                          : c == u'0' || c == u'1';
      if (!ok) return false;
    }
    return true;
  }
  int digits = 0;
  while (i < t.size() && IsDigitChar(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == u'.') {
    ++i;
    while (i < t.size() && IsDigitChar(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    int exponent = 0;
    while (i < t.size() && IsDigitChar(t[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  // A value too large for a float would be written back as no number at all.
  return i == t.size() && std::isfinite(ToFloat(t));
}

namespace {

bool IsSoundKeyText(StringView piece, std::initializer_list<int> counts) {
  const std::vector<String> values = SplitToArray(piece, u",");
  bool countFits = false;
  for (int c : counts) countFits = countFits || static_cast<int>(values.size()) == c;
  if (!countFits) return false;
  for (const String& v : values)
    if (!ReadsAsNumber(v)) return false;
  return true;
}

}  // namespace

std::vector<String> SoundKeyTexts(StringView text, char16_t sep, std::initializer_list<int> counts,
                                  const char* what) {
  std::vector<String> pieces = SplitToArray(text, StringView(&sep, 1));
  for (const String& piece : pieces) {
    if (IsSoundKeyText(piece, counts)) continue;
    // Long texts are cut in the report; the whole text says nothing more.
    String shown(text.substr(0, 80));
    if (text.size() > 80) shown += u"...";
    ReportObjectFileProblem(S("Damaged ") + S(what) + S(" text '") + shown + S("' gives no keys"));
    return {};
  }
  return pieces;
}

int PositionOrder(float a, float b) {
  return FloatToInt(static_cast<double>(b) * 1000.0 - static_cast<double>(a) * 1000.0);
}
