#include "platform/String.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform {

String FromUtf8(std::string_view s) {
  String out;
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  // Checks the bound before reading, so a sequence cut off by the end of the input falls through
  // to the replacement branch instead of reading past it.
  auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      len = 2;
      // Overlong forms are refused but still consumed whole: C1 81 decodes to 0x41, below 0x80,
      // and gives one U+FFFD for both bytes. The longer forms below do the same with their own
      // minimum.
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      len = 3;
      if (cp < 0x800) cp = 0xFFFD;
    } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    } else {
      // A stray continuation byte, an invalid lead or a broken sequence costs one byte only, so
      // decoding resumes at the very next byte and valid text after the damage survives.
      cp = 0xFFFD;
      len = 1;
    }
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose top bits 0x3D give
      // D83D and low ten bits 0x200 give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string ToUtf8(StringView t) {
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    uint32_t cp = t[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
      // Reverses the split in FromUtf8: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra increment steps over the low half, which would otherwise be written again as U+FFFD.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (t[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

String FromLatin1(std::string_view bytes) {
  String out(bytes.size(), u'\0');
  // The unsigned cast matters where char is signed: byte 0xE9 must become U+00E9, not a
  // sign-extended 0xFFE9.
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  return out;
}

// Folds to lower case. In Latin Extended-A the pairs sit side by side, but which of the two is the
// capital changes by range: 0x10C folds to 0x10D by setting the low bit, while from 0x139 the odd
// code is the capital and folds to 0x13A. 0xD7 (the multiplication sign) and the unassigned 0x3A2
// are skipped.
char16_t FoldCase(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  if (c >= 0x100 && c <= 0x137) return static_cast<char16_t>(c | 1);
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
  if (c >= 0x14A && c <= 0x177) return static_cast<char16_t>(c | 1);
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  return c;
}

// Mirrors FoldCase range by range, so a change to one table needs the matching change here. 0xFF
// has its own line because its capital, 0x178, lies outside Latin-1; 0xF7 (the division sign) and
// 0x3C2 (final sigma) stay as they are.
char16_t UpperCase(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x137) return static_cast<char16_t>(c & ~1);
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : static_cast<char16_t>(c - 1);
  if (c >= 0x14A && c <= 0x177) return static_cast<char16_t>(c & ~1);
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : static_cast<char16_t>(c - 1);
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return static_cast<char16_t>(c - 32);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  return c;
}

String ToLower(StringView text) {
  String out(text);
  for (auto& c : out) c = FoldCase(c);
  return out;
}

String ToUpper(StringView text) {
  String out(text);
  for (auto& c : out) c = UpperCase(c);
  return out;
}

