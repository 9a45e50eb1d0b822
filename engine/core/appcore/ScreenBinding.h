#pragma once
// Binding a screen's code to the named objects of its screen file. A file that lacks one, or has
// it of another class (cut short, damaged, edited by hand), ends the program with a message that
// names the file, the object and the class the screen needs, rather than with a Null fault later.
#include "engine/core/appcore/AppScreen.h"

// Ends the program: screen's file has no object name of class needed (found is what it has under
// that name, or nullptr).
[[noreturn]] void FailScreenBinding(const TAppScreen& screen, StringView name, const platform::ClassInfo& needed,
                                    const TAppObj* found);

// The object of the screen's tree called name, which must be of class T.
template <class T>
Ref<T> BindScreenObject(TAppScreen& screen, StringView name) {
  const Ref<TAppObj> found = screen.FindObject(name);
  Ref<T> bound = Cast<T>(found);
  if (!bound) FailScreenBinding(screen, name, T::StaticClass(), found.Get());
  return bound;
}

// The same below one object of the screen (a group of buttons): the message names the object as
// "<within>/<name>".
template <class T>
Ref<T> BindScreenObject(TAppScreen& screen, TAppObj& within, StringView name) {
  const Ref<TAppObj> found = within.FindObject(name);
  Ref<T> bound = Cast<T>(found);
  if (!bound) FailScreenBinding(screen, within.Name + u"/" + String(name), T::StaticClass(), found.Get());
  return bound;
}
