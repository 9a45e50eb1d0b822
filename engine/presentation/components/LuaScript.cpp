/*
 * Ties a Lua file to a game object: the text is loaded and compiled through luabridge, then its
 * functions are called by name. Start compiles if needed and runs "OnStart"; Update runs
 * "OnUpdate". Both first point the global "GameObject" at the owner, since the components share
 * one Lua state. Load and compile errors go through ReportScriptError, run-time errors through
 * Call, which limits repeats on the console.
 */
#include "engine/presentation/components/LuaScript.h"

#include <cstdio>
#include <string>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/DeltaTime.h"
#include "platform/Files.h"

using platform::S;

QT_REGISTER_CLASS(TAppLuaScript, Object) {
  c.Field("ScriptUrl", &TAppLuaScript::ScriptUrl);
  c.Field("Obj", &TAppLuaScript::Obj, "TGameObject");
  c.Field("Class", &TAppLuaScript::Class, "LuaClass");
  c.Method("Init", &TAppLuaScript::Init);
  c.Method("Clear", &TAppLuaScript::Clear);
  c.Method("Reload", &TAppLuaScript::Reload);
  c.Method("Start", &TAppLuaScript::Start);
  c.Method("Update", &TAppLuaScript::Update);
  c.Method("ExecuteString", [](TAppLuaScript& s, const String& name) { return s.ExecuteString(name); });
}

namespace {

// Script errors go to standard output, where the bridge's reports belong, and to the console.
void ReportScriptError(const String& text) {
  const std::string line = platform::ToUtf8(text);
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
  AppError(text);
}

}  // namespace

TAppLuaScript::~TAppLuaScript() { luabridge::ReleaseScript(Class); }

void TAppLuaScript::Free() { Clear(); }

Ref<TAppLuaScript> TAppLuaScript::Copy() { return New<TAppLuaScript>(); }

void TAppLuaScript::Save(const Ref<TBlockFile>& block) { BlockSetString(block, u"url", ScriptUrl); }

void TAppLuaScript::Load(const Ref<TBlockFile>& block) { ScriptUrl = BlockGetString(block, u"Url"); }

void TAppLuaScript::Init() { Reload(); }

void TAppLuaScript::Clear() {
  luabridge::ReleaseScript(Class);
  lastError_.clear();
}

void TAppLuaScript::Reload() {
  // A compiled script is kept, so Start after CreateLuaScript does not run the top level twice. To
  // read a changed file, call Clear first. After a failed compile Class stays unset, and the next
  // Reload tries again.
  if (Class.IsSet() || ScriptUrl.empty()) return;
  // "[SCR]" names the folder of the screen the owner's tree hangs from.
  String screenFolder;
  if (Obj)
    if (auto* screen = dynamic_cast<TAppScreen*>(Obj->GetRoot())) screenFolder = screen->GetUrl();
  const String path = screenFolder.empty() ? ExpandPath(ScriptUrl) : ExpandPath(ScriptUrl, screenFolder);
  String text;
  if (!platform::LoadText(path, text)) {
    ReportScriptError(S("Lua script '") + ScriptUrl + S("' not found at '") + path + S("'!"));
    return;
  }
  String error;
  if (!luabridge::CompileScript(text, ScriptUrl, Class, error))
    ReportScriptError(S("Lua script error: ") + error);
}

void TAppLuaScript::Call(StringView function) {
  String error;
  // A function the script does not define gives false with an empty error, so "OnStart" and
  // "OnUpdate" are optional.
  if (luabridge::CallScriptFunction(Class, function, error) || error.empty()) return;
  // The script stays compiled and runs again on the next call. A fault that repeats every frame
  // is a line on standard output each time, but on the console only once.
  const String text = S("Lua script error in ") + String(function) + S(": ") + error;
  const std::string line = platform::ToUtf8(text);
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
  // Only the last text is remembered: errors A, A, B, A reach the console as A, B, A. Clear
  // forgets it.
  if (text != lastError_) AppError(text);
  lastError_ = text;
}

void TAppLuaScript::Start() {
  // The script's top level may run in here, before "GameObject" is set to this owner; "OnStart" is
  // the first place to rely on it.
  Init();
  if (!Class.IsSet() || !Obj) return;
  luabridge::SetGlobalObject(u"GameObject", RefTo(static_cast<Object*>(Obj)));
  Call(u"OnStart");
}

void TAppLuaScript::Update() {
  if (!Class.IsSet() || !Obj) return;
  luabridge::SetGlobalObject(u"GameObject", RefTo(static_cast<Object*>(Obj)));
  Call(u"OnUpdate");
}

int TAppLuaScript::ExecuteString(StringView name) {
  if (Class.IsSet() && Obj) Call(name);
  return 0;
}

Ref<TAppLuaScript> CreateLuaScript(TGameObject& obj, StringView url) {
  Ref<TAppLuaScript> script = New<TAppLuaScript>();
  // Obj comes before Init, because Reload asks the owner's root for the screen folder.
  script->Obj = &obj;
  script->ScriptUrl = String(url);
  script->Init();
  obj.AddLuaScript(script);
  return script;
}

void RegisterLuaDeltaTime() { luabridge::SetGlobalObject(u"DeltaTime", EngineDeltaTime()); }

void ExposeToScripts(StringView name, const Ref<Object>& object) {
  if (!name.empty()) luabridge::SetGlobalObject(name, object);
}
