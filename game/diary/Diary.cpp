/*
 * Runs the diary screen, where each scene pairs clickable level miniatures with the pictures of
 * its painting. Setup resolves the scenes first, flattens their levels and pictures into arrays,
 * then hands out the picture data through those arrays. On entry the diary selects the scene of
 * the profile's stage and starts a pending reveal; its updates wait for the effect to end, then
 * record the reveal and save. Scenes colour the pictures of played levels and fade the background
 * over once all are coloured. Miniatures take their positions and frame images from statics that
 * the diary fills.
 */
#include "game/diary/Diary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/media/AppImage.h"
#include "engine/presentation/particles/ParticleSystem.h"
#include "engine/presentation/sound/SoundManager.h"
#include "game/diary/LevelPics.h"
#include "game/durezez/DurezezSettings.h"
#include "game/hud/Summary.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/sound/GameSounds.h"
#include "platform/Draw.h"
#include "platform/Files.h"

QT_REGISTER_CLASS(TDiaryBackground, TGameObject) {
  c.Field("BackUrl", &TDiaryBackground::BackUrl);
  c.Field("Per", &TDiaryBackground::Per);
  c.Field("dPer", &TDiaryBackground::dPer);
}
QT_REGISTER_CLASS(TDiaryStarBackground, TDiaryBackground) {}
QT_REGISTER_CLASS(TDiaryMiniLevel, TGameObject) {
  c.Field("LevelObj", &TDiaryMiniLevel::LevelObj);
  c.Field("NumberIndex", &TDiaryMiniLevel::NumberIndex);
  c.Field("Stage", &TDiaryMiniLevel::Stage);
  c.Field("PixScale", &TDiaryMiniLevel::PixScale);
  c.Field("OverA", &TDiaryMiniLevel::OverA);
  c.Field("dOverA", &TDiaryMiniLevel::dOverA);
  c.Field("isNew", &TDiaryMiniLevel::isNew);
  c.Field("ShowA", &TDiaryMiniLevel::ShowA);
}
QT_REGISTER_CLASS(TDiaryScene, TGameObject) {
  c.Field("Stage", &TDiaryScene::Stage);
  c.Field("AnimationTime", &TDiaryScene::AnimationTime);
  c.Field("Background", &TDiaryScene::Background);
  c.Field("isAnimatingSceneNow", &TDiaryScene::isAnimatingSceneNow);
  c.Field("isShowedStart", &TDiaryScene::isShowedStart);
}
QT_REGISTER_CLASS(TDiary, TGameScreen) {
  c.Field("GoToScreen", &TDiary::GoToScreen);
  c.Field("CurrSceneInd", &TDiary::CurrSceneInd);
  c.Field("NewLevel", &TDiary::NewLevel);
  c.Field("NewStage", &TDiary::NewStage);
}

