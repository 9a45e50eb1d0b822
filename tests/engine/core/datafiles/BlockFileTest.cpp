/*
 * Takes the block text format through its whole circle: text is parsed into a tree of TBlockFile
 * nodes, written out and read again, and the trees are compared through a compact one-line
 * picture. One table of edge cases feeds both the round-trip test and the later test that the
 * 8-bit writer gives the same bytes as the text writer, so a new row is covered by both. Other
 * tests go through the disk, plain and scrambled, or check path lookup, tokens, reports and access
 * by name. The random tests use constant seeds so that a failing run can be repeated. Reports
 * collect in a shared list, so tests that count them clear it first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/system/AppError.h"
#include "platform/Files.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

using platform::FromUtf8;
using platform::ToUtf8;

namespace {

// A compact picture of a tree: blocks as NAME{...}, entries as name=value:type|value:type.
std::string Describe(const TBlockFile& node) {
  // The node's own name is left out; callers see what is inside it. The function calls itself for
  // each level of blocks, so it suits shallow trees, and the deep nesting test walks its tree in a
  // loop instead.
  std::string out;
  for (size_t i = 0; i < node.SubFiles.size(); ++i) {
    const TBlockFile& c = *node.SubFiles[i];
    if (i) out += ' ';
    // MyType 0 marks a block; anything else is pictured as an entry.
    if (c.MyType == 0) {
      out += ToUtf8(c.name) + "{" + Describe(c) + "}";
    } else {
      out += ToUtf8(c.name) + "=";
      // An entry without values ends at its "=", as in "a=". The number behind each colon is the
      // value's type: in the rows below 0 goes with text, 1 with whole numbers, 2 with decimals
      // and 3 with a bare TRUE.
      for (size_t v = 0; v < c.Value.size(); ++v) {
        if (v) out += '|';
        out += ToUtf8(c.Value[v]) + ":" + std::to_string(c.typ[v]);
      }
    }
  }
  return out;
}

struct Parsed {
  Ref<TBlockFile> root;
  std::string errors;  // what the parser printed
};

Parsed Parse(const String& text) {
  // The parser prints its errors to standard output. Googletest allows one capture at a time, so
  // the capture must be ended by the getter below before Parse is called again.
  testing::internal::CaptureStdout();
  Ref<TBlockFile> root = ParseBlockText(text, u"t.txt");
  return {root, testing::internal::GetCapturedStdout()};
}

// One row: a text (or a tree built in code), the tree it reads as, the text it is written back
// as, what the parser reports, and the tree the written text reads back as.
struct Row {
  const char* what;
  std::string text;
  // When set, the tree comes from this function and the row's text is not used.
  std::function<void(const Ref<TBlockFile>&)> build;
  std::string tree;
  std::string written;
  std::string errors;
  // Null means that the written text must read back as the same tree as in the field above.
  const char* reread = nullptr;  // when reading the written text gives another tree
};

String Text(const std::string& utf8) { return FromUtf8(utf8); }

}  // namespace

namespace {

// The tree keeps a number as it was typed, and the writer converts it. Whole numbers are cut to 32
// bits: 12345678901 less three times 4294967296 is -539222987, and 2147483648 turns into
// -2147483648. Decimals get nine significant digits, so 2.5 is written as 2.50000000 and -0.5 as
// -0.500000000. That is why such rows need their own reread tree.
std::vector<Row> EdgeCaseRows() {
  // The parser puts block names in upper case and entry names in lower case. Trees built in code
  // keep the case they were given, so their names change when the written text is read back.
  return {
      {"block with an entry", "Data{\nScore = 5\n}\n", {}, "DATA{score=5:1}", "DATA{\n\tscore = 5\n}\n\n", ""},
      {"quoted comma and space", "Name = \"Hello, World\"\n", {}, "name=Hello, World:0",
       "name = \"Hello, World\"\n\n", ""},
      {"second word ends the entry", "Name = Hello World\n", {}, "name=Hello:0", "name = \"Hello\"\n\n", ""},
      {"value types", "List = 1, 2.5, \"x\", TRUE\n", {}, "list=1:1|2.5:2|x:0|TRUE:3",
       "list = 1, 2.50000000, \"x\", TRUE\n\n", "", "list=1:1|2.50000000:2|x:0|TRUE:3"},
      {"quoted number is an integer", "Id = \"007\"\n", {}, "id=007:1", "id = 7\n\n", "", "id=7:1"},
      {"integers written as they read", "N = -0, 0, -007, 12345678901, 2147483648, -5\n", {},
       "n=-0:1|0:1|-007:1|12345678901:1|2147483648:1|-5:1", "n = 0, 0, -7, -539222987, -2147483648, -5\n\n", "",
       "n=0:1|0:1|-7:1|-539222987:1|-2147483648:1|-5:1"},
      {"comma before data", "A = , 3\n", {}, "a=", "\n", "ERROR (Line 1 Char 8): Coma (',') before data entry!!\n",
       ""},
      {"empty string then a number", "A = \"\", 3\n", {}, "a=:0|3:1", "a = \"\", 3\n\n", ""},
      {"words without = or {", "just some words here\n", {}, "", "\n", ""},
      {"token before = names the entry", "A 5 = 3\n", {}, "5=3:1", "5 = 3\n\n", ""},
      {"short %% text is plain", "%%x", {}, "", "\n", ""},
      {"types: -0.5 1-2 +3 1e5 . and spaced", "V = -0.5, \"1-2\", +3, 1e5, ., \"4 5\"\n", {},
       "v=-0.5:2|1-2:0|+3:0|1e5:0|.:2|4 5:0", "v = -0.500000000, \"1-2\", \"+3\", \"1e5\", 0.00000000, \"4 5\"\n\n", "",
       "v=-0.500000000:2|1-2:0|+3:0|1e5:0|0.00000000:2|4 5:0"},
      {"quoted = and { read as values", "A = \"=\", \"{\"\n", {}, "a==:0|{:0", "a = \"=\", \"{\"\n\n", ""},
      {"semicolon ends an entry", "A = 1; B = 2\n", {}, "a=1:1 b=2:1", "a = 1\nb = 2\n\n", ""},
      {"a line without =", "Data{\nA 1\n}\n", {}, "DATA{}", "DATA{\n}\n\n", ""},
      {"= twice", "A = 1 = 2\n", {}, "a=1:1", "a = 1\n\n",
       "ERROR (Line 1 Char 11): Character '=' found again in the same entry!\n"},
      {"top-level } ends the file", "A = 1\n}\nB = 2\n", {}, "a=1:1", "a = 1\n\n", ""},
      {"missing } ends at the end", "Data{\nInner{\nA = 1\n", {}, "DATA{INNER{a=1:1}}",
       "DATA{\n\tINNER{\n\t\ta = 1\n\t}\n}\n\n", ""},
      {"carriage returns", "Data{\r\nA = x\r\nB = 7\r\n}\r\n", {}, "DATA{a=x\r:0 b=7\r:1}",
       "DATA{\n\ta = \"x\r\"\n\tb = 7\n}\n\n", "", "DATA{a=x\r:0 b=7:1}"},
      {"names compare without case, stored as the parser gives", "dAtA{\nsCoRe = 1\n}\n", {}, "DATA{score=1:1}",
       "DATA{\n\tscore = 1\n}\n\n", ""},
      // Mended: the last value of a file without a final line break is kept.
      {"last line without a line break", "Level = 5", {}, "level=5:1", "level = 5\n\n", ""},
      {"last quoted value without a line break", "Name = \"Anna\"", {}, "name=Anna:0", "name = \"Anna\"\n\n", ""},
      // Mended: the first character is read like any other.
      {"starts with a blank line", "\nData{\nScore = 5\n}\n", {}, "DATA{score=5:1}", "DATA{\n\tscore = 5\n}\n\n", ""},
      {"starts with a space", " Data{\n}\n", {}, "DATA{}", "DATA{\n}\n\n", ""},
      {"starts with a quote", "\"x\" A = 1\n", {}, "a=1:1", "a = 1\n\n", ""},
      // Mended: what the 8-bit writer cannot store is replaced, so the file reads back whole.
      {"character above 255", "A = \"\xCE\xA9x\"\nB = 1\n", {}, "a=\xCE\xA9x:0 b=1:1", "a = \"?x\"\nb = 1\n\n", "",
       "a=?x:0 b=1:1"},
      {"quote inside a value", "",
       [](const Ref<TBlockFile>& r) {
         // A double quote inside a value would end it early, so the writer turns it into a single
         // one. The entry that follows shows that the rest of the file is still read correctly.
         BlockSetString(r, u"Say", u"a \"b\" c");
         BlockSetInt(r, u"After", 2);
       },
       "Say=a \"b\" c:0 After=2:1", "Say = \"a 'b' c\"\nAfter = 2\n\n", "", "say=a 'b' c:0 after=2:1"},
      {"line break inside a value", "",
       [](const Ref<TBlockFile>& r) {
         // A line break in a value is written as one space, which keeps the entry on its line.
         Ref<TBlockFile> b = CreateBlock(u"Data", r);
         BlockSetString(b, u"Text", u"one\ntwo");
         BlockSetInt(b, u"After", 2);
       },
       "Data{Text=one\ntwo:0 After=2:1}", "Data{\n\tText = \"one two\"\n\tAfter = 2\n}\n\n", "",
       "DATA{text=one two:0 after=2:1}"},
      {"a value that is a separator", "",
       [](const Ref<TBlockFile>& r) {
         // A value that is nothing but a closing brace, semicolon or comma gets a space behind it
         // and keeps that space when read back. The quoted "=" and "{" of an earlier row need no
         // such help.
         Ref<TBlockFile> b = CreateBlock(u"Data", r);
         BlockSetString(b, u"A", u"}");
         BlockSetString(b, u"B", u";");
         // The last argument is the value's index, so this becomes the second value of B and not a
         // new entry.
         BlockSetString(b, u"B", u",", 1);
         BlockSetInt(b, u"C", 3);
       },
       "Data{A=}:0 B=;:0|,:0 C=3:1}", "Data{\n\tA = \"} \"\n\tB = \"; \", \", \"\n\tC = 3\n}\n\n", "",
       "DATA{a=} :0 b=; :0|, :0 c=3:1}"},
      {"names that are not one token", "",
       [](const Ref<TBlockFile>& r) {
         // Spaces, "=" and quotes in names become underscores, and an empty name becomes a single
         // one, since a name must read back as one token.
         Ref<TBlockFile> b = CreateBlock(u"My block", r);
         BlockSetInt(b, u"a=b", 1);
         BlockSetInt(b, u"", 2);
         CreateBlock(u"\"", b);
       },
       "My block{a=b=1:1 =2:1 \"{}}", "My_block{\n\ta_b = 1\n\t_ = 2\n\t_{\n\t}\n}\n\n", "",
       "MY_BLOCK{a_b=1:1 _=2:1 _{}}"},
      {"a plain text that would read as scrambled", "",
       [](const Ref<TBlockFile>& r) { BlockSetInt(CreateBlock(u"%%Data", r), u"A", 1); }, "%%Data{A=1:1}",
       "_%Data{\n\tA = 1\n}\n\n", "", "_%DATA{a=1:1}"},
      {"a quote as a block name", "\"x\"{\nA = 1\n}\n", {}, "\"{a=1:1}", "_{\n\ta = 1\n}\n\n", "", "_{a=1:1}"},
  };
}

// The row's tree, read from its text or built by it, and what reading printed.
Parsed RowTree(const Row& row) {
  // A built tree never passes through the parser, so its expected error text is empty.
  if (!row.build) return Parse(Text(row.text));
  Ref<TBlockFile> root = CreateBlock(u"t.txt");
  row.build(root);
  return {root, ""};
}

}  // namespace

TEST(BlockFile, EdgeCaseTable) {
  for (const Row& row : EdgeCaseRows()) {
    SCOPED_TRACE(row.what);
    const Parsed tree = RowTree(row);
    const Ref<TBlockFile>& root = tree.root;
    const std::string& errors = tree.errors;
    EXPECT_EQ(Describe(*root), row.tree);
    EXPECT_EQ(errors, row.errors);
    int replaced = 0;
    const String written = BlockFileText(*root, &replaced);
    EXPECT_EQ(ToUtf8(written), row.written);
    // What was written reads back as the expected tree and then writes the same text again.
    Parsed again = Parse(written);
    EXPECT_EQ(Describe(*again.root), row.reread ? std::string(row.reread) : row.tree);
    // The written text must parse without complaint even where the row's own text caused an error.
    EXPECT_EQ(again.errors, "");
    // Writing must have settled after one round: the text of the reread tree is parsed and written
    // once more and may not change.
    EXPECT_EQ(ToUtf8(BlockFileText(*again.root)), ToUtf8(BlockFileText(*Parse(BlockFileText(*again.root)).root)));
  }
}

TEST(BlockFile, SampleTreesReadWriteRead) {
  struct Sample {
    std::string text;
    std::string expected;
  };
  // The decimals already have nine significant digits here, so writing does not alter them and
  // both trees must be equal. The semicolon after "Type = 12" still turns into a line break in the
  // output.
  const Sample samples[] = {
      {"Data{\n  Type = 3\n  Flags = 0, 1\n  Music = \"Title.ogg\"\n}\n"
       "Object{\n  Type = 12; Base = \"Button\"\n  Pos = 10, 20.5000000\n  isVisible = true\n"
       "  Fields{\n    Caption = \"Start the game\"\n  }\n  Object{\n    Type = 1\n  }\n}\n",
       "DATA{\n\ttype = 3\n\tflags = 0, 1\n\tmusic = \"Title.ogg\"\n}\n"
       "OBJECT{\n\ttype = 12\n\tbase = \"Button\"\n\tpos = 10, 20.5000000\n\tisvisible = true\n"
       "\tFIELDS{\n\t\tcaption = \"Start the game\"\n\t}\n\tOBJECT{\n\t\ttype = 1\n\t}\n}\n\n"},
      {"CurrProfile = \"65-110-110-97\"\nProfile{\nName = \"Anna\"\nId = 1\n}\nProfile{\nName = \"J\xC3\xA9r\xC3\xB4me\"\n"
       "Id = 2\n}\n",
       "currprofile = \"65-110-110-97\"\nPROFILE{\n\tname = \"Anna\"\n\tid = 1\n}\n"
       "PROFILE{\n\tname = \"J\xC3\xA9r\xC3\xB4me\"\n\tid = 2\n}\n\n"},
  };
  for (const Sample& s : samples) {
    Parsed first = Parse(Text(s.text));
    EXPECT_EQ(first.errors, "");
    const String written = BlockFileText(*first.root);
    EXPECT_EQ(ToUtf8(written), s.expected);
    Parsed second = Parse(written);
    EXPECT_EQ(Describe(*second.root), Describe(*first.root));
    EXPECT_EQ(ToUtf8(BlockFileText(*second.root)), s.expected);
  }
}

TEST(BlockFile, SavesEightBitAndLoadsFromDisk) {
  testsupport::TempDir dir;
  const String path = FromUtf8(dir.File("Profile.txt"));
  // The root's name doubles as the path that SaveBlockFile writes to.
  Ref<TBlockFile> root = CreateBlock(path);
  Ref<TBlockFile> data = CreateBlock(u"Data", root);
  BlockSetString(data, u"Name", u"J\u00e9r\u00f4me");
  BlockSetFloat(data, u"Volume", 0.5f);
  BlockSetBool(data, u"isOn", true);
  ASSERT_TRUE(SaveBlockFile(root));
  // Each accented letter takes one byte, E9 and F4, and not the two it has in UTF-8. The names
  // keep their capitals because this tree was built in code.
  EXPECT_EQ(dir.Read("Profile.txt"), "Data{\n\tName = \"J\xE9r\xF4me\"\n\tVolume = 0.500000000\n\tisOn = true\n}\n\n");

  Ref<TBlockFile> loaded = LoadBlockFile(path);
  // The root's name is put in upper case like that of other blocks read from text, so it may no
  // longer match the path on a file system that tells case apart.
  EXPECT_EQ(loaded->name, platform::ToUpper(path));
  // Paths are compared without regard to case, which hides the change of case made by the parser.
  EXPECT_EQ(BlockGetString(loaded, u"data::name"), u"J\u00e9r\u00f4me");
  EXPECT_FLOAT_EQ(BlockGetFloat(loaded, u"Data::Volume"), 0.5f);
  EXPECT_EQ(BlockGetBool(loaded, u"Data::isOn"), 1);
}

TEST(BlockFile, ScrambledFilesReadBack) {
  testsupport::TempDir dir;
  const String path = FromUtf8(dir.File("Screen.AppScreen"));
  Ref<TBlockFile> root = CreateBlock(path);
  Ref<TBlockFile> data = CreateBlock(u"Data", root);
  BlockSetString(data, u"Title", u"Caf\u00e9 \"Nord\"");
  BlockSetInt(data, u"Type", -7);
  ASSERT_TRUE(SaveBlockFile(root, true));
  const std::string bytes = dir.Read("Screen.AppScreen");
  ASSERT_GE(bytes.size(), 2u);
  // This mark is what tells a reader that the rest is scrambled; LoadBlockFile below is given no
  // flag for it.
  EXPECT_EQ(bytes.substr(0, 2), "%%");
  EXPECT_EQ(bytes.find("Title"), std::string::npos);

  Ref<TBlockFile> loaded = LoadBlockFile(path);
  // The quotes around Nord were replaced before scrambling, by the same rule as in a plain file.
  EXPECT_EQ(Describe(*loaded), "DATA{title=Caf\xC3\xA9 'Nord':0 type=-7:1}");
  // In memory the pair also restores a character above 255. The limit to 8 bits comes from the
  // file, not from the scrambling.
  EXPECT_EQ(UnscrambleBlockText(ScrambleBlockText(u"any \u1234 text")), u"any \u1234 text");
}

TEST(BlockFile, SaveWarnsWhenItReplacesCharacters) {
  testsupport::TempDir dir;
  // Reports left by earlier tests would upset the counts below.
  ClearRecentReports();
  Ref<TBlockFile> root = CreateBlock(FromUtf8(dir.File("a.txt")));
  BlockSetString(root, u"Plain", u"abc");
  ASSERT_TRUE(SaveBlockFile(root));
  EXPECT_TRUE(RecentReports().empty());

  BlockSetString(root, u"Greek", u"\u03a9\u03a9");
  ASSERT_TRUE(SaveBlockFile(root));
  // Two lost characters give one warning that carries the total, not one warning each.
  ASSERT_EQ(RecentReports().size(), 1u);
  EXPECT_EQ(RecentReports().back().kind, ReportKind::Warning);
  EXPECT_EQ(ToUtf8(RecentReports().back().text),
            "Block file '" + dir.File("a.txt") + "' can't hold 2 of its characters; they were replaced.");
  // The second save replaced the whole file, so "Plain" appears once.
  EXPECT_EQ(dir.Read("a.txt"), "Plain = \"abc\"\nGreek = \"??\"\n\n");
}

TEST(BlockFile, MissingFileWarnsAndGivesAnEmptyRoot) {
  testsupport::TempDir dir;
  ClearRecentReports();
  const String path = FromUtf8(dir.File("none.txt"));
  Ref<TBlockFile> root = LoadBlockFile(path);
  // A caller gets a usable empty root for a missing file, so the report is the way to tell it from
  // an empty one.
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->SubFiles.empty());
  ASSERT_EQ(RecentReports().size(), 1u);
  EXPECT_EQ(RecentReports().back().text, u"File '" + path + u"' not found! ");
}

TEST(BlockFile, FailedWriteIsReported) {
  // The parent folder does not exist, so the file cannot be opened. The failure comes back as
  // false and not as an exception.
  Ref<TBlockFile> root = CreateBlock(u"/nonexistent-folder-for-test/x.txt");
  BlockSetInt(root, u"A", 1);
  EXPECT_FALSE(SaveBlockFile(root));
}

TEST(BlockFile, NodeGettersAndSetters) {
  Ref<TBlockFile> e = New<TBlockFile>();
  // Writing to index 2 of an empty node makes three values; the two skipped ones become empty
  // texts of type BLOCK_STRING.
  e->AddEntry(u"7", 2, BLOCK_INT);
  EXPECT_EQ(e->GetSize(), 3);
  EXPECT_EQ(e->GetString(0), u"");
  EXPECT_EQ(e->typ[0], BLOCK_STRING);
  EXPECT_EQ(e->GetInt(2), 7);
  // Reading past the end is allowed and gives an empty text or 0, while a negative index throws,
  // both when reading and when adding.
  EXPECT_EQ(e->GetString(3), u"");
  EXPECT_EQ(e->GetInt(9), 0);
  EXPECT_EQ(e->GetFloat(9), 0.0f);
  EXPECT_EQ(e->isIndex(2), 1);
  EXPECT_EQ(e->isIndex(3), 0);
  EXPECT_EQ(e->isABlock(), 0);
  EXPECT_THROW(e->GetString(-1), platform::Fault);
  EXPECT_THROW(e->AddEntry(u"x", -1, 0), platform::Fault);

  struct BoolCase {
    const char16_t* value;
    int expected;
  };
  // Spaces around the word and its case are ignored, and "true" gives 1. Other texts are read as a
  // number that is passed on unchanged, so "2" gives 2 and callers should test for non-zero. "yes"
  // has no number in it and gives 0.
  for (const BoolCase& c : {BoolCase{u" true ", 1}, BoolCase{u"FALSE", 0}, BoolCase{u"TrUe", 1}, BoolCase{u"2", 2},
                            BoolCase{u"-1", -1}, BoolCase{u"yes", 0}}) {
    Ref<TBlockFile> b = New<TBlockFile>();
    b->AddEntry(c.value, 0, BLOCK_RAW);
    EXPECT_EQ(b->GetBool(0), c.expected) << ToUtf8(c.value);
  }

  Ref<TBlockFile> root = CreateBlock(u"root");
  BlockSetInt(root, u"Count", 1);
  BlockSetInt(root, u"count", 2, 1);  // the same entry, another index
  BlockSetInt(root, u"Count", 3, 0, true);  // a second entry of that name
  ASSERT_EQ(root->SubFiles.size(), 2u);
  EXPECT_EQ(root->SubFiles[0]->Value, (std::vector<String>{u"1", u"2"}));
  EXPECT_EQ(root->SubFiles[1]->GetInt(0), 3);
  BlockSetFloat(root, u"F", 1.0f / 3.0f);
  // Nine significant digits are enough to get the same float back from its text.
  EXPECT_EQ(BlockGetString(root, u"f"), u"0.333333343");
  BlockSetBool(root, u"B", false);
  // Stored as raw so that the writer leaves out the quotes: the word is written as true or false,
  // which the parser can tell from a text.
  EXPECT_EQ(root->SubFiles.back()->typ[0], BLOCK_RAW);
  EXPECT_EQ(BlockGetString(root, u"b"), u"false");
}

TEST(BlockFile, PathsAndChildLists) {
  // Holds two blocks of the same name under A, with an entry between them, and a top-level entry
  // AB that a path with a single colon can hit.
  Parsed p = Parse(u"A{\nB{\nC = 5, \"x\"\n}\nE = 1\nB{\nD = 2\n}\n}\nAB = 9\n");
  const Ref<TBlockFile>& root = p.root;
  EXPECT_EQ(BlockGetInt(root, u"A::B::C"), 5);
  EXPECT_EQ(BlockGetString(root, u" a :: b :: c ", 1), u"x");
  EXPECT_EQ(BlockGetInt(root, u"A:B"), 9);  // a single colon is dropped from the name
  EXPECT_EQ(BlockExists(root, u"A::B::C"), 1);
  EXPECT_EQ(BlockExists(root, u"A::X::C"), 0);
  // Direct children alone count: B exists, but under A and not under the root.
  EXPECT_EQ(BlockHasChild(root, u"a"), 1);
  EXPECT_EQ(BlockHasChild(root, u"B"), 0);

  // Remembered to show that the lookups of missing names below add no nodes to the tree.
  const size_t before = root->SubFiles[0]->SubFiles.size();
  EXPECT_EQ(BlockGetInt(root, u"A::Missing::C"), 0);
  EXPECT_EQ(BlockGetString(root, u"A::Missing"), u"");
  EXPECT_EQ(root->SubFiles[0]->SubFiles.size(), before);
  // A missing path still gives a node, but a nameless one outside the tree. Values set on it do
  // not reach the file, so code that needs to know whether a path exists should use the NoNew
  // form, which gives null.
  Ref<TBlockFile> detached = GetBlockByPath(root, u"A::Missing::Deeper");
  ASSERT_TRUE(detached);
  EXPECT_TRUE(detached->name.empty());
  EXPECT_EQ(root->SubFiles[0]->SubFiles.size(), before);
  EXPECT_FALSE(GetBlockByPathNoNew(root, u"A::Missing"));
  EXPECT_FALSE(root->isBlock(u"none"));
  EXPECT_FALSE(root->GetBlockNO_NEW(u"none"));

  Ref<TBlockFile> a = root->GetBlock(u"A");
  EXPECT_EQ(GetChildBlocks(a, u"b").size(), 2u);
  EXPECT_EQ(GetChildBlocks(a, u"E").size(), 0u);  // entries are never listed as blocks
  EXPECT_EQ(GetAllChildBlocks(a).size(), 2u);
  EXPECT_EQ(GetChildEntries(a, u"e").size(), 1u);
  // An empty name does not filter. It gives AB, the root's one entry, and leaves out block A.
  EXPECT_EQ(GetChildEntries(root, u"").size(), 1u);
  EXPECT_EQ(GetChildEntries(a, u"B").size(), 0u);

  struct SplitCase {
    const char16_t* path;
    std::vector<String> parts;
  };
  // One step splits at the first double colon and leaves the rest whole, so "A::B::C" gives "A"
  // and "B::C". A single colon is dropped, except at the very start, where it stays: ":A" is
  // unchanged and "::A" gives ":" and "A".
  const SplitCase splits[] = {
      {u"A", {u"A"}},           {u"", {u""}},
      {u"A::B::C", {u"A", u"B::C"}}, {u"A:B", {u"AB"}},
      {u":A", {u":A"}},         {u"A::", {u"A", u""}},
      {u"::A", {u":", u"A"}},
  };
  for (const SplitCase& s : splits) EXPECT_EQ(SplitBlockPath(s.path), s.parts) << ToUtf8(s.path);
}

TEST(BlockFile, TokenText) {
  std::vector<TToken> tokens = TokenCreator::CreateTokens(u"Data{\n  A = \"x y\"\n}");
  std::string all;
  for (const TToken& t : tokens) all += ToUtf8(t.ToString()) + "|";
  // A word's type depends on its place: Data before a brace is 2, A before "=" is 1 and the quoted
  // text is 0. Spaces outside quotes give no token. The character number is not a plain column: A
  // is the third character of its line and carries 6. The parser's error messages count in this
  // way too.
  EXPECT_EQ(all,
            "<LINE 1 CHAR 1 TYPE = 2 > Data|<LINE 1 CHAR 5 TYPE = 3 > {|<LINE 1 CHAR 7 TYPE = 5 > \n|"
            "<LINE 2 CHAR 6 TYPE = 1 > A|<LINE 2 CHAR 9 TYPE = 6 > =|<LINE 2 CHAR 13 TYPE = 7 > \"|"
            "<LINE 2 CHAR 14 TYPE = 0 > x y|<LINE 2 CHAR 17 TYPE = 7 > \"|<LINE 2 CHAR 18 TYPE = 5 > \n|"
            "<LINE 3 CHAR 2 TYPE = 4 > }|");
}

TEST(BlockFile, DeepNestingNeitherOverflowsNorLeaks) {
  String text;
  // None of these blocks is closed and the entry has no line break after it, so the end of the
  // text has to finish all of them.
  for (int i = 0; i < 200000; ++i) text += u"a{";
  text += u"v = 1";
  Parsed p = Parse(text);
  // A raw pointer is enough, as p owns the tree for the whole walk. The tree is freed when p goes
  // out of scope, so releasing a chain this deep is part of the test.
  const TBlockFile* node = p.root.Get();
  int depth = 0;
  while (!node->SubFiles.empty()) {
    node = node->SubFiles[0].Get();
    ++depth;
  }
  EXPECT_EQ(depth, 200001);  // the last step is the entry
}

TEST(BlockFile, SaveDataDump) {
  testsupport::TempDir dir;
  Ref<TBlockFile> b = CreateBlock(u"B");
  Ref<TBlockFile> e = CreateBlockEntry(b, u"e");
  e->AddEntry(u"x", 0, BLOCK_STRING);
  {
    // The stream is closed before the file is read below, so that all its bytes have arrived.
    Ref<platform::Stream> s = platform::OpenStream(FromUtf8(dir.File("dump")), platform::StreamMode::Write);
    ASSERT_TRUE(s);
    b->SaveData(*s);
    s->Close();
  }
  // The length is given because the zero bytes would otherwise end the text at once. The last four
  // bytes are -514 with the lowest byte first.
  const std::string le0("\0\0\0\0", 4), le1("\1\0\0\0", 4), minus514("\xFE\xFD\xFF\xFF", 4);
  // A node is its name, its MyType as four bytes, its values and children, then "#}#". Block B
  // carries 0 and entry e carries 1; the value is its type 0 followed by "x". The record of e lies
  // wholly inside that of B, hence two end marks in a row.
  EXPECT_EQ(dir.Read("dump"), "B" + le0 + "e" + le1 + le0 + "x" + minus514 + "#}#" + "#}#");
}

TEST(BlockFile, ReachableByName) {
  TBlockFile::StaticClass();
  // Class and field names are found without regard to case, here "tblockfile" and "NAME".
  const platform::ClassInfo* info = platform::FindClass(u"tblockfile");
  ASSERT_NE(info, nullptr);
  Ref<Object> obj = info->New();
  ASSERT_TRUE(obj);
  ASSERT_TRUE(info->FindField(u"NAME")->Set(obj.Get(), platform::Value(String(u"Data"))));
  // Arguments go in the order of the method: text, index, type. As index 0 was never written, it
  // is filled with an empty text and the length below is 2.
  info->FindMethod(u"AddEntry")->Invoke(obj.Get(), {platform::Value(String(u"12")), platform::Value(1),
                                                    platform::Value(BLOCK_INT)});
  EXPECT_EQ(info->FindMethod(u"GetInt")->Invoke(obj.Get(), {platform::Value(1)}).AsInt(), 12);
  EXPECT_EQ(info->FindField(u"Value")->Length(obj.Get()), 2);
  EXPECT_EQ(Cast<TBlockFile>(obj)->name, u"Data");
  // Values and types by index, as a list field: a new text keeps its type, a new type its text.
  const platform::FieldInfo* values = info->FindField(u"Value");
  const platform::FieldInfo* types = info->FindField(u"typ");
  EXPECT_EQ(types->GetAt(obj.Get(), 1).AsInt(), BLOCK_INT);
  // This letter needs 16 bits, so the change from 8-bit storage is also reached through the field
  // and not just through AddEntry.
  ASSERT_TRUE(values->SetAt(obj.Get(), 1, platform::Value(String(u"\u0416x"))));
  EXPECT_EQ(values->GetAt(obj.Get(), 1).AsString(), u"\u0416x");
  EXPECT_EQ(types->GetAt(obj.Get(), 1).AsInt(), BLOCK_INT);
  ASSERT_TRUE(types->SetAt(obj.Get(), 1, platform::Value(BLOCK_STRING)));
  EXPECT_EQ(Cast<TBlockFile>(obj)->GetString(1), u"\u0416x");
  EXPECT_EQ(Cast<TBlockFile>(obj)->typ[1], BLOCK_STRING);
}

// Values are stored 8-bit until one needs 16 bits, and edited in place where they fit: a run of
// edits of every kind must read back like plain lists would.
TEST(BlockFile, ValuesReadBackThroughEveryEdit) {
  std::mt19937 random(7);
  // Gives 0 to n - 1; n must be above 0.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // The first five texts fit in 8 bits and the last two do not. The choice of text below relies on
  // this order.
  const String texts[] = {u"", u"1", u"abc", u"\u00e9t\u00e9", u"a long value of some length", u"wide \u0416", u"\u20ac"};
  Ref<TBlockFile> node = New<TBlockFile>();
  std::vector<String> values;
  std::vector<int> types;
  for (int step = 0; step < 3000; ++step) {
    if (step % 500 == 0) {
      // Back to a fresh 8-bit list now and then.
      node = New<TBlockFile>();
      values.clear();
      types.clear();
    }
    // One step in ten resizes to between 0 and 11 values, three append, and six write at an index
    // up to two past the end, which leaves gaps of at most two values.
    const int op = pick(10);
    if (op == 0) {
      const int n = pick(12);
      node->Resize(n);
      values.resize(static_cast<size_t>(n));
      types.resize(static_cast<size_t>(n), BLOCK_STRING);
    } else {
      const int index = op < 4 ? static_cast<int>(values.size()) : pick(static_cast<int>(values.size()) + 3);
      // In the first 250 steps of each round the list stays 8-bit. After that wide texts can turn
      // up, so edits are tried before, during and after the change of storage.
      const String& text = texts[pick(step % 500 < 250 ? 5 : 7)];
      const int type = pick(4);
      node->AddEntry(text, index, type);
      // The plain lists imitate how AddEntry fills a gap: empty texts of type BLOCK_STRING.
      if (static_cast<size_t>(index) >= values.size()) {
        values.resize(static_cast<size_t>(index) + 1);
        types.resize(static_cast<size_t>(index) + 1, BLOCK_STRING);
      }
      values[static_cast<size_t>(index)] = text;
      types[static_cast<size_t>(index)] = type;
    }
    // Compared after every step, so that a failure names the edit that caused it.
    ASSERT_EQ(node->GetSize(), static_cast<int>(values.size())) << step;
    ASSERT_EQ(node->Value, values) << step;
    ASSERT_EQ(node->typ, types) << step;
    // A list assigned to a fresh node must hold the same texts, whichever way they are stored.
    const Ref<TBlockFile> copy = New<TBlockFile>();
    copy->Value = node->Value;
    ASSERT_EQ(copy->Value, values) << step;
  }
  // These overwrite the start of whatever list the last round left, so the number readers also
  // work on storage that has been through many edits.
  node->AddEntry(u" true ", 0, BLOCK_RAW);
  node->AddEntry(u"-12", 1, BLOCK_INT);
  node->AddEntry(u"2.5", 2, BLOCK_FLOAT);
  EXPECT_EQ(node->GetBool(0), 1);
  EXPECT_EQ(node->GetInt(1), -12);
  EXPECT_FLOAT_EQ(node->GetFloat(2), 2.5f);
}

namespace {

// The file's bytes made the long way: the text, scrambled behind "%%" when asked, each character
// cut to 8 bits, then a first byte like a byte-order mark replaced.
std::string BytesOfText(const TBlockFile& root, bool scrambled, int& replaced) {
  // Sets the count of replaced characters first; the steps below add to it.
  String text = BlockFileText(root, &replaced);
  if (scrambled) {
    const auto& k = BlockScrambleKey::k;
    for (size_t i = 0; i < text.size(); ++i) {
      // The key is used again from its start when the text is longer. A character whose sum falls
      // outside one byte would come back as another one, so it is replaced by "?" before the text
      // is scrambled.
      const int32_t code = static_cast<int32_t>(text[i]) + k[i % k.size()];
      if (code < 0 || code > 0xFF) {
        text[i] = u'?';
        ++replaced;
      }
    }
    // The mark is put in front afterwards, so it is not scrambled and does not shift the key's
    // position.
    text = u"%%" + ScrambleBlockText(text);
  }
  std::string bytes;
  for (char16_t c : text) bytes += static_cast<char>(c & 0xFF);
  // Gives 0 past the end, so a file shorter than a mark can be tested without reading outside it.
  const auto byte = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
  // These are the marks of UTF-8 and of both UTF-16 byte orders. A plain text can begin with the
  // same bytes by chance and would then be taken for another encoding. Replacing the first byte is
  // enough to break the mark; scrambled files begin with "%%" and never get here.
  if ((byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) || (byte(0) == 0xFF && byte(1) == 0xFE) ||
      (byte(0) == 0xFE && byte(1) == 0xFF)) {
    bytes[0] = '?';
    ++replaced;
  }
  return bytes;
}

// A tree of every kind of name and value the writer meets: 16-bit ones, ones it must replace,
// numbers in and out of their written form, and first names that begin like "%%" or a byte-order
// mark.
Ref<TBlockFile> RandomTree(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const String names[] = {u"Data", u"object", u"", u"a b", u"x=y", u"\"q\"", u"tab\tname", u"J\u00e9r\u00f4me",
                          u"\u0416uk", u"line\nbreak", u"%%Top", u"\u00ef\u00bb\u00bfBom", u"\u00ff\u00fe", u"\u00fe\u00ff"};
  // 12345678901 does not fit in an int, nor 1e40 in a float. The last text hides its one wide
  // character behind 70 narrow ones, so a writer that looks just at the beginning would miss it.
  const String texts[] = {u"",      u"0",        u"-0",       u"007",         u"12345678901", u"-2147483648",
                          u"2.5",   u"1e40",     u"-1e-7",    u"0.0500000007", u"abc",        u"true",
                          u" TRUE ", u";",       u",",        u"}",           u"say \"hi\"",  u"two\nlines",
                          u"\u00e9t\u00e9", u"wide \u0416", u"\u20ac", u"\u00fa\u00fb\u00fc\u00fd\u00fe\u00ff",
                          String(100, u'x'), String(70, u'\u00f0') + u"\u0100"};
  Ref<TBlockFile> root = CreateBlock(u"random.txt");
  // Blocks stay in this list once made, so later steps can still add to an earlier one and nesting
  // grows unevenly.
  std::vector<Ref<TBlockFile>> open = {root};
  for (int step = 0; step < 400; ++step) {
    const Ref<TBlockFile> parent = open[pick(open.size())];
    const String& name = names[pick(std::size(names))];
    // About one step in four makes a block, the others an entry.
    if (pick(4) == 0) {
      open.push_back(CreateBlock(name, parent));
      continue;
    }
    Ref<TBlockFile> entry = CreateBlockEntry(parent, name);
    // Up to three values, so entries without any occur too. Types are drawn apart from the texts,
    // which puts "abc" under a number type now and then.
    const size_t count = pick(4);
    for (size_t i = 0; i < count; ++i)
      entry->AddEntry(texts[pick(std::size(texts))], static_cast<int>(i), static_cast<int>(pick(5)));
  }
  return root;
}

}  // namespace

// The bytes the file gets are the text, byte for byte, with the same characters replaced.
TEST(BlockFile, BytesAreTheTextsBytes) {
  std::vector<std::pair<std::string, Ref<TBlockFile>>> trees;
  for (const Row& row : EdgeCaseRows()) trees.emplace_back(row.what, RowTree(row).root);
  for (unsigned seed = 1; seed <= 40; ++seed) trees.emplace_back("seed " + std::to_string(seed), RandomTree(seed));
  bool sawWide = false, sawPercent = false, sawMark = false;
  // The writer must replace what the buffer holds and not add to it.
  std::string bytes = "left from before";  // a buffer used again
  for (const auto& [what, root] : trees) {
    SCOPED_TRACE(what);
    for (bool scrambled : {false, true}) {
      // Starting at -1 shows up a count that was never set, even when nothing had to be replaced.
      int replaced = -1, expectedReplaced = 0;
      BlockFileBytes(*root, bytes, scrambled, &replaced);
      EXPECT_EQ(bytes, BytesOfText(*root, scrambled, expectedReplaced)) << scrambled;
      EXPECT_EQ(replaced, expectedReplaced) << scrambled;
    }
    const String text = BlockFileText(*root);
    // A first name beginning with "%%" is written as "_%", or the file would be taken for a
    // scrambled one.
    sawPercent = sawPercent || (text.size() >= 2 && text[0] == u'_' && text[1] == u'%');
    // Written again without scrambling, because the loop above left the scrambled bytes in the
    // buffer.
    BlockFileBytes(*root, bytes);
    sawMark = sawMark || (!text.empty() && text[0] == u'\u00ef' && bytes[0] == '?');
    for (const auto& child : root->SubFiles)
      sawWide = sawWide || (child->MyType == 1 && !child->Value.empty() && child->Value.Text(0).wide);
  }
  // The random trees reach the guards and the 16-bit values.
  EXPECT_TRUE(sawWide);
  // Without these checks a change to the name lists or seeds could leave the guards untested while
  // the comparisons still pass.
  EXPECT_TRUE(sawPercent);
  EXPECT_TRUE(sawMark);

  // SaveBlockFile writes exactly those bytes.
  testsupport::TempDir dir;
  const Ref<TBlockFile> root = RandomTree(3);
  // Only now does the tree get a real path, as SaveBlockFile takes its target from the root's
  // name.
  root->name = FromUtf8(dir.File("random.txt"));
  int replaced = 0;
  ASSERT_TRUE(SaveBlockFile(root, true));
  EXPECT_EQ(dir.Read("random.txt"), BytesOfText(*root, true, replaced));
}
