// Players' progress against damaged, hostile and unreadable files: nothing of value is written
// over, lost for good or taken as it stands.
#include "ProfileFixture.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/profiles/ProfileManager.h"
#include "gamebase/screens/PopUp.h"

namespace profiletest {
namespace {

class ProgressKeptTest : public ProfileFixture {
protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    FailingSaves().clear();
    PendingNotices().clear();
  }
  void TearDown() override {
    PendingNotices().clear();
    FailingSaves().clear();
    ProfilesBeyondLimit.clear();
    ProfilesFileDamaged = false;
    ProfileFixture::TearDown();
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(ProgressKeptTest, AProfileFileThatCannotBeReadIsNeverWrittenOver) {
  // No permission stops root from reading, so a folder, and a link to one, stand in the file's
  // place: neither can be read as a file by anyone.
  struct Case {
    const char* name;
    bool link;
  };
  for (const Case c : {Case{"a folder in its place", false}, Case{"a link to a folder", true}}) {
    SCOPED_TRACE(c.name);
    namespace fs = std::filesystem;
    const fs::path file = User("65-78-78.Profile");
    const fs::path folder = User("Elsewhere");
    fs::remove_all(file);
    fs::remove_all(folder);
    fs::create_directory(c.link ? folder : file);
    if (c.link) fs::create_directory_symlink(folder, file);
    std::ofstream(fs::path(c.link ? folder : file) / "inside") << "163 gold";
    WriteUser("65-78-78.Level", "the level in progress");
    platform::ForgetFolderCache();

    ClearRecentReports();
    ResetProfiles();
    ProfilesLoaded = 1;
    Ref<TProfile> p = Named(u"ANN");
    p->isListed = true;  // as the list names it
    p->Load();
    EXPECT_TRUE(Reported(u"could not be read"));
    // Told on screen, by the file's name, as left as it is.
    ASSERT_EQ(PendingNotices().size(), 1u);
    EXPECT_NE(PendingNotices()[0].find(u"'" + p->GetProfileUrl() + u"'"), String::npos);
    EXPECT_NE(PendingNotices()[0].find(u"left as it is"), String::npos);
    PendingNotices().clear();
    EXPECT_FALSE(Reported(u"missing"));
    EXPECT_TRUE(p->isFileUnreadable);
    // The level in progress is theirs too: it is not played as this fresh player's.
    EXPECT_FALSE(p->CurrLevel);
    // The player plays on afresh, wins the first lesson and the game ends; then the player is
    // deleted. Nothing is written on or beside the place of the file, nor over its level.
    ProfilesList.push_back(p);
    SetCurrentProfile(p);
    p->FLOW_StartNewGame();
    p->AddGold(40);
    p->FLOW_UpdateLevelData();
    p->FLOW_LevelWonRecorded();
    EXPECT_TRUE(SaveProfiles());
    auto unchanged = [&] {
      EXPECT_EQ(fs::is_symlink(file), c.link);
      EXPECT_TRUE(fs::is_directory(file));
      EXPECT_EQ(ReadUser(c.link ? "Elsewhere/inside" : "65-78-78.Profile/inside"), "163 gold");
      EXPECT_EQ(ReadUser("65-78-78.Level"), "the level in progress");
    };
    unchanged();
    EXPECT_NE(ReadUser("Profiles.dat").find("\"ANN\""), std::string::npos);
    Ref<TProfileManager> manager = New<TProfileManager>();
    manager->DeleteCurrProfile();
    unchanged();
    EXPECT_EQ(ReadUser("Profiles.dat").find("\"ANN\""), std::string::npos);
  }
}

TEST_F(ProgressKeptTest, ALevelInProgressThatCannotBeReadIsNeverWrittenOver) {
  namespace fs = std::filesystem;
  WriteUser("65-78-78.Profile", "Data{\n\tName = \"ANN\"\n\tGold = 163\n\tStage = 2\n}\nLog{\n}\n");
  fs::create_directory(User("65-78-78.Level"));
  std::ofstream(User("65-78-78.Level/inside")) << "a board";
  platform::ForgetFolderCache();
  Ref<TProfile> p = Named(u"ANN");
  p->Load();
  EXPECT_TRUE(p->isLevelFileUnreadable);
  EXPECT_FALSE(p->isFileUnreadable);
  EXPECT_EQ(p->Gold, 163);
  ASSERT_EQ(PendingNotices().size(), 1u);
  EXPECT_NE(PendingNotices()[0].find(u"'" + p->GetProfileLevelUrl() + u"'"), String::npos);
  // The level starts afresh and is won; the profile is saved, the place of its level left alone.
  p->LoadCurrLevel();
  EXPECT_TRUE(p->Save());
  p->FLOW_UpdateLevelData();
  p->FLOW_LevelWonRecorded();
  EXPECT_TRUE(p->Save());
  EXPECT_EQ(ReadUser("65-78-78.Level/inside"), "a board");
  Ref<TProfile> q = Named(u"ANN");
  q->Load();
  EXPECT_EQ(q->GetLevelData(1, 2, 0)->Played, 1);
}

// The list names the player by the name of their files; their own file may say otherwise (a hand
// changed it, another case): they stay on their files and keep the level in progress.
TEST_F(ProgressKeptTest, ANameInTheFileThatDiffersFromTheListsKeepsThePlayerOnTheirFiles) {
  for (const std::string& name : {std::string("Ann"), std::string("ANNA"), std::string(100000, 'W')}) {
    SCOPED_TRACE(name.substr(0, 8));
    WriteUser("Profiles.dat", "CurrProfile = \"65-78-78\"\nProfile{\n\tName = \"ANN\"\n}\n");
    WriteUser("65-78-78.Profile", "Data{\n\tName = \"" + name + "\"\n\tGold = 163\n}\nLog{\n}\n");
    WriteUser("65-78-78.Level", "the level in progress");
    ResetProfiles();
    LoadProfiles();
    ASSERT_EQ(ProfilesList.size(), 1u);
    EXPECT_EQ(CurrentProfile->Name, u"ANN");
    EXPECT_EQ(CurrentProfile->Gold, 163);
    ASSERT_TRUE(CurrentProfile->CurrLevel);
    CurrentProfile->AddGold(1);
    ASSERT_TRUE(SaveProfiles());
    ResetProfiles();
    LoadProfiles();
    ASSERT_EQ(ProfilesList.size(), 1u);
    EXPECT_EQ(CurrentProfile->Gold, 164);
    EXPECT_TRUE(CurrentProfile->CurrLevel);
  }
}

TEST_F(ProgressKeptTest, APlayerListedTwiceIsLoadedOnceAndItsWinIsKept) {
  WriteUser("Profiles.dat",
            "CurrProfile = \"65-66\"\nProfile{\n\tName = \"AB\"\n}\nProfile{\n\tName = \"CY\"\n}\n"
            "Profile{\n\tName = \"AB\"\n}\n");
  WriteUser("65-66.Profile", "Data{\n\tName = \"AB\"\n\tGold = 10\n}\nLog{\n}\n");
  LoadProfiles();
  ASSERT_EQ(ProfilesList.size(), 2u);
  EXPECT_EQ(ProfilesList[0]->Name, u"AB");
  EXPECT_EQ(ProfilesList[1]->Name, u"CY");
  EXPECT_EQ(CurrentProfile, ProfilesList[0]);
  EXPECT_TRUE(Reported(u"twice"));
  CurrentProfile->AddGold(90);
  ASSERT_TRUE(SaveProfiles());
  EXPECT_EQ(Count(ReadUser("Profiles.dat"), "\"AB\""), 1u);
  ResetProfiles();
  LoadProfiles();
  ASSERT_EQ(ProfilesList.size(), 2u);
  EXPECT_EQ(ProfilesList[0]->Gold, 100);
}

TEST_F(ProgressKeptTest, ADamagedListIsKeptAsideAndEveryPlayerWithAWholeFileStaysReachable) {
  const std::pair<const char*, std::string> cases[] = {
      {"a quote inside a name",
       "Profile{\n\tName = \"A\"B\"\n\tId = \"65-34-66\"\n}\nProfile{\n\tName = \"CY\"\n}\nProfile{\n\tName = "
       "\"DO\"\n}\n"},
      {"a block without a name", "Profile{\n\tName = \"AB\"\n}\nProfile{\n\tId = \"1-2\"\n}\nProfile{\n\tName = \"DO\"\n}\n"},
      {"cut inside a block", "Profile{\n\tName = \"AB\"\n}\nProfile{\n\tName = \"CY\"\n}\nProfile{\n\tNa"},
      {"nothing that parses", "\x01\x02garbage{{{\n"},
  };
  const std::vector<String> players = {u"AB", u"CY", u"DO", u"EL"};
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // Four players with files of their own; files whose names are no player's id stay out.
    std::filesystem::remove_all(platform::ToUtf8(UserFolder));
    std::filesystem::create_directories(platform::ToUtf8(UserFolder));
    for (const String& player : players)
      WriteUser(platform::ToUtf8(NameId(player)) + ".Profile",
                "Data{\n\tName = \"" + platform::ToUtf8(player) + "\"\n\tGold = 7\n}\nLog{\n}\n");
    WriteUser("notes.Profile", "Data{\n}\n");
    WriteUser("65-066.Profile", "Data{\n}\n");
    WriteUser("Profiles.dat", text);
    ResetProfiles();
    PendingNotices().clear();
    LoadProfiles();
    // Copied aside whole before anything could be written over it, and said on screen.
    EXPECT_EQ(ReadUser("Profiles.dat.kept"), text);
    // Once; a name the damage left ("A") has no file of its own, which is told apart.
    int kept = 0;
    for (const String& notice : PendingNotices()) {
      if (notice.find(u"Profiles.dat.kept'") != String::npos)
        ++kept;
      else
        EXPECT_NE(notice.find(u"'" + UserFolder + u"65.Profile' of A is missing."), String::npos) << platform::ToUtf8(notice);
    }
    EXPECT_EQ(kept, 1);
    // Every player with a file is there once, with their progress, whatever the damage left.
    std::vector<String> names;
    for (const Ref<TProfile>& p : ProfilesList) {
      names.push_back(p->Name);
      if (std::find(players.begin(), players.end(), p->Name) != players.end()) {
        EXPECT_EQ(p->Gold, 7) << platform::ToUtf8(p->Name);
      }
    }
    for (const String& player : players) EXPECT_EQ(std::count(names.begin(), names.end(), player), 1);
    EXPECT_LE(names.size(), players.size() + 1);  // and at most the name the damage left, "A"
    ASSERT_TRUE(SaveProfiles());
    // Kept once: a second save writes the list alone, which now names them all.
    ASSERT_TRUE(SaveProfiles());
    EXPECT_FALSE(std::filesystem::exists(User("Profiles.dat.kept2")));
    ResetProfiles();
    ClearRecentReports();
    LoadProfiles();
    EXPECT_FALSE(Reported(u"damaged"));
    std::vector<String> again;
    for (const Ref<TProfile>& p : ProfilesList) again.push_back(p->Name);
    EXPECT_EQ(again, names);
  }
  // A list of no bytes, as a write cut short leaves it, lists again the players whose files are
  // there, and is nothing to keep aside or tell of when there are none.
  for (const bool files : {true, false}) {
    SCOPED_TRACE(files ? "with players' files" : "without");
    std::filesystem::remove_all(platform::ToUtf8(UserFolder));
    std::filesystem::create_directories(platform::ToUtf8(UserFolder));
    if (files) WriteUser("65-66.Profile", "Data{\n\tName = \"AB\"\n\tGold = 7\n}\nLog{\n}\n");
    WriteUser("Profiles.dat", "");
    ResetProfiles();
    PendingNotices().clear();
    LoadProfiles();
    EXPECT_EQ(ProfilesList.size(), files ? 1u : 0u);
    EXPECT_EQ(PendingNotices().size(), files ? 1u : 0u);
    EXPECT_FALSE(std::filesystem::exists(User("Profiles.dat.kept")));
  }
  // A whole list is neither copied nor added to.
  std::filesystem::remove(User("Profiles.dat.kept"));
  ResetProfiles();
  PendingNotices().clear();
  WriteUser("65-66.Profile", "Data{\n\tName = \"AB\"\n}\nLog{\n}\n");
  WriteUser("Profiles.dat", "Profile{\n\tName = \"AB\"\n}\n");
  LoadProfiles();
  EXPECT_EQ(ProfilesList.size(), 1u);
  ASSERT_TRUE(SaveProfiles());
  EXPECT_FALSE(std::filesystem::exists(User("Profiles.dat.kept")));
  EXPECT_TRUE(PendingNotices().empty());
}

TEST_F(ProgressKeptTest, AnIdReadsBackAsTheNameOnlyWhenNameIdWouldWriteIt) {
  struct Case {
    const char16_t* id;
    const char16_t* name;  // nullptr: no name id
  };
  const Case cases[] = {
      {u"65-78-78", u"ANN"}, {u"1", u"\x01"},   {u"65535", u"\xFFFF"}, {u"1049", u"\x0419"},
      {u"0", nullptr},       {u"65536", nullptr}, {u"065", nullptr},    {u"65--78", nullptr},
      {u"65-", nullptr},     {u"-65", nullptr},   {u"", nullptr},       {u"6a", nullptr},
      {u"123456", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.id));
    String name;
    EXPECT_EQ(NameFromId(c.id, name), c.name != nullptr);
    if (c.name) {
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(NameId(name), c.id);
    }
  }
}

TEST_F(ProgressKeptTest, AListLongerThanTheButtonsLoadsTheirNumberAndWritesOnlyChangedPlayers) {
  std::string list = "CurrProfile = \"80-48\"\n";
  for (int i = 0; i < 10; ++i) {
    const std::string name = "P" + std::to_string(i);
    list += "Profile{\n\tName = \"" + name + "\"\n}\n";
    // Laid out as no save of ours would write them, so a rewrite shows.
    WriteUser(platform::ToUtf8(NameId(U(name))) + ".Profile",
              "Data {\nName = \"" + name + "\"\nGold = " + std::to_string(100 + i) + "\n}\nLog {\n}\n");
  }
  WriteUser("Profiles.dat", list);
  auto file = [](int i) { return platform::ToUtf8(NameId(U("P" + std::to_string(i)))) + ".Profile"; };
  std::vector<std::string> before;
  for (int i = 0; i < 10; ++i) before.push_back(ReadUser(file(i)));

  LoadProfiles();
  ASSERT_EQ(ProfilesList.size(), static_cast<size_t>(ProfileManagerSettings::MaxProfiles));
  EXPECT_TRUE(Reported(u"names 10 players"));
  EXPECT_EQ(CurrentProfile->Name, u"P0");
  ProfilesList[3]->AddGold(1);
  ASSERT_TRUE(SaveProfiles());
  // The list still names everyone; only the current player and the one whose gold changed are
  // written, the others (loaded or not) are left as they were.
  const std::string saved = ReadUser("Profiles.dat");
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Count(saved, "\"P" + std::to_string(i) + "\""), 1u);
    if (i == 0 || i == 3)
      EXPECT_NE(ReadUser(file(i)), before[static_cast<size_t>(i)]);
    else
      EXPECT_EQ(ReadUser(file(i)), before[static_cast<size_t>(i)]);
  }
  EXPECT_FALSE(std::filesystem::exists(User("Profiles.dat.kept")));
  ResetProfiles();
  LoadProfiles();
  ASSERT_EQ(ProfilesList.size(), 6u);
  EXPECT_EQ(ProfilesList[3]->Gold, 104);
}

