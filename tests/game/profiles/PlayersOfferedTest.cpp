// Which players the list offers when it cannot be read, names a player no file can be named
// after, or names one whose files are gone; and that a player's files are never moved aside
// without a word.
#include "PlayersFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/presentation/media/AppFont.h"
#include "gamebase/screens/PopUp.h"

namespace profiletest {
namespace {

namespace fs = std::filesystem;

class PlayersOfferedTest : public PlayersFixture {
protected:
  void SetUp() override {
    PlayersFixture::SetUp();
    FailingSaves().clear();
    PendingNotices().clear();
  }
  void TearDown() override {
    PendingNotices().clear();
    FailingSaves().clear();
    PlayersFixture::TearDown();
  }
  // A player's file as the game writes one, with gold to tell it by.
  static void WritePlayer(const String& name, int gold) {
    WriteUser(platform::ToUtf8(NameId(name)) + ".Profile", "Data{\n\tName = \"" + platform::ToUtf8(name) +
                                                               "\"\n\tGold = " + std::to_string(gold) + "\n}\nLog{\n}\n");
  }
  static std::vector<String> Names() {
    std::vector<String> names;
    for (const Ref<TProfile>& p : ProfilesList) names.push_back(p->Name);
    return names;
  }
  // The notices waiting that hold this text.
  static size_t NoticesWith(const String& part) {
    return static_cast<size_t>(std::count_if(PendingNotices().begin(), PendingNotices().end(),
                                             [&](const String& n) { return n.find(part) != String::npos; }));
  }
  static std::string ListedNames(const String& listText) {
    std::string names;
    for (const String& line : platform::SplitLines(listText))
      if (line.find(u"Name = ") != String::npos) names += platform::ToUtf8(platform::Trim(line)) + "\n";
    return names;
  }
};

// No permission keeps root from reading, so a folder, and a link to one, stand in the list's place.
// Its players are found by their own files, as a damaged list's are, and typing one's name again
// is refused as a name taken, so nobody's files are moved aside; the list is left as it is.
TEST_F(PlayersOfferedTest, AListThatCannotBeReadOffersEveryPlayerWhoseOwnFileIsThere) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link to a folder" : "a folder");
    fs::remove_all(User(""));
    fs::create_directories(User(""));
    const fs::path list = User("Profiles.dat");
    const fs::path elsewhere = User("Elsewhere");
    fs::create_directories((link ? elsewhere : list) / "inside");
    if (link) fs::create_directory_symlink(elsewhere, list);
    WritePlayer(u"ANN", 12);
    WritePlayer(u"BOB", 34);
    WriteUser("notes.Profile", "Data{\n}\n");  // no player's id
    ResetProfiles();
    PendingNotices().clear();
    LoadProfiles();

    std::vector<String> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<String>{u"ANN", u"BOB"}));
    for (const Ref<TProfile>& p : ProfilesList) EXPECT_EQ(p->Gold, p->Name == u"ANN" ? 12 : 34);
    ASSERT_TRUE(CurrentProfile);
    EXPECT_TRUE(ProfilesFileUnreadable);
    ASSERT_EQ(PendingNotices().size(), 1u);
    EXPECT_NE(PendingNotices()[0].find(u"'" + ProfilesFileUrl() + u"' could not be read"), String::npos);
    EXPECT_NE(PendingNotices()[0].find(u"listed again"), String::npos);

    // A listed player's name typed again is a name taken.
    ShowEnterName(u"", [] {}, [] {});
    Settle();
    Type(u"ann\r");
    Settle();
    EXPECT_TRUE(Open(info)) << "the name was taken as a new player's";
    EXPECT_TRUE(Open(entry));
    EXPECT_NE(ReadUser(platform::ToUtf8(NameId(u"ANN")) + ".Profile").find("Gold = 12"), std::string::npos);
    EXPECT_FALSE(fs::exists(User(platform::ToUtf8(NameId(u"ANN")) + ".Profile.kept")));

    // Saved, the players' files are written and the list is left as it is.
    PendingNotices().clear();
    EXPECT_TRUE(SaveProfiles());
    EXPECT_TRUE(PendingNotices().empty());
    EXPECT_EQ(fs::is_symlink(list), link);
    EXPECT_TRUE(fs::is_directory(list / "inside"));
    EXPECT_FALSE(fs::exists(User("Profiles.dat.kept")));
    info->HideMe();
    entry->HideMe();
    Settle();
  }
}

