#pragma once
// Append-only event logs in text files. The engine's own log lines are written only while
// AppLogOn is set, which this program never does.
#include <cstdio>
#include <vector>

#include "platform/Object.h"
#include "platform/Rtti.h"
#include "platform/String.h"

inline int AppLogOn = 0;

// One log file, open from Start to Finish.
class TAppLog : public Object {
  QT_CLASS(TAppLog);
  ~TAppLog() override;

  String Url;
  std::FILE* Stream = nullptr;  // Null until started

  // Opens (or creates) the file at its end and adds "== LOG STARTED =="; 0 when it can't open.
  virtual int Start();
  // Date, "-", time, " : ", the text and a line break, flushed at once.
  virtual void AddEntry(StringView text);
  // Adds "== LOG FINISHED ==" and closes. Safe to call twice.
  virtual void Finish();
};

// A started log, or Null; the first log created becomes the default log.
Ref<TAppLog> CreateLog(StringView path);
// AddEntry on the log, or on the default log without one; nothing when there is neither.
void LogLine(StringView text, const Ref<TAppLog>& log = nullptr);
void FinishAllLogs();
// The logs that are open, and the default log (Null until one is created).
const std::vector<Ref<TAppLog>>& OpenLogs();
Ref<TAppLog> DefaultLog();
