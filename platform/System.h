#pragma once
// The operating system as the program sees it: the date and time as text, its own executable and
// working folder, and the per-user data folder whose folders no other user may open.
#include <ctime>

#include "platform/String.h"

namespace platform {

// Local date and time as "15 Dec 2026" and "06:20:31", with English month names whatever the
// process locale, so log lines read the same on every machine.
String CurrentDate();
String CurrentTime();
String FormatDate(const std::tm& t);
String FormatTime(const std::tm& t);

// The running executable, from /proc/self/exe; empty when it cannot be read.
String ExecutablePath();
// Its file name without folder.
String ExecutableName();
// Its folder, without a trailing "/".
String ExecutableFolder();
// Start-up: the executable's folder becomes the working folder, so relative paths (the data
// folder, the marker files) resolve beside it. False when it could not be changed.
bool MakeExecutableFolderCurrent();
// Start-up: a write to a pipe whose reader has gone (standard error piped into a program that has
// ended, a `tee` in a terminal that was closed, say) fails as a write, instead of ending the
// program. The programs the desktop layer starts get every signal's default back.
void IgnoreBrokenPipes();

// Root of the per-user data folders, without a trailing "/": $XDG_DATA_HOME when it is set and
// absolute, else $HOME/.local/share (the account's home folder when HOME is unusable); empty
// when there is none.
String UserDataRoot();
// Replaces the rule with a fixed folder (tests); an empty path restores the rule.
void SetUserDataRoot(StringView path);

// Creates every missing folder of the path with mode 0700 and makes the last one private when it
// belongs to this user. True only when the path then is a folder that no other user may open.
bool MakePrivateFolder(StringView path);

}  // namespace platform
