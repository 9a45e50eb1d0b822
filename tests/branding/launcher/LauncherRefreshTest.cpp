// The package refresh against a server on 127.0.0.1: a download is whole or nothing (redirects
// counted and absolute, a length required and met, a size cap), and an unpacking never writes
// outside the package folder and swaps the new package in only when every entry is sound.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "branding/launcher/LauncherRefresh.h"
#include "branding/newsletter/FormServer.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FormServer;

String U(const std::string& s) { return platform::FromUtf8(s); }

// Only the timeout is changed, so that a stalled reply costs a test three seconds; the other
// limits keep their defaults.
TDownloadLimits Quick() {
  TDownloadLimits l;
  l.timeoutMs = 3000;
  return l;
}

std::string Url(const FormServer& server, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
}

// The name argument is empty here, so the file takes the last part of the address, "package.zip".
// The announced length of 5 is exactly that of "hello".
TEST(HttpDownloadFile, AWholeReplyIsWrittenUnderItsName) {
  FormServer server([](int fd, const std::string&) {
    FormServer::SendText(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nServer: test\r\n\r\nhello");
  });
  testsupport::TempDir dir;
  ASSERT_TRUE(HttpDownloadFile(U(Url(server, "/files/package.zip")), U(dir.Path().string()), u"", Quick()));
  EXPECT_EQ(dir.Read("package.zip"), "hello");
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind("GET /files/package.zip HTTP/1.1\r\nHost: 127.0.0.1:", 0), 0u) << requests[0];
}

