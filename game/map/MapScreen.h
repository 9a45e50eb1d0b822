#pragma once
// The world map "Map": the tall picture the hundred level spots lie on, scrolled by dragging and
// the wheel, with the traveller, the six mini-game spots, the diary, play and menu buttons, and
// the labels of the player's stars, level and gold.
#include <array>

#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIText.h"
#include "game/map/MapLevels.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/screens/PopUp.h"

class TBonusGameLevel;
class TMapTraveler;

// The height of the map picture in virtual pixels, and how far its y may go when the player
// scrolls it.
inline constexpr float kMapHeight = 12994.0f;
inline constexpr float kMapTopY = 0.0f;
inline constexpr float kMapBottomY = -11914.0f;
// A scroll to a spot places the spot at this height of the screen.
inline constexpr float kMapSpotScreenY = 540.0f;

// A glide of the map picture's position (its Dim).
class TMapScroller : public Object {
  QT_CLASS(TMapScroller);

  int isStarted = 0;
  float StartDistX = 0, StartDistY = 0;
  float DistX = 0, DistY = 0;
  float Per = 0;

  // y at most 0 and at least -(the map's height - the virtual screen height).
  virtual void CheckBorders(const Ref<TDim>& position);
  // An inertial glide; 1 when it has ended.
  virtual int Update(const Ref<TDim>& position);
  virtual void SetDist(float dx, float dy);
};

// A slow eased glide from where the picture is to a target position (about 500 frames).
class TMapScrollToPoint : public TMapScroller {
  QT_CLASS(TMapScrollToPoint);

  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float mx1 = 0, my1 = 0, mx2 = 0, my2 = 0;

  int Update(const Ref<TDim>& position) override;
  virtual void SetTargetPoint(const Ref<TDim>& position, float x, float y);
};

// One aimed at (x, -y) from the position.
Ref<TMapScrollToPoint> CreateMapScrollToPoint(const Ref<TDim>& position, float x, float y);

// The screen "Map".
class TMapScreen : public TGameScreen {
  QT_CLASS(TMapScreen);

  std::array<Ref<TBonusGameLevel>, 6> MiniGameButton;  // "BonusGame0" ... "BonusGame5"
  Ref<TGameObject> Map;                                 // its y is the scroll position
  Ref<TMapLevelDrawer> MapLevels;
  Ref<TMapTraveler> MapTraveler;
  Ref<TMapScroller> Scroller;  // the running first-visit glide, or Null
  Ref<TUILightButton> ButtonDiary, ButtonPlay, ButtonMenu;
  Ref<TUILabel> LabelStars, LabelLevel, LabelCash;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float mx1 = 0, my1 = 0, mx2 = 0, my2 = 0;
  float per = 0;
  int MouseLeftPressed = 0;  // a click (press and release without a vertical move) this frame
  int Holded = 0;            // ms at which the left button went down; 0 while no hold
  int isScrolled = 0;
  int ScrollingToPoint = 0;
  int UnlockIndex = -1;  // the mini-game the purchase question is about

  virtual void UpdateScrolling();
  virtual void PrepareFirstEnterAnimation();
  virtual void TryUnlock(int index);
  // The purchase question's Ok.
  static void UnlockFunc();
  virtual void GoPlay();
  virtual void GoDiary();
  virtual void GoMenu();
  // The eased scroll to the place where the map rests for the spot at the map point (x, y).
  virtual void ScrollMap(float x, float y);
  // That place: the spot at the height kMapSpotScreenY, or where that would leave something a
  // player needs (a spot with its stars, a mini-game spot, the traveller on this spot) half under
  // the top bar or one of the buttons, the nearest place that leaves everything clear of them.
  virtual float RestPlace(float x, float y);
  virtual Ref<TMapLevel> GetMapLevel(int stage, int level);
  virtual Ref<TAppImage> GetCharImage(int index);

  void OnDrawEnd() override {}
  void OnUpdate() override;
  void OnSetup() override;
  void OnPrepare() override;
  void Interface() override;

private:
  // Whether the pointer lies on one of the screen's enabled buttons: a press there is the
  // button's, never a click on the map under it.
  bool PointerOnButton();
  int pressOnButton_ = 0;
};

// The one map screen, "Map" with id 2; it also becomes the profile's traveller pictures and the
// front's way to the map. Start-up.
Ref<TMapScreen> CreateMapScreen();
// Null until CreateMapScreen.
Ref<TMapScreen>& MapScreen();
// The map's classes made known to the type registry, and their prototypes for the factory.
void RegisterMapClasses();
void RegisterMapPrototypes();

// A player file damaged or edited by hand may name a stage, level or traveller that does not
// exist: they are brought back into range (stage 1 to 20, level 1 to 5, picture 0 to 11).
void ClampMapProgress(TProfile& profile);
