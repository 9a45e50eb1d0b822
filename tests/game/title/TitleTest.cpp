// The title screen over its shipped screen file: nothing reacts until there is a player, each
// button leads where it should, the quit question, and the loading screen's hand-over with the
// decoration's animations started once.
#include "tests/game/title/FrontFixture.h"

#include <algorithm>
#include <vector>

#include "game/shell/LoadingScreen.h"

namespace {

using fronttest::FrontFixture;

class TitleTest : public FrontFixture {};

TEST_F(TitleTest, WithoutAPlayerTheNameEntryOpensOnceAndNoButtonReacts) {
  MakeFront();
  int asked = 0;
  // The name entry stands in as a pop-up: while it is shown the title is not updated.
  GetFrontSeams().AddNewProfile = [&asked] {
    ++asked;
    ShowPopUp(GameModePopUp());
  };
  Frames(5);
  EXPECT_EQ(asked, 1);
  GetCurrentScreen()->HideAllPopUps();
  GetFrontSeams().AddNewProfile = [&asked] { ++asked; };
  asked = 0;
  for (const char16_t* name : {u"Play", u"Settings", u"Quit"}) {
    Click(TitleScreen()->FindGameObject(name));
    EXPECT_FALSE(Top()) << platform::ToUtf8(name);
  }
  EXPECT_GT(asked, 0);
}

TEST_F(TitleTest, EachButtonLeadsToItsPopUpOrItsHook) {
  MakeFront();
  GivePlayer();
  std::vector<std::string> hooks;
  GetFrontSeams().ShowProfiles = [&hooks] { hooks.push_back("profiles"); };
  GetFrontSeams().ShowMiniGames = [&hooks] { hooks.push_back("mini-games"); };
  GetFrontSeams().ShowAwards = [&hooks] { hooks.push_back("awards"); };
  struct Case {
    const char16_t* button;
    bool savedGame;
    Ref<TAppPopUp> popup;  // Null: a hook
    const char* hook;
  };
  const Case cases[] = {
      {u"Play", false, GameModePopUp(), ""},   {u"Play", true, ContinueGamePopUp(), ""},
      {u"Settings", false, OptionsPopUp(), ""}, {u"Quit", false, InfoPopUp(), ""},
      {u"Profiles", false, nullptr, "profiles"}, {u"BonusGames", false, nullptr, "mini-games"},
      {u"Credits", false, nullptr, "awards"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.button));
    hooks.clear();
    CurrentProfile->Screen = c.savedGame ? Ref<TAppScreen>(TitleScreen()) : nullptr;
    Click(TitleScreen()->FindGameObject(c.button));
    EXPECT_EQ(Top(), c.popup);
    EXPECT_EQ(hooks, c.popup ? std::vector<std::string>{} : std::vector<std::string>{c.hook});
    GetCurrentScreen()->HideAllPopUps();
  }
}

// The logo and every button give way to a pop-up: a panel's edge never cuts through a button
// (the pace question's foot through Mini-games, say) nor a ribbon through the logo's.
TEST_F(TitleTest, TheLogoAndTheButtonsGiveWayToAPopUpAndComeBackAfterIt) {
  MakeFront();
  GivePlayer();
  const char16_t* names[] = {u"Logo", u"Play", u"Profiles", u"Settings", u"BonusGames", u"Credits", u"Quit"};
  std::vector<Ref<TGameObject>> objects;
  for (const char16_t* name : names) {
    objects.push_back(TitleScreen()->FindGameObject(name));
    ASSERT_TRUE(objects.back()) << platform::ToUtf8(name);
  }
  Frames(2);
  for (const Ref<TGameObject>& object : objects) EXPECT_FLOAT_EQ(object->RGB->a, 1) << platform::ToUtf8(object->Name);
  Click(TitleScreen()->ButtonPlay);
  ASSERT_EQ(Top(), GameModePopUp());
  // Gone within the pop-up's own show, and never coming back while it stands.
  std::vector<std::vector<float>> alphas(objects.size());
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    for (size_t k = 0; k < objects.size(); ++k) alphas[k].push_back(objects[k]->RGB->a);
  }
  for (size_t k = 0; k < objects.size(); ++k) {
    SCOPED_TRACE(platform::ToUtf8(objects[k]->Name));
    EXPECT_FLOAT_EQ(alphas[k].back(), 0);
    EXPECT_TRUE(std::is_sorted(alphas[k].rbegin(), alphas[k].rend()));
  }
  GetCurrentScreen()->HideAllPopUps();
  Frames(20);
  for (const Ref<TGameObject>& object : objects) EXPECT_FLOAT_EQ(object->RGB->a, 1) << platform::ToUtf8(object->Name);
}

TEST_F(TitleTest, TheQuitQuestionCancelledKeepsTheTitleAndConfirmedSavesAndEnds) {
  MakeFront();
  GivePlayer();
  Click(TitleScreen()->ButtonQuit);
  ASSERT_TRUE(Open(InfoPopUp()));
  EXPECT_EQ(InfoText(), TitleScreen()->GetTxt(5));
  EXPECT_NE(InfoText().find(u"quit"), String::npos);
  Click(InfoPopUp()->Button_Cancel);
  EXPECT_FALSE(Open(InfoPopUp()));
  EXPECT_EQ(GetCurrentScreen(), TitleScreen());
  EXPECT_TRUE(ends_.empty());

  Click(TitleScreen()->ButtonQuit);
  Click(InfoPopUp()->Button_Ok);
  EXPECT_EQ(ends_, std::vector<int>{0});
  EXPECT_TRUE(AppEndDone());
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "User" / "Settings.txt"));
}

