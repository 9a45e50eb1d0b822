/*
 * Turns the polled mouse into over, hold and click events for a widget. UpdateType first runs
 * UpdateOver, which keeps the previous states, works out the new ones and calls an ACTION_ method
 * for each event; that method records the widget on its screen, calls the virtual hook and then
 * runs the named handler. Handler names come from the "UI" block or the setters and are also what
 * gets saved. The click and hover hooks and LastHovered are shared by all widgets.
 */
#include "engine/presentation/ui/UIObject.h"

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/appcore/Console.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/system/Mouse.h"

using platform::EqualsNoCase;

QT_REGISTER_CLASS(TUIObject, TGameObject) {
  c.Field("_LastIsOver", &TUIObject::_LastIsOver);
  c.Field("_LastIsHolded", &TUIObject::_LastIsHolded);
  c.Field("_LastIsClicked", &TUIObject::_LastIsClicked);
  c.Field("isOver", &TUIObject::isOver);
  c.Field("isHolded", &TUIObject::isHolded);
  c.Field("isClicked", &TUIObject::isClicked);
  c.Field("isActivated", &TUIObject::isActivated);
  c.Field("isClickable", &TUIObject::isClickable);
  c.Field("isHoverable", &TUIObject::isHoverable);
  c.Field("TextLine", &TUIObject::TextLine);
  c.Field("FuncOnOver", &TUIObject::FuncOnOver, "Function");
  c.Field("FuncOnOverEnd", &TUIObject::FuncOnOverEnd, "Function");
  c.Field("FuncOnClick", &TUIObject::FuncOnClick, "Function");
  c.Field("FuncOnHold", &TUIObject::FuncOnHold, "Function");
  c.Field("FuncOnRelease", &TUIObject::FuncOnRelease, "Function");
  c.Field("StringOnOver", &TUIObject::StringOnOver);
  c.Field("StringOnOverEnd", &TUIObject::StringOnOverEnd);
  c.Field("StringOnClick", &TUIObject::StringOnClick);
  c.Field("StringOnHold", &TUIObject::StringOnHold);
  c.Field("StringOnRelease", &TUIObject::StringOnRelease);
}

namespace {

// The widget's root when it is a screen of the frame loop.
TAppScreen* RootScreenOf(TAppObj& widget) { return dynamic_cast<TAppScreen*>(widget.GetRootScreen()); }

// The name is kept even when no function is found, because RunHandler then runs it as a console
// command and SaveTypeData writes it back. The lookup happens only here, so a function registered
// later is not picked up until the handler is set again.
void SetHandler(StringView name, String& text, RegFunction& function) {
  text = EqualsNoCase(name, u"NULL") ? String() : String(name);
  function = text.empty() ? RegFunction() : FindFunctionPointer(text);
}

}  // namespace

// ---- Program-wide hooks

void TUIObject::OnClickGlobal() {
  if (ClickHook) ClickHook();
}

void TUIObject::OnHoverGlobal(const Ref<TUIObject>& widget) {
  // Staying on one widget calls the hook once, not every frame. Without an installed hook,
  // LastHovered is not updated either.
  if (!HoverHook || widget.Get() == LastHovered.Get()) return;
  // Remembered before the call, so a hook that reports the same widget again does not call itself
  // endlessly.
  LastHovered = widget;
  HoverHook();
}

void TUIObject::ForgetHovered() { LastHovered = nullptr; }

// ---- Handlers

void TUIObject::SetFuncOnOver(StringView name) { SetHandler(name, StringOnOver, FuncOnOver); }
void TUIObject::SetFuncOnOverEnd(StringView name) { SetHandler(name, StringOnOverEnd, FuncOnOverEnd); }
void TUIObject::SetFuncOnClick(StringView name) { SetHandler(name, StringOnClick, FuncOnClick); }
void TUIObject::SetFuncOnHold(StringView name) { SetHandler(name, StringOnHold, FuncOnHold); }
void TUIObject::SetFuncOnRelease(StringView name) { SetHandler(name, StringOnRelease, FuncOnRelease); }

void TUIObject::RunHandler(const RegFunction& function, const String& name) {
  // A name that is no registered function is a console command line.
  if (function)
    function();
  else if (!name.empty())
    Console::Execute(name);
}

// ---- State

void TUIObject::UIClear() {
  // With the current states at 0 too, the next UpdateOver sees no falling edge and sends no end
  // events. If the button is still down over an active, hoverable widget, that update starts a new
  // hold.
  isOver = isHolded = isClicked = 0;
  _LastIsOver = _LastIsHolded = _LastIsClicked = 0;
}

void TUIObject::SetLine(int n) {
  TAppObj* screen = GetRootScreen();
  // Without a root there is no text to fetch, and both TextLine and the shown text stay as they
  // were.
  if (!screen) return;
  TextLine = n;
  SetText(screen->GetTxt(n));
}

void TUIObject::SetSubText(StringView text) {
  const String copy(text);  // the text may live in a widget that SetText changes
  SetText(copy);
  const Ref<TList<TAppObj>> below = FindAllObjects2();
  for (const Ref<TAppObj>& obj : *below)
    if (Ref<TUIObject> widget = Cast<TUIObject>(obj)) widget->SetText(copy);
}

