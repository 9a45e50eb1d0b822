// The world map on a scripted mouse: its spots, the scrolling and its click rule, the glides,
// buying a mini-game, the traveller, and one action for every click of the shipped map.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MapFixture.h"
#include "platform/DecodeAhead.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace maptest {
namespace {

void UnlockEveryLevel() {
  for (int stage = 1; stage <= 20; ++stage)
    for (int level = 1; level <= 5; ++level) CurrentProfile->FLOW_UnlockLevel(stage, level);
}

TEST_F(MapFixture, SpotsTakeTheirStageLevelAndSizeFromTheirId) {
  struct Case {
    int id, stage, level, size;
  };
  for (const Case& c : {Case{1, 1, 1, 0}, Case{5, 1, 5, 1}, Case{25, 5, 5, 1}, Case{100, 20, 5, 1}}) {
    const Ref<TMapLevel> spot = Spot(c.id);
    EXPECT_EQ(spot->id, c.id);
    EXPECT_EQ(spot->Stage, c.stage) << c.id;
    EXPECT_EQ(spot->Level, c.level) << c.id;
    EXPECT_EQ(spot->SizeIndex, c.size) << c.id;
    EXPECT_EQ(map->GetMapLevel(c.stage, c.level).Get(), spot.Get());
  }
  EXPECT_EQ(map->MapLevels->MapLevels.size(), 100u);
  EXPECT_FALSE(map->GetMapLevel(21, 1));
  // A positions file naming a level twice: the first of its spots is the level's.
  Ref<TMapLevel> again = New<TMapLevel>();
  again->id = 25;
  again->Setup();
  map->MapLevels->MapLevels.push_back(again);
  EXPECT_EQ(map->GetMapLevel(5, 5).Get(), Spot(25).Get());
  map->MapLevels->MapLevels.pop_back();
}

// A spot of the positions file is its first value's three whole numbers, cut at spaces or tabs; an
// entry with fewer is left out with a warning naming the file.
TEST(MapSpotsFile, AnEntryOfThreeNumbersIsASpotAndOneOfFewerIsLeftOut) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("LevelsPositions.txt",
                                     "Level = \"7 10 20\"\nLevel = \"8\t30  40\"\nLevel = \"9 50\"\n"
                                     "Level = \"\"\nLevel = \"10 60 70 80\"\n");
  platform::ForgetFolderCache();
  ClearRecentReports();
  const std::vector<Ref<TMapLevel>> spots = ReadMapLevels(platform::FromUtf8(path));
  struct Spot {
    int id, x, y, stage, level;
  };
  const Spot expected[] = {{7, 10, 20, 2, 2}, {8, 30, 40, 2, 3}, {10, 60, 70, 2, 5}};
  ASSERT_EQ(spots.size(), std::size(expected));
  for (size_t i = 0; i < spots.size(); ++i) {
    EXPECT_EQ(spots[i]->id, expected[i].id) << i;
    EXPECT_EQ(spots[i]->x, expected[i].x) << i;
    EXPECT_EQ(spots[i]->y, expected[i].y) << i;
    EXPECT_EQ(spots[i]->Stage, expected[i].stage) << i;
    EXPECT_EQ(spots[i]->Level, expected[i].level) << i;
  }
  int warnings = 0;
  for (const ReportLine& line : RecentReports())
    if (line.kind == ReportKind::Warning) {
      ++warnings;
      EXPECT_NE(platform::ToUtf8(line.text).find(path), std::string::npos) << platform::ToUtf8(line.text);
    }
  EXPECT_EQ(warnings, 2);
}

TEST_F(MapFixture, APointerIsOverAnOpenSpotInsideItsPictureEdgesIncluded) {
  for (int id : {1, 5, 25, 100}) {
    const Ref<TMapLevel> spot = Spot(id);
    const Ref<TAppImage>& picture = GetMapImages().Level[spot->SizeIndex][0];
    const int w = AppImageWidth(picture), h = AppImageHeight(picture);
    spot->Calculate(0, 0);
    const int left = static_cast<int>(spot->DrawX - 0.5f * w), top = static_cast<int>(spot->DrawY - 0.5f * h);
    struct Probe {
      int x, y, over;
    };
    for (const Probe& p : {Probe{left, top, 1}, Probe{left + w, top + h, 1}, Probe{left - 1, top, 0},
                           Probe{left, top + h + 1, 0}, Probe{left + w + 1, top + h, 0}, Probe{left + w, top - 1, 0},
                           Probe{spot->DrawX, spot->DrawY, 1}}) {
      Mouse::x = p.x;
      Mouse::y = p.y;
      spot->isUnlocked = 1;
      spot->Update();
      EXPECT_EQ(spot->isOver, p.over) << "spot " << id << " at " << p.x << "," << p.y;
      spot->isUnlocked = 0;
      spot->Update();
      EXPECT_EQ(spot->isOver, 0) << "a locked spot " << id;
    }
  }
}

// Records the stars a spot draws instead of drawing them.
class StarSpot : public TMapLevel {
public:
  std::vector<std::pair<int, int>> drawn;  // earned, angle
  void DrawStar(int earned, float angle) override { drawn.push_back({earned, static_cast<int>(angle)}); }
};

TEST(MapStars, OneStarEarnsTheMiddleTwoTheOuterThreeAll) {
  using Drawn = std::vector<std::pair<int, int>>;
  const std::pair<int, Drawn> cases[] = {
      {-1, {}},
      {0, {{0, -135}, {0, -90}, {0, -45}}},
      {1, {{0, -135}, {1, -90}, {0, -45}}},
      {2, {{1, -135}, {0, -90}, {1, -45}}},
      {3, {{1, -135}, {1, -90}, {1, -45}}},
  };
  for (const auto& [stars, expected] : cases) {
    StarSpot spot;
    spot.Stars = stars;
    spot.DrawStars();
    EXPECT_EQ(spot.drawn, expected) << stars;
  }
}

