/*
 * Pins down the text rules of platform/String.h: reading numbers, writing floats, ignoring case
 * and converting between UTF-8 and UTF-16. Most tests walk a table of inputs and expected results,
 * and print the failing input. The case tests belong together: FoldCase and UpperCase are checked
 * letter by letter, and the comparisons, the hash and ToUpper on whole texts. Malformed or
 * out-of-range input is expected to give a defined value, not an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ios>
#include <limits>

#include "platform/String.h"

using namespace platform;

// A sign may come before the $ of hexadecimal or the % of binary, and reading stops at the first
// character that is no digit of the base: "%102" reads 10 and gives 2. A space after the sign ends
// the number, so "- 3" is 0. Values wrap at 32 bits: 4294967296 is 2 to the 32nd and gives 0, and
// 2147483648 gives the lowest int32_t.
TEST(TextToInt, FollowsTheDataRules) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"42", 42},         {"  -17", -17},     {"+5", 5},          {"$FF", 255},
      {"$ff", 255},       {"-$10", -16},      {"%101", 5},        {"%102", 2},
      {"12abc", 12},      {"abc", 0},         {"", 0},            {"$", 0},
      {"\t\n 7", 7},      {"$FFFFFFFF", -1},  {"1.9", 1},         {"4294967296", 0},
      {"2147483648", std::numeric_limits<int32_t>::min()},        {"- 3", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ToInt(FromUtf8(c.text)), c.value) << c.text;
}

// Text after the number is ignored, so "1.2.3" stops at its second point and gives 1.2. Text that
// starts with no number gives 0.
TEST(TextToFloat, ReadsTheLongestNumberPrefix) {
  struct Case {
    const char* text;
    float value;
  } cases[] = {
      {"1.5", 1.5f}, {"  -2.25x", -2.25f}, {".5", 0.5f}, {"1e3", 1000.0f}, {"abc", 0.0f},
      {"", 0.0f},    {"7", 7.0f},          {"+3.0", 3.0f}, {"1.2.3", 1.2f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ToFloat(FromUtf8(c.text)), c.value) << c.text;
}

TEST(TextToFloat, OutOfRangeKeepsItsDirection) {
  // A 1 with 400 zeros is 1e400, beyond the largest double of about 1.8e308.
  EXPECT_TRUE(std::isinf(ToDouble(String(u"1") + String(400, u'0'))));
  EXPECT_TRUE(std::isinf(ToDouble(u"-2e999")));
  EXPECT_LT(ToDouble(u"-2e999"), 0.0);
  EXPECT_EQ(ToDouble(u"1e-999"), 0.0);
  // The exponent has twenty digits and does not fit a 64-bit integer itself, yet the result must
  // still be infinite.
  EXPECT_TRUE(std::isinf(ToDouble(String(400, u'1') + u"e99999999999999999999")));
  // This is 1e-401, below the smallest positive double, so it becomes 0.
  EXPECT_EQ(ToDouble(String(u"0.") + String(400, u'0') + u"1"), 0.0);
}

// The # flag keeps the point and the trailing zeros, so 1.0f gives "1.00000000". Several values
// show float rounding: 123456789 is stored as 123456792 and gives "123456792.", while 0.0001f lies
// just below 0.0001 and so switches to the exponent form "9.99999975e-05".
TEST(FloatToText, MatchesPrintfAlternateNineDigits) {
  const float values[] = {0.0f, 1.0f, -1.0f, 0.1f, 1.5f, 123456789.0f, 1e9f, 1e-5f, 0.0001f,
                          3.14159265f, -0.000123f, 99999999.0f, 1e20f, 255.0f};
  for (float v : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%#.9g", static_cast<double>(v));
    EXPECT_EQ(FloatToAscii(v), expected) << expected;
  }
}

// A plain cast is undefined for values outside int32_t and for NaN, so the limits and 0 are fixed
// here as the results.
TEST(FloatToInt, TruncatesAndSaturates) {
  EXPECT_EQ(FloatToInt(1.9), 1);
  EXPECT_EQ(FloatToInt(-1.9), -1);
  EXPECT_EQ(FloatToInt(1e20), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(FloatToInt(-1e20), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(FloatToInt(std::nan("")), 0);
}

TEST(CaseFolding, ComparesWithoutRegardToCase) {
  EXPECT_TRUE(EqualsNoCase(u"TAppObj", u"tappOBJ"));
  EXPECT_TRUE(EqualsNoCase(u"\u00C9T\u00C9", u"\u00E9t\u00E9"));
  EXPECT_TRUE(EqualsNoCase(u"\u0141\u00D3D\u017B", u"\u0142\u00F3d\u017C"));
  EXPECT_FALSE(EqualsNoCase(u"abc", u"abd"));
  // The multiplication and division signs are 32 apart, like the letters around them, but are no
  // pair.
  EXPECT_FALSE(EqualsNoCase(u"\u00D7", u"\u00F7"));
  EXPECT_LT(CompareNoCase(u"apple", u"BANANA"), 0);
  // The sharp s stays as it is, so the text keeps its length.
  EXPECT_EQ(ToUpper(u"gr\u00FC\u00DFe \u0105"), u"GR\u00DC\u00DFE \u0104");
  // Texts that compare equal must hash alike, or a hash table would miss them.
  EXPECT_EQ(NoCaseHash{}(u"Screen"), NoCaseHash{}(u"sCREEN"));
}

// Each folded range at its first and last letter, and the letters just outside it, which stay.
TEST(CaseFolding, EachRangeHoldsBothEndsAndNothingBeyond) {
  // Holds a character with its expected results from FoldCase and UpperCase; a character without a
  // partner has all three the same. In the rows from U+0100 on, the capital of a pair is even up
  // to U+0136, odd from U+0139 to U+0147, even again from U+014A to U+0176 and odd from U+0179.
  // U+00FF has its capital far away, at U+0178.
  struct Case {
    char16_t c, lower, upper;
  } cases[] = {
      {u'@', u'@', u'@'}, {u'A', u'a', u'A'}, {u'Z', u'z', u'Z'}, {u'[', u'[', u'['},
      {u'`', u'`', u'`'}, {u'a', u'a', u'A'}, {u'z', u'z', u'Z'}, {u'{', u'{', u'{'},
      {u'\u00BF', u'\u00BF', u'\u00BF'},
      {u'\u00C0', u'\u00E0', u'\u00C0'}, {u'\u00D6', u'\u00F6', u'\u00D6'}, {u'\u00D7', u'\u00D7', u'\u00D7'},
      {u'\u00D8', u'\u00F8', u'\u00D8'}, {u'\u00DE', u'\u00FE', u'\u00DE'}, {u'\u00DF', u'\u00DF', u'\u00DF'},
      {u'\u00E0', u'\u00E0', u'\u00C0'}, {u'\u00F7', u'\u00F7', u'\u00F7'}, {u'\u00FE', u'\u00FE', u'\u00DE'},
      {u'\u00FF', u'\u00FF', u'\u0178'}, {u'\u0100', u'\u0101', u'\u0100'}, {u'\u0101', u'\u0101', u'\u0100'},
      {u'\u0136', u'\u0137', u'\u0136'}, {u'\u0137', u'\u0137', u'\u0136'}, {u'\u0138', u'\u0138', u'\u0138'},
      {u'\u0139', u'\u013A', u'\u0139'}, {u'\u013A', u'\u013A', u'\u0139'}, {u'\u0147', u'\u0148', u'\u0147'},
      {u'\u0148', u'\u0148', u'\u0147'}, {u'\u0149', u'\u0149', u'\u0149'}, {u'\u014A', u'\u014B', u'\u014A'},
      {u'\u014B', u'\u014B', u'\u014A'}, {u'\u0176', u'\u0177', u'\u0176'}, {u'\u0177', u'\u0177', u'\u0176'},
      {u'\u0178', u'\u00FF', u'\u0178'}, {u'\u0179', u'\u017A', u'\u0179'}, {u'\u017A', u'\u017A', u'\u0179'},
      {u'\u017D', u'\u017E', u'\u017D'}, {u'\u017E', u'\u017E', u'\u017D'}, {u'\u017F', u'\u017F', u'\u017F'},
      // Greek: the capitals' gap at U+03A2 and the final sigma have no partner.
      {u'\u0390', u'\u0390', u'\u0390'}, {u'\u0391', u'\u03B1', u'\u0391'}, {u'\u03A1', u'\u03C1', u'\u03A1'},
      {u'\u03A2', u'\u03A2', u'\u03A2'}, {u'\u03A3', u'\u03C3', u'\u03A3'}, {u'\u03AB', u'\u03CB', u'\u03AB'},
      {u'\u03AC', u'\u03AC', u'\u03AC'}, {u'\u03B0', u'\u03B0', u'\u03B0'}, {u'\u03B1', u'\u03B1', u'\u0391'},
      {u'\u03C2', u'\u03C2', u'\u03C2'}, {u'\u03C3', u'\u03C3', u'\u03A3'}, {u'\u03CB', u'\u03CB', u'\u03AB'},
      {u'\u03CC', u'\u03CC', u'\u03CC'},
      // Cyrillic: the basic letters 32 apart, the ones before them (U+0400 to U+040F) 80 apart.
      {u'\u03FF', u'\u03FF', u'\u03FF'}, {u'\u0400', u'\u0450', u'\u0400'}, {u'\u040F', u'\u045F', u'\u040F'},
      {u'\u0410', u'\u0430', u'\u0410'}, {u'\u042F', u'\u044F', u'\u042F'}, {u'\u0430', u'\u0430', u'\u0410'},
      {u'\u044F', u'\u044F', u'\u042F'}, {u'\u0450', u'\u0450', u'\u0400'}, {u'\u045F', u'\u045F', u'\u040F'},
      {u'\u0460', u'\u0460', u'\u0460'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoldCase(c.c), c.lower) << std::hex << static_cast<int>(c.c);
    EXPECT_EQ(UpperCase(c.c), c.upper) << std::hex << static_cast<int>(c.c);
  }
  EXPECT_TRUE(EqualsNoCase(u"\u041C\u041E\u0421\u041A\u0412\u0410", u"\u043C\u043E\u0441\u043A\u0432\u0430"));
  // The small word ends in U+03C3; the final sigma U+03C2 folds to itself and would not match.
  EXPECT_TRUE(EqualsNoCase(u"\u0395\u039B\u039B\u0391\u03A3", u"\u03B5\u03BB\u03BB\u03B1\u03C3"));
  // Covers both Cyrillic distances: U+0451 goes down by 80 to U+0401, U+0436 by 32 to U+0416.
  EXPECT_EQ(ToUpper(u"\u0451\u0436 \u03C9"), u"\u0401\u0416 \u03A9");
}

// Length decides only when one text is the other's folded prefix.
TEST(CaseFolding, ComparesLengthOnlyAfterAnEqualPrefix) {
  EXPECT_FALSE(EqualsNoCase(u"ab", u"ABC"));
  EXPECT_FALSE(EqualsNoCase(u"ABC", u"ab"));
  EXPECT_EQ(CompareNoCase(u"ab", u"AB"), 0);
  EXPECT_LT(CompareNoCase(u"ab", u"ABC"), 0);
  EXPECT_GT(CompareNoCase(u"ABC", u"ab"), 0);
  // The first letters already differ, so the shorter text can be the greater one.
  EXPECT_GT(CompareNoCase(u"b", u"AZ"), 0);
  // Letters are ordered by their folded code, not by alphabet: z is U+007A and comes before
  // U+00E0.
  EXPECT_LT(CompareNoCase(u"Z", u"\u00E0"), 0);
}

TEST(Utf8, RoundTripsAndReplacesBadBytes) {
  // The last character lies above U+FFFF, so it takes a surrogate pair in UTF-16 and four bytes in
  // UTF-8.
  const String text = u"za\u017C\u00F3\u0142\u0107 \U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  // The literal is split because b is a hexadecimal digit and would otherwise join the escape.
  EXPECT_EQ(FromUtf8("a\xFF" "b"), u"a\uFFFDb");
  // The first byte of a two-byte sequence with nothing after it gives one replacement character.
  EXPECT_EQ(FromUtf8("\xC3"), u"\uFFFD");
  // A surrogate without its partner has no UTF-8 form, so the three bytes of U+FFFD take its
  // place.
  EXPECT_EQ(ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}
