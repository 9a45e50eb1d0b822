// The notices of the players' files: when one shows (over one of the game's own screens, the
// message pop-up free and no pop-up moving), one after another and each text once while it waits;
// and the save failures they tell, once a failure of each file until that file saves.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenCrosser.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/ui/UIButton.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/screens/PopUp.h"
#include "gamebase/screens/PopUpFixture.h"
#include "platform/Files.h"
#include "support/FrameDriver.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace {

using popuptest::kPopUpFile;

class NoticesTest : public popuptest::PopUpFixture {
protected:
  void SetUp() override {
    PopUpFixture::SetUp();
    for (const char16_t* name : {u"Info", u"Other"}) {
      platform::CreateDir(PopUpsFolder + name + u"/", true);
      ASSERT_TRUE(platform::WriteFileAtomic(PopUpsFolder + name + u"/" + name + u".AppScreen", kPopUpFile));
    }
    platform::ForgetFolderCache();
    PendingNotices().clear();
    FailingSaves().clear();
    game = New<TGameScreen>();
    game->Name = u"Game";
    plain = New<TAppScreen>();
    plain->Name = u"Logo";
    // Registered as the game's screens are, where the notices look for the message pop-up.
    MainLoop::AddScreen(game);
    MainLoop::AddScreen(plain);
    MainLoop::SetCurrScreen(game);
    CreateInfoPopUp();
    other = New<TInfoPopUp>();
    other->Init(106, u"Other");
  }
  void TearDown() override {
    PendingNotices().clear();
    FailingSaves().clear();
    PopUpFixture::TearDown();
  }
  bool InfoOpen() const {
    for (const Ref<TAppScreen>& s : {Ref<TAppScreen>(game), plain})
      if (s->isPopUp(InfoPopUp())) return true;
    return false;
  }
  String InfoText() const { return InfoPopUp()->Text ? InfoPopUp()->Text->CurrText : String(); }
  // Frames until no pop-up shows or hides.
  void Settle() {
    for (int i = 0; i < 200 && (InfoPopUp()->isPopUpAnimating() || other->isPopUpAnimating()); ++i) Frame();
  }
  // Ok of the message pop-up, alone in the middle under the text, then the hide.
  void PressOk() {
    Click(960, 660);
    Settle();
  }

  Ref<TGameScreen> game;
  Ref<TAppScreen> plain;
  Ref<TInfoPopUp> other;
};

