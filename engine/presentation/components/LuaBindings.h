#pragma once
// The bridge between the shared Lua state and the engine's objects. Nothing Lua leaks out of it:
// compiled scripts are held as opaque handles, engine objects reach scripts as handles whose
// fields and methods resolve by name through the run-time type information.
//
// A handle holds a counted reference, so it never points into freed memory; an object whose
// life has ended (a game object after Free) answers every use with a Lua error naming it.
#include "platform/Object.h"
#include "platform/String.h"

namespace luabridge {

// A compiled script: its class table and an instance of it, as registry slots of the shared
// state. 0 means none.
struct ScriptHandle {
  int classRef = 0;
  int instanceRef = 0;
  bool IsSet() const { return classRef != 0 && instanceRef != 0; }
};

// Opens the shared state with the standard libraries; later calls do nothing.
void InitLua();

// Compiles the text under the chunk name (errors name it and the line) into a class table whose
// top-level definitions live in the table, runs the top level once, and makes an instance bound to
// no host object. False, with the error text, on a syntax or run-time error; nothing is kept then.
bool CompileScript(StringView text, StringView chunkName, ScriptHandle& out, String& error);
// Lets go of both slots; the handle becomes unset.
void ReleaseScript(ScriptHandle& handle);
// Calls the instance's function of that name with no arguments in protected mode, ignoring its
// result. True when the function existed and ran without error; a missing function is not an
// error. The error text, when there is one, goes to error.
bool CallScriptFunction(const ScriptHandle& handle, StringView name, String& error, bool* existed = nullptr);

// Exposes an object to every script under a global name; Null clears the global.
void SetGlobalObject(StringView name, const Ref<Object>& object);
// Runs a piece of Lua text in the shared state (tests and tools); false with the error text.
bool RunLuaText(StringView text, StringView chunkName, String& error);

}  // namespace luabridge