namespace {

String Dec(int v) { return platform::IntToString(v); }

void SetEnabled(const Ref<TGameObject>& o, bool on) {
  if (!o) return;
  if (on)
    o->Enable();
  else
    o->Disable();
}

// value moves toward target by step without passing it.
float Approach(float value, float target, float step) {
  return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

// A button that is null matches no click.
bool Is(const Ref<TGameObject>& clicked, const Ref<TUILightButton>& button) {
  return button && clicked.Get() == button.Get();
}

template <class T>
Ref<T> FindIn(TAppObj& root, StringView name) {
  return Cast<T>(root.FindGameObject(name));
}

}  // namespace

// ---- Backgrounds

void TDiaryBackground::OnRegisterFields() { RegisterField(u"BackUrl"); }

void TDiaryBackground::OnSetup() { Image = LoadAppImage(BaseDir + BackUrl, 6); }

// A full change takes 50 updates at a frame factor of 1. Code that wants no fade sets Per and dPer
// to the same value.
void TDiaryBackground::OnUpdate() { Per = Approach(Per, dPer, 0.02f * FrameFactor()); }

// Cross-fades two strips of one image, weighted by Per and 1 - Per. At Per 1, the state of a fully
// coloured scene, only the strip at source x 0 is drawn; at 0 only the one at source x 132. Each
// 100 by 256 strip is stretched to 900 by about 755.
void TDiaryBackground::OnDraw() {
  if (!Image) return;
  // The two halves are narrow strips drawn stretched over the painting.
  constexpr float kScaleX = 9, kScaleY = 2.95f;
  platform::SetScale(1, 1);
  platform::SetRotation(0);
  platform::SetColor(255, 255, 255);
  if (Per != 0) {
    platform::SetAlpha(Alpha * Per);
    DrawAppImageRect(Image, x, y, 100 * kScaleX, 256 * kScaleY, 0, 0, 100, 256);
  }
  if (1 - Per != 0) {
    platform::SetAlpha(Alpha * (1 - Per));
    DrawAppImageRect(Image, x, y, 100 * kScaleX, 256 * kScaleY, 132, 0, 100, 256);
  }
  platform::SetAlpha(Alpha);
  // The object's own alpha and scale go back into the draw state, which the strips had replaced.
  platform::SetScale(ScaleX, ScaleY);
}

// Draws the image whole and unstretched, so Per has no visible effect on this kind of background.
void TDiaryStarBackground::OnDraw() {
  platform::SetColor(255, 255, 255);
  platform::SetAlpha(Alpha);
  DrawAppImage(Image, x, y);
}

// ---- Miniatures

float MiniLevelPixScale(int rows, int cols) {
  // A scale of 0 makes DrawLevel skip the picture.
  if (rows <= 0 || cols <= 0) return 0;
  const float a = TDiaryMiniLevel::kFrameArea;
  // The scale that fits is the area divided by the larger dimension. With an area of 120, 10 rows
  // and 20 columns, 120 / 20 = 6 gives 120 by 60 and fits, while 120 / 10 = 12 would be 240 wide
  // and is passed over.
  const float candidates[4] = {a / cols, a / rows, a / cols, a / rows};
  float scale = candidates[0];
  bool found = false;
  for (float s : candidates) {
    // The small tolerance accepts a product that rounding has pushed just above the area, as a /
    // cols * cols can be.
    if (cols * s <= a + 0.001f && rows * s <= a + 0.001f) {
      scale = s;
      found = true;
    }
  }
  return found ? scale : candidates[0];
}

void TDiaryMiniLevel::OnRegisterFields() {
  RegisterField(u"LevelObj");
  RegisterField(u"NumberIndex");
}

// The layout worked out here is redone by TDiary::SetupMiniPics once the picture has been given
// its data.
void TDiaryMiniLevel::OnSetup() {
  Picture = Cast<TDiaryMiniPic>(LevelObj);
  CalculateLevelPosition();
}

void TDiaryMiniLevel::CalculateLevelPosition() {
  if (!Picture) {
    PixScale = 0;
    TileDrawedPosition.clear();
    return;
  }
  // One array holds two halves: x for all tiles, then y for all tiles. With 3 rows and 4 columns
  // it has 24 entries, and tile (1, 2) keeps its x at 6 and its y at 18. Entries stay 0 until
  // DrawLevel fills them.
  TileDrawedPosition.assign(2 * static_cast<size_t>(Picture->Rows) * static_cast<size_t>(Picture->Cols), 0);
  PixScale = MiniLevelPixScale(Picture->Rows, Picture->Cols);
}

// Gives the screen x at which DrawLevel last placed the tile. 0 stands both for a tile outside the
// picture and for one not drawn yet.
int TDiaryMiniLevel::TileX(int row, int col) const {
  if (!Picture || row < 0 || col < 0 || row >= Picture->Rows || col >= Picture->Cols) return 0;
  const size_t k = static_cast<size_t>(row) * Picture->Cols + col;
  return k < TileDrawedPosition.size() ? TileDrawedPosition[k] : 0;
}
int TDiaryMiniLevel::TileY(int row, int col) const {
  if (!Picture || row < 0 || col < 0 || row >= Picture->Rows || col >= Picture->Cols) return 0;
  // The y values start halfway through the array.
  const size_t k = TileDrawedPosition.size() / 2 + static_cast<size_t>(row) * Picture->Cols + col;
  return k < TileDrawedPosition.size() ? TileDrawedPosition[k] : 0;
}

int TDiaryMiniLevel::isUnlocked() { return _isUnlocked; }
int TDiaryMiniLevel::isPlayed() { return _isPlayed; }

// NumberIndex counts from 0 but the profile counts levels from 1. Without a profile the level is
// neither unlocked nor played.
void TDiaryMiniLevel::UpdateStateFlags() {
  _isUnlocked = CurrentProfile ? CurrentProfile->isLevelUnlocked(NumberIndex + 1, Stage) : 0;
  _isPlayed = CurrentProfile ? CurrentProfile->isLevelPlayed(NumberIndex + 1, Stage) : 0;
}

// ShowA runs from 0 to 1 in 40 updates at a frame factor of 1 and drives the fades in DrawBack and
// DrawLevel. Reaching 1 ends the new state.
void TDiaryMiniLevel::UpdateShow() {
  if (!isNew) return;
  ShowA = std::min(1.0f, ShowA + 0.025f * FrameFactor());
  if (ShowA >= 1) isNew = 0;
}

void TDiaryMiniLevel::OnPrepare() {
  UpdateStateFlags();
  RGB->a = _isUnlocked ? 1.0f : 0.6f;
  if (isNew) ShowA = 0;
}

// A reveal cut short by leaving is dropped, not resumed by the miniature itself.
void TDiaryMiniLevel::OnLeave() {
  isNew = 0;
  ShowA = 0;
}

void TDiaryMiniLevel::SetAsNew() {
  isNew = 1;
  ShowA = 0;
}

void TDiaryMiniLevel::StartLevel() {
  if (CurrentProfile) CurrentProfile->FLOW_PlayLevelFromDiary(Stage, NumberIndex + 1);
}

void TDiaryMiniLevel::OnUpdate() {
  UpdateStateFlags();
  UpdateShow();
  RGB->a = _isUnlocked ? 1.0f : 0.6f;
  // DrawBack sets x and y, so the mouse is tested against the place of the last draw.
  const int px = platform::FloatToInt(x), py = platform::FloatToInt(y);
  // A locked miniature neither lights up under the mouse nor starts its level.
  if (_isUnlocked && Mouse::InRect(px, py, kClickArea, kClickArea)) {
    dOverA = 1;
    if (Mouse::Hit(1)) StartLevel();
  } else {
    dOverA = 0;
  }
  OverA = Approach(OverA, dOverA, 0.05f * FrameFactor());
}

void TDiaryMiniLevel::OnDraw() {
  DrawBack();
  DrawLevel();
}

void TDiaryMiniLevel::DrawBack() {
  // The clamp keeps the position lookups in range whatever NumberIndex was read from the screen
  // file.
  const int slot = std::clamp(NumberIndex, 0, kDiaryLevelsPerScene - 1);
  // The position comes from the diary's shared tables at every draw, so a value set on x or y
  // elsewhere lasts only until then.
  x = static_cast<float>(TDiary::MiniPosX[static_cast<size_t>(slot)]);
  y = static_cast<float>(TDiary::MiniPosY[static_cast<size_t>(slot)]);
  const float alpha = Alpha;
  platform::SetScale(1, 1);
  platform::SetRotation(0);
  platform::SetColor(255, 255, 255);
  platform::SetAlpha(alpha);
  DrawAppImage(TDiary::ShadowImage, x - 14, y - 2);
  Ref<TAppImage> frame = TDiary::FrameImage;
  if (_isPlayed) {
    frame = TDiary::FramePlayedImage;
    DrawAppImage(frame, x, y);
    if (isNew) {
      // The unplayed frame lies over the played one and fades out along a quarter sine, quickly at
      // first: at ShowA 0.5 its alpha is already down to about 0.29.
      platform::SetAlpha(alpha * (1 - std::sin(ShowA * 3.14159265f / 2)));
      DrawAppImage(TDiary::FrameImage, x, y);
      platform::SetAlpha(alpha);
    }
  } else {
    DrawAppImage(frame, x, y);
  }
  // The mouse-over glow draws the same frame again in the light blend at up to 40 % strength. The
  // blend mode and alpha must be put back, as DrawLevel draws next with the same state.
  if (OverA != 0) {
    platform::SetBlend(platform::kLightBlend);
    platform::SetAlpha(0.4f * OverA * alpha);
    DrawAppImage(frame, x, y);
    platform::SetBlend(platform::kAlphaBlend);
    platform::SetAlpha(alpha);
  }
}

void TDiaryMiniLevel::DrawLevel() {
  if (!_isPlayed || !Picture || PixScale <= 0) return;
  const int rows = Picture->Rows, cols = Picture->Cols;
  // Half the picture's size is taken off the frame's centre, so a picture narrower than the area
  // gets equal margins: 50 wide in an area of 100 starts 25 in.
  const int left = platform::FloatToInt(kPicOffsetX + x + kFrameArea / 2 - PixScale * cols / 2);
  const int top = platform::FloatToInt(kPicOffsetY + y + kFrameArea / 2 - PixScale * rows / 2);
  // Rises exactly as the unplayed frame in DrawBack fades, since the two factors add up to 1.
  if (isNew) platform::SetAlpha(Alpha * std::sin(ShowA * 3.14159265f / 2));
  // The palette's tile is set up to measure one unit, so this scale makes it cover one cell of
  // PixScale by PixScale.
  platform::SetScale(PixScale, PixScale);
  const size_t plane = static_cast<size_t>(rows) * cols;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      const size_t k = static_cast<size_t>(i) * cols + j;
      // Each position is converted from the full product, not by adding up converted steps, so a
      // fractional PixScale does not drift across the picture.
      const int tx = platform::FloatToInt(left + j * PixScale), ty = platform::FloatToInt(top + i * PixScale);
      // Positions are recorded for empty cells too. The check guards the array, which is sized in
      // CalculateLevelPosition and not here.
      if (k + plane < TileDrawedPosition.size()) {
        TileDrawedPosition[k] = tx;
        TileDrawedPosition[plane + k] = ty;
      }
      // 0 is an empty cell; any other value v draws tile v - 1.
      const int v = Picture->TileAt(i, j);
      if (v != 0) Picture->DrawTile(v - 1, 1, static_cast<float>(tx), static_cast<float>(ty));
    }
  }
  platform::SetScale(1, 1);
  platform::SetAlpha(Alpha);
}

