#pragma once
// Text and number rules shared by the whole program: 16-bit text, conversion to UTF-8 at the
// edges, one case-folding rule, and the text-to-number and number-to-text conversions.
#include <cstdint>
#include <string>
#include <string_view>

using String = std::u16string;
using StringView = std::u16string_view;

namespace platform {

// UTF-8 <-> 16-bit text. Invalid UTF-8 bytes become U+FFFD; unpaired surrogates are written as
// U+FFFD in UTF-8.
String FromUtf8(std::string_view utf8);
std::string ToUtf8(StringView text);
// Each byte is one character (ISO 8859-1).
String FromLatin1(std::string_view bytes);
// ASCII literal helper: S("abc").
inline String S(const char* ascii) { return FromUtf8(ascii); }

// The one case-folding rule: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters.
char16_t FoldCase(char16_t c);
char16_t UpperCase(char16_t c);
String ToLower(StringView text);
String ToUpper(StringView text);
bool EqualsNoCase(StringView a, StringView b);
// <0, 0, >0 comparing the folded texts.
int CompareNoCase(StringView a, StringView b);
// Case-insensitive hash and equality, for maps keyed by names.
struct NoCaseHash {
  size_t operator()(StringView s) const;
};
struct NoCaseEqual {
  bool operator()(StringView a, StringView b) const { return EqualsNoCase(a, b); }
};

// Blanks are characters up to and including the space (control characters too).
String Trim(StringView text);
inline bool IsBlank(char16_t c) { return c <= u' '; }

// Text to integer: leading blanks skipped, an optional sign, then "$" hexadecimal, "%" binary or
// decimal digits up to the first character that does not fit. Arithmetic wraps at 32 bits like the
// data files expect ("$FFFFFFFF" is -1). No digits gives 0.
int32_t ToInt(StringView text);
int64_t ToLong(StringView text);
// Text to float: leading blanks skipped, then the longest prefix that reads as a number in the C
// locale ("1.5", "-2e3", ".5"); nothing readable gives 0.
float ToFloat(StringView text);
double ToDouble(StringView text);

String IntToString(int64_t value);
// "%#.9g" regardless of locale: nine significant digits, the decimal point and trailing zeros kept.
String FloatToString(float value);
std::string FloatToAscii(float value);
// FloatToAscii's text written into out, which has room for kFloatChars; gives its length.
constexpr size_t kFloatChars = 32;
size_t FloatToChars(float value, char* out);
// Truncates toward zero and saturates at the int range; NaN gives 0.
int32_t FloatToInt(double value);

}  // namespace platform
