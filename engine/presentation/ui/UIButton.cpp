/*
 * Turns the hover, press and activation flags of a widget into fades. On each update a button
 * picks its state, sets a target for each of its four state children, moves StatePer towards those
 * targets and writes the results into the children's alpha. The children are found by name, in
 * OnStart or already in the creators at the end, and a missing one leaves a null slot that the
 * updates skip. The light button has no children: it keeps one hover amount and uses it as the
 * strength of a second, additive draw.
 */
#include "engine/presentation/ui/UIButton.h"

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/utils/Helpers.h"
#include "engine/core/utils/Maths.h"
#include "engine/core/utils/TaggedTexts.h"
#include "engine/presentation/components/Collider.h"
#include "platform/Draw.h"

using platform::IntToString;

QT_REGISTER_CLASS(TUIButton, TUIObject) {}
QT_REGISTER_CLASS(TUITextButton, TUIButton) {}
QT_REGISTER_CLASS(TUILightButton, TUIImage) {
  c.Field("OverSpeed", &TUILightButton::OverSpeed);
  c.Field("OverPer", &TUILightButton::OverPer);
  c.Field("dOverPer", &TUILightButton::dOverPer);
}

namespace {

constexpr const char16_t* kImageNames[4] = {u"NormalImg", u"OverImg", u"ClickImg", u"UnactiveImg"};
constexpr const char16_t* kTextNames[4] = {u"NormalTxt", u"OverTxt", u"ClickTxt", u"UnactiveTxt"};

// The first direct child of exactly that name, of class T.
template <class T>
Ref<T> ChildNamed(TAppObj& parent, StringView name) {
  // The first child of that name decides: the result of its cast is returned, and later children
  // with the same name are not tried.
  for (const Ref<TAppObj>& child : parent.Children)
    if (child->Name == name) return Cast<T>(child);
  return nullptr;
}

// The integers of a table's text, 0 for each one missing.
std::vector<int> TableValues(const String& text, size_t count) {
  // Asked for 8 values, "500 200" gives 500, 200 and six zeros. Numbers beyond count are ignored.
  std::vector<int> values(count, 0);
  size_t i = 0, pos = 0;
  while (i < count && pos < text.size()) {
    while (pos < text.size() && text[pos] == u' ') ++pos;
    const size_t end = std::min(text.find(u' ', pos), text.size());
    // Trailing blanks leave an empty piece, which this test keeps from being parsed and stored as
    // a value.
    if (end > pos) values[i++] = platform::ToInt(text.substr(pos, end - pos));
    pos = end;
  }
  return values;
}

// The order of the tests is the priority: a press beats hovering, and hovering beats activation,
// so a widget that is not activated but still has isOver set counts as Over.
int StateOf(const TUIObject& w) {
  if (w.isHolded || w.isClicked) return TUIButton::kClick;
  if (w.isOver) return TUIButton::kOver;
  if (w.isActivated) return TUIButton::kNormal;
  return TUIButton::kUnactive;
}

}  // namespace

// ---- Button

TUIButton::TUIButton() {
  // The two tables have no initial values in the class, so they are filled here. Calls from a
  // constructor reach TUIButton's own versions, so an override in a derived class does not take
  // part.
  isHoverable = 1;
  isClickable = 1;
  InitTimeTable();
  InitHideTable();
}

void TUIButton::InitTimeTable() {
  for (auto& row : ChangeTime) row[0] = row[1] = 500;
}

void TUIButton::InitHideTable() {
  // The row is the child and the column the current state, so the Normal child stays shown in all
  // four states and the others fade in over it. While hovered the targets are 1, 1, 0, 0.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) DontHideWhen[i][j] = i == kNormal ? 1 : 0;
}

void TUIButton::InitSubButtonObjects() {
  for (int i = 0; i < 4; ++i) {
    Image[i] = ChildNamed<TUIImage>(*this, kImageNames[i]);
    Text[i] = ChildNamed<TUITextBox>(*this, kTextNames[i]);
  }
}

// Sets value and target together, so the button stands in the Normal look at once instead of
// fading into it.
void TUIButton::ResetButton() {
  for (int i = 0; i < 4; ++i) StatePer[i] = dStatePer[i] = i == kNormal ? 1.0f : 0.0f;
}

