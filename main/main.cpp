// The game's entry point.
#include "platform/FaultHandler.h"
#include "platform/System.h"

int main() {
  // Every relative path (the data folder, the marker files) resolves against the executable's folder.
  platform::InstallFaultHandler();
  platform::MakeExecutableFolderCurrent();
  return 0;
}
