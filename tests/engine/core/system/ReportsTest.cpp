// Errors, warnings and fatal messages reach standard error and the log as they happen, whoever
// else takes them, so a game started from a script or without a display still says why.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/datafiles/AppLog.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/FatalError.h"
#include "support/TempDir.h"

namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Reports, EveryErrorAndWarningGoesToStandardErrorAndTheLogAtOnce) {
  testsupport::TempDir dir;
  const std::filesystem::path file = dir.Path() / "game.log";
  const Ref<TAppLog> log = CreateLog(platform::FromUtf8(file.string()));
  ASSERT_TRUE(log);
  if (DefaultLog() != log) GTEST_SKIP() << "another log of this run is the default one";
  // The console takes the reports, as it does once it is on; standard error still sees them.
  std::vector<String> console;
  SetReportSink([&console](ReportKind, const String& text) { console.push_back(text); });
  testing::internal::CaptureStderr();
  AppError(u"Can't read 'a.png'");
  AppWarning(u"two\nlines");
  const std::string err = testing::internal::GetCapturedStderr();
  SetReportSink({});
  EXPECT_EQ(err, "ERROR: Can't read 'a.png'\nWARNING: two lines\n");
  EXPECT_EQ(console, (std::vector<String>{u"Can't read 'a.png'", u"two\nlines"}));
  const std::string logged = Read(file);
  EXPECT_NE(logged.find(" : ERROR: Can't read 'a.png'\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find(" : WARNING: two lines\n"), std::string::npos) << logged;
  log->Finish();
}

TEST(Reports, AFatalMessageIsOnStandardErrorBeforeTheBoxWaits) {
  std::string before;
  SetFatalErrorFunction([&before](const String&) { before = testing::internal::GetCapturedStderr(); });
  testing::internal::CaptureStderr();
  EXPECT_THROW(FatalError(u"Screen file 'x.AppScreen' needs an object! App terminated."), AppTerminated);
  SetFatalErrorFunction({});
  EXPECT_EQ(before, "FATAL: Screen file 'x.AppScreen' needs an object! App terminated.\n");
}

}  // namespace
