/*
 * Writes time-stamped lines to log files and tracks which logs are open. Start opens the file and
 * lists the log, AddEntry appends to it, and Finish closes it and takes it off the list. The first
 * log CreateLog opens becomes the default, which LogLine uses when given none.
 */
#include "engine/core/datafiles/AppLog.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/System.h"

using platform::S;

namespace {

std::vector<Ref<TAppLog>>& Open() {
  static std::vector<Ref<TAppLog>> logs;
  return logs;
}

Ref<TAppLog>& Default() {
  static Ref<TAppLog> log;
  return log;
}

void WriteLine(std::FILE* f, StringView text) {
  const std::string line = platform::ToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), f);
  // Flushing each line hands it to the system at once, so it survives a crash of the program.
  std::fflush(f);
}

}  // namespace

QT_REGISTER_CLASS(TAppLog, Object) {
  c.Field("Url", &TAppLog::Url);
  c.Field("Stream", &TAppLog::Stream, "TStream");
  c.Method("Start", &TAppLog::Start);
  c.Method("AddEntry", [](TAppLog& self, const String& text) { self.AddEntry(text); });
  c.Method("Finish", &TAppLog::Finish);
}

TAppLog::~TAppLog() {
  if (Stream) std::fclose(Stream);
}

int TAppLog::Start() {
  // A second Start succeeds without opening the file or listing the log again.
  if (Stream) return 1;
  // Read and write, at the end; a missing file is made, readable by its owner only.
  const int fd = ::open(platform::ResolvePath(Url).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  Stream = ::fdopen(fd, "r+b");
  // A failed fdopen leaves the descriptor open, so it is closed here.
  if (!Stream) {
    ::close(fd);
    return 0;
  }
  // The file is opened without truncation at position zero; without this seek, new lines would
  // overwrite old ones.
  std::fseek(Stream, 0, SEEK_END);
  AddEntry(u"== LOG STARTED ==");
  Open().push_back(RefTo(this));
  return 1;
}

void TAppLog::AddEntry(StringView text) {
  if (!Stream) return;
  WriteLine(Stream, platform::CurrentDate() + u'-' + platform::CurrentTime() + S(" : ") + String(text));
}

void TAppLog::Finish() {
  if (!Stream) return;
  AddEntry(u"== LOG FINISHED ==");
  std::fclose(Stream);
  // A null stream turns later AddEntry and Finish calls into no-ops.
  Stream = nullptr;
  auto& logs = Open();
  auto it = std::find_if(logs.begin(), logs.end(), [this](const Ref<TAppLog>& l) { return l.Get() == this; });
  if (it != logs.end()) {
    Ref<TAppLog> keep = *it;  // this object lives on until the call returns
    logs.erase(it);
  }
}

Ref<TAppLog> CreateLog(StringView path) {
  Ref<TAppLog> log = New<TAppLog>();
  log->Url = String(path);
  if (!log->Start()) return nullptr;
  if (!Default()) Default() = log;
  return log;
}

void LogLine(StringView text, const Ref<TAppLog>& log) {
  if (log) {
    log->AddEntry(text);
  } else if (Default()) {
    Default()->AddEntry(text);
  }
}

void FinishAllLogs() {
  // A copy is needed because Finish erases from the open list.
  std::vector<Ref<TAppLog>> logs = Open();
  for (const auto& log : logs) log->Finish();
}

const std::vector<Ref<TAppLog>>& OpenLogs() { return Open(); }

Ref<TAppLog> DefaultLog() { return Default(); }