TEST_F(MapFixture, PrepareReadsTheStarsTheLocksAndTheCurrentSpotFromTheProfile) {
  CurrentProfile->GetLevelData(1, 1, 1)->Played = 1;
  CurrentProfile->GetLevelData(1, 1, 1)->Stars = 2;
  CurrentProfile->FLOW_UnlockLevel(1, 2);
  CurrentProfile->Stage = 1;
  CurrentProfile->Level = 2;
  EnterAgain();
  EXPECT_EQ(Spot(1)->Stars, 2);
  EXPECT_EQ(Spot(1)->isUnlocked, 1);
  EXPECT_EQ(Spot(1)->isCurrent, 0);
  EXPECT_EQ(Spot(2)->Stars, -1);
  EXPECT_EQ(Spot(2)->isCurrent, 1);
  EXPECT_EQ(Spot(3)->isUnlocked, 0);
  EXPECT_EQ(Spot(7)->isCurrent, 0);  // level 2 of stage 2
  EXPECT_EQ(Spot(7)->isUnlocked, 0);
  // The current spot is open even where the profile holds no record of it.
  CurrentProfile->Level = 3;
  EnterAgain();
  EXPECT_EQ(Spot(3)->isCurrent, 1);
  EXPECT_EQ(Spot(3)->isUnlocked, 1);
  EXPECT_EQ(Spot(2)->isCurrent, 0);
  EXPECT_EQ(Spot(2)->isUnlocked, 1);
  EXPECT_EQ(Spot(8)->isCurrent, 0);
}

TEST_F(MapFixture, AClickOnAnOpenSpotStartsThatLevelOnceADragOrALockedSpotNothing) {
  CurrentProfile->FLOW_UnlockLevel(1, 2);
  EnterAgain();
  Frames(120);
  const Ref<TMapLevel> open = Spot(2), locked = Spot(3);
  Click(open->DrawX, open->DrawY);
  EXPECT_EQ(asked.levels, 1);
  EXPECT_EQ(CurrentProfile->Stage, 1);
  EXPECT_EQ(CurrentProfile->Level, 2);
  EXPECT_EQ(ChangingTo().Get(), FindScreenByName(u"MainGame").Get());

  MainLoop::SetCurrScreen(map);
  Frames(2);
  Click(locked->DrawX, locked->DrawY);
  EXPECT_EQ(asked.levels, 1);

  // Pressed on the open spot, dragged 10 pixels down and released there: a scroll, no level.
  const float before = MapY();
  const int x = open->DrawX, y = open->DrawY;
  Frame(x, y, true);
  Frame(x, y + 10, true, 10);
  Frame(x, y + 10, false);
  EXPECT_EQ(asked.levels, 1);
  EXPECT_FLOAT_EQ(MapY(), std::min(0.0f, before + 15.0f));
}

TEST_F(MapFixture, DraggingAndTheWheelStayOnTheMap) {
  EnterAgain();
  Frames(110);
  ShowMapAt(-5000);
  Frame(900, 500, true);
  Frame(900, 560, true, 60);
  EXPECT_FLOAT_EQ(MapY(), -4910);
  Frame(900, 560, false);
  Frame(900, 560, false, 0, -3);
  EXPECT_FLOAT_EQ(MapY(), -5210);
  // Both ends hold, however far the player pulls.
  Frame(900, 500, true);
  Frame(900, 1000, true, 9000);
  EXPECT_FLOAT_EQ(MapY(), kMapTopY);
  Frame(900, 1000, false);
  Frame(900, 1000, false, 0, -200);
  EXPECT_FLOAT_EQ(MapY(), kMapBottomY);
}

TEST_F(MapFixture, TheWheelIsIgnoredWhileHeldOrWhileTheFirstVisitGlides) {
  EnterAgain();
  Frames(110);
  ShowMapAt(-5000);
  Frame(900, 500, true);
  Frame(900, 500, true, 0, -3);
  EXPECT_FLOAT_EQ(MapY(), -5000);
  Frame(900, 500, false);

  CurrentProfile->isMapShowEffectShowed = 0;
  Enter();
  ASSERT_TRUE(map->Scroller);
  Frames(10);
  const float gliding = MapY();
  Frame(900, 500, false, 0, -3);
  EXPECT_LT(MapY(), gliding);                  // the glide moved on...
  EXPECT_GT(MapY(), gliding - 300.0f + 1.0f);  // ...and the wheel did not add its 300
}

TEST_F(MapFixture, TheFirstVisitGlidesOverTheWholeMapOnceAndSetsTheFlag) {
  ASSERT_EQ(CurrentProfile->isMapShowEffectShowed, 0);
  Enter();
  EXPECT_EQ(CurrentProfile->isMapShowEffectShowed, 1);
  EXPECT_FLOAT_EQ(MapY(), 0);
  Frames(250);
  EXPECT_LT(MapY(), -1000);
  EXPECT_GT(MapY(), kMapBottomY);
  Frames(260);
  EXPECT_FALSE(map->Scroller);
  EXPECT_FLOAT_EQ(MapY(), -(kMapHeight - 1080));
  // A click during the glide does nothing; afterwards the stored place follows the map.
  EXPECT_EQ(CurrentProfile->MapY, static_cast<int>(MapY()));
}

