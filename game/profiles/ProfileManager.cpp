#include "game/profiles/ProfileManager.h"

#include <algorithm>

#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/system/GlobalAccess.h"
#include "engine/core/system/Mouse.h"
#include "game/profiles/EnterName.h"
#include "platform/Files.h"

QT_REGISTER_CLASS(ProfileManagerSettings, TPopUp) {}
QT_REGISTER_CLASS(TProfileManager, ProfileManagerSettings) {
  c.Field("Button_Ok", &TProfileManager::Button_Ok);
  c.Field("Button_Add", &TProfileManager::Button_Add);
  c.Field("Button_Rename", &TProfileManager::Button_Rename);
  c.Field("Button_Delete", &TProfileManager::Button_Delete);
}

namespace {

template <class T>
Ref<T> Child(TAppObj& parent, StringView name) {
  return Cast<T>(parent.FindGameObject(name));
}

// The text with its "#NAME#" as the name.
String ReplaceMark(String text, StringView name) {
  const String mark = u"#NAME#";
  if (const size_t at = text.find(mark); at != String::npos) text.replace(at, mark.size(), name);
  return text;
}

// The name as one line of the button's text: a name from a list edited by hand may be wider than
// the button, and its further lines would run over the buttons below. Cut, it ends in "...".
String NameOnOneLine(TUIButton& button, const String& name) {
  for (const Ref<TUITextBox>& text : button.Text) {
    if (!text || !text->Class || !text->Dim || text->Dim->w <= 0) continue;
    ClassManager::SetTextClass(text->Class);
    const float width = text->Dim->w;
    if (static_cast<float>(ClassTextWidth(name)) <= width) return name;
    size_t shown = name.size();
    while (shown > 0 && static_cast<float>(ClassTextWidth(name.substr(0, shown) + u"...")) > width) --shown;
    return name.substr(0, shown) + u"...";
  }
  return name;
}

void DeleteIfThere(const String& url) {
  if (platform::FileType(url) == platform::FILETYPE_FILE) platform::DeleteFile(url);
}

}  // namespace

void ProfileManagerSettings::RegisterVariables() { RegisterVarInt(&MaxProfiles, u"MaxProfiles"); }

void TProfileManager::OnSetup() {
  Button_Ok = BindScreenObject<TUILightButton>(*this, u"Button_Ok");
  Button_Add = BindScreenObject<TUILightButton>(*this, u"Button_Add");
  Button_Rename = Child<TUILightButton>(*this, u"Button_Rename");
  Button_Delete = BindScreenObject<TUILightButton>(*this, u"Button_Delete");
  const int count = std::max(0, MaxProfiles);
  Button_Profile.assign(static_cast<size_t>(count), nullptr);
  Profile_Picked.assign(static_cast<size_t>(count), nullptr);
  for (int i = 0; i < count; ++i) {
    const String number = platform::IntToString(i + 1);
    // Without a first button no player could be picked; "MaxProfiles" may ask for more
    // buttons than the file has, and the list then stops at the last one.
    Button_Profile[i] = i == 0 ? BindScreenObject<TUIButton>(*this, u"Profile_" + number)
                               : Child<TUIButton>(*this, u"Profile_" + number);
    Profile_Picked[i] = i == 0 ? BindScreenObject<TUIImage>(*this, u"Picked_" + number)
                               : Child<TUIImage>(*this, u"Picked_" + number);
  }
}

void TProfileManager::OnPrepare() { BuildProfilesUI(); }

void TProfileManager::LoadProfiles() { ::LoadProfiles(); }

bool TProfileManager::SaveProfiles() { return ::SaveProfiles(); }

bool TProfileManager::isListFull() const {
  // The buttons the screen file has; before the set-up, as many as the tunable asks for.
  const int buttons = Button_Profile.empty()
                          ? MaxProfiles
                          : static_cast<int>(std::count_if(Button_Profile.begin(), Button_Profile.end(),
                                                           [](const Ref<TUIButton>& b) { return b != nullptr; }));
  return static_cast<int>(ProfilesList.size()) >= buttons;
}

void TProfileManager::BuildProfilesUI() {
  for (const Ref<TUIButton>& button : Button_Profile)
    if (button) button->Disable();
  for (const Ref<TUIImage>& picked : Profile_Picked)
    if (picked) picked->Disable();
  const size_t shown = std::min(ProfilesList.size(), Button_Profile.size());
  for (size_t i = 0; i < shown; ++i) {
    const Ref<TProfile>& profile = ProfilesList[i];
    if (const Ref<TUIButton>& button = Button_Profile[i]) {
      button->SetSubText(NameOnOneLine(*button, profile->Name));
      button->Enable();
    }
    if (profile == CurrentProfile && Profile_Picked[i]) Profile_Picked[i]->Enable();
  }
  ShowButtonActive(Button_Add, !isListFull());
  // With no player current there is nothing to delete.
  ShowButtonActive(Button_Delete, CurrentProfile != nullptr);
  // Renaming has no action: the button stays, inactive.
  ShowButtonActive(Button_Rename, false);
  // The frame has been drawn by the time a click is handled, so the children are worked out,
  // updated and drawn once more: the change shows in the same frame.
  Calculate();
  CalculateChildren();
  UpdateChildren();
  DrawChildren();
}

