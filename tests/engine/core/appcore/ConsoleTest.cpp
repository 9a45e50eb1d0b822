// The console: words and colours of its lines, wrapping, every command's texts, the log export,
// its key and input line, and what it draws; driven without a display through the recording
// drawing layer and scripted input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Recording.h"
#include "engine/core/appcore/Console.h"
#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/GlobalAccess.h"
#include "engine/core/system/Graphics.h"
#include "platform/DrawRecorder.h"
#include "platform/Font.h"
#include "platform/Input.h"
#include "support/TempDir.h"

using namespace platform;
using appcoretest::Tap;

namespace {

// Console, GlobalAccessManager, OpenedGraphics and MainLoop keep their state in statics, so the
// fixture sets them up before each test and puts them back afterwards. A test starts with a
// console that is disabled and hidden but has its commands.
class ConsoleTest : public ::testing::Test {
protected:
  void SetUp() override {
    Console::ResetState();
    CreateConsoleCommands();
    Console::Init();
    GlobalAccessManager::Variables().clear();
    GlobalAccessManager::Functions().clear();
    // The log takes nothing until a display counts as opened, so the tests pretend one is. The
    // large width keeps ordinary messages from wrapping.
    OpenedGraphics::isOpened = 1;
    OpenedGraphics::AppWidth = 1920;
    OpenedGraphics::AppHeight = 1080;
    MainLoop::FPSCounterOn = 0;
    // Drops key hits left by an earlier test, which the first Update would otherwise take as its
    // own.
    FlushKeys();
  }
  void TearDown() override {
    SetReportSink(nullptr);
    isConsoleOn = 0;
    Console::ResetState();
    // The registered entries point to local variables of the test body, which are gone by now, so
    // they must not survive into the next test.
    GlobalAccessManager::Variables().clear();
    GlobalAccessManager::Functions().clear();
    OpenedGraphics::isOpened = 0;
    OpenedGraphics::AppWidth = OpenedGraphics::AppHeight = 0;
    MainLoop::FPSCounterOn = 0;
  }
  // Oldest line first, with a space after each word, the last included; that is why the expected
  // texts end in " \n".
  std::string Log() { return ToUtf8(Console::GetLogFile()); }
};

// The newest line's words as "text:code:r,g,b".
std::vector<std::string> NewestWords() {
  std::vector<std::string> out;
  // Index 0 is the newest line. With no lines the result is empty, so a comparison fails instead
  // of reading past the end.
  if (Console::Lines().empty()) return out;
  for (const Ref<TConsoleWord>& w : Console::Lines()[0]->Words)
    out.push_back(ToUtf8(w->txt) + ":" + std::to_string(w->WordType) + ":" + std::to_string(w->Rgb->r) + "," +
                  std::to_string(w->Rgb->g) + "," + std::to_string(w->Rgb->b));
  return out;
}

void TypeText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the field holds; the event was zeroed, so the text stays
  // terminated, and longer text is cut.
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  HandleEvent(e);
}

}  // namespace

TEST_F(ConsoleTest, WordsTakeTheirColourCodesAndCarryThemUntilAQuoteEnds) {
  struct Case {
    const char16_t* text;
    std::vector<std::string> words;
  };
  // A backslash and digit set the colour for that word and those after it, and are removed from
  // the text. A quoted phrase takes code 1, and after its closing quote the colour is 0, not the
  // earlier one: "next" follows blue but is black. An unknown letter after the backslash is
  // swallowed without changing the colour, a lone backslash stays a word, and a code alone makes
  // an empty word. In "ERROR::2" the first colon belongs to the word.
  const Case cases[] = {
      {u"\\2ERROR: \\1Missing file a.png",
       {"ERROR::2:150,0,0", "Missing:1:100,50,0", "file:1:100,50,0", "a.png:1:100,50,0"}},
      {u"\\7x y", {"x:7:255,255,255", "y:7:255,255,255"}},
      {u"plain  words", {"plain:0:0,0,0", "words:0:0,0,0"}},
      {u"say \"quoted phrase\" after",
       {"say:0:0,0,0", "\"quoted:1:100,50,0", "phrase\":1:100,50,0", "after:0:0,0,0"}},
      {u"\\3blue \"q\" next \\4green", {"blue:3:0,0,255", "\"q\":1:100,50,0", "next:0:0,0,0", "green:4:0,150,0"}},
      {u"\\5warn \\xab c", {"warn:5:255,150,0", "ab:5:255,150,0", "c:5:255,150,0"}},
      {u"\\ \\2", {"\\:0:0,0,0", ":2:150,0,0"}},
  };
  for (const Case& c : cases) {
    Console::Lines().clear();
    Console::AddText(c.text);
    EXPECT_EQ(NewestWords(), c.words) << ToUtf8(c.text);
  }
  Console::Lines().clear();
  Console::AddText(u"   ");
  Console::AddText(u"");
  EXPECT_TRUE(Console::Lines().empty());
  // Widths are the built-in font's.
  Console::AddText(u"\\2abc");
  // The width is measured without the colour code, or wrapping would count characters that are not
  // drawn.
  EXPECT_EQ(Console::Lines()[0]->Words[0]->Width, Font::BuiltIn()->TextWidth(u"abc"));
}

