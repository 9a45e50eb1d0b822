// Lua script components: start and update calls, fields and methods of engine objects by name,
// the delta time and screen names, and the errors: a script that fails to load leaves the object
// running without it, one that fails while running runs again on the next call.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/GameObject.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/DeltaTime.h"
#include "engine/presentation/components/LuaScript.h"
#include "engine/presentation/components/ScriptComponents.h"
#include "support/TempDir.h"

namespace {

using platform::FromUtf8;
using platform::ToUtf8;

class LuaScriptTest : public ::testing::Test {
protected:
  void SetUp() override {
    TAppLuaScript::StaticClass();
    ClearRecentReports();
  }

  std::string Script(const std::string& name, const std::string& text) { return dir_.Write(name, text); }

  // The reports since the last call, one per line.
  static std::string Reports() {
    std::string all;
    for (const ReportLine& r : RecentReports()) all += ToUtf8(r.text) + "\n";
    ClearRecentReports();
    return all;
  }

  static Ref<TGameObject> Named(const char* name) {
    Ref<TGameObject> g = New<TGameObject>();
    g->Name = FromUtf8(name);
    return g;
  }

  testsupport::TempDir dir_;
};

struct ScriptCase {
  const char* title;
  const char* text;
  int updates;
  // What the owner looks like afterwards.
  const char* name;
  int colorRed;
  // A piece of the error report ("" for none) and whether the script stays compiled.
  const char* report;
  bool compiled;
};

class ScriptTable : public LuaScriptTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptTable, RunsAndReports) {
  const ScriptCase& c = GetParam();
  EngineDeltaTime()->TheDelta = 0.5f;
  RegisterLuaDeltaTime();
  Ref<TGameObject> other = Named("Other");
  ExposeToScripts(u"Other", other);
  Ref<TGameObject> obj = Named("Me");
  const std::string path = Script(std::string(c.title) + ".lua", c.text);
  Ref<TAppLuaScript> s = CreateLuaScript(*obj, FromUtf8(path));
  s->Start();
  for (int i = 0; i < c.updates; ++i) s->Update();

  EXPECT_EQ(ToUtf8(obj->Name), c.name);
  EXPECT_EQ(obj->ColorRed, c.colorRed);
  const std::string reports = Reports();
  if (*c.report)
    EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
  else
    EXPECT_EQ(reports, "");
  EXPECT_EQ(s->IsCompiled(), c.compiled);
  ASSERT_EQ(obj->Script.size(), 1u);
  obj->Free();
  other->Free();
}

const ScriptCase kScripts[] = {
    {"StartOnceUpdateEachFrame",
     "n = 0\nfunction OnStart() n = n + 100; GameObject.Name = 'started' .. n end\n"
     "function OnUpdate() n = n + 1; GameObject.ColorRed = n end\n",
     3, "started100", 103, "", true},
    {"DeltaTimeAndFloats",
     "function OnUpdate() GameObject.ColorRed = DeltaTime.TheDelta * 10 end\n", 1, "Me", 5, "", true},
    {"NamedObjectOfTheScreen",
     "function OnStart() Other.ColorRed = 7; GameObject.Name = Other.Name .. Other.ColorRed end\n", 0,
     "Other7", 255, "", true},
    {"CallsAMethodWithArguments",
     "function OnStart() GameObject:SetDrawLayer(4); GameObject.ColorRed = GameObject.DrawLayer end\n", 0, "Me",
     4, "", true},
    {"WithoutOnUpdate", "function OnStart() GameObject.ColorRed = 1 end\n", 5, "Me", 1, "", true},
    {"SyntaxError", "function OnStart()\n  GameObject.Name = \nend\n", 2, "Me", 255, "SyntaxError.lua:3:", false},
    {"RunTimeErrorLeavesTheScriptRunning",
     "n = 0\nfunction OnUpdate()\n  n = n + 1; GameObject.ColorRed = n\n  if n == 2 then local t = nil; t.x = 1 end\nend\n",
     5, "Me", 5, "RunTimeErrorLeavesTheScriptRunning.lua:4:", true},
    {"UnknownFieldWritten", "function OnStart()\n  GameObject.NoSuchField = 1\nend\n", 0, "Me", 255,
     "UnknownFieldWritten.lua:2: object 'Me' (TGameObject) has no field 'NoSuchField'", true},
    {"MethodWithoutColon", "function OnStart() GameObject.Disable() end\n", 0, "Me", 255, "call it with ':'",
     true},
};

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTable, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.title; });

