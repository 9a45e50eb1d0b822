#include "platform/FaultHandler.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/Fault.h"

using namespace platform;

namespace {

// An exception leaving a noexcept function reaches std::terminate, as one that nobody catches.
void Uncaught(void (*thrower)()) noexcept { thrower(); }

void FaultNoDisplay(void (*thrower)()) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  InstallFaultHandler();
  Uncaught(thrower);
}

void SignalNoDisplay(int sig) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  InstallFaultHandler();
  std::raise(sig);
}

// A display that cannot be opened: the box fails in its child and the process still ends.
void SignalDeadDisplay(int sig) {
  setenv("DISPLAY", ":4242", 1);
  unsetenv("WAYLAND_DISPLAY");
  InstallFaultHandler();
  std::raise(sig);
}

// Stands in for the allocator's lock: glibc's fork takes the allocator's locks first, as this
// fork handler takes this one, so a fork while the faulting thread holds it never returns.
pthread_mutex_t gBusyAllocator = PTHREAD_MUTEX_INITIALIZER;

void SignalWhileAllocatorBusy() {
  setenv("DISPLAY", ":4242", 1);  // a display seems usable, so nothing but the lock stops a box
  unsetenv("WAYLAND_DISPLAY");
  InstallFaultHandler();
  pthread_atfork([] { pthread_mutex_lock(&gBusyAllocator); }, [] { pthread_mutex_unlock(&gBusyAllocator); },
                 [] { pthread_mutex_unlock(&gBusyAllocator); });
  // A handler that hangs is ended by the alarm, which is no exit with code 1.
  alarm(1);
  std::thread busy([] {
    pthread_mutex_lock(&gBusyAllocator);
    std::raise(SIGSEGV);
  });
  busy.join();
}

// Shown on the main thread's display, the box is the program's own, an SDL window of this
// process: once it shows, that is said and SIGTERM sent, which answers the box as SDL's quit
// request. The alarm ends a box of any other kind, with every process it started (SDL's box is
// one that would keep the death test waiting).
extern "C" void EndTheGroup(int) { kill(0, SIGKILL); }

int OnBoxShown(void*, SDL_Event* e) {
  if (e->type != SDL_WINDOWEVENT || e->window.event != SDL_WINDOWEVENT_EXPOSED) return 1;
  SDL_Window* window = SDL_GetWindowFromID(e->window.windowID);
  if (window && std::strcmp(SDL_GetWindowTitle(window), "Windows exception") == 0) {
    std::fputs("the box shows\n", stderr);
    std::raise(SIGTERM);
  }
  return 1;
}

void FaultWithADisplay() {
  setpgid(0, 0);
  std::signal(SIGALRM, EndTheGroup);
  alarm(10);
  InstallFaultHandler();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::_Exit(3);
  SDL_AddEventWatch(OnBoxShown, nullptr);
  Uncaught([] { throw std::logic_error("bad state"); });
}

}  // namespace

TEST(FaultHandler, DescribesFaultsAndOtherExceptions) {
  auto describe = [](auto&& e) { return DescribeException(std::make_exception_ptr(e)); };
  EXPECT_EQ(describe(Fault(FaultKind::NullObject, FaultName(FaultKind::NullObject))),
            "Attempt to access field or method of Null object");
  EXPECT_EQ(describe(Fault(FaultKind::Stream, "Stream failure: zip entry truncated")),
            "Stream failure: zip entry truncated");
  EXPECT_EQ(describe(Fault(FaultKind::ArrayIndex, "index 7 of 3")),
            "Attempt to index array element beyond array length: index 7 of 3");
  EXPECT_EQ(describe(std::runtime_error("disk on fire")), "disk on fire");
  EXPECT_EQ(describe(42), "Unhandled exception");
  EXPECT_EQ(DescribeException(nullptr), "Unhandled exception");
}

TEST(FaultHandlerDeathTest, UncaughtFaultShowsItsNameAndExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FaultNoDisplay([] { ThrowNullObject(); }), testing::ExitedWithCode(1),
              "Windows exception: Attempt to access field or method of Null object");
  EXPECT_EXIT(FaultNoDisplay([] { throw std::logic_error("bad state"); }), testing::ExitedWithCode(1),
              "Windows exception: bad state");
}

TEST(FaultHandlerDeathTest, UncaughtFaultOnTheMainThreadShowsTheProgramsOwnBox) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FaultWithADisplay(), testing::ExitedWithCode(1), "Windows exception: bad state\nthe box shows\n");
}

TEST(FaultHandlerDeathTest, FatalSignalShowsItsNameAndExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SignalNoDisplay(SIGSEGV), testing::ExitedWithCode(1), "Windows exception: Segmentation fault");
  EXPECT_EXIT(SignalNoDisplay(SIGFPE), testing::ExitedWithCode(1), "Windows exception: Floating point exception");
  EXPECT_EXIT(SignalNoDisplay(SIGABRT), testing::ExitedWithCode(1), "Windows exception: Aborted");
  EXPECT_EXIT(SignalDeadDisplay(SIGBUS), testing::ExitedWithCode(1), "Windows exception: Bus error");
}

TEST(FaultHandlerDeathTest, FatalSignalWhileTheAllocatorIsBusyEndsWithinASecond) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SignalWhileAllocatorBusy(), testing::ExitedWithCode(1), "Windows exception: Segmentation fault");
}
