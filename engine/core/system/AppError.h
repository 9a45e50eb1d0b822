#pragma once
// Error and warning reports with their fixed message forms. A report goes to the debug log, to a
// short list of the last ones that anyone may read, to standard error and the default log file
// (when one is open) as one line, and to the console once it takes reports (SetReportSink).
#include <deque>
#include <functional>

#include "platform/String.h"

enum class ReportKind { Error, Warning };

// One error or warning as the console shows it, without its colour prefix.
struct ReportLine {
  ReportKind kind;
  String text;
};

// The engine's debug sink; it drops the text.
void DebugLog(StringView text);
// One line of prefix and text (line breaks made spaces) to standard error and the default log.
void EchoReport(StringView prefix, StringView text);

void AppError(StringView text);
void AppWarning(StringView text);
// "Can't read '<file>' - File not found! <detail>"
void ErrorFileNotFound(StringView file, StringView detail);
// "Syntax error in text file '<LocalFolder>txt/TaggedTexts.txt', line <n>. <detail>"
void ErrorTaggedTextSyntax(int lineNumber, StringView detail);
// "File '<file>' not found! <detail>"
void WarningFileNotFound(StringView file, StringView detail);
// "Couldn't load game object '<name>'!"
void WarningObjectNotLoaded(StringView name);

// Where reports go besides the recent list, standard error and the log: the console's AddError
// and AddWarning. An empty function stops it.
using ReportSink = std::function<void(ReportKind kind, const String& text)>;
void SetReportSink(ReportSink sink);

// The last reports, oldest first; at most kRecentReportCount are kept.
inline constexpr size_t kRecentReportCount = 200;
const std::deque<ReportLine>& RecentReports();
void ClearRecentReports();

// Start-up: the platform layer's warnings (a damaged picture, a missing device) become AppWarning.
void RoutePlatformWarnings();
