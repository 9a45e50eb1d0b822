/*
 * Runs the world map screen: scrolling, level clicks, buttons and the unlocking of bonus games.
 * OnSetup binds the objects, and OnPrepare clamps the profile and starts either the long first
 * glide (Scroller) or a short one to the current level (ScrollingToPoint). OnUpdate lets one
 * source move the map at a time: the short glide, then the Scroller, then dragging. It also turns
 * a press without a drag into MouseLeftPressed, which the level drawer reads. The map's place is
 * Map->Dim->y, which is 0 at the top of the picture and negative further down, and it is copied to
 * the profile after each update.
 */
#include "game/map/MapScreen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/core/utils/Maths.h"
#include "engine/presentation/sound/SoundManager.h"
#include "game/map/MapPicture.h"
#include "game/map/MapSeams.h"
#include "game/map/MapTraveler.h"
#include "game/shell/GameStartup.h"
#include "game/title/TitleScreen.h"
#include "platform/Clock.h"
#include "platform/Draw.h"
#include "platform/Input.h"

QT_REGISTER_CLASS(TMapScroller, Object) {
  c.Field("isStarted", &TMapScroller::isStarted);
  c.Field("StartDistX", &TMapScroller::StartDistX);
  c.Field("StartDistY", &TMapScroller::StartDistY);
  c.Field("DistX", &TMapScroller::DistX);
  c.Field("DistY", &TMapScroller::DistY);
  c.Field("Per", &TMapScroller::Per);
}
QT_REGISTER_CLASS(TMapScrollToPoint, TMapScroller) {
  c.Field("x1", &TMapScrollToPoint::x1);
  c.Field("y1", &TMapScrollToPoint::y1);
  c.Field("x2", &TMapScrollToPoint::x2);
  c.Field("y2", &TMapScrollToPoint::y2);
}
QT_REGISTER_CLASS(TMapScreen, TGameScreen) {
  c.Field("Map", &TMapScreen::Map);
  c.Field("MapLevels", &TMapScreen::MapLevels);
  c.Field("ButtonDiary", &TMapScreen::ButtonDiary);
  c.Field("ButtonPlay", &TMapScreen::ButtonPlay);
  c.Field("ButtonMenu", &TMapScreen::ButtonMenu);
  c.Field("LabelStars", &TMapScreen::LabelStars);
  c.Field("LabelLevel", &TMapScreen::LabelLevel);
  c.Field("LabelCash", &TMapScreen::LabelCash);
  c.Field("per", &TMapScreen::per);
  c.Field("MouseLeftPressed", &TMapScreen::MouseLeftPressed);
  c.Field("Holded", &TMapScreen::Holded);
  c.Field("isScrolled", &TMapScreen::isScrolled);
  c.Field("ScrollingToPoint", &TMapScreen::ScrollingToPoint);
  c.Method("TryUnlock", &TMapScreen::TryUnlock);
  c.Method("GoPlay", &TMapScreen::GoPlay);
  c.Method("GoDiary", &TMapScreen::GoDiary);
  c.Method("GoMenu", &TMapScreen::GoMenu);
}

