#pragma once
// The hundred level spots of the world map and the game object that reads, prepares, updates and
// draws them.
#include <vector>

#include "engine/core/objects/GameObject.h"
#include "engine/presentation/media/AppImage.h"

// How far a won spot's stars stand from its middle, above it at -135, -90 and -45 degrees.
inline constexpr float kMapStarDistance = 64.0f;

// One spot of the map: a level, where it lies on the map picture and how it shows.
class TMapLevel : public Object {
  QT_CLASS(TMapLevel);

  int id = 0;
  int SizeIndex = 0;  // 1 for the fifth level of a stage: a larger spot
  int Stage = 0, Level = 0;
  int Stars = -1;  // -1 when never won
  int x = 0, y = 0;
  int DrawX = 0, DrawY = 0;
  int isCurrent = 0;
  int isUnlocked = 0;
  int isOver = 0;
  Ref<Object> Mini;  // the diary's miniature; kept, not drawn
  float currA = 0, dCurrA = 1;
  float OverA = 0, dOverA = 0;

  virtual void Setup();
  virtual void Calculate(int ox, int oy);
  virtual void DrawCurrent();
  // earned: white and opaque, else black and half transparent.
  virtual void DrawStar(int earned, float angle);
  virtual void DrawStar2() {}
  virtual void DrawStar3() {}
  virtual void DrawStars();
  virtual void DrawMini() {}
  virtual void Draw();
  virtual void Update();
  virtual void Prepare();
  // Developer aids: the locked picture and the id, and whether the pointer is over the spot.
  virtual void MAP_EDITOR_Draw();
  virtual int MAP_EDITOR_Update();
};

// The map's spot pictures, program-wide, by SizeIndex and picture (0 locked, 1 unlocked, 2 hover
// highlight), and the star; each with its handle in the centre. Null until loaded.
struct MapImages {
  Ref<TAppImage> Level[2][3];
  Ref<TAppImage> Star;
};
MapImages& GetMapImages();
// Loads them from the base data folder ("Map/Level-0.png" ...).
void LoadMapImages();

// The game object "MapLevels": every spot of "map/LevelsPositions.txt" in file order.
class TMapLevelDrawer : public TGameObject {
  QT_CLASS(TMapLevelDrawer);

  std::vector<Ref<TMapLevel>> MapLevels;
  Ref<TMapLevel> Hover;  // the spot under the pointer, or Null

  // Developer aid: a magenta square and "stage-level" at every spot.
  virtual void DrawSpec();
  virtual void PlayLevel(const Ref<TMapLevel>& spot);
  // The first spot of that stage and level, else Null.
  virtual Ref<TMapLevel> GetMapLevel(int stage, int level);
  // Developer aid: the spots to "LevelsPositions.txt" of the working folder.
  virtual void SaveMapLevels();

  void OnDraw() override;
  void OnUpdate() override;
  void OnSetup() override;
  void OnPrepare() override;
};

// Reads the spots of a positions file in file order (an entry without three numbers is skipped
// with a warning naming the file).
std::vector<Ref<TMapLevel>> ReadMapLevels(StringView url);
