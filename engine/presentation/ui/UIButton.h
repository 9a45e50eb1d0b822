#pragma once
// Buttons: a widget of four visual states (Normal, Over, Click, Unactive) that cross-fades child
// images and texts bound by name, its text-only variant, and a single image that lights up while
// hovered by drawing itself a second time additively.
#include <array>

#include "engine/presentation/ui/UIImage.h"
#include "engine/presentation/ui/UIText.h"

// A clickable widget fading one child image and one child text per state.
class TUIButton : public TUIObject {
  QT_CLASS(TUIButton);

  static constexpr int kNormal = 0, kOver = 1, kClick = 2, kUnactive = 3;

  TUIButton();

  std::array<Ref<TUIImage>, 4> Image;
  std::array<Ref<TUITextBox>, 4> Text;
  int ChangeTime[4][2];     // per state: fade-in ms, fade-out ms
  int DontHideWhen[4][4];   // [child state][current state]: 1 keeps that child fully shown
  float StatePer[4] = {1, 0, 0, 0};
  float dStatePer[4] = {1, 0, 0, 0};

  virtual void InitTimeTable();
  virtual void InitHideTable();
  virtual void InitSubButtonObjects();
  virtual void ResetButton();
  virtual void UpdatePers();
  // 2 held or clicked, 1 over, 0 activated, else 3.
  virtual int CurrStateId();
  virtual void UpdateStates();
  virtual void UpdateSubSettings();
  virtual void CalculateSubObjectsPositionChange() {}
  virtual String GetClassString();
  virtual int GetLine();
  virtual void SetClass(const Ref<TTextClass>& style);
  virtual void SetTag(StringView tag);

  void DrawType() override {}
  void UpdateUIType() override;
  void OnStart() override;
  void OnRemoveChild(const Ref<TAppObj>& child) override;
  void CopyOwn(TGameObject& target) override;
  void SetText(StringView text) override;
  void SetLine(int n) override;
  void LoadOwn(const Ref<TBlockFile>& block) override;
  void SaveOwn(const Ref<TBlockFile>& block) override;
  int GetType() override { return 4; }

  // The two tables in their screen-file forms.
  String ChangeTimeString() const;
  String DontHideWhenString() const;
};

// A button of the four text children only.
class TUITextButton : public TUIButton {
  QT_CLASS(TUITextButton);

  TUITextButton();

  void InitSubButtonObjects() override;
  int GetType() override { return 13; }
};

// An image that lights up while hovered.
class TUILightButton : public TUIImage {
  QT_CLASS(TUILightButton);

  TUILightButton();

  float OverSpeed = 0.05f;
  float OverPer = 0;
  float dOverPer = 0;

  virtual int CurrStateId();

  void DrawType() override;
  void UpdateUIType() override;
  void CopyOwn(TGameObject& target) override;
  int GetType() override { return 14; }
  String GetClassString() override { return u"LightButton"; }
};

// Buttons with their state children made, bound and a default collider (CreateCollider).
Ref<TUIButton> CreateStandardButton();
Ref<TUIButton> CreateFourImageButton();
Ref<TUIButton> CreateThreeImageButton();
Ref<TUIButton> CreateTwoImageButton();
Ref<TUITextButton> CreateStandardTextButton();