// The journey begins where the glide ends: a new player is left looking at the first spot with
// the traveller on it, and the last stage lies at the top, where the glide set out.
TEST_F(MapFixture, TheGlideEndsOnTheFirstSpotWithTheTravellerStandingOnIt) {
  Enter();
  Frames(510);
  ASSERT_FALSE(map->Scroller);
  const float bar = static_cast<float>(AppImageHeight(Cast<TUIImage>(map->FindGameObject(u"TopBar"))->Image));
  const Ref<TMapTraveler>& traveler = map->MapTraveler;
  struct Seen {
    const char* what;
    float x, y;
  };
  for (const Seen& seen : {Seen{"spot 1", static_cast<float>(Spot(1)->DrawX), static_cast<float>(Spot(1)->DrawY)},
                           Seen{"the traveller", traveler->x, traveler->y}}) {
    EXPECT_GT(seen.y - 86.0f, bar) << seen.what;  // its stars too
    EXPECT_LT(seen.y + 56.0f, 1080.0f) << seen.what;
    EXPECT_GT(seen.x, 0.0f) << seen.what;
    EXPECT_LT(seen.x, 1920.0f) << seen.what;
  }
  EXPECT_FLOAT_EQ(traveler->x, static_cast<float>(Spot(1)->DrawX));
  EXPECT_FLOAT_EQ(traveler->y, static_cast<float>(Spot(1)->DrawY));
  // At the map's top, where the glide starts, the last stage's spots.
  ShowMapAt(kMapTopY);
  EXPECT_GT(Spot(100)->DrawY, 0);
  EXPECT_LT(Spot(100)->DrawY, 540);
  // Every stage lies wholly above the one before it.
  for (int id = 6; id <= 100; ++id)
    for (int before = (id - 1) / 5 * 5 - 4; before <= (id - 1) / 5 * 5; ++before)
      EXPECT_LT(Spot(id)->y, Spot(before)->y) << id << " and " << before;
}

// Wherever the map comes to rest (its two ends, and the place it eases to for every spot), what a
// player needs is either wholly below the top bar or wholly behind it and above: never half
// covered by it. A spot counts with its stars, a mini-game spot with every picture it shows.
TEST_F(MapFixture, NothingRestsHalfUnderTheTopBar) {
  CurrentProfile->GetLevelData(1, 1, 1)->Played = 1;
  EnterAgain();
  Frames(120);
  const float bar = static_cast<float>(AppImageHeight(Cast<TUIImage>(map->FindGameObject(u"TopBar"))->Image));
  ASSERT_GT(bar, 60.0f);
  std::vector<float> places = {kMapTopY, kMapBottomY};
  for (const Ref<TMapLevel>& spot : map->MapLevels->MapLevels) {
    map->ScrollMap(static_cast<float>(spot->x), static_cast<float>(spot->y));
    places.push_back(map->y2);
  }
  map->ScrollingToPoint = 0;
  const int star = AppImageHeight(GetMapImages().Star);
  ASSERT_GT(star, 0);
  int checked = 0;
  for (const float place : places) {
    ShowMapAt(place);
    struct Item {
      std::string what;
      float top, bottom;
    };
    std::vector<Item> items;
    for (const Ref<TMapLevel>& spot : map->MapLevels->MapLevels) {
      const float h = static_cast<float>(AppImageHeight(GetMapImages().Level[spot->SizeIndex][0]));
      items.push_back({"spot " + std::to_string(spot->id), std::min(spot->DrawY - h / 2, spot->DrawY - 64.0f - star / 2.0f),
                       spot->DrawY + h / 2});
    }
    for (int g = 0; g < 6; ++g) {
      const Ref<TBonusGameLevel>& sign = map->MiniGameButton[g];
      ASSERT_TRUE(sign);
      Item item{"mini-game " + std::to_string(g), 1e9f, -1e9f};
      for (const Ref<TUIImage>& picture : sign->Image) {
        ASSERT_TRUE(picture && picture->Image);
        const float h = static_cast<float>(AppImageHeight(picture->Image));
        item.top = std::min(item.top, picture->y - h / 2);
        item.bottom = std::max(item.bottom, picture->y + h / 2);
      }
      items.push_back(item);
    }
    for (const Item& item : items) {
      ++checked;
      EXPECT_TRUE(item.top >= bar || item.bottom <= bar)
          << item.what << " lies from " << item.top << " to " << item.bottom << " with the map at " << place;
    }
  }
  EXPECT_EQ(checked, static_cast<int>(places.size()) * 106);
}

// The glide over the whole map brings the strips into reach one after another: each of them
// was decoded ahead while the map moved toward it, none beyond the bound is held, and at every
// frame the strips in view hold their textures and those far off have let them go.
TEST_F(MapFixture, TheStripsTheMapGlidesTowardAreDecodedBeforeTheyComeIntoReach) {
  const Ref<TMapPicture> picture = Cast<TMapPicture>(map->FindGameObject(u"Picture"));
  ASSERT_TRUE(picture);
  const int64_t taken = platform::DecodedAheadTaken();
  Enter();
  int wrong = 0, atStart = -1;
  size_t most = 0;
  for (int i = 0; i < 520; ++i) {
    // The workers get the time a player's frames would give them.
    platform::FinishDecodingAhead();
    Frame();
    if (atStart < 0) atStart = picture->ResidentStrips();
    most = std::max(most, platform::DecodedAheadCount());
    const float h = static_cast<float>(picture->StripHeight);
    for (int k = 0; k < static_cast<int>(picture->Strips.size()); ++k) {
      const float top = MapY() + static_cast<float>(k) * h;
      const bool inView = top < 1080 && top + h > 0, farOff = top >= 1080 + 2 * h || top + h <= -2 * h;
      const bool held = picture->Strips[static_cast<size_t>(k)]->HoldsTexture();
      wrong += (inView && !held) || (farOff && held) ? 1 : 0;
    }
  }
  EXPECT_FALSE(map->Scroller);
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(most, platform::kMaxDecodedAhead);
  // Those in reach at the start load at once; every later one was taken decoded.
  EXPECT_EQ(atStart, 3);
  EXPECT_EQ(platform::DecodedAheadTaken() - taken, picture->StripCount - atStart);
}

