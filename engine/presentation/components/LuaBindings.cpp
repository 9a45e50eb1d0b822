#include "engine/presentation/components/LuaBindings.h"

#include <lua.hpp>

#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/objects/AppObj.h"
#include "platform/Rtti.h"

using platform::FieldKind;
using platform::FromUtf8;
using platform::ToUtf8;
using platform::Value;
using platform::ValueKind;

namespace luabridge {

namespace {

constexpr const char* kHandleMeta = "qt.ObjectHandle";

lua_State*& State() {
  static lua_State* state = nullptr;
  return state;
}

lua_State* L() {
  InitLua();
  return State();
}

// The userdata behind every engine object a script sees: one counted reference.
struct Handle {
  Object* obj;
};

// A game object's life ends with Free, which drops its standard data; the memory may live on
// through a handle, but the object is no longer one a script may use.
bool IsFreed(const Object* obj) {
  const auto* appObj = dynamic_cast<const TAppObj*>(obj);
  return appObj && !appObj->Dim;
}

std::string Describe(const Object* obj) {
  std::string text = ToUtf8(obj->GetClass()->Name());
  if (const auto* appObj = dynamic_cast<const TAppObj*>(obj))
    if (!appObj->Name.empty()) text = "'" + ToUtf8(appObj->Name) + "' (" + text + ")";
  return text;
}

// Puts the Lua error "chunk:line: text" on the stack when there is a text; the caller raises it
// once its C++ objects are gone, since lua_error jumps over them.
bool PushError(lua_State* L, const std::string& text) {
  if (text.empty()) return false;
  luaL_where(L, 1);
  lua_pushlstring(L, text.data(), text.size());
  lua_concat(L, 2);
  return true;
}

void PushString(lua_State* L, StringView text) {
  const std::string utf8 = ToUtf8(text);
  lua_pushlstring(L, utf8.data(), utf8.size());
}

void PushObject(lua_State* L, const Ref<Object>& obj) {
  if (!obj) {
    lua_pushnil(L);
    return;
  }
  auto* h = static_cast<Handle*>(lua_newuserdata(L, sizeof(Handle)));
  h->obj = obj.Get();
  h->obj->Retain();
  luaL_getmetatable(L, kHandleMeta);
  lua_setmetatable(L, -2);
}

void PushValue(lua_State* L, const Value& v) {
  switch (v.Kind()) {
    case ValueKind::None: lua_pushnil(L); break;
    case ValueKind::Int: lua_pushnumber(L, v.AsInt()); break;
    case ValueKind::Float: lua_pushnumber(L, v.AsFloat()); break;
    case ValueKind::String: PushString(L, v.AsString()); break;
    case ValueKind::Object: PushObject(L, v.AsObject()); break;
  }
}

Handle* ToHandle(lua_State* L, int index) {
  return static_cast<Handle*>(luaL_checkudata(L, index, kHandleMeta));
}

Handle* TestHandle(lua_State* L, int index) {
  if (!lua_isuserdata(L, index) || !lua_getmetatable(L, index)) return nullptr;
  luaL_getmetatable(L, kHandleMeta);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same ? static_cast<Handle*>(lua_touserdata(L, index)) : nullptr;
}

// A Lua value as an engine value; false for one that has no engine form (a table, a function).
bool ToValue(lua_State* L, int index, Value& out) {
  switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE: out = Value(); return true;
    case LUA_TBOOLEAN: out = Value(lua_toboolean(L, index) ? 1 : 0); return true;
    case LUA_TNUMBER: {
      const lua_Number n = lua_tonumber(L, index);
      // Whole numbers stay integers, so that an Int field or argument gets them exactly.
      if (n == std::floor(n) && std::fabs(n) <= std::numeric_limits<int32_t>::max())
        out = Value(static_cast<int>(n));
      else
        out = Value(static_cast<double>(n));
      return true;
    }
    case LUA_TSTRING: {
      size_t len = 0;
      const char* s = lua_tolstring(L, index, &len);
      out = Value(FromUtf8(std::string_view(s, len)));
      return true;
    }
    case LUA_TUSERDATA:
      if (Handle* h = TestHandle(L, index)) {
        out = Value(Ref<Object>(h->obj));
        return true;
      }
      return false;
    default: return false;
  }
}

// The live object of a handle; empty text, or the error to raise.
Object* LiveObject(Handle* h, std::string& error) {
  if (IsFreed(h->obj)) {
    error = "object " + Describe(h->obj) + " was freed; a script may not use it any more";
    return nullptr;
  }
  return h->obj;
}

int CallMethod(lua_State* L) {
  const auto* method = static_cast<const MethodInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  bool failed = false;
  int results = 0;
  {
    std::string error;
    Handle* h = TestHandle(L, 1);
    Object* self = h ? LiveObject(h, error) : nullptr;
    if (!h) error = "method '" + ToUtf8(method->Name()) + "' needs its object: call it with ':'";
    if (self) {
      std::vector<Value> args;
      for (int i = 2, n = lua_gettop(L); i <= n && error.empty(); ++i) {
        Value v;
        if (!ToValue(L, i, v))
          error = "argument " + std::to_string(i - 1) + " of method '" + ToUtf8(method->Name()) +
                  "' is a " + luaL_typename(L, i) + ", which the engine cannot take";
        args.push_back(std::move(v));
      }
      if (error.empty()) {
        try {
          const Value result = method->Invoke(self, args);
          if (!result.IsNone()) {
            PushValue(L, result);
            results = 1;
          }
        } catch (const std::exception& e) {
          error = "method '" + ToUtf8(method->Name()) + "' failed: " + e.what();
        } catch (...) {
          error = "method '" + ToUtf8(method->Name()) + "' failed";
        }
      }
    }
    failed = PushError(L, error);
  }
  if (failed) return lua_error(L);
  return results;
}

int Index(lua_State* L) {
  bool failed = false;
  int results = 1;
  {
    std::string error;
    Handle* h = ToHandle(L, 1);
    Object* self = LiveObject(h, error);
    const char* key = lua_tostring(L, 2);
    if (self && key) {
      const ClassInfo* cls = self->GetClass();
      const String name = FromUtf8(key);
      if (const FieldInfo* field = cls->FindField(name); field && field->Kind() != FieldKind::Other) {
        try {
          if (field->IsArray()) {
            // Arrays come as a table of their elements, 1-based; writing to it changes nothing.
            const int n = field->Length(self);
            lua_createtable(L, n, 0);
            for (int i = 0; i < n; ++i) {
              PushValue(L, field->GetAt(self, i));
              lua_rawseti(L, -2, i + 1);
            }
          } else {
            PushValue(L, field->Get(self));
          }
        } catch (const std::exception& e) {
          error = std::string("field '") + key + "' cannot be read: " + e.what();
        }
      } else if (const MethodInfo* method = cls->FindMethod(name)) {
        lua_pushlightuserdata(L, const_cast<MethodInfo*>(method));
        lua_pushcclosure(L, CallMethod, 1);
      } else {
        lua_pushnil(L);
      }
    } else if (self) {
      lua_pushnil(L);
    }
    failed = PushError(L, error);
  }
  if (failed) return lua_error(L);
  return results;
}

int NewIndex(lua_State* L) {
  bool failed = false;
  {
    std::string error;
    Handle* h = ToHandle(L, 1);
    Object* self = LiveObject(h, error);
    const char* key = lua_tostring(L, 2);
    if (self) {
      const FieldInfo* field = key ? self->GetClass()->FindField(FromUtf8(key)) : nullptr;
      Value v;
      if (!field || field->Kind() == FieldKind::Other || field->IsArray()) {
        error = std::string("object ") + Describe(self) + " has no field '" + (key ? key : "?") +
                "' a script can write";
      } else if (!ToValue(L, 3, v)) {
        error = std::string("field '") + key + "' cannot hold a " + luaL_typename(L, 3);
      } else {
        try {
          if (!field->Set(self, v))
            error = std::string("field '") + key + "' of " + Describe(self) + " cannot hold a " +
                    luaL_typename(L, 3);
        } catch (const std::exception& e) {
          error = std::string("field '") + key + "' cannot be written: " + e.what();
        }
      }
    }
    failed = PushError(L, error);
  }
  if (failed) return lua_error(L);
  return 0;
}

int Gc(lua_State* L) {
  auto* h = static_cast<Handle*>(lua_touserdata(L, 1));
  if (h && h->obj) {
    h->obj->Release();
    h->obj = nullptr;
  }
  return 0;
}

int Eq(lua_State* L) {
  Handle* a = TestHandle(L, 1);
  Handle* b = TestHandle(L, 2);
  lua_pushboolean(L, a && b && a->obj == b->obj);
  return 1;
}

int ToStringMeta(lua_State* L) {
  Handle* h = ToHandle(L, 1);
  const std::string text = Describe(h->obj) + (IsFreed(h->obj) ? " (freed)" : "");
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// Takes the error message off the top of the stack into error; always false.
bool PopError(lua_State* L, String& error) {
  const char* msg = lua_tostring(L, -1);
  error = FromUtf8(msg ? msg : "unknown Lua error");
  lua_pop(L, 1);
  return false;
}

// Protected call of the function on top of the stack; the error text, when there is one.
bool ProtectedCall(lua_State* L, String& error) {
  if (lua_pcall(L, 0, 1, 0) != 0) return PopError(L, error);
  lua_pop(L, 1);
  return true;
}

bool Load(lua_State* L, StringView text, StringView chunkName, String& error) {
  const std::string utf8 = ToUtf8(text);
  const std::string chunk = "@" + ToUtf8(chunkName);
  if (luaL_loadbuffer(L, utf8.data(), utf8.size(), chunk.c_str()) != 0) return PopError(L, error);
  return true;
}

}  // namespace

void InitLua() {
  if (State()) return;
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_newmetatable(L, kHandleMeta);
  const luaL_Reg meta[] = {{"__index", Index},   {"__newindex", NewIndex},    {"__gc", Gc},
                           {"__eq", Eq},         {"__tostring", ToStringMeta}, {nullptr, nullptr}};
  luaL_register(L, nullptr, meta);
  lua_pushliteral(L, "engine object");
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);
  State() = L;
}

