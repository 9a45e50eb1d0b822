/*
 * Gives each fault kind its fixed text and throws a Fault that carries the kind along with that
 * text, so a catcher can test the kind and a message can show the words.
 */
#include "platform/Fault.h"

namespace platform {

const char* FaultName(FaultKind kind) {
  switch (kind) {
    case FaultKind::NullObject: return "Attempt to access field or method of Null object";
    case FaultKind::ArrayIndex: return "Attempt to index array element beyond array length";
    case FaultKind::ReadPastEnd: return "Attempt to read beyond end of data";
    case FaultKind::Stream: return "Stream failure";
    case FaultKind::Other: break;
  }
  return "Unhandled exception";
}

void ThrowNullObject() { throw Fault(FaultKind::NullObject, FaultName(FaultKind::NullObject)); }
void ThrowArrayIndex() { throw Fault(FaultKind::ArrayIndex, FaultName(FaultKind::ArrayIndex)); }
void ThrowReadPastEnd() { throw Fault(FaultKind::ReadPastEnd, FaultName(FaultKind::ReadPastEnd)); }
void ThrowStream(const std::string& what) {
  // The kind's name comes first, so "disk full" reads "Stream failure: disk full".
  throw Fault(FaultKind::Stream, std::string(FaultName(FaultKind::Stream)) + ": " + what);
}

}  // namespace platform
