#pragma once
// The play screen on the shipped data folder with the tutorial installed: a player in a
// tutorial level, frames on a replaced clock, and clicks where the board and the panels are.
#include "game/maingame/MainGameFixture.h"
#include "game/tutorial/MiniTutorial.h"
#include "game/tutorial/TutorialDisplayer.h"
#include "game/tutorial/TutorialLessons.h"
#include "game/tutorial/TutorialStartup.h"

namespace tutorialtest {

class TutorialFixture : public maingametest::MainGameFixture {
protected:
  void SetUp() override {
    MainGameFixture::SetUp();
    if (HasFatalFailure()) return;
    RegisterTutorialClasses();
    InstallTutorial();
    // The screen was set up before the hooks were filled: what its set-up would have done.
    SetupTutorialTips();
    displayer = Cast<TTutorialDisplayer>(game->TutorialDisplayer);
    ASSERT_TRUE(displayer) << "the play screen's TutorialDisplayer is not a TTutorialDisplayer";
  }
  void TearDown() override {
    displayer = nullptr;
    TutorialTips().clear();
    TutorialArrowImage() = nullptr;
    MiniTutorialPopUp() = nullptr;
    MainGameFixture::TearDown();
  }

  // The shipped tutorial level n, as the game flow starts it, played up to the end of its build-up.
  void StartTutorialLevel(int n) {
    CurrentProfile->TutorialLevel = n;
    CurrentProfile->TutorialState = 1;
    platform::ForgetFolderCache();
    level = LoadDurezezLevel(BaseDir + u"MainGame/Levels/Tutorial-Level-" + platform::IntToString(n) + u".ml");
    ASSERT_TRUE(level);
    GetProfileSeams().SetLevel(level);
    MainLoop::SetCurrScreen(game);
    game->Start();
    game->Prepare();
    RunUntilState(TMainGame::kGame);
    ASSERT_EQ(game->State, TMainGame::kGame);
  }

  // The current tip's class name, empty without one.
  std::string CurrTipName() const {
    return displayer->CurrTip ? platform::ToUtf8(displayer->CurrTip->Name) : std::string();
  }
  // Frames until the tip with that class name shows fully; false when it does not come.
  bool WaitForTip(const std::string& name, int limit = 400) {
    for (int n = 0; n < limit; ++n) {
      if (CurrTipName() == name && displayer->ShowA >= 1.0f && displayer->CurrTip->Time == 0) return true;
      Frame();
    }
    return false;
  }

  void ClickNamed(StringView name) {
    Ref<TGameObject> o = game->FindGameObject(name);
    ASSERT_TRUE(o) << platform::ToUtf8(name);
    PointAtObject(o);
    Click();
  }
  void PickHand() { ClickNamed(u"Tool_Hand"); }
  void PickHammer() { ClickNamed(u"Tool_Hammer"); }
  void PickColor(int layer) { ClickNamed(u"Color" + platform::IntToString(layer)); }

  // A click on a cell, then the frames until its uncover animation has ended: the board takes no
  // new line while one plays.
  void PlayCell(int r, int c) {
    ClickTile(r, c);
    for (int frames = 0; game->Logic->CountSpecialCovers != 0 && frames < 18; ++frames) Frame();
  }

  int Done(int r, int c) { return level->TileAt(level->CurrColor, r, c)->isDone(); }

  Ref<TTutorialDisplayer> displayer;
};

}  // namespace tutorialtest
