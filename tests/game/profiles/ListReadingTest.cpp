// How the players' list reads what lies on disk: a damaged list kept aside under a free name, line
// ends alone as the list of no players, a file of no bytes as a cut write whose players are listed
// again from their own files, only files named as the game names them, and a list whose write
// failed written again by the next save of a player.
#include "ProfileFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "gamebase/screens/PopUp.h"

namespace profiletest {
namespace {

class ListReadingTest : public ProfileFixture {
protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    Clean();
  }
  void TearDown() override {
    PendingNotices().clear();
    FailingSaves().clear();
    ProfilesListBehind = false;
    ProfileFixture::TearDown();
  }
  void Clean() {
    EmptyUserFolder();
    ResetProfiles();
    ProfilesListBehind = false;
  }
  // A whole player's file as a save leaves it.
  static void WritePlayer(const std::string& name, int gold) {
    WriteUser(platform::ToUtf8(NameId(U(name))) + ".Profile",
              "Data{\n\tName = \"" + name + "\"\n\tGold = " + std::to_string(gold) + "\n}\nLog{\n}\n");
  }
  static std::vector<String> Names() {
    std::vector<String> names;
    for (const Ref<TProfile>& p : ProfilesList) names.push_back(p->Name);
    return names;
  }
};

TEST_F(ListReadingTest, WhatAListFileReadsAsAndWhatIsKeptAsideOrTold) {
  const std::string cut = "CurrProfile = \"65-78-78\"\nProfile{\n\tName = \"ANN\"\n}\nProfile{\n\tNa";
  struct Case {
    const char* name;
    std::string list;
    std::vector<std::string> keptBefore;  // copies kept aside by earlier starts
    std::vector<String> players;
    const char* keptAs;  // where the list is copied; null for nowhere
    bool told;
  };
  const Case cases[] = {
      {"a line end alone", "\n", {}, {}, nullptr, false},
      {"line ends alone", "\r\n\n\n", {}, {}, nullptr, false},
      {"no bytes", "", {}, {u"ANN", u"BO"}, nullptr, true},
      {"a whole list", "Profile{\n\tName = \"ANN\"\n}\n", {}, {u"ANN"}, nullptr, false},
      {"cut inside a block", cut, {}, {u"ANN", u"BO"}, "Profiles.dat.kept", true},
      {"cut, with a copy kept before", cut, {"Profiles.dat.kept"}, {u"ANN", u"BO"}, "Profiles.dat.kept2", true},
      {"cut, with two copies kept before", cut, {"Profiles.dat.kept", "Profiles.dat.kept2"}, {u"ANN", u"BO"},
       "Profiles.dat.kept3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clean();
    WritePlayer("ANN", 7);
    WritePlayer("BO", 9);
    for (const std::string& kept : c.keptBefore) WriteUser(kept, "kept before: " + kept);
    WriteUser("Profiles.dat", c.list);
    LoadProfiles();
    EXPECT_EQ(Names(), c.players);
    for (const Ref<TProfile>& p : ProfilesList) EXPECT_EQ(p->Gold, p->Name == u"ANN" ? 7 : 9) << "read from its file";
    for (const std::string& kept : c.keptBefore) EXPECT_EQ(ReadUser(kept), "kept before: " + kept);
    if (c.keptAs) {
      EXPECT_EQ(ReadUser(c.keptAs), c.list);
      EXPECT_FALSE(ProfilesFileUnreadable);
    }
    const size_t copies = c.keptBefore.size() + (c.keptAs ? 1 : 0);
    for (const char* name : {"Profiles.dat.kept", "Profiles.dat.kept2", "Profiles.dat.kept3", "Profiles.dat.kept4"}) {
      const bool made = std::find(c.keptBefore.begin(), c.keptBefore.end(), name) != c.keptBefore.end() ||
                        (c.keptAs && std::string(c.keptAs) == name);
      EXPECT_EQ(UserHas(name), made) << name << " of " << copies << " copies";
    }
    ASSERT_EQ(PendingNotices().size(), c.told ? 1u : 0u);
    if (c.keptAs) {
      EXPECT_NE(PendingNotices()[0].find(u"'" + U(c.keptAs) + u"'"), String::npos) << "the copy is not named";
    }
    // The list written from what was read names the same players, and is whole.
    ASSERT_TRUE(SaveProfiles());
    ResetProfiles();
    PendingNotices().clear();
    LoadProfiles();
    EXPECT_EQ(Names(), c.players);
    EXPECT_TRUE(PendingNotices().empty());
  }
}

// A damaged list that cannot be copied aside is never written over: the game plays on with the
// players it could read, and the player is told.
TEST_F(ListReadingTest, ADamagedListThatCannotBeCopiedAsideIsLeftAsItIs) {
  const std::string cut = "CurrProfile = \"65-78-78\"\nProfile{\n\tName = \"ANN\"\n}\nProfile{\n\tNa";
  WritePlayer("ANN", 7);
  WritePlayer("BO", 9);
  WriteUser("Profiles.dat", cut);
  platform::SetFileStepHook(
      [](platform::FileStep, const std::string& path) { return path.find("Profiles.dat.kept") == std::string::npos; });
  LoadProfiles();
  platform::SetFileStepHook(nullptr);
  EXPECT_TRUE(ProfilesFileUnreadable);
  EXPECT_FALSE(UserHas("Profiles.dat.kept"));
  ASSERT_EQ(PendingNotices().size(), 1u);
  EXPECT_NE(PendingNotices()[0].find(u"could not be copied aside"), String::npos);
  EXPECT_EQ(Names(), (std::vector<String>{u"ANN", u"BO"}));
  CurrentProfile->AddGold(1);
  SaveProfiles();
  EXPECT_EQ(ReadUser("Profiles.dat"), cut);
  // Nor does a new player's first save write it.
  Ref<TProfile> cy = Named(u"CY");
  ProfilesList.push_back(cy);
  cy->Save();
  EXPECT_EQ(ReadUser("Profiles.dat"), cut);
  // The players' own files are saved as ever.
  ResetProfiles();
  Ref<TProfile> ann = Named(u"ANN");
  ann->Load();
  EXPECT_EQ(ann->Gold, 8);
}

// A damaged list lists again the players whose files are named as the game names them: a name id
// and ".Profile", nothing before or after it.
TEST_F(ListReadingTest, PlayersAreListedAgainOnlyFromFilesNamedByANameIdAndProfile) {
  struct Case {
    const char* file;
    bool listed;
  };
  const Case cases[] = {
      {"67-89.Profile", true},           {"67-89.Profile.kept", false}, {"67-89.profile", false},
      {".Profile", false},               {"67-89.Profile.tmp-1-0", false}, {"067-89.Profile", false},
      {"67-89.Level", false},            {"x67-89.Profile", false},     {"67-89-.Profile", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Clean();
    WriteUser(c.file, "Data{\n\tName = \"CY\"\n\tGold = 3\n}\nLog{\n}\n");
    WriteUser("Profiles.dat", "Profile{\n\tName = \"AN");
    LoadProfiles();
    EXPECT_EQ(Names(), c.listed ? std::vector<String>{u"CY"} : std::vector<String>{});
    if (c.listed) {
      EXPECT_EQ(ProfilesList[0]->Gold, 3);
    }
  }
}

TEST_F(ListReadingTest, AnIdWithAnythingNameIdWouldNotWriteNamesNoOne) {
  struct Case {
    const char16_t* id;
    const char16_t* name;  // nullptr: no name id
  };
  const Case cases[] = {
      {u"67-89", u"CY"},  {u"9", u"\t"},     {u"99999", nullptr}, {u"+65", nullptr}, {u" 65", nullptr},
      {u"65 ", nullptr},  {u"65-0", nullptr}, {u"00", nullptr},   {u"65-78-", nullptr}, {u"-", nullptr},
      {u"65.5", nullptr}, {u"6553", u"\x1999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.id));
    String name = u"left over";
    EXPECT_EQ(NameFromId(c.id, name), c.name != nullptr);
    if (c.name) {
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(NameId(name), c.id);
    }
  }
}

// The list on disk lags behind once its write failed; the next save of any player writes it, and
// a save of a player it names already leaves it alone.
TEST_F(ListReadingTest, AListWhoseWriteFailedIsWrittenAgainByTheNextPlayersSave) {
  struct Case {
    const char* name;
    bool failBefore;   // the list's last write failed
    bool listedSaver;  // the player who saves is named by the list
    int loaded;        // ProfilesLoaded
    bool written;      // the player's save writes the list
  };
  const Case cases[] = {
      {"behind, a listed player saves", true, true, 1, true},
      {"up to date, a listed player saves", false, true, 1, false},
      {"up to date, a new player saves", false, false, 1, true},
      {"before the list was read", false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clean();
    ProfilesLoaded = 1;
    for (const char16_t* name : {u"ANN", u"BO"}) {
      Ref<TProfile> p = Named(name);
      ProfilesList.push_back(p);
      SetCurrentProfile(p);
      ASSERT_TRUE(p->Save());
    }
    SetCurrentProfile(ProfilesList[0]);
    ASSERT_TRUE(SaveProfilesList());
    ASSERT_NE(ReadUser("Profiles.dat").find("CurrProfile = \"65-78-78\""), std::string::npos);
    SetCurrentProfile(ProfilesList[1]);
    if (c.failBefore) {
      platform::SetFileStepHook([](platform::FileStep, const std::string& path) {
        return path.find("Profiles.dat") == std::string::npos;
      });
      EXPECT_FALSE(SaveProfilesList());
      platform::SetFileStepHook(nullptr);
      EXPECT_TRUE(ProfilesListBehind);
    }
    Ref<TProfile> saver = ProfilesList[0];
    if (!c.listedSaver) {
      saver = Named(u"CY");
      ProfilesList.push_back(saver);
    }
    ProfilesLoaded = c.loaded;
    const std::string before = ReadUser("Profiles.dat");
    ASSERT_TRUE(saver->Save());
    const std::string after = ReadUser("Profiles.dat");
    EXPECT_EQ(after != before, c.written) << after;
    if (c.written) {
      EXPECT_NE(after.find("CurrProfile = \"66-79\""), std::string::npos);
      EXPECT_NE(after.find("\"" + platform::ToUtf8(saver->Name) + "\""), std::string::npos);
      EXPECT_FALSE(ProfilesListBehind);
    }
  }
}

}  // namespace
}  // namespace profiletest