// Wherever the map comes to rest (its two ends, and the place it eases to for every spot), nothing
// a player needs lies under one of the buttons at its foot, Diary, Play and Menu, wholly or in
// part: a spot with its stars, a mini-game spot with every picture it shows, and the traveller on
// the spot the map eased to.
TEST_F(MapFixture, NothingRestsUnderTheButtonsAtTheFoot) {
  CurrentProfile->GetLevelData(1, 1, 1)->Played = 1;
  EnterAgain();
  Frames(120);
  struct Box {
    std::string what;
    float left, top, right, bottom;
  };
  std::vector<Box> buttons;
  for (const Ref<TUILightButton>& b : {map->ButtonDiary, map->ButtonPlay, map->ButtonMenu}) {
    ASSERT_TRUE(b && b->isEnabled);
    buttons.push_back({platform::ToUtf8(b->Name), b->Dim->x, b->Dim->y, b->Dim->x + b->Dim->w, b->Dim->y + b->Dim->h});
  }
  const auto check = [&](const Box& item, const std::string& where) {
    for (const Box& b : buttons)
      EXPECT_FALSE(item.left < b.right && item.right > b.left && item.top < b.bottom && item.bottom > b.top)
          << item.what << " lies under " << b.what << " from (" << item.left << ", " << item.top << ") to ("
          << item.right << ", " << item.bottom << ") " << where;
  };
  const auto around = [](std::string what, float x, float y, float w, float h) {
    return Box{std::move(what), x - w / 2, y - h / 2, x + w / 2, y + h / 2};
  };

  std::vector<float> places = {kMapTopY, kMapBottomY};
  for (const Ref<TMapLevel>& spot : map->MapLevels->MapLevels) {
    map->ScrollMap(static_cast<float>(spot->x), static_cast<float>(spot->y));
    places.push_back(map->y2);
  }
  map->ScrollingToPoint = 0;
  const float star = static_cast<float>(AppImageHeight(GetMapImages().Star));
  ASSERT_GT(star, 0.0f);
  // The stars stand at -135, -90 and -45 degrees, 64 from the spot's middle.
  const float starSide = 64.0f * std::sqrt(0.5f) + star / 2;
  for (const float place : places) {
    ShowMapAt(place);
    const std::string where = "with the map at " + std::to_string(place);
    for (const Ref<TMapLevel>& spot : map->MapLevels->MapLevels) {
      const float w = static_cast<float>(AppImageWidth(GetMapImages().Level[spot->SizeIndex][0]));
      const float h = static_cast<float>(AppImageHeight(GetMapImages().Level[spot->SizeIndex][0]));
      const float x = static_cast<float>(spot->DrawX), y = static_cast<float>(spot->DrawY);
      check({"spot " + std::to_string(spot->id), x - std::max(w / 2, starSide), std::min(y - h / 2, y - 64.0f - star / 2),
             x + std::max(w / 2, starSide), y + h / 2},
            where);
    }
    for (int g = 0; g < 6; ++g) {
      const Ref<TBonusGameLevel>& sign = map->MiniGameButton[g];
      ASSERT_TRUE(sign);
      for (const Ref<TUIImage>& picture : sign->Image) {
        ASSERT_TRUE(picture && picture->Image);
        check(around("mini-game " + std::to_string(g), picture->x, picture->y,
                     static_cast<float>(AppImageWidth(picture->Image)), static_cast<float>(AppImageHeight(picture->Image))),
              where);
      }
    }
  }

  // The traveller on the first stage's spots, where the map's foot holds the map from easing on.
  for (int level = 1; level <= 5; ++level) {
    CurrentProfile->Stage = 1;
    CurrentProfile->Level = level;
    CurrentProfile->FLOW_UnlockLevel(1, level);
    EnterAgain();
    for (int i = 0; i < 200 && map->ScrollingToPoint; ++i) Frame(5, 500);
    Frames(60);  // the traveller has walked on
    ASSERT_EQ(map->ScrollingToPoint, 0);
    const Ref<TUIImage>& picture = map->MapTraveler->PicsImg[static_cast<size_t>(CurrentProfile->CurrChar)];
    ASSERT_TRUE(picture && picture->Image && picture->isEnabled);
    check(around("the traveller on spot " + std::to_string(level), picture->x, picture->y,
                 static_cast<float>(AppImageWidth(picture->Image)) * picture->ScaleX,
                 static_cast<float>(AppImageHeight(picture->Image)) * picture->ScaleY),
          "at rest");
  }
}

