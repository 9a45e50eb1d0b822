/*
 * Checks the stream layer on files in a temporary folder, on a memory buffer and on a protocol
 * registered by the test itself. OpenStream reports a failed open as a null reference, while
 * reading past the end or using a stream against its mode throws a Fault, which FaultOf turns into
 * a value to compare. The file tests close the writer before they look at the finished file.
 */
#include <gtest/gtest.h>

#include "platform/Fault.h"
#include "platform/Files.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

// A call that throws nothing gives Other as well, so a check for ReadPastEnd or Stream also fails
// when no fault comes. Exceptions of other types pass through to the test.
FaultKind FaultOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Fault& e) {
    return e.Kind();
  }
  return FaultKind::Other;
}

}  // namespace

TEST(FileStream, WritesAndReadsTypedValues) {
  testsupport::TempDir tmp;
  const String url = FromUtf8(tmp.File("data.bin"));
  {
    Ref<Stream> w = OpenStream(url, StreamMode::Write);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->IsWritable());
    w->WriteByte(0xAB);
    w->WriteInt(-514);
    w->WriteFloat(1.5f);
    w->WriteBytes("#}#");
    w->WriteLine(u"caf\u00E9");
    w->WriteBytes("last\r\nend");
    // WriteLine accounts for 5 bytes: four characters of one byte each, the accented one included,
    // and a line feed. The whole file is 26 bytes.
    EXPECT_EQ(w->Size(), 1 + 4 + 4 + 3 + 5 + 9);
    EXPECT_TRUE(w->Close());
    EXPECT_TRUE(w->Close());
  }
  // -514 is 0xFFFFFDFE, written low byte first as FE FD FF FF behind the single AB.
  EXPECT_EQ(tmp.Read("data.bin").substr(0, 5), std::string("\xAB\xFE\xFD\xFF\xFF", 5));

  Ref<Stream> r = OpenStream(url);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Url(), url);
  EXPECT_EQ(r->ReadByte(), 0xAB);
  EXPECT_EQ(r->ReadInt(), -514);
  EXPECT_EQ(r->ReadFloat(), 1.5f);
  EXPECT_EQ(r->ReadBytes(3), "#}#");
  EXPECT_EQ(r->ReadLine(), u"caf\u00E9");
  EXPECT_EQ(r->ReadLine(), u"last");
  // The carriage return and line feed after "last" are both consumed, which leaves the three bytes
  // of "end".
  EXPECT_EQ(r->Tell(), r->Size() - 3);
  EXPECT_EQ(r->ReadLine(), u"end");  // a last line without a line feed
  EXPECT_TRUE(r->Eof());
  EXPECT_EQ(FaultOf([&] { r->ReadLine(); }), FaultKind::ReadPastEnd);

  ASSERT_TRUE(r->Seek(1));
  EXPECT_EQ(r->ReadInt(), -514);
  EXPECT_FALSE(r->Seek(-1));
  EXPECT_FALSE(r->Seek(r->Size() + 1));
  // Two bytes are left, too few for a four-byte integer, so the read faults instead of giving a
  // partial value.
  ASSERT_TRUE(r->Seek(r->Size() - 2));
  EXPECT_EQ(FaultOf([&] { r->ReadInt(); }), FaultKind::ReadPastEnd);
  EXPECT_EQ(FaultOf([&] { r->WriteInt(1); }), FaultKind::Stream);  // opened for reading
  EXPECT_TRUE(r->Close());
  EXPECT_EQ(FaultOf([&] { r->ReadByte(); }), FaultKind::Stream);
  EXPECT_TRUE(r->Eof());
}

TEST(FileStream, ReadAllTakesTheRestAndWriteEmptiesTheFile) {
  testsupport::TempDir tmp;
  const String url = FromUtf8(tmp.Write("f.txt", "0123456789"));
  Ref<Stream> r = OpenStream(url);
  ASSERT_TRUE(r && r->Seek(4));
  std::string rest;
  EXPECT_TRUE(r->ReadAll(rest));
  EXPECT_EQ(rest, "456789");
  r->Close();

  Ref<Stream> w = OpenStream(url, StreamMode::Write);
  ASSERT_TRUE(w);
  // Opening for writing empties the file at once, before anything is written.
  EXPECT_EQ(w->Size(), 0);
  EXPECT_EQ(FaultOf([&] { w->ReadByte(); }), FaultKind::Stream);  // opened for writing
  w->Close();
  EXPECT_EQ(FileSize(url), 0);
  EXPECT_EQ(FaultOf([&] { w->WriteByte(1); }), FaultKind::Stream);
}

TEST(MemoryStream, BoundsItsReads) {
  MemoryStream m("abc");
  EXPECT_EQ(m.Size(), 3);
  // A huge count from bad data runs into the end instead of asking for the memory.
  EXPECT_EQ(FaultOf([&] { m.ReadBytes(size_t{1} << 40); }), FaultKind::ReadPastEnd);
  ASSERT_TRUE(m.Seek(3));
  EXPECT_TRUE(m.Eof());
  EXPECT_EQ(FaultOf([&] { m.ReadByte(); }), FaultKind::ReadPastEnd);
  EXPECT_FALSE(m.Seek(4));
  // A memory stream takes no writes: the count written is 0, and no fault is thrown.
  EXPECT_EQ(m.Write("x", 1), 0u);
}

TEST(StreamUrls, PickTheProtocolInLowerCase) {
  // The name is registered in mixed case and must be found in whatever case a URL uses.
  RegisterStreamProtocol(u"Echo", [](StringView location, StreamMode mode) -> Ref<Stream> {
    if (mode != StreamMode::Read) return nullptr;
    return New<MemoryStream>(ToUtf8(location));
  });
  for (const char16_t* url : {u"echo::hello", u"ECHO::hello", u"eCHo::hello"}) {
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(url, bytes)) << ToUtf8(url);
    EXPECT_EQ(bytes, "hello");
  }
  EXPECT_TRUE(OpenStream(u"echo::x", StreamMode::Write).IsNull());
  EXPECT_TRUE(OpenStream(u"nosuch::x").IsNull());
  EXPECT_TRUE(OpenStream(u"zip::nothing.zip//x", StreamMode::Write).IsNull());

  String protocol, location;
  // The split is at the first "::", so a later one stays in the location. Only the protocol is
  // lowered.
  EXPECT_TRUE(SplitStreamUrl(u"Zip::a.zip//b::c", protocol, location));
  EXPECT_EQ(protocol, u"zip");
  EXPECT_EQ(location, u"a.zip//b::c");
  EXPECT_FALSE(SplitStreamUrl(u"plain/path.txt", protocol, location));
}

TEST(StreamUrls, FilePathsOpenFilesOnly) {
  testsupport::TempDir tmp;
  tmp.Write("Sub/File.TXT", "x");
  EXPECT_TRUE(OpenStream(FromUtf8(tmp.File("sub/file.txt"))));
  EXPECT_TRUE(OpenStream(FromUtf8(tmp.File("Sub"))).IsNull());
  EXPECT_TRUE(OpenStream(FromUtf8(tmp.File("none.txt"))).IsNull());
  // Writing does not create the missing folder "none".
  EXPECT_TRUE(OpenStream(FromUtf8(tmp.File("none/new.txt")), StreamMode::Write).IsNull());
}