// Each case checks two things: that no file appears, and how often the client connected. Where the
// server would accept more connections than expected, the count shows that the client gave up by
// itself. The redirect loop ends after 6, the first request and five redirects; a server error or
// a reply without a status line is tried 3 times, and a 404 once.
TEST(HttpDownloadFile, FailuresWriteNothing) {
  struct Case {
    const char* name;
    std::string reply;  // "%LOC%" stands for the server's own address
    int connections;     // the server accepts this many
    int expectedConnections;
  };
  const std::vector<Case> cases = {
      {"no length", "HTTP/1.1 200 OK\r\n\r\nhello", 1, 1},
      {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nhello", 1, 1},
      {"over the cap", "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n" + std::string(4096, 'x'), 1, 1},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 1, 1},
      {"redirect loop", "HTTP/1.1 302 Found\r\nLocation: %LOC%\r\nContent-Length: 0\r\n\r\n", 10, 6},
      {"relative redirect", "HTTP/1.1 301 Moved\r\nLocation: /elsewhere\r\n\r\n", 2, 1},
      {"server error", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", 10, 3},
      {"no status line", "hello\r\n\r\n", 10, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler captures loc by reference because the port is known only once the server exists.
    // It must be filled in before the first request, or the redirect would name an empty address.
    std::string loc;
    FormServer server(
        [&](int fd, const std::string&) {
          std::string reply = c.reply;
          const size_t at = reply.find("%LOC%");
          if (at != std::string::npos) reply.replace(at, 5, loc);
          FormServer::SendText(fd, reply);
        },
        c.connections);
    loc = Url(server, "/again");
    testsupport::TempDir dir;
    TDownloadLimits limits = Quick();
    // Small enough that the 4096-byte reply breaks the cap, while the other replies stay below it
    // and have to fail for their own reasons.
    limits.maxBytes = 1024;
    EXPECT_FALSE(HttpDownloadFile(U(Url(server, "/p.zip")), U(dir.Path().string()), u"p.zip", limits));
    EXPECT_FALSE(fs::exists(dir.Path() / "p.zip"));
    EXPECT_EQ(server.Accepted(), c.expectedConnections);
  }
  // Nothing listening, and addresses that are not http.
  testsupport::TempDir dir;
  EXPECT_FALSE(HttpDownloadFile(u"http://127.0.0.1:1/p.zip", U(dir.Path().string()), u"p.zip", Quick()));
  EXPECT_FALSE(HttpDownloadFile(u"ftp://127.0.0.1/p.zip", U(dir.Path().string()), u"p.zip", Quick()));
  EXPECT_FALSE(HttpDownloadFile(u"http://127.0.0.1:x/p.zip", U(dir.Path().string()), u"p.zip", Quick()));
}

// A zip of the entries (name, bytes); a name starting with "@" is stored as a link to its bytes.
void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  // An ASSERT that fails in this helper returns from the helper only; the calling test goes on
  // with whatever archive was left.
  zipFile z = zipOpen64(path.c_str(), 0);
  ASSERT_NE(z, nullptr);
  for (const auto& [rawName, bytes] : entries) {
    const bool link = !rawName.empty() && rawName[0] == '@';
    const std::string name = link ? rawName.substr(1) : rawName;
    zip_fileinfo info{};
    // Zip keeps Unix file modes in the upper 16 bits of the external attributes, which is where a
    // link differs from a regular file.
    info.external_fa = static_cast<uLong>(link ? (S_IFLNK | 0777) : (S_IFREG | 0644)) << 16;
    // The negative window size asks for raw deflate data, as zip entries have no zlib header. The
    // 3 in the high byte of the version field marks the entry as made on Unix, which gives the
    // mode bits their meaning.
    ASSERT_EQ(zipOpenNewFileInZip4(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0, -MAX_WBITS,
                                   DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(z, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
    zipCloseFileInZip(z);
  }
  zipClose(z, nullptr);
}

TEST(UnpackLauncherPackage, ASoundPackageReplacesTheOldOne) {
  testsupport::TempDir dir;
  dir.Write("launcher/package/old.png", "old");
  const std::string zip = dir.File("launcher/package.zip");
  // Covers a folder entry of its own, a file inside it, and a file without an extension, which is
  // left out without making the unpacking fail.
  MakeZip(zip, {{"launcher.dat", "desc"}, {"pics/", ""}, {"pics/a.png", "A"}, {"README", "no extension"}});
  ASSERT_TRUE(UnpackLauncherPackage(U(zip), U(dir.File("launcher/package"))));
  EXPECT_EQ(dir.Read("launcher/package/launcher.dat"), "desc");
  EXPECT_EQ(dir.Read("launcher/package/pics/a.png"), "A");
  EXPECT_FALSE(fs::exists(dir.Path() / "launcher/package/README"));
  EXPECT_FALSE(fs::exists(dir.Path() / "launcher/package/old.png"));
  // Neither of these sibling folders may remain once the new package is in place.
  EXPECT_FALSE(fs::exists(dir.Path() / "launcher/package.new"));
  EXPECT_FALSE(fs::exists(dir.Path() / "launcher/package.old"));
}

// The old package must survive untouched in every case, as one bad entry rejects the whole
// archive, not just itself.
TEST(UnpackLauncherPackage, OneUnsafeEntryAndNothingIsWritten) {
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"parent", "../evil.png"},        {"deep parent", "pics/../../evil.png"}, {"absolute", "/tmp/evil.png"},
      {"drive", "C:evil.png"},          {"backslash", "pics\\..\\..\\evil.png"}, {"link", "@link.png"},
  };
  for (const auto& [what, name] : bad) {
    SCOPED_TRACE(what);
    testsupport::TempDir dir;
    dir.Write("launcher/package/old.png", "old");
    const std::string zip = dir.File("launcher/package.zip");
    // The sound entry comes first, so an unpacker that wrote files into the package before reading
    // all names would leave good.png behind.
    MakeZip(zip, {{"good.png", "fine"}, {name, "/etc/passwd"}});
    EXPECT_FALSE(UnpackLauncherPackage(U(zip), U(dir.File("launcher/package"))));
    EXPECT_EQ(dir.Read("launcher/package/old.png"), "old");
    EXPECT_FALSE(fs::exists(dir.Path() / "launcher/package/good.png"));
    EXPECT_FALSE(fs::exists(dir.Path() / "evil.png"));
    // From launcher/package, both "../evil.png" and "pics/../../evil.png" would land here.
    EXPECT_FALSE(fs::exists(dir.Path() / "launcher/evil.png"));
    EXPECT_FALSE(fs::exists(dir.Path() / "launcher/package/link.png"));
  }
  // Caps on the number and size of entries.
  testsupport::TempDir dir;
  const std::string zip = dir.File("package.zip");
  MakeZip(zip, {{"a.png", std::string(2000, 'a')}, {"b.png", "b"}, {"c.png", "c"}});
  TUnzipLimits few;
  // The archive has three entries, one more than allowed.
  few.maxEntries = 2;
  EXPECT_FALSE(UnpackLauncherPackage(U(zip), U(dir.File("package")), few));
  TUnzipLimits small;
  // Only a.png, with 2000 bytes, is above this cap, and that is enough to refuse the archive.
  small.maxEntryBytes = 1000;
  EXPECT_FALSE(UnpackLauncherPackage(U(zip), U(dir.File("package")), small));
  EXPECT_FALSE(fs::exists(dir.Path() / "package"));
  // The same archive unpacks under the default limits, so the two refusals above came from the
  // caps. It also shows that no earlier package folder is needed.
  EXPECT_TRUE(UnpackLauncherPackage(U(zip), U(dir.File("package"))));
}

TEST(RunLauncherRefresh, AWrongControlStringOrNoNewerVersionFetchesNothing) {
  // The answer's fields are a control string, a version and an address. The first answer offers
  // version 9 under the wrong control string; the second has the right string, but its version 3
  // is no newer than the job's 3.
  for (const std::string answer : {"SomeoneElse|9|http://127.0.0.1:1/p.zip", "TesmoroMoreGamesPackage|3|http://127.0.0.1:1/p.zip"}) {
    SCOPED_TRACE(answer);
    FormServer server([&](int fd, const std::string&) { FormServer::SendText(fd, "HTTP/1.0 200 OK\r\n\r\n" + answer); });
    testsupport::TempDir dir;
    TLauncherRefreshJob job;
    job.address = U("127.0.0.1:" + std::to_string(server.Port()));
    job.version = 3;
    job.folder = U(dir.File("launcher/package"));
    // Set as if a refresh were under way: the run must reset it to 0 even when it fetches nothing.
    job.isDownloading = 1;
    EXPECT_FALSE(RunLauncherRefresh(job));
    EXPECT_EQ(job.isDownloading, 0);
    // at(0) throws if no request arrived, which fails the test instead of reading past the end.
    // The request line carries the full address, without the port.
    EXPECT_EQ(server.Requests().at(0).rfind("POST http://127.0.0.1/launcher/launcher.php HTTP/1.0\r\n", 0), 0u);
    // Not even the parent folder may be created when there is nothing to fetch.
    EXPECT_FALSE(fs::exists(dir.Path() / "launcher"));
  }
}

TEST(IsSafePackageEntry, KeepsNamesInsideTheFolder) {
  // "a..b.png" contains two dots but has no part that is "..", and a leading dot in a file name is
  // allowed.
  for (const char16_t* ok : {u"a.png", u"pics/a.png", u"a..b.png", u"pics/.hidden.png"}) EXPECT_TRUE(IsSafePackageEntry(ok)) << platform::ToUtf8(ok);
  // The last two would stay inside the folder, yet a backslash or a line break is enough to refuse
  // a name.
  for (const char16_t* bad : {u"", u"..", u"../a", u"a/../../b", u"/a", u"C:a", u"a\\b", u"a\nb"})
    EXPECT_FALSE(IsSafePackageEntry(bad)) << platform::ToUtf8(bad);
}

}  // namespace