namespace {

Ref<TMapScreen> g_map;

constexpr float kDragFactor = 1.5f;
constexpr float kWheelStep = 100.0f;
constexpr float kScrollToSpotStep = 0.01f;
constexpr float kFirstGlideStep = 0.002f;
constexpr int kMusicMap = 10;

// Keeps a map offset between its lower and upper limits; used for dragging, the wheel and restored
// positions.
float KeepOnMap(float y) { return std::clamp(y, kMapBottomY, kMapTopY); }

String Dec(int v) { return platform::IntToString(v); }

// Every occurrence of what in text replaced by with.
String ReplaceAll(String text, StringView what, StringView with) {
  // An empty pattern is found at every position and would keep the loop below from ending.
  if (what.empty()) return text;
  // The search goes on after the inserted text, so a replacement that contains the pattern is not
  // expanded again.
  for (size_t at = text.find(what); at != String::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

bool Is(const Ref<TGameObject>& clicked, const Ref<TGameObject>& button) {
  // Compares identity, and a button that is not there matches nothing, not even an empty click.
  return button && clicked.Get() == button.Get();
}

int MiniGamePrice(int game) {
  const auto& price = GetMapSeams().MiniGamePrice;
  // Without a price source a bonus game costs 0.
  return price ? price(game) : 0;
}

// An object whose own flag is on is still hidden when one of its parents is disabled.
bool Shown(const Ref<TGameObject>& object) {
  return object && object->isEnabled && !object->isAnyParentDisabled();
}

// A box on the map picture (items) or on the screen (what stays put over the map).
struct Box {
  float left, top, right, bottom;
};

// A mid-handled picture at (x, y), its size scaled by sx, sy.
Box Around(float x, float y, const Ref<TAppImage>& image, float sx = 1, float sy = 1) {
  const float w = static_cast<float>(AppImageWidth(image)) * sx / 2, h = static_cast<float>(AppImageHeight(image)) * sy / 2;
  return {x - w, y - h, x + w, y + h};
}

Box Union(const Box& a, const Box& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// A search of the place a little farther out at every step, this far at most either way.
constexpr int kRestShiftLimit = 320;

}  // namespace

MapSeams& GetMapSeams() {
  static MapSeams seams;
  return seams;
}

// Brings saved values back into the ranges used as indices and lookups: stage 0 becomes 1, level 9
// becomes 5. The map lookups and the traveler's picture list depend on it.
void ClampMapProgress(TProfile& profile) {
  profile.Stage = std::clamp(profile.Stage, 1, 20);
  profile.Level = std::clamp(profile.Level, 1, 5);
  profile.CurrChar = std::clamp(profile.CurrChar, 0, 11);
  // The map scrolls up and down only: any other side offset would show it off the screen.
  profile.MapX = 0;
}

// ---- Glides

void TMapScroller::CheckBorders(const Ref<TDim>& position) {
  if (!position) return;
  // The offset at which the foot of the picture meets the foot of the view. For a picture 5000
  // high and a view of 800 that is -4200, so y stays between -4200 and 0.
  const float lowest = -(kMapHeight - platform::VirtualResolutionHeight());
  position->y = std::max(std::min(position->y, 0.0f), lowest);
}

// Adds a shrinking share of the start distance on each call, by the sine of Per, until Per is 0.
// Returns 1 when finished, and at once when there is no position to move.
int TMapScroller::Update(const Ref<TDim>& position) {
  if (!position) return 1;
  Per = Approach(Per, 0.0f, 1.0f);
  const float s = std::sin(90.0f * Per * 3.14159265f / 180.0f);
  position->x += s * StartDistX;
  position->y += s * StartDistY;
  CheckBorders(position);
  return Per == 0.0f ? 1 : 0;
}

void TMapScroller::SetDist(float dx, float dy) {
  isStarted = 0;
  StartDistX = DistX = dx;
  StartDistY = DistY = dy;
  Per = 1;
}

int TMapScrollToPoint::Update(const Ref<TDim>& position) {
  if (!position) return 1;
  // At a frame factor of 1 the step of 0.002 makes this glide last 500 frames.
  Per = std::min(1.0f, Per + kFirstGlideStep * FrameFactor());
  position->x = CubicBezier(x1, x2, mx1, mx2, Per);
  position->y = CubicBezier(y1, y2, my1, my2, Per);
  CheckBorders(position);
  return Per >= 1.0f ? 1 : 0;
}

void TMapScrollToPoint::SetTargetPoint(const Ref<TDim>& position, float x, float y) {
  // Each control point coincides with its end of the curve, which makes the movement start and
  // stop softly: at Per 0.25 about 16 percent of the way is done, at 0.5 exactly half.
  x1 = mx1 = position ? position->x : 0.0f;
  y1 = my1 = position ? position->y : 0.0f;
  x2 = mx2 = x;
  y2 = my2 = y;
  Per = 0;
}

Ref<TMapScrollToPoint> CreateMapScrollToPoint(const Ref<TDim>& position, float x, float y) {
  Ref<TMapScrollToPoint> glide = New<TMapScrollToPoint>();
  // The caller gives y as a distance down the picture, and the picture has to move up by as much
  // to show it, hence the minus.
  glide->SetTargetPoint(position, x, -y);
  return glide;
}

// ---- The screen

void TMapScreen::OnSetup() {
  LoadMapImages();
  // Bonus games that the screen does not have stay Null and are checked wherever they are used.
  for (int i = 0; i < 6; ++i)
    MiniGameButton[i] = Cast<TBonusGameLevel>(FindGameObject(u"BonusGame" + Dec(i)));
  // The map cannot be played or left without these.
  Map = BindScreenObject<TGameObject>(*this, u"Map");
  MapLevels = BindScreenObject<TMapLevelDrawer>(*this, u"MapLevels");
  // The traveler and the labels are looked up with a plain Cast and may be missing; later code
  // tests them before use.
  MapTraveler = Cast<TMapTraveler>(FindGameObject(u"Traveler"));
  ButtonDiary = BindScreenObject<TUILightButton>(*this, u"Diary");
  ButtonPlay = BindScreenObject<TUILightButton>(*this, u"Play");
  ButtonMenu = BindScreenObject<TUILightButton>(*this, u"Menu");
  LabelStars = Cast<TUILabel>(FindGameObject(u"Stars"));
  LabelLevel = Cast<TUILabel>(FindGameObject(u"Level"));
  LabelCash = Cast<TUILabel>(FindGameObject(u"Cash"));
}

void TMapScreen::OnPrepare() {
  MouseLeftPressed = 0;
  ScrollingToPoint = 0;
  Holded = 0;
  isScrolled = 0;
  Scroller = nullptr;
  // Comes before the glide and the labels, since both use the stage and level of the profile.
  if (CurrentProfile) ClampMapProgress(*CurrentProfile);
  PrepareFirstEnterAnimation();
  if (const Ref<TAppSound> music = FindGlobalMusicById(kMusicMap)) StartMusic(music, 0.0f, 0);
  if (!CurrentProfile) return;
  CurrentProfile->Screen = RefTo(this);
  // The stats are counted before the save and before the star label reads them. The save also
  // stores the mark that the first glide was shown, set just above.
  CurrentProfile->CountStats();
  CurrentProfile->Save();
  if (LabelStars) LabelStars->SetText(Dec(CurrentProfile->Stars));
  if (LabelCash) LabelCash->SetText(Dec(CurrentProfile->Gold));
  if (LabelLevel)
    LabelLevel->SetText(GetTxt(1) + u" " + Dec(CurrentProfile->Stage) + u" - " + Dec(CurrentProfile->Level));
}

void TMapScreen::PrepareFirstEnterAnimation() {
  if (!Map) return;
  // On later visits the map starts where it was left and glides to the current level. On the first
  // visit it starts at the top and travels the whole height down to the foot.
  if (CurrentProfile && CurrentProfile->isMapShowEffectShowed == 1) {
    Map->Dim->x = static_cast<float>(CurrentProfile->MapX);
    Map->Dim->y = KeepOnMap(static_cast<float>(CurrentProfile->MapY));
    if (const Ref<TMapLevel> spot = GetMapLevel(CurrentProfile->Stage, CurrentProfile->Level))
      ScrollMap(static_cast<float>(spot->x), static_cast<float>(spot->y));
    return;
  }
  Map->Dim->x = Map->Dim->y = 0;
  Scroller = CreateMapScrollToPoint(Map->Dim, 0, kMapHeight - platform::VirtualResolutionHeight());
  if (CurrentProfile) CurrentProfile->isMapShowEffectShowed = 1;
}

void TMapScreen::ScrollMap(float x, float y) {
  if (!Map) return;
  // Only y is animated; x matters just to RestPlace. Controls equal to the ends give the same soft
  // start and stop as the long glide, here over 100 frames at a frame factor of 1.
  y1 = my1 = Map->Dim->y;
  y2 = my2 = RestPlace(x, y);
  per = 0;
  ScrollingToPoint = 1;
}

float TMapScreen::RestPlace(float x, float y) {
  // The offset that puts the spot at the preferred screen height. If that height were 400, a spot
  // at 2000 would give -1600. The rest of the method looks for the nearest offset at which nothing
  // important is hidden.
  const float plain = KeepOnMap(kMapSpotScreenY - y);
  // What a player needs, on the map picture.
  std::vector<Box> items;
  const MapImages& images = GetMapImages();
  const float star = static_cast<float>(AppImageHeight(images.Star));
  // The side stars stand about 45 to either side of the spot, plus half a star. A star 30 high
  // gives 60 in all.
  const float starSide = kMapStarDistance * std::cos(45.0f * 3.14159265f / 180.0f) + star / 2;
  if (MapLevels)
    for (const Ref<TMapLevel>& spot : MapLevels->MapLevels) {
      const float sx = static_cast<float>(spot->x), sy = static_cast<float>(spot->y);
      const Box picture = Around(sx, sy, images.Level[spot->SizeIndex == 1 ? 1 : 0][0]);
      // The box covers the spot and its row of stars, so neither can end up under a button.
      items.push_back(Union(picture, {sx - starSide, sy - kMapStarDistance - star / 2, sx + starSide, sy}));
    }
  for (const Ref<TBonusGameLevel>& sign : MiniGameButton) {
    if (!sign || !sign->Dim) continue;
    // Marks whether box holds a picture yet. Joining the first picture with the zeroed box would
    // stretch it to the map's corner.
    bool any = false;
    Box box{};
    for (const Ref<TUIImage>& picture : sign->Image) {
      if (!picture || !picture->Image || !picture->Dim) continue;
      const Box b = Around(sign->Dim->x + picture->Dim->x, sign->Dim->y + picture->Dim->y, picture->Image);
      box = any ? Union(box, b) : b;
      any = true;
    }
    if (any) items.push_back(box);
  }
  // The traveler's picture is placed relative to the target spot, with its own scale. The index is
  // checked because it goes straight into the picture list.
  if (MapTraveler && CurrentProfile && CurrentProfile->CurrChar >= 0 && CurrentProfile->CurrChar < 12)
    if (const Ref<TUIImage>& picture = MapTraveler->PicsImg[static_cast<size_t>(CurrentProfile->CurrChar)];
        picture && picture->Image && picture->Dim && picture->TFR)
      items.push_back(Around(x + picture->Dim->x, y + picture->Dim->y, picture->Image, picture->TFR->sx, picture->TFR->sy));
  // What stays put over it, on the screen.
  const Ref<TUIImage> bar = Cast<TUIImage>(FindGameObject(u"TopBar"));
  // Without a top bar the foot is 0, and the test below then refuses places where an item is cut
  // by the screen's upper edge.
  const float barFoot = bar && bar->Image ? static_cast<float>(AppImageHeight(bar->Image)) : 0.0f;
  std::vector<Box> covers;
  for (const Ref<TUILightButton>& button : {ButtonDiary, ButtonPlay, ButtonMenu})
    if (Shown(button) && button->Dim)
      covers.push_back({button->Dim->x, button->Dim->y, button->Dim->x + button->Dim->w, button->Dim->y + button->Dim->h});
  // Tells whether the map could rest at the given offset. Only top and bottom are shifted, since
  // the map does not move sideways; boxes that merely touch are accepted.
  const auto clear = [&](float place) {
    for (const Box& item : items) {
      const float top = item.top + place, bottom = item.bottom + place;
      // Wholly below the bar, or wholly behind it and above.
      if (top < barFoot && bottom > barFoot) return false;
      for (const Box& cover : covers)
        if (item.left < cover.right && item.right > cover.left && top < cover.bottom && bottom > cover.top) return false;
    }
    return true;
  };
  // Tries the wanted offset first, then one unit lower and higher, then two, so the nearest free
  // place wins and the lower one wins a tie. From -1600 the order is -1600, -1601, -1599, -1602
  // and so on, and places off the map are skipped.
  for (int shift = 0; shift <= kRestShiftLimit; ++shift)
    for (const float place : {plain - static_cast<float>(shift), plain + static_cast<float>(shift)})
      if (place >= kMapBottomY && place <= kMapTopY && clear(place)) return place;
  // Nothing was free within the limit, so the spot goes to its preferred height even if something
  // is covered.
  return plain;
}

void TMapScreen::OnUpdate() {
  if (ScrollingToPoint == 1) {
    // Clicks are swallowed during the glide, so a moving map cannot start a level.
    MouseLeftPressed = 0;
    if (per >= 1.0f) {
      ScrollingToPoint = 0;
    } else {
      per = std::min(1.0f, per + kScrollToSpotStep * FrameFactor());
      if (Map) Map->Dim->y = CubicBezier(y1, y2, my1, my2, per);
    }
  } else {
    UpdateScrolling();
  }
  if (CurrentProfile && Map) {
    // Stored on each update, so the next visit can start from this place.
    CurrentProfile->MapX = static_cast<int>(Map->Dim->x);
    CurrentProfile->MapY = static_cast<int>(Map->Dim->y);
  }
  // Gold can change while the screen is open, for instance when a bonus game is paid for.
  if (LabelCash && CurrentProfile) LabelCash->SetText(Dec(CurrentProfile->Gold));
}

bool TMapScreen::PointerOnButton() {
  for (const Ref<TUILightButton>& button : {ButtonDiary, ButtonPlay, ButtonMenu})
    if (Shown(button) && button->isObjectOver()) return true;
  for (const Ref<TBonusGameLevel>& spot : MiniGameButton)
    if (spot && Shown(spot->Button) && spot->Button->isObjectOver()) return true;
  return false;
}

void TMapScreen::UpdateScrolling() {
  // Cleared first, so a click lasts for one update only.
  MouseLeftPressed = 0;
  if (Scroller) {
    // A finished glide is dropped, and dragging works from the next update on.
    if (!Map || Scroller->Update(Map->Dim)) Scroller = nullptr;
    return;
  }
  if (Holded != 0) {
    if (Mouse::Down(1)) {
      // Any vertical movement makes the press a drag, and its release then starts no level;
      // sideways movement alone does not. Moving the pointer by 10 shifts the map by 15.
      if (Mouse::dy != 0) {
        isScrolled = 1;
        if (Map) Map->Dim->y = KeepOnMap(Map->Dim->y + kDragFactor * Mouse::dy);
      }
    } else {
      Holded = 0;
      if (!isScrolled && !pressOnButton_) MouseLeftPressed = 1;
    }
  } else if (Mouse::Down(1)) {
    // Holded doubles as the flag for a press in progress, where 0 means none, so a clock value of
    // 0 must be raised to 1.
    Holded = std::max(1, static_cast<int>(platform::Millisecs()));
    isScrolled = 0;
    // Remembered from the start of the press, so releasing a button does not also start the level
    // spot lying beneath it.
    pressOnButton_ = PointerOnButton() ? 1 : 0;
  }
}

void TMapScreen::Interface() {
  // The wheel is ignored during the first glide and while the button is down, when something else
  // is moving the map. One wheel unit moves it by 100.
  if (!Scroller && !Mouse::Down(1) && Mouse::dz != 0 && Map)
    Map->Dim->y = KeepOnMap(Map->Dim->y + Mouse::dz * kWheelStep);
  if (CheatsEnabled && platform::KeyHit('U') && CurrentProfile) CurrentProfile->CHEAT_UnlockAllScenes();
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  if (Is(clicked, ButtonDiary)) {
    GoDiary();
  } else if (Is(clicked, ButtonPlay)) {
    GoPlay();
  } else if (Is(clicked, ButtonMenu)) {
    GoMenu();
  } else {
    for (int i = 0; i < 6; ++i)
      if (MiniGameButton[i] && Is(clicked, MiniGameButton[i]->Button)) {
        TryUnlock(i);
        break;
      }
  }
}

void TMapScreen::GoPlay() {
  if (CurrentProfile) CurrentProfile->FLOW_PlayFromMap();
}

void TMapScreen::GoDiary() {
  // The diary is told where to return to before it is opened.
  if (GetMapSeams().SetDiaryGoToScreen) GetMapSeams().SetDiaryGoToScreen(RefTo(this));
  if (const Ref<TAppScreen> diary = FindScreenByName(u"Diary")) ChangeScreen(diary);
}

void TMapScreen::GoMenu() {
  if (const Ref<TAppScreen> title = FindScreenByName(u"Title")) ChangeScreen(title);
}

void TMapScreen::TryUnlock(int index) {
  if (!CurrentProfile || index < 0 || index >= 6) return;
  const int price = MiniGamePrice(index);
  // The names of games 0 to 5 are texts 3 to 8.
  const String name = GetTxt(index + 3);
  // Gold equal to the price is enough. With a price of 500 and gold of 300, the other branch
  // reports the missing 200.
  if (CurrentProfile->Gold >= price) {
    // The confirmation callback takes no argument, so the chosen game waits here until UnlockFunc
    // picks it up.
    UnlockIndex = index;
    ShowInfo(ReplaceAll(ReplaceAll(GetTxt(10), u"#VALUE#", Dec(price)), u"#NAME#", name), &TMapScreen::UnlockFunc,
             [] {});
  } else {
    ShowInfo(ReplaceAll(ReplaceAll(GetTxt(9), u"#VALUE#", Dec(price - CurrentProfile->Gold)), u"#NAME#", name),
             [] {});
  }
}

void TMapScreen::UnlockFunc() {
  // The callback has no screen of its own and reaches it through the module's g_map.
  const Ref<TMapScreen>& map = g_map;
  if (!map || !CurrentProfile || map->UnlockIndex < 0 || map->UnlockIndex >= 6) return;
  const int index = map->UnlockIndex;
  // Taken back before paying, so a second call finds -1 and does not charge again.
  map->UnlockIndex = -1;
  if (const Ref<TBonusGameLevel>& spot = map->MiniGameButton[index]) spot->StartUnlocking(0);
  CurrentProfile->PayGold(MiniGamePrice(index));
  CurrentProfile->MiniGamesUnlocked[index] = 1;
  // The price and the game written together, at once.
  CurrentProfile->Save();
}

Ref<TMapLevel> TMapScreen::GetMapLevel(int stage, int level) {
  return MapLevels ? MapLevels->GetMapLevel(stage, level) : nullptr;
}

Ref<TAppImage> TMapScreen::GetCharImage(int index) {
  return MapTraveler ? MapTraveler->GetCharImage(index) : nullptr;
}

// ---- Module

Ref<TMapScreen>& MapScreen() { return g_map; }

Ref<TMapScreen> CreateMapScreen() {
  // The two functions set below capture nothing and read g_map when called, so they follow a
  // screen created later and do nothing while there is none.
  g_map = New<TMapScreen>();
  g_map->Init(2, u"Map");
  GetProfileSeams().CharImage = [](int index) -> Ref<TAppImage> {
    return g_map ? g_map->GetCharImage(index) : nullptr;
  };
  GetFrontSeams().GoMap = [] {
    if (g_map) ChangeScreen(g_map);
  };
  return g_map;
}

void RegisterMapClasses() {
  TMapLevel::StaticClass();
  TMapLevelDrawer::StaticClass();
  TMapScroller::StaticClass();
  TMapScrollToPoint::StaticClass();
  TMapTraveler::StaticClass();
  TBonusGameLevel::StaticClass();
  TMapPicture::StaticClass();
  TMapScreen::StaticClass();
}

void RegisterMapPrototypes() {
  // Prototypes are given to the game objects alone; spots, glides and the screen itself are made
  // directly with New.
  RegisterPrototype(New<TMapLevelDrawer>());
  RegisterPrototype(New<TMapTraveler>());
  RegisterPrototype(New<TBonusGameLevel>());
  RegisterPrototype(New<TMapPicture>());
}
