/*
 * Keeps the level spots of the world map, from the positions file to the click that starts a
 * level. The drawer reads the spots at setup, and OnPrepare then copies unlock state, stars and
 * the current level from CurrentProfile into them. On each update the spots test the pointer and
 * the drawer passes a click on to the profile; on each draw they get their screen position from
 * the drawer's own x and y. That position is computed while drawing, so the pointer test works
 * with the place last drawn. The pictures are shared through GetMapImages and have to be loaded by
 * LoadMapImages first.
 */
#include "game/map/MapLevels.h"

#include <cmath>
#include <cstdio>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/Mouse.h"
#include "engine/core/utils/Maths.h"
#include "engine/core/utils/TextUtils.h"
#include "game/map/MapScreen.h"
#include "game/map/MapSeams.h"
#include "gamebase/profiles/Profile.h"
#include "platform/Draw.h"
#include "platform/Files.h"

QT_REGISTER_CLASS(TMapLevel, Object) {
  c.Field("id", &TMapLevel::id);
  c.Field("SizeIndex", &TMapLevel::SizeIndex);
  c.Field("Stage", &TMapLevel::Stage);
  c.Field("Level", &TMapLevel::Level);
  c.Field("Stars", &TMapLevel::Stars);
  c.Field("x", &TMapLevel::x);
  c.Field("y", &TMapLevel::y);
  c.Field("DrawX", &TMapLevel::DrawX);
  c.Field("DrawY", &TMapLevel::DrawY);
  c.Field("isCurrent", &TMapLevel::isCurrent);
  c.Field("isUnlocked", &TMapLevel::isUnlocked);
  c.Field("isOver", &TMapLevel::isOver);
  c.Field("currA", &TMapLevel::currA);
  c.Field("dCurrA", &TMapLevel::dCurrA);
  c.Field("OverA", &TMapLevel::OverA);
  c.Field("dOverA", &TMapLevel::dOverA);
}
QT_REGISTER_CLASS(TMapLevelDrawer, TGameObject) {
  c.Field("Hover", &TMapLevelDrawer::Hover);
  c.Method("PlayLevel", &TMapLevelDrawer::PlayLevel);
  c.Method("GetMapLevel", &TMapLevelDrawer::GetMapLevel);
  c.Method("SaveMapLevels", &TMapLevelDrawer::SaveMapLevels);
}

using platform::S;

namespace {

// A full fade of the hover highlight takes 20 steps of 0.05; the pulse below takes 40 steps of
// 0.025 each way.
constexpr float kOverStep = 0.05f;
constexpr float kPulseStep = 0.025f;

const Ref<TAppImage>& SpotImage(int size, int picture) {
  // The function returns a reference, so an index out of range needs an empty picture that
  // outlives the call.
  static const Ref<TAppImage> none;
  if (size < 0 || size > 1 || picture < 0 || picture > 2) return none;
  return GetMapImages().Level[size][picture];
}

std::vector<int> Numbers(StringView text) {
  std::vector<int> out;
  String piece;
  auto flush = [&] {
    // Empty pieces are dropped, so runs of blanks add no zeros: "12  340" gives 12 and 340.
    if (!piece.empty()) out.push_back(platform::ToInt(piece));
    piece.clear();
  };
  for (char16_t ch : text) {
    if (ch == u' ' || ch == u'\t')
      flush();
    else
      piece += ch;
  }
  // The last number has no blank after it and would be lost without this call.
  flush();
  return out;
}

}  // namespace

MapImages& GetMapImages() {
  static MapImages images;
  return images;
}

void LoadMapImages() {
  MapImages& images = GetMapImages();
  static const char16_t* kNames[2] = {u"Map/Level-", u"Map/Level-Stage-"};
  for (int size = 0; size < 2; ++size)
    for (int picture = 0; picture < 3; ++picture) {
      images.Level[size][picture] = LoadAppImage(BaseDir + kNames[size] + platform::IntToString(picture) + u".png");
      // With the handle in the middle, DrawX and DrawY are the spot's centre, which the pointer
      // tests rely on when they subtract half the size.
      MidHandleAppImage(images.Level[size][picture]);
    }
  images.Star = LoadAppImage(BaseDir + u"Map/Star.png");
  MidHandleAppImage(images.Star);
}

// ---- One spot

void TMapLevel::Setup() {
  // Ids count from 1, five to a stage. Id 5 gives stage 1 level 5 and the larger picture, id 6
  // gives stage 2 level 1, and id 100 gives stage 20 level 5.
  Stage = (id - 1) / 5 + 1;
  Level = (id - 1) % 5 + 1;
  SizeIndex = Level == 5 ? 1 : 0;
}

void TMapLevel::Calculate(int ox, int oy) {
  DrawX = ox + x;
  DrawY = oy + y;
}