// ---- Scenes

void TDiaryScene::OnRegisterFields() {
  RegisterField(u"AnimationTime");
  RegisterField(u"Background");
}

// Null when the scene's root screen is not a diary, which callers have to check.
TDiary* TDiaryScene::Diary() { return dynamic_cast<TDiary*>(GetRootScreen()); }

Ref<TDiaryBackground> TDiaryScene::GetFirstBackground() {
  TDiary* diary = Diary();
  return diary ? diary->GetFirstBackground() : nullptr;
}

void TDiaryScene::OnSetup() {
  BackObj = Cast<TDiaryBackground>(Background);
  // Scenes without a background of their own share the diary's first one, and with it a single Per
  // and dPer.
  if (!BackObj) BackObj = GetFirstBackground();
  if (!BackObj) std::printf("NO BACK STILL: %s\n", platform::ToUtf8(Name).c_str());
}

// Searches the whole tree below the list for an object of the right type named "Level" and the
// number, ignoring case. The type check matters because miniatures and pictures use the same
// names. The first match wins.
Ref<TDiaryMiniPic> TDiaryScene::FindMiniPic(TAppObj& list, int number) {
  TList<TAppObj> all;
  list.FindAllObjects(all);
  const String name = u"Level" + Dec(number);
  for (const Ref<TAppObj>& o : all)
    if (Ref<TDiaryMiniPic> pic = Cast<TDiaryMiniPic>(o); pic && platform::EqualsNoCase(pic->Name, name)) return pic;
  return nullptr;
}

