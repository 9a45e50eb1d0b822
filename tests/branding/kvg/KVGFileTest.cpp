/*
 * Pins down the KVG text format, the rules for quotes and braces, and look-up by "::" paths. Most
 * tests go through text: Parse reads a string into a tree, TextOf writes the tree back, and the
 * result is compared to the byte, tabs and blank lines included. Tests that need real files make a
 * temporary folder of their own, so they share no state. Several also look into the group and
 * entry lists directly, because a wrongly built tree could still write plausible text.
 */
#include "branding/kvg/KVGFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/TempDir.h"

namespace {

String U(const std::string& utf8) { return platform::FromUtf8(utf8); }

// Uses EXPECT rather than ASSERT, so the file comes back even when the result is not the expected
// one, and a test can look at what a failed read left behind.
Ref<TKVGFile> Parse(const std::string& text, int expectedResult = 1) {
  Ref<TKVGFile> file = NewKVGFile();
  EXPECT_EQ(file->ReadText(U(text)), expectedResult) << text;
  return file;
}

std::string TextOf(const Ref<TKVGFile>& file) { return platform::ToUtf8(file->ToString()); }

}  // namespace

TEST(KVGFile, GoldenTextOfTheSubscribedFlag) {
  testsupport::TempDir dir;
  const std::string path = dir.File("Newsletter.dat");
  Ref<TKVGFile> file = NewKVGFile();
  file->setFloat(u"NewsLetter::Subscribed", 1.0f, 0);
  ASSERT_TRUE(file->save(U(path)));
  EXPECT_EQ(dir.Read("Newsletter.dat"), "NewsLetter {\n\tSubscribed = 1\n}\n\n");

  Ref<TKVGFile> back = LoadKVGFile(U(path));
  EXPECT_EQ(back->getFloat(u"NewsLetter::Subscribed", 0, false), 1.0f);
  EXPECT_EQ(back->getFloat(u"newsletter::subscribed", 0, true), 1.0f);
  EXPECT_EQ(back->_grupa->_id, u"MAINGROUP");
  EXPECT_EQ(back->_path, U(path));
}

// The order of the calls differs from the order of the text on purpose: Subscribed is set after
// My_Game::Seconds yet written before it. Within entries and within groups, the order of creation
// holds. Whole numbers are written without decimals, 2.5 with eight.
TEST(KVGFile, WritesNestedGroupsEntriesFirst) {
  Ref<TKVGFile> file = NewKVGFile();
  file->setFloat(u"NewsLetter::My_Game::Seconds", 12.0f, 0);
  file->setFloat(u"NewsLetter::Subscribed", 0.0f, 0);
  file->setFloat(u"NewsLetter::Ratio", 2.5f, 0);
  file->setString(u"NewsLetter::Empty::Name", u"", 0);
  // Setting index 1 of a new entry creates an empty value at index 0, which the writer turns into
  // "0"; hence the expected list "0", "b".
  file->setString(u"Tags::List", u"b", 1);
  file->setString(u"RootOnly", u"not saved", 0);
  EXPECT_EQ(TextOf(file),
            "NewsLetter {\n"
            "\tSubscribed = 0\n"
            "\tRatio = 2.50000000\n"
            "\tMy_Game {\n"
            "\t\tSeconds = 12\n"
            "\t}\n\n"
            "\tEmpty {\n"
            "\t\tName = \"0\"\n"
            "\t}\n\n"
            "}\n\n"
            "Tags {\n"
            "\tList = \"0\", \"b\"\n"
            "}\n\n");
  // The root's own entry is kept in memory only; an empty first value is now "0".
  EXPECT_EQ(file->getString(u"RootOnly", 0), u"not saved");
  EXPECT_EQ(file->getString(u"NewsLetter::Empty::Name", 0), u"0");
}