// Each row keeps one condition from holding; the notice waits while it does not and shows as
// soon as it does.
TEST_F(NoticesTest, ANoticeWaitsForAGameScreenAFreeMessagePopUpAndNoPopUpMoving) {
  struct Case {
    const char* name;
    std::function<void()> hold;  // what keeps the notice waiting
    std::function<void()> free;  // what ends that
  };
  const Case cases[] = {
      {"the message pop-up not set up yet", [] {},
       [] { InfoPopUp()->Setup(); }},
      {"a screen not of the game's own (the logo, the loading screen)",
       [this] { MainLoop::SetCurrScreen(plain); },
       [this] { MainLoop::SetCurrScreen(game); }},
      {"a fade between screens", [] { MainLoop::SetCurrScreen(GetScreenCrosser()); },
       [this] { MainLoop::SetCurrScreen(game); }},
      {"no screen", [] { MainLoop::SetCurrScreen(nullptr); },
       [this] { MainLoop::SetCurrScreen(game); }},
      {"the message pop-up asking a question",
       [this] {
         ShowInfo(u"Sure?", [] {}, [] {});
         Settle();
       },
       [this] {
         ClosePopUp(InfoPopUp());
         Settle();
       }},
      {"another pop-up still showing", [this] { ShowPopUp(other); },
       [this] { Settle(); }},
      {"another pop-up hiding",
       [this] {
         ShowPopUp(other);
         Settle();
         HidePopUp(other);
       },
       [this] { Settle(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainLoop::SetCurrScreen(game);
    if (std::string(c.name) != "the message pop-up not set up yet" && !InfoPopUp()->isSetupedAllready)
      InfoPopUp()->Setup();
    if (!other->isSetupedAllready) other->Setup();
    PendingNotices().clear();
    c.hold();
    ShowNotice(u"The file could not be written.");
    UpdateNotices();
    EXPECT_FALSE(InfoOpen() && InfoText() == u"The file could not be written.") << "shown while it should wait";
    EXPECT_EQ(PendingNotices().size(), 1u);
    c.free();
    UpdateNotices();
    EXPECT_TRUE(InfoOpen()) << "not shown once it could be";
    EXPECT_EQ(InfoText(), u"The file could not be written.");
    EXPECT_TRUE(PendingNotices().empty());
    // Ok alone, which only closes it.
    EXPECT_EQ(InfoPopUp()->Button_Cancel->isEnabled, 0);
    Settle();
    PressOk();
    EXPECT_FALSE(InfoOpen());
    if (game->isPopUp(other)) ClosePopUp(other);
  }
  // A pop-up that stands still is no reason to wait: the notice shows over it.
  MainLoop::SetCurrScreen(game);
  ShowPopUp(other);
  Settle();
  ShowNotice(u"Over another.");
  UpdateNotices();
  EXPECT_TRUE(InfoOpen());
  EXPECT_EQ(InfoText(), u"Over another.");
}

TEST_F(NoticesTest, NoticesShowOneAfterAnotherOldestFirstEachTextOnceWhileItWaits) {
  InfoPopUp()->Setup();
  other->Setup();
  MainLoop::SetCurrScreen(plain);  // said while the game loads
  ShowNotice(u"First.");
  ShowNotice(u"Second.");
  ShowNotice(u"First.");
  EXPECT_EQ(PendingNotices(), (std::deque<String>{u"First.", u"Second."}));
  Frames(40);
  EXPECT_FALSE(InfoOpen());
  MainLoop::SetCurrScreen(game);
  std::vector<String> shown;
  for (int i = 0; i < 4; ++i) {
    Frames(2);
    if (!InfoOpen()) break;
    shown.push_back(InfoText());
    // The next waits while this one shows.
    Frames(40);
    EXPECT_EQ(InfoText(), shown.back());
    EXPECT_EQ(PendingNotices().size(), i == 0 ? 1u : 0u);
    PressOk();
  }
  EXPECT_EQ(shown, (std::vector<String>{u"First.", u"Second."}));
  Frames(40);
  EXPECT_FALSE(InfoOpen()) << "a notice shown twice";
  // Said again once it was shown: a new notice.
  ShowNotice(u"First.");
  Frames(2);
  EXPECT_TRUE(InfoOpen());
  EXPECT_EQ(InfoText(), u"First.");
  // Each is a warning as well, for the log.
  EXPECT_FALSE(RecentReports().empty());
}

// A file's failed save is told once, naming it, until that file saves; each file on its own.
TEST_F(NoticesTest, AFailedSaveIsToldOncePerFileUntilThatFileSaves) {
  struct Step {
    const char* what;
    bool saved;  // the file saved; else its save failed
    const char16_t* file;
    bool told;
  };
  const Step steps[] = {
      {"A fails", false, u"/u/A.Profile", true},
      {"A fails again", false, u"/u/A.Profile", false},
      {"B fails", false, u"/u/B.Level", true},
      {"B saves", true, u"/u/B.Level", false},
      {"A fails once more", false, u"/u/A.Profile", false},
      {"B fails after it saved", false, u"/u/B.Level", true},
      {"A saves", true, u"/u/A.Profile", false},
      {"A fails after it saved", false, u"/u/A.Profile", true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    PendingNotices().clear();
    ClearRecentReports();
    const String text = u"The file '" + String(s.file) + u"' could not be written.";
    if (s.saved)
      ReportSaved(s.file);
    else
      ReportSaveFailure(s.file, text);
    ASSERT_EQ(PendingNotices().size(), s.told ? 1u : 0u);
    if (s.told) {
      EXPECT_NE(PendingNotices()[0].find(text), String::npos) << "the file is not named";
    }
    // Every failure is a warning, told or not.
    EXPECT_EQ(RecentReports().empty(), s.saved);
  }
}

}  // namespace
