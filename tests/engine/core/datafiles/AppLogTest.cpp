#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "engine/core/datafiles/AppLog.h"
#include "platform/Files.h"
#include "support/TempDir.h"

using platform::FromUtf8;

namespace {

// "15 Dec 2026-06:20:31 : " at the start of a line.
bool HasStamp(const std::string& line) {
  const std::string shape = "00 Aaa 0000-00:00:00 : ";
  if (line.size() < shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const bool ok = shape[i] == '0' ? std::isdigit(c) != 0 : shape[i] == 'A' ? std::isupper(c) != 0
                                     : shape[i] == 'a' ? std::islower(c) != 0 : line[i] == shape[i];
    if (!ok) return false;
  }
  return true;
}

// Every line of a log as it should read, with the date and time of stamped lines left out.
std::string WithoutStamps(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) out += (HasStamp(line) ? line.substr(23) : line) + "\n";
  return out;
}

}  // namespace

// Runs first in this file: no log exists yet, so there is no default log.
TEST(AppLog, LogLineWithoutAnyLogDoesNothing) {
  ASSERT_FALSE(DefaultLog());
  LogLine(u"nowhere");
  EXPECT_TRUE(OpenLogs().empty());
}

TEST(AppLog, LinesAreAppended) {
  testsupport::TempDir dir;
  dir.Write("app.log", "old line\n");
  Ref<TAppLog> log = CreateLog(FromUtf8(dir.File("app.log")));
  ASSERT_TRUE(log);
  EXPECT_EQ(DefaultLog(), log);
  Ref<TAppLog> second = CreateLog(FromUtf8(dir.File("new.log")));
  ASSERT_TRUE(second);
  EXPECT_EQ(DefaultLog(), log);  // the first log stays the default
  EXPECT_EQ(OpenLogs().size(), 2u);

  LogLine(u"screen changed");
  LogLine(u"to the second", second);
  const std::string written = dir.Read("app.log");
  ASSERT_EQ(written.substr(0, 9), "old line\n");
  EXPECT_TRUE(HasStamp(written.substr(9)));
  FinishAllLogs();
  EXPECT_TRUE(OpenLogs().empty());
  EXPECT_EQ(WithoutStamps(dir.Read("app.log")), "old line\n== LOG STARTED ==\nscreen changed\n== LOG FINISHED ==\n");
  EXPECT_EQ(WithoutStamps(dir.Read("new.log")), "== LOG STARTED ==\nto the second\n== LOG FINISHED ==\n");

  log->Finish();  // twice changes nothing
  LogLine(u"after the end");
  EXPECT_EQ(WithoutStamps(dir.Read("app.log")), "old line\n== LOG STARTED ==\nscreen changed\n== LOG FINISHED ==\n");
  EXPECT_FALSE(CreateLog(u"/nonexistent-folder-for-test/x.log"));
}
