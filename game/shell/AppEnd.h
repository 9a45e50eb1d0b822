#pragma once
// The end of the program: what the game saves before the process ends.

// The application-end function: saves the player's data, then ends the process with exit code 0.
// The window's close button and left Alt with F4 end here.
void OnAppEnd();
// Whether OnAppEnd has saved (a test's replaced process end returns; a second call saves nothing).
bool AppEndDone();
void ResetAppEnd();