TEST_F(ConsoleTest, ExecuteRunsEveryCommandWhileTheConsoleIsDisabled) {
  int maxProfiles = 5;
  int hi = 0;
  RegisterVarInt(&maxProfiles, u"MaxProfiles");
  RegisterFunc([&hi] { ++hi; }, u"Say_Hi");
  struct Case {
    const char16_t* line;
    std::string log;
  };
  // The rows share state and depend on their order: ShowGlobalVars prints 8 because an earlier row
  // set it. A line is echoed as typed before its output, while names match in any case and are
  // reported in capitals. "cls" and an accepted "FPS 1" leave the log empty, echo included.
  const Case cases[] = {
      {u"", ""},
      {u"   ", ""},
      {u"cls", ""},
      {u"FPS", "FPS \nERROR: Function 'FPS' needs 1  parameters instead of 0 ! \n"},
      {u"fps 1 2", "fps 1 2 \nERROR: Function 'FPS' needs 1  parameters instead of 2 ! \n"},
      {u"FPS 1", ""},
      {u"SetGlobalVar maxprofiles 8", "SetGlobalVar maxprofiles 8 \nMAXPROFILES = 8 \n"},
      {u"setglobalvar a", "setglobalvar a \nERROR: Missing parameters! Requires: 'GlobalVarName' and 'Value' \n"},
      {u"SetGlobalVar a b c",
       "SetGlobalVar a b c \nERROR: Too many function parameters! Requires: 'GlobalVarName' and 'Value' \n"},
      {u"SetGlobalVar nope 1", "SetGlobalVar nope 1 \nERROR: Unknown variable 'nope'! \n"},
      {u"ShowGlobalVars", "ShowGlobalVars \nMAXPROFILES = 8 \n"},
      {u"say_hi now", "say_hi now \nExecuting Registered Function 'SAY_HI' \n"},
      {u"Hello there", "Hello there \nERROR: Unknown command \"Hello\" ! \n"},
  };
  for (const Case& c : cases) {
    Console::Lines().clear();
    Console::AddText(u"old line");
    Console::Lines().erase(Console::Lines().begin());  // an empty log that was used before
    Console::Execute(c.line);
    EXPECT_EQ(Log(), c.log) << ToUtf8(c.line);
  }
  // The registered address is written through, so the console changes the local variable itself.
  EXPECT_EQ(maxProfiles, 8);
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(MainLoop::FPSCounterOn, 1);
  // The typed line goes in first and is cleared with the rest.
  Console::Execute(u"one");
  Console::Execute(u"CLS");
  EXPECT_TRUE(Console::Lines().empty());
}