void TMapLevel::DrawCurrent() {
  currA = Approach(currA, dCurrA, kPulseStep);
  // On reaching its target the fade turns round, which makes an endless pulse. The comparison is
  // exact, so it depends on Approach landing on the target itself.
  if (currA == dCurrA) dCurrA = dCurrA == 0.0f ? 1.0f : 0.0f;
  platform::SetAlpha(currA);
  // The locked picture is faded in and out over the unlocked one that Draw has just put down, so
  // the current spot swings between the two looks.
  DrawAppImage(SpotImage(SizeIndex, 0), static_cast<float>(DrawX), static_cast<float>(DrawY));
  platform::SetAlpha(1.0f);
}

void TMapLevel::DrawStar(int earned, float angle) {
  // Screen y grows downward, so negative angles lie above the spot: -135 degrees puts the star
  // about 45 left and 45 up.
  const float rad = angle * 3.14159265f / 180.0f;
  if (earned) {
    platform::SetColor(255, 255, 255);
    platform::SetAlpha(1.0f);
  } else {
    platform::SetColor(0, 0, 0);
    platform::SetAlpha(0.5f);
  }
  DrawAppImage(GetMapImages().Star, DrawX + kMapStarDistance * std::cos(rad), DrawY + kMapStarDistance * std::sin(rad));
  // Colour and alpha are drawing state that outlasts this call, so they are reset for whatever is
  // drawn next.
  platform::SetColor(255, 255, 255);
  platform::SetAlpha(1.0f);
}

void TMapLevel::DrawStars() {
  if (Stars == -1) return;
  // The stars fill symmetrically: one star lights the middle, two light the sides, three light the
  // whole row. A count of 0 shows three dark stars, whereas -1 shows none.
  DrawStar(Stars >= 2, -135.0f);
  DrawStar(Stars == 1 || Stars >= 3, -90.0f);
  DrawStar(Stars >= 2, -45.0f);
}

void TMapLevel::Draw() {
  DrawAppImage(SpotImage(SizeIndex, isUnlocked ? 1 : 0), static_cast<float>(DrawX), static_cast<float>(DrawY));
  if (isCurrent) DrawCurrent();
  if (OverA != 0.0f) {
    platform::SetAlpha(OverA);
    DrawAppImage(SpotImage(SizeIndex, 2), static_cast<float>(DrawX), static_cast<float>(DrawY));
  }
  platform::SetAlpha(1.0f);
}

void TMapLevel::Update() {
  // Cleared first, so a locked spot can never be hovered and thus never played by a click.
  isOver = 0;
  if (isUnlocked) {
    // The locked picture's size serves as the hit area whatever picture is showing. For a width of
    // 80 and DrawX 400, the area starts at 360.
    const Ref<TAppImage>& image = SpotImage(SizeIndex, 0);
    const int w = AppImageWidth(image), h = AppImageHeight(image);
    isOver = Mouse::InRect(static_cast<int>(DrawX - 0.5f * w), static_cast<int>(DrawY - 0.5f * h), w, h);
  }
  dOverA = static_cast<float>(isOver);
  // Runs for locked spots too, so a highlight left over from earlier still fades out.
  OverA = Approach(OverA, dOverA, kOverStep);
}

// Starts from a locked, starless spot, so nothing remains from an earlier profile and, without a
// profile, the whole map shows as locked.
void TMapLevel::Prepare() {
  isUnlocked = isCurrent = 0;
  Stars = -1;
  if (CurrentProfile) {
    if (CurrentProfile->isLevelUnlocked(Level, Stage)) isUnlocked = 1;
    // The profile's current level counts as unlocked even when isLevelUnlocked says otherwise; the
    // player can always enter it.
    if (CurrentProfile->Stage == Stage && CurrentProfile->Level == Level) isUnlocked = isCurrent = 1;
    if (CurrentProfile->isLevelPlayed(Level, Stage)) {
      Stars = CurrentProfile->GetProfileStars(Level, Stage);
      std::printf("Stars: %d\n", Stars);
    }
  }
  // The miniature source is optional; when it is not set, Mini becomes Null.
  const auto& miniature = GetMapSeams().LevelMiniature;
  Mini = miniature ? miniature(id) : nullptr;
}

void TMapLevel::MAP_EDITOR_Draw() {
  DrawAppImage(SpotImage(SizeIndex, 0), static_cast<float>(DrawX), static_cast<float>(DrawY));
  const String text = platform::IntToString(id);
  platform::SetColor(0, 0, 0);
  // The id is drawn in black at the nine offsets from -1 to 1, then once in white, which gives it
  // an outline readable on any background.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) platform::DrawText(text, static_cast<float>(DrawX + dx), static_cast<float>(DrawY + dy));
  platform::SetColor(255, 255, 255);
  platform::DrawText(text, static_cast<float>(DrawX), static_cast<float>(DrawY));
}

