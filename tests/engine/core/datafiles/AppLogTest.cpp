#include <gtest/gtest.h>

#include <regex>

#include "engine/core/datafiles/AppLog.h"
#include "platform/Files.h"
#include "support/TempDir.h"

using platform::FromUtf8;

namespace {

// Every line of a log as it should read, with the date and time left out.
std::string WithoutStamps(const std::string& text) {
  static const std::regex stamp("^\\d\\d [A-Z][a-z][a-z] \\d{4}-\\d\\d:\\d\\d:\\d\\d : ", std::regex::multiline);
  return std::regex_replace(text, stamp, "");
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
  EXPECT_TRUE(std::regex_search(written, std::regex("^old line\n\\d\\d [A-Z][a-z][a-z] \\d{4}-\\d\\d:\\d\\d:\\d\\d : ")));
  FinishAllLogs();
  EXPECT_TRUE(OpenLogs().empty());
  EXPECT_EQ(WithoutStamps(dir.Read("app.log")), "old line\n== LOG STARTED ==\nscreen changed\n== LOG FINISHED ==\n");
  EXPECT_EQ(WithoutStamps(dir.Read("new.log")), "== LOG STARTED ==\nto the second\n== LOG FINISHED ==\n");

  log->Finish();  // twice changes nothing
  LogLine(u"after the end");
  EXPECT_EQ(WithoutStamps(dir.Read("app.log")), "old line\n== LOG STARTED ==\nscreen changed\n== LOG FINISHED ==\n");
  EXPECT_FALSE(CreateLog(u"/nonexistent-folder-for-test/x.log"));
}
