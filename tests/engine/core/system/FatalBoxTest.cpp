// The engine's two boxes without a display, where they go to standard error: a fatal error says
// itself, shows its "Error" box and ends the program with code 1; a warning shows its "Warning"
// box and the program runs on. Replaced, each gives the text to its replacement, and the fatal
// error still lets nothing run on past it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/system/FatalError.h"

namespace {

TEST(FatalBoxDeathTest, WithoutADisplayEachBoxSaysItselfAndOnlyTheFatalOneEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    bool fatal;
    int code;              // the program's exit code: 7 when it ran on past the box
    const char* printed;   // standard error, whole
  };
  const Case cases[] = {
      {"a fatal error", true, 1,
       "FATAL: Improper AppWidth in 'Graphics.ini'! App terminated.\n"
       "Error: Improper AppWidth in 'Graphics.ini'! App terminated.\n"},
      {"a warning", false, 7,
       "WARNING: Improper AppWidth in 'Graphics.ini'! App terminated.\n"
       "Warning: Improper AppWidth in 'Graphics.ini'! App terminated.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          unsetenv("DISPLAY");
          unsetenv("WAYLAND_DISPLAY");
          SetFatalErrorFunction({});
          SetAppMessageFunction({});
          if (c.fatal)
            FatalError(u"Improper AppWidth in 'Graphics.ini'! App terminated.");
          else
            ShowAppMessage(u"Improper AppWidth in 'Graphics.ini'! App terminated.");
          std::exit(7);
        },
        testing::ExitedWithCode(c.code), std::string("^") + c.printed + "$");
  }
}

TEST(FatalBox, AReplacedBoxTakesTheTextAndAFatalErrorStillEndsWhatCalledIt) {
  std::vector<String> fatal, warned;
  SetFatalErrorFunction([&fatal](const String& text) { fatal.push_back(text); });
  SetAppMessageFunction([&warned](const String& text) { warned.push_back(text); });
  testing::internal::CaptureStderr();
  ShowAppMessage(u"Can't open fullscreen.");
  bool ranOn = false;
  try {
    FatalError(u"Screen file lacks an object! App terminated.");
    ranOn = true;
  } catch (const AppTerminated& end) {
    EXPECT_EQ(end.Text, u"Screen file lacks an object! App terminated.");
  }
  const std::string err = testing::internal::GetCapturedStderr();
  SetFatalErrorFunction({});
  SetAppMessageFunction({});
  EXPECT_FALSE(ranOn);
  EXPECT_EQ(fatal, std::vector<String>{u"Screen file lacks an object! App terminated."});
  EXPECT_EQ(warned, std::vector<String>{u"Can't open fullscreen."});
  // Said on standard error all the same, and no box there.
  EXPECT_EQ(err, "WARNING: Can't open fullscreen.\nFATAL: Screen file lacks an object! App terminated.\n");
}

}  // namespace
