/*
 * Runs the pop-up in which a player types a name and picks a picture. ShowEnterName fills in the
 * text, the mode flags and the two callbacks; after that OnUpdate handles typed characters and the
 * look of the controls, and OnInterface handles clicks. Keys and buttons meet in GoOk and
 * GoCancel, which test whether leaving is allowed, run the callback and hide the pop-up.
 * CreateEnterName has to come before ShowEnterName, which throws while there is no pop-up.
 */
#include "game/profiles/EnterName.h"

#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/GlobalAccess.h"
#include "gamebase/profiles/ProfilesFile.h"
#include "platform/Input.h"

QT_REGISTER_CLASS(EnterNameSettings, TPopUp) {}
QT_REGISTER_CLASS(TEnterName, EnterNameSettings) {
  c.Field("Button_Ok", &TEnterName::Button_Ok);
  c.Field("Panel", &TEnterName::Panel);
  c.Field("Button_Cancel", &TEnterName::Button_Cancel);
  c.Field("Text", &TEnterName::Text);
  c.Field("Entry", &TEnterName::Entry);
  c.Field("Cursor", &TEnterName::Cursor);
  c.Field("TheEntryText", &TEnterName::TheEntryText);
  c.Field("Button_NExt", &TEnterName::Button_NExt);
  c.Field("Button_Prev", &TEnterName::Button_Prev);
  c.Field("isCreatingNew", &TEnterName::isCreatingNew);
  c.Field("isCreatingFirst", &TEnterName::isCreatingFirst);
  c.Field("Switch", &TEnterName::Switch);
  c.Field("CurrChar", &TEnterName::CurrChar);
}

namespace {

constexpr char16_t kBackspace = 8, kEnter = 13, kEscape = 27, kQuote = 34;

// Characters below 33 count as blanks at either end of a name.
String TrimBlanks(StringView text) {
  // Blanks inside the name stay, so "  ANN B " becomes "ANN B"; a text of blanks alone becomes
  // empty.
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] < 33) ++begin;
  while (end > begin && text[end - 1] < 33) --end;
  return String(text.substr(begin, end - begin));
}

// Names are compared by this key only: " ann" and "ANN" count as the same player. The text the
// player typed is not changed by it.
String NameKey(StringView name) { return platform::ToUpper(TrimBlanks(name)); }

template <class T>
Ref<T> Child(TAppObj& parent, StringView name) {
  return Cast<T>(parent.FindGameObject(name));
}

}  // namespace

void EnterNameSettings::RegisterVariables() { RegisterVarInt(&MaxCharacters, u"EnterName_MaxCharacters"); }

// ---- Set-up and showing

void TEnterName::OnSetup() {
  Button_Ok = BindScreenObject<TUILightButton>(*this, u"Button_Ok");
  Panel = Child<TUIImage>(*this, u"Panel");
  Button_Cancel = BindScreenObject<TUILightButton>(*this, u"Button_Cancel");
  Text = Child<TUITextBox>(*this, u"Title");
  Entry = BindScreenObject<TUILabel>(*this, u"Entry");
  Cursor = Child<TUIImage>(*this, u"Cursor");
  for (int i = 0; i < kPictures; ++i) {
    // The picture is a child of its numbered group. Where either is missing the slot stays Null,
    // and GetCharImage answers Null for it.
    Chars[i] = FindGameObject(u"Picture-" + platform::IntToString(i));
    CharImage[i] = Chars[i] ? Child<TUIImage>(*Chars[i], u"TUIImage") : nullptr;
  }
  Button_NExt = BindScreenObject<TUILightButton>(*this, u"Next");
  Button_Prev = BindScreenObject<TUILightButton>(*this, u"Prev");
}

void TEnterName::OnShowStart() {
  // Text and picture are set here as well, so the first frame shown does not wait for an update.
  if (Entry) Entry->SetText(TheEntryText);
  UpdateCurrChar();
}

Ref<TAppImage> TEnterName::GetCharImage(int index) {
  if (index < 0 || index >= kPictures || !CharImage[index]) return nullptr;
  return CharImage[index]->GetImage();
}

// ---- Every frame

void TEnterName::OnUpdate() {
  UpdateButtons();
  UpdateEnter();
  UpdateCursor();
  UpdateCurrChar();
}

bool TEnterName::CanAppend(char16_t c) const {
  // The limit applies to typing only: a longer name passed to ShowEnterName stays whole and can be
  // shortened, but not extended.
  if (static_cast<int>(TheEntryText.size()) >= MaxCharacters) return false;
  const String next = TheEntryText + platform::UpperCase(c);
  // Refuses a blank as the first character, yet allows one after a letter, since "ANN " still
  // trims to something.
  if (TrimBlanks(next).empty()) return false;
  // Every shorter name on the way is one the player may confirm, so each must round-trip too.
  return isNameStorable(next);
}

