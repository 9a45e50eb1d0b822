// "Profiles.dat": the players' order, the current one, names that must survive a restart, and
// damaged or long lists.
#include "ProfileFixture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "game/profiles/ProfileManager.h"
#include "game/shell/AppEnd.h"

namespace profiletest {
namespace {

using ProfilesFileTest = ProfileFixture;

Ref<TProfile> AddPlayer(StringView name, int gold) {
  Ref<TProfile> p = New<TProfile>();
  p->Name = String(name);
  p->Gold = gold;
  ProfilesList.push_back(p);
  return p;
}

TEST_F(ProfilesFileTest, TheListKeepsItsOrderAndTheCurrentPlayer) {
  LoadProfiles();  // no file: nobody
  EXPECT_EQ(ProfilesLoaded, 1);
  EXPECT_TRUE(ProfilesList.empty());
  EXPECT_FALSE(CurrentProfile);

  AddPlayer(u"ZED", 1);
  CurrentProfile = AddPlayer(u"AB", 2);
  AddPlayer(u"MIA", 3);
  ASSERT_TRUE(SaveProfiles());
  String text;
  ASSERT_TRUE(platform::LoadText(ProfilesFileUrl(), text));
  EXPECT_EQ(text,
            u"CurrProfile = \"65-66\"\nProfile{\n\tName = \"ZED\"\n\tId = \"90-69-68\"\n}\n"
            u"Profile{\n\tName = \"AB\"\n\tId = \"65-66\"\n}\nProfile{\n\tName = \"MIA\"\n\tId = \"77-73-65\"\n}\n\n");
  EXPECT_EQ(platform::FileType(UserFolder + u"65-66.Profile"), platform::FILETYPE_FILE);

  ResetProfiles();
  LoadProfiles();
  ASSERT_EQ(ProfilesList.size(), 3u);
  EXPECT_EQ(ProfilesList[0]->Name, u"ZED");
  EXPECT_EQ(ProfilesList[2]->Gold, 3);
  EXPECT_EQ(CurrentProfile, ProfilesList[1]);

  // A current id that names nobody: the first player.
  WriteUser("Profiles.dat", "CurrProfile = \"1-2\"\nProfile{\nName = \"MIA\"\n}\nProfile{\nName = \"AB\"\n}\n");
  ResetProfiles();
  LoadProfiles();
  ASSERT_EQ(ProfilesList.size(), 2u);
  EXPECT_EQ(CurrentProfile, ProfilesList[0]);
  EXPECT_EQ(CurrentProfile->Gold, 3);
}

TEST_F(ProfilesFileTest, NothingIsWrittenBeforeTheListWasLoaded) {
  AddPlayer(u"AB", 2);
  EXPECT_TRUE(SaveProfiles());
  EXPECT_EQ(platform::FileType(ProfilesFileUrl()), platform::FILETYPE_NONE);
  EXPECT_EQ(platform::FileType(UserFolder + u"65-66.Profile"), platform::FILETYPE_NONE);
}

TEST_F(ProfilesFileTest, TheApplicationEndSavesThePlayersOnceTheyWereLoaded) {
  MainLoop::SetProcessEndFunction([](int) {});
  AddPlayer(u"AB", 2);
  ResetAppEnd();
  OnAppEnd();  // quitting during the logos
  EXPECT_EQ(platform::FileType(ProfilesFileUrl()), platform::FILETYPE_NONE);
  ProfilesLoaded = 1;
  ResetAppEnd();
  OnAppEnd();
  EXPECT_EQ(platform::FileType(ProfilesFileUrl()), platform::FILETYPE_FILE);
  EXPECT_EQ(platform::FileType(UserFolder + u"65-66.Profile"), platform::FILETYPE_FILE);
  ResetAppEnd();
}

TEST_F(ProfilesFileTest, AListThatCannotBeReadIsLeftAsItIs) {
  namespace fs = std::filesystem;
  const fs::path list = platform::ToUtf8(ProfilesFileUrl());
  const fs::path elsewhere = dir_.Path() / "Elsewhere";
  fs::create_directories(elsewhere / "inside");
  // A folder in the list's place, then a link to a folder.
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "folder");
    if (link)
      fs::create_directory_symlink(elsewhere, list);
    else
      fs::create_directories(list / "inside");
    platform::ForgetFolderCache();
    ResetProfiles();
    ClearRecentReports();
    LoadProfiles();
    EXPECT_TRUE(ProfilesList.empty());
    EXPECT_TRUE(ProfilesFileUnreadable);
    EXPECT_EQ(Warnings(), 1);
    CurrentProfile = AddPlayer(u"AB", 2);
    EXPECT_TRUE(SaveProfiles());
    EXPECT_EQ(fs::is_symlink(list), link);
    EXPECT_TRUE(fs::is_directory(list / "inside"));
    // The player's own file is written as always.
    EXPECT_EQ(platform::FileType(UserFolder + u"65-66.Profile"), platform::FILETYPE_FILE);
    fs::remove_all(list);
    // Else the next round would find the player by that file.
    fs::remove(platform::ToUtf8(UserFolder + u"65-66.Profile"));
  }
  EXPECT_TRUE(fs::is_directory(elsewhere / "inside"));

