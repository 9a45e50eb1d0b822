/*
 * Cuts and joins texts, tells numbers and flags from words, fits texts to a pixel width and boxes
 * strings as objects. The public cutting functions are thin fronts over three private walks: Cut
 * for separators with quotes, SplitWhere for single characters, and Between for marked runs. Cut
 * and SplitWhere agree on empty pieces: those between separators are kept, one at the very end is
 * dropped.
 */
#include "engine/core/utils/TextUtils.h"

#include <cmath>

#include "engine/core/datafiles/Folders.h"
#include "platform/Draw.h"

using platform::S;

QT_REGISTER_CLASS(StringObject, platform::Object) { c.Field("Txt", &StringObject::Txt); }

namespace {

// A quote string matches a character only when it is exactly that one character.
bool IsQuote(StringView quote, char16_t c) { return quote.size() == 1 && quote[0] == c; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One pass that either cuts at a separator or takes one character. "a,,b," cut at "," gives "a",
// "" and "b".
std::vector<String> Cut(StringView text, StringView sep, StringView openQ, StringView closeQ,
                        bool doubleQuotesHold) {
  std::vector<String> pieces;
  String piece;
  bool quoted = false;
  bool inDoubleQuotes = false;
  const size_t n = text.size();
  const size_t s = sep.size();
  // Quotes protect separators only when both marks are given; with just an opening mark, the mark
  // is still removed but cuts go on.
  const bool quotesBlockSeparators = !openQ.empty() && !closeQ.empty();
  size_t i = 0;
  while (i < n) {
    const bool look = (!quoted || !quotesBlockSeparators) && !inDoubleQuotes;
    // An empty separator never matches, so the text then comes back as a single piece.
    if (look && s > 0 && i + s <= n && text.substr(i, s) == sep) {
      pieces.push_back(std::move(piece));
      piece.clear();
      i += s;
      continue;
    }
    const char16_t c = text[i++];
    // This double quote only switches the state; it stays in the piece unless it is also one of
    // the quote marks.
    if (doubleQuotesHold && c == u'"') inDoubleQuotes = !inDoubleQuotes;
    // Without an opening mark the closing mark is ordinary text and is kept.
    if (openQ.empty()) {
      piece += c;
    } else if (!quoted && IsQuote(openQ, c)) {
      // The marks themselves are left out of the piece. When both marks are the same character,
      // testing for an opening first makes it open and close in turn.
      quoted = true;
    } else if (IsQuote(closeQ, c)) {
      quoted = false;
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

// start is the first character after the last separator, so two separators in a row yield an empty
// piece.
template <typename IsSeparator>
std::vector<String> SplitWhere(StringView text, IsSeparator isSeparator) {
  std::vector<String> pieces;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (isSeparator(text[i])) {
      pieces.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

// The shared walk of ExtractBetween and RemoveBetween.
void Between(StringView text, StringView open, StringView close, int mode, std::vector<String>* runs,
             String* rest) {
  // In other modes no run ever opens: the markers and double quotes are dropped and everything
  // else goes to rest.
  const bool runsOpen = mode == 0 || mode == 1;
  bool inRun = false;
  bool inQuotes = false;
  String run;
  for (char16_t c : text) {
    if (c == u'"') {
      // In mode 1 markers between double quotes neither open nor close a run, though they are
      // still left out of the output.
      if (mode == 1) inQuotes = !inQuotes;
      continue;
    }
    const bool isOpen = IsQuote(open, c);
    const bool isClose = IsQuote(close, c);
    if (isOpen || isClose) {
      if (runsOpen && !inQuotes) {
        // Being in a run decides first, so one character can serve as both markers. "a(b)c" gives
        // the run "b" and the rest "ac". Runs do not nest, and one still open at the end of the
        // text is reported nowhere.
        if (inRun && isClose) {
          if (runs) runs->push_back(std::move(run));
          run.clear();
          inRun = false;
        } else if (!inRun && isOpen) {
          inRun = true;
        }
      }
      continue;
    }
    if (inRun)
      run += c;
    else if (rest)
      *rest += c;
  }
}

}  // namespace

// ---- Cutting texts

std::vector<String> Explode(StringView text, StringView separator, StringView openQuote,
                            StringView closeQuote) {
  return Cut(text, separator, openQuote, closeQuote, false);
}

std::vector<String> SplitText(StringView text, StringView separator, StringView openQuote,
                              StringView closeQuote) {
  return Cut(text, separator, openQuote, closeQuote, false);
}

std::vector<String> ExplodeQuoted(StringView text, StringView separator, StringView openQuote,
                                  StringView closeQuote) {
  // Unlike Explode, separators between double quotes do not cut here, whatever quote marks are
  // passed.
  return Cut(text, separator, openQuote, closeQuote, true);
}

std::vector<String> SplitOnChar(StringView text, StringView separator) {
  // Only a one-character separator can cut; with a longer or empty one the whole text is the
  // single piece, and an empty text gives none.
  if (separator.size() != 1) {
    if (text.empty()) return {};
    return {String(text)};
  }
  const char16_t sep = separator[0];
  return SplitWhere(text, [sep](char16_t c) { return c == sep; });
}

std::vector<String> SplitToArray(StringView text, StringView separator) { return SplitOnChar(text, separator); }

std::vector<String> SplitWordsList(StringView text) { return SplitOnChar(text, u" "); }

std::vector<String> SplitWordsToArray(StringView text) { return SplitOnChar(text, u" "); }

std::vector<String> SplitLinesList(StringView text) { return SplitOnChar(text, u"\n"); }

std::vector<String> SplitWordsAndLines(StringView text) {
  return SplitWhere(text, [](char16_t c) { return c == u' ' || c == u'\n'; });
}

std::vector<int> ExplodeInts(StringView text, StringView separator) {
  std::vector<int> values;
  // An empty piece between two separators is converted too, so later values keep their index.
  for (const String& piece : Explode(text, separator)) values.push_back(platform::ToInt(piece));
  return values;
}

// Separators go between positions, so a text that occurs twice is joined like any other.
String JoinList(const std::vector<String>& list, StringView separator) {
  String out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += separator;
    out += list[i];
  }
  return out;
}

String JoinInts(const std::vector<int>& values, StringView separator) {
  String out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += separator;
    out += platform::IntToString(values[i]);
  }
  return out;
}

std::vector<String> DropBlankStrings(const std::vector<String>& array) {
  std::vector<String> kept;
  // Trimming serves only the test; the strings kept retain their outer blanks.
  for (const String& s : array)
    if (!platform::Trim(s).empty()) kept.push_back(s);
  return kept;
}

std::vector<String> ExtractBetween(StringView text, StringView open, StringView close, int mode) {
  std::vector<String> runs;
  Between(text, open, close, mode, &runs, nullptr);
  return runs;
}

String RemoveBetween(StringView text, StringView open, StringView close, int mode) {
  String rest;
  Between(text, open, close, mode, nullptr, &rest);
  return rest;
}

String RemoveQuotes(StringView text) {
  String out;
  for (char16_t c : text)
    if (c != u'"') out += c;
  return out;
}

// ---- Tests and conversions

int IsDigitsOnly(StringView text) {
  // An empty text has no character that fails, so it gives 1.
  for (char16_t c : text)
    if (!IsDigit(c)) return 0;
  return 1;
}

int IsIntegerText(StringView text) {
  const String t = platform::Trim(text);
  // A minus is accepted only as the first character after trimming.
  for (size_t i = 0; i < t.size(); ++i)
    if (!IsDigit(t[i]) && !(i == 0 && t[i] == u'-')) return 0;
  return 1;
}

int IsFloatText(StringView text) {
  const String t = platform::Trim(text);
  int dots = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'.')
      ++dots;
    else if (!IsDigit(t[i]) && !(i == 0 && t[i] == u'-'))
      return 0;
  }
  // Exactly one dot is required: "1.5" passes, "15" and "1.2.3" do not. That keeps this test and
  // IsIntegerText from both accepting the same text.
  return dots == 1 ? 1 : 0;
}

int IsBoolWord(StringView text) {
  const String up = platform::ToUpper(text);
  return up == u"TRUE" || up == u"FALSE" ? 1 : 0;
}

// 1 for a number with a dot, 0 for an integer or a boolean word, 2 for other text: "-1.5" gives 1,
// "true" gives 0 and "abc" gives 2.
int ValueKind(StringView text) {
  if (IsFloatText(text)) return 1;
  if (IsIntegerText(text) || IsBoolWord(text)) return 0;
  return 2;
}

int IsDigitOrMinus(char16_t c) { return IsDigit(c) || c == u'-' ? 1 : 0; }

int IsNumberChar(char16_t c) { return IsDigit(c) || c == u'-' || c == u'.' ? 1 : 0; }

int TextToFlag(StringView text) {
  const String up = platform::ToUpper(text);
  if (up == u"0" || up == u"FALSE") return 0;
  if (up == u"1" || up == u"TRUE") return 1;
  // Other texts are read as a number, so the result is not limited to 0 and 1.
  return platform::ToInt(up);
}

int BlendFromName(StringView text) {
  const String up = platform::ToUpper(text);
  if (up == u"ALPHABLEND") return platform::kAlphaBlend;
  if (up == u"LIGHTBLEND") return platform::kLightBlend;
  if (up == u"MASKBLEND") return platform::kMaskBlend;
  if (up == u"SOLIDBLEND") return platform::kSolidBlend;
  if (up == u"SHADEBLEND") return platform::kShadeBlend;
  // A text that is none of the names is taken as the number of a blend mode.
  return platform::ToInt(up);
}

String NumberToText(float value) {
  const int32_t whole = platform::FloatToInt(value);
  // Compared in double because a large int32 turned into a float is rounded and could seem equal.
  // 3.0 is written as a whole number, 2.5 as a float.
  if (static_cast<double>(whole) == static_cast<double>(value)) return platform::IntToString(whole);
  return platform::FloatToString(value);
}

String FormatFixed(double value, int digits) {
  const double m = std::pow(10.0, digits);
  const int32_t whole = platform::FloatToInt(value);
  const int32_t part = platform::FloatToInt(std::fmod(value * m, m));
  return platform::IntToString(whole) + u'.' + platform::IntToString(part);
}

String Capitalize(StringView text) {
  String out(text);
  if (!out.empty()) out[0] = platform::UpperCase(out[0]);
  return out;
}

String ExpandBaseDirMacro(StringView text) {
  static constexpr StringView kMacro = u"[BDIR]";
  String out;
  size_t pos = 0;
  while (true) {
    // The search runs over the source text and never over the output, so a macro inside BaseDir
    // itself would not be expanded again. The match is case-sensitive.
    const size_t at = text.find(kMacro, pos);
    if (at == StringView::npos) break;
    out += text.substr(pos, at - pos);
    out += BaseDir;
    pos = at + kMacro.size();
  }
  out += text.substr(pos);
  return out;
}

// ---- Tails that fit a width

int FitTailIndex(StringView text, float width) {
  if (static_cast<float>(platform::TextWidth(text)) <= width) return 0;
  // Characters are dropped from the front one at a time, so the first tail that fits is the
  // longest.
  for (size_t i = 1; i < text.size(); ++i)
    if (static_cast<float>(platform::TextWidth(text.substr(i))) <= width) return static_cast<int>(i);
  // Nothing fits, so the last character is shown anyway; an empty text that failed the first test
  // gives -1.
  return static_cast<int>(text.size()) - 1;
}

String DrawTailFitting(StringView text, float x, float y, float width) {
  for (size_t i = 0; i < text.size(); ++i) {
    // The dots are measured with the tail and are drawn even when the whole text fits. The
    // returned tail leaves them out, and nothing is drawn when no tail fits.
    const String shown = S("..") + String(text.substr(i));
    if (static_cast<float>(platform::TextWidth(shown)) <= width) {
      platform::DrawText(shown, x, y);
      return String(text.substr(i));
    }
  }
  return String();
}

// ---- Boxed strings

void StringObject::Set(const platform::Value& value) {
  // Only a boxed string or a plain string changes Txt; other values leave it alone.
  if (value.Kind() == platform::ValueKind::Object) {
    if (Ref<StringObject> other = Cast<StringObject>(value.AsObject())) Txt = other->Txt;
  } else if (value.Kind() == platform::ValueKind::String) {
    String s = value.AsString();
    // An empty plain string is ignored and the old text stays, whereas an empty boxed string does
    // overwrite it.
    if (!s.empty()) Txt = std::move(s);
  }
}

void StringObject::SetFloat(float x) { Txt = platform::FloatToString(x); }

void StringObject::SetInt(int i) { Txt = platform::IntToString(i); }

Ref<StringObject> StringObjectFrom(const platform::Value& value) {
  Ref<StringObject> s = New<StringObject>();
  // A value that Set ignores leaves the new box with its initial text.
  s->Set(value);
  return s;
}

namespace {

// Values that hold no text, such as numbers, count as empty, so ConcatStringObjects skips them
// without converting.
String TextOfValue(const platform::Value& v) {
  if (v.Kind() == platform::ValueKind::String) return v.AsString();
  if (v.Kind() == platform::ValueKind::Object)
    if (Ref<StringObject> s = Cast<StringObject>(v.AsObject())) return s->Txt;
  return String();
}

}  // namespace

Ref<StringObject> ConcatStringObjects(const platform::Value& a, const platform::Value& b) {
  // The result is a fresh box; neither operand is changed.
  Ref<StringObject> s = New<StringObject>();
  s->Txt = TextOfValue(a) + TextOfValue(b);
  return s;
}