// Type 1 is for values that begin with a digit or a minus sign, type 0 for all other rows, quoted
// numbers included. "/" and ":" are the ASCII neighbours of "0" and "9", so those two rows catch a
// digit range that is one too wide at either end.
TEST(KVGFile, ReadsValuesTable) {
  struct Row {
    std::string line;  // inside a group "G"
    int type;
    std::vector<String> values;
  } rows[] = {
      {"name = \"a, b\"", 0, {u"a, b"}},
      {"name = -5", 1, {u"-5"}},
      {"name = 0", 1, {u"0"}},
      {"name = 9", 1, {u"9"}},
      {"name = /9", 0, {u"/9"}},
      {"name = :0", 0, {u":0"}},
      {"name = \"-5\"", 0, {u"-5"}},
      {"name = 1, 2.5, -3", 1, {u"1", u"2.5", u"-3"}},
      {"name = \"x\", \"y\"", 0, {u"x", u"y"}},
      {"name = \"http://host/?a=b&c=d\"", 0, {u"http://host/?a=b&c=d"}},
      {"name=\"a\"", 0, {u"a"}},
      {"name = \"\"", 0, {u""}},
      {"name = \"a\"  \r", 0, {u"a"}},
      {"name = bare words", 0, {u"bare words"}},
      {"name = \"open { brace\"", 0, {u"open { brace"}},
      {"name = \"}\", \"{\"", 0, {u"}", u"{"}},
      {"name = \"\xc5\x81\xc3\xb3\x64\xc5\xba\"", 0, {u"\u0141\u00f3d\u017a"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Ref<TKVGFile> file = Parse("G {\n\t" + row.line + "\n}\n");
    Ref<TKVGGroup> g = file->_grupa->getGroup(u"g");
    ASSERT_TRUE(g);
    // No child groups may appear, which shows that the braces inside quotes in some rows were
    // taken as text.
    EXPECT_EQ(g->_listaGrup.Count(), 0);
    ASSERT_EQ(g->_listaWpisow.Count(), 1);
    // The entry is stored as "name" and the group as "G"; finding them as "NAME" and "g" shows
    // that look-up ignores case.
    Ref<TKVGEntry> e = g->getEntry(u"NAME");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->_type, row.type);
    // Numbers are held as text too, so 2.5 is compared as the string "2.5".
    EXPECT_EQ(e->_value, row.values);
  }
}

// The rows mix 0.25000000 with 3.5, and both must come back as spelled: numbers that were only
// read are not formatted anew. Quotes must survive as well, since they alone tell "-5" the text
// from -5 the number.
TEST(KVGFile, RoundTripTable) {
  // Texts as our writer makes them read back and write out unchanged.
  const std::string rows[] = {
      "NewsLetter {\n\tSubscribed = 1\n}\n\n",
      "A {\n\tx = \"a, b\"\n\ty = -5\n\tz = \"-5\"\n\tB {\n\n\t\tC {\n\t\t\tdeep = 0.25000000\n\t\t}\n\n\t}\n\n}\n\n",
      "Empty {\n\n}\n\n",
      "Other {\n\tTitle = \"a { b } c\"\n\tUrl = \"http://h/?a=b=c\"\n\tList = 1, 2, 3.5\n}\n\n",
      "One {\n\tv = \"1\"\n}\n\nTwo {\n\tv = 2\n}\n\n",
  };
  for (const std::string& text : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TextOf(Parse(text)), text);
  }
}