bool CompileScript(StringView text, StringView chunkName, ScriptHandle& out, String& error) {
  lua_State* L = luabridge::L();
  out = ScriptHandle();
  if (!Load(L, text, chunkName, error)) return false;
  // The class table is the chunk's environment: what the script defines lands in it, and what it
  // does not define (the standard library, the exposed objects) comes from the globals.
  lua_newtable(L);
  lua_newtable(L);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_setfenv(L, -3);
  lua_insert(L, -2);  // class table below the chunk
  if (!ProtectedCall(L, error)) {
    lua_pop(L, 1);
    return false;
  }
  lua_newtable(L);  // the instance: its own slots, the class's functions behind them
  lua_newtable(L);
  lua_pushvalue(L, -3);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  out.instanceRef = luaL_ref(L, LUA_REGISTRYINDEX);
  out.classRef = luaL_ref(L, LUA_REGISTRYINDEX);
  return true;
}

void ReleaseScript(ScriptHandle& handle) {
  if (lua_State* L = State()) {
    if (handle.instanceRef) luaL_unref(L, LUA_REGISTRYINDEX, handle.instanceRef);
    if (handle.classRef) luaL_unref(L, LUA_REGISTRYINDEX, handle.classRef);
  }
  handle = ScriptHandle();
}

bool CallScriptFunction(const ScriptHandle& handle, StringView name, String& error, bool* existed) {
  if (existed) *existed = false;
  if (!handle.IsSet()) return false;
  lua_State* L = luabridge::L();
  const std::string key = ToUtf8(name);
  // The instance's own slot, else the class's; never a global of the same name.
  lua_rawgeti(L, LUA_REGISTRYINDEX, handle.instanceRef);
  lua_pushlstring(L, key.data(), key.size());
  lua_rawget(L, -2);
  lua_remove(L, -2);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, handle.classRef);
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, -2);
    lua_remove(L, -2);
  }
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  if (existed) *existed = true;
  return ProtectedCall(L, error);
}

void SetGlobalObject(StringView name, const Ref<Object>& object) {
  lua_State* L = luabridge::L();
  PushObject(L, object);
  const std::string key = ToUtf8(name);
  lua_setfield(L, LUA_GLOBALSINDEX, key.c_str());
}

bool RunLuaText(StringView text, StringView chunkName, String& error) {
  lua_State* L = luabridge::L();
  if (!Load(L, text, chunkName, error)) return false;
  return ProtectedCall(L, error);
}

}  // namespace luabridge