// The place the map rests at for a spot is the nearest to the one that puts the spot at the
// screen's middle height where everything a player needs is clear of the top bar and of the
// buttons at the foot: at every place nearer to that one, something is half under the bar or
// under a button. A spot counts with its stars, a mini-game spot with all its pictures, and the
// traveller stands on the spot.
TEST_F(MapFixture, TheMapRestsAtTheNearestPlaceThatLeavesEverythingClear) {
  CurrentProfile->Stage = 1;
  CurrentProfile->Level = 1;
  EnterAgain();
  Frames(120);
  map->ScrollingToPoint = 0;
  // Where everything lies with the map at its top, as boxes on the screen.
  ShowMapAt(kMapTopY);
  struct Box {
    float left, top, right, bottom;
  };
  const auto around = [](float x, float y, float w, float h) { return Box{x - w / 2, y - h / 2, x + w / 2, y + h / 2}; };
  const float star = static_cast<float>(AppImageHeight(GetMapImages().Star));
  const float starSide = 64.0f * std::sqrt(0.5f) + star / 2;
  std::vector<Box> items;
  for (const Ref<TMapLevel>& spot : map->MapLevels->MapLevels) {
    const float w = static_cast<float>(AppImageWidth(GetMapImages().Level[spot->SizeIndex][0]));
    const float h = static_cast<float>(AppImageHeight(GetMapImages().Level[spot->SizeIndex][0]));
    const float x = static_cast<float>(spot->DrawX), y = static_cast<float>(spot->DrawY);
    items.push_back({x - std::max(w / 2, starSide), std::min(y - h / 2, y - 64.0f - star / 2), x + std::max(w / 2, starSide),
                     y + h / 2});
  }
  for (const Ref<TBonusGameLevel>& sign : map->MiniGameButton) {
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Ref<TUIImage>& picture : sign->Image) {
      const Box b = around(picture->x, picture->y, static_cast<float>(AppImageWidth(picture->Image)),
                           static_cast<float>(AppImageHeight(picture->Image)));
      box = {std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right), std::max(box.bottom, b.bottom)};
    }
    items.push_back(box);
  }
  // The traveller's picture, from where he stands on spot 1.
  const Ref<TMapTraveler>& traveler = map->MapTraveler;
  const Ref<TUIImage>& picture = traveler->PicsImg[static_cast<size_t>(CurrentProfile->CurrChar)];
  ASSERT_FLOAT_EQ(traveler->Dim->x, Spot(1)->x);
  const float offX = picture->x - static_cast<float>(Spot(1)->DrawX), offY = picture->y - static_cast<float>(Spot(1)->DrawY);
  const float travW = static_cast<float>(AppImageWidth(picture->Image)) * picture->ScaleX;
  const float travH = static_cast<float>(AppImageHeight(picture->Image)) * picture->ScaleY;
  const float bar = static_cast<float>(AppImageHeight(Cast<TUIImage>(map->FindGameObject(u"TopBar"))->Image));
  std::vector<Box> buttons;
  for (const Ref<TUILightButton>& b : {map->ButtonDiary, map->ButtonPlay, map->ButtonMenu})
    buttons.push_back({b->Dim->x, b->Dim->y, b->Dim->x + b->Dim->w, b->Dim->y + b->Dim->h});
  // Whether, with the map at place, every item and the traveller on the spot are clear.
  const auto clear = [&](const Ref<TMapLevel>& spot, float place) {
    const auto clearOf = [&](const Box& item) {
      if (item.top < bar && item.bottom > bar) return false;
      for (const Box& b : buttons)
        if (item.left < b.right && item.right > b.left && item.top < b.bottom && item.bottom > b.top) return false;
      return true;
    };
    for (const Box& item : items)
      if (!clearOf({item.left, item.top + place, item.right, item.bottom + place})) return false;
    return clearOf(around(static_cast<float>(spot->DrawX) + offX, static_cast<float>(spot->DrawY) + place + offY, travW, travH));
  };
  int moved = 0;
  for (const Ref<TMapLevel>& spot : map->MapLevels->MapLevels) {
    const float plain = std::clamp(540.0f - static_cast<float>(spot->y), kMapBottomY, kMapTopY);
    const float rest = map->RestPlace(static_cast<float>(spot->x), static_cast<float>(spot->y));
    ASSERT_TRUE(clear(spot, rest)) << "spot " << spot->id;
    moved += rest != plain ? 1 : 0;
    for (float nearer = 0; nearer < std::abs(rest - plain); ++nearer)
      for (const float place : {plain - nearer, plain + nearer}) {
        if (place >= kMapBottomY && place <= kMapTopY) {
          EXPECT_FALSE(clear(spot, place)) << "spot " << spot->id << " rests at " << rest << " but " << place << " is nearer";
        }
      }
  }
  EXPECT_GT(moved, 0);

  // A spot beside the rightmost button, its picture clear of it and its stars over it: the stars
  // count, and the map rests elsewhere.
  Box right = buttons[0];
  for (const Box& b : buttons)
    if (b.left > right.left) right = b;
  Ref<TMapLevel> held;
  float plain = 0;
  for (const Ref<TMapLevel>& spot : map->MapLevels->MapLevels) {
    plain = 540.0f - static_cast<float>(spot->y);
    if (plain > kMapBottomY && plain < kMapTopY && map->RestPlace(static_cast<float>(spot->x), static_cast<float>(spot->y)) == plain) {
      held = spot;
      break;
    }
  }
  ASSERT_TRUE(held);
  const Ref<TMapLevel> beside = Spot(held->id == 1 ? 2 : 1);
  const int keptX = beside->x, keptY = beside->y;
  const float half = static_cast<float>(AppImageWidth(GetMapImages().Level[beside->SizeIndex][0])) / 2;
  ASSERT_LT(half + 1, starSide);
  beside->x = static_cast<int>(std::ceil(right.right + half + 1));
  beside->y = static_cast<int>(right.top + 10 - plain);
  EXPECT_NE(map->RestPlace(static_cast<float>(held->x), static_cast<float>(held->y)), plain) << "spot " << held->id;
  beside->x = keptX;
  beside->y = keptY;
}