void TUIButton::UpdatePers() {
  for (int i = 0; i < 4; ++i) {
    const float t = dStatePer[i];
    // A target other than 0 uses the fade-in time, a target of 0 the fade-out time. A time of 0 ms
    // takes the target over directly.
    const int ms = ChangeTime[i][t != 0 ? 0 : 1];
    StatePer[i] = ms == 0 ? t : ApproachInTime(StatePer[i], t, static_cast<float>(ms));
  }
}

int TUIButton::CurrStateId() { return StateOf(*this); }

void TUIButton::UpdateStates() {
  const int s = CurrStateId();
  // The child of the current state gets 1 whatever the table says; the table decides just for the
  // other three.
  for (int i = 0; i < 4; ++i) dStatePer[i] = i == s ? 1.0f : static_cast<float>(DontHideWhen[i][s]);
}

// Runs on every update, so an alpha set on a state child from elsewhere is overwritten.
void TUIButton::UpdateSubSettings() {
  for (int i = 0; i < 4; ++i) {
    if (Image[i]) Image[i]->RGB->a = StatePer[i];
    if (Text[i]) Text[i]->RGB->a = StatePer[i];
  }
}

String TUIButton::GetClassString() { return u"Button"; }
int TUIButton::GetLine() { return TextLine; }

void TUIButton::SetClass(const Ref<TTextClass>& style) {
  for (const Ref<TUITextBox>& t : Text)
    if (t) t->SetClass(style);
}

void TUIButton::SetTag(StringView tag) {
  for (const Ref<TUITextBox>& t : Text)
    if (t) t->SetTag(tag);
}

void TUIButton::SetText(StringView text) {
  // An own copy stays valid even if the view points into the text of a child that the loop is
  // about to change.
  const String copy(text);
  for (const Ref<TUITextBox>& t : Text)
    if (t) t->SetText(copy);
}

// Without a root screen there is no text to look up, and the old line number and text both stay.
void TUIButton::SetLine(int n) {
  TAppObj* screen = GetRootScreen();
  if (!screen) return;
  TextLine = n;
  SetText(screen->GetTxt(n));
}

// Targets first, then the fades, then the alphas; in another order the children would show values
// from the previous update.
void TUIButton::UpdateUIType() {
  UpdateStates();
  UpdatePers();
  UpdateSubSettings();
}

void TUIButton::OnStart() {
  InitSubButtonObjects();
  ResetButton();
}

// Drops the slot of a removed child, so the button stops fading it and no longer keeps it alive.
void TUIButton::OnRemoveChild(const Ref<TAppObj>& child) {
  for (int i = 0; i < 4; ++i) {
    if (Image[i].Get() == child.Get()) Image[i] = nullptr;
    if (Text[i].Get() == child.Get()) Text[i] = nullptr;
  }
}

// Copies the settings only, as flat runs of 4x2 and 4x4 integers; the child slots and the fades
// are left to the target.
void TUIButton::CopyOwn(TGameObject& target) {
  auto* button = dynamic_cast<TUIButton*>(&target);
  if (!button) return;
  std::copy(&ChangeTime[0][0], &ChangeTime[0][0] + 8, &button->ChangeTime[0][0]);
  std::copy(&DontHideWhen[0][0], &DontHideWhen[0][0] + 16, &button->DontHideWhen[0][0]);
}

String TUIButton::ChangeTimeString() const { return IntArrayToString({&ChangeTime[0][0], &ChangeTime[0][0] + 8}); }
String TUIButton::DontHideWhenString() const {
  return IntArrayToString({&DontHideWhen[0][0], &DontHideWhen[0][0] + 16});
}

void TUIButton::LoadOwn(const Ref<TBlockFile>& block) {
  // A missing entry or value reads as 0, replacing the defaults.
  const std::vector<int> times = TableValues(BlockGetString(block, u"ChangeTime"), 8);
  const std::vector<int> hide = TableValues(BlockGetString(block, u"DontHideWhen"), 16);
  // Both tables are filled row by row: value 2 of the times is ChangeTime[1][0], the fade-in of
  // Over, and value 6 of the hide table is DontHideWhen[1][2], the Over child during Click.
  std::copy(times.begin(), times.end(), &ChangeTime[0][0]);
  std::copy(hide.begin(), hide.end(), &DontHideWhen[0][0]);
}

