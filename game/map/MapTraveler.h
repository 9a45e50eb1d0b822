#pragma once
// The game objects that live on the world map beside the spots: the player's traveller, who stands
// on the current spot and walks to the next one after a win, and the six mini-game spots, locked
// or open, with their unlock animation.
#include <array>

#include "engine/core/objects/GameObject.h"
#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIImage.h"
#include "engine/presentation/ui/UIText.h"
#include "game/map/MapLevels.h"
#include "gamebase/profiles/Profile.h"

// The traveller: one of twelve pictures, placed on a spot or walking between two.
class TMapTraveler : public TGameObject {
  QT_CLASS(TMapTraveler);

  std::array<Ref<TGameObject>, 12> Pics;  // "Pic-0" ... "Pic-11"
  std::array<Ref<TUIImage>, 12> PicsImg;
  Ref<TGameObject> LevelDrawerObj;  // set in the screen file
  Ref<TMapLevelDrawer> LevelDrawer;
  Ref<TMapLevel> LastLevel;  // the spot of the previous preparation
  Ref<TMapLevel> CurrLevel;
  int tx = 0, ty = 0;
  int StartX = 0, StartY = 0;
  float Per = 1;  // walk progress; 1 = standing

  // The picture of that index, loaded when it is not yet; Null for an index without one.
  virtual Ref<TAppImage> GetCharImage(int index);

  void OnUpdate() override;
  void OnSetup() override;
  void OnPrepare() override;
  void OnRegisterFields() override;

private:
  // Whose spot LastLevel is, by the player's name id: the profile itself holds the map (its
  // Screen), so a reference here would keep both alive.
  String lastPlayer_;
};

// One mini-game's spot on the map: a lock over the game's picture while it is locked, opening once
// after it was bought; clicked while open it starts the mini-game.
class TBonusGameLevel : public TGameObject {
  QT_CLASS(TBonusGameLevel);

  Ref<TGameObject> Lock;       // "Lock"
  Ref<TGameObject> LockUpper;  // "UpperLock"
  Ref<TGameObject> LockLower;  // "LowerLock"
  Ref<TUIButton> Button;       // "Button": the purchase, only while locked
  std::array<Ref<TUIImage>, 3> Image;  // "LockedImage", "Normal", "Hover"
  Ref<TUILabel> LockedText;            // "Locked": what opens the game (its price)
  Ref<TUILabel> Title;                 // "Title"
  int State = 0;  // 1 while the unlock animation is pending or running
  int GameIndex = 0;
  float Hover = 0, dHover = 0;
  float LockA = 1, dLockA = 1;
  int WaitTime = 0;  // application ms at which the lock opens; 0 while not waiting

  virtual void Play();
  // Bought, and the animation not shown to this player yet.
  virtual int isToBeUnlockedNow();
  virtual void StartUnlocking(int delay);

  void OnDraw() override;
  void OnUpdate() override;
  void OnSetup() override;
  void OnPrepare() override;
  void OnRegisterFields() override;

private:
  void ShowLockedText();
};