Ref<TDiaryMiniLevel> TDiaryScene::FindMiniLevel(TAppObj& list, int number) {
  TList<TAppObj> all;
  list.FindAllObjects(all);
  const String name = u"Level" + Dec(number);
  for (const Ref<TAppObj>& o : all)
    if (Ref<TDiaryMiniLevel> level = Cast<TDiaryMiniLevel>(o); level && platform::EqualsNoCase(level->Name, name)) return level;
  return nullptr;
}

void TDiaryScene::SetupScene() {
  Ref<TGameObject> minis = FindGameObject(u"Minis");
  Ref<TGameObject> pics = FindGameObject(u"Pics");
  for (int n = 1; n <= kDiaryLevelsPerScene; ++n) {
    const size_t k = static_cast<size_t>(n - 1);
    Levels[k] = minis ? FindMiniLevel(*minis, n) : nullptr;
    Pics[k] = pics ? FindMiniPic(*pics, n) : nullptr;
    if (Levels[k]) {
      // Overwrites what the screen file gave: the object's name alone decides which level a
      // miniature stands for.
      Levels[k]->NumberIndex = n - 1;
      Levels[k]->Stage = Stage;
      // A miniature flies its tiles into the painting picture it names.
      if (Levels[k]->LevelObj.Get() != Pics[k].Get()) {
        const TDiary* diary = Diary();
        AppWarning(u"Diary: miniature " + Dec(n) + u" of " + Name + u" in '" + (diary ? diary->FileUrl : String()) +
                   u"' names an object that is not its scene's picture " + Dec(n));
      }
    }
  }
}

void TDiaryScene::OnEnable() {
  for (const Ref<TDiaryMiniLevel>& level : Levels) SetEnabled(level, true);
  // Does nothing for a scene without its own background; TDiary::SetScene then enables the first
  // one.
  SetEnabled(Background, true);
}

// True only if the level is played and its picture accepts colour, so a picture that holds back
// its colour also keeps the scene from counting as complete.
bool TDiaryScene::ColourIfPlayed(int n) {
  const Ref<TDiaryMiniPic>& pic = Pics[static_cast<size_t>(n - 1)];
  if (!pic || !CurrentProfile) return false;
  if (CurrentProfile->isLevelPlayed(n, Stage) && pic->isColorOk()) {
    pic->ChangeToColor();
    return true;
  }
  return false;
}

