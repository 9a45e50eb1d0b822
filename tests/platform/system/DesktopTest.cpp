/*
 * Checks how the platform layer reaches the desktop: a message box without a display, opening
 * URLs, and the save dialog. URL filtering is checked through a replaced spawn function, which
 * records the argument vector and starts nothing. The remaining tests of URLs and dialogs point
 * PATH at a temporary directory, either empty or holding shell scripts that pose as the desktop's
 * programs. Such a script leaves its arguments in a file, which the tests compare word for word
 * with what was expected.
 */
#include "platform/Desktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "ScopedEnv.h"
#include "platform/Clock.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

// Splits the NUL-separated argument dump a fake program wrote.
std::vector<std::string> ReadArgs(const testsupport::TempDir& dir, const std::string& name) {
  std::string all = dir.Read(name);
  std::vector<std::string> args;
  size_t start = 0;
  // Each argument ends with a NUL, so "a\0\0" gives "a" and an empty argument; text after the last
  // NUL is dropped.
  for (size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1)
    args.push_back(all.substr(start, end - start));
  return args;
}

// A fake program on PATH that records its arguments (without argv[0]), prints a line and ends
// with the given code.
void WriteFakeProgram(const testsupport::TempDir& dir, const std::string& name, const std::string& output,
                      int exitCode) {
  // The record is written under a temporary name and then renamed, so a test that waits for the
  // ".args" file never reads half of it. mv needs its full path because the tests' PATH holds only
  // the fake programs. Paths and output stand in single quotes and so must not contain one.
  std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                       dir.File(name + ".args.tmp") + "'\n/bin/mv '" + dir.File(name + ".args.tmp") + "' '" +
                       dir.File(name + ".args") + "'\n";
  if (!output.empty()) script += "printf '%s\\n' '" + output + "'\n";
  script += "exit " + std::to_string(exitCode) + "\n";
  std::string path = dir.Write("bin/" + name, script);
  ::chmod(path.c_str(), 0755);
}

}  // namespace

