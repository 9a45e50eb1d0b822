#include "game/shell/AppEnd.h"

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Settings.h"
#include "game/profiles/ProfilesFile.h"

namespace {
bool g_done = false;
}

void OnAppEnd() {
  if (!g_done) {
    g_done = true;
    // The players first (only once they were loaded), then the options (only when the stored
    // file could be read, so an unreadable one is never replaced).
    SaveProfiles();
    if (Settings::IsSaveAllowed()) SaveBlockFile(Settings::CreateSave());
  }
  EndProcess(0);
}

bool AppEndDone() { return g_done; }

void ResetAppEnd() { g_done = false; }