// Sets a scene's look at once when it is selected. Per and dPer are set together, so a scene
// already complete appears finished without a fade. A missing picture is never counted, which
// keeps its scene incomplete.
void TDiaryScene::PrepareLevels() {
  int coloured = 0;
  for (int n = 1; n <= kDiaryLevelsPerScene; ++n) {
    const Ref<TDiaryMiniPic>& pic = Pics[static_cast<size_t>(n - 1)];
    if (ColourIfPlayed(n))
      ++coloured;
    else if (pic)
      pic->ChangeToSepia();
  }
  if (BackObj) BackObj->Per = BackObj->dPer = coloured == kDiaryLevelsPerScene ? 1.0f : 0.0f;
}

void TDiaryScene::OnUpdate() {
  int coloured = 0;
  bool anyNew = false;
  for (int n = 1; n <= kDiaryLevelsPerScene; ++n) {
    if (ColourIfPlayed(n)) ++coloured;
    const Ref<TDiaryMiniPic>& pic = Pics[static_cast<size_t>(n - 1)];
    if (pic && pic->isNew) anyNew = true;
  }
  if (coloured == kDiaryLevelsPerScene) {
    AnimateScene();
    // The background waits until no picture is marked new any more, so it does not change under a
    // running reveal.
    if (!anyNew && BackObj) BackObj->dPer = 1;
  }
  TDiary* diary = Diary();
  // Per 0 with dPer 1 is the point where the fade has been asked for but has not moved yet. The
  // flag keeps the sound from repeating, and a scene that PrepareLevels set straight to 1 makes no
  // sound.
  if (BackObj && BackObj->Per == 0 && BackObj->dPer == 1 && diary && diary->CurrScene.Get() == this &&
      !isShowedStart) {
    GameSounds::SceneShow();
    isShowedStart = 1;
  }
}

void TDiaryScene::AnimateScene() {
  // A complete scene calls this at every update; the flag lets the first call alone start the
  // animations.
  if (isAnimatingSceneNow) return;
  isAnimatingSceneNow = 1;
  Ref<TGameObject> pics = FindGameObject(u"Pics");
  if (!pics) return;
  // Takes direct children only. Pictures run their own animation, and other objects play their
  // animator's animation 0 over the same time.
  for (const Ref<TAppObj>& child : pics->Children) {
    if (Ref<TDiaryMiniPic> pic = Cast<TDiaryMiniPic>(child)) {
      pic->AnimatePic(AnimationTime);
    } else if (Ref<TGameObject> object = Cast<TGameObject>(child)) {
      if (const Ref<TAppAnimator> animator = AnimatorOf(*object)) animator->PlayAnimInd(0, AnimationTime, 1);
    }
  }
}

void TDiaryScene::SetLevelNew(int level) {
  if (level < 1 || level > kDiaryLevelsPerScene) return;
  const size_t k = static_cast<size_t>(level - 1);
  Calculate();
  CalculateChildren();
  if (Levels[k]) Levels[k]->SetAsNew();
  if (Pics[k]) {
    Pics[k]->SetAsNew();
    // PrepareLevels may have coloured this picture already, so it goes back to sepia for the
    // reveal to colour it.
    Pics[k]->ChangeToSepia();
  }
  if (TDiary* diary = Diary(); diary && diary->ShowEffect) diary->ShowEffect->StartEffect(Levels[k], Pics[k]);
  // Also undoes a finished background, so that a level completing the scene brings the fade and,
  // with isShowedStart cleared, its sound.
  if (BackObj) BackObj->Per = BackObj->dPer = 0;
  isShowedStart = 0;
}

// ---- The diary

void TDiary::OnSetup() {
  // The order matters: the arrays copy what the scenes found, and SetupMiniPics reaches miniatures
  // and pictures through those arrays.
  SetupScenes();
  SetupLevelsArrays();
  SetupMiniPics();
  SetupMiniLevelImages();
  SetupLevelPositions();
  Ref<TGameObject> stages = FindGameObject(u"Stages");
  for (int i = 1; i <= kDiaryScenes; ++i) {
    Ref<TGameObject> stage = stages ? FindIn<TGameObject>(*stages, u"Stage" + Dec(i)) : nullptr;
    // "Light" marks a scene the player can open, "LightCurr" the scene being shown.
    ScenePoints[static_cast<size_t>(i - 1)] = stage ? FindIn<TGameObject>(*stage, u"Light") : nullptr;
    ScenePointsCurr[static_cast<size_t>(i - 1)] = stage ? FindIn<TGameObject>(*stage, u"LightCurr") : nullptr;
  }
  for (size_t k = 0; k < Backgrounds.size(); ++k) Backgrounds[k] = FindGameObject(u"Background" + Dec(static_cast<int>(k) + 1));
  // The diary cannot be left or leafed through without these.
  ButtonExit = BindScreenObject<TUILightButton>(*this, u"Button_Exit");
  ButtonLeft = BindScreenObject<TUILightButton>(*this, u"Button_Left");
  ButtonRight = BindScreenObject<TUILightButton>(*this, u"Button_Right");
  ButtonPlay = BindScreenObject<TUILightButton>(*this, u"Button_Play");
  SceneTitleLabel = FindIn<TUILabel>(*this, u"SceneTitleLabel");
  ShowEffect = FindIn<TDiaryShowEffect>(*this, u"ShowEffect");
  Particles = FindIn<TParticleSystemEmitter>(*this, u"Particles");
  GetDiaryPalette().MarkerTile = Particles && !Particles->Images.empty() ? Particles->Images.front() : nullptr;
}