TEST_F(ConsoleTest, LinesWrapAtTheScreenWidthAndTheNewestLastLineComesFirst) {
  const int w4 = Font::BuiltIn()->TextWidth(u"aaaa");
  // Two words of four letters fit exactly: 4 + 12 + 4 letters is the room left of 8 units.
  OpenedGraphics::AppWidth = 2 * w4 + 12 + 8;
  Console::AddText(u"aaaa bbbb cccc dddd e");
  // The pieces of a wrapped text are stored like separate texts, newest first: index 0 holds the
  // end of the text and index 2 its beginning.
  ASSERT_EQ(Console::Lines().size(), 3u);
  EXPECT_EQ(ToUtf8(Console::Lines()[0]->GetText()), "e ");
  EXPECT_EQ(ToUtf8(Console::Lines()[2]->GetText()), "aaaa bbbb ");
  EXPECT_EQ(Console::Lines()[2]->Width, 2 * w4 + 12);
  EXPECT_EQ(Console::GetWidth(), 2 * w4 + 16);
  // One unit less and each word is a line.
  Console::Lines().clear();
  OpenedGraphics::AppWidth -= 1;
  Console::AddText(u"aaaa bbbb");
  EXPECT_EQ(Console::Lines().size(), 2u);
  // A word wider than the panel stays on a line of its own.
  Console::Lines().clear();
  Console::AddText(u"a " + String(40, u'w') + u" b");
  ASSERT_EQ(Console::Lines().size(), 3u);
  // The wide word fits neither after "a" nor before "b", so the three words take three lines and
  // the wide one is kept whole.
  EXPECT_EQ(Console::Lines()[1]->Words.size(), 1u);
  EXPECT_EQ(ToUtf8(Console::GetLogFile()), "a \n" + std::string(40, 'w') + " \nb \n");
}

TEST_F(ConsoleTest, NothingReachesTheLogBeforeADisplayWasOpened) {
  // Must be set before InitConsole, which takes the console's enabled state from it.
  isConsoleOn = 1;
  InitConsole();
  OpenedGraphics::isOpened = 0;
  AppError(u"Missing FoldersList.txt");
  Console::AddText(u"early");
  Console::Execute(u"cls x");
  EXPECT_TRUE(Console::Lines().empty());
  OpenedGraphics::isOpened = 1;
  AppError(u"Missing a.png");
  AppWarning(u"Slow");
  // Reports made before the display was opened are not kept for later; only the two made
  // afterwards appear.
  EXPECT_EQ(Log(), "ERROR: Missing a.png \nWARNING: Slow \n");
  EXPECT_EQ(NewestWords()[0], "WARNING::5:255,150,0");
}

TEST_F(ConsoleTest, ADisabledConsoleStillFillsItsLogAndReportsStayOnStandardError) {
  // The switch decides only whether the console is enabled. Log, standard error and update hook
  // are the same for both values, and the second InitConsole does not make reports appear twice.
  for (int on : {0, 1}) {
    Console::Lines().clear();
    isConsoleOn = on;
    InitConsole();
    testing::internal::CaptureStderr();
    AppError(u"Missing a.png");
    AppWarning(u"Slow");
    // Standard error gets the plain message, without the space that the log adds after its last
    // word.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Missing a.png\nWARNING: Slow\n") << on;
    EXPECT_EQ(Log(), "ERROR: Missing a.png \nWARNING: Slow \n") << on;
    EXPECT_EQ(Console::isEnabled, on);
    EXPECT_EQ(Console::WordSpacing, 12);
    EXPECT_TRUE(static_cast<bool>(MainLoop::Hooks().ConsoleUpdate));
  }
}

TEST_F(ConsoleTest, ExtractLogSavesTheLogOldestFirstOrSaysWhereItCouldNot) {
  testsupport::TempDir dir;
  Console::AddText(u"first");
  Console::AddText(u"\\3second line");
  const std::string good = dir.File("log.txt");
  Console::Execute(u"ExtractLog " + FromUtf8(good));
  // The command is echoed before the file is written, so the saved log ends with the ExtractLog
  // line itself. Colour codes are not saved.
  EXPECT_EQ(dir.Read("log.txt"), "first \nsecond line \nExtractLog " + good + " \n");

  const std::string bad = dir.File("log.txt/inside.txt");  // below a file: cannot be written
  Console::Execute(u"extractlog " + FromUtf8(bad));
  EXPECT_EQ(ToUtf8(Console::Lines()[0]->GetText()),
            "ERROR: Couldn't save log file at location: '" + bad + "' ");
  // The path is the last word and is shown in colour 3, unlike an ordinary quoted phrase, which
  // would have 1.
  EXPECT_EQ(Console::Lines()[0]->Words.back()->WordType, 3);
}

