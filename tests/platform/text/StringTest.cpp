#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/String.h"

using namespace platform;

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
  EXPECT_TRUE(std::isinf(ToDouble(String(u"1") + String(400, u'0'))));
  EXPECT_TRUE(std::isinf(ToDouble(u"-2e999")));
  EXPECT_LT(ToDouble(u"-2e999"), 0.0);
  EXPECT_EQ(ToDouble(u"1e-999"), 0.0);
  EXPECT_TRUE(std::isinf(ToDouble(String(400, u'1') + u"e99999999999999999999")));
  EXPECT_EQ(ToDouble(String(u"0.") + String(400, u'0') + u"1"), 0.0);
}

TEST(FloatToText, MatchesPrintfAlternateNineDigits) {
  const float values[] = {0.0f, 1.0f, -1.0f, 0.1f, 1.5f, 123456789.0f, 1e9f, 1e-5f, 0.0001f,
                          3.14159265f, -0.000123f, 99999999.0f, 1e20f, 255.0f};
  for (float v : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%#.9g", static_cast<double>(v));
    EXPECT_EQ(FloatToAscii(v), expected) << expected;
  }
}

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
  EXPECT_FALSE(EqualsNoCase(u"\u00D7", u"\u00F7"));
  EXPECT_LT(CompareNoCase(u"apple", u"BANANA"), 0);
  EXPECT_EQ(ToUpper(u"gr\u00FC\u00DFe \u0105"), u"GR\u00DC\u00DFE \u0104");
  EXPECT_EQ(NoCaseHash{}(u"Screen"), NoCaseHash{}(u"sCREEN"));
}

TEST(Utf8, RoundTripsAndReplacesBadBytes) {
  const String text = u"za\u017C\u00F3\u0142\u0107 \U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(FromUtf8("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(FromUtf8("\xC3"), u"\uFFFD");
  EXPECT_EQ(ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}
