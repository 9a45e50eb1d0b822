/*
 * Connects the play screen to the tutorial through function hooks, so the screen can reach tips
 * without naming the displayer class. Hooks that take the screen's object cast it to the displayer
 * at call time and then forward the call; the start-tool hook asks the lesson list instead.
 * Installing puts the hooks in place before the help pop-up is created.
 */
#include "game/tutorial/TutorialStartup.h"

#include "game/maingame/MainGameSeams.h"
#include "game/tutorial/MiniTutorial.h"
#include "game/tutorial/TutorialDisplayer.h"
#include "game/tutorial/TutorialLessons.h"

void RegisterTutorialClasses() {
  RegisterTutorialLessonClasses();
  TTutorialDisplayer::StaticClass();
  TMiniTutorialPopUp::StaticClass();
}

void InstallTutorialSeams() {
  MainGameSeams& seams = GetMainGameSeams();
  seams.SetupTutorialTips = [] { SetupTutorialTips(); };
  // The play screen's object is not a displayer when its screen file says otherwise: then the
  // tutorial stands aside.
  seams.ClearTutorial = [](const Ref<TGameObject>& o) {
    if (Ref<TTutorialDisplayer> d = Cast<TTutorialDisplayer>(o)) d->ClearTutorial();
  };
  seams.TutorialTileAvailableShow = [](const Ref<TGameObject>& o, int row, int col) {
    Ref<TTutorialDisplayer> d = Cast<TTutorialDisplayer>(o);
    // With no displayer the answer is 1, so an ordinary game may play the cell; answering 0 here
    // would lock the board.
    return d ? d->isTileAvailable_SHOW(0, row, col) : 1;
  };
  seams.TutorialTileAvailableBrake = [](const Ref<TGameObject>& o, int row, int col) {
    Ref<TTutorialDisplayer> d = Cast<TTutorialDisplayer>(o);
    return d ? d->isTileAvailable_BRAKE(0, row, col) : 1;
  };
  seams.DrawTutorialTileLighter = [](const Ref<TGameObject>& o, TDurezezTile& tile) {
    if (Ref<TTutorialDisplayer> d = Cast<TTutorialDisplayer>(o)) d->DrawTileLighter(tile);
  };
  seams.TutorialStartTool = [](int tutorialLevel) { return LessonStartTool(tutorialLevel); };
  seams.TutorialLevelWon = [](const Ref<TGameObject>& o) {
    if (Ref<TTutorialDisplayer> d = Cast<TTutorialDisplayer>(o)) d->OnLevelWon();
  };
}

void InstallTutorial() {
  InstallTutorialSeams();
  CreateMiniTutorialPopUp();
}
