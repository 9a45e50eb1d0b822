#pragma once
// The profile manager "Profiles": the players listed on one button each, the current one
// marked; a player is picked with a click, added through the name entry and deleted after a
// question. The list itself and "Profiles.dat" are in ProfilesFile.
#include <vector>

#include "gamebase/profiles/ProfilesFile.h"
#include "gamebase/screens/PopUp.h"

// The manager's tunable, "MaxProfiles": how many profile buttons it binds.
class ProfileManagerSettings : public TPopUp {
  QT_CLASS(ProfileManagerSettings);
  static inline int& MaxProfiles = ProfilesMax;

  void RegisterVariables() override;
};

// The profile manager.
class TProfileManager : public ProfileManagerSettings {
  QT_CLASS(TProfileManager);

  Ref<TUILightButton> Button_Ok;
  Ref<TUILightButton> Button_Add;
  Ref<TUILightButton> Button_Rename;
  Ref<TUILightButton> Button_Delete;
  std::vector<Ref<TUIButton>> Button_Profile;  // "Profile_1" to "Profile_<MaxProfiles>"
  std::vector<Ref<TUIImage>> Profile_Picked;   // "Picked_1" to "Picked_<MaxProfiles>"

  virtual void LoadProfiles();
  virtual bool SaveProfiles();
  // The buttons show the first players of the list, as many as there are buttons; a longer
  // list keeps the others. Add is inactive while every button is taken, Delete while no player
  // is current.
  virtual void BuildProfilesUI();
  virtual void AddNewProfile();
  virtual void RenameProfile() {}
  virtual void DeleteProfile();
  // Line 2 naming the current player, then line 4 naming the player picked after the delete.
  String DeleteQuestion();
  virtual void DeleteCurrProfile();
  virtual void Addprofile(StringView name);
  virtual void SetProfile(const Ref<TProfile>& profile);
  virtual void PickProfileByIndex(int index);
  // The actions given to the name entry and the question.
  static void OnYes();
  static void OnDelete();
  static void OnRenameYes() {}

  void OnUpdate() override {}
  void OnSetup() override;
  void OnPrepare() override;
  void OnShowStart() override {}
  void OnInterface() override;

  // Whether every profile button shows a player.
  bool isListFull() const;
};

// The profile manager, id 104, registered with the frame loop. Start-up.
void CreateProfileManager();
// Null until CreateProfileManager.
Ref<TProfileManager>& ProfileManagerPopUp();