void TUIButton::SaveOwn(const Ref<TBlockFile>& block) {
  BlockSetString(block, u"ChangeTime", ChangeTimeString());
  BlockSetString(block, u"DontHideWhen", DontHideWhenString());
}

// ---- Text button

TUITextButton::TUITextButton() { Name = u"TextButton"; }

// Clears the image slots, so a child named like a state image is not faded by a text button.
void TUITextButton::InitSubButtonObjects() {
  for (int i = 0; i < 4; ++i) {
    Image[i] = nullptr;
    Text[i] = ChildNamed<TUITextBox>(*this, kTextNames[i]);
  }
}

// ---- Light button

TUILightButton::TUILightButton() {
  Name = u"LightButton";
  isHoverable = 1;
  isClickable = 1;
}

int TUILightButton::CurrStateId() { return StateOf(*this); }

void TUILightButton::UpdateUIType() {
  const int s = CurrStateId();
  if (s == TUIButton::kUnactive) {
    // Losing activation puts the light out at once, while leaving Over for Normal or Click lets it
    // fade by OverSpeed.
    dOverPer = OverPer = 0;
    return;
  }
  dOverPer = s == TUIButton::kOver ? 1.0f : 0.0f;
  OverPer = Approach(OverPer, dOverPer, OverSpeed);
}

void TUILightButton::DrawType() {
  if (!Image) return;
  ApplyImageSettings(Image);
  DrawAppImage(Image, x, y);
  if (OverPer == 0) return;
  const float alpha = platform::GetAlpha();
  platform::SetBlend(platform::kLightBlend);
  // The light reaches a quarter of the widget's alpha at most: Alpha 0.8 with OverPer 0.5 gives
  // 0.1.
  platform::SetAlpha(Alpha * OverPer * 0.25f);
  DrawAppImage(Image, x, y);
  // Later drawing needs ordinary blending and the former alpha back, or it would be drawn
  // additively too.
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetAlpha(alpha);
}

// The copy takes the fade speed but not the present amount of light.
void TUILightButton::CopyOwn(TGameObject& target) {
  TUIImage::CopyOwn(target);
  if (auto* light = dynamic_cast<TUILightButton*>(&target)) light->OverSpeed = OverSpeed;
}

// ---- Default creators

namespace {

template <class B>
Ref<B> MakeButton(std::initializer_list<std::pair<const char16_t*, bool>> children) {
  Ref<B> button = New<B>();
  for (const auto& [name, isImage] : children) {
    Ref<TUIObject> child = isImage ? Ref<TUIObject>(New<TUIImage>()) : Ref<TUIObject>(New<TUITextBox>());
    child->Name = name;
    button->AddChild(child);
  }
  // Binds the children now instead of waiting for OnStart, so SetText and the like work on a
  // button just created. It has to follow the AddChild calls, since binding searches Children.
  button->InitSubButtonObjects();
  button->Collider = CreateCollider();
  return button;
}

}  // namespace

Ref<TUIButton> CreateStandardButton() {
  return MakeButton<TUIButton>({{u"NormalImg", true}, {u"NormalTxt", false}, {u"OverImg", true}, {u"OverTxt", false},
                                {u"ClickImg", true}, {u"ClickTxt", false}, {u"UnactiveImg", true},
                                {u"UnactiveTxt", false}});
}

Ref<TUIButton> CreateFourImageButton() {
  return MakeButton<TUIButton>({{u"NormalImg", true}, {u"OverImg", true}, {u"ClickImg", true}, {u"UnactiveImg", true}});
}

// With no Unactive child, a button that is not activated shows its Normal image, which the default
// hide table keeps visible.
Ref<TUIButton> CreateThreeImageButton() {
  return MakeButton<TUIButton>({{u"NormalImg", true}, {u"OverImg", true}, {u"ClickImg", true}});
}

// While pressed, the Over image fades out and Normal remains, since there is no Click child.
Ref<TUIButton> CreateTwoImageButton() { return MakeButton<TUIButton>({{u"NormalImg", true}, {u"OverImg", true}}); }

Ref<TUITextButton> CreateStandardTextButton() {
  return MakeButton<TUITextButton>({{u"NormalTxt", false}, {u"OverTxt", false}, {u"ClickTxt", false},
                                    {u"UnactiveTxt", false}});
}
