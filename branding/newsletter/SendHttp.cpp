/*
 * Builds a multipart form request from a list of inputs, posts it over a plain socket and cuts the
 * reply into lines. A form gathers text values and files, BuildRequest turns them into bytes, and
 * HttpExchange resolves the host, connects, sends and reads the reply under one shared time
 * budget. HttpExchange needs only ready-made bytes and no form, so a request built earlier can be
 * sent from elsewhere.
 */
#include "branding/newsletter/SendHttp.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>

#include "platform/Files.h"
#include "platform/Socket.h"

QT_REGISTER_CLASS(thttpinput, Object) {
  c.Field("mode", &thttpinput::mode);
  c.Field("name", &thttpinput::name);
  c.Field("filepath", &thttpinput::filepath);
  c.Field("filename", &thttpinput::filename);
  c.Field("filecontenttype", &thttpinput::filecontenttype);
  c.Field("value", &thttpinput::value);
}

QT_REGISTER_CLASS(tsendhttp, Object) {
  c.Field("inputs", &tsendhttp::inputs, "TList");
}

namespace {

// Texts go out as UTF-8 without control characters: a typed CR LF could otherwise end the
// value's line and forge parts or headers of its own.
std::string SentText(StringView text) {
  String kept;
  kept.reserve(text.size());
  for (char16_t c : text)
    if (c >= u' ' && c != 0x7F) kept.push_back(c);
  return platform::ToUtf8(kept);
}

// The steady clock keeps time limits true when the system's date or time is changed during an
// exchange.
int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads "a.b.c.d"; 0 when a part is empty or above 255.
uint32_t DottedDecimal(StringView host) {
  uint32_t address = 0;
  size_t start = 0;
  for (int octet = 0; octet < 4; ++octet) {
    size_t end = host.find(u'.', start);
    if (end == StringView::npos) end = host.size();
    StringView part = host.substr(start, end - start);
    if (part.empty() || part.size() > 3) return 0;
    uint32_t v = 0;
    for (char16_t c : part) v = v * 10 + static_cast<uint32_t>(c - u'0');
    if (v > 255) return 0;
    address = (address << 8) | v;
    // Held at the end of the text, so that a missing part is read as empty and refused instead of
    // substr throwing.
    start = std::min(end + 1, host.size());
  }
  return address;
}

}  // namespace

String ContentTypeForFile(StringView path) {
  const size_t slash = path.find_last_of(u"/\\");
  const size_t dot = path.rfind(u'.');
  // A dot before the last slash belongs to a folder: "pack.v2/readme" has no extension and is sent
  // as plain text.
  if (dot == StringView::npos || (slash != StringView::npos && dot < slash)) return u"text/plain";
  const String ext = platform::ToLower(path.substr(dot + 1));
  static const struct {
    const char16_t* ext;
    const char16_t* type;
  } kTypes[] = {{u"gif", u"image/gif"},        {u"png", u"image/png"},        {u"jpg", u"image/jpg"},
                {u"jpeg", u"image/jpg"},       {u"bmp", u"image/bmp"},        {u"txt", u"text/txt"},
                {u"htm", u"text/htm"},         {u"html", u"text/html"},       {u"doc", u"text/doc"},
                {u"css", u"text/css"},         {u"exe", u"application/exe"},  {u"zip", u"application/zip"},
                {u"rar", u"application/rar"}};
  for (const auto& t : kTypes)
    if (ext == t.ext) return t.type;
  return u"text/plain";
}

Ref<thttpinput> tsendhttp::addinput(StringView name, StringView value) {
  auto input = New<thttpinput>();
  input->mode = 0;
  input->name = String(name);
  input->value = String(value);
  inputs.AddLast(input);
  return input;
}

// Null when the path is not a file, and then nothing is added. Only the path is kept here; the
// bytes are read when the request is built, so the file must still be there then.
Ref<thttpinput> tsendhttp::addfile(StringView name, StringView path) {
  if (platform::FileType(path) != platform::FILETYPE_FILE) return nullptr;
  auto input = New<thttpinput>();
  input->mode = 1;
  input->name = String(name);
  input->filepath = String(path);
  const size_t slash = path.find_last_of(u"/\\");
  input->filename = String(slash == StringView::npos ? path : path.substr(slash + 1));
  input->filecontenttype = ContentTypeForFile(path);
  inputs.AddLast(input);
  return input;
}