// A new player who takes the name of files no listed player has (left by a list edited by hand):
// the files are moved aside, never written over, and the player is told where each went.
TEST_F(PlayersOfferedTest, FilesMovedAsideForANewPlayerAreToldWhereTheyWent) {
  struct Case {
    const char* name;
    bool level;
  };
  for (const Case c : {Case{"a player file", false}, Case{"a player file and a level in progress", true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(User(""));
    fs::create_directories(User(""));
    const std::string id = platform::ToUtf8(NameId(u"ANN"));
    WritePlayer(u"ANN", 12);
    if (c.level) WriteUser(id + ".Level", "the level in progress");
    WriteUser("Profiles.dat", "Profile{\n\tName = \"BOB\"\n}\n");
    WritePlayer(u"BOB", 34);
    ResetProfiles();
    PendingNotices().clear();
    LoadProfiles();
    ASSERT_EQ(Names(), std::vector<String>{u"BOB"});
    ASSERT_TRUE(PendingNotices().empty());

    manager->Addprofile(u"ann");
    EXPECT_NE(ReadUser(id + ".Profile.kept").find("Gold = 12"), std::string::npos);
    if (c.level) {
      EXPECT_EQ(ReadUser(id + ".Level.kept"), "the level in progress");
    }
    const std::vector<std::string> moved = c.level ? std::vector<std::string>{".Profile", ".Level"}
                                                   : std::vector<std::string>{".Profile"};
    EXPECT_EQ(PendingNotices().size(), moved.size());
    for (const std::string& extension : moved)
      EXPECT_EQ(NoticesWith(u"'" + UserFolder + U(id + extension) + u"' was there before ANN took the name. It is kept "
                            u"beside it, as '" + U(id + extension) + u".kept'."),
                1u)
          << extension;
  }
}

// A listed name is offered only when its player's files can be named after it, as the name entry
// takes only such names: one character past the longest such name, or thousands of them, is told
// once, shortened, and left in the list as it stands; no file of it is written, the list does not
// grow, and the players beside it are offered and saved as always.
TEST_F(PlayersOfferedTest, AListedNameNoFileCanBeNamedAfterIsToldAndNotOffered) {
  struct Case {
    const char* name;
    String listed;
    bool offered;
  };
  const Case cases[] = {
      {"the longest name whose files can be named", String(72, u'A'), true},
      {"one character more", String(73, u'A'), false},
      {"a hundred thousand characters", String(100000, u'W'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(User(""));
    fs::create_directories(User(""));
    const std::string list = "Profile{\n\tName = \"BOB\"\n}\nProfile{\n\tName = \"" + platform::ToUtf8(c.listed) +
                             "\"\n}\nProfile{\n\tName = \"CY\"\n}\n";
    WriteUser("Profiles.dat", list);
    WritePlayer(u"BOB", 34);
    WritePlayer(u"CY", 5);
    if (c.offered) WritePlayer(c.listed, 7);
    ResetProfiles();
    PendingNotices().clear();
    LoadProfiles();

    EXPECT_EQ(Names(), c.offered ? (std::vector<String>{u"BOB", c.listed, u"CY"}) : (std::vector<String>{u"BOB", u"CY"}));
    EXPECT_FALSE(ProfilesFileDamaged);
    const String told = u"'" + ProfilesFileUrl() + u"' names '" + c.listed.substr(0, 16) + u"...', a name no file";
    EXPECT_EQ(NoticesWith(told), c.offered ? 0u : 1u);
    EXPECT_EQ(PendingNotices().size(), c.offered ? 0u : 1u);
    for (const String& notice : PendingNotices()) EXPECT_LT(notice.size(), 300u);

    // Saved twice, and once more after the list is read again in the same run: the players beside it
    // as always, nothing of the refused one, and the list the same.
    PendingNotices().clear();
    for (int save = 0; save < 3; ++save) {
      if (save == 2) {
        ProfilesList.clear();
        CurrentProfile = nullptr;
        LoadProfiles();
        PendingNotices().clear();
      }
      ASSERT_TRUE(SaveProfiles());
      EXPECT_TRUE(PendingNotices().empty());
      String written;
      ASSERT_TRUE(platform::LoadText(ProfilesFileUrl(), written));
      // The refused one after the players offered, as the players past the buttons are.
      const std::string refused = "Name = \"" + platform::ToUtf8(c.listed) + "\"\n";
      const std::string expected = c.offered ? "Name = \"BOB\"\n" + refused + "Name = \"CY\"\n"
                                             : "Name = \"BOB\"\nName = \"CY\"\n" + refused;
      EXPECT_TRUE(ListedNames(written) == expected) << "the list does not name the players as read";
      EXPECT_LT(written.size(), 5 * c.listed.size() + 200) << "the list grows";
    }
    size_t files = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(User(""))) files += e.path().extension() == ".Profile";
    EXPECT_EQ(files, c.offered ? 3u : 2u);
  }
}

// A damaged list lists again the players of the files beside it; a file named after a name no file
// can be saved under (one character past the longest) is told and left as it is.
TEST_F(PlayersOfferedTest, AFileNamedForANameThatCannotBeSavedIsNotListedAgain) {
  const std::string tooLong = platform::ToUtf8(NameId(String(73, u'A'))) + ".Profile";
  WriteUser("Profiles.dat", "Profile{\n\tName = \"BO");
  WritePlayer(u"BOB", 34);
  WriteUser(tooLong, "Data{\n}\nLog{\n}\n");
  ResetProfiles();
  PendingNotices().clear();
  LoadProfiles();
  EXPECT_EQ(Names(), std::vector<String>{u"BOB"});
  EXPECT_EQ(NoticesWith(u"'" + UserFolder + U(tooLong) + u"' is left as it is, and its player is not offered"), 1u);
  ASSERT_TRUE(SaveProfiles());
  EXPECT_EQ(ReadUser(tooLong), "Data{\n}\nLog{\n}\n");
}

// A listed name the writer cannot write as it is (a hand's "}", which reads back as "} ", or a
// character past 8 bits, which the list cannot hold): written back it would offer a player never
// made at the next start, so the list is kept aside whole, as a damaged one is, and the next start
// offers the same players. The notice shows a name of 16 characters whole, and a longer one as its
// first 16 and "...".
TEST_F(PlayersOfferedTest, AListedNameTheListCannotHoldAsItIsIsKeptAsideNotWrittenBackAsAnother) {
  struct Case {
    const char* name;
    String listed;
    String shown;  // in the notice
  };
  const String wide = u"\u4E2DBCDEFGHIJKLMNOPQ";  // 17 characters, the first past 8 bits
  ASSERT_EQ(wide.size(), 17u);
  const Case cases[] = {
      {"a hand's \"}\"", u"}", u"}"},
      {"15 characters", wide.substr(0, 15), wide.substr(0, 15)},
      {"16 characters", wide.substr(0, 16), wide.substr(0, 16)},
      {"17 characters", wide, wide.substr(0, 16) + u"..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyUserFolder();
    ASSERT_FALSE(isNameWrittenAsItIs(c.listed));
    // A character past 8 bits is read from a text marked as UTF-8, as an editor may save it.
    const bool marked = std::any_of(c.listed.begin(), c.listed.end(), [](char16_t ch) { return ch > 0xFF; });
    const std::string list = std::string(marked ? "\xEF\xBB\xBF" : "") + "Profile{\n\tName = \"BOB\"\n}\n" +
                             "Profile{\n\tName = \"" + platform::ToUtf8(c.listed) + "\"\n}\n";
    WriteUser("Profiles.dat", list);
    WritePlayer(u"BOB", 34);
    ResetProfiles();
    PendingNotices().clear();
    LoadProfiles();
    EXPECT_EQ(Names(), std::vector<String>{u"BOB"});
    EXPECT_EQ(NoticesWith(u"The players' list '" + ProfilesFileUrl() + u"' names '" + c.shown +
                          u"', a name no file can be named after. It is left there, and that player is not offered."),
              1u);
    EXPECT_EQ(ReadUser("Profiles.dat.kept"), list);
    ASSERT_TRUE(SaveProfiles());
    ProfilesList.clear();
    CurrentProfile = nullptr;
    LoadProfiles();
    EXPECT_EQ(Names(), std::vector<String>{u"BOB"});
  }
}

// A quote typed inside a listed name (the game writes none) leaves the reader inside quotes past
// the line's end, and the list may read as a name no player ever had ("Q" out of "Q"Q"): the list
// is kept aside whole, and only the players whose own files are there are offered and written back,
// whether the edited entry comes before the players the list still names or is the last of them.
TEST_F(PlayersOfferedTest, AHandsQuoteInAListedNameOffersNoPlayerWithoutAFile) {
  struct Case {
    const char* name;
    std::string typed;  // the edited entry's name line after "Name = "
  };
  const Case cases[] = {
      {"a quote inside the name", "\"Q\"Q\""},
      {"the name inside quotes of its own", "\"\"Q\"\""},
      {"a quote after a backslash", "\"Q\\\"Q\""},
      {"a stray quote at the name's end", "\"Q\"\""},
      {"garbage after the name, with a quote", "\"Q\" x\"y"},
  };
  const std::string ann = "Profile{\n\tName = \"ANN\"\n\tId = \"65-78-78\"\n}\n";
  for (const Case& c : cases) {
    for (const bool editedLast : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (editedLast ? ", after ANN" : ", before ANN"));
      EmptyUserFolder();
      const std::string edited = "Profile{\n\tName = " + c.typed + "\n\tId = \"81-34-81\"\n}\n";
      const std::string list = "CurrProfile = \"65-78-78\"\n" + (editedLast ? ann + edited : edited + ann) + "\n";
      WriteUser("Profiles.dat", list);
      WritePlayer(u"ANN", 12);
      ResetProfiles();
      LoadProfiles();
      EXPECT_EQ(Names(), std::vector<String>{u"ANN"});
      ASSERT_TRUE(CurrentProfile);
      EXPECT_EQ(CurrentProfile->Gold, 12);
      EXPECT_TRUE(ProfilesFileDamaged);
      EXPECT_EQ(ReadUser("Profiles.dat.kept"), list);
      EXPECT_EQ(NoticesWith(u"' was damaged. It is kept as it was beside it, in 'Profiles.dat.kept'"), 1u);
      EXPECT_EQ(NoticesWith(u" is missing. "), 0u);

      ASSERT_TRUE(SaveProfiles());
      String written;
      ASSERT_TRUE(platform::LoadText(ProfilesFileUrl(), written));
      EXPECT_EQ(ListedNames(written), "Name = \"ANN\"\n");
      size_t files = 0;
      for (const fs::directory_entry& e : fs::directory_iterator(User(""))) files += e.path().extension() == ".Profile";
      EXPECT_EQ(files, 1u) << "a file written for a player never made";

      // The next start reads the list written whole, with nothing to tell.
      ResetProfiles();
      PendingNotices().clear();
      LoadProfiles();
      EXPECT_EQ(Names(), std::vector<String>{u"ANN"});
      EXPECT_FALSE(ProfilesFileDamaged);
      EXPECT_TRUE(PendingNotices().empty());
    }
  }
}

// A listed player whose own file is gone plays from a new game, and is told so once, by the file;
// a player whose file is there is told nothing.
TEST_F(PlayersOfferedTest, AListedPlayerWhoseFileIsGoneIsTold) {
  struct Case {
    const char* name;
    bool levelLeft;  // the level in progress alone is still there
  };
  for (const Case c : {Case{"no file at all", false}, Case{"the level in progress alone", true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(User(""));
    fs::create_directories(User(""));
    WriteUser("Profiles.dat", "CurrProfile = \"66-79-66\"\nProfile{\n\tName = \"ANN\"\n}\nProfile{\n\tName = \"BOB\"\n}\n");
    WritePlayer(u"ANN", 12);
    if (c.levelLeft) WriteUser(platform::ToUtf8(NameId(u"BOB")) + ".Level", "the level in progress");
    ResetProfiles();
    PendingNotices().clear();
    LoadProfiles();
    ASSERT_EQ(Names(), (std::vector<String>{u"ANN", u"BOB"}));
    ASSERT_EQ(PendingNotices().size(), 1u);
    EXPECT_EQ(PendingNotices()[0], u"The player file '" + ProfilesList[1]->GetProfileUrl() +
                                       u"' of BOB is missing. BOB starts from a new game.");
    EXPECT_EQ(ProfilesList[1]->Gold, 0);
    EXPECT_EQ(ProfilesList[0]->Gold, 12);

    // Saved, the file is there again, and the next start has nothing to tell.
    PendingNotices().clear();
    ASSERT_TRUE(SaveProfiles());
    ResetProfiles();
    LoadProfiles();
    EXPECT_TRUE(PendingNotices().empty());
  }
}

// A listed name wider than its button (the longest name whose files can be named, typed into the
// list by hand) shows on one line inside it, ending in "..."; a name that fits shows whole.
TEST_F(PlayersOfferedTest, ANameWiderThanItsButtonShowsOnOneLineInsideIt) {
  struct Case {
    const char* name;
    String listed;
    bool cut;
  };
  const Case cases[] = {
      {"a name that fits", u"ANN", false},
      {"the longest name", String(72, u'W'), true},
      {"words that would wrap", u"WWWWW WWWWW WWWWW WWWWW WWWWW", true},
  };
  // The shipped style's font and size.
  const Ref<TTextClass> style = CreateTextClass(
      GetAppFont(u"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 36), nullptr, nullptr, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProfiles();
    AddListed(c.listed);
    CurrentProfile = ProfilesList.front();
    ShowPopUp(manager);
    Settle();
    ASSERT_TRUE(manager->Button_Profile[0]);
    for (const Ref<TUITextBox>& text : manager->Button_Profile[0]->Text)
      if (text) text->Class = style;
    manager->BuildProfilesUI();
    ASSERT_TRUE(manager->Button_Profile[0]);
    int boxes = 0;
    for (const Ref<TUITextBox>& text : manager->Button_Profile[0]->Text) {
      if (!text || !text->TextBox) continue;
      ++boxes;
      ClassManager::SetTextClass(text->Class);
      ASSERT_GT(ClassTextWidth(u"W"), 0);
      EXPECT_EQ(text->TextBox->lines.size(), 1u);
      for (const Ref<TWordLine>& line : text->TextBox->lines) EXPECT_LE(line->width, text->Dim->w);
      EXPECT_EQ(text->CurrText.ends_with(u"..."), c.cut) << platform::ToUtf8(text->CurrText);
      EXPECT_TRUE(text->CurrText.starts_with(c.cut ? c.listed.substr(0, 5) : c.listed));
    }
    EXPECT_GT(boxes, 0);
    manager->HideMe();
    Settle();
  }
}

}  // namespace
}  // namespace profiletest
