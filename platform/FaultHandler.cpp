#include "platform/FaultHandler.h"

#include <SDL.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Fault.h"

namespace platform {
namespace {

constexpr const char* kTitle = "Windows exception";
constexpr int kSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGBUS, SIGABRT};

// A stack overflow leaves no stack for the handler; it runs on this one instead.
alignas(16) char gAltStack[256 * 1024];
volatile sig_atomic_t gInFault = 0;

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

// After a fatal signal the heap may be locked or broken, so the box is shown by a forked child.
// The child first proves it can allocate and says so through a pipe; a child that stays silent
// is stuck and is killed, so a fault never turns into a hang.
void ShowBoxFromChild(const char* text) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  if (pid == 0) {
    ::close(fds[0]);
    void* probe = std::malloc(64);
    std::free(probe);
    char ready = 1;
    if (::write(fds[1], &ready, 1) != 1) ::_exit(1);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, text, nullptr);
    ::_exit(0);
  }
  ::close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  char ready = 0;
  bool alive = ::poll(&p, 1, 3000) == 1 && ::read(fds[0], &ready, 1) == 1;
  ::close(fds[0]);
  if (!alive) ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

extern "C" void OnFatalSignal(int sig) {
  // A fault inside the handler (or in the child showing the box) ends at once.
  if (gInFault) ::_exit(1);
  gInFault = 1;
  const char* name = SignalName(sig);
  WriteError(kTitle);
  WriteError(": ");
  WriteError(name);
  WriteError("\n");
  if (DisplayUsable()) ShowBoxFromChild(name);
  ::_exit(1);
}

[[noreturn]] void OnTerminate() {
  gInFault = 1;
  const std::string text = DescribeException(std::current_exception());
  std::fprintf(stderr, "%s: %s\n", kTitle, text.c_str());
  std::fflush(stderr);
  if (DisplayUsable()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, text.c_str(), nullptr);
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
