#pragma once
// Error and warning reports with their fixed message forms. A report goes to the debug log, to a
// short list of the last ones that anyone may read, and to a sink (the console's log, which also
// keeps them on standard error); without a sink each goes to standard error as one line.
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

// Where reports go besides the recent list: the console's AddError and AddWarning. An empty
// function sends them to standard error again, one line each ("ERROR: " or "WARNING: " first).
using ReportSink = std::function<void(ReportKind kind, const String& text)>;
void SetReportSink(ReportSink sink);
// The one line a report gives on standard error; a sink that keeps them there calls it.
void WriteReportLine(ReportKind kind, StringView text);

// The last reports, oldest first; at most kRecentReportCount are kept.
inline constexpr size_t kRecentReportCount = 200;
const std::deque<ReportLine>& RecentReports();
void ClearRecentReports();

// Start-up: the platform layer's warnings (a damaged picture, a missing device) become AppWarning.
void RoutePlatformWarnings();
