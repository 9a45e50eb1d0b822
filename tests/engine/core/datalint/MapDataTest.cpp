// The world map's shipped files: every object the map binds, of the class it binds it as, the
// hundred spots in order, the text lines the map reads with their placeholders, and the picture's
// strips, each of the height the screen file gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/utils/TextUtils.h"
#include "engine/core/utils/TxtFile.h"
#include "platform/ImageDecode.h"

namespace {

const std::filesystem::path kDataFolder = QT_DATA_FOLDER;

Ref<TBlockFile> Shipped(const std::string& file) {
  return LoadBlockFile(platform::FromUtf8((kDataFolder / file).string()));
}

void CollectObjects(const Ref<TBlockFile>& block, std::map<String, String>& classes) {
  for (const Ref<TBlockFile>& object : GetChildBlocks(block, u"Object")) {
    classes[BlockGetString(object, u"Base")] = BlockGetString(object, u"Type", 1);
    CollectObjects(object, classes);
  }
}

TEST(MapData, TheScreenHoldsEveryObjectTheMapBinds) {
  std::map<String, String> classes;
  CollectObjects(Shipped("Map/Map.AppScreen"), classes);
  std::vector<std::pair<String, String>> bound = {
      {u"Map", u"TGameObject"},       {u"MapLevels", u"TMapLevelDrawer"}, {u"Traveler", u"TMapTraveler"},
      {u"Picture", u"TMapPicture"},   {u"Diary", u"TUILightButton"},      {u"Play", u"TUILightButton"},
      {u"Menu", u"TUILightButton"},   {u"Stars", u"TUILabel"},            {u"Level", u"TUILabel"},
      {u"Cash", u"TUILabel"},         {u"Lock", u"TGameObject"},          {u"UpperLock", u"TUIImage"},
      {u"LowerLock", u"TUIImage"},    {u"Button", u"TUIButton"},          {u"LockedImage", u"TUIImage"},
      {u"Normal", u"TUIImage"},       {u"Hover", u"TUIImage"},            {u"Locked", u"TUILabel"},
      {u"Title", u"TUILabel"}};
  for (int i = 0; i < 6; ++i) bound.push_back({u"BonusGame" + platform::IntToString(i), u"TBonusGameLevel"});
  for (int i = 0; i < 12; ++i) bound.push_back({u"Pic-" + platform::IntToString(i), u"TUIImage"});
  for (const auto& [name, cls] : bound) {
    ASSERT_TRUE(classes.count(name)) << platform::ToUtf8(name);
    EXPECT_EQ(classes.at(name), cls) << platform::ToUtf8(name);
  }
}

TEST(MapData, TheHundredSpotsComeInOrderOnTheMap) {
  const std::vector<Ref<TBlockFile>> spots = GetChildEntries(Shipped("map/LevelsPositions.txt"), u"Level");
  ASSERT_EQ(spots.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    std::istringstream values(platform::ToUtf8(spots[i]->GetString(0)));
    int id = 0, x = -1, y = -1;
    ASSERT_TRUE(values >> id >> x >> y) << i;
    EXPECT_EQ(id, i + 1);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 1920);
    // Every spot can be scrolled to the screen, clear of the bars at its top and bottom.
    EXPECT_GT(y, 120);
    EXPECT_LT(y, 11914 + 1080 - 120);
  }
}

TEST(MapData, TheTextHoldsTheMapsLinesWithTheirPlaceholders) {
  const Ref<TTxtFile> text = LoadTxtFile(platform::FromUtf8((kDataFolder / "Local/en/txt/Map.txt").string()));
  ASSERT_TRUE(text);
  const std::vector<String>& lines = text->txt;
  ASSERT_GE(lines.size(), 10u);
  for (int line : {9, 10}) {
    EXPECT_NE(lines[line - 1].find(u"#VALUE#"), String::npos) << line;
    EXPECT_NE(lines[line - 1].find(u"#NAME#"), String::npos) << line;
  }
}

TEST(MapData, TheStripsMakeTheWholePicture) {
  for (int i = 0; i < 20; ++i) {
    const platform::Pixmap strip =
        platform::LoadImageFile(platform::FromUtf8((kDataFolder / ("Map/Strip-" + std::to_string(i) + ".png")).string()));
    ASSERT_FALSE(strip.Empty()) << i;
    EXPECT_EQ(strip.width, 1920) << i;
    EXPECT_EQ(strip.height, 650) << i;
  }
}

}  // namespace
