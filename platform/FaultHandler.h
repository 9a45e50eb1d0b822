#pragma once
// The last stop for faults nobody handled: an uncaught exception shows a message box titled
// "Windows exception" with the fault's name (the program's own box on the thread that installed
// the handlers, SDL's on any other), writes the same to standard error and ends the process with
// exit code 1. A fatal signal (SIGSEGV, SIGFPE, SIGILL, SIGBUS, SIGABRT) writes the
// title and the signal's name to standard error and ends with exit code 1 at once, on a stack of
// its own for the thread that installed the handlers.
#include <exception>
#include <string>

namespace platform {

// Installs the handlers; the game's main calls it at start-up. Nothing is installed before.
void InstallFaultHandler();

// The text shown for an exception nobody caught: a Fault's name (with its detail when it has
// one), else what() of a standard exception, else "Unhandled exception".
std::string DescribeException(std::exception_ptr e);

}  // namespace platform