TEST_F(MapFixture, LaterVisitsStartWhereTheyLeftAndEaseToTheCurrentSpot) {
  CurrentProfile->isMapShowEffectShowed = 1;
  CurrentProfile->MapY = -3000;
  CurrentProfile->Stage = 4;
  CurrentProfile->Level = 4;
  CurrentProfile->FLOW_UnlockLevel(4, 4);
  Enter();
  EXPECT_FLOAT_EQ(MapY(), -3000);
  EXPECT_EQ(map->ScrollingToPoint, 1);
  Frames(50);
  const float target = 540.0f - Spot(19)->y;
  ASSERT_GT(std::abs(target + 3000.0f), 1000.0f);
  EXPECT_GT(MapY(), std::min(-3000.0f, target));
  EXPECT_LT(MapY(), std::max(-3000.0f, target));
  EXPECT_GT(std::abs(MapY() + 3000.0f), 100.0f);
  EXPECT_GT(std::abs(MapY() - target), 100.0f);
  Frames(60);
  EXPECT_EQ(map->ScrollingToPoint, 0);
  EXPECT_FLOAT_EQ(MapY(), target);
  EXPECT_EQ(Spot(19)->DrawY, 540);
}

TEST_F(MapFixture, APurchaseAtExactlyThePricePaysOnceAndOpensTheLockAtOnce) {
  CurrentProfile->Gold = 500;
  EnterAgain();
  map->TryUnlock(3);
  ASSERT_TRUE(InfoShown());
  EXPECT_EQ(platform::ToUtf8(InfoPopUp()->Text->CurrText), "Open Falling blocks for 500 gold?");
  InfoPopUp()->GoOk();
  EXPECT_EQ(CurrentProfile->Gold, 0);
  EXPECT_EQ(CurrentProfile->MiniGamesUnlocked[3], 1);
  EXPECT_EQ(CurrentProfile->MiniGamesUnlockAnimShowed[3], 1);
  const Ref<TBonusGameLevel> spot = map->MiniGameButton[3];
  EXPECT_EQ(spot->State, 1);
  EXPECT_FALSE(spot->Button->isEnabled);
  Frame();
  EXPECT_TRUE(spot->LockUpper->isAnimatingNow());
  EXPECT_TRUE(spot->LockLower->isAnimatingNow());
  // The Ok of a second question about nothing pays nothing again.
  TMapScreen::UnlockFunc();
  EXPECT_EQ(CurrentProfile->Gold, 0);
  now_ += 2100;
  Frames(3);
  EXPECT_FALSE(spot->Lock->isEnabled);
  EXPECT_EQ(spot->State, 0);
}

TEST_F(MapFixture, OneGoldShortNamesTheMissingAmountAndPaysNothing) {
  CurrentProfile->Gold = 499;
  EnterAgain();
  map->TryUnlock(5);
  ASSERT_TRUE(InfoShown());
  EXPECT_EQ(platform::ToUtf8(InfoPopUp()->Text->CurrText), "You need 1 more gold to open Minesweeper.");
  EXPECT_FALSE(InfoPopUp()->Button_Cancel->isEnabled);
  InfoPopUp()->GoOk();
  EXPECT_EQ(CurrentProfile->Gold, 499);
  EXPECT_EQ(CurrentProfile->MiniGamesUnlocked[5], 0);
  EXPECT_TRUE(map->MiniGameButton[5]->Lock->isEnabled);
}

// A locked mini-game spot says what opens it: its price in gold, read again at every visit; an
// open one shows the game's name instead.
TEST_F(MapFixture, ALockedMiniGameSpotShowsItsPriceAndAnOpenOneItsName) {
  int extra = 0;
  GetMapSeams().MiniGamePrice = [&extra](int game) { return 100 * (game + 1) + 5 + extra; };
  CurrentProfile->MiniGamesUnlocked[0] = CurrentProfile->MiniGamesUnlockAnimShowed[0] = 1;
  EnterAgain();
  Frames(30);
  const char* names[6] = {"Battleships", "Marbles", "Picture puzzle", "Falling blocks", "Word search", "Minesweeper"};
  for (int g = 0; g < 6; ++g) {
    const Ref<TBonusGameLevel>& spot = map->MiniGameButton[g];
    EXPECT_EQ(platform::ToUtf8(spot->Title->CurrText), names[g]) << g;
    const Ref<TUILabel>& shown = g == 0 ? spot->Title : spot->LockedText;
    const Ref<TUILabel>& hidden = g == 0 ? spot->LockedText : spot->Title;
    EXPECT_FLOAT_EQ(shown->RGB->a, 1.0f) << g;
    EXPECT_FLOAT_EQ(hidden->RGB->a, 0.0f) << g;
    if (g > 0) {
      EXPECT_EQ(platform::ToUtf8(spot->LockedText->CurrText), std::to_string(100 * (g + 1) + 5) + " gold") << g;
    }
  }
  extra = 1000;
  EnterAgain();
  EXPECT_EQ(platform::ToUtf8(map->MiniGameButton[3]->LockedText->CurrText), "1405 gold");
}

TEST_F(MapFixture, AMiniGameBoughtElsewhereOpensASecondAfterTheNextVisitOnlyOnce) {
  CurrentProfile->MiniGamesUnlocked[0] = 1;
  EnterAgain();
  const Ref<TBonusGameLevel> spot = map->MiniGameButton[0];
  EXPECT_EQ(spot->State, 1);
  Frames(30);
  EXPECT_FALSE(spot->LockUpper->isAnimatingNow());
  now_ += 1000;
  Frame();
  EXPECT_TRUE(spot->LockUpper->isAnimatingNow());
  EnterAgain();
  EXPECT_EQ(spot->State, 0);
  EXPECT_FALSE(spot->Lock->isEnabled);
  EXPECT_FALSE(spot->Button->isEnabled);
}