void TUIObject::Deactivate() { isActivated = 0; }
void TUIObject::Activate() { isActivated = 1; }

int TUIObject::isPointerOver() { return isObjectOver(); }

void TUIObject::UpdateOver() {
  // A handler called below may drop the last other reference to this widget; this one keeps it
  // alive until the method returns.
  const Ref<TUIObject> keep = RefTo(this);
  _LastIsOver = isOver;
  _LastIsHolded = isHolded;
  _LastIsClicked = isClicked;
  isOver = 0;
  isClicked = 0;
  // Leaves before any event, end events included. Unlike the deactivated case below, isHolded
  // keeps its value.
  if (!isHoverable) return;
  if (!isActivated) {
    // A hold cut off by deactivation is dropped silently: no click and no release handler.
    isHolded = 0;
    return;
  }
  const int down = Mouse::Down(1);
  if (isHolded) {
    // A held widget stays over until the release, wherever the pointer is.
    isOver = 1;
    if (!down) {
      // Releasing counts as a click even with the pointer off the widget. Press, release and move
      // away give three updates: over and hold; over, click and hold end; then over end and
      // clicked end.
      isClicked = 1;
      isHolded = 0;
    }
  } else {
    isOver = isPointerOver();
    // Either test is enough. With Hit set but down 0, the hold starts now and becomes a click in
    // the next update; with down alone, sliding onto the widget with the button pressed also
    // starts a hold.
    if (isOver && (Mouse::Hit(1) || down)) isHolded = 1;
  }
  // Over and hold repeat each frame while they last; the end events come once, on the change. The
  // tests read the members afresh, so a handler that calls UIClear suppresses the events after it.
  if (isOver) ACTION_Over();
  if (isHolded) ACTION_Hold();
  if (isClicked) ACTION_Click();
  if (_LastIsOver && !isOver) ACTION_OverEnd();
  if (_LastIsHolded && !isHolded) ACTION_HoldEnd();
  if (_LastIsClicked && !isClicked) OnClickedEnd();
}

void TUIObject::ACTION_Over() {
  // Recorded before the hooks run, so they can already find this widget on the screen.
  if (TAppScreen* screen = RootScreenOf(*this)) screen->Over_UIObject = RefTo(this);
  OnOver();
  RunHandler(FuncOnOver, StringOnOver);
}

void TUIObject::ACTION_OverEnd() {
  if (TAppScreen* screen = RootScreenOf(*this)) screen->OverEnd_UIObject = RefTo(this);
  OnOverEnd();
  RunHandler(FuncOnOverEnd, StringOnOverEnd);
}

void TUIObject::ACTION_Hold() {
  // isClickable limits only the record on the screen; the hook and the handler run either way.
  // ACTION_Click works the same.
  if (TAppScreen* screen = RootScreenOf(*this); screen && isClickable) screen->Hold_UIObject = RefTo(this);
  OnHolded();
  RunHandler(FuncOnHold, StringOnHold);
}

void TUIObject::ACTION_HoldEnd() {
  if (TAppScreen* screen = RootScreenOf(*this)) screen->HoldEnd_UIObject = RefTo(this);
  OnHoldedEnd();
  RunHandler(FuncOnRelease, StringOnRelease);
}

void TUIObject::ACTION_Click() {
  if (TAppScreen* screen = RootScreenOf(*this); screen && isClickable) screen->Clicked_UIObject = RefTo(this);
  OnClicked();
  RunHandler(FuncOnClick, StringOnClick);
}

// ---- Object steps

void TUIObject::UpdateType() {
  // States come first so that UpdateUIType sees those of this frame.
  UpdateOver();
  UpdateUIType();
}

void TUIObject::OnFree() {
  // Only the resolved functions are dropped; the handler names stay.
  FuncOnOver = FuncOnOverEnd = FuncOnClick = FuncOnHold = FuncOnRelease = RegFunction();
}

void TUIObject::SaveTypeData(const Ref<TBlockFile>& block) {
  // A widget without handlers gets no "UI" block at all.
  if (StringOnOver.empty() && StringOnOverEnd.empty() && StringOnClick.empty() && StringOnHold.empty() &&
      StringOnRelease.empty())
    return;
  const Ref<TBlockFile> ui = CreateBlock(u"UI", block);
  BlockSetString(ui, u"OnOver", StringOnOver);
  BlockSetString(ui, u"OnOverEnd", StringOnOverEnd);
  BlockSetString(ui, u"OnClick", StringOnClick);
  BlockSetString(ui, u"OnHold", StringOnHold);
  BlockSetString(ui, u"OnRelease", StringOnRelease);
}

void TUIObject::LoadTypeData(const Ref<TBlockFile>& block) {
  const Ref<TBlockFile> ui = block->isBlock(u"UI");
  // Without the block, handlers set earlier stay in force.
  if (!ui) return;
  SetFuncOnOver(BlockGetString(ui, u"OnOver"));
  SetFuncOnOverEnd(BlockGetString(ui, u"OnOverEnd"));
  SetFuncOnClick(BlockGetString(ui, u"OnClick"));
  SetFuncOnHold(BlockGetString(ui, u"OnHold"));
  SetFuncOnRelease(BlockGetString(ui, u"OnRelease"));
}
