/*
 * Checks how named variables, functions and globals are registered, looked up and set, both
 * directly and from INI text. Variables are bound to the address of a caller's int or float; INI
 * sections and the global variables files then write through that address. Names of variables
 * ignore case, while registered globals are matched exactly. The registries are shared by the
 * whole program, so the fixture empties them around each test, and a test has to register its
 * names before it applies or loads any settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/IniFile.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/GlobalAccess.h"
#include "platform/Fault.h"
#include "platform/Files.h"
#include "support/TempDir.h"

using platform::FromUtf8;
using platform::ToUtf8;

namespace {

// An empty registry, and the application data folder in a temporary folder.
class Registry : public testing::Test {
protected:
  // Only the folder names are pointed into the temporary folder here. "App" itself is not created,
  // so tests that load the global variables file make it first.
  void SetUp() override {
    Empty();
    savedAppData_ = AppDataFolder;
    savedBase_ = BaseDir;
    AppDataFolder = FromUtf8(dir.File("App/"));
    BaseDir = FromUtf8(dir.File(""));
    ClearRecentReports();
  }
  // The entries hold addresses of locals in the test body, which are gone by now, so they must be
  // dropped before another test applies settings.
  void TearDown() override {
    Empty();
    AppDataFolder = savedAppData_;
    BaseDir = savedBase_;
  }
  static void Empty() {
    GlobalAccessManager::Variables().clear();
    GlobalAccessManager::Functions().clear();
    GlobalAccessManager::VariablesFiles().clear();
    RegisteredObjects().clear();
    RegisteredInts().clear();
    RegisteredFloats().clear();
  }
  // Runs INI text through the parser and applies its sections in order, without touching a file.
  static void Apply(const std::string& ini) {
    for (const Ref<TIniBlock>& block : ParseIniText(FromUtf8(ini))) ApplyIniBlock(block);
  }
  static std::vector<std::string> Reports() {
    std::vector<std::string> out;
    for (const ReportLine& r : RecentReports()) out.push_back(ToUtf8(r.text));
    return out;
  }

  testsupport::TempDir dir;

private:
  String savedAppData_, savedBase_;
};

}  // namespace

// The section name plays no part in the lookup: keys under "[Game]" and "[More]" reach the same
// registry. "$10" is read as hexadecimal, giving 16, and the unregistered "Nobody" is passed over.
TEST_F(Registry, IniSectionsSetVariablesByNameWithoutRegardToCase) {
  int maxProfiles = 6, nameLength = 10, flag = 0, other = 3;
  float speed = 1;
  RegisterVarInt(&maxProfiles, u"MaxProfiles");
  RegisterVarInt(&nameLength, u"NameLength");
  RegisterVarFloat(&speed, u"Speed");
  RegisterVarBool(&flag, u"ShowFps");
  RegisterVarInt(&other, u"Untouched");
  Apply(
      "[Game]\n"
      "MaxProfiles = 8\n"
      "speed = 2.5\n"
      "SHOWFPS = true\n"
      "Nobody = 4\n"
      "[More]\n"
      "namelength = $10\n");
  EXPECT_EQ(maxProfiles, 8);
  EXPECT_EQ(speed, 2.5f);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(nameLength, 16);
  EXPECT_EQ(other, 3);
}

// From INI text a flag is 1 for "true" in any case and 0 for the other values tried, even "1".
// SetValue treats numbers differently: there "7" is stored as 7.
TEST_F(Registry, AFlagBecomesOneOnlyForTrue) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {{"TRUE", 1}, {"true", 1}, {"True", 1}, {"1", 0}, {"FALSE", 0}, {"yes", 0}};
  int flag = -1;
  RegisterVarBool(&flag, u"Flag");
  for (const auto& c : cases) {
    // Starting from -1 shows that a 0 was really written and not left over.
    flag = -1;
    Apply(std::string("[S]\nFlag = ") + c.value + "\n");
    EXPECT_EQ(flag, c.expected) << c.value;
  }
}

// A second registration under the same name is kept in the list, but INI text reaches just the
// earlier one.
TEST_F(Registry, OnlyTheFirstOfTwoEqualNamesIsSet) {
  int first = 0, second = 0;
  RegisterVarInt(&first, u"Twice");
  RegisterVarInt(&second, u"TWICE");
  Apply("[S]\ntwice = 5\n");
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(GlobalAccessManager::Variables().size(), 2u);
}

TEST_F(Registry, VariablesGiveAndTakeTheirValuesAsText) {
  int i = 0, b = 0;
  float f = 0;
  Ref<TRegVar> vi = RegisterVarInt(&i, u"Count");
  Ref<TRegVar> vf = RegisterVarFloat(&f, u"Ratio");
  Ref<TRegVar> vb = RegisterVarBool(&b, u"isOn");
  struct Case {
    Ref<TRegVar> var;
    const char* text;
    const char* shown;
  } cases[] = {
      {vi, "42", "42"},       {vi, "$FF", "255"},   {vi, "x", "0"},
      {vf, "0.5", "0.500000000"}, {vf, "-3", "-3.00000000"},
      {vb, "true", "true"},   {vb, "FALSE", "false"}, {vb, "7", "true"}, {vb, "abc", "false"},
  };
  // Text that is no number reads as 0, and "$FF" as 255. Floats are shown with nine significant
  // digits, so 0.5 has nine decimals and -3 has eight.
  for (const auto& c : cases) {
    c.var->SetValue(FromUtf8(c.text));
    EXPECT_EQ(ToUtf8(c.var->GetValueString()), c.shown) << c.text;
  }
  // The flag keeps the number itself; it is shown as "true" because it is not 0.
  vb->SetValue(u"7");
  EXPECT_EQ(b, 7);
  vi->SetValue(u"8");
  // Names are stored in upper case, which is what makes the lookups independent of case.
  EXPECT_EQ(ToUtf8(vi->ToString()), "COUNT = 8");
  EXPECT_EQ(ToUtf8(vb->name), "ISON");

  // The base class ignores a value and shows empty text. An int variable with no address behind it
  // throws a Fault on both reading and writing.
  TRegVar plain;
  plain.SetValue(u"1");
  EXPECT_EQ(ToUtf8(plain.GetValueString()), "");
  TRegVarInt unset;
  EXPECT_THROW(unset.SetValue(u"1"), platform::Fault);
  EXPECT_THROW(unset.GetValueString(), platform::Fault);
}

TEST_F(Registry, VariablesAreFoundInAnyCase) {
  int v = 0;
  Ref<TRegVarInt> var = RegisterVarInt(&v, u"MaxProfiles");
  EXPECT_EQ(GlobalAccessManager::FindVar(u"maxprofiles").Get(), var.Get());
  EXPECT_EQ(FindRegisteredVar(u"MAXPROFILES").Get(), var.Get());
  EXPECT_TRUE(FindRegisteredVar(u"MaxProfile").IsNull());
}

// Running takes the name as given and compares it with the stored upper-case one, so "reset" runs
// nothing. "RESET" runs both functions registered under it. Finding ignores case and gives the
// first match, so from then on just a goes up.
TEST_F(Registry, FunctionsRunByExactNameAndAreFoundInAnyCase) {
  int a = 0, b = 0;
  RegisterFunc([&] { ++a; }, u"Reset");
  RegisterFunc([&] { ++b; }, u"reset");
  RegisterFunc(nullptr, u"Empty");

  RunRegisteredFunction(u"reset");
  EXPECT_EQ(a + b, 0);
  RunRegisteredFunction(u"RESET");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);

  Ref<TRegFunc> found = FindRegisteredFunction(u"reset");
  ASSERT_FALSE(found.IsNull());
  found->Run();
  EXPECT_EQ(a, 2);
  RegFunction f = FindFunctionPointer(u"ReSeT");
  ASSERT_TRUE(static_cast<bool>(f));
  f();
  EXPECT_EQ(a, 3);
  EXPECT_FALSE(static_cast<bool>(FindFunctionPointer(u"nothing")));
  FindRegisteredFunction(u"empty")->Run();  // an unset function does nothing
}

TEST_F(Registry, AMissingGlobalVariablesFileIsCreatedEmpty) {
  std::filesystem::create_directories(dir.Path() / "App");
  int v = 6;
  RegisterVarInt(&v, u"MaxProfiles");
  LoadGlobalVariables();
  EXPECT_EQ(v, 6);
  EXPECT_EQ(platform::FileType(AppDataFolder + u"GlobalVariables.ini"), platform::FILETYPE_FILE);
  EXPECT_EQ(dir.Read("App/GlobalVariables.ini"), "");

  // The second load reads the file again and accepts CRLF line ends.
  dir.Write("App/GlobalVariables.ini", "[Game]\r\nmaxprofiles = 8\r\n");
  LoadGlobalVariables();
  EXPECT_EQ(v, 8);
  EXPECT_TRUE(Reports().empty());
}

// The main file is applied last and so wins: B becomes 2 from the extra file and then 3, while A
// keeps its 1. The missing file is reported by its full path, with "[BDIR]" already replaced, and
// does not stop the load.
TEST_F(Registry, ExtraVariablesFilesComeFirstAndAMissingOneIsWarnedAbout) {
  std::filesystem::create_directories(dir.Path() / "App");
  dir.Write("extra.ini", "[X]\nA = 1\nB = 2\n");
  dir.Write("App/GlobalVariables.ini", "[G]\nB = 3\n");
  int a = 0, b = 0;
  RegisterVarInt(&a, u"A");
  RegisterVarInt(&b, u"B");
  AddVariablesFile(u"[BDIR]extra.ini");
  AddVariablesFile(u"[BDIR]gone.ini");
  LoadGlobalVariables();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(Reports(), (std::vector<std::string>{"Variables File '" + dir.File("gone.ini") + "' not found!"}));
}

TEST_F(Registry, RegisteredGlobalsUpdateByExactName) {
  int score = 1, other = 2;
  float speed = 0.5f;
  Ref<Object> thing = New<Object>();
  Ref<TAppRegisteredInt> g = RegisterGlobalInt(&score, u"Score");
  // The same exact name reuses the entry and points it at the new variable. "score" differs in
  // case and becomes a second entry.
  EXPECT_EQ(RegisterGlobalInt(&other, u"Score").Get(), g.Get());
  EXPECT_EQ(g->TheVar, &other);
  RegisterGlobalInt(&score, u"score");
  EXPECT_EQ(RegisteredInts().size(), 2u);
  RegisterGlobalFloat(&speed, u"Speed");
  // Objects and floats are kept in separate lists, so both can be called "Speed".
  RegisterGlobalObject(thing, u"Speed");

  // Objects are searched first.
  Ref<TAppRegisteredObject> o = Cast<TAppRegisteredObject>(FindRegisteredGlobal(u"Speed", true));
  ASSERT_FALSE(o.IsNull());
  EXPECT_EQ(o->obj.Get(), thing.Get());
  EXPECT_EQ(FindRegisteredGlobal(u"Score", false).Get(), g.Get());
  EXPECT_TRUE(Reports().empty());

  // The second argument decides whether a failed lookup is reported; the result is null either
  // way.
  EXPECT_TRUE(FindRegisteredGlobal(u"SPEED", false).IsNull());
  EXPECT_TRUE(Reports().empty());
  EXPECT_TRUE(FindRegisteredGlobal(u"SPEED", true).IsNull());
  EXPECT_EQ(Reports(), (std::vector<std::string>{"Registered global 'SPEED' not found!"}));
}
