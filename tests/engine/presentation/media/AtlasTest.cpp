// The atlas readers on their own: what they take from good and damaged descriptions.
#include <gtest/gtest.h>

#include "engine/presentation/media/Atlas.h"

namespace {

TEST(AtlasReaders, XmlTakesEveryElementChildOfTheTopElements) {
  AtlasReadResult r = ReadAtlasXml(
      "<root><a name=\"one\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>text<b name=\"two\" x=\" 5\" y=\"-6\" "
      "width=\"%101\" height=\"x\"><c name=\"deep\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></b></root>");
  ASSERT_TRUE(r.parsed);
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0].name, u"one");
  EXPECT_EQ(r.entries[1].name, u"two");
  EXPECT_EQ(r.entries[1].x, 5);
  EXPECT_EQ(r.entries[1].y, -6);
  EXPECT_EQ(r.entries[1].width, 5);
  EXPECT_EQ(r.entries[1].height, 0);
  EXPECT_EQ(r.skipped, 0);
}

TEST(AtlasReaders, DamagedXmlGivesNothingOrSkipsIncompleteElements) {
  for (const char* text : {"", "not xml", "<a><b></a>", "<a>&undefined;</a>"}) {
    AtlasReadResult r = ReadAtlasXml(text);
    EXPECT_FALSE(r.parsed) << text;
    EXPECT_TRUE(r.entries.empty());
  }
  AtlasReadResult r = ReadAtlasXml("<a><i x=\"1\" y=\"1\" width=\"1\" height=\"1\"/></a>");
  EXPECT_TRUE(r.parsed);
  EXPECT_TRUE(r.entries.empty());
  EXPECT_EQ(r.skipped, 1);
}

TEST(AtlasReaders, NestedEntitiesAreNotExpanded) {
  // Each level names the one below ten times: a billion characters if expanded.
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY l0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><a><i name=\"&l9;\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/></a>";
  AtlasReadResult r = ReadAtlasXml(laughs);
  // Refused by the parser's amplification limit, or read without expanding: never the billion.
  if (r.parsed) {
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_TRUE(r.entries[0].name.empty());
  }
}

TEST(AtlasReaders, TextTakesFiveLineRecordsAfterTheCount) {
  AtlasReadResult r = ReadAtlasTxt(u"  \n1\r\nA\r\n1\r\n2\r\n3\r\n4\r\nB\n5\n6\n7\n8\n\n");
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0].name, u"A\r");  // the texture trims names
  EXPECT_EQ(r.entries[1].height, 8);
  EXPECT_EQ(r.skipped, 0);
  EXPECT_EQ(ReadAtlasTxt(u"3\nA\n1\n2").skipped, 1);
  EXPECT_EQ(ReadAtlasTxt(u"3\nA\n1\n2").entries.size(), 0u);
  EXPECT_TRUE(ReadAtlasTxt(u"").entries.empty());
  EXPECT_EQ(ReadAtlasTxt(u"").skipped, 0);
}

}  // namespace