// Tests the same area as Update but ignores the lock and leaves isOver alone.
int TMapLevel::MAP_EDITOR_Update() {
  const Ref<TAppImage>& image = SpotImage(SizeIndex, 0);
  const int w = AppImageWidth(image), h = AppImageHeight(image);
  return Mouse::InRect(static_cast<int>(DrawX - 0.5f * w), static_cast<int>(DrawY - 0.5f * h), w, h);
}

// ---- The drawer

std::vector<Ref<TMapLevel>> ReadMapLevels(StringView url) {
  std::vector<Ref<TMapLevel>> spots;
  const Ref<TBlockFile> root = LoadBlockFile(url);
  if (!root) {
    WarningFileNotFound(url, u"");
    return spots;
  }
  for (const Ref<TBlockFile>& entry : GetChildEntries(root, u"Level")) {
    const std::vector<int> values = entry->GetSize() > 0 ? Numbers(entry->GetString(0)) : std::vector<int>();
    // Values past the third are ignored. An empty entry gives an empty list and ends here as well.
    if (values.size() < 3) {
      AppWarning(S("A spot of '") + String(url) + S("' does not give an id, x and y."));
      continue;
    }
    Ref<TMapLevel> spot = New<TMapLevel>();
    spot->id = values[0];
    spot->x = values[1];
    spot->y = values[2];
    // Has to follow the id, from which stage, level and size are derived.
    spot->Setup();
    spots.push_back(spot);
  }
  return spots;
}

void TMapLevelDrawer::OnSetup() { MapLevels = ReadMapLevels(BaseDir + u"map/LevelsPositions.txt"); }

void TMapLevelDrawer::OnPrepare() {
  Hover = nullptr;
  for (const Ref<TMapLevel>& spot : MapLevels) spot->Prepare();
}

void TMapLevelDrawer::OnUpdate() {
  Hover = nullptr;
  for (const Ref<TMapLevel>& spot : MapLevels) {
    spot->Update();
    // Where spots overlap, the last one in the list wins, which is also the one drawn on top.
    if (spot->isOver) Hover = spot;
  }
  // The map screen raises MouseLeftPressed for a single update after a press that neither dragged
  // the map nor began on a button. Under any other root screen the cast gives null and clicks do
  // nothing.
  const auto* map = dynamic_cast<const TMapScreen*>(GetRootScreen());
  if (Hover && map && map->MouseLeftPressed == 1) PlayLevel(Hover);
}

void TMapLevelDrawer::OnDraw() {
  // Cutting the offset to whole numbers once moves the spots together, with no rounding
  // differences between them.
  const int ox = static_cast<int>(x), oy = static_cast<int>(y);
  for (const Ref<TMapLevel>& spot : MapLevels) {
    spot->Calculate(ox, oy);
    spot->Draw();
  }
  // Stars get a second pass so that no neighbouring spot's picture covers them.
  for (const Ref<TMapLevel>& spot : MapLevels) spot->DrawStars();
}

void TMapLevelDrawer::PlayLevel(const Ref<TMapLevel>& spot) {
  // Stage comes first here, while isLevelUnlocked, isLevelPlayed and GetProfileStars take the
  // level first.
  if (spot && CurrentProfile) CurrentProfile->FLOW_PlayLevelFromMap(spot->Stage, spot->Level);
}

Ref<TMapLevel> TMapLevelDrawer::GetMapLevel(int stage, int level) {
  for (const Ref<TMapLevel>& spot : MapLevels)
    if (spot->Stage == stage && spot->Level == level) return spot;
  return nullptr;
}

void TMapLevelDrawer::DrawSpec() {
  // Uses the DrawX and DrawY of the last OnDraw, so it belongs after it.
  for (const Ref<TMapLevel>& spot : MapLevels) {
    platform::SetColor(255, 0, 255);
    platform::DrawRect(static_cast<float>(spot->DrawX - 4), static_cast<float>(spot->DrawY - 4), 8, 8);
    platform::DrawText(platform::IntToString(spot->Stage) + u"-" + platform::IntToString(spot->Level),
                       static_cast<float>(spot->DrawX + 6), static_cast<float>(spot->DrawY));
  }
  platform::SetColor(255, 255, 255);
}

void TMapLevelDrawer::SaveMapLevels() {
  Ref<TBlockFile> root = CreateBlock(u"LevelsPositions.txt");
  for (const Ref<TMapLevel>& spot : MapLevels)
    BlockSetString(root, u"Level", JoinInts({spot->id, spot->x, spot->y}, u" "), 0, true);
  if (!SaveBlockFile(root)) AppWarning(u"'LevelsPositions.txt' could not be saved.");
}
