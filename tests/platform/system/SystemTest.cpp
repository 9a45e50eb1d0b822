/*
 * Checks the platform's date and time texts, the user data root, private folders, the executable's
 * paths and the handling of broken pipes. Much of this depends on state of the whole process:
 * environment variables, the locale, the data root override and the working folder. Tests that
 * change such state put it back before they end, so that later ones do not inherit it. The pipe
 * test does its work in a child process instead.
 */
#include "platform/System.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ScopedEnv.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

struct DateCase {
  int year, month, day, hour, minute, second;
  const char* date;
  const char* time;
};

// The first row must stay a December date: the locale test uses it to prove that the month is
// named differently there. The others cover padding with zeros, the last second of a day and a
// leap day.
const DateCase kDates[] = {
    {2026, 12, 15, 6, 20, 31, "15 Dec 2026", "06:20:31"},
    {2000, 1, 1, 0, 0, 0, "01 Jan 2000", "00:00:00"},
    {1999, 5, 31, 23, 59, 59, "31 May 1999", "23:59:59"},
    {2024, 2, 29, 12, 5, 9, "29 Feb 2024", "12:05:09"},
    {2031, 10, 7, 9, 45, 0, "07 Oct 2031", "09:45:00"},
};

// Converts to the offsets of std::tm, where years count from 1900 and months from 0: 15 Dec 2026
// becomes year 126 and month 11. The weekday and day of the year stay 0.
std::tm MakeTm(const DateCase& c) {
  std::tm t{};
  t.tm_year = c.year - 1900;
  t.tm_mon = c.month - 1;
  t.tm_mday = c.day;
  t.tm_hour = c.hour;
  t.tm_min = c.minute;
  t.tm_sec = c.second;
  return t;
}

void ExpectDateTable() {
  for (const auto& c : kDates) {
    std::tm t = MakeTm(c);
    EXPECT_EQ(ToUtf8(FormatDate(t)), c.date);
    EXPECT_EQ(ToUtf8(FormatTime(t)), c.time);
  }
}

// "9" stands for a digit, "A" for an upper-case and "a" for a lower-case letter.
bool HasShape(const std::string& text, const std::string& shape) {
  // Equal lengths keep the index into the shape within range below.
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i], s = shape[i];
    // Each branch yields true for a mismatch. The casts matter because the character functions are
    // undefined for negative values.
    if (s == '9' ? !std::isdigit(static_cast<unsigned char>(c))
        : s == 'A' ? !std::isupper(static_cast<unsigned char>(c))
        : s == 'a' ? !std::islower(static_cast<unsigned char>(c))
                   : c != s)
      return false;
  }
  return true;
}

// Keeps the permission bits without the file type. A failed stat gives 0, which differs from the
// modes expected below.
mode_t ModeOf(const std::filesystem::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST(DateTime, FormatsTheTableInTheCLocale) { ExpectDateTable(); }

TEST(DateTime, KeepsEnglishMonthsUnderAnotherLocale) {
  // An installed German locale, else one compiled from the system's locale sources into the
  // build's test folder (kept there, compiling takes seconds) or a temporary one.
  testsupport::TempDir tmp;
  const char* cache = std::getenv("QT_TEST_TMP");
  const std::filesystem::path dir = cache && *cache ? std::filesystem::path(cache) / "locale" : tmp.Path();
  std::optional<ScopedEnv> locpath;
  // LC_ALL outranks the other locale variables, and setlocale with an empty name reads it from the
  // environment.
  ScopedEnv lcAll("LC_ALL", std::string("de_DE.UTF-8"));
  if (!std::setlocale(LC_ALL, "") && std::filesystem::exists("/usr/share/i18n/locales/de_DE")) {
    const auto built = dir / "de_DE.UTF-8";
    if (!std::filesystem::exists(built)) {
      // Compiled under a name of its own and then renamed, so that the name checked above appears
      // only once the locale is complete.
      const auto part = dir / ("de_DE.UTF-8.tmp-" + std::to_string(getpid()));
      std::filesystem::create_directories(dir);
      std::string cmd = "localedef -i de_DE -f UTF-8 '" + part.string() + "' >/dev/null 2>&1";
      if (std::system(cmd.c_str()) == 0) std::filesystem::rename(part, built);
    }
    // Points the C library at the compiled locale; the setlocale call below then tries again.
    locpath.emplace("LOCPATH", dir.string());
  }
  if (!std::setlocale(LC_ALL, "")) GTEST_SKIP() << "no German locale available";
  char month[32] = {};
  std::tm december = MakeTm(kDates[0]);
  std::strftime(month, sizeof month, "%b", &december);
  EXPECT_STRNE(month, "Dec");  // the locale really names months otherwise
  ExpectDateTable();
  std::setlocale(LC_ALL, "C");
}

TEST(DateTime, CurrentDateAndTimeHaveTheirShapes) {
  // Only the shape is compared, since the clock moves on between calls.
  EXPECT_TRUE(HasShape(ToUtf8(CurrentDate()), "99 Aaa 9999")) << ToUtf8(CurrentDate());
  EXPECT_TRUE(HasShape(ToUtf8(CurrentTime()), "99:99:99")) << ToUtf8(CurrentTime());
}

TEST(UserDataRoot, FollowsTheXdgRule) {
  struct Case {
    std::optional<std::string> xdg, home;
    const char* expected;
  };
  // An absolute XDG_DATA_HOME wins and loses its trailing slash; a relative one is ignored in
  // favour of .local/share under HOME.
  const Case cases[] = {
      {"/data/xdg", "/home/ann", "/data/xdg"},
      {"/data/xdg/", "/home/ann", "/data/xdg"},
      {"relative/data", "/home/ann", "/home/ann/.local/share"},
      {"", "/home/ann", "/home/ann/.local/share"},
      {std::nullopt, "/home/ann/", "/home/ann/.local/share"},
  };
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(ToUtf8(UserDataRoot()), c.expected) << c.xdg.value_or("(unset)");
  }
}

