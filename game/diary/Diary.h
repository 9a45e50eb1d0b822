#pragma once
// The diary, screen "Diary": twenty scenes, one per stage, each with five level miniatures (buttons
// that start a level and show a won level's picture in a small frame) and five pictures built into
// a scene painting. Played pictures are in colour, the others grey; a stage played through turns its
// painting's background to colour. After a level's first win its tiles fly into the painting.
#include <array>

#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIText.h"
#include "game/diary/DiaryPics.h"
#include "gamebase/screens/PopUp.h"

class TAppImage;
class TDiary;
class TDiaryScene;
class TParticleSystemEmitter;

inline constexpr int kDiaryScenes = 20;
inline constexpr int kDiaryLevelsPerScene = 5;

// A backdrop that cross-fades from its grey half to its colour half.
class TDiaryBackground : public TGameObject {
  QT_CLASS(TDiaryBackground);

  String BackUrl;  // under the base data folder
  Ref<TAppImage> Image;
  float Per = 0;   // colour share
  float dPer = 0;  // its target

  void OnRegisterFields() override;
  void OnSetup() override;
  void OnDraw() override;
  void OnUpdate() override;
};

// A backdrop drawn whole, without the cross-fade.
class TDiaryStarBackground : public TDiaryBackground {
  QT_CLASS(TDiaryStarBackground);
  void OnDraw() override;
};

// A level's miniature: its frame, and for a won level its picture; a click on an unlocked one
// starts the level.
class TDiaryMiniLevel : public TGameObject {
  QT_CLASS(TDiaryMiniLevel);

  // The frame's inner area, the picture's offset in the frame and the click square.
  static constexpr float kFrameArea = 170;
  static constexpr float kPicOffsetX = 14, kPicOffsetY = 18;
  static constexpr int kClickArea = 200;

  Ref<TDiaryScene> StageObject;
  Ref<TDiaryMiniPic> Picture;
  Ref<TGameObject> LevelObj;
  int NumberIndex = 0;
  int Stage = 0;
  float PixScale = 0;
  std::vector<int> TileDrawedPosition;  // [2, rows, cols]
  int Rows = 0, Cols = 0;
  float OverA = 0, dOverA = 0;
  int isNew = 0;
  float ShowA = 0;
  int _isUnlocked = 0, _isPlayed = 0;

  virtual void DrawBack();
  virtual void DrawLevel();
  virtual void UpdateStateFlags();
  virtual void UpdateShow();
  virtual void StartLevel();
  virtual void CalculateLevelPosition();
  virtual int isUnlocked();
  virtual int isPlayed();
  virtual void SetAsNew();

  // Where tile (row, col) was last drawn; 0 outside the picture.
  int TileX(int row, int col) const;
  int TileY(int row, int col) const;

  void OnSetup() override;
  void OnDraw() override;
  void OnUpdate() override;
  void OnPrepare() override;
  void OnLeave() override;
  void OnRegisterFields() override;
};

// The size of one tile in a miniature of a picture: 170 over its larger side; 0 for no picture.
float MiniLevelPixScale(int rows, int cols);

// One stage's scene: its miniatures, its painting's pictures and decorations, and its background.
class TDiaryScene : public TGameObject {
  QT_CLASS(TDiaryScene);

  int Stage = 0;
  std::array<Ref<TDiaryMiniLevel>, kDiaryLevelsPerScene> Levels{};
  std::array<Ref<TDiaryMiniPic>, kDiaryLevelsPerScene> Pics{};
  int AnimationTime = 0;
  Ref<TGameObject> Background;
  Ref<TDiaryBackground> BackObj;
  int isAnimatingSceneNow = 0;
  int isShowedStart = 0;

  virtual Ref<TDiaryBackground> GetFirstBackground();
  virtual void SetupScene();
  virtual void PrepareLevels();
  virtual void AnimateScene();
  virtual Ref<TDiaryMiniPic> FindMiniPic(TAppObj& list, int number);
  virtual Ref<TDiaryMiniLevel> FindMiniLevel(TAppObj& list, int number);
  virtual void SetLevelNew(int level);

  void OnRegisterFields() override;
  void OnSetup() override;
  void OnEnable() override;
  void OnUpdate() override;

private:
  TDiary* Diary();
  // The picture turns colour when its level is played and it is not being revealed; else it is
  // left as it is. True when it turned colour.
  bool ColourIfPlayed(int n);
};

class TDiary : public TGameScreen {
  QT_CLASS(TDiary);

  static constexpr int kScreenId = 101;
  static constexpr int kMusicId = 12;

  Ref<TAppScreen> GoToScreen;
  std::array<Ref<TGameObject>, 7> Backgrounds{};
  std::array<Ref<TDiaryMiniLevel>, kDiaryScenes * kDiaryLevelsPerScene> MiniLevels{};
  std::array<Ref<TDiaryMiniPic>, kDiaryScenes * kDiaryLevelsPerScene> MiniPics{};
  std::array<Ref<TDiaryScene>, kDiaryScenes> Scenes{};
  std::array<Ref<TGameObject>, kDiaryScenes> ScenePoints{};
  std::array<Ref<TGameObject>, kDiaryScenes> ScenePointsCurr{};
  std::array<Ref<TGameObject>, kDiaryLevelsPerScene> LevelPosition{};
  Ref<TUILightButton> ButtonExit, ButtonLeft, ButtonRight, ButtonPlay;
  Ref<TDiaryShowEffect> ShowEffect;
  Ref<TParticleSystemEmitter> Particles;
  Ref<TDiaryScene> CurrScene;
  int CurrSceneInd = 0;
  Ref<TUILabel> SceneTitleLabel;
  int NewLevel = 0, NewStage = 0;
  // The first win whose reveal this visit plays (0 0: none); told to the profile once it has.
  int RevealingStage = 0, RevealingLevel = 0;

  // The frame and shadow images and the five miniature places, shared by the miniatures.
  static inline Ref<TAppImage> FrameImage, FramePlayedImage, ShadowImage;
  static inline std::array<int, kDiaryLevelsPerScene> MiniPosX{}, MiniPosY{};

  virtual void SetupScenes();
  virtual void SetupLevelsArrays();
  virtual void SetupGrayScale();
  virtual void SetupMiniPics();
  virtual void SetupMiniLevelImages();
  virtual void SetupLevelPositions();
  virtual void HideAllScenes();
  virtual void PrepareNew();
  virtual int GetMaxCurrScene();
  virtual void PlayFirstUnplayed();
  virtual void SetScene(int index);
  virtual Ref<TDiaryMiniPic> GetLevelMiniature(int level);
  virtual Ref<TDiaryBackground> GetFirstBackground();

  void OnSetup() override;
  void OnDraw() override;
  void OnPrepare() override;
  void OnUpdate() override;
  // Nothing while the reveal's tiles fly.
  void Interface() override;
};

// The one diary, "Diary" with id 101. Start-up.
Ref<TDiary> CreateDiary();
// Null until CreateDiary.
Ref<TDiary>& DiaryScreen();
// The profile's and the summary's hooks into the diary after a first win.
void InstallDiarySeams();
void RegisterDiaryClasses();
void RegisterDiaryPrototypes();
