/*
 * Composes the fixed message texts and sends each report along one path: a wrapper builds the
 * sentence, AppError or AppWarning gives it a kind, and Report stores it, echoes it and passes it
 * to the sink. The recent list and the sink share one function-local object made on first use, so
 * a report raised while other globals are still being initialised finds them ready.
 */
#include "engine/core/system/AppError.h"

#include <cstdio>
#include <string>

#include "engine/core/datafiles/AppLog.h"
#include "engine/core/datafiles/Folders.h"
#include "platform/Log.h"

using platform::S;

namespace {

struct Reports {
  std::deque<ReportLine> recent;
  ReportSink sink;
};

Reports& State() {
  static Reports reports;
  return reports;
}

void Report(ReportKind kind, StringView text) {
  Reports& r = State();
  // The text is copied because the list outlives the caller's view.
  r.recent.push_back({kind, String(text)});
  while (r.recent.size() > kRecentReportCount) r.recent.pop_front();
  EchoReport(kind == ReportKind::Error ? u"ERROR: " : u"WARNING: ", text);
  // Comes last, so the report is already stored and echoed if the sink throws. A sink that reports
  // in turn enters Report again from inside itself.
  if (r.sink) r.sink(kind, String(text));
}

}  // namespace

void DebugLog(StringView) {}

void EchoReport(StringView prefix, StringView text) {
  // Standard error and the log see every report at once, whether or not the console takes it:
  // a game started from a terminal, a script or without a display still says what went wrong.
  std::string line = platform::ToUtf8(prefix) + platform::ToUtf8(text);
  // Keeps one report on one line; "a\r\nb" becomes a and b with two spaces between.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  const std::string out = line + '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
  LogLine(platform::FromUtf8(line));
}

void AppError(StringView text) {
  DebugLog(S("ERROR: ") + String(text));
  Report(ReportKind::Error, text);
}

void AppWarning(StringView text) {
  DebugLog(S("WARNING: ") + String(text));
  Report(ReportKind::Warning, text);
}

void ErrorFileNotFound(StringView file, StringView detail) {
  AppError(S("Can't read '") + String(file) + S("' - File not found! ") + String(detail));
}

void ErrorTaggedTextSyntax(int lineNumber, StringView detail) {
  AppError(S("Syntax error in text file '") + LocalFolder + S("txt/TaggedTexts.txt', line ") +
           platform::IntToString(lineNumber) + S(". ") + String(detail));
}

void WarningFileNotFound(StringView file, StringView detail) {
  AppWarning(S("File '") + String(file) + S("' not found! ") + String(detail));
}

void WarningObjectNotLoaded(StringView name) {
  AppWarning(S("Couldn't load game object '") + String(name) + S("'!"));
}

void SetReportSink(ReportSink sink) { State().sink = std::move(sink); }

const std::deque<ReportLine>& RecentReports() { return State().recent; }

void ClearRecentReports() { State().recent.clear(); }

void RoutePlatformWarnings() {
  // The platform layer hands over UTF-8, while reports are kept as String.
  platform::SetWarnSink([](const std::string& utf8) { AppWarning(platform::FromUtf8(utf8)); });
}