bool EqualsNoCase(StringView a, StringView b) {
  // Folding never changes the length, so texts of different lengths cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// Orders by folded code unit, not by any language's alphabet: "_" (0x5F) sorts before "a" (0x61)
// and so before "A" too. When one text is a prefix of the other, the shorter comes first.
int CompareNoCase(StringView a, StringView b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

size_t NoCaseHash::operator()(StringView s) const {
  size_t h = 1469598103934665603ull;
  for (char16_t c : s) {
    // Folding before mixing gives names that EqualsNoCase treats as equal the same hash, which a
    // hash map needs to find them.
    h ^= FoldCase(c);
    h *= 1099511628211ull;
  }
  return h;
}

String Trim(StringView text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return String(text.substr(b, e - b));
}

int64_t ToLong(StringView text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  unsigned base = 10;
  if (i < text.size() && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i < text.size() && text[i] == u'%') {
    base = 2;
    ++i;
  }
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    unsigned digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else break;
    // Letters are decoded before the base is known to allow them, so this check ends the number:
    // "12ab" gives 12 and "%12" gives 1.
    if (digit >= base) break;
    value = value * base + digit;  // wraps, never undefined
  }
  // Negates in unsigned arithmetic, where the most negative value does not overflow.
  if (negative) value = ~value + 1;
  return static_cast<int64_t>(value);
}

int32_t ToInt(StringView text) {
  // Keeps the low 32 bits rather than saturating: "4294967297" gives 1.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ToLong(text))));
}

double ToDouble(StringView text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  // Copy the candidate characters as ASCII; from_chars stops at the first one that does not fit.
  std::string ascii;
  bool negative = false;
  // The sign is taken here because from_chars does not accept a leading "+".
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  for (; i < text.size() && ascii.size() < 512; ++i) {
    char16_t c = text[i];
    // With no other letters let through, words such as "inf" and "nan" read as 0.
    if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-')
      ascii.push_back(static_cast<char>(c));
    else
      break;
  }
  double value = 0.0;
  auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the decimal exponent of the first significant digit
    // tells which.
    std::string_view used(ascii.data(), static_cast<size_t>(result.ptr - ascii.data()));
    // from_chars leaves the value untouched when out of range, so the result is chosen here.
    // "1e400" counts one whole digit plus 400, making 401 and infinity; "0.001e-400" counts two
    // zeros after the point, making -402 and zero.
    long magnitude = 0;
    bool seenDigit = false, afterPoint = false;
    size_t k = 0;
    for (; k < used.size() && used[k] != 'e' && used[k] != 'E'; ++k) {
      char c = used[k];
      if (c == '.') {
        afterPoint = true;
      } else if (!seenDigit && c == '0') {
        if (afterPoint) --magnitude;
      } else {
        seenDigit = true;
        if (!afterPoint) ++magnitude;
      }
    }
    if (k < used.size()) {
      // Only the sign of the result matters, so a clamped exponent is enough.
      long exponent = std::strtol(std::string(used.substr(k + 1)).c_str(), nullptr, 10);
      magnitude += std::clamp(exponent, -100000L, 100000L);
    }
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

float ToFloat(StringView text) { return static_cast<float>(ToDouble(text)); }

String IntToString(int64_t value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars writes no terminator, so the length comes from its end pointer.
  return FromLatin1(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// Writes no terminator; callers must use the returned length. The longest result is 15 characters,
// as in a negative number with nine digits and a two-digit exponent.
size_t FloatToChars(float value, char* out) {
  auto put = [out](std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return text.size();
  };
  if (std::isnan(value)) return put(std::signbit(value) ? "-nan" : "nan");
  if (std::isinf(value)) return put(value < 0 ? "-inf" : "inf");
  constexpr int precision = 9;
  char sci[32];
  const double v = value;
  // The exponent after rounding to nine digits decides between fixed and exponent form, as %g does.
  const char* end = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific, precision - 1).ptr;
  const char* e = static_cast<const char*>(std::memchr(sci, 'e', static_cast<size_t>(end - sci)));
  int exponent = 0;
  if (v != 0.0) {
    // Starts past the "e" and its sign, which is applied afterwards.
    for (const char* d = e + 2; d < end; ++d) exponent = exponent * 10 + (*d - '0');
    if (e[1] == '-') exponent = -exponent;
  }
  if (exponent < -4 || exponent >= precision) {
    // to_chars writes at least two exponent digits with a sign, like printf.
    return put(std::string_view(sci, static_cast<size_t>(end - sci)));
  }
  // The fixed form rounds at the same digit as the exponent form, so it has the same nine digits;
  // they are only placed around the point.
  const char* digits = sci;
  char* o = out;
  if (*digits == '-') *o++ = *digits++;
  char nine[precision];
  nine[0] = digits[0];
  // Skips the point at digits[1], leaving nine bare digits.
  std::memcpy(nine + 1, digits + 2, precision - 1);
  if (exponent >= 0) {
    // 1234.5 is "1.23450000e+03", so four digits go before the point: "1234.50000". At exponent 8
    // all nine do, and the text ends in the point.
    const size_t whole = static_cast<size_t>(exponent) + 1;
    std::memcpy(o, nine, whole);
    o += whole;
    *o++ = '.';
    std::memcpy(o, nine + whole, precision - whole);
    o += precision - whole;
  } else {
    *o++ = '0';
    *o++ = '.';
    // Adds one zero fewer than the exponent's size: 0.1f is "1.00000001e-01", needs none and
    // becomes "0.100000001".
    for (int i = -1; i > exponent; --i) *o++ = '0';
    std::memcpy(o, nine, precision);
    o += precision;
  }
  return static_cast<size_t>(o - out);
}

std::string FloatToAscii(float value) {
  char buf[kFloatChars];
  return std::string(buf, FloatToChars(value, buf));
}

String FloatToString(float value) { return FromLatin1(FloatToAscii(value)); }

int32_t FloatToInt(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it and for
  // values outside the int range.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace platform
