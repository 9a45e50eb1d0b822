#include "platform/FaultHandler.h"

#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

#include "platform/Fault.h"
#include "platform/MessageBox.h"

namespace platform {
namespace {

constexpr const char* kTitle = "Windows exception";
constexpr int kSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGBUS, SIGABRT};

// A stack overflow leaves no stack for the handler; it runs on this one instead.
alignas(16) char gAltStack[256 * 1024];
volatile sig_atomic_t gInFault = 0;
pthread_t gMainThread{};  // the one that installed the handlers

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "Segmentation fault (SIGSEGV)";
    case SIGFPE: return "Floating point exception (SIGFPE)";
    case SIGILL: return "Illegal instruction (SIGILL)";
    case SIGBUS: return "Bus error (SIGBUS)";
    case SIGABRT: return "Aborted (SIGABRT)";
    default: return "Fatal signal";
  }
}

void WriteError(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

bool DisplayUsable() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// The interrupted code may hold any lock (the allocator's among them), so the handler only writes
// its fixed text and ends: no allocation, no fork, no message box.
extern "C" void OnFatalSignal(int sig) {
  // A fault inside the handler ends at once.
  if (gInFault) ::_exit(1);
  gInFault = 1;
  WriteError(kTitle);
  WriteError(": ");
  WriteError(SignalName(sig));
  WriteError("\n");
  ::_exit(1);
}

[[noreturn]] void OnTerminate() {
  gInFault = 1;
  const std::string text = DescribeException(std::current_exception());
  std::fprintf(stderr, "%s: %s\n", kTitle, text.c_str());
  std::fflush(stderr);
  // Our own box opens windows through SDL, which only the main thread may do while the game runs.
  // Another thread's fault keeps SDL's box, which shows itself from a process of its own (and
  // takes no keys without a window manager).
  if (pthread_equal(pthread_self(), gMainThread))
    RunMessageBox(FromUtf8(kTitle), FromUtf8(text), true);
  else if (DisplayUsable())
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, text.c_str(), nullptr);
  ::_exit(1);
}

}  // namespace

std::string DescribeException(std::exception_ptr e) {
  const std::string unknown = FaultName(FaultKind::Other);
  if (!e) return unknown;
  try {
    std::rethrow_exception(e);
  } catch (const Fault& f) {
    const std::string name = FaultName(f.Kind());
    const std::string what = f.what();
    if (what.empty() || what == name) return name;
    return what.compare(0, name.size(), name) == 0 ? what : name + ": " + what;
  } catch (const std::exception& x) {
    const char* what = x.what();
    return what && *what ? what : unknown;
  } catch (...) {
  }
  return unknown;
}

void InstallFaultHandler() {
  gMainThread = pthread_self();
  std::set_terminate(OnTerminate);
  stack_t stack{};
  stack.ss_sp = gAltStack;
  stack.ss_size = sizeof gAltStack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction sa{};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
  for (int sig : kSignals) ::sigaction(sig, &sa, nullptr);
}

}  // namespace platform
