#pragma once
// The widget base: every frame a widget works out from the pointer sampled for the frame whether
// it is hovered, held or clicked, records itself on its screen for the screen's input handler and
// runs the handler named for each event. Input is polled; nothing here reacts to window events.
#include <functional>

#include "engine/core/objects/GameObject.h"
#include "engine/core/system/GlobalAccess.h"

class TBlockFile;

// The base of every widget: the over, hold and click state machine and the handlers of its events.
class TUIObject : public TGameObject {
  QT_CLASS(TUIObject);

  int _LastIsOver = 0;
  int _LastIsHolded = 0;
  int _LastIsClicked = 0;
  int isOver = 0;       // the pointer is over the widget, or the widget is held
  int isHolded = 0;     // the left button went down over the widget and is still down
  int isClicked = 0;    // the hold ended this frame by the release of the left button
  int isActivated = 1;  // the widget reacts at all
  int isClickable = 0;  // recorded on its screen as held and clicked
  int isHoverable = 0;  // takes part in the state machine
  int TextLine = 0;     // line of the screen's text file shown (0 = none)
  RegFunction FuncOnOver, FuncOnOverEnd, FuncOnClick, FuncOnHold, FuncOnRelease;
  String StringOnOver, StringOnOverEnd, StringOnClick, StringOnHold, StringOnRelease;

  // The game's click and hover hooks (its sounds); none until start-up installs them.
  static inline RegFunction ClickHook;
  static inline RegFunction HoverHook;
  // The widget the hover hook last sounded for.
  static inline Ref<TUIObject> LastHovered;

  // Calls the click hook when one is installed.
  static void OnClickGlobal();
  // Calls the hover hook for a widget other than the last hovered one, and remembers it.
  static void OnHoverGlobal(const Ref<TUIObject>& widget);
  // The next hover sounds again.
  static void ForgetHovered();

  // A name equal to "NULL" in any case is no handler; the registered function of the name (any
  // case) is resolved now, none when there is no such function.
  virtual void SetFuncOnOver(StringView name);
  virtual void SetFuncOnOverEnd(StringView name);
  virtual void SetFuncOnClick(StringView name);
  virtual void SetFuncOnHold(StringView name);
  virtual void SetFuncOnRelease(StringView name);
  // The three states and their previous values forgotten.
  virtual void UIClear();
  // On a screen: TextLine = n and SetText of the screen's line n.
  virtual void SetLine(int n);
  virtual void SetText(StringView) {}
  // SetText on this widget and every widget below it.
  virtual void SetSubText(StringView text);
  virtual void UpdateOver();
  virtual void ACTION_OverEnd();
  virtual void ACTION_HoldEnd();
  virtual void ACTION_Click();
  virtual void ACTION_Hold();
  virtual void ACTION_Over();
  virtual void UpdateUIType() {}
  virtual void Deactivate();
  virtual void Activate();
  virtual void OnOver() {}
  virtual void OnHolded() {}
  virtual void OnClicked() {}
  virtual void OnOverEnd() {}
  virtual void OnHoldedEnd() {}
  virtual void OnClickedEnd() {}

  void DrawType() override {}
  void UpdateType() override;
  void OnFree() override;
  void SaveTypeData(const Ref<TBlockFile>& block) override;
  void LoadTypeData(const Ref<TBlockFile>& block) override;

  // Whether the pointer is over the widget (isObjectOver: its collider, else its rectangle).
  int isPointerOver();

private:
  void RunHandler(const RegFunction& function, const String& name);
};