void TEnterName::UpdateEnter() {
  const int typed = platform::GetChar();
  if (typed == 0 || typed == kQuote) return;
  if (typed == kBackspace) {
    // The check is needed because pop_back on an empty string is undefined.
    if (!TheEntryText.empty()) TheEntryText.pop_back();
    if (Entry) Entry->SetText(TheEntryText);
  } else if (typed == kEnter) {
    GoOk();
  } else if (typed == kEscape) {
    GoCancel();
  } else {
    const char16_t c = static_cast<char16_t>(typed);
    // A refused character is dropped silently and the text stays as it was.
    if (!CanAppend(c)) return;
    TheEntryText += platform::UpperCase(c);
    if (Entry) Entry->SetText(TheEntryText);
  }
}

void TEnterName::UpdateCursor() {
  if (!Cursor) return;
  if (Switch == 1)
    Cursor->Disable();
  else
    Cursor->Enable();
  const int64_t now = AppTime();
  if (now > SwitchTime) {
    // The flip comes after the cursor was shown or hidden, so it is seen from the next update on.
    SwitchTime = now + kCursorBlinkMs;
    Switch = 1 - Switch;
  }
  // The label is centred on its position, so half its width is where the text ends.
  if (Entry && Cursor->Dim && Entry->Dim)
    Cursor->Dim->x = Entry->Dim->x + static_cast<float>(Entry->GetTextWidth()) * 0.5f;
}

void TEnterName::UpdateButtons() {
  // While the pop-up animates, the button's state is left alone.
  if (isPopUpAnimating() || !Button_Cancel) return;
  // The first player cannot leave without a name.
  ShowButtonActive(Button_Cancel, isCreatingFirst != 1);
}

void TEnterName::UpdateCurrChar() {
  for (int i = 0; i < kPictures; ++i) {
    if (!Chars[i]) continue;
    if (i == CurrChar)
      Chars[i]->Enable();
    else
      Chars[i]->Disable();
  }
}

// ---- Input and actions

void TEnterName::OnInterface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  if (clicked.Get() == Button_Ok.Get()) {
    GoOk();
  } else if (clicked.Get() == Button_Cancel.Get()) {
    GoCancel();
  } else if (clicked.Get() == Button_NExt.Get()) {
    // The choice wraps at both ends: Next on the last picture gives 0, Prev on 0 gives the last.
    // UpdateCurrChar makes the change visible.
    CurrChar = CurrChar >= kPictures - 1 ? 0 : CurrChar + 1;
  } else if (clicked.Get() == Button_Prev.Get()) {
    CurrChar = CurrChar <= 0 ? kPictures - 1 : CurrChar - 1;
  }
}

int TEnterName::isNameAllready() {
  const String key = NameKey(TheEntryText);
  for (const Ref<TProfile>& profile : ProfilesList) {
    if (NameKey(profile->Name) != key) continue;
    // Renaming to one's own name is allowed.
    return isCreatingNew || profile != CurrentProfile ? 1 : 0;
  }
  return 0;
}

void TEnterName::GoOk() {
  // Holds the pop-up until the end of the call, even if the callback lets go of the other
  // references.
  const Ref<TEnterName> keep = RefTo(this);
  // A taken name is tested first because it alone gets a message; the refusals below are silent.
  // In both cases the pop-up stays open.
  if (isNameAllready()) {
    ShowInfo(GetTxt(1), [] {});
    return;
  }
  if (TheEntryText.empty() || !isNameStorable(TheEntryText) || !Button_Ok || !Button_Ok->isActivated) return;
  // The callback gets no arguments and runs before the hiding, while the entered text and picture
  // are still in the fields.
  if (OnYes) OnYes();
  HidePopUp(keep);
}

void TEnterName::GoCancel() {
  const Ref<TEnterName> keep = RefTo(this);
  // The button's state is brought up to date only once the show has played; the first player
  // cannot cancel during it either.
  if (isCreatingFirst || (Button_Cancel && !Button_Cancel->isActivated)) return;
  if (OnNo) OnNo();
  HidePopUp(keep);
}

// ---- Module functions

Ref<TEnterName>& EnterNamePopUp() {
  static Ref<TEnterName> popup;
  return popup;
}

void ShowEnterName(StringView name, std::function<void()> ok, std::function<void()> cancel) {
  const Ref<TEnterName> entry = EnterNamePopUp();
  if (!entry) platform::ThrowNullObject();
  entry->TheEntryText = String(name);
  // An empty name means a new player, any other a rename. This decides whether isNameAllready lets
  // the current profile's own name pass.
  entry->isCreatingNew = name.empty() ? 1 : 0;
  if (entry->Entry) entry->Entry->SetText(entry->TheEntryText);
  // Separate from the flag above: with no profiles in the list, cancelling is barred whatever name
  // was given.
  entry->isCreatingFirst = ProfilesList.empty() ? 1 : 0;
  entry->OnYes = std::move(ok);
  entry->OnNo = std::move(cancel);
  ShowPopUp(entry);
}

void CreateEnterName() {
  EnterNamePopUp() = New<TEnterName>();
  EnterNamePopUp()->Init(103, u"EnterName");
}
