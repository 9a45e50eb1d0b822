/*
 * Pins the text helpers: cutting and joining lists, pulling out bracketed runs, classifying and
 * formatting numbers, fitting text to a width, and the StringObject wrapper. Tables run each
 * helper over its edge cases, and results are turned into UTF-8 so that failures are readable.
 * Several helpers look alike but differ in quoting or separator rules, and neighbouring tables
 * show those differences. The base folder is a global, so the test that changes it also puts it
 * back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/utils/TextUtils.h"
#include "platform/DrawRecorder.h"

using platform::S;
using platform::ToUtf8;

namespace {

using Pieces = std::vector<std::string>;

// Keeps the number and order of pieces, empty ones included, since those are what the cutting
// tests are about.
Pieces Utf8(const std::vector<String>& pieces) {
  Pieces out;
  for (const String& p : pieces) out.push_back(ToUtf8(p));
  return out;
}

}  // namespace

// The separator is compared as a whole, so the final b of "ab" does not start a cut for "bc".
// Quote marks are compared one character at a time, which is why "<<" matches nothing. In the last
// row both closing brackets vanish, and the comma after the first one is still held by the double
// quotes, so only the final comma cuts.
TEST(Explode, CutsAsTheTableSays) {
  struct Case {
    const char* name;
    std::vector<String> got;
    Pieces expected;
  } cases[] = {
      {"empty pieces kept, trailing one dropped", Explode(u"a,,b,", u","), {"a", "", "b"}},
      {"leading empty piece", Explode(u",a", u","), {"", "a"}},
      {"separator must lie wholly inside", Explode(u"ab", u"bc"), {"ab"}},
      {"two-character separator", Explode(u"a::b::", u"::"), {"a", "b"}},
      {"only separators", Explode(u",,", u","), {"", ""}},
      {"empty text", Explode(u"", u","), {}},
      {"empty separator never cuts", Explode(u"a,b", u""), {"a,b"}},
      {"double quotes hold a separator", Explode(u"\"x,y\",z", u",", u"\"", u"\""), {"x,y", "z"}},
      {"different open and close", Explode(u"(a,b),c", u",", u"(", u")"), {"a,b", "c"}},
      {"a stray close quote is dropped", Explode(u"a)b", u",", u"(", u")"), {"ab"}},
      {"no close quote: separators still cut", Explode(u"'a,b", u",", u"'", u""), {"a", "b"}},
      {"long quote strings match nothing", Explode(u"<<a,b>>", u",", u"<<", u">>"), {"<<a", "b>>"}},
      {"second name cuts the same", SplitText(u"a,,b,", u","), {"a", "", "b"}},
      {"quoted cut keeps its quotes", ExplodeQuoted(u"a,\"b,c\",d", u","), {"a", "\"b,c\"", "d"}},
      {"quoted cut with quote strings", ExplodeQuoted(u"(a,\"b),c\"),d", u",", u"(", u")"),
       {"a,\"b,c\"", "d"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(c.got), c.expected) << c.name;
}

// In contrast to Explode, a separator of two characters never matches here. Two spaces in a row
// produce an empty word, while a newline at the end adds no extra line.
TEST(SplitOnChar, CutsAtOneCharacterOnly) {
  struct Case {
    const char* name;
    std::vector<String> got;
    Pieces expected;
  } cases[] = {
      {"trailing empty piece dropped", SplitOnChar(u"1,2,", u","), {"1", "2"}},
      {"two-character separator never matches", SplitOnChar(u"1,2", u",,"), {"1,2"}},
      {"empty pieces between count", SplitOnChar(u",1,,2", u","), {"", "1", "", "2"}},
      {"empty text", SplitOnChar(u"", u","), {}},
      {"array form", SplitToArray(u"x y", u" "), {"x", "y"}},
      {"words", SplitWordsList(u"a b  c"), {"a", "b", "", "c"}},
      {"words as array", SplitWordsToArray(u"a b"), {"a", "b"}},
      {"lines", SplitLinesList(u"a b\nc\n"), {"a b", "c"}},
      {"words and lines", SplitWordsAndLines(u"a b\nc"), {"a", "b", "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(c.got), c.expected) << c.name;
}

TEST(TextLists, JoinDropAndReadIntegers) {
  // $10 is hex 16 and x reads as 0, while the empty piece after the last comma adds no number.
  EXPECT_EQ(ExplodeInts(u"1,-2,$10,x,", u","), (std::vector<int>{1, -2, 16, 0}));
  EXPECT_EQ(ToUtf8(JoinList({u"a", u"b", u"a"}, u", ")), "a, b, a");
  EXPECT_EQ(ToUtf8(JoinList({}, u",")), "");
  // The separator goes in as it is, so a dash next to -1 gives a double dash.
  EXPECT_EQ(ToUtf8(JoinInts({3, -1, 0}, u"-")), "3--1-0");
  // Entries of only spaces or tabs go, but " b " keeps its surrounding spaces.
  EXPECT_EQ(Utf8(DropBlankStrings({u"a", u" ", u"", u" b ", u"\t"})), (Pieces{"a", " b "}));
  // Every double quote is removed, including one without a partner.
  EXPECT_EQ(ToUtf8(RemoveQuotes(u"\"a\" \"b")), "a b");
}

// ExtractBetween returns the text inside the marks and RemoveBetween the text outside, so each row
// checks both on the same input. In "[a[b]c]" the inner open mark is dropped and the first close
// mark ends the run, giving "ab" and leaving "c". For "a[b" the b appears in neither result,
// because its run is never closed.
TEST(ExtractBetween, RunsAndTheRestByMode) {
  struct Case {
    const char* name;
    String text;
    int mode;
    Pieces runs;
    std::string rest;
  } cases[] = {
      {"two runs", u"a[b]c[d]", 0, {"b", "d"}, "ac"},
      {"mode 0 drops double quotes only", u"x\"[y]\"z", 0, {"y"}, "xz"},
      {"mode 1 ignores brackets inside quotes", u"[a\"]\"b]c", 1, {"ab"}, "c"},
      {"other modes open no run", u"a[b]\"c", 2, {}, "abc"},
      {"an open inside a run does not restart it", u"[a[b]c]", 0, {"ab"}, "c"},
      {"a run still open at the end is no run", u"a[b", 0, {}, "a"},
      {"empty run", u"[]x", 0, {""}, "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8(ExtractBetween(c.text, u"[", u"]", c.mode)), c.runs) << c.name;
    EXPECT_EQ(ToUtf8(RemoveBetween(c.text, u"[", u"]", c.mode)), c.rest) << c.name;
  }
}

// Kind 0 covers integers, true or false in any letter case, and empty text; 1 is a number with one
// point, and 2 is anything else. Outer spaces do not stop " -12 " from being an integer, but a
// minus inside does, as in "1-2". Exponents such as "1e5" are not recognised as numbers.
TEST(TextTests, NumberAndWordShapes) {
  struct Case {
    const char* text;
    int digits, integer, real, boolWord, kind;
  } cases[] = {
      {"", 1, 1, 0, 0, 0},        {"123", 1, 1, 0, 0, 0},     {" -12 ", 0, 1, 0, 0, 0},
      {"1-2", 0, 0, 0, 0, 2},     {"-1.5", 0, 0, 1, 0, 1},    {"1.2.3", 0, 0, 0, 0, 2},
      {".5", 0, 0, 1, 0, 1},      {"True", 0, 0, 0, 1, 0},    {"fALSE", 0, 0, 0, 1, 0},
      {"abc", 0, 0, 0, 0, 2},     {"1e5", 0, 0, 0, 0, 2},
  };
  for (const auto& c : cases) {
    const String t = platform::FromUtf8(c.text);
    EXPECT_EQ(IsDigitsOnly(t), c.digits) << c.text;
    EXPECT_EQ(IsIntegerText(t), c.integer) << c.text;
    EXPECT_EQ(IsFloatText(t), c.real) << c.text;
    EXPECT_EQ(IsBoolWord(t), c.boolWord) << c.text;
    EXPECT_EQ(ValueKind(t), c.kind) << c.text;
  }
  EXPECT_EQ(IsDigitOrMinus(u'-'), 1);
  EXPECT_EQ(IsDigitOrMinus(u'.'), 0);
  EXPECT_EQ(IsNumberChar(u'.'), 1);
  EXPECT_EQ(IsNumberChar(u'e'), 0);
}

// Both functions fall back to reading a number, so "7" and "$1F" give 7 and 31 in either. Each
// knows only its own words: "true" is no blend, and "AlphaBlend" is no flag.
TEST(TextTests, FlagsAndBlendNames) {
  struct Case {
    const char* text;
    int flag, blend;
  } cases[] = {
      {"true", 1, 0},       {"FALSE", 0, 0},     {"0", 0, 0},          {"1", 1, 1},
      {"7", 7, 7},          {"abc", 0, 0},       {"AlphaBlend", 0, 3}, {"lightblend", 0, 4},
      {"MASKBLEND", 0, 1},  {"SolidBlend", 0, 2}, {"shadeBlend", 0, 5}, {"$1F", 31, 31},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToFlag(platform::FromUtf8(c.text)), c.flag) << c.text;
    EXPECT_EQ(BlendFromName(platform::FromUtf8(c.text)), c.blend) << c.text;
  }
}

// Nine significant digits identify a float exactly. 3e9 is whole but exceeds a 32-bit signed
// integer, so it takes the digit form.
TEST(NumberText, WholeValuesAsIntegersOthersWithNineDigits) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {2.0f, "2"},          {0.1f, "0.100000001"},   {-3.0f, "-3"},
      {1.5f, "1.50000000"}, {-0.25f, "-0.250000000"}, {3e9f, "3.00000000e+09"},
      {0.0f, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(NumberToText(c.value)), c.text) << c.value;
}

// Extra digits are cut, not rounded: 12.3456 at three digits gives 12.345. The fraction is written
// as a plain number, so the 05 of 1.05 appears as 5. With zero digits a single 0 still follows the
// point.
TEST(NumberText, FixedDigitsWithoutLeadingZeros) {
  struct Case {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {1.05, 2, "1.5"}, {3.25, 2, "3.25"}, {2.0, 1, "2.0"}, {12.3456, 3, "12.345"}, {0.5, 0, "0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(FormatFixed(c.value, c.digits)), c.text) << c.value;
}

TEST(TextTests, CapitalizeAndBaseFolder) {
  EXPECT_EQ(ToUtf8(Capitalize(u"abc dEF")), "Abc dEF");
  EXPECT_EQ(ToUtf8(Capitalize(u"")), "");
  // The first letter may lie outside ASCII, so working on single bytes would not be enough.
  EXPECT_EQ(ToUtf8(Capitalize(platform::FromUtf8("éa"))), "Éa");

  // Saved first and restored at the end, so that other tests see the original folder. The checks
  // between use EXPECT, which lets the restore run even after a mismatch.
  const String saved = BaseDir;
  BaseDir = u"Data/";
  // Every upper-case macro is replaced, but matching is case-sensitive, so "[bdir]" stays.
  EXPECT_EQ(ToUtf8(ExpandBaseDirMacro(u"[BDIR]a/[BDIR]b[bdir]")), "Data/a/Data/b[bdir]");
  BaseDir = saved;
}

TEST(TextTails, IndexOfTheTailThatFits) {
  // Widths are measured instead of written as numbers, which keeps the test independent of the
  // font's metrics.
  const float abc = static_cast<float>(platform::TextWidth(u"abc"));
  ASSERT_GT(abc, 0);
  EXPECT_EQ(FitTailIndex(u"abc", abc), 0);
  EXPECT_EQ(FitTailIndex(u"xxabc", abc), 2);
  // Even when nothing fits, the index stops at the last character, 4, and does not run past the
  // text.
  EXPECT_EQ(FitTailIndex(u"xxabc", 0), 4);
  EXPECT_EQ(FitTailIndex(u"", 0), 0);
}

TEST(TextTails, DrawsDotsBeforeTheLongestTailThatFits) {
  platform::DrawRecorder rec;
  // There is room for the two dots plus "bc", so the a is cut. The dots are drawn but are not part
  // of the returned tail.
  const float width = static_cast<float>(platform::TextWidth(u"..bc"));
  EXPECT_EQ(ToUtf8(DrawTailFitting(u"abc", 5, 6, width)), "bc");
  ASSERT_EQ(rec.Calls().size(), 1u);
  EXPECT_EQ(rec.Calls()[0].op, platform::DrawOp::Text);
  EXPECT_EQ(ToUtf8(rec.Calls()[0].text), "..bc");
  EXPECT_EQ(rec.Calls()[0].args, (std::vector<float>{5, 6}));

  rec.Clear();
  // If not even the shortest tail fits, nothing is drawn, not even the dots.
  EXPECT_EQ(ToUtf8(DrawTailFitting(u"abc", 0, 0, 1)), "");
  EXPECT_TRUE(rec.Calls().empty());
}

TEST(StringObject, SetTakesTextsAndStringObjectsOnly) {
  Ref<StringObject> s = StringObjectFrom(S("one"));
  EXPECT_EQ(ToUtf8(s->Get()), "one");
  // Empty text, numbers and objects of other classes are ignored, so the old text remains after
  // each of the next three calls.
  s->Set(S(""));
  EXPECT_EQ(ToUtf8(s->Get()), "one");
  s->Set(platform::Value(5));
  EXPECT_EQ(ToUtf8(s->Get()), "one");
  s->Set(New<Object>());
  EXPECT_EQ(ToUtf8(s->Get()), "one");
  s->Set(StringObjectFrom(S("two")));
  EXPECT_EQ(ToUtf8(s->ToString()), "two");
  // The typed setters do accept numbers and write them in the usual number format.
  s->SetFloat(0.5f);
  EXPECT_EQ(ToUtf8(s->Get()), "0.500000000");
  s->SetInt(-7);
  EXPECT_EQ(ToUtf8(s->Get()), "-7");

  EXPECT_EQ(ToUtf8(ConcatStringObjects(S("a"), StringObjectFrom(S("b")))->Txt), "ab");
  // An argument that is not text adds nothing to the result instead of being converted.
  EXPECT_EQ(ToUtf8(ConcatStringObjects(platform::Value(3), S("x"))->Txt), "x");
  // The class is found by name without regard to letter case.
  EXPECT_EQ(platform::FindClass(u"stringobject"), &StringObject::StaticClass());
}
