#pragma once
// The mini-games' help: a pop-up with one page per mini-game (a picture and its rules) and a
// close button. A mini-game picks its page with SetLesson before it shows the pop-up.
#include <array>

#include "gamebase/screens/PopUp.h"

class TMiniTutorialPopUp : public TPopUp {
  QT_CLASS(TMiniTutorialPopUp);
  static constexpr int kPages = 6;

  Ref<TUILightButton> Button_Close;
  // "Battleships", "Marbles", "Puzzles", "Blocks", "WordSearch", "Minesweeper": the mini-games'
  // index order.
  std::array<Ref<TGameObject>, kPages> Lessons{};
  int CurrLessonInd = 0;

  // Shows the page of that mini-game alone; an index without a page warns and shows no page.
  virtual void SetLesson(int index);

  void OnSetup() override;
  void OnInterface() override;
};

// The pop-up "MiniTutorial", id 123123, registered with the frame loop. Start-up.
Ref<TMiniTutorialPopUp> CreateMiniTutorialPopUp();
// Null until CreateMiniTutorialPopUp.
Ref<TMiniTutorialPopUp>& MiniTutorialPopUp();