TEST(UserDataRoot, OverrideWinsUntilCleared) {
  ScopedEnv xdg("XDG_DATA_HOME", std::string("/data/xdg"));
  // The override outranks XDG_DATA_HOME. It holds for the whole process, so the second call must
  // take it away again.
  SetUserDataRoot(u"/tmp/elsewhere/");
  EXPECT_EQ(ToUtf8(UserDataRoot()), "/tmp/elsewhere");
  SetUserDataRoot(u"");
  EXPECT_EQ(ToUtf8(UserDataRoot()), "/data/xdg");
}

TEST(PrivateFolder, MakesEveryMissingFolderOwnerOnly) {
  testsupport::TempDir tmp;
  ::chmod(tmp.Path().c_str(), 0755);
  auto leaf = tmp.Path() / "a" / "b" / "c";
  ASSERT_TRUE(MakePrivateFolder(FromUtf8(leaf.string())));
  EXPECT_EQ(ModeOf(tmp.Path() / "a"), 0700u);
  EXPECT_EQ(ModeOf(tmp.Path() / "a" / "b"), 0700u);
  EXPECT_EQ(ModeOf(leaf), 0700u);
  EXPECT_EQ(ModeOf(tmp.Path()), 0755u);  // folders that existed keep their mode
  // Repeating the call on a folder that exists succeeds, with a trailing slash too.
  EXPECT_TRUE(MakePrivateFolder(FromUtf8(leaf.string() + "/")));
}

TEST(PrivateFolder, ClosesAnExistingOpenFolder) {
  testsupport::TempDir tmp;
  auto open = tmp.Path() / "open";
  // The umask limits the mode given at creation, so the chmod afterwards is what really opens the
  // folder. Unlike an existing parent, the named folder itself is narrowed to 0700.
  std::filesystem::create_directory(open);
  ::chmod(open.c_str(), 0777);
  EXPECT_TRUE(MakePrivateFolder(FromUtf8(open.string())));
  EXPECT_EQ(ModeOf(open), 0700u);
}

TEST(PrivateFolder, ReportsFailureWhenAFileIsInTheWay) {
  testsupport::TempDir tmp;
  tmp.Write("file", "x");
  EXPECT_FALSE(MakePrivateFolder(FromUtf8(tmp.File("file"))));
  // Here the file stands where a parent folder is needed.
  EXPECT_FALSE(MakePrivateFolder(FromUtf8(tmp.File("file") + "/sub")));
  EXPECT_FALSE(MakePrivateFolder(u""));
}

TEST(Executable, NamesThisTestProgramAndBecomesTheWorkingFolder) {
  EXPECT_EQ(ToUtf8(ExecutableName()), "test_platform_system");
  EXPECT_EQ(ExecutableFolder() + u"/" + ExecutableName(), ExecutablePath());
  auto before = std::filesystem::current_path();
  testsupport::TempDir tmp;
  // Leaves for another folder first, so that the call has a change to make even if the test was
  // started beside its program.
  std::filesystem::current_path(tmp.Path());
  ASSERT_TRUE(MakeExecutableFolderCurrent());
  auto now = std::filesystem::current_path();
  std::filesystem::current_path(before);
  EXPECT_EQ(now.string(), ToUtf8(ExecutableFolder()));
}

// Standard error piped into a program that has ended: the write fails, the program lives on.
TEST(BrokenPipeDeathTest, AWriteToAPipeWithoutAReaderFailsAndEndsNothing) {
  // Runs the child by starting the test program afresh instead of continuing from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 0 only if the write fails with EPIPE, with 3 if there is no pipe and with
  // 4 otherwise. Death by SIGPIPE is no exit at all and so fails the test too.
  EXPECT_EXIT(
      {
        IgnoreBrokenPipes();
        int fds[2];
        if (::pipe(fds) != 0) std::exit(3);
        ::close(fds[0]);
        const bool failed = ::write(fds[1], "x", 1) < 0 && errno == EPIPE;
        std::exit(failed ? 0 : 4);
      },
      testing::ExitedWithCode(0), "");
}
