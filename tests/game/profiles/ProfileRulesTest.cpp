// The profile's rules at each of their parts: where a Continue goes on, what a win unlocks, which
// values a profile file and the players' list may hold, which files read as whole, and what the
// name entry's and the players' pop-up's buttons allow.
#include "PlayersFixture.h"
#include "ProfileFixture.h"

#include <algorithm>
#include <optional>

namespace profiletest {
namespace {

using ProfileRulesTest = ProfileFixture;

// Only the last line may be cut, and it is kept when it ends with the closing quote of its last
// value: an even number of quotes with the last one at its end.
TEST(ProfileFileTextTest, AFileCutShortKeepsItsWholeLines) {
  struct Case {
    const char16_t* text;
    const char16_t* kept;
  };
  const Case cases[] = {
      {u"", u""},
      {u"Data{\n\tGold = 5\n", u"Data{\n\tGold = 5\n"},
      {u"Data{\n\tGold = 5", u"Data{\n"},  // a number may have lost digits
      {u"Data{\n\tName = \"ANN\"", u"Data{\n\tName = \"ANN\""},
      {u"Data{\n\tName = \"ANN\"  ", u"Data{\n\tName = \"ANN\"  "},
      {u"Data{\n\tName = \"AN", u"Data{\n"},
      {u"Data{\n\tName = \"ANN\" 5", u"Data{\n"},
      {u"Data{\n\tMiniGames = \"1 0\", \"", u"Data{\n"},  // three quotes: the last one opens a value
      {u"Data{\n\"", u"Data{\n"},
      {u"\tName = \"ANN\"", u"\tName = \"ANN\""},
      {u"\tName = \"AN", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.text));
    EXPECT_EQ(CutToWholeEntries(c.text), c.kept);
  }
}

// A profile file reads as whole when it ends with a brace and holds both its blocks, each a block;
// any other is damaged, and what could be read of it is kept.
TEST_F(ProfileRulesTest, AProfileFileIsWholeOnlyWithBothBlocksAndItsLastBrace) {
  struct Case {
    const char* name;
    std::string text;
    bool damaged;
    int gold;
    size_t levels;
  };
  const std::string data = "Data{\n\tName = \"ANN\"\n\tGold = 5\n}\n";
  const std::string log = "Log{\n\tLevel = \"1 1 3 0 0 1 1\"\n}\n";
  const Case cases[] = {
      {"whole", data + log, false, 5, 1},
      {"without its log", data, true, 5, 0},
      {"without its data", log, true, 0, 1},
      {"its data an entry", "Data = 5\n" + log, true, 0, 1},
      {"its log an entry", "Log = 3\n" + data, true, 5, 0},
      {"without the last brace", data + "Log{\n\tLevel = \"1 1 3 0 0 1 1\"\n", true, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteUser("65-78-78.Profile", c.text);
    ClearRecentReports();
    Ref<TProfile> p = Named(u"ANN");
    p->Load();
    EXPECT_EQ(Reported(u"is damaged"), c.damaged);
    EXPECT_EQ(p->Gold, c.gold);
    EXPECT_EQ(p->Levels.size(), c.levels);
  }
}

// Each value a profile file holds is read as it stands at both ends of what the game has, and as
// the nearest end just past them.
TEST_F(ProfileRulesTest, ValuesAtTheEndsOfWhatTheGameHasReadAsTheyStand) {
  struct Case {
    const char* entry;
    int TProfile::*field;
    int value;
  };
  const Case cases[] = {
      {"Mode = -1", &TProfile::Mode, 0},
      {"Mode = 0", &TProfile::Mode, 0},
      {"Mode = 1", &TProfile::Mode, 1},
      {"Mode = 2", &TProfile::Mode, 1},
      {"Gold = -1", &TProfile::Gold, 0},
      {"Gold = 0", &TProfile::Gold, 0},
      {"Gold = 999999999", &TProfile::Gold, kMaxGold},
      {"Gold = 1000000000", &TProfile::Gold, kMaxGold},
      {"Stage = 1", &TProfile::Stage, 1},
      {"Stage = 20", &TProfile::Stage, 20},
      {"Stage = 21", &TProfile::Stage, 20},
      {"Level = 0", &TProfile::Level, 1},
      {"Level = 1", &TProfile::Level, 1},
      {"Level = 5", &TProfile::Level, 5},
      {"Level = 6", &TProfile::Level, 5},
      {"TutorialLevel = -1", &TProfile::TutorialLevel, 0},
      {"TutorialLevel = 4", &TProfile::TutorialLevel, 4},
      {"TutorialLevel = 5", &TProfile::TutorialLevel, 4},
      {"Char = 0", &TProfile::CurrChar, 0},
      {"Char = 11", &TProfile::CurrChar, 11},
      {"Char = 12", &TProfile::CurrChar, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    WriteUser("65-78-78.Profile", std::string("Data{\n\tName = \"ANN\"\n\t") + c.entry + "\n}\nLog{\n}\n");
    Ref<TProfile> p = Named(u"ANN");
    p->Load();
    EXPECT_EQ((*p).*c.field, c.value);
  }
}

// A reveal is kept only for a level the map has, the first and the last among them.
TEST_F(ProfileRulesTest, ARevealIsKeptOnlyForALevelOfTheMap) {
  struct Case {
    const char* reveal;
    int stage, level;
  };
  const Case cases[] = {{"1 1", 1, 1}, {"20 5", 20, 5}, {"0 3", 0, 0},
                        {"21 3", 0, 0}, {"3 0", 0, 0},   {"3 6", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reveal);
    WriteUser("65-78-78.Profile",
              std::string("Data{\n\tName = \"ANN\"\n\tReveal = \"") + c.reveal + "\"\n}\nLog{\n}\n");
    Ref<TProfile> p = Named(u"ANN");
    p->Load();
    EXPECT_EQ(p->RevealStage, c.stage);
    EXPECT_EQ(p->RevealLevel, c.level);
  }
}

// A record keeps its stars only for a level of the map: the first and the last stage and level
// keep them, one past any of them has none.
TEST_F(ProfileRulesTest, ARecordKeepsItsStarsOnlyForALevelOfTheMap) {
  struct Case {
    const char* record;
    int stars;
  };
  const Case cases[] = {{"1 1 3 0 0 1 1", 3}, {"20 5 2 0 0 1 1", 2}, {"1 5 3 0 0 1 1", 3}, {"20 1 1 0 0 1 1", 1},
                        {"0 1 3 0 0 1 1", 0}, {"21 5 3 0 0 1 1", 0}, {"1 0 3 0 0 1 1", 0}, {"20 6 3 0 0 1 1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    WriteUser("65-78-78.Profile",
              std::string("Data{\n\tName = \"ANN\"\n}\nLog{\n\tLevel = \"") + c.record + "\"\n}\n");
    Ref<TProfile> p = Named(u"ANN");
    p->Load();
    ASSERT_EQ(p->Levels.size(), 1u);
    EXPECT_EQ(p->Levels[0]->Stars, c.stars);
  }
}

// Continue loads the shipped level only for the play screen with no level in progress, hands the
// play screen the level there is, and sets the diary's way out only for the diary.
TEST_F(ProfileRulesTest, AContinueLoadsAndSetsOnlyWhatItsScreenNeeds) {
  std::optional<bool> wayOut;
  GetProfileSeams().SetDiaryWayOut = [&](bool leadsOn) { wayOut = leadsOn; };
  struct Case {
    const char* name;
    const char16_t* screen;  // empty: none
    bool inProgress;
    int leadsOn;
    bool loads;      // the shipped level
    bool setsLevel;  // the play screen is handed a level
    int wayOut;      // -1: not set
  };
  const Case cases[] = {
      {"no screen", u"", true, 1, false, true, -1},  // first, while no screen was asked for
      {"the play screen with a level in progress", u"MainGame", true, 0, false, true, -1},
      {"the play screen without one", u"MainGame", false, 0, true, true, -1},
      {"the map with a level in progress", u"Map", true, 0, false, true, -1},
      {"the map without one", u"Map", false, 0, false, false, -1},
      {"the diary after a first win", u"Diary", false, 1, false, false, 1},
      {"the diary from the map", u"Diary", false, 0, false, false, 0},
      {"the diary with a level in progress", u"Diary", true, 1, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loads.clear();
    setLevels.clear();
    wayOut.reset();
    Ref<TProfile> p = Named(u"ANN");
    p->Stage = 2;
    p->Level = 3;
    p->DiaryLeadsOn = c.leadsOn;
    if (*c.screen) p->Screen = FindScreenByName(c.screen);
    if (c.inProgress) {
      Ref<FakeLevel> saved = New<FakeLevel>();
      saved->path = p->GetProfileLevelUrl();
      p->CurrLevel = saved;
    }
    p->FLOW_ContinueGame();
    EXPECT_EQ(loads.size(), c.loads ? 1u : 0u);
    EXPECT_EQ(LevelPath(p), c.inProgress ? p->GetProfileLevelUrl() : c.loads ? Level("Level-2-3.ml") : String());
    ASSERT_EQ(setLevels.size(), c.setsLevel ? 1u : 0u);
    if (c.setsLevel) {
      EXPECT_EQ(setLevels[0], p->CurrLevel);
    }
    EXPECT_EQ(wayOut.has_value() ? (*wayOut ? 1 : 0) : -1, c.wayOut);
    EXPECT_EQ(Target(), c.screen);
  }
}

// A win unlocks the level after it: the next of its stage up to the stage's last, then the first
// of the next stage.
TEST_F(ProfileRulesTest, AWinUnlocksTheNextLevelAndAfterAStagesLastTheNextStage) {
  struct Case {
    int stage, level;
    int unlockedStage, unlockedLevel;
    int notStage, notLevel;  // what stays locked
  };
  const Case cases[] = {{2, 1, 2, 2, 3, 1}, {2, 4, 2, 5, 3, 1}, {2, 5, 3, 1, 2, 6}, {19, 5, 20, 1, 19, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stage << "-" << c.level);
    Ref<TProfile> p = Named(u"ANN");
    p->Stage = c.stage;
    p->Level = c.level;
    ASSERT_TRUE(p->FLOW_UpdateLevelData());
    EXPECT_EQ(p->isLevelUnlocked(c.unlockedLevel, c.unlockedStage), 1);
    EXPECT_EQ(p->isLevelUnlocked(c.notLevel, c.notStage), 0);
    EXPECT_EQ(p->Levels.size(), 2u);  // the won level's record and the unlocked one
  }
}

// Only the reveal of the level the diary played is done; another level's, even of the same stage
// or the same place in another stage, is still to play.
TEST_F(ProfileRulesTest, TheDiaryEndsOnlyTheRevealOfTheLevelItPlayed) {
  struct Case {
    int stage, level;
    bool ends;
  };
  const Case cases[] = {{3, 5, false}, {2, 4, false}, {4, 5, false}, {3, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stage << "-" << c.level);
    Ref<TProfile> p = Named(u"ANN");
    p->RevealStage = 3;
    p->RevealLevel = 4;
    p->FLOW_RevealPlayed(c.stage, c.level);
    EXPECT_EQ(p->RevealStage, c.ends ? 0 : 3);
    EXPECT_EQ(p->RevealLevel, c.ends ? 0 : 4);
  }
}

// A player who was current this run is saved even when the profile file's text is as it was: the
// level in progress may have moved on.
TEST_F(ProfileRulesTest, APlayerCurrentEarlierInTheRunHasTheLevelInProgressSaved) {
  ProfilesLoaded = 1;
  Ref<TProfile> ann = Named(u"ANN");
  Ref<TProfile> bo = Named(u"BO");
  ProfilesList = {ann, bo};
  SetCurrentProfile(ann);
  bo->Screen = FindScreenByName(u"MainGame");
  bo->LoadCurrLevel();
  ASSERT_TRUE(SaveProfiles());
  ASSERT_TRUE(bo->Save());

  ResetProfiles();  // the next run
  LoadProfiles();
  ASSERT_EQ(ProfilesList.size(), 2u);
  ASSERT_EQ(CurrentProfile, ProfilesList[0]);
  Ref<TProfile> again = ProfilesList[1];
  ASSERT_TRUE(again->CurrLevel);
  SetCurrentProfile(again);
  Cast<FakeLevel>(again->CurrLevel)->path = u"the board played on";
  SetCurrentProfile(ProfilesList[0]);
  ASSERT_TRUE(SaveProfiles());
  String progress;
  ASSERT_TRUE(platform::LoadText(again->GetProfileLevelUrl(), progress));
  EXPECT_EQ(progress, u"the board played on");
}

// The players' list the game writes reads back whole, a list of no players among them; one cut
// inside a block and a player's block without a name are damaged, and offer only the players whose
// own files are there. A file of no bytes, which only a write cut short leaves, is damage only when
// players' files lie beside it.
TEST_F(ProfileRulesTest, TheListOfNoPlayersIsWholeAndADamagedOneIsReported) {
  ProfilesLoaded = 1;
  ASSERT_TRUE(SaveProfiles());
  ResetProfiles();
  ClearRecentReports();
  LoadProfiles();
  EXPECT_FALSE(ProfilesFileDamaged);
  EXPECT_EQ(Warnings(), 0);

  struct Case {
    const char* name;
    std::string text;
    bool fileBeside;  // a player's own file, as a deleted player's left behind or a cut list's
    bool damaged;
    size_t players;
  };
  const Case cases[] = {
      {"whole", "Profile{\n\tName = \"ANN\"\n}\nProfile{\n\tName = \"BO\"\n}\n", false, false, 2},
      {"only line ends", "\n\n", false, false, 0},
      {"only line ends, a player's file beside it", "\n\n", true, false, 0},
      {"no bytes", "", false, false, 0},
      {"no bytes, a player's file beside it", "", true, true, 1},
      {"cut inside a block", "Profile{\n\tName = \"ANN\"\n}\nProfile{\n\tName = \"BO\"\n", false, true, 0},
      {"a name without a value", "Profile{\n\tName = \"ANN\"\n}\nProfile{\n\tName =\n}\n", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(platform::ToUtf8(UserFolder) + "67-89.Profile");
    if (c.fileBeside) WriteUser("67-89.Profile", "Data{\n\tName = \"CY\"\n}\nLog{\n}\n");
    WriteUser("Profiles.dat", c.text);
    ResetProfiles();
    PendingNotices().clear();
    LoadProfiles();
    EXPECT_EQ(ProfilesFileDamaged, c.damaged);
    // Told of once; a listed player without a file of their own is told of apart.
    const auto told = std::count_if(PendingNotices().begin(), PendingNotices().end(),
                                    [](const String& notice) { return notice.find(u" is missing.") == String::npos; });
    EXPECT_EQ(told, c.damaged ? 1 : 0);
    EXPECT_EQ(ProfilesList.size(), c.players);
  }
}

// A damaged list is reckoned to have named as many players as it has lines opening a "Profile"
// block, however they are spaced or cased; a block whose name only begins so, or another block
// of that length, names none. The name a damaged list reads ("A" out of "A"B"), whose player has no
// file, is not offered.
TEST_F(ProfileRulesTest, TheListCountsThePlayersItsProfileBlocksName) {
  struct Case {
    const char* name;
    std::string text;
    size_t players;
    bool damaged;
  };
  const Case cases[] = {
      {"blocks spaced and cased as a hand may",
       "Profile {\n\tName = \"A\"B\"\n\tId = \"65-34-66\"\n}\n  profile{\n\tName = \"CY\"\n}\n"
       "PROFILE\t{\n\tName = \"DO\"\n}\n",
       0, true},
      {"a block named longer", "Profile{\n\tName = \"AB\"\n}\nProfiles{\n}\n", 1, false},
      {"another block of seven letters", "Profile{\n\tName = \"AB\"\n}\nOptions{\n}\n", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteUser("Profiles.dat", c.text);
    ResetProfiles();
    LoadProfiles();
    EXPECT_EQ(ProfilesList.size(), c.players);
    EXPECT_EQ(ProfilesFileDamaged, c.damaged);
  }
}

// A name is storable while its id leaves room for the files' names: the longest such id stores
// whole through a restart, one character longer is refused.
TEST_F(ProfileRulesTest, TheLongestNameWhoseFilesCanBeNamedIsStorable) {
  const String longest(72, u'A');  // an id of 215 characters
  const String tooLong = String(71, u'A') + u"\u00C9";  // 216
  ASSERT_EQ(NameId(longest).size(), 215u);
  ASSERT_EQ(NameId(tooLong).size(), 216u);
  EXPECT_TRUE(isNameStorable(longest));
  EXPECT_FALSE(isNameStorable(tooLong));

  ProfilesLoaded = 1;
  Ref<TProfile> p = Named(longest.c_str());
  p->Gold = 12;
  ProfilesList.push_back(p);
  ASSERT_TRUE(SaveProfiles());
  ResetProfiles();
  LoadProfiles();
  ASSERT_EQ(ProfilesList.size(), 1u);
  EXPECT_EQ(ProfilesList[0]->Name, longest);
  EXPECT_EQ(ProfilesList[0]->Gold, 12);
}

class PlayersRulesTest : public PlayersFixture {
protected:
  int oks = 0, cancels = 0;
};

// The pictures turn one at a time, and round only past the last or the first.
TEST_F(PlayersRulesTest, ThePicturesTurnToTheNeighbourAndRoundOnlyAtTheEnds) {
  CurrentProfile = AddListed(u"BO");
  ShowEnterName(u"", [] {}, [] {});
  Settle();
  struct Case {
    int from;
    bool next;
    int to;
  };
  const Case cases[] = {{10, true, 11}, {11, true, 0}, {0, true, 1}, {1, false, 0}, {0, false, 11}, {11, false, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << (c.next ? " next" : " previous"));
    entry->CurrChar = c.from;
    Click(c.next ? entry->Button_NExt : entry->Button_Prev);
    EXPECT_EQ(entry->CurrChar, c.to);
  }
}

// Escape cancels only while Cancel can be pressed, as it shows: never for the first player, not
// even while the entry is still showing with the button as the last entry left it; and while an
// entry shows after the first player's, the button still shows it cannot be pressed.
TEST_F(PlayersRulesTest, EscapeCancelsOnlyWhatTheCancelButtonAllows) {
  struct Case {
    const char* name;
    bool afterFirst;  // the entry before was the first player's
    bool first;       // this one is
    bool settled;     // it has shown
    bool cancelled;
  };
  const Case cases[] = {
      {"another player, shown", false, false, true, true},
      {"another player, while showing", false, false, false, true},
      {"the first player, while showing", false, true, false, false},
      {"another player after the first, while showing", true, false, false, false},
      {"another player after the first, shown", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfilesList.clear();  // the entry before, shown and left
    CurrentProfile = c.afterFirst ? nullptr : AddListed(u"BO");
    ShowEnterName(u"", [] {}, [] {});
    Settle();
    ClosePopUp(entry);
    Settle();
    ProfilesList.clear();
    CurrentProfile = c.first ? nullptr : AddListed(u"BO");
    cancels = 0;
    ShowEnterName(u"", [] {}, [this] { ++cancels; });
    if (c.settled) Settle();
    ASSERT_EQ(entry->isPopUpAnimating() != 0, !c.settled);
    Type(u"\x1b");
    EXPECT_EQ(cancels, c.cancelled ? 1 : 0);
    Settle();
    if (Open(entry)) ClosePopUp(entry);
    Settle();
  }
}

// A full list's Add says why it does nothing when it is pressed, not while the pointer rests on it.
TEST_F(PlayersRulesTest, AFullListsAddSaysWhyOnlyWhenPressed) {
  for (int i = 1; i <= ProfileManagerSettings::MaxProfiles; ++i)
    SetCurrentProfile(AddListed(U("P" + std::to_string(i))));
  ShowPopUp(manager);
  Settle();
  ASSERT_EQ(manager->Button_Add->isActivated, 0);
  const Ref<TUILightButton>& add = manager->Button_Add;
  const int x = static_cast<int>(add->x + add->Dim->w * add->ScaleX * 0.5f);
  const int y = static_cast<int>(add->y + add->Dim->h * add->ScaleY * 0.5f);
  for (int i = 0; i < 5; ++i) Frame(x, y);
  Settle();
  EXPECT_FALSE(Open(info));
  Click(add);
  EXPECT_TRUE(Open(info));
}

// Before its set-up the manager takes the list as full at as many players as the tunable asks for.
TEST_F(PlayersRulesTest, BeforeItsSetUpTheManagerCountsTheTunablesButtons) {
  Ref<TProfileManager> bare = New<TProfileManager>();
  ASSERT_TRUE(bare->Button_Profile.empty());
  for (int i = 1; i < ProfileManagerSettings::MaxProfiles; ++i) AddListed(U("P" + std::to_string(i)));
  EXPECT_FALSE(bare->isListFull());
  AddListed(u"LAST");
  EXPECT_TRUE(bare->isListFull());
}

}  // namespace
}  // namespace profiletest