TEST(KVGFile, UnbalancedBracesReadAsEmpty) {
  testsupport::TempDir dir;
  // In turn: a group never closed, one whose only closing brace is inside quotes, one closing
  // brace too many, and a quote that is never ended.
  for (const std::string text : {"A {\n\tx = 1\n", "A {\n\tx = \"}\"\n", "A {\n\tx = 1\n}\n}\n", "A {\n\tx = \"{\n}\n"}) {
    SCOPED_TRACE(text);
    const std::string path = dir.Write("bad.dat", text);
    // Readable as text, but not as groups.
    EXPECT_EQ(TryLoadKVGFile(U(path)), 1);
    EXPECT_EQ(NewKVGFile()->Load(U(path)), 0);
    // LoadKVGFile gives a usable object even for a bad file, so look-ups answer with an empty
    // string or 0 instead of needing a null test.
    Ref<TKVGFile> file = LoadKVGFile(U(path));
    EXPECT_EQ(file->_grupa->_listaGrup.Count(), 0);
    EXPECT_EQ(file->getString(u"A::x", 0), u"");
    EXPECT_EQ(file->getFloat(u"A::x", 0, false), 0.0f);
  }
  const std::string good = dir.Write("good.dat", "A {\n\tx = \"}\"\n}");  // no final line break
  EXPECT_EQ(TryLoadKVGFile(U(good)), 1);
  EXPECT_EQ(LoadKVGFile(U(good))->getString(u"A::x", 0), u"}");
}

TEST(KVGFile, BracesInQuotesMakeNoGroups) {
  // The quoted braces add two openings and two closings to the two real pairs, so a plain count
  // would balance at four each. Only the shape of the tree, checked below, shows whether quotes
  // were respected.
  const std::string text = "Other {\n\tTitle = \"Fun { with } braces {\"\n\tB {\n\t\tn = \"}\"\n\t}\n\n}\n\n";
  Ref<TKVGFile> file = Parse(text);
  ASSERT_EQ(file->_grupa->_listaGrup.Count(), 1);
  Ref<TKVGGroup> other = file->_grupa->getGroup(u"Other");
  ASSERT_TRUE(other);
  ASSERT_EQ(other->_listaGrup.Count(), 1);
  EXPECT_EQ(file->getString(u"Other::Title", 0), u"Fun { with } braces {");
  EXPECT_EQ(file->getString(u"Other::B::n", 0), u"}");
  EXPECT_EQ(TextOf(file), text);
}

// The file is shared between games: saving must rewrite it whole without losing groups this game
// never touched. The foreign title holds braces, a comma and a trailing space to make a careless
// reader damage it.
TEST(KVGFile, SaveKeepsAnotherGamesGroups) {
  testsupport::TempDir dir;
  const std::string shared =
      "NewsLetter {\n"
      "\tSubscribed = 0\n"
      "\tOther_Game {\n"
      "\t\tSeconds = 41\n"
      "\t\tMinutes = 3\n"
      "\t\tTitle = \"Castle {Deluxe}, \"\n"
      "\t}\n\n"
      "}\n\n"
      "OtherMaker {\n"
      "\tHome = \"http://h/?a=b\"\n"
      "\tScores = 1, 2.5, -3\n"
      "}\n\n";
  const std::string path = dir.Write("Newsletter.dat", shared);
  Ref<TKVGFile> file = LoadKVGFile(U(path));
  file->setFloat(u"NewsLetter::My_Game::Seconds", 7.0f, 0);
  // An existing entry is changed where it stands, while the new My_Game group goes after
  // Other_Game.
  file->setFloat(u"NewsLetter::Subscribed", 1.0f, 0);
  ASSERT_TRUE(file->save(U(path)));
  EXPECT_EQ(dir.Read("Newsletter.dat"),
            "NewsLetter {\n"
            "\tSubscribed = 1\n"
            "\tOther_Game {\n"
            "\t\tSeconds = 41\n"
            "\t\tMinutes = 3\n"
            "\t\tTitle = \"Castle {Deluxe}, \"\n"
            "\t}\n\n"
            "\tMy_Game {\n"
            "\t\tSeconds = 7\n"
            "\t}\n\n"
            "}\n\n"
            "OtherMaker {\n"
            "\tHome = \"http://h/?a=b\"\n"
            "\tScores = 1, 2.5, -3\n"
            "}\n\n");
  // Written through a temporary file: nothing else is left in the folder.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Newsletter.dat"});
}