  // Gone again: the list is written.
  platform::ForgetFolderCache();
  ResetProfiles();
  LoadProfiles();
  EXPECT_FALSE(ProfilesFileUnreadable);
  AddPlayer(u"AB", 2);
  EXPECT_TRUE(SaveProfiles());
  EXPECT_EQ(platform::FileType(ProfilesFileUrl()), platform::FILETYPE_FILE);
}

TEST_F(ProfilesFileTest, ADamagedListKeepsThePlayersItStillNames) {
  ProfilesLoaded = 1;
  AddPlayer(u"ANN", 5);
  CurrentProfile = AddPlayer(u"BO", 6);
  AddPlayer(u"CY", 7);
  ASSERT_TRUE(SaveProfiles());
  String whole;
  ASSERT_TRUE(platform::LoadText(ProfilesFileUrl(), whole));
  const std::string bytes = platform::ToUtf8(whole);
  size_t seen = 0;
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    WriteUser("Profiles.dat", bytes.substr(0, cut));
    ResetProfiles();
    ClearRecentReports();
    LoadProfiles();
    // A cut just after a block reads as a shorter, whole list of the players before it; any other
    // cut is damage, reported, and every player comes back from their own file.
    const String kept = platform::Trim(platform::FromUtf8(bytes.substr(0, cut)));
    const bool damaged = kept.empty() || kept.back() != u'}';
    if (damaged) {
      EXPECT_GE(Warnings(), 1);
      EXPECT_EQ(ProfilesList.size(), 3u);
    } else {
      EXPECT_GE(ProfilesList.size(), seen);
      seen = ProfilesList.size();
    }
    // In order, with their progress; nobody else.
    const std::vector<String> names = {u"ANN", u"BO", u"CY"};
    ASSERT_LE(ProfilesList.size(), 3u);
    for (size_t i = 0; i < ProfilesList.size(); ++i) {
      EXPECT_EQ(ProfilesList[i]->Name, names[i]);
      EXPECT_EQ(ProfilesList[i]->Gold, 5 + static_cast<int>(i));
    }
    EXPECT_TRUE(CurrentProfile);
    for (const auto& entry : std::filesystem::directory_iterator(platform::ToUtf8(UserFolder)))
      if (entry.path().filename().string().rfind("Profiles.dat.kept", 0) == 0) std::filesystem::remove(entry.path());
  }
  EXPECT_EQ(seen, 3u);
  WriteUser("Profiles.dat", std::string("\xff\xfe\x00\xd8{", 5));
  ResetProfiles();
  LoadProfiles();
  EXPECT_EQ(ProfilesList.size(), 3u);
}

TEST_F(ProfilesFileTest, ANameIsAcceptedOnlyWhenItsProgressSurvivesARestart) {
  // Every character the name entry lets through (upper-cased, never a double quote), alone and
  // inside a name, through the files and back.
  std::vector<String> names;
  std::vector<String> seen;
  String group = u"A";
  auto add = [&](String name) {
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) return;
    seen.push_back(name);
    names.push_back(std::move(name));
  };
  for (int code = 1; code <= 0x24F; ++code) {
    if (code == u'"') continue;
    const String c = platform::ToUpper(String(1, static_cast<char16_t>(code)));
    if (isNameStorable(u"A" + c + u"B")) {
      // Characters that store whole share names of twelve, which keeps the test quick.
      group += c;
      if (group.size() == 12) {
        add(group);
        group = u"A";
      }
    } else {
      add(u"A" + c + u"B");
    }
    const bool punctuation = code >= 33 && code < 128 && !std::isalnum(code);
    if (punctuation || code == 0xFF) add(c);
  }
  add(group);
  for (const char16_t* extra : {u"}", u";", u",", u"A}", u";;", u"A\"B", u"\u4E2D", u"\uFFFF"})
    add(platform::ToUpper(extra));
  ProfilesLoaded = 1;
  for (size_t i = 0; i < names.size(); ++i) AddPlayer(names[i], static_cast<int>(i) + 1);
  SaveProfiles();
  ResetProfiles();
  // Every name is loaded: the list may be as long as the tunable allows.
  const int maxProfiles = ProfileManagerSettings::MaxProfiles;
  ProfileManagerSettings::MaxProfiles = static_cast<int>(ProfilesList.size() + names.size());
  LoadProfiles();
  ProfileManagerSettings::MaxProfiles = maxProfiles;
  // Names that do not store whole may read back as one another's, and such a player is loaded once.
  // (The list keeps some whole that the player's own file cannot; the entry refuses those too.)
  ASSERT_LE(ProfilesList.size(), names.size());
  int refused = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(platform::ToUtf8(names[i]));
    const bool survived = std::any_of(ProfilesList.begin(), ProfilesList.end(), [&](const Ref<TProfile>& p) {
      return p->Name == names[i] && p->Gold == static_cast<int>(i) + 1;
    });
    if (isNameStorable(names[i])) {
      EXPECT_TRUE(survived);
    } else {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  for (const char16_t* bad : {u"}", u";", u",", u"A\"B", u"\u0178", u"A\nB"}) EXPECT_FALSE(isNameStorable(bad));
  EXPECT_FALSE(isNameStorable(String(80, u'W')));  // its files' names would be too long
  for (const char16_t* good : {u"ANN", u"A}", u"A;B", u"ÉMILE", u"Ö,", u"{"}) EXPECT_TRUE(isNameStorable(good));
}

}  // namespace
}  // namespace profiletest