void TDiary::SetupScenes() {
  Ref<TGameObject> scenes = FindGameObject(u"Scenes");
  for (int i = 1; i <= kDiaryScenes; ++i) {
    Ref<TDiaryScene> scene = scenes ? FindIn<TDiaryScene>(*scenes, u"Scene" + Dec(i)) : nullptr;
    Scenes[static_cast<size_t>(i - 1)] = scene;
    if (!scene) continue;
    // Set before SetupScene, which copies it to the scene's miniatures.
    scene->Stage = i;
    scene->SetupScene();
  }
}

void TDiary::SetupLevelsArrays() {
  for (size_t s = 0; s < Scenes.size(); ++s) {
    for (size_t n = 0; n < kDiaryLevelsPerScene; ++n) {
      // Levels lie scene after scene, and the pictures read from the data file are matched by this
      // same index. A missing scene leaves its places null, so the later ones do not shift.
      MiniLevels[s * kDiaryLevelsPerScene + n] = Scenes[s] ? Scenes[s]->Levels[n] : nullptr;
      MiniPics[s * kDiaryLevelsPerScene + n] = Scenes[s] ? Scenes[s]->Pics[n] : nullptr;
    }
  }
}

// Derived from the palette's colours, so it has to run after they are loaded.
void TDiary::SetupGrayScale() { GetDiaryPalette().Grays = MakeGrayScale(GetDiaryPalette().Colors); }

void TDiary::SetupMiniPics() {
  DiaryPalette& palette = GetDiaryPalette();
  palette.Colors = LoadRGBS(BaseDir + u"MainGame/DurezezData/RGBS.txt");
  // The unit tile is drawn larger than one pixel so that its bevel survives the scaling.
  palette.Tile = LoadAppImage(BaseDir + u"Diary/Pix.png", 6);
  if (palette.Tile) {
    // The tile is scaled to one unit in each direction: an image 8 pixels wide gets 1 / 8 = 0.125.
    // The lower limit of 1 avoids a division by zero.
    const int w = std::max(1, AppImageWidth(palette.Tile, 1)), h = std::max(1, AppImageHeight(palette.Tile, 1));
    palette.Tile->SetDrawScale(1.0f / w, 1.0f / h);
  }
  const String url = BaseDir + u"Diary/LevelPics.dat";
  std::string bytes;
  if (!platform::ReadFileBytes(url, bytes))
    AppWarning(u"'" + url + u"': cannot be read; the diary shows no pictures");
  else if (bytes.empty())
    AppWarning(u"'" + url + u"': is empty; the diary shows no pictures");
  // Runs even when nothing was read. The empty case has been reported above, so the next line does
  // not warn about it twice.
  const LevelPicsRead read = ReadLevelPics(bytes, static_cast<int>(palette.Colors.size()));
  if (!read.problem.empty() && !bytes.empty()) AppWarning(u"'" + url + u"': " + read.problem);
  for (size_t k = 0; k < MiniPics.size(); ++k) {
    if (MiniPics[k]) MiniPics[k]->SetPicture(read.pictures[k]);
    // The layout depends on the picture's rows and columns, so it follows SetPicture.
    if (MiniLevels[k]) MiniLevels[k]->CalculateLevelPosition();
  }
  SetupGrayScale();
}

void TDiary::SetupMiniLevelImages() {
  FrameImage = LoadAppImage(BaseDir + u"Diary/MiniLevel.png");
  FramePlayedImage = LoadAppImage(BaseDir + u"Diary/MiniLevel-2.png");
  ShadowImage = LoadAppImage(BaseDir + u"Diary/MiniLevel-Shadow.png");
}

void TDiary::SetupLevelPositions() {
  // These names count from 0, unlike the scenes, stages and backgrounds, which count from 1.
  for (size_t k = 0; k < LevelPosition.size(); ++k)
    LevelPosition[k] = FindGameObject(u"LevelPosition" + Dec(static_cast<int>(k)));
}

void TDiary::HideAllScenes() {
  for (const Ref<TDiaryScene>& scene : Scenes) SetEnabled(scene, false);
}