TEST_F(ProgressKeptTest, ANewPlayerTakingTheNameOfFilesNoLongerListedKeepsThemAside) {
  ProfilesLoaded = 1;
  Ref<TProfileManager> manager = New<TProfileManager>();
  for (const char* kept : {".kept", ".kept2"}) {
    SCOPED_TRACE(kept);
    WriteUser("65-78-78.Profile", "Data{\n\tName = \"ANN\"\n\tGold = 163\n}\nLog{\n}\n");
    WriteUser("65-78-78.Level", "the level in progress");
    ProfilesList.clear();
    manager->Addprofile(u"ann");
    ASSERT_EQ(ProfilesList.size(), 1u);
    EXPECT_EQ(CurrentProfile->Name, u"ANN");
    EXPECT_EQ(ReadUser(std::string("65-78-78.Profile") + kept), "Data{\n\tName = \"ANN\"\n\tGold = 163\n}\nLog{\n}\n");
    EXPECT_EQ(ReadUser(std::string("65-78-78.Level") + kept), "the level in progress");
    EXPECT_NE(ReadUser("65-78-78.Profile").find("Gold = 0"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(User("65-78-78.Level")));
  }
}

TEST_F(ProgressKeptTest, AFailedSaveIsToldOnScreenOncePerFailureNamingItsFile) {
  bool failing = true;
  platform::SetFileStepHook(
      [&failing](platform::FileStep step, const std::string&) { return !failing || step != platform::FileStep::Rename; });
  Ref<TProfile> p = Named(u"ANN");
  p->CurrLevel = New<FakeLevel>();
  ClearRecentReports();
  EXPECT_FALSE(p->Save());
  EXPECT_FALSE(p->Save());
  // Each failure warned, each file told once, by its own name.
  EXPECT_EQ(Warnings(), 4);
  ASSERT_EQ(PendingNotices().size(), 2u);
  EXPECT_NE(PendingNotices()[0].find(u"'" + p->GetProfileLevelUrl() + u"'"), String::npos);
  EXPECT_NE(PendingNotices()[1].find(u"'" + p->GetProfileUrl() + u"'"), String::npos);
  EXPECT_NE(PendingNotices()[1].find(u"could not be saved"), String::npos);
  // Saved again, then failing again: a new failure, told again.
  PendingNotices().clear();
  failing = false;
  EXPECT_TRUE(p->Save());
  EXPECT_TRUE(PendingNotices().empty());
  failing = true;
  EXPECT_FALSE(p->Save());
  EXPECT_EQ(PendingNotices().size(), 2u);
}

TEST_F(ProgressKeptTest, ValuesReadFromAProfileAreKeptToWhatTheGameHas) {
  struct Case {
    const char* entry;
    int TProfile::*field;
    int value;
  };
  const Case cases[] = {
      {"Gold = 99999999999", &TProfile::Gold, kMaxGold},
      {"Gold = -7", &TProfile::Gold, 0},
      {"Gold = 1234", &TProfile::Gold, 1234},
      {"Stage = 99", &TProfile::Stage, kLastStage},
      {"Stage = 0", &TProfile::Stage, 1},
      {"Level = -5", &TProfile::Level, 1},
      {"Level = 9", &TProfile::Level, kLevelsPerStage},
      {"Char = 40", &TProfile::CurrChar, kCharsCount - 1},
      {"Char = -1", &TProfile::CurrChar, 0},
      {"Mode = 3", &TProfile::Mode, 1},
      {"TutorialLevel = 12", &TProfile::TutorialLevel, 4},
      {"TutorialLevel = -2", &TProfile::TutorialLevel, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    WriteUser("66-79.Profile", std::string("Data{\n\tName = \"BO\"\n\t") + c.entry + "\n}\nLog{\n}\n");
    Ref<TProfile> p = Named(u"BO");
    p->Load();
    EXPECT_EQ((*p).*c.field, c.value);
  }
  // Gold and the gold earned never overflow.
  Ref<TProfile> p = Named(u"BO");
  p->Gold = kMaxGold - 1;
  p->Stats[6] = INT_MAX - 1;
  p->AddGold(1000);
  EXPECT_EQ(p->Gold, kMaxGold);
  EXPECT_EQ(p->Stats[6], INT_MAX);
  p->PayGold(kMaxGold);
  EXPECT_EQ(p->Gold, 0);
}

TEST_F(ProgressKeptTest, TheLevelInProgressIsCheckedAgainstItsOwnLevel) {
  std::vector<std::pair<String, String>> asked;
  GetProfileSeams().LoadLevelInProgress = [&asked](StringView saved, StringView shipped) -> Ref<Object> {
    asked.emplace_back(saved, shipped);
    return New<FakeLevel>();
  };
  WriteUser("66-79.Profile", "Data{\n\tName = \"BO\"\n\tStage = 4\n\tLevel = 2\n}\nLog{\n}\n");
  WriteUser("66-79.Level", "saved");
  Ref<TProfile> p = Named(u"BO");
  p->Load();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, UserFolder + u"66-79.Level");
  EXPECT_EQ(asked[0].second, Level("Level-4-2.ml"));
  EXPECT_TRUE(p->CurrLevel);
}

}  // namespace
}  // namespace profiletest
