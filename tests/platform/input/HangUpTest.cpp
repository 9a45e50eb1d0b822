// The hang-up as the program takes it: each one a single close request, a handler another part of
// the process set before left in place, a hang-up still waiting forgotten once no longer taken, and
// a read the hang-up comes in the middle of going on. Each in a process of its own: the hang-ups
// are real signals.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/Input.h"

using namespace platform;

namespace {

volatile sig_atomic_t gTheirs = 0;
extern "C" void TheirHandler(int) { gTheirs = 1; }
extern "C" void TheirInfoHandler(int, siginfo_t*, void*) { gTheirs = 1; }

TEST(HangUpRulesDeathTest, EachRuleOfTakingAHangUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    void (*run)();  // ends the process with 0 when the rule holds
  };
  const Case cases[] = {
      {"one hang-up is one close request",
       [] {
         StartTakingHangUps();
         std::raise(SIGHUP);
         const bool first = TakeHangUp();
         std::exit(first && !TakeHangUp() ? 0 : 3);
       }},
      {"taking them twice over is taking them once",
       [] {
         StartTakingHangUps();
         StartTakingHangUps();
         StopTakingHangUps();
         struct sigaction now{};
         sigaction(SIGHUP, nullptr, &now);
         std::exit(now.sa_handler == SIG_DFL ? 0 : 3);
       }},
      {"a handler set before is left in place",
       [] {
         std::signal(SIGHUP, TheirHandler);
         StartTakingHangUps();
         std::raise(SIGHUP);
         ClearCloseRequest();
         PollSystem();
         std::exit(gTheirs && !CloseRequested() ? 0 : 3);
       }},
      {"a handler taking the signal's details set before is left in place",
       [] {
         struct sigaction theirs{};
         theirs.sa_sigaction = TheirInfoHandler;
         theirs.sa_flags = SA_SIGINFO;
         sigemptyset(&theirs.sa_mask);
         sigaction(SIGHUP, &theirs, nullptr);
         StartTakingHangUps();
         std::raise(SIGHUP);
         std::exit(gTheirs && !TakeHangUp() ? 0 : 3);
       }},
      {"a hang-up waiting when they are no longer taken is forgotten",
       [] {
         StartTakingHangUps();
         std::raise(SIGHUP);
         StopTakingHangUps();
         std::exit(TakeHangUp() ? 3 : 0);
       }},
      {"a read the hang-up comes in the middle of goes on",
       [] {
         int fds[2];
         if (pipe(fds) != 0) std::exit(4);
         StartTakingHangUps();
         const pthread_t reader = pthread_self();
         std::thread writer([&] {
           // The reader waits in its read by then; a loaded machine that makes the signal come
           // first passes all the same.
           std::this_thread::sleep_for(std::chrono::milliseconds(200));
           pthread_kill(reader, SIGHUP);
           std::this_thread::sleep_for(std::chrono::milliseconds(100));
           if (write(fds[1], "x", 1) != 1) std::exit(5);
         });
         char c = 0;
         const ssize_t n = read(fds[0], &c, 1);
         const int error = errno;
         writer.join();
         std::exit(n == 1 && c == 'x' && TakeHangUp() ? 0 : error == EINTR ? 6 : 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(c.run(), testing::ExitedWithCode(0), "");
  }
}

}  // namespace
