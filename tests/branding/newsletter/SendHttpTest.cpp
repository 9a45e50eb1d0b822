/*
 * Pins the bytes a multipart form client sends and the lines it makes of a reply. Inputs are added
 * to a tsendhttp, BuildRequest turns them into one string, and the early tests compare that string
 * without a network. The later ones pass the same form to send, against a FormServer on this
 * machine whose handler scripts the reply, so refused, silent, split and oversized exchanges can
 * be played out. An empty result from send means the exchange failed, while a server that closes
 * without a word gives one empty line.
 */
#include "branding/newsletter/SendHttp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormServer.h"
#include "support/TempDir.h"

using testsupport::FormServer;

namespace {

// Two dashes longer than the boundary in the Content-Type header (29 against 27), because
// multipart puts "--" before the boundary at each part. With its 14 digits it is 43 bytes long.
const std::string kDelimiter = "-----------------------------23281168279961";

// The body of a request: everything after the blank line that ends the headers.
std::string BodyOf(const std::string& request) {
  // Takes the first blank line, as each part of the body has a blank line of its own. Without one
  // the result is empty.
  const size_t end = request.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : request.substr(end + 4);
}

size_t ContentLengthOf(const std::string& request) {
  const size_t at = request.find("Content-Length: ");
  // Skips the 16 characters of "Content-Length: "; stoul then stops at the carriage return. A
  // request without the header gives 0, which cannot match a body that has parts.
  return at == std::string::npos ? 0 : std::stoul(request.substr(at + 16));
}

// Short limits so a client that waits too long still ends the test.
THttpLimits TestLimits() {
  THttpLimits limits;
  limits.connectTimeoutMs = 2000;
  limits.exchangeTimeoutMs = 4000;
  return limits;
}

}  // namespace

// Each text part costs 90 bytes besides its name and value, and the closing delimiter with its
// line breaks 49. Names and values add 6, 6 and 11 here, so the length is 270 + 23 + 49 = 342.
TEST(SendHttp, RequestBytesOfASmallFormAreExact) {
  auto form = New<tsendhttp>();
  form->addinput(u"name", u"ab");
  form->addinput(u"email", u"c");
  form->addinput(u"boolean", u"true");
  const std::string expected =
      "POST http://127.0.0.1/newsletter/subscribe HTTP/1.0\r\n"
      "Content-Type: multipart/form-data; boundary=---------------------------23281168279961\r\n"
      "Content-Length: 342\r\n"
      "\r\n" +
      kDelimiter + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nab\r\n" +
      kDelimiter + "\r\nContent-Disposition: form-data; name=\"email\"\r\n\r\nc\r\n" +
      kDelimiter + "\r\nContent-Disposition: form-data; name=\"boolean\"\r\n\r\ntrue\r\n" +
      kDelimiter + "--\r\n\r\n";
  const std::string request = form->BuildRequest(u"127.0.0.1", u"/newsletter/subscribe");
  EXPECT_EQ(request, expected);
  EXPECT_EQ(BodyOf(request).size(), 342u);
}

// Line breaks inside a value are dropped, which keeps a value that contains the delimiter from
// ending its own part: the dashes and digits still go out, but in the middle of a line. Tab and
// 0x7f are dropped as well.
TEST(SendHttp, ValuesGoOutAsUtf8WithoutControlCharacters) {
  struct Row {
    const char16_t* value;
    std::string sent;  // the value's line as it goes out
  } rows[] = {
      {u"", ""},
      {u"Zo\u00eb \u0141ukasz \u6f22", "Zo\xc3\xab \xc5\x81ukasz \xe6\xbc\xa2"},
      {u"a\r\n-----------------------------23281168279961\r\nX", "a-----------------------------23281168279961X"},
      {u"tab\there\x7f", "tabhere"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sent);
    auto form = New<tsendhttp>();
    form->addinput(u"name", row.value);
    const std::string request = form->BuildRequest(u"127.0.0.1", u"/p");
    const std::string body = BodyOf(request);
    EXPECT_EQ(ContentLengthOf(request), body.size());
    EXPECT_EQ(body, kDelimiter + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n" + row.sent + "\r\n" +
                        kDelimiter + "--\r\n\r\n");
  }
}

