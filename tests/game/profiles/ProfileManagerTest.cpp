// The shipped profile manager over the real frame steps, opened as the title will open it:
// picking, renaming, adding and deleting players, a full list and one longer than the buttons.
#include "PlayersFixture.h"

#include <algorithm>

namespace profiletest {
namespace {

class ProfileManagerTest : public PlayersFixture {
protected:
  // The players in list order, the current one and "Profiles.dat" saved.
  void MakePlayers(const std::vector<String>& names, int current) {
    for (const String& name : names) AddListed(name);
    CurrentProfile = current >= 0 ? ProfilesList[static_cast<size_t>(current)] : nullptr;
    ProfilesLoaded = 1;
    ASSERT_TRUE(SaveProfiles());
  }
  // A step: a click on one of the manager's widgets ("Info:" for the message's), or typed keys.
  void Do(const std::string& step) {
    if (step.rfind("type:", 0) == 0) {
      Type(U(step.substr(5)));
      Settle();
      return;
    }
    if (step.rfind("Info:", 0) == 0) {
      Click(info->FindGameObject(U(step.substr(5))));
      return;
    }
    Click(manager->FindGameObject(U(step)));
  }
  std::vector<String> Names() const {
    std::vector<String> names;
    for (const Ref<TProfile>& p : ProfilesList) names.push_back(p->Name);
    return names;
  }
  // What the buttons show: a name per enabled button, "*" after the current player's.
  std::vector<String> Shown() const {
    std::vector<String> shown;
    for (size_t i = 0; i < manager->Button_Profile.size(); ++i) {
      const Ref<TUIButton>& button = manager->Button_Profile[i];
      if (!button->isEnabled) continue;
      shown.push_back(button->Text[0]->CurrText + (manager->Profile_Picked[i]->isEnabled ? u"*" : u""));
    }
    return shown;
  }
  static bool UserFile(const String& url) { return platform::FileType(url) == platform::FILETYPE_FILE; }
  static String ListText() {
    String text;
    platform::LoadText(ProfilesFileUrl(), text);
    return text;
  }
};

TEST_F(ProfileManagerTest, TheShippedScreenHasEveryObjectTheManagerBinds) {
  EXPECT_TRUE(manager->Button_Ok);
  EXPECT_TRUE(manager->Button_Add);
  EXPECT_TRUE(manager->Button_Rename);
  EXPECT_TRUE(manager->Button_Delete);
  ASSERT_EQ(manager->Button_Profile.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(manager->Button_Profile[i]) << i;
    EXPECT_TRUE(manager->Profile_Picked[i]) << i;
  }
  EXPECT_FALSE(manager->GetTxt(2).empty());
}

TEST_F(ProfileManagerTest, TheManagersTable) {
  struct Case {
    const char* what;
    std::vector<String> players;
    int current;
    std::vector<std::string> steps;
    std::vector<String> names;  // the list afterwards
    std::vector<String> shown;  // the buttons afterwards
    bool listRewritten;
    int add, del;  // whether Add and Delete are active afterwards
  };
  const std::vector<Case> cases = {
      {"pick", {u"ANN", u"BO", u"CY"}, 0, {"Profile_2"}, {u"ANN", u"BO", u"CY"}, {u"ANN", u"BO*", u"CY"}, false, 1, 1},
      {"pick past the list", {u"ANN"}, 0, {"Profile_2"}, {u"ANN"}, {u"ANN*"}, false, 1, 1},
      {"rename", {u"ANN", u"BO"}, 1, {"Button_Rename"}, {u"ANN", u"BO"}, {u"ANN", u"BO*"}, false, 1, 1},
      {"delete current", {u"ANN", u"BO", u"CY"}, 1, {"Button_Delete", "Info:Button_Ok"},
       {u"ANN", u"CY"}, {u"ANN*", u"CY"}, true, 1, 1},
      {"delete declined", {u"ANN", u"BO"}, 1, {"Button_Delete", "Info:Button_Cancel"},
       {u"ANN", u"BO"}, {u"ANN", u"BO*"}, false, 1, 1},
      {"delete last", {u"ANN"}, 0, {"Button_Delete", "Info:Button_Ok", "Button_Delete"}, {}, {}, true, 1, 0},
      {"add", {u"ANN"}, 0, {"Button_Add", "type:bob\r"}, {u"ANN", u"BOB"}, {u"ANN", u"BOB*"}, true, 1, 1},
      {"add the sixth", {u"A", u"B", u"C", u"D", u"E"}, 0, {"Button_Add", "type:f\r"},
       {u"A", u"B", u"C", u"D", u"E", u"F"}, {u"A", u"B", u"C", u"D", u"E", u"F*"}, true, 0, 1},
      // The inactive Add says why it does nothing.
      {"full list", {u"A", u"B", u"C", u"D", u"E", u"F"}, 2, {"Button_Add", "Info:Button_Ok", "type:g\r"},
       {u"A", u"B", u"C", u"D", u"E", u"F"}, {u"A", u"B", u"C*", u"D", u"E", u"F"}, false, 0, 1},
      {"ok closes", {u"ANN"}, 0, {"Button_Ok"}, {u"ANN"}, {u"ANN*"}, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProfiles();
    std::filesystem::remove_all(platform::ToUtf8(UserFolder));
    std::filesystem::create_directories(platform::ToUtf8(UserFolder));
    platform::ForgetFolderCache();
    MakePlayers(c.players, c.current);
    const String listBefore = ListText();
    ShowPopUp(manager);
    Settle();
    for (const std::string& step : c.steps) Do(step);

    EXPECT_EQ(Names(), c.names);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(ListText() != listBefore, c.listRewritten);
    EXPECT_EQ(manager->Button_Add->isActivated, c.add);
    EXPECT_EQ(manager->Button_Delete->isActivated, c.del);
    EXPECT_FALSE(Open(info));
    EXPECT_FALSE(Open(entry));
    EXPECT_EQ(Open(manager), c.steps.back() != "Button_Ok");
    // Only a deleted player's files are gone; a new one's are written.
    for (const String& name : c.players) {
      Ref<TProfile> probe = New<TProfile>();
      probe->Name = name;
      const bool kept = std::find(c.names.begin(), c.names.end(), name) != c.names.end();
      EXPECT_EQ(UserFile(probe->GetProfileUrl()), kept) << platform::ToUtf8(name);
    }
    if (c.names.size() > c.players.size()) {
      EXPECT_EQ(CurrentProfile->Name, c.names.back());
      EXPECT_EQ(CurrentProfile->CurrChar, entry->CurrChar);
      EXPECT_TRUE(UserFile(CurrentProfile->GetProfileUrl()));
    }
    // What was saved loads back as it stands.
    const std::vector<String> names = Names();
    const String current = CurrentProfile ? CurrentProfile->Name : String();
    if (c.listRewritten) {
      ResetProfiles();
      LoadProfiles();
      EXPECT_EQ(Names(), names);
      EXPECT_EQ(CurrentProfile ? CurrentProfile->Name : String(), current);
    }
    if (Open(manager)) ClosePopUp(manager);
    Settle();
  }
}

// Deleting the current player takes its level in progress along; the question's Cancel keeps it.
TEST_F(ProfileManagerTest, DeletingAPlayerRemovesBothOfItsFiles) {
  MakePlayers({u"ANN", u"BO"}, 1);
  Ref<TProfile> bo = CurrentProfile;
  bo->CurrLevel = GetProfileSeams().LoadLevel(Level("Level-1-1.ml"));
  ASSERT_TRUE(bo->Save());
  ASSERT_TRUE(UserFile(bo->GetProfileLevelUrl()));
  ShowPopUp(manager);
  Settle();
  Do("Button_Delete");
  ASSERT_TRUE(Open(info));
  EXPECT_EQ(info->Text->CurrText, u"Delete BO and all of their progress? ANN will be the player then.");
  Do("Info:Button_Ok");
  EXPECT_FALSE(UserFile(bo->GetProfileUrl()));
  EXPECT_FALSE(UserFile(bo->GetProfileLevelUrl()));
  EXPECT_FALSE(bo->CurrLevel);
  EXPECT_EQ(CurrentProfile, ProfilesList.front());
}

// The delete question names the player it deletes and the one picked after it, the first other
// player of the list; the last player's question names no one after.
TEST_F(ProfileManagerTest, TheDeleteQuestionNamesThePlayerAndTheOneWhoFollows) {
  struct Case {
    std::vector<String> players;
    int current;
    String question;
  };
  const Case cases[] = {
      {{u"ANN", u"BO", u"CY"}, 1, u"Delete BO and all of their progress? ANN will be the player then."},
      {{u"ANN", u"BO", u"CY"}, 0, u"Delete ANN and all of their progress? BO will be the player then."},
      {{u"ANN"}, 0, u"Delete ANN and all of their progress?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.question));
    ResetProfiles();
    MakePlayers(c.players, c.current);
    ShowPopUp(manager);
    Settle();
    Do("Button_Delete");
    ASSERT_TRUE(Open(info));
    EXPECT_EQ(info->Text->CurrText, c.question);
    const String next = c.players.size() > 1 ? c.players[c.current == 0 ? 1 : 0] : String();
    Do("Info:Button_Ok");
    EXPECT_EQ(CurrentProfile ? CurrentProfile->Name : String(), next);
    if (Open(manager)) ClosePopUp(manager);
    Settle();
  }
}

// A change to the list is worked out, updated and drawn at once: the pick draws the pictures and
// texts the next drawing of the children gives, and the widgets have looked at the pointer again.
TEST_F(ProfileManagerTest, BuildingTheListUpdatesAndDrawsTheChildrenOnce) {
  MakePlayers({u"ANN", u"BO"}, 0);
  ShowPopUp(manager);
  Settle();
  const Ref<TGameObject> ok = manager->Button_Ok;
  Mouse::x = static_cast<int>(ok->x + ok->Dim->w * ok->ScaleX * 0.5f);
  Mouse::y = static_cast<int>(ok->y + ok->Dim->h * ok->ScaleY * 0.5f);
  manager->ClearUIObjects();
  std::vector<platform::DrawCall> during;
  {
    platform::DrawRecorder rec;
    manager->PickProfileByIndex(1);
    during = rec.Calls();
  }
  EXPECT_EQ(manager->Over_UIObject.Get(), ok.Get());
  EXPECT_EQ(Shown(), (std::vector<String>{u"ANN", u"BO*"}));
  platform::DrawRecorder rec;
  manager->DrawChildren();
  ASSERT_FALSE(during.empty());
  ASSERT_EQ(during.size(), rec.Calls().size());
  for (size_t i = 0; i < during.size(); ++i) {
    EXPECT_EQ(during[i].op, rec.Calls()[i].op) << i;
    EXPECT_EQ(during[i].image.Get(), rec.Calls()[i].image.Get()) << i;
    EXPECT_EQ(during[i].text, rec.Calls()[i].text) << i;
  }
}

TEST_F(ProfileManagerTest, ALongerListShowsTheFirstPlayersAndKeepsTheRest) {
  std::vector<String> players;
  for (int i = 1; i <= 8; ++i) players.push_back(U("P" + std::to_string(i)));
  MakePlayers(players, 7);
  ResetProfiles();
  LoadProfiles();
  // As many players as there are buttons are loaded; the current one had none, so the first is.
  ASSERT_EQ(ProfilesList.size(), 6u);
  ShowPopUp(manager);
  Settle();
  EXPECT_EQ(Shown(), (std::vector<String>{u"P1*", u"P2", u"P3", u"P4", u"P5", u"P6"}));
  EXPECT_EQ(manager->Button_Add->isActivated, 0);
  Do("Button_Add");
  ASSERT_TRUE(Open(info));
  EXPECT_EQ(info->Text->CurrText, manager->GetTxt(3));
  EXPECT_FALSE(info->Button_Cancel->isEnabled);
  Do("Info:Button_Ok");
  manager->AddNewProfile();  // as the title may call it
  EXPECT_FALSE(Open(entry));
  Do("Profile_6");
  EXPECT_EQ(CurrentProfile->Name, u"P6");
  Do("Button_Delete");
  Do("Info:Button_Ok");
  EXPECT_EQ(Shown(), (std::vector<String>{u"P1*", u"P2", u"P3", u"P4", u"P5"}));
  // The players past the buttons stayed listed: the next start shows the seventh.
  ResetProfiles();
  LoadProfiles();
  ASSERT_EQ(ProfilesList.size(), 6u);
  EXPECT_EQ(ProfilesList.back()->Name, u"P7");
  ASSERT_EQ(ProfilesBeyondLimit.size(), 1u);
  EXPECT_EQ(BlockGetString(ProfilesBeyondLimit[0], u"Name"), u"P8");
}

TEST_F(ProfileManagerTest, TheFirstPlayerIsNamedWithoutAWayOut) {
  ProfilesLoaded = 1;
  ShowPopUp(manager);
  Settle();
  EXPECT_EQ(Shown(), std::vector<String>{});
  EXPECT_EQ(manager->Button_Delete->isActivated, 0);
  Do("Button_Delete");
  manager->DeleteProfile();
  manager->DeleteCurrProfile();  // used to end the program with no player current
  EXPECT_FALSE(Open(info));
  Do("Button_Add");
  ASSERT_TRUE(Open(entry));
  EXPECT_EQ(entry->Button_Cancel->isActivated, 0);
  Do("type:\x1b");
  EXPECT_TRUE(Open(entry));
  Do("type:zoe\r");
  EXPECT_FALSE(Open(entry));
  EXPECT_EQ(Shown(), std::vector<String>{u"ZOE*"});
  EXPECT_EQ(manager->Button_Delete->isActivated, 1);
}

}  // namespace
}  // namespace profiletest
