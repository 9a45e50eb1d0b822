#pragma once
// Message boxes of the engine, and the end of a program that cannot run on: a configuration or
// asset error shows its message in a box and ends the process without saving. Tests replace both,
// to read the messages.
#include <functional>
#include <stdexcept>

#include "platform/String.h"

// Thrown by FatalError when a replaced fatal-error function returns, since nothing may run on past
// a fatal error; only tests see it.
class AppTerminated : public std::runtime_error {
public:
  explicit AppTerminated(const String& text);
  String Text;
};

// Shows the text in an error box and ends the process with exit code 1.
[[noreturn]] void FatalError(StringView text);

// Replaces the box and the end; an empty function restores them.
using FatalErrorFunction = std::function<void(const String& text)>;
void SetFatalErrorFunction(FatalErrorFunction f);

// A message box the program runs on after (the player is told something went wrong).
void ShowAppMessage(StringView text);
// Replaces the box; an empty function restores it.
void SetAppMessageFunction(std::function<void(const String& text)> f);
