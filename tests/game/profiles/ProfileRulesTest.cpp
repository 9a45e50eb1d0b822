// The profile's rules at each of their parts: which values a profile file may hold and which of
// its files read as whole.
#include "ProfileFixture.h"

namespace profiletest {
namespace {

using ProfileRulesTest = ProfileFixture;

Ref<TProfile> Named(const char16_t* name) {
  Ref<TProfile> p = New<TProfile>();
  p->Name = name;
  return p;
}

bool Reported(const char16_t* part) {
  for (const ReportLine& r : RecentReports())
    if (r.text.find(part) != String::npos) return true;
  return false;
}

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

}  // namespace
}  // namespace profiletest
