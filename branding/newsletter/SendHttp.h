#pragma once
// The multipart HTTP client: an HTTP/1.0 POST of a form over one TCP connection, the reply read
// until the server closes and cut into lines. Every exchange is bounded in time and size, so a
// broken or hostile server can neither freeze the game nor fill its memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/List.h"
#include "platform/Rtti.h"
#include "platform/String.h"

// The bounds of one exchange. A failed or overrun exchange answers as if nothing came back.
struct THttpLimits {
  int connectTimeoutMs = 5000;    // connecting
  int exchangeTimeoutMs = 10000;  // the whole exchange, connecting included
  size_t replyCap = 65536;        // reply bytes; a longer reply is a failure
};

// One part of a form: a text field (mode 0) or a file (mode 1).
class thttpinput : public Object {
  QT_CLASS(thttpinput);
  int mode = 0;
  String name;
  String filepath;
  String filename;
  String filecontenttype;
  String value;
};

// A form being built and its sending.
class tsendhttp : public Object {
  QT_CLASS(tsendhttp);
  TList<thttpinput> inputs;  // in the order added
  THttpLimits limits;

  static constexpr std::string_view kBoundary = "---------------------------23281168279961";

  virtual Ref<thttpinput> addinput(StringView name, StringView value);
  // Null unless the path is an existing file.
  virtual Ref<thttpinput> addfile(StringView name, StringView path);
  // The reply's lines; empty when the server could not be reached or the exchange failed.
  virtual std::vector<String> send(StringView host, int port, StringView path);

  // The IPv4 address, first octet in the top byte; 0 when the host gives none.
  static uint32_t ressolvename(StringView host);
  // The request bytes send writes for these parts.
  std::string BuildRequest(StringView host, StringView path) const;
};

// One whole exchange: connect, send the request, read the reply until the server closes. False
// (and no reply) when any step fails or runs over the limits. Touches no shared object, so it may
// run beside the frame loop.
bool HttpExchange(StringView host, int port, const std::string& request, const THttpLimits& limits,
                  std::string& reply);

// A reply cut at each line feed (a carriage return right before it dropped); the text after the
// last line feed is the last line, empty when the reply ends with a line break.
std::vector<String> SplitReplyLines(std::string_view reply);

// The content type a file part gets for its file's extension.
String ContentTypeForFile(StringView path);
