#pragma once
// The desktop around the program: message boxes, the web browser and the save-file dialog.
// Other programs are always started with an argument vector, never through a shell.
#include <functional>
#include <string>
#include <vector>

#include "platform/String.h"

namespace platform {

// The program's own modal message box (MessageBox.h) when a window can be opened on a screen;
// otherwise "title: text" on standard error. Main thread only.
void ShowMessageBox(StringView title, StringView text, bool isError = false);

// Opens an "http://" or "https://" URL (scheme in any case, no control characters) in the
// desktop's browser through xdg-open, without waiting for it. Anything else is refused. True when
// the opener was started.
bool OpenURL(StringView url);
// Starts a program from an argument vector (argv[0] looked up on PATH) without waiting for it;
// true when it started. OpenURL goes through it; tests replace it to see what would run.
using SpawnFunction = std::function<bool(const std::vector<std::string>& argv)>;
void SetSpawnFunction(SpawnFunction spawn);  // an empty function restores the real one

// Asks the player for a file to save to, through zenity or kdialog when one is on PATH and a
// display exists. The filter reads "Text Files:txt;AllFiles:*" (extensions separated by ",").
// An empty result means cancelled, also when no dialog program is installed.
String SaveFileDialog(StringView title, StringView filter, StringView defaultName);

}  // namespace platform
