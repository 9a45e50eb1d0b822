// Feeds arbitrary reply bytes to the line cutter and checks that the lines account for every
// byte: one line per line feed plus the rest, and only a carriage return before a line feed dropped.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "branding/newsletter/Newsletter.h"
#include "branding/newsletter/SendHttp.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  const std::vector<String> lines = SplitReplyLines(reply);
  size_t feeds = 0;
  size_t pairs = 0;
  for (size_t i = 0; i < reply.size(); ++i) {
    if (reply[i] != '\n') continue;
    ++feeds;
    if (i > 0 && reply[i - 1] == '\r') ++pairs;
  }
  Check(lines.size() == feeds + 1);
  size_t chars = 0;
  for (const String& line : lines) {
    Check(line.find(u'\n') == String::npos);
    chars += line.size();
  }
  Check(chars + feeds + pairs == reply.size());
  // The answer is the last line: what follows the last line feed.
  const size_t lastFeed = reply.rfind('\n');
  const std::string_view tail = lastFeed == std::string_view::npos ? reply : reply.substr(lastFeed + 1);
  Check(lines.back().size() == tail.size());
  // Only a reply that starts with a 2xx status line can count as a sign-up.
  if (ClassifySignUpReply(true, std::string(reply)) == SignUpResult::Subscribed) Check(reply.rfind("HTTP/", 0) == 0);
  return 0;
}
