/*
 * Runs the zip reader, lister and extractor against a small archive that the fixture builds anew
 * for each test. Entries are reached through URLs of the form zip::archive//entry, by the general
 * file functions as well as by the zip ones. The failure tests build hostile archives or alter a
 * copy of the good one, then check that a failed read leaves no data and that extraction still
 * delivers the intact entries while reporting failure. Warnings are caught through a process-wide
 * sink, which a test has to reset before its local list goes away.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ZipMaker.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Stream.h"
#include "platform/Zip.h"
#include "support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A fixed seed makes the text the same in every run, and the changing numbers give the compressor
// something to work on. Whole lines are added until n is reached, so the result can be up to 8
// bytes longer than n.
std::string Varied(size_t n) {
  std::string s;
  uint32_t x = 12345;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s += "line " + std::to_string(x % 1000) + "\n";
  }
  return s;
}

// The members hold the archive's path and the two larger contents, so tests compare against what
// was packed.
class Archive : public ::testing::Test {
protected:
  void SetUp() override {
    screen = Varied(4000);
    // The explicit length of 10 keeps the two zero bytes, at which a plain C string would end.
    logo = std::string("\x89PNG\r\n\x1a\n\0\0", 10) + Varied(500);
    zip = tmp.File("Pack.zip");
    // The order matters: readme.txt stands before README.TXT to test which of two names differing
    // only in case is chosen, and the listing test expects the entries in this order.
    ASSERT_TRUE(ziptest::MakeZip(zip, {{"Title.AppScreen", screen},
                                       {"gfx/", ""},
                                       {"gfx/Logo.png", logo},
                                       {"stored.txt", "stored payload 0123456789", true},
                                       {"readme.txt", "lower"},
                                       {"README.TXT", "upper"}}));
  }
  String Url(const std::string& entry) const { return FromUtf8("zip::" + zip + "//" + entry); }
  std::string Bytes() const { return tmp.Read("Pack.zip"); }
  // A copy of the archive with changed bytes.
  std::string Damaged(const std::string& name, const std::string& bytes) const {
    // Written beside the original under another name, so Pack.zip stays intact for the next case.
    return tmp.Write(name, bytes);
  }

  testsupport::TempDir tmp;
  std::string zip, screen, logo;
};

}  // namespace

TEST_F(Archive, EntriesOpenByUrl) {
  struct Case {
    String url;
    std::string expected;
  } cases[] = {
      {Url("Title.AppScreen"), screen},
      {Url("title.appscreen"), screen},
      {Url("GFX\\LOGO.PNG"), logo},
      {FromUtf8("Zip::" + tmp.File("pack.ZIP") + "//gfx/logo.png"), logo},  // archive found without case too
      {FromUtf8("ZIP::" + zip + "\\\\stored.txt"), "stored payload 0123456789"},
      {Url("README.TXT"), "upper"},  // an exact match wins over an earlier one without case
      {Url("ReadMe.txt"), "lower"},
  };
  // "ReadMe.txt" equals neither stored name exactly, so the first one that matches without case
  // gives "lower".
  for (const auto& c : cases) {
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(c.url, bytes)) << ToUtf8(c.url);
    EXPECT_EQ(bytes, c.expected) << ToUtf8(c.url);
  }
  String text;
  EXPECT_TRUE(LoadText(Url("stored.txt"), text));
  EXPECT_EQ(text, u"stored payload 0123456789");
  std::vector<String> lines;
  EXPECT_TRUE(ReadLines(Url("Title.AppScreen"), lines));
  EXPECT_EQ(lines.size(), SplitLines(FromUtf8(screen)).size());
}

TEST_F(Archive, EntryStreamsSeekAndAreReadOnly) {
  Ref<Stream> s = OpenStream(Url("gfx/logo.png"));
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->IsWritable());
  EXPECT_EQ(s->Size(), static_cast<int64_t>(logo.size()));
  EXPECT_EQ(s->ReadBytes(4), "\x89PNG");
  // Seeking back after a read must work although the entry is compressed. Offset 1 holds the P
  // behind the 0x89 byte.
  ASSERT_TRUE(s->Seek(1));
  EXPECT_EQ(s->ReadByte(), 'P');
  EXPECT_EQ(s->Tell(), 2);
  EXPECT_TRUE(OpenStream(Url("gfx/logo.png"), StreamMode::Write).IsNull());
  EXPECT_TRUE(CopyFile(Url("GFX/LOGO.PNG"), FromUtf8(tmp.File("logo.png"))));
  EXPECT_EQ(tmp.Read("logo.png"), logo);
}

TEST_F(Archive, MissingThingsGiveNoData) {
  // In turn: a missing entry, a folder entry with and without its slash, an empty entry name, a
  // missing archive, a URL without the "//" part, and a folder in place of the archive.
  for (const String& url : {Url("none.txt"), Url("gfx/"), Url("gfx"), Url(""),
                            FromUtf8("zip::" + tmp.File("none.zip") + "//x"), FromUtf8("zip::" + zip),
                            FromUtf8("zip::" + tmp.Path().string() + "//x")}) {
    // The old content must be gone after a failure, so a caller that ignores the result cannot
    // take it for file data.
    std::string bytes = "stale";
    EXPECT_FALSE(ReadFileBytes(url, bytes)) << ToUtf8(url);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(OpenStream(url).IsNull());
  }
}

TEST_F(Archive, ListsEntriesInStoredOrder) {
  std::vector<ZipEntryInfo> entries;
  ASSERT_TRUE(ListZip(FromUtf8(zip), entries));
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].Name, u"Title.AppScreen");
  EXPECT_EQ(entries[0].Size, static_cast<int64_t>(screen.size()));
  EXPECT_FALSE(entries[0].isDir);
  EXPECT_EQ(entries[1].Name, u"gfx/");
  EXPECT_TRUE(entries[1].isDir);
  EXPECT_EQ(entries[2].Name, u"gfx/Logo.png");
  // A failed listing also empties the vector, which still held six entries from the call before.
  EXPECT_FALSE(ListZip(FromUtf8(tmp.File("none.zip")), entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(ListZip(FromUtf8(tmp.Write("not.zip", "plain text, no archive")), entries));
}

TEST_F(Archive, ExtractsIntoAFolder) {
  const String out = FromUtf8(tmp.File("out/deep"));
  // Neither "out" nor "deep" exists yet, so extraction has to create the whole path. The empty
  // filter keeps every entry, and 0700 is the mode checked on the gfx folder below.
  ASSERT_TRUE(ExtractZip(FromUtf8(zip), out, {}, 0700));
  EXPECT_EQ(tmp.Read("out/deep/Title.AppScreen"), screen);
  EXPECT_EQ(tmp.Read("out/deep/gfx/Logo.png"), logo);
  EXPECT_EQ(fs::status(tmp.Path() / "out/deep/gfx").permissions() & fs::perms::all, fs::perms::owner_all);

  // Only the entries the filter keeps.
  const String some = FromUtf8(tmp.File("some"));
  // The filter rejects the folder entry "gfx/" itself, yet the folder appears because Logo.png
  // needs it.
  ASSERT_TRUE(ExtractZip(FromUtf8(zip), some, [](StringView name) { return name.ends_with(u".png"); }));
  EXPECT_EQ(ListDir(some), std::vector<String>{u"gfx"});
  EXPECT_EQ(ListDir(some + u"/gfx"), std::vector<String>{u"Logo.png"});
}

TEST_F(Archive, ExtractionRefusesNamesThatLeaveTheFolder) {
  const std::string evil = tmp.File("evil.zip");
  // Extracted into dest, the names with ".." would land in the temporary folder above it. The last
  // entry shows that refused names do not stop the rest.
  ASSERT_TRUE(ziptest::MakeZip(evil, {{"../escaped.txt", "x"},
                                      {"ok/../../escaped2.txt", "x"},
                                      {"/tmp/absolute-escape.txt", "x"},
                                      {"..\\escaped3.txt", "x"},
                                      {"ok/fine.txt", "fine"}}));
  std::vector<std::string> warnings;
  SetWarnSink([&](const std::string& w) { warnings.push_back(w); });
  const bool ok = ExtractZip(FromUtf8(evil), FromUtf8(tmp.File("dest")));
  // The sink refers to the local vector, so it is removed before that vector is destroyed.
  SetWarnSink({});
  EXPECT_FALSE(ok);
  EXPECT_EQ(warnings.size(), 4u);
  EXPECT_EQ(tmp.Read("dest/ok/fine.txt"), "fine");
  EXPECT_FALSE(fs::exists(tmp.Path() / "escaped.txt"));
  EXPECT_FALSE(fs::exists(tmp.Path() / "escaped2.txt"));
  EXPECT_FALSE(fs::exists(tmp.Path() / "escaped3.txt"));
  EXPECT_FALSE(fs::exists("/tmp/absolute-escape.txt"));

  // Only a whole path part ".." is refused, so "..a/b.." passes, while "a/.." fails although it
  // would end up inside the folder. Backslashes count as separators too.
  struct Case {
    const char16_t* name;
    bool safe;
  } cases[] = {{u"a.txt", true},   {u"a/b/c.png", true}, {u"a/", true},      {u"..a/b..", true},
               {u"./a", true},     {u"..", false},       {u"a/..", false},   {u"a\\..\\b", false},
               {u"/a", false},     {u"\\a", false},      {u"C:/a", false},   {u"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsSafeZipName(c.name), c.safe) << ToUtf8(c.name);
}

TEST_F(Archive, TruncatedArchiveFailsCleanly) {
  const std::string whole = Bytes();
  // The cuts fall in the middle, inside the 22-byte end record of the directory, after 30 bytes
  // and before the first byte. Without a complete end record even an entry whose data is still
  // there cannot be found.
  for (size_t keep : {whole.size() / 2, whole.size() - 10, size_t{30}, size_t{0}}) {
    const std::string cut = Damaged("cut.zip", whole.substr(0, keep));
    std::string bytes;
    EXPECT_FALSE(ReadFileBytes(FromUtf8("zip::" + cut + "//stored.txt"), bytes)) << keep;
    std::vector<ZipEntryInfo> entries;
    EXPECT_FALSE(ListZip(FromUtf8(cut), entries)) << keep;
    EXPECT_FALSE(ExtractZip(FromUtf8(cut), FromUtf8(tmp.File("cut-out")))) << keep;
  }
}

TEST_F(Archive, DamagedEntriesGiveNoData) {
  struct Case {
    const char* name;
    const char* entry;
    bool (*damage)(std::string&, const std::string&);
  } cases[] = {
      {"crc.zip", "stored.txt", ziptest::DamageData},           // stored bytes changed: CRC error
      {"inflate.zip", "Title.AppScreen", ziptest::DamageData},  // compressed bytes changed
      {"short.zip", "gfx/Logo.png", ziptest::ClaimLonger},      // directory claims more than there is
  };
  std::vector<std::string> warnings;
  SetWarnSink([&](const std::string& w) { warnings.push_back(w); });
  for (const auto& c : cases) {
    std::string bytes = Bytes();
    // The damage helpers return false when they cannot find the entry, which would otherwise leave
    // an intact archive under test.
    ASSERT_TRUE(c.damage(bytes, c.entry)) << c.name;
    const std::string path = Damaged(c.name, bytes);
    std::string data = "stale";
    EXPECT_FALSE(ReadFileBytes(FromUtf8("zip::" + path + "//" + c.entry), data)) << c.name;
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(OpenZipEntry(FromUtf8(path), FromUtf8(c.entry)).IsNull());
    // The other entries still read, and extraction writes them but reports the damage.
    EXPECT_TRUE(ReadFileBytes(FromUtf8("zip::" + path + "//readme.txt"), data)) << c.name;
    EXPECT_EQ(data, "lower");
    const std::string out = tmp.File(std::string("out-") + c.name);
    EXPECT_FALSE(ExtractZip(FromUtf8(path), FromUtf8(out))) << c.name;
    // The title is absent from the output only in the case that damages it. In the other two it
    // must have been written.
    EXPECT_EQ(tmp.Read(std::string("out-") + c.name + "/Title.AppScreen").empty(),
              std::string(c.entry) == "Title.AppScreen")
        << c.name;
    // The damaged entry must leave no partial file behind.
    EXPECT_FALSE(fs::exists(out + "/" + c.entry)) << c.name;
  }
  SetWarnSink({});
  // One warning for each archive, although its damaged entry is asked for three times: by URL,
  // directly and by extraction.
  EXPECT_EQ(warnings.size(), 3u);
}