TEST_F(TitleTest, TheLoadingScreenHandsOverToTheTitleAndItsDecorationStartsOnce) {
  dir_.Write("LoadingScreen/LoadingScreen.AppScreen",
             "Data{\n\tType = 0\n\tFlags = \"1 0 0 0 1 1\"\n}\n"
             "Object{\n\tType = 2, \"TUIImage\"\n\tBase = \"ImageBack\", 1\n\tUrl = \"Back.bmp\"\n}\n"
             "Object{\n\tType = 2, \"TUIImage\"\n\tBase = \"BarBack\", 2\n\tUrl = \"Bar.bmp\"\n}\n"
             "Object{\n\tType = 2, \"TUIImage\"\n\tBase = \"Bar\", 3\n\tUrl = \"Bar.bmp\"\n}\n"
             "Object{\n\tType = 2, \"TUIImage\"\n\tBase = \"ImageBack2\", 4\n\tUrl = \"Bar.bmp\"\n}\n");
  dir_.Write("LoadingScreen/Back.bmp", mediatest::Bmp(4, 4));
  dir_.Write("LoadingScreen/Bar.bmp", mediatest::Bmp(8, 2));
  TLoadingScreen::StaticClass();
  Ref<TLoadingScreen> loading = CreateLoadingScreen();
  loading->Setup();
  CreateInfoPopUp();
  CreateFrontScreens();
  MainLoop::SetCurrScreen(loading);
  GivePlayer();  // as if read from the players' list

  int frames = 0;
  while (GetCurrentScreen() != TitleScreen() && frames++ < 400) Frames(1);
  ASSERT_EQ(GetCurrentScreen(), TitleScreen());
  EXPECT_EQ(ProfilesLoaded, 1);
  const int64_t switched = AppTime();

  // The logo's looped default animation runs from the switch on and is not restarted later.
  const Ref<TGameObject> logo = TitleScreen()->FindGameObject(u"Logo");
  ASSERT_TRUE(logo);
  const Ref<TAppAnimator> animator = AnimatorOf(*logo);
  ASSERT_TRUE(animator);
  ASSERT_TRUE(animator->DefaultAnim);
  EXPECT_EQ(animator->CurrAnim, animator->DefaultAnim);
  EXPECT_EQ(animator->isLooped, 1);
  const int64_t started = animator->AnimTimer->StartTime;
  EXPECT_GE(started, switched - 17);
  Frames(30);
  EXPECT_EQ(animator->AnimTimer->StartTime, started);
  EXPECT_EQ(TitleScreen()->WasFirstTime, 1);
  EXPECT_FALSE(loading->LoadingImage->Image);  // the bar was let go on the title's first update
}

// What the player must learn of their files waits for the title and shows in the message
// pop-up, one notice after another: here a player whose file cannot be read, and a second notice.
TEST_F(TitleTest, NoticesWaitForTheTitleAndShowOneAfterAnother) {
  dir_.Write("LoadingScreen/LoadingScreen.AppScreen",
             "Data{\n\tType = 0\n\tFlags = \"1 0 0 0 1 1\"\n}\n"
             "Object{\n\tType = 2, \"TUIImage\"\n\tBase = \"ImageBack\", 1\n\tUrl = \"Bar.bmp\"\n}\n"
             "Object{\n\tType = 2, \"TUIImage\"\n\tBase = \"BarBack\", 2\n\tUrl = \"Bar.bmp\"\n}\n"
             "Object{\n\tType = 2, \"TUIImage\"\n\tBase = \"Bar\", 3\n\tUrl = \"Bar.bmp\"\n}\n"
             "Object{\n\tType = 2, \"TUIImage\"\n\tBase = \"ImageBack2\", 4\n\tUrl = \"Bar.bmp\"\n}\n");
  dir_.Write("LoadingScreen/Bar.bmp", mediatest::Bmp(8, 2));
  dir_.Write("User/Profiles.dat", "CurrProfile = \"65-78-78\"\nProfile{\n\tName = \"ANN\"\n}\n");
  // A folder where the player's file should be: no one can read it as a file.
  std::filesystem::create_directories(dir_.Path() / "User/65-78-78.Profile");
  TLoadingScreen::StaticClass();
  Ref<TLoadingScreen> loading = CreateLoadingScreen();
  loading->Setup();
  CreateInfoPopUp();
  CreateFrontScreens();
  MainLoop::SetCurrScreen(loading);
  PendingNotices().clear();
  ShowNotice(u"Second notice.");
  ShowNotice(u"Second notice.");  // the same again is said once
  Frames(3);
  EXPECT_FALSE(Top()) << "a notice over the loading screen";

  int frames = 0;
  while (GetCurrentScreen() != TitleScreen() && frames++ < 400) Frames(1);
  ASSERT_EQ(GetCurrentScreen(), TitleScreen());
  Frames(40);
  ASSERT_EQ(Top(), InfoPopUp());
  EXPECT_EQ(InfoText(), u"Second notice.");
  Click(InfoPopUp()->Button_Ok);
  Frames(40);  // the next one shows as the first has gone
  ASSERT_EQ(Top(), InfoPopUp());
  EXPECT_NE(InfoText().find(UserFolder + u"65-78-78.Profile' of ANN could not be read"), String::npos)
      << platform::ToUtf8(InfoText());
  Click(InfoPopUp()->Button_Ok);
  EXPECT_FALSE(Open(InfoPopUp()));
  EXPECT_TRUE(PendingNotices().empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "User/65-78-78.Profile"));
}

}  // namespace