// The frame goes on and so does the script: every failing call is a line on standard output, a
// fault that repeats is one console line, and a call that works again runs.
TEST_F(LuaScriptTest, ARunTimeErrorIsReportedAndTheScriptRunsAgainOnTheNextCall) {
  Ref<TGameObject> obj = Named("Me");
  Ref<TAppLuaScript> s = CreateLuaScript(
      *obj, FromUtf8(Script("Flaky.lua", "n = 0\nfunction OnUpdate()\n  n = n + 1; GameObject.ColorRed = n\n"
                                         "  if n >= 2 and n <= 4 then error('bad ' .. (n == 4 and 'four' or 'frame')) end\n"
                                         "end\n")));
  s->Start();
  testing::internal::CaptureStdout();
  for (int i = 0; i < 6; ++i) s->Update();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(obj->ColorRed, 6);
  EXPECT_TRUE(s->IsCompiled());
  size_t lines = 0;
  for (char c : out) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 3u) << out;
  size_t consoleLines = 0;
  for (const ReportLine& r : RecentReports()) consoleLines += r.kind == ReportKind::Error ? 1 : 0;
  EXPECT_EQ(consoleLines, 2u);  // "bad frame" twice in a row counts once, then "bad four"
  EXPECT_NE(Reports().find("Flaky.lua:4: bad four"), std::string::npos);
  obj->Free();
}

TEST_F(LuaScriptTest, AMissingFileIsReportedAndTheComponentStaysInert) {
  Ref<TGameObject> obj = Named("Me");
  Ref<TAppLuaScript> s = CreateLuaScript(*obj, FromUtf8(dir_.File("Missing.lua")));
  s->Start();
  s->Update();
  EXPECT_FALSE(s->IsCompiled());
  EXPECT_NE(Reports().find("Missing.lua"), std::string::npos);
  obj->Free();
}

TEST_F(LuaScriptTest, AnEmptyUrlNeverCompilesAndCopiesAreEmpty) {
  Ref<TGameObject> obj = Named("Me");
  Ref<TAppLuaScript> s = CreateLuaScript(*obj, u"");
  s->Start();
  EXPECT_FALSE(s->IsCompiled());
  EXPECT_EQ(Reports(), "");
  s->ScriptUrl = FromUtf8(Script("A.lua", "function OnStart() end"));
  s->Start();
  EXPECT_TRUE(s->IsCompiled());
  Ref<TAppLuaScript> copy = s->Copy();
  EXPECT_TRUE(copy->ScriptUrl.empty());
  EXPECT_EQ(copy->Obj, nullptr);
  EXPECT_FALSE(copy->IsCompiled());
  obj->Free();
}

// Kept handles hold the object's memory, so a script that reaches a freed object gets an error
// naming it instead of reading freed memory.
TEST_F(LuaScriptTest, AnObjectFreedWhileAScriptHoldsItGivesALuaError) {
  Ref<TGameObject> keeper = Named("Keeper");
  Ref<TGameObject> victim = Named("Victim");
  ExposeToScripts(u"Victim", victim);
  Ref<TAppLuaScript> s = CreateLuaScript(
      *keeper, FromUtf8(Script("Keep.lua", "function OnStart() kept = Victim end\n"
                                           "function OnUpdate()\n  GameObject.Name = kept.Name\nend\n")));
  s->Start();
  s->Update();
  EXPECT_EQ(ToUtf8(keeper->Name), "Victim");
  ExposeToScripts(u"Victim", nullptr);
  victim->Free();
  victim = nullptr;  // the script's handle is now the only holder
  s->Update();
  EXPECT_EQ(ToUtf8(keeper->Name), "Victim");
  EXPECT_NE(Reports().find("Keep.lua:3: object 'Victim' (TGameObject) was freed"), std::string::npos);
  EXPECT_TRUE(s->IsCompiled());
  keeper->Free();
}