TEST(SendHttp, FilePartCarriesTheFileAndItsType) {
  testsupport::TempDir dir;
  // The explicit length 7 keeps the bytes after the embedded zero, where a plain literal would
  // end. The zero and the line break also show that file contents, unlike values, are sent
  // unchanged.
  const std::string path = dir.Write("sub/Pic.PNG", std::string("\x89PNG\0\r\n", 7));
  auto form = New<tsendhttp>();
  // A file that is not there gives a null part and leaves the form as it was, which the count of 1
  // further down confirms.
  EXPECT_FALSE(form->addfile(u"pic", platform::FromUtf8(dir.File("missing.png"))));
  Ref<thttpinput> part = form->addfile(u"pic", platform::FromUtf8(path));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->mode, 1);
  // Only the last path component is sent, in its own case, while the type is found for "PNG" as it
  // would be for "png".
  EXPECT_EQ(part->filename, u"Pic.PNG");
  EXPECT_EQ(part->filecontenttype, u"image/png");
  EXPECT_EQ(form->inputs.Count(), 1);

  const std::string request = form->BuildRequest(u"127.0.0.1", u"/p");
  const std::string body = BodyOf(request);
  EXPECT_EQ(body, kDelimiter + "\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"Pic.PNG\"\r\n" +
                      "Content-Type: image/png\r\n\r\n" + std::string("\x89PNG\0\r\n", 7) + "\r\n" + kDelimiter +
                      "--\r\n\r\n");
  // name 3, file name 7, type 9, file 7
  EXPECT_EQ(ContentLengthOf(request), 43u + 38 + 3 + 13 + 7 + 1 + 14 + 9 + 7 + 10 + 49);
  EXPECT_EQ(ContentLengthOf(request), body.size());
}

TEST(SendHttp, ContentTypeByExtension) {
  const std::pair<const char16_t*, const char16_t*> rows[] = {
      {u"a.gif", u"image/gif"},      {u"a.jpg", u"image/jpg"},        {u"a.JPEG", u"image/jpg"},
      {u"a.bmp", u"image/bmp"},      {u"a.txt", u"text/txt"},         {u"a.htm", u"text/htm"},
      {u"a.html", u"text/html"},     {u"a.doc", u"text/doc"},         {u"a.css", u"text/css"},
      {u"a.exe", u"application/exe"}, {u"a.zip", u"application/zip"}, {u"a.rar", u"application/rar"},
      {u"a.tar.gz", u"text/plain"},  {u"dir.png/file", u"text/plain"}, {u"noext", u"text/plain"},
  };
  // Case is ignored and .jpeg shares the type of .jpg. An extension outside the table, a dot in a
  // folder name or no dot at all falls back to text/plain.
  for (const auto& [path, type] : rows) EXPECT_EQ(ContentTypeForFile(path), type) << platform::ToUtf8(path);
}

TEST(SendHttp, ResolvesDottedDecimalAndLocalNames) {
  const std::pair<const char16_t*, uint32_t> rows[] = {
      {u"127.0.0.1", 0x7F000001u}, {u"10.1.2.3", 0x0A010203u}, {u"1.2.3", 0u},      {u"12", 0u},
      {u"256.1.1.1", 0u},          {u"1..2.3", 0u},            {u"0.0.0.0", 0u},    {u"", 0u},
      {u"localhost", 0x7F000001u}, {u"two words", 0u},
  };
  for (const auto& [host, address] : rows) EXPECT_EQ(tsendhttp::ressolvename(host), address) << platform::ToUtf8(host);
}