TEST(MessageBox, WithoutADisplayGoesToStandardError) {
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  testing::internal::CaptureStderr();
  ShowMessageBox(u"Fatal", u"Improper AppWidth and AppHeight in 'Graphics.ini'! App terminated.", true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Fatal: Improper AppWidth and AppHeight in 'Graphics.ini'! App terminated.\n");
}

TEST(OpenURL, AcceptsOnlyWebURLsAndPassesThemAsOneArgument) {
  std::vector<std::vector<std::string>> spawned;
  SetSpawnFunction([&](const std::vector<std::string>& argv) {
    spawned.push_back(argv);
    return true;
  });
  struct Case {
    String url;
    bool accepted;
  };
  // The last entry gives its length, 10, because a string built from the bare pointer would end at
  // the NUL after 8 characters and the case would lose its point.
  const Case cases[] = {
      {u"http://example.com/newsletter?a=1&b=2", true},
      {u"https://example.com", true},
      {u"HTTPS://Example.COM/x", true},
      {u"hTtP://x; rm -rf ~", true},  // one argument, never a shell
      {u"ftp://example.com", false},
      {u"file:///etc/passwd", false},
      {u"javascript:alert(1)", false},
      {u"mailto:a@b.c", false},
      {u"http:/example.com", false},
      {u"http://", false},
      {u"", false},
      {u" http://example.com", false},
      {u"--help", false},
      {u"http://example.com/\nsecond", false},
      {u"http://example.com/\t", false},
      {u"http://example.com/\x7f", false},
      {u"http://example.com/\u0085", false},
      {String(u"http://a\0b", 10), false},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so a refused URL is seen to spawn nothing, whatever the case before
    // it did.
    spawned.clear();
    EXPECT_EQ(OpenURL(c.url), c.accepted) << ToUtf8(c.url);
    if (c.accepted) {
      ASSERT_EQ(spawned.size(), 1u);
      EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", ToUtf8(c.url)}));
    } else {
      EXPECT_TRUE(spawned.empty()) << ToUtf8(c.url);
    }
  }
  // A URL that passes the filter still gives false when the spawn itself fails.
  SetSpawnFunction([](const std::vector<std::string>&) { return false; });
  EXPECT_FALSE(OpenURL(u"https://example.com"));
  // The replacement outlives this test unless it is removed, and the tests below need programs to
  // be really started.
  SetSpawnFunction(nullptr);
}

TEST(OpenURL, StartsTheOpenerFromPathWithoutAShell) {
  testsupport::TempDir dir;
  WriteFakeProgram(dir, "xdg-open", "", 0);
  {
    ScopedEnv path("PATH", (dir.Path() / "bin").string());
    // The space and the quote would split or break the URL if a shell read it.
    ASSERT_TRUE(OpenURL(u"https://example.com/a b'c"));
  }
  // The opener runs on its own; wait (boundedly) for its record.
  for (int i = 0; i < 500 && !std::filesystem::exists(dir.File("xdg-open.args")); ++i) Delay(10);
  EXPECT_EQ(ReadArgs(dir, "xdg-open.args"), (std::vector<std::string>{"https://example.com/a b'c"}));
}

TEST(OpenURL, ReportsFalseWhenNoOpenerIsInstalled) {
  testsupport::TempDir empty;
  ScopedEnv path("PATH", empty.Path().string());
  EXPECT_FALSE(OpenURL(u"https://example.com"));
}

TEST(SaveFileDialog, IsCancelledWithoutDisplayOrDialogProgram) {
  testsupport::TempDir dir;
  // This program would answer with a path, so the empty result below shows that it isn't asked
  // when there is no display.
  WriteFakeProgram(dir, "zenity", "/tmp/never.txt", 0);
  ScopedEnv path("PATH", (dir.Path() / "bin").string());
  {
    ScopedEnv display("DISPLAY", std::nullopt);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    EXPECT_EQ(SaveFileDialog(u"Pick location", u"Text Files:txt;AllFiles:*", u""), u"");
  }
  ScopedEnv display("DISPLAY", std::string(":99"));
  testsupport::TempDir empty;
  // Now a display is named but PATH leads to no dialog program, the other way to get an empty
  // result.
  ScopedEnv nothing("PATH", empty.Path().string());
  EXPECT_EQ(SaveFileDialog(u"Pick location", u"Text Files:txt;AllFiles:*", u""), u"");
}

TEST(SaveFileDialog, ReadsTheChoiceFromZenity) {
  testsupport::TempDir dir;
  WriteFakeProgram(dir, "zenity", "/home/ann/log \xc3\xa9.txt", 0);
  // Both programs are present, so the result also shows that zenity is preferred.
  WriteFakeProgram(dir, "kdialog", "/wrong.txt", 0);
  ScopedEnv path("PATH", (dir.Path() / "bin").string());
  ScopedEnv display("DISPLAY", std::string(":99"));
  EXPECT_EQ(SaveFileDialog(u"Pick location", u"Text Files:txt;AllFiles:*", u"log.txt"), u"/home/ann/log \u00e9.txt");
  // The filter text splits at ';' into entries and at ':' into name and extension: "txt" becomes
  // "*.txt", while "*" stays as it is.
  EXPECT_EQ(ReadArgs(dir, "zenity.args"),
            (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite", "--title=Pick location",
                                      "--filename=log.txt", "--file-filter=Text Files | *.txt",
                                      "--file-filter=AllFiles | *"}));
}

TEST(SaveFileDialog, ReadsTheChoiceFromKdialog) {
  testsupport::TempDir dir;
  WriteFakeProgram(dir, "kdialog", "/home/ann/pic.png", 0);
  ScopedEnv path("PATH", (dir.Path() / "bin").string());
  ScopedEnv display("DISPLAY", std::string(":99"));
  EXPECT_EQ(SaveFileDialog(u"Save", u"Images:png,jpg;AllFiles:*", u""), u"/home/ann/pic.png");
  // With no suggested name the start is ".". The extensions "png,jpg" become "*.png *.jpg", put
  // before the name, and a newline parts the filters.
  EXPECT_EQ(ReadArgs(dir, "kdialog.args"),
            (std::vector<std::string>{"--title", "Save", "--getsavefilename", ".", "*.png *.jpg|Images\n*|AllFiles"}));
}

TEST(SaveFileDialog, CancelInTheDialogGivesAnEmptyResult) {
  testsupport::TempDir dir;
  WriteFakeProgram(dir, "zenity", "", 1);
  ScopedEnv path("PATH", (dir.Path() / "bin").string());
  ScopedEnv display("DISPLAY", std::string(":99"));
  EXPECT_EQ(SaveFileDialog(u"Pick location", u"Text Files:txt;AllFiles:*", u""), u"");
}
