// Test entry point: every test runs with HOME and XDG_DATA_HOME pointed at a private temporary
// folder, so no test can touch the real per-user folder. After the tests the audio, the display
// and SDL are ended, so the GL driver's and SDL's threads are gone before the leak checker looks
// at the process, whichever test left them running.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/Audio.h"
#include "platform/Display.h"
#include "support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC 12's sanitizer runtime guesses where a library's dynamic thread-local block lies from a
// header older glibc wrote before it; a block that happens to start at the guessed offset (the GL
// driver's, now and then) hands the leak checker a range of garbage, and its tracer dies on it at
// exit, after the tests have passed. Without the guess such blocks are not scanned for pointers:
// what only they point to may be reported, nothing is hidden.
constexpr const char* kSanitizerOptions = "intercept_tls_get_addr=0";
extern "C" const char* __asan_default_options() { return kSanitizerOptions; }
#endif

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path root = testsupport::TempDir::MakeNew("qt-test-home-" + std::to_string(getpid()) + "-");
  fs::create_directories(root / "share");
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
  // The games the end-to-end tests start run with the same; options set by hand come after it and
  // win.
  const char* asked = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", (std::string(kSanitizerOptions) + (asked && *asked ? ":" + std::string(asked) : "")).c_str(), 1);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  platform::CloseAudio();
  platform::ShutdownDisplay();
  SDL_Quit();
  std::error_code ec;
  fs::remove_all(root, ec);
  return result;
}
