/*
 * These tests parse INI text into blocks of parameters, look values up, change them and write them
 * back, and read plain "name=value" lists. Parsing puts ids and values in capitals, while the
 * value lists keep their text untouched.
 */
#include <gtest/gtest.h>

#include "engine/core/datafiles/IniFile.h"
#include "platform/Files.h"
#include "support/TempDir.h"

using platform::FromUtf8;
using platform::ToUtf8;

namespace {

// Flattens the blocks into one string, so a single comparison covers names, order and count. The
// ";" closes a block, which keeps an empty one visible.
std::string Describe(const std::vector<Ref<TIniBlock>>& blocks) {
  std::string out;
  for (const auto& b : blocks) {
    // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) on "text" + a temporary string.
    out += "[";
    out += ToUtf8(b->name);
    out += "]";
    for (const auto& p : b->params) {
      out += " ";
      out += ToUtf8(p->id);
      out += "=";
      out += ToUtf8(p->data);
    }
    out += ";";
  }
  return out;
}

}  // namespace

TEST(IniFile, ParseTable) {
  struct Case {
    const char* text;
    const char* sections;
  };
  // Values end at white space: "Name = two words" gives NAME the value TWO, then WORDS becomes an
  // id whose value is "=". Parameters before the first section, and ids without a value, are
  // dropped.
  const Case cases[] = {
      {"[Sound]\nMaxProfiles = 8\n", "[Sound] MAXPROFILES=8;"},
      {"[A]\na=b\nc = d\n", "[A] A=B C=D;"},
      {"[A]\nName = two words\nNext = 1\n", "[A] NAME=TWO WORDS==;"},
      {"stray = 1\n[One]\nx = 1\r\n\tY = 2\r\n[Two]\nz = 3", "[One] X=1 Y=2;[Two] Z=3;"},
      {"[A]\nid = \n[B]\n", "[A];[B];"},
      {"[Two Words]\na = 1\n", "[Tw] WORDS]==;"},
      {"[\n", "[];"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(ParseIniText(FromUtf8(c.text))), c.sections) << c.text;
}

TEST(IniFile, ParamsAndBlocks) {
  std::vector<Ref<TIniBlock>> blocks = ParseIniText(u"[Game]\nMaxProfiles = 8\nRatio = 0.25\nFlag = true\n");
  ASSERT_EQ(blocks.size(), 1u);
  const Ref<TIniBlock>& b = blocks[0];
  EXPECT_EQ(b->GetParamInt(u"maxprofiles"), 8);
  EXPECT_FLOAT_EQ(b->GetParamFloat(u"RATIO"), 0.25f);
  EXPECT_EQ(b->GetParam(u"none"), u"");
  // TRUE counts as true, but the number 8 does not.
  EXPECT_EQ(b->params[2]->GetBool(), 1);
  EXPECT_EQ(b->params[0]->GetBool(), 0);
  EXPECT_EQ(b->params[0]->GetInt(), 8);
  EXPECT_FLOAT_EQ(b->params[1]->GetFloat(), 0.25f);

  b->SetParam(u"maxProfiles", u"6");  // an id stored in another case
  EXPECT_EQ(b->params[0]->id, u"MAXPROFILES");
  EXPECT_EQ(b->params[0]->data, u"6");
  // An unknown id is appended with its case kept, unlike parsed ones. Floats set this way are
  // written with nine decimals.
  b->SetParamInt(u"NewOne", 3);
  b->SetParamFloat(u"half", 0.5f);
  EXPECT_EQ(b->params[3]->id, u"NewOne");
  EXPECT_EQ(ToUtf8(b->ToString()),
            "[Game]\nMAXPROFILES = 6\nRATIO = 0.25\nFLAG = TRUE\nNewOne = 3\nhalf = 0.500000000\n");
  EXPECT_EQ(CreateIniParam(u"ab", u"cd")->ToString(), u"AB = CD");
}

TEST(IniFile, FilesOnDisk) {
  testsupport::TempDir dir;
  std::vector<Ref<TIniBlock>> blocks = {CreateIniBlock(u"One"), CreateIniBlock(u"Two")};
  blocks[0]->SetParam(u"A", u"1");
  const String path = FromUtf8(dir.File("x.ini"));
  ASSERT_TRUE(SaveIniFile(blocks, path));
  // A blank line follows each block, even an empty one.
  EXPECT_EQ(dir.Read("x.ini"), "[One]\nA = 1\n\n[Two]\n\n");
  EXPECT_EQ(Describe(LoadIniFile(path)), "[One] A=1;[Two];");
  EXPECT_TRUE(LoadIniFile(FromUtf8(dir.File("missing.ini"))).empty());
}

TEST(IniFile, ValueArrays) {
  testsupport::TempDir dir;
  // The last line has no line break: its value is kept all the same.
  dir.Write("v.txt", "a = 1\nno value here\nb=2=3\r\nc =-4.5");
  const String path = FromUtf8(dir.File("v.txt"));
  // The value is everything after the first "=", including the leading space and the "\r"; a line
  // without "=" adds nothing.
  EXPECT_EQ(LoadValueArray(path), (std::vector<String>{u" 1", u"2=3\r", u"-4.5"}));
  // Conversion stops at the first character that does not fit, so "2=3\r" gives 2 and "-4.5" gives
  // -4.
  EXPECT_EQ(LoadIntValueArray(path), (std::vector<int>{1, 2, -4}));
  EXPECT_EQ(LoadFloatValueArray(path), (std::vector<float>{1.0f, 2.0f, -4.5f}));
  EXPECT_TRUE(LoadValueArray(FromUtf8(dir.File("missing.txt"))).empty());
}