TEST_F(ConsoleTest, TheKeyOpensTheConsoleAndTypedLinesRunOnEnter) {
  // Disabled: the key does nothing.
  Tap(SDL_SCANCODE_GRAVE);
  Console::Update();
  EXPECT_EQ(Console::isShown, 0);

  Console::isEnabled = 1;
  Tap(SDL_SCANCODE_GRAVE);
  // Pressing the key also produces its character as text input. That character must not end up in
  // the input line, which the later comparison with "clsx" shows.
  TypeText("`");
  Console::Update();
  EXPECT_EQ(Console::isShown, 1);
  TypeText("clsx");
  // Gives the four typed letters four updates to reach the input line.
  for (int i = 0; i < 4; ++i) Console::Update();
  EXPECT_EQ(ToUtf8(Console::EnterText), "clsx");
  // Turns "clsx" into "cls", so Enter runs a real command. Had the x stayed, the log would hold an
  // unknown command error instead of being empty.
  Tap(SDL_SCANCODE_BACKSPACE);
  Console::Update();
  Console::AddText(u"to clear");
  Tap(SDL_SCANCODE_RETURN);
  Console::Update();
  EXPECT_EQ(Console::EnterText, u"");
  EXPECT_TRUE(Console::Lines().empty());

  Tap(SDL_SCANCODE_GRAVE);
  Console::Update();
  EXPECT_EQ(Console::isShown, 0);
  TypeText("x");
  Console::Update();
  EXPECT_EQ(Console::EnterText, u"");  // hidden: nothing typed reaches the line
}

TEST_F(ConsoleTest, DrawsThePanelTheLogNewestFirstTheInputTailAndTheCursor) {
  OpenedGraphics::AppWidth = 400;
  OpenedGraphics::AppHeight = 100;
  Console::AddText(u"older");
  Console::AddText(u"\\2newer");
  // Far wider than the panel, so only the end of the line can be shown.
  Console::EnterText = String(80, u'k') + u"end";
  DrawRecorder rec;
  Console::Draw();
  EXPECT_TRUE(rec.Calls().empty());  // not enabled
  Console::isEnabled = 1;
  Console::isShown = 1;
  // An unusual colour, so that the check at the end can tell whether Draw put it back.
  SetColor(1, 2, 3);
  Console::Draw();
  const std::vector<DrawCall>& calls = rec.Calls();
  ASSERT_GE(calls.size(), 9u);
  EXPECT_EQ(calls[0].op, DrawOp::Rect);
  // The panel covers the full width and half the height: 50 of 100.
  EXPECT_EQ(calls[0].args, (std::vector<float>{0, 0, 400, 50}));
  EXPECT_EQ(calls[0].state.red, 155);
  EXPECT_FLOAT_EQ(calls[0].state.alpha, 0.8f);
  EXPECT_EQ(calls[5].args, (std::vector<float>{0, 34, 400, 1}));  // the input separator
  EXPECT_EQ(calls[5].state.red, 255);
  EXPECT_EQ(ToUtf8(calls[6].text), "newer");
  // The newest line stands lowest, just above the separator at 34, and the older one 12 units
  // higher at 8.
  EXPECT_EQ(calls[6].args, (std::vector<float>{2, 20}));
  EXPECT_EQ(calls[6].state.red, 150);
  EXPECT_EQ(ToUtf8(calls[7].text), "older");
  EXPECT_EQ(calls[7].args, (std::vector<float>{2, 8}));
  const DrawCall& input = calls[8];
  ASSERT_EQ(input.op, DrawOp::Text);
  EXPECT_EQ(input.state.blue, 255);
  EXPECT_FLOAT_EQ(input.state.alpha, 1.0f);
  const std::string tail = ToUtf8(input.text);
  EXPECT_LE(Font::BuiltIn()->TextWidth(input.text), 400 - 32);
  // Together with the check before it, this shows that the drawn tail is the longest that fits: it
  // stays within 368 units, and one more "k" would go over.
  EXPECT_GT(Font::BuiltIn()->TextWidth(u"k" + input.text), 400 - 32);
  EXPECT_EQ(tail.substr(tail.size() - 3), "end");
  // The cursor stands right behind the visible tail, not behind the whole line, with the 2 units
  // of left margin that the log lines have too.
  EXPECT_EQ(Console::CursorX, Font::BuiltIn()->TextWidth(input.text) + 2);
  // The state the frame had is put back.
  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(b, 3);
}