TEST(KVGFile, DeepNestingIsUnreadableNotACrash) {
  // Builds groups one inside the other to the given depth, with a single entry in the innermost.
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "g {\n";
    text += "x = 1\n";
    for (int i = 0; i < depth; ++i) text += "}\n";
    return text;
  };
  Ref<TKVGFile> ok = Parse(nested(TKVGFile::kMaxDepth));
  String path = u"g";
  // Starts at 1 because path already names the outermost group; a depth of 3 would give "g::g::g".
  for (int i = 1; i < TKVGFile::kMaxDepth; ++i) path += u"::g";
  EXPECT_EQ(ok->getFloat(path + u"::x", 0, false), 1.0f);
  // One level past the limit tests the boundary itself; 200000 levels would be likely to exhaust
  // the stack of a reader that recursed without a limit. Both must leave an empty tree.
  for (int depth : {TKVGFile::kMaxDepth + 1, 200000}) {
    Ref<TKVGFile> deep = Parse(nested(depth), 0);
    EXPECT_EQ(deep->_grupa->_listaGrup.Count(), 0);
  }
}

// The three questions differ for an empty file: IsKVGFileMissing counts it as missing,
// TryLoadKVGFile can read it, and Load finds no groups to take. A single line break is enough for
// a file not to be missing.
TEST(KVGFile, MissingOrEmptyFile) {
  testsupport::TempDir dir;
  const String missing = U(dir.File("none.dat"));
  const String empty = U(dir.Write("empty.dat", ""));
  const String blank = U(dir.Write("blank.dat", "\n"));
  EXPECT_TRUE(IsKVGFileMissing(missing));
  EXPECT_TRUE(IsKVGFileMissing(empty));
  EXPECT_FALSE(IsKVGFileMissing(blank));
  EXPECT_EQ(NewKVGFile()->Load(missing), 0);
  EXPECT_EQ(TryLoadKVGFile(missing), 0);
  EXPECT_EQ(TryLoadKVGFile(U(dir.Path().string())), 0);  // a folder
  EXPECT_EQ(TryLoadKVGFile(empty), 1);
  EXPECT_EQ(NewKVGFile()->Load(empty), 0);
  EXPECT_EQ(TryLoadKVGFile(blank), 1);
  EXPECT_EQ(LoadKVGFile(missing)->getString(u"A::b", 0), u"");
}

TEST(KVGFile, SettersKeepTypesAndGrowArrays) {
  Ref<TKVGFile> file = NewKVGFile();
  // Writing index 2 of a new entry makes three values, the first two empty. Reading past the end
  // or at -1 gives an empty string.
  file->setString(u"G::s", u"text", 2);
  EXPECT_EQ(file->getString(u"G::s", 0), u"");
  EXPECT_EQ(file->getString(u"G::s", 2), u"text");
  EXPECT_EQ(file->getString(u"G::s", 3), u"");
  EXPECT_EQ(file->getString(u"G::s", -1), u"");
  file->setFloat(u"G::s", 4.0f, 0);  // an existing entry keeps its type
  // In a text entry the number gets its eight decimals even though it is whole. The empty value in
  // the middle stays empty; only an empty first value becomes "0".
  EXPECT_EQ(TextOf(file), "G {\n\ts = \"4.00000000\", \"\", \"text\"\n}\n\n");
  // 3.0e9 lies above 2147483647, the largest 32-bit int, and is exactly representable as a float,
  // so the equality below is sound.
  file->setFloat(u"G::f", 3.0e9f, 0);  // beyond the integers: written as it is
  EXPECT_EQ(file->getFloat(u"G::f", 0, false), 3.0e9f);
  EXPECT_NE(TextOf(file).find("f = 3.00000000e+09"), std::string::npos);
  // Outer spaces are dropped and each "*" becomes "0".
  EXPECT_EQ(file->myTrim(u"  1*2* "), u"1020");
  EXPECT_FALSE(file->getGroup(SplitKVGPath(u"Missing::x")));
  EXPECT_EQ(SplitKVGPath(u"a::b::c"), (std::vector<String>{u"a", u"b", u"c"}));
}
