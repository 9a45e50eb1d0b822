/*
 * Keeps the help pages of the mini-games in one pop-up. OnSetup finds the pages by name, SetLesson
 * disables them all and enables the one asked for, and OnInterface closes the pop-up.
 */
#include "game/tutorial/MiniTutorial.h"

#include <cstdio>

#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/system/AppError.h"

QT_REGISTER_CLASS(TMiniTutorialPopUp, TPopUp) {
  c.Field("Button_Close", &TMiniTutorialPopUp::Button_Close);
  c.Field("CurrLessonInd", &TMiniTutorialPopUp::CurrLessonInd);
  c.Method("SetLesson", &TMiniTutorialPopUp::SetLesson);
}

namespace {

// The position in this table is the index given to SetLesson: SetLesson(2) shows "Puzzles".
constexpr const char16_t* kPageNames[TMiniTutorialPopUp::kPages] = {u"Battleships", u"Marbles",    u"Puzzles",
                                                                   u"Blocks",      u"WordSearch", u"Minesweeper"};

Ref<TMiniTutorialPopUp> g_popup;

}  // namespace

void TMiniTutorialPopUp::OnSetup() {
  // The way out of the pop-up.
  Button_Close = BindScreenObject<TUILightButton>(*this, u"Close");
  // A page that is not found leaves a null entry and a warning; SetLesson tests for null before it
  // uses an entry.
  for (int i = 0; i < kPages; ++i) {
    Lessons[static_cast<size_t>(i)] = FindGameObject(kPageNames[i]);
    if (!Lessons[static_cast<size_t>(i)])
      AppWarning(u"Screen file '" + FileUrl + u"' has no help page '" + String(kPageNames[i]) + u"'; that game's help shows none.");
  }
}

void TMiniTutorialPopUp::OnInterface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (clicked && Button_Close && clicked.Get() == Button_Close.Get()) HidePopUp(RefTo(this));
}

void TMiniTutorialPopUp::SetLesson(int index) {
  CurrLessonInd = index;
  for (const Ref<TGameObject>& page : Lessons)
    if (page) page->Disable();
  // All pages are already disabled here, so a bad index leaves none showing. The range is tested
  // before the cast, since -1 as size_t would be a huge index.
  if (index < 0 || index >= kPages || !Lessons[static_cast<size_t>(index)]) {
    AppWarning(u"MiniTutorial: no help page " + platform::IntToString(index));
    return;
  }
  Lessons[static_cast<size_t>(index)]->Enable();
}

Ref<TMiniTutorialPopUp>& MiniTutorialPopUp() { return g_popup; }

Ref<TMiniTutorialPopUp> CreateMiniTutorialPopUp() {
  g_popup = New<TMiniTutorialPopUp>();
  g_popup->Init(123123, u"MiniTutorial");
  return g_popup;
}