// One file on two objects: two classes with their own globals, each seeing itself.
TEST_F(LuaScriptTest, TwoObjectsRunningOneFileHaveTheirOwnState) {
  const String path = FromUtf8(Script("Count.lua", "n = 0\nfunction OnUpdate() n = n + 1; GameObject.ColorRed = n end\n"));
  Ref<TGameObject> a = Named("A");
  Ref<TGameObject> b = Named("B");
  Ref<TAppLuaScript> sa = CreateLuaScript(*a, path);
  Ref<TAppLuaScript> sb = CreateLuaScript(*b, path);
  sa->Start();
  sb->Start();
  sa->Update();
  sa->Update();
  sb->Update();
  EXPECT_EQ(a->ColorRed, 2);
  EXPECT_EQ(b->ColorRed, 1);
  EXPECT_EQ(sa->ExecuteString(u"OnUpdate"), 0);  // without setting GameObject: B was the last one
  EXPECT_EQ(b->ColorRed, 3);
  a->Free();
  b->Free();
}

// The owner's start runs its scripts last, so OnStart finds the children started.
TEST_F(LuaScriptTest, OnStartRunsOnceTheOwnersChildrenHaveStarted) {
  InstallScriptComponents();
  Ref<TGameObject> parent = Named("Parent");
  Ref<TGameObject> child = Named("Child");
  parent->AddChild(child);
  ExposeToScripts(u"Child", child);
  CreateLuaScript(*parent, FromUtf8(Script("S.lua", "function OnStart() GameObject.ColorRed = Child.isStarted end")));
  parent->Start();
  EXPECT_EQ(parent->ColorRed, 1);
  ExposeToScripts(u"Child", nullptr);
  parent->Free();
}

TEST_F(LuaScriptTest, ClearThenInitReadsTheFileAgain) {
  Ref<TGameObject> obj = Named("Me");
  Ref<TAppLuaScript> s =
      CreateLuaScript(*obj, FromUtf8(Script("R.lua", "function OnUpdate() GameObject.ColorRed = 1 end")));
  Script("R.lua", "function OnUpdate() GameObject.ColorRed = 2 end");
  s->Update();
  EXPECT_EQ(obj->ColorRed, 1);
  s->Init();  // compiled already: stays as it was
  s->Update();
  EXPECT_EQ(obj->ColorRed, 1);
  s->Clear();
  s->Init();
  s->Update();
  EXPECT_EQ(obj->ColorRed, 2);
  obj->Free();
}

TEST_F(LuaScriptTest, SavesUrlAndLoadsItWhateverTheCase) {
  Ref<TAppLuaScript> s = New<TAppLuaScript>();
  s->ScriptUrl = u"[SCR]Mover.lua";
  Ref<TBlockFile> block = CreateBlock(u"LuaScript");
  s->Save(block);
  for (const char* text : {"URL = \"[SCR]A.lua\"\n", "url = \"[SCR]A.lua\"\n"}) {
    Ref<TAppLuaScript> loaded = New<TAppLuaScript>();
    loaded->Load(ParseBlockText(FromUtf8(text), u"LuaScript"));
    EXPECT_EQ(ToUtf8(loaded->ScriptUrl), "[SCR]A.lua") << text;
  }
  Ref<TAppLuaScript> back = New<TAppLuaScript>();
  back->Load(block);
  EXPECT_EQ(ToUtf8(back->ScriptUrl), "[SCR]Mover.lua");
}

}  // namespace