std::string tsendhttp::BuildRequest(StringView host, StringView path) const {
  const std::string delimiter = "--" + std::string(kBoundary);
  std::string body;
  for (const Ref<thttpinput>& input : inputs) {
    if (!input) continue;
    body += delimiter + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + SentText(input->name) + "\"";
    if (input->mode == 1) {
      body += "; filename=\"" + SentText(input->filename) + "\"\r\n";
      body += "Content-Type: " + SentText(input->filecontenttype) + "\r\n\r\n";
      std::string bytes;
      platform::ReadFileBytes(input->filepath, bytes);
      body += bytes + "\r\n";
    } else {
      // The empty line ends the part's headers; what follows up to the next delimiter is the
      // value.
      body += "\r\n\r\n" + SentText(input->value) + "\r\n";
    }
  }
  body += delimiter + "--\r\n\r\n";

  std::string request = "POST http://" + SentText(host) + SentText(path) + " HTTP/1.0\r\n";
  request += "Content-Type: multipart/form-data; boundary=" + std::string(kBoundary) + "\r\n";
  // The length can only be written once the body is complete, closing delimiter included.
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  return request + body;
}

uint32_t tsendhttp::ressolvename(StringView host) {
  if (host.empty()) return 0;
  // A host of digits and dots is never looked up as a name: "1.2.3" has too few dots and gives 0,
  // the mark for no address.
  const bool numeric = std::all_of(host.begin(), host.end(), [](char16_t c) { return c == u'.' || (c >= u'0' && c <= u'9'); });
  if (numeric) return std::count(host.begin(), host.end(), u'.') >= 3 ? DottedDecimal(host) : 0;
  std::vector<platform::SocketAddress> found;
  if (platform::ResolveHost(host, 0, found) != platform::NetStatus::Ok) return 0;
  for (const auto& a : found)
    if (a.Family() == AF_INET) return a.IPv4();
  return 0;
}

std::vector<String> tsendhttp::send(StringView host, int port, StringView path) {
  std::string reply;
  // An empty list always means a failed exchange, since even an empty reply splits into one empty
  // line.
  if (!HttpExchange(host, port, BuildRequest(host, path), limits, reply)) return {};
  return SplitReplyLines(reply);
}

bool HttpExchange(StringView host, int port, const std::string& request, const THttpLimits& limits,
                  std::string& reply) {
  reply.clear();
  // Checked before the cast to 16 bits below, which would turn 65616 into port 80.
  if (port <= 0 || port > 65535) return false;
  // 0 is no address: connecting to 0.0.0.0 would reach this machine.
  const uint32_t ip = tsendhttp::ressolvename(host);
  if (ip == 0) return false;
  sockaddr_in raw{};
  raw.sin_family = AF_INET;
  raw.sin_port = htons(static_cast<uint16_t>(port));
  raw.sin_addr.s_addr = htonl(ip);
  const auto address = platform::SocketAddress::FromRaw(reinterpret_cast<const sockaddr*>(&raw), sizeof raw);

  // One deadline covers connecting, sending and receiving, counted from after the name lookup.
  // With 10000 ms in all, a connect that took 3000 leaves 7000 for sending, and receiving gets
  // what remains after that. The connect also has its own, possibly shorter, limit.
  const int64_t end = SteadyMs() + std::max(0, limits.exchangeTimeoutMs);
  auto left = [&] { return static_cast<int>(std::max<int64_t>(0, end - SteadyMs())); };
  platform::Socket socket;
  const int connectMs = std::min(std::max(0, limits.connectTimeoutMs), left());
  if (connectMs <= 0 || socket.Connect(address, connectMs) != platform::NetStatus::Ok) return false;
  if (left() <= 0 || socket.SendAll(request, left()) != platform::NetStatus::Ok) return false;
  const int receiveMs = left();
  if (receiveMs <= 0 || socket.ReceiveAll(reply, limits.replyCap, receiveMs) != platform::NetStatus::Ok) {
    // Part of a reply may have arrived before the failure; it is dropped so that a caller never
    // takes it for a whole one.
    reply.clear();
    return false;
  }
  socket.Close();
  return true;
}

// Lines end at LF, with a CR just before it removed. The text after the last LF is always added,
// even when empty: "a\r\nb" gives "a" and "b", while "a\n" gives "a" and an empty line.
std::vector<String> SplitReplyLines(std::string_view reply) {
  std::vector<String> lines;
  size_t start = 0;
  for (;;) {
    const size_t lf = reply.find('\n', start);
    if (lf == std::string_view::npos) break;
    size_t end = lf;
    if (end > start && reply[end - 1] == '\r') --end;
    lines.push_back(platform::FromLatin1(reply.substr(start, end - start)));
    start = lf + 1;
  }
  lines.push_back(platform::FromLatin1(reply.substr(start)));
  return lines;
}