void TDiary::OnPrepare() {
  SoundManager::FinishMusicIntermission();
  SetEnabled(ShowEffect, false);
  if (CurrentProfile) CurrentProfile->Screen = RefTo(static_cast<TAppScreen*>(this));
  HideAllScenes();
  SetEnabled(Scenes[static_cast<size_t>(std::clamp(CurrSceneInd, 0, kDiaryScenes - 1))], true);
  for (int i = 1; i <= kDiaryScenes; ++i)
    SetEnabled(ScenePoints[static_cast<size_t>(i - 1)], CurrentProfile && CurrentProfile->isSceneAvailable(i));
  // Comes before PrepareNew, because PrepareLevels would otherwise overwrite the look SetLevelNew
  // gives the revealed picture and background. The profile's Stage counts from 1, the scene index
  // from 0.
  SetScene(CurrentProfile ? CurrentProfile->Stage - 1 : 0);
  // A reveal the player's file still holds: a game closed before it had played.
  if ((NewLevel == 0 || NewStage == 0) && CurrentProfile && CurrentProfile->RevealStage != 0) {
    NewStage = CurrentProfile->RevealStage;
    NewLevel = CurrentProfile->RevealLevel;
  }
  // Clears a reveal that an earlier visit left waiting.
  RevealingStage = RevealingLevel = 0;
  if (NewLevel != 0 && NewStage != 0) PrepareNew();
  if (const Ref<TAppSound> music = FindGlobalMusicById(kMusicId)) StartMusic(music, 1.0f);
}

void TDiary::PrepareNew() {
  const bool shown = NewStage >= 1 && NewStage <= kDiaryScenes && Scenes[static_cast<size_t>(NewStage - 1)] &&
                     NewLevel >= 1 && NewLevel <= kDiaryLevelsPerScene;
  if (shown) Scenes[static_cast<size_t>(NewStage - 1)]->SetLevelNew(NewLevel);
  // The pair moves from New to Revealing: OnUpdate has to know what to record, while a later visit
  // must not start the same reveal again.
  RevealingStage = NewStage;
  RevealingLevel = NewLevel;
  // Without a scene or an effect to show it in, there is nothing to wait for.
  if (!shown || !ShowEffect) OnUpdate();
  NewLevel = NewStage = 0;
}

void TDiary::OnUpdate() {
  if (RevealingStage == 0) return;
  // Waits until the effect has started and then stopped animating; testing the animation alone
  // would also pass before the start.
  if (ShowEffect && (!ShowEffect->EffectIsStarted || ShowEffect->isAnimatingNow())) return;
  const int stage = RevealingStage, level = RevealingLevel;
  // Cleared before the profile is touched, so a reveal is recorded at most once.
  RevealingStage = RevealingLevel = 0;
  if (!CurrentProfile || CurrentProfile->RevealStage == 0) return;
  CurrentProfile->FLOW_RevealPlayed(stage, level);
  // Written now: a game killed after the reveal does not play it again.
  CurrentProfile->Save();
}

// An index out of range is clamped to the nearest scene. Backgrounds go off before the scene is
// enabled, since its OnEnable turns its own background on again.
void TDiary::SetScene(int index) {
  index = std::clamp(index, 0, kDiaryScenes - 1);
  for (const Ref<TGameObject>& b : Backgrounds) SetEnabled(b, false);
  CurrSceneInd = index;
  HideAllScenes();
  CurrScene = Scenes[static_cast<size_t>(index)];
  SetEnabled(CurrScene, true);
  if (CurrScene) CurrScene->PrepareLevels();
  if (!CurrScene || !CurrScene->Background) SetEnabled(Backgrounds[0], true);
  if (SceneTitleLabel) SceneTitleLabel->SetText(GetTxt(1) + u" " + Dec(index + 1) + u" - " + GetTxt(index + 2));
  for (const Ref<TGameObject>& light : ScenePointsCurr) SetEnabled(light, false);
  SetEnabled(ScenePointsCurr[static_cast<size_t>(index)], true);
}

// Searches down from the last scene and returns an index from 0. With no profile or no open scene
// it is the first.
int TDiary::GetMaxCurrScene() {
  if (!CurrentProfile) return 0;
  for (int n = kDiaryScenes - 1; n >= 0; --n)
    if (CurrentProfile->isSceneAvailable(n + 1)) return n;
  return 0;
}

void TDiary::PlayFirstUnplayed() {
  if (!CurrentProfile) return;
  const int s = CurrentProfile->GetMaxStage();
  // A stage beyond the last scene has no level to start here, so the map opens instead, if it
  // exists.
  if (s <= kDiaryScenes) {
    CurrentProfile->Stage = s;
    CurrentProfile->Level = CurrentProfile->GetMaxLevel(s);
    CurrentProfile->FLOW_PlayFromDiary();
  } else if (const Ref<TAppScreen> map = FindScreenByName(u"Map")) {
    ChangeScreen(map);
  }
}

