/*
 * Echoes a message and then shows it, either through a replacement function or in a platform
 * message box. FatalError never returns to its caller: it throws after a replacement and exits the
 * process after the box, while ShowAppMessage returns in both cases.
 */
#include "engine/core/system/FatalError.h"

#include <cstdlib>

#include "engine/core/system/AppError.h"
#include "platform/Desktop.h"

namespace {

FatalErrorFunction& Replacement() {
  static FatalErrorFunction f;
  return f;
}

std::function<void(const String&)>& MessageReplacement() {
  static std::function<void(const String&)> f;
  return f;
}

constexpr char16_t kBoxTitle[] = u"Error";

}  // namespace

AppTerminated::AppTerminated(const String& text) : std::runtime_error(platform::ToUtf8(text)), Text(text) {}

void FatalError(StringView text) {
  const String message(text);
  // Said before the box waits for its OK, and where a box cannot show.
  EchoReport(u"FATAL: ", message);
  if (FatalErrorFunction& f = Replacement()) {
    f(message);
    // The function is declared noreturn, so a replacement that returns must still not let the
    // caller go on.
    throw AppTerminated(message);
  }
  platform::ShowMessageBox(kBoxTitle, message, true);
  // Runs static destructors and exit handlers, but does not unwind the callers' local objects.
  std::exit(1);
}

void SetFatalErrorFunction(FatalErrorFunction f) { Replacement() = std::move(f); }

void ShowAppMessage(StringView text) {
  EchoReport(u"WARNING: ", text);
  if (auto& f = MessageReplacement()) {
    f(String(text));
    return;
  }
  platform::ShowMessageBox(u"Warning", text, false);
}

void SetAppMessageFunction(std::function<void(const String&)> f) { MessageReplacement() = std::move(f); }
