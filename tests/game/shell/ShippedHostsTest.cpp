// Nothing the game ships names a host that someone else may hold: the built data folder and the
// string constants of the sources name only hosts under the names reserved for examples and
// tests, so a sign-up or a link of the panel never reaches a stranger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/BuildPaths.h"

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool HostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; }

// Top-level names of public hosts; none of them ends a file name the game uses (".ml", ".zip"
// and the like are left out for that reason, and caught after a "://" or "www." all the same).
const std::set<std::string>& PublicTopLevels() {
  static const std::set<std::string> names = {
      "com", "net", "org", "info", "biz", "io", "co", "me", "tv", "cc", "de", "uk", "eu", "fr", "nl", "ru",
      "it", "es", "ch", "at", "be", "se", "no", "dk", "fi", "cz", "jp", "cn", "kr", "in", "au", "ca", "us",
      "br", "mx", "app", "dev", "xyz", "online", "site", "store", "games", "game", "top", "club", "pro",
      "mobi", "name", "asia", "ly", "gg", "fm", "ai"};
  return names;
}

// The host names a text gives: after a scheme's "://", a name starting "www.", a dotted name
// ending in a public top-level name, and the value of a "Host = ..." entry.
std::set<std::string> HostsIn(const std::string& text) {
  std::set<std::string> hosts;
  for (size_t at = text.find("://"); at != std::string::npos; at = text.find("://", at + 3)) {
    size_t end = at + 3;
    while (end < text.size() && HostChar(text[end])) ++end;
    const std::string host = Lower(text.substr(at + 3, end - at - 3));
    if (!host.empty()) hosts.insert(host);
  }
  for (size_t k = 0; k < text.size();) {
    if (!HostChar(text[k])) {
      ++k;
      continue;
    }
    size_t end = k;
    while (end < text.size() && HostChar(text[end])) ++end;
    std::string token = Lower(text.substr(k, end - k));
    k = end;
    while (!token.empty() && (token.back() == '.' || token.back() == '-')) token.pop_back();
    while (!token.empty() && (token.front() == '.' || token.front() == '-')) token.erase(0, 1);
    const size_t dot = token.rfind('.');
    if (dot == std::string::npos || token.find("..") != std::string::npos) continue;
    // A row of a level's picture drawn in letters ("cc.cc", "www.www"): each part one letter.
    bool drawn = true;
    for (size_t i = 1; i < token.size() && drawn; ++i)
      if (token[i] != '.' && token[i - 1] != '.' && token[i] != token[i - 1]) drawn = false;
    if (drawn) continue;
    if (token.rfind("www.", 0) == 0 || PublicTopLevels().count(token.substr(dot + 1))) hosts.insert(token);
  }
  static const std::regex entry(R"((^|[^A-Za-z])host\s*=\s*"([^"]*)\")", std::regex::icase);
  for (auto m = std::sregex_iterator(text.begin(), text.end(), entry); m != std::sregex_iterator(); ++m)
    if (!(*m)[2].str().empty()) hosts.insert(Lower((*m)[2].str()));
  return hosts;
}

// Names no one can hold: the top-level names kept for tests and examples, the example domains and
// the loopback.
bool IsReserved(const std::string& host) {
  const auto under = [&](const std::string& name) {
    return host == name || (host.size() > name.size() && host.compare(host.size() - name.size(), name.size(), name) == 0 &&
                            host[host.size() - name.size() - 1] == '.');
  };
  for (const char* name : {"example", "test", "invalid", "localhost", "example.com", "example.net", "example.org"})
    if (under(name)) return true;
  return host.rfind("127.", 0) == 0;
}

// XML namespace names look like links but are never fetched.
std::string WithoutNamespaceNames(std::string text) {
  for (const std::string name : {"http://www.w3.org/2000/svg", "http://www.w3.org/1999/xlink"})
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) text.erase(at, name.size());
  return text;
}

// The string constants of a C++ source, each as it is written between its quotes (comments and
// character constants left out).
std::vector<std::string> StringConstants(const std::string& source) {
  std::vector<std::string> out;
  size_t k = 0;
  while (k < source.size()) {
    if (source.compare(k, 2, "//") == 0) {
      k = source.find('\n', k);
      if (k == std::string::npos) break;
    } else if (source.compare(k, 2, "/*") == 0) {
      k = source.find("*/", k + 2);
      if (k == std::string::npos) break;
      k += 2;
    } else if (source.compare(k, 2, "R\"") == 0) {
      const size_t open = source.find('(', k + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + source.substr(k + 2, open - k - 2) + "\"";
      const size_t end = source.find(close, open + 1);
      if (end == std::string::npos) break;
      out.push_back(source.substr(open + 1, end - open - 1));
      k = end + close.size();
    } else if (source[k] == '"' || source[k] == '\'') {
      const char quote = source[k];
      std::string text;
      for (++k; k < source.size() && source[k] != quote; ++k) {
        if (source[k] == '\\' && k + 1 < source.size()) ++k;
        text += source[k];
      }
      ++k;
      if (quote == '"') out.push_back(text);
    } else {
      ++k;
    }
  }
  return out;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "file: host" for every host outside the reserved names.
void Strangers(const std::string& where, const std::string& text, std::vector<std::string>& found) {
  for (const std::string& host : HostsIn(WithoutNamespaceNames(text)))
    if (!IsReserved(host)) found.push_back(where + ": " + host);
}

TEST(ShippedHosts, TheFinderTellsHostsFromFileNames) {
  struct Case {
    const char* text;
    std::set<std::string> hosts;
  };
  const std::vector<Case> cases = {
      {"URL|https://www.tesmoro.com/games/a/?utm_source=$UTMSOURCE$", {"www.tesmoro.com"}},
      {"http://Shop.Maker.NET:8080/x", {"shop.maker.net"}},
      {"Server{\n\tHost = \"news.maker.zip\"\n\tPort = 80\n}", {"news.maker.zip"}},
      {"www.maker.ml", {"www.maker.ml"}},
      {"visit maker.com today.", {"maker.com"}},
      {"MainGame/Levels/Level-1-1.ml launcher.dat Pointer.png package.zip App.ini", {}},
      {"3.14 and 1.0.2", {}},
      {"Row = \"cc.cc gg.g.gg www.www cc...cc\"", {}},
      {"http:// and \"http://\" + host", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(HostsIn(c.text), c.hosts) << c.text;
  for (const char* host : {"www.tesmoro.example", "a.test", "x.invalid", "localhost", "example.org", "127.0.0.1"})
    EXPECT_TRUE(IsReserved(host)) << host;
  for (const char* host : {"www.tesmoro.com", "example.com.evil.net", "myexample", "notexample.org"})
    EXPECT_FALSE(IsReserved(host)) << host;
}

TEST(ShippedHosts, TheSourcesStringConstantsNameOnlyReservedHosts) {
  const fs::path root = testsupport::SourceDir();
  std::vector<std::string> found;
  size_t files = 0;
  for (const char* folder : {"platform", "engine", "gamebase", "minigames", "branding", "game", "main", "tools"}) {
    ASSERT_TRUE(fs::is_directory(root / folder)) << folder;
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      ++files;
      for (const std::string& constant : StringConstants(ReadAll(e.path())))
        Strangers(fs::relative(e.path(), root).string(), constant, found);
    }
  }
  EXPECT_GT(files, 100u);
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(ShippedHosts, TheDataFolderNamesOnlyReservedHosts) {
  const fs::path data = testsupport::DataFolder();
  ASSERT_TRUE(fs::is_regular_file(data / "Branding/newsletter/Server.BlockFile"));
  ASSERT_TRUE(fs::is_regular_file(data / "Branding/Launcher/package/launcher.dat"));
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(data, fs::directory_options::follow_directory_symlink)) {
    if (!e.is_regular_file()) continue;
    const std::string bytes = ReadAll(e.path());
    // Pictures and sounds hold no names; their bytes would only give chance matches.
    if (bytes.find('\0') != std::string::npos) continue;
    Strangers(fs::relative(e.path(), data).string(), bytes, found);
  }
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace
