/*
 * Words the fatal message for a failed object lookup, telling a missing object from one of the
 * wrong class, and ends the program with it.
 */
#include "engine/core/appcore/ScreenBinding.h"

#include "engine/core/system/FatalError.h"

using platform::S;

void FailScreenBinding(const TAppScreen& screen, StringView name, const platform::ClassInfo& needed,
                       const TAppObj* found) {
  // A screen without a file path is identified by its name.
  const String file = screen.FileUrl.empty() ? screen.Name : screen.FileUrl;
  String text = S("Screen file '") + file + S("' needs an object '") + String(name) + S("' of class '") + needed.Name() +
                S("'");
  if (found)
    text += S(", but its '") + String(name) + S("' is a '") + found->GetClass()->Name() + S("'");
  else
    text += S(", but has none");
  FatalError(text + S("! App terminated."));
}
