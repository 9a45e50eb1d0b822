#include "game/shell/AppEnd.h"

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Settings.h"

namespace {
bool g_done = false;
}

void OnAppEnd() {
  if (!g_done) {
    g_done = true;
    // The options, with every value the engine keeps; the profiles come first once they exist.
    if (Settings::IsSaveAllowed()) SaveBlockFile(Settings::CreateSave());
  }
  EndProcess(0);
}

bool AppEndDone() { return g_done; }

void ResetAppEnd() { g_done = false; }