void TProfileManager::OnInterface() {
  // An inactive button reports no click: a press on the full list's Add says why nothing happens.
  if (Button_Add && !Button_Add->isActivated && Mouse::Hit(1) && Button_Add->isPointerOver()) {
    ShowInfo(GetTxt(3), [] {});
    return;
  }
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  const Ref<TProfileManager> keep = RefTo(this);
  if (clicked.Get() == Button_Ok.Get()) {
    HidePopUp(keep);
  } else if (clicked.Get() == Button_Add.Get()) {
    AddNewProfile();
  } else if (clicked.Get() == Button_Delete.Get()) {
    DeleteProfile();
  } else {
    for (size_t i = 0; i < Button_Profile.size(); ++i)
      if (Button_Profile[i] && clicked.Get() == Button_Profile[i].Get()) PickProfileByIndex(static_cast<int>(i));
  }
}

void TProfileManager::AddNewProfile() {
  // A new player would have no button; the Add button is inactive then, and the title's call
  // is refused the same way.
  if (isListFull()) return;
  ShowEnterName(u"", OnYes, [] {});
}

void TProfileManager::OnYes() {
  if (ProfileManagerPopUp() && EnterNamePopUp()) ProfileManagerPopUp()->Addprofile(EnterNamePopUp()->TheEntryText);
}

void TProfileManager::Addprofile(StringView name) {
  Ref<TProfile> profile = New<TProfile>();
  profile->Name = platform::ToUpper(name);
  if (EnterNamePopUp()) profile->CurrChar = EnterNamePopUp()->CurrChar;
  KeepAsideFilesOf(*profile);
  ProfilesList.push_back(profile);
  SetCurrentProfile(profile);
  BuildProfilesUI();
  SaveProfiles();
}

String TProfileManager::DeleteQuestion() {
  if (!CurrentProfile) return String();
  // The question names whom it deletes and who is picked then, so the pick does not jump unseen.
  String text = ReplaceMark(GetTxt(2), CurrentProfile->Name);
  for (const Ref<TProfile>& p : ProfilesList)
    if (p != CurrentProfile) {
      const String next = ReplaceMark(GetTxt(4), p->Name);
      if (!next.empty()) text += u" " + next;
      break;
    }
  return text;
}

void TProfileManager::DeleteProfile() {
  // Without a current player the question would lead nowhere.
  if (!CurrentProfile) return;
  ShowInfo(DeleteQuestion(), OnDelete, [] {});
}

void TProfileManager::OnDelete() {
  if (ProfileManagerPopUp()) ProfileManagerPopUp()->DeleteCurrProfile();
}

void TProfileManager::DeleteCurrProfile() {
  const Ref<TProfile> profile = CurrentProfile;
  if (!profile) return;
  ProfilesList.erase(std::remove(ProfilesList.begin(), ProfilesList.end(), profile), ProfilesList.end());
  SetCurrentProfile(ProfilesList.empty() ? nullptr : ProfilesList.front());
  BuildProfilesUI();
  // The list without the player first: files deleted under a list that still names them would
  // bring the player back empty. A file that could not be read is never deleted.
  bool listSaved = false;
  ::SaveProfiles(&listSaved);
  if (listSaved && !profile->isFileUnreadable) {
    DeleteIfThere(profile->GetProfileUrl());
    if (!profile->isLevelFileUnreadable) DeleteIfThere(profile->GetProfileLevelUrl());
  }
  profile->Free();
}

void TProfileManager::SetProfile(const Ref<TProfile>& profile) {
  SetCurrentProfile(profile);
  BuildProfilesUI();
}

void TProfileManager::PickProfileByIndex(int index) {
  if (index < 0 || index >= static_cast<int>(ProfilesList.size())) return;
  SetProfile(ProfilesList[static_cast<size_t>(index)]);
}

Ref<TProfileManager>& ProfileManagerPopUp() {
  static Ref<TProfileManager> popup;
  return popup;
}

void CreateProfileManager() {
  ProfileManagerPopUp() = New<TProfileManager>();
  ProfileManagerPopUp()->Init(104, u"Profiles");
}
