#include "game/shell/AppEnd.h"

#include "engine/core/appcore/MainLoop.h"
#include "game/title/Options.h"
#include "gamebase/profiles/ProfilesFile.h"

namespace {
bool g_done = false;
}

void OnAppEnd() {
  if (!g_done) {
    g_done = true;
    // The players first (only once they were loaded), then the options (only once the options
    // pop-up has read them, and never over a stored file that could not be read).
    SaveProfiles();
    if (OptionsPopUp()) OptionsPopUp()->SaveOptions();
  }
  EndProcess(0);
}

bool AppEndDone() { return g_done; }

void ResetAppEnd() { g_done = false; }