TEST_F(MapFixture, TheTravellerStandsOnTheCurrentSpotAndWalksOnlyAfterWinningTheOneBefore) {
  CurrentProfile->CurrChar = 3;
  EnterAgain();
  const Ref<TMapTraveler> traveler = map->MapTraveler;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(traveler->Pics[i]->isEnabled, i == 3 ? 1 : 0) << i;
  EXPECT_FLOAT_EQ(traveler->Dim->x, Spot(1)->x);
  EXPECT_FLOAT_EQ(traveler->Per, 1);
  // Level 1-1 won: the flow moves on to 1-2 and back to the map.
  CurrentProfile->GetLevelData(1, 1, 1)->Played = 1;
  CurrentProfile->FLOW_NextLevel(0);
  EnterAgain();
  EXPECT_FLOAT_EQ(traveler->Per, 0);
  EXPECT_FLOAT_EQ(traveler->Dim->x, Spot(1)->x);
  Frames(50);
  EXPECT_GT(traveler->Dim->x, Spot(1)->x);
  EXPECT_LT(traveler->Dim->x, Spot(2)->x);
  Frames(60);
  EXPECT_FLOAT_EQ(traveler->Dim->x, Spot(2)->x);
  EXPECT_FLOAT_EQ(traveler->Dim->y, Spot(2)->y);
  // A jump elsewhere places him at once.
  CurrentProfile->Stage = 7;
  CurrentProfile->Level = 2;
  EnterAgain();
  EXPECT_FLOAT_EQ(traveler->Per, 1);
  EXPECT_FLOAT_EQ(traveler->Dim->x, Spot(32)->x);
  ASSERT_TRUE(CurrentProfile->GetCharImage());
  EXPECT_EQ(CurrentProfile->GetCharImage().Get(), traveler->PicsImg[3]->Image.Get());
  EXPECT_EQ(AppImageWidth(CurrentProfile->GetCharImage(), 1), 200);
  EXPECT_FALSE(map->GetCharImage(12));
}

// The walk is for the player who won the spot the traveller stood on and goes on to the one right
// after it; any other change of spot places him at once.
TEST_F(MapFixture, TheTravellerWalksOnlyToTheSpotRightAfterTheOneHeStoodOnAndWon) {
  struct Case {
    const char* what;
    int won;  // the spot he stood on (level 2 of stage 1) is won
    int level;
    bool otherPlayer;
    bool walks;
  };
  const Ref<TProfile> tester = CurrentProfile;
  const Ref<TMapTraveler> traveler = map->MapTraveler;
  for (const Case& c : {Case{"won, on to the next", 1, 3, false, true}, Case{"not won, on to the next", 0, 3, false, false},
                        Case{"won, on to a later one", 1, 4, false, false},
                        Case{"won, on to the one before", 1, 1, false, false},
                        Case{"another player who won it, on to the next", 1, 3, true, false}}) {
    SCOPED_TRACE(c.what);
    CurrentProfile = tester;
    tester->GetLevelData(2, 1, 1)->Played = 0;
    tester->Stage = 1;
    tester->Level = 2;
    EnterAgain();
    ASSERT_FLOAT_EQ(traveler->Per, 1);
    ASSERT_FLOAT_EQ(traveler->Dim->x, Spot(2)->x);
    Ref<TProfile> player = tester;
    if (c.otherPlayer) {
      player = New<TProfile>();
      player->Name = u"Other";
      player->FLOW_UnlockLevel(1, 2);
      CurrentProfile = player;
    }
    player->GetLevelData(2, 1, 1)->Played = c.won;
    player->Stage = 1;
    player->Level = c.level;
    EnterAgain();
    EXPECT_FLOAT_EQ(traveler->Per, c.walks ? 0.0f : 1.0f);
    EXPECT_FLOAT_EQ(traveler->Dim->x, Spot(c.walks ? 2 : c.level)->x);
    EXPECT_FLOAT_EQ(traveler->Dim->y, Spot(c.walks ? 2 : c.level)->y);
  }
  CurrentProfile = tester;
}

// A purchase on the map is written as it is paid: a game killed then keeps both the game and the
// price paid for it, never one without the other.
TEST_F(MapFixture, APurchaseOnTheMapIsInThePlayersFileAtOnce) {
  CurrentProfile->Gold = 700;
  EnterAgain();
  map->TryUnlock(2);
  ASSERT_TRUE(InfoShown());
  InfoPopUp()->GoOk();
  String stored;
  ASSERT_TRUE(platform::LoadText(CurrentProfile->GetProfileUrl(), stored));
  EXPECT_NE(stored.find(u"\tGold = 200\n"), String::npos) << platform::ToUtf8(stored);
  EXPECT_NE(stored.find(u"\tMiniGames = \"0 0 1 0 0 0\"\n"), String::npos) << platform::ToUtf8(stored);
}

// The map scrolls up and down only: a side offset in the player's file reads as none, so the map
// is not shown off the screen.
TEST_F(MapFixture, ASideOffsetInThePlayersFileReadsAsNone) {
  for (int x : {999999999, -5000, 7}) {
    CurrentProfile->MapX = x;
    EnterAgain();
    EXPECT_EQ(CurrentProfile->MapX, 0) << x;
    EXPECT_EQ(map->Map->Dim->x, 0) << x;
  }
}

TEST_F(MapFixture, AProfileOutOfRangeIsBroughtBackBeforeTheMapLooksItsSpotUp) {
  struct Case {
    int stage, level, character, wantStage, wantLevel, wantCharacter;
  };
  for (const Case& c : {Case{0, 0, -1, 1, 1, 0}, Case{25, 9, 40, 20, 5, 11}, Case{-3, 3, 5, 1, 3, 5}}) {
    CurrentProfile->Stage = c.stage;
    CurrentProfile->Level = c.level;
    CurrentProfile->CurrChar = c.character;
    EnterAgain();
    EXPECT_EQ(CurrentProfile->Stage, c.wantStage);
    EXPECT_EQ(CurrentProfile->Level, c.wantLevel);
    EXPECT_EQ(CurrentProfile->CurrChar, c.wantCharacter);
    ASSERT_TRUE(map->MapTraveler->CurrLevel);
    EXPECT_EQ(map->MapTraveler->CurrLevel.Get(), map->GetMapLevel(c.wantStage, c.wantLevel).Get());
  }
}

