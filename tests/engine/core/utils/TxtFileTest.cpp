/*
 * Writes small files into a temporary folder and checks what the text readers make of them: how
 * bytes become lines, how a bracketed reference picks one line, and how a tag list turns into a
 * lookup. The readers find some files through global folders, so tests that point these elsewhere
 * put the old values back. For tagged texts the order is to write the file, load it, and then look
 * up tags or compare the reports the load left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/utils/TaggedTexts.h"
#include "engine/core/utils/TxtFile.h"
#include "platform/Files.h"
#include "support/TempDir.h"

using platform::FromUtf8;
using platform::ToUtf8;

namespace {

std::vector<std::string> Lines(const Ref<TTxtFile>& file) {
  std::vector<std::string> out;
  for (const String& l : file->txt) out.push_back(ToUtf8(l));
  return out;
}

// The kind becomes a prefix, so one comparison covers the number, order, severity and wording of
// the reports.
std::vector<std::string> Reports() {
  std::vector<std::string> out;
  for (const ReportLine& r : RecentReports())
    out.push_back((r.kind == ReportKind::Error ? "E " : "W ") + ToUtf8(r.text));
  return out;
}

}  // namespace

TEST(TxtFile, LinesAreCountedFromOne) {
  testsupport::TempDir dir;
  const Ref<TTxtFile> file = LoadTxtFile(FromUtf8(dir.Write("three.txt", "first\nsecond\nthird\n")));
  ASSERT_EQ(file->Lines(), 3);
  EXPECT_EQ(ToUtf8(GetTxtLine(file, 1)), "first");
  EXPECT_EQ(ToUtf8(GetTxtLine(file, 3)), "third");
  // Numbers outside 1 to 3 give an empty text, not a failure, so a caller cannot tell them from an
  // empty line.
  EXPECT_EQ(ToUtf8(GetTxtLine(file, 0)), "");
  EXPECT_EQ(ToUtf8(GetTxtLine(file, 4)), "");
  EXPECT_EQ(ToUtf8(GetTxtLine(file, -1)), "");
  EXPECT_EQ(CreateTxtFile()->Lines(), 0);
}

TEST(TxtFile, CutsAtLineFeedsAndDropsCarriageReturns) {
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    // The UTF-16 case holds zero bytes, which would end a C string early, so it is built with its
    // length of 8.
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a CR LF CR LF b", "a\r\n\r\nb", {"a", "", "b"}},
      {"a carriage return anywhere", "x\ry\n", {"xy"}},
      {"empty lines between stay", "a\n\n\nb\n", {"a", "", "", "b"}},
      {"last line without a line feed", "a\nb", {"a", "b"}},
      {"empty file", "", {}},
      {"UTF-16 with its mark", std::string("\xFF\xFE" "a\0\n\0b\0", 8), {"a", "b"}},
      {"Latin-1 bytes", "caf\xE9\n", {"caf\xC3\xA9"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Lines(LoadTxtFile(FromUtf8(dir.Write("t.txt", c.bytes)))), c.lines) << c.name;
}

TEST(TxtFile, ExpandsMacrosAndGivesNothingForAMissingFile) {
  testsupport::TempDir dir;
  dir.Write("Data/t.txt", "in data\n");
  const String saved = BaseDir;
  // The folder keeps its closing slash because the macro is replaced in place, with the file name
  // following directly.
  BaseDir = FromUtf8(dir.File("Data/"));
  EXPECT_EQ(Lines(LoadTxtFile(u"[BDIR]t.txt")), (std::vector<std::string>{"in data"}));
  // BaseDir is global, so it is restored before the other checks and tests run.
  BaseDir = saved;
  EXPECT_EQ(LoadTxtFile(FromUtf8(dir.File("missing.txt")))->Lines(), 0);
  EXPECT_TRUE(LoadLines(FromUtf8(dir.File("missing.txt"))).empty());
}

TEST(TxtFile, LoadLinesKeepsCarriageReturns) {
  testsupport::TempDir dir;
  const std::vector<String> lines = LoadLines(FromUtf8(dir.Write("t.txt", "a\r\n\r\nb\n")));
  // The line feed at the end closes the third line and does not open an empty fourth.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(ToUtf8(lines[0]), "a\r");
  EXPECT_EQ(ToUtf8(lines[1]), "\r");
  EXPECT_EQ(ToUtf8(lines[2]), "b");
}

TEST(TxtFile, SavesEveryLineWithALineFeed) {
  testsupport::TempDir dir;
  Ref<TTxtFile> file = CreateTxtFile();
  file->txt = {u"one", u"", FromUtf8("tr\xC3\xA8s")};
  ASSERT_TRUE(SaveTxtFile(file, FromUtf8(dir.File("out.txt"))));
  // The accented letter, two bytes in UTF-8, is written as the single byte E8; reading the file
  // back restores it, as the next check shows.
  EXPECT_EQ(dir.Read("out.txt"), "one\n\ntr\xE8s\n");
  EXPECT_EQ(Lines(LoadTxtFile(FromUtf8(dir.File("out.txt")))), Lines(file));
}

TEST(TxtFile, ReferencesPickALineOfAFile) {
  testsupport::TempDir dir;
  dir.Write("txt/Tips.txt", "tip one\ntip two\n");
  const String folder = FromUtf8(dir.File("txt/"));
  EXPECT_EQ(ToUtf8(ResolveTextRef(u"[Tips.txt|2]", folder)), "tip two");
  // A line past the end, a reference without a number and a lone bracket all resolve to an empty
  // text.
  EXPECT_EQ(ToUtf8(ResolveTextRef(u"[Tips.txt|9]", folder)), "");
  EXPECT_EQ(ToUtf8(ResolveTextRef(u"[Tips.txt]", folder)), "");
  EXPECT_EQ(ToUtf8(ResolveTextRef(u"[", folder)), "");

  // TextOrRef is given no folder, so the reference itself carries the full path.
  const String ref = u"[" + folder + u"Tips.txt|1]";
  EXPECT_EQ(ToUtf8(TextOrRef(ref)), "tip one");
  // A text counts as a reference only when brackets enclose all of it; otherwise it comes back
  // unchanged, even the lone bracket that ResolveTextRef turns into nothing.
  EXPECT_EQ(ToUtf8(TextOrRef(u"plain [text]x")), "plain [text]x");
  EXPECT_EQ(ToUtf8(TextOrRef(u"")), "");
  EXPECT_EQ(ToUtf8(TextOrRef(u"[")), "[");
}

// Tagged texts read from a temporary language folder.
class TaggedTextsTest : public testing::Test {
protected:
  void SetUp() override {
    saved_ = LocalFolder;
    // The loader builds its path from this global, so it has to be set before LoadTaggedTexts
    // runs.
    LocalFolder = FromUtf8(dir.File("Local/en/"));
    // Reports outlive a test, and those of an earlier one would spoil the comparisons.
    ClearRecentReports();
  }
  void TearDown() override { LocalFolder = saved_; }
  void WriteTexts(const std::string& bytes) { dir.Write("Local/en/txt/TaggedTexts.txt", bytes); }
  std::string Path() const { return dir.File("Local/en/txt/TaggedTexts.txt"); }

  testsupport::TempDir dir;

private:
  String saved_;
};

TEST_F(TaggedTextsTest, ReadsTagsInUpperCaseAndTheFirstOfEqualTagsWins) {
  WriteTexts(
      "// the title screen\r\n"
      "\r\n"
      "   \n"
      "{TITLE} Welcome\n"
      "{title}Hi\n"
      "{A} x\n"
      "{B}\n"
      "{C}y\n"
      "{open tag\n"
      "{Sp} two  blanks \n");
  LoadTaggedTexts();
  EXPECT_TRUE(TaggedTextsLoaded());
  EXPECT_TRUE(RecentReports().empty());

  struct Case {
    const char16_t* tag;
    const char* text;
  } cases[] = {
      {u"TITLE", "Welcome"}, {u"title", "Welcome"}, {u"A", "x"},       {u"b", ""},
      {u"C", "y"},           {u"OPEN TAG", ""},     {u"sp", "two  blanks "}, {u"missing", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(GetTaggedText(c.tag)), c.text) << ToUtf8(c.tag);

  // Duplicates stay in the list; the first answers.
  ASSERT_EQ(TaggedTexts().size(), 7u);
  EXPECT_EQ(ToUtf8(TaggedTexts()[1]->Tag), "TITLE");
  // One character after the closing brace is dropped as a separator even when it is no blank, so
  // "Hi" becomes "i". The single "y" of {C} is kept.
  EXPECT_EQ(ToUtf8(TaggedTexts()[1]->Text), "i");
}

TEST_F(TaggedTextsTest, ALineNotStartingWithABraceEndsTheReading) {
  WriteTexts(
      "{A} a\n"
      "x\n"
      "  {B} b\n"
      "{C} c\n");
  LoadTaggedTexts();
  const std::string file = ToUtf8(LocalFolder) + "txt/TaggedTexts.txt";
  EXPECT_EQ(Reports(), (std::vector<std::string>{
                           "E Syntax error in text file '" + file + "', line 2. ",
                           "E Syntax error in text file '" + file + "', line 3. Tag should start by '{'.",
                       }));
  EXPECT_EQ(ToUtf8(GetTaggedText(u"A")), "a");
  EXPECT_EQ(ToUtf8(GetTaggedText(u"B")), "");
  EXPECT_EQ(ToUtf8(GetTaggedText(u"C")), "");
  EXPECT_EQ(TaggedTexts().size(), 1u);
}

TEST_F(TaggedTextsTest, AMissingFileIsWarnedAboutAndLeavesTheTextsUnloaded) {
  WriteTexts("{A} a\n");
  // A successful load comes first so that the failed one has texts to drop.
  LoadTaggedTexts();
  ASSERT_EQ(ToUtf8(GetTaggedText(u"a")), "a");

  std::filesystem::remove(Path());
  // The file was removed behind the platform layer's back, and its folder cache could still list
  // it.
  platform::ForgetFolderCache();
  ClearRecentReports();
  LoadTaggedTexts();
  EXPECT_FALSE(TaggedTextsLoaded());
  EXPECT_EQ(Reports(), (std::vector<std::string>{"W File '" + Path() + "' not found! "}));
  // With no file loaded a lookup answers with this notice, whereas an unknown tag in a loaded file
  // gives an empty text.
  EXPECT_EQ(ToUtf8(GetTaggedText(u"A")), "(Text Tags File not initiated!)");
}

TEST_F(TaggedTextsTest, TagsFoldLettersBeyondAscii) {
  // The three leading bytes are a UTF-8 byte order mark; if they stayed in the line, it would not
  // start with a brace.
  WriteTexts("\xEF\xBB\xBF{\xC3\xA9t\xC3\xA9} summer\n");
  LoadTaggedTexts();
  EXPECT_EQ(ToUtf8(TaggedTexts().at(0)->Tag), "\xC3\x89T\xC3\x89");
  EXPECT_EQ(ToUtf8(GetTaggedText(FromUtf8("\xC3\x89t\xC3\xA9"))), "summer");
}