// Levels are counted from 1 straight through all scenes, not within one.
Ref<TDiaryMiniPic> TDiary::GetLevelMiniature(int level) {
  if (level < 1 || level > kDiaryScenes * kDiaryLevelsPerScene) return nullptr;
  return MiniPics[static_cast<size_t>(level - 1)];
}

Ref<TDiaryBackground> TDiary::GetFirstBackground() {
  // Scenes ask for it while they are set up, before the diary has filled its array.
  if (!Backgrounds[0]) return Cast<TDiaryBackground>(FindGameObject(u"Background1"));
  return Cast<TDiaryBackground>(Backgrounds[0]);
}

void TDiary::OnDraw() {
  // Passes the places of the position objects on to the miniatures at every draw, so a moved
  // object takes its miniature along. A missing object leaves the earlier value.
  for (size_t k = 0; k < LevelPosition.size(); ++k) {
    if (!LevelPosition[k]) continue;
    MiniPosX[k] = platform::FloatToInt(LevelPosition[k]->x);
    MiniPosY[k] = platform::FloatToInt(LevelPosition[k]->y);
  }
}

void TDiary::Interface() {
  // Buttons are ignored while a reveal plays, so the player cannot change scene or leave in the
  // middle of it.
  if (ShowEffect && ShowEffect->isEnabled && ShowEffect->isAnimatingNow()) return;
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  if (Is(clicked, ButtonExit)) {
    // A set GoToScreen wins; when it is null the profile's flow decides what comes next.
    if (GoToScreen)
      ChangeScreen(GoToScreen);
    else if (CurrentProfile)
      CurrentProfile->FLOW_NextLevel(1);
  } else if (Is(clicked, ButtonLeft)) {
    int i = CurrSceneInd - 1;
    // Going left from the first scene wraps to the highest one open to the player, not simply to
    // the last.
    if (i < 0) i = GetMaxCurrScene();
    SetScene(i);
  } else if (Is(clicked, ButtonRight)) {
    int i = 0;
    // The next scene has index CurrSceneInd + 1 and therefore number CurrSceneInd + 2: from index
    // 0 it asks for scene 2. If that is not open, the first scene is shown.
    if (CurrentProfile && CurrentProfile->isSceneAvailable(CurrSceneInd + 2)) {
      i = CurrSceneInd + 1;
      if (i >= kDiaryScenes) i = 0;
    }
    SetScene(i);
  } else if (Is(clicked, ButtonPlay)) {
    PlayFirstUnplayed();
  }
}

Ref<TDiary>& DiaryScreen() {
  static Ref<TDiary> diary;
  return diary;
}

Ref<TDiary> CreateDiary() {
  DiaryScreen() = New<TDiary>();
  DiaryScreen()->Init(TDiary::kScreenId, u"Diary");
  return DiaryScreen();
}

void InstallDiarySeams() {
  // Only stores the reveal; TDiary::OnPrepare starts it when the diary is next shown. Clearing
  // GoToScreen makes the exit button continue the profile's flow.
  const auto setNew = [](int stage, int level) {
    if (const Ref<TDiary>& diary = DiaryScreen()) {
      diary->NewStage = stage;
      diary->NewLevel = level;
      diary->GoToScreen = nullptr;
    }
  };
  GetProfileSeams().SetDiaryLevel = setNew;
  GetSummarySeams().SetDiaryNewLevel = setNew;
  GetProfileSeams().SetDiaryWayOut = [](bool leadsOn) {
    // True lets the exit button go on with the flow; false sends it to the map.
    if (const Ref<TDiary>& diary = DiaryScreen()) diary->GoToScreen = leadsOn ? nullptr : FindScreenByName(u"Map");
  };
}

void RegisterDiaryClasses() {
  RegisterDiaryPicClasses();
  TDiaryBackground::StaticClass();
  TDiaryStarBackground::StaticClass();
  TDiaryMiniLevel::StaticClass();
  TDiaryScene::StaticClass();
  TDiary::StaticClass();
}

void RegisterDiaryPrototypes() {
  RegisterPrototype(New<TDiaryScene>());
  RegisterPrototype(New<TDiaryMiniPic>());
  RegisterPrototype(New<TDiaryMiniLevel>());
  RegisterPrototype(New<TDiaryShowEffect>());
  RegisterPrototype(New<TDiaryBackground>());
  RegisterPrototype(New<TDiaryStarBackground>());
}