TEST_F(MapFixture, TheCheatKeyUnlocksEverySceneOnlyWithCheatsOn) {
  EnterAgain();
  TapKey(SDL_SCANCODE_U);
  Frame();
  EXPECT_EQ(CurrentProfile->isLevelPlayed(3, 7), 0);
  CheatsEnabled = 1;
  TapKey(SDL_SCANCODE_U);
  Frame();
  EXPECT_EQ(CurrentProfile->isLevelPlayed(3, 7), 2);
}

TEST_F(MapFixture, TheLabelsShowStarsLevelAndGold) {
  CurrentProfile->Gold = 1234;
  CurrentProfile->Stage = 3;
  CurrentProfile->Level = 4;
  CurrentProfile->GetLevelData(2, 1, 1)->Stars = 3;
  EnterAgain();
  EXPECT_EQ(platform::ToUtf8(map->LabelStars->CurrText), "3");
  EXPECT_EQ(platform::ToUtf8(map->LabelLevel->CurrText), "Level 3 - 4");
  EXPECT_EQ(platform::ToUtf8(map->LabelCash->CurrText), "1234");
  CurrentProfile->Gold = 5;
  Frame();
  EXPECT_EQ(platform::ToUtf8(map->LabelCash->CurrText), "5");
  EXPECT_EQ(CurrentProfile->Screen.Get(), map.Get());
}

// Every button and spot of the shipped map, each clicked where the eye sees it: one action each.
// The buttons are clicked with a mini-game spot scrolled under them.
TEST_F(MapFixture, EveryClickOfTheShippedMapDoesOneThing) {
  UnlockEveryLevel();
  for (int g = 0; g < 6; g += 2) CurrentProfile->MiniGamesUnlocked[g] = CurrentProfile->MiniGamesUnlockAnimShowed[g] = 1;
  CurrentProfile->Gold = 100000;
  EnterAgain();
  Frames(120);
  struct Target {
    std::string what;
    float mapY;
    int px, py;  // where the click lands on the screen
    std::string expect;  // "level", "minigame", "buy", "diary", "play", "menu"
    int moveGame = -1;   // a mini-game spot moved under the click first
    float moveX = 0;
  };
  std::vector<Target> targets;
  for (const Ref<TMapLevel>& spot : map->MapLevels->MapLevels) {
    const float mapY = std::clamp(540.0f - spot->y, kMapBottomY, kMapTopY);
    targets.push_back({"spot " + std::to_string(spot->id), mapY, spot->x, static_cast<int>(spot->y + mapY), "level"});
  }
  for (int g = 0; g < 6; ++g) {
    const Ref<TBonusGameLevel>& spot = map->MiniGameButton[g];
    const float mapY = std::clamp(540.0f - spot->Dim->y, kMapBottomY, kMapTopY);
    targets.push_back({"mini-game " + std::to_string(g), mapY, static_cast<int>(spot->Dim->x),
                       static_cast<int>(spot->Dim->y + mapY), g % 2 == 0 ? "minigame" : "buy"});
  }
  struct Button {
    Ref<TUILightButton> button;
    int underGame;
    const char* expect;
  };
  for (const Button& b : {Button{map->ButtonDiary, 0, "diary"}, Button{map->ButtonPlay, 2, "play"}, Button{map->ButtonMenu, 4, "menu"}}) {
    const int cx = static_cast<int>(b.button->Dim->x + b.button->Dim->w / 2);
    const int cy = static_cast<int>(b.button->Dim->y + b.button->Dim->h / 2);
    const Ref<TBonusGameLevel>& under = map->MiniGameButton[b.underGame];
    // The mini-game spot's box covers the button's middle, but the button is moved onto its side.
    targets.push_back({platform::ToUtf8(b.button->Name), cy - under->Dim->y, cx, cy, b.expect, b.underGame,
                       static_cast<float>(cx)});
  }
  for (const Target& t : targets) {
    MainLoop::SetCurrScreen(map);
    map->HideAllPopUps();
    const float keptX = t.moveGame >= 0 ? map->MiniGameButton[t.moveGame]->Dim->x : 0.0f;
    if (t.moveGame >= 0) map->MiniGameButton[t.moveGame]->Dim->x = t.moveX;
    ShowMapAt(t.mapY);
    const int levels = asked.levels, games = asked.miniGames, diaries = asked.diaries;
    Click(t.px, t.py);
    const int levelStarts = asked.levels - levels, gameStarts = asked.miniGames - games, diaryOpens = asked.diaries - diaries;
    const int questions = InfoShown() ? 1 : 0;
    const bool toTitle = ChangingTo().Get() == FindScreenByName(u"Title").Get();
    EXPECT_EQ(levelStarts + gameStarts + diaryOpens + questions + (toTitle ? 1 : 0), 1) << t.what;
    const int wanted = t.expect == "level" || t.expect == "play" ? levelStarts
                       : t.expect == "minigame"                  ? gameStarts
                       : t.expect == "buy"                       ? questions
                       : t.expect == "diary"                     ? diaryOpens
                                                                 : (toTitle ? 1 : 0);
    EXPECT_EQ(wanted, 1) << t.what << " should " << t.expect;
    if (t.moveGame >= 0) map->MiniGameButton[t.moveGame]->Dim->x = keptX;
  }
}

}  // namespace
}  // namespace maptest
