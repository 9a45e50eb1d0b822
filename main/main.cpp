// The game's entry point.
#include "game/shell/GameStartup.h"
#include "platform/FaultHandler.h"
#include "platform/System.h"

int main() {
  // Every relative path (the data folder, the marker files) resolves against the executable's folder.
  platform::InstallFaultHandler();
  platform::IgnoreBrokenPipes();
  platform::MakeExecutableFolderCurrent();
  AppInit();
  return 0;
}
