// The message box on a real X display: a hang-up that comes while it shows, or just before, closes
// it, whichever box it is (an error's or a warning's), and leaves the quit request for the program,
// which is not ended by the signal. Needs a display (the tests run under a virtual X server).
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/Input.h"
#include "platform/MessageBox.h"

using namespace platform;

namespace {

constexpr Uint32 kProgramsWindow = 4242;

// Raises the hang-up once the box's window is on screen: the X server asked for its picture.
int RaiseOnExpose(void*, SDL_Event* e) {
  static bool raised = false;
  if (!raised && e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_EXPOSED) {
    raised = true;
    std::raise(SIGHUP);
  }
  return 0;
}

TEST(MessageBoxShownDeathTest, AHangUpClosesAnyBoxAndLeavesTheQuitForTheProgram) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    const char16_t* title;
    bool isError;
    bool beforeItShows;
  };
  const Case cases[] = {
      {"an error's box, while it shows", u"Error", true, false},
      {"a warning's box, while it shows", u"Warning", false, false},
      {"a warning's box, just before it shows", u"Warning", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 4: the box did not show; 5: no quit request came after it; 6 and 7: the events the box
    // leaves for the program are not those that came for it.
    EXPECT_EXIT(
        {
          alarm(120);  // a box that waits on is ended by the alarm's signal, long after a loaded machine shows it
          SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
          if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::exit(3);
          StartTakingHangUps();
          if (c.beforeItShows)
            std::raise(SIGHUP);
          else
            SDL_AddEventWatch(RaiseOnExpose, nullptr);
          // A key of the program's window, which comes while the box shows.
          SDL_Event key{};
          key.type = SDL_KEYDOWN;
          key.key.windowID = kProgramsWindow;
          key.key.keysym.scancode = SDL_SCANCODE_A;
          SDL_PushEvent(&key);
          if (!RunMessageBox(c.title, u"Can't open fullscreen. Try different desktop resolution.", c.isError))
            std::exit(4);
          // The key waits for the program, and the quit is there once.
          SDL_Event left[16];
          if (SDL_PeepEvents(left, 16, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN) != 1 ||
              left[0].key.windowID != kProgramsWindow)
            std::exit(6);
          if (SDL_PeepEvents(left, 16, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) != 1) std::exit(7);
          // The program's next polls, as its frames make them, find the quit request.
          for (int i = 0; i < 3 && !CloseRequested(); ++i) PollSystem();
          std::exit(CloseRequested() ? 0 : 5);
        },
        testing::ExitedWithCode(0), "");
  }
}

}  // namespace