TEST(SendHttp, ReplyTable) {
  struct Row {
    const char* what;
    std::string reply;
    bool oneByteAtATime;
    std::vector<String> lines;
  } rows[] = {
      {"last line without a line break",
       "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\nInvalid email address.", false,
       {u"HTTP/1.1 200 OK", u"Content-Type: text/html", u"", u"Invalid email address."}},
      {"last line with a line break", "HTTP/1.1 200 OK\r\n\r\nInvalid email address.\r\n", false,
       {u"HTTP/1.1 200 OK", u"", u"Invalid email address.", u""}},
      {"line feeds alone", "HTTP/1.1 200 OK\nX: y\n\nSome fields are missing.", false,
       {u"HTTP/1.1 200 OK", u"X: y", u"", u"Some fields are missing."}},
      {"one byte at a time", "HTTP/1.1 200 OK\r\n\r\nThanks", true, {u"HTTP/1.1 200 OK", u"", u"Thanks"}},
      {"a carriage return alone stays", "a\rb\r\r\n", false, {u"a\rb\r", u""}},
      {"a close without a reply", "", false, {u""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FormServer server([&](int fd, const std::string&) {
      if (!row.oneByteAtATime) return FormServer::SendText(fd, row.reply);
      // Splits the reply over many small sends, so line breaks can fall between two reads of the
      // client and must still be recognised.
      for (char c : row.reply) FormServer::SendText(fd, std::string(1, c));
    });
    ASSERT_TRUE(server.Ok());
    auto form = New<tsendhttp>();
    form->limits = TestLimits();
    form->addinput(u"email", u"x");
    EXPECT_EQ(form->send(u"127.0.0.1", server.Port(), u"/newsletter/subscribe"), row.lines);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The port appears nowhere in the request, so BuildRequest without it gives the same bytes. It
    // also shows that sending leaves the inputs in place.
    EXPECT_EQ(requests[0], form->BuildRequest(u"127.0.0.1", u"/newsletter/subscribe"));
  }
}

TEST(SendHttp, RefusedConnectionGivesNoLines) {
  int port;
  {
    FormServer gone(nullptr, 0);
    port = gone.Port();
  }  // the port is free again once the listener closes
  auto form = New<tsendhttp>();
  form->limits = TestLimits();
  form->addinput(u"email", u"x");
  EXPECT_TRUE(form->send(u"127.0.0.1", port, u"/p").empty());
}

TEST(SendHttp, FailedLookUpConnectsNowhere) {
  // Connecting to address 0 would reach a server of this machine.
  FormServer server(nullptr, 0);
  ASSERT_TRUE(server.Ok());
  for (StringView host : {StringView(u"1.2.3"), StringView(u"0.0.0.0"), StringView(u""), StringView(u"bad host")}) {
    auto form = New<tsendhttp>();
    form->limits.exchangeTimeoutMs = 300;
    form->addinput(u"email", u"x");
    EXPECT_TRUE(form->send(host, server.Port(), u"/p").empty()) << platform::ToUtf8(host);
    // The empty result alone would prove little, since a connection that times out gives no lines
    // either.
    EXPECT_FALSE(server.HasPendingConnection()) << platform::ToUtf8(host);
  }
}

TEST(SendHttp, SilentServerIsCutOffAtTheTimeOut) {
  // Declared outside the block because the handler writes it by reference; it is read only after
  // the server has been destroyed.
  bool clientClosed = false;
  {
    FormServer server([&](int fd, const std::string&) { clientClosed = FormServer::WaitForClientClose(fd); });
    auto form = New<tsendhttp>();
    form->limits.exchangeTimeoutMs = 200;
    form->addinput(u"email", u"x");
    EXPECT_TRUE(form->send(u"127.0.0.1", server.Port(), u"/p").empty());
  }
  EXPECT_TRUE(clientClosed);
}

TEST(SendHttp, EndlessReplyStopsAtTheCap) {
  size_t sent = 0;
  {
    FormServer server([&](int fd, const std::string&) {
      const std::string block(65536, 'x');
      while (sent < 10 * 1024 * 1024) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return, which ends the
        // loop; otherwise SIGPIPE would kill the test process.
        ssize_t n = ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
    });
    auto form = New<tsendhttp>();
    form->limits = TestLimits();
    form->addinput(u"email", u"x");
    // A reply over the cap is discarded whole, not returned cut short.
    EXPECT_TRUE(form->send(u"127.0.0.1", server.Port(), u"/p").empty());
  }
  EXPECT_LT(sent, 10u * 1024 * 1024);  // the client hung up early
}

TEST(SendHttp, ReplyOfExactlyTheCapIsRead) {
  FormServer server([](int fd, const std::string&) { FormServer::SendText(fd, "ok\n" + std::string(61, 'y')); });
  auto form = New<tsendhttp>();
  form->limits = TestLimits();
  // "ok", its line feed and 61 letters make exactly 64 bytes, so the cap itself is still allowed.
  form->limits.replyCap = 64;
  EXPECT_EQ(form->send(u"127.0.0.1", server.Port(), u"/p"), (std::vector<String>{u"ok", String(61, u'y')}));
}

TEST(SendHttp, SplitReplyLinesTable) {
  const std::pair<std::string, std::vector<String>> rows[] = {
      {"", {u""}},
      {"\n", {u"", u""}},
      {"\r\n", {u"", u""}},
      {"a", {u"a"}},
      {"a\r\nb\nc", {u"a", u"b", u"c"}},
      {"\xe9t\xe9", {u"\u00e9t\u00e9"}},
  };
  // The number of lines is the number of line feeds plus one, so empty input gives one empty line.
  // Each byte becomes one character: 0xE9 turns into U+00E9 and is not decoded as UTF-8.
  for (const auto& [reply, lines] : rows) EXPECT_EQ(SplitReplyLines(reply), lines) << reply;
}
