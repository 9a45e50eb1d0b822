// The world map's shipped files: every object the map binds, of the class it binds it as, the
// hundred spots in order, the text lines the map reads with their placeholders, the picture's
// strips, each of the height the screen file gives, and the mini-game spots named and pictured
// as the game each one starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/utils/TextUtils.h"
#include "engine/core/utils/TxtFile.h"
#include "platform/Font.h"
#include "platform/ImageDecode.h"
#include "support/BuildPaths.h"

namespace {

const std::filesystem::path kDataFolder = testsupport::DataFolder();

Ref<TBlockFile> Shipped(const std::string& file) {
  return LoadBlockFile(platform::FromUtf8((kDataFolder / file).string()));
}

std::string SourceText(const std::string& file) {
  std::ifstream in(std::filesystem::path(testsupport::SourceDir()) / "data" / file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The title a source picture gives itself ("" without one).
std::string PictureTitle(const std::string& file) {
  std::smatch m;
  const std::string svg = SourceText(file);
  return std::regex_search(svg, m, std::regex("<title>([^<]*)</title>")) ? m[1].str() : "";
}

std::vector<String> Lines(const std::string& file) {
  const Ref<TTxtFile> text = LoadTxtFile(platform::FromUtf8((kDataFolder / file).string()));
  return text ? text->txt : std::vector<String>{};
}

// The games' index: what the chooser starts, the map's spots and the help pages all count by.
struct MiniGame {
  const char* screen;
  const char* name;
};
constexpr MiniGame kMiniGames[6] = {{"Mini_BattleShips", "Battleships"},  {"Mini_Balls", "Marbles"},
                                    {"Mini_Puzzles", "Picture puzzle"},    {"Mini_Blocks", "Falling blocks"},
                                    {"Mini_WordSearch", "Word search"},    {"Mini_Mines", "Minesweeper"}};

void CollectObjects(const Ref<TBlockFile>& block, std::map<String, String>& classes) {
  for (const Ref<TBlockFile>& object : GetChildBlocks(block, u"Object")) {
    classes[BlockGetString(object, u"Base")] = BlockGetString(object, u"Type", 1);
    CollectObjects(object, classes);
  }
}

void CollectUrls(const Ref<TBlockFile>& block, std::map<String, String>& urls) {
  for (const Ref<TBlockFile>& object : GetChildBlocks(block, u"Object")) {
    urls[BlockGetString(object, u"Base")] = BlockGetString(object, u"Url");
    CollectUrls(object, urls);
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
    // Every spot, with its stars above it, can be scrolled below the top bar and lies whole on
    // the part of the picture the map shows.
    EXPECT_GT(y, 100 + 86);
    EXPECT_LT(y + 56, 12994);
    // The picture's regions are the stages' from the foot of the map up, the first stage's at
    // the bottom, where the journey begins.
    EXPECT_EQ(y / 650, 20 - (id + 4) / 5) << "spot " << id << " lies outside its stage's region";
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

// Each mini-game spot of the map starts the game of its index: its name, its picture, and what the
// chooser and the help pages call that game all agree with the index.
TEST(MapData, EveryMiniGameSpotIsNamedAndPicturedAsTheGameItStarts) {
  std::map<int, Ref<TBlockFile>> spots;
  std::vector<Ref<TBlockFile>> objects = GetChildBlocks(Shipped("Map/Map.AppScreen"), u"Object");
  for (size_t i = 0; i < objects.size(); ++i) {
    for (const Ref<TBlockFile>& child : GetChildBlocks(objects[i], u"Object")) objects.push_back(child);
    if (BlockGetString(objects[i], u"Type", 1) != u"TBonusGameLevel") continue;
    const int game = BlockGetInt(objects[i], u"Fields::GameIndex");
    EXPECT_FALSE(spots.count(game)) << "two spots start game " << game;
    spots[game] = objects[i];
  }
  const std::vector<String> map = Lines("Local/en/txt/Map.txt"), chooser = Lines("Local/en/txt/PickMiniGames.txt"),
                            help = Lines("Local/en/txt/MiniTutorial.txt");
  ASSERT_EQ(spots.size(), 6u);
  ASSERT_GE(map.size(), 8u);
  ASSERT_GE(chooser.size(), 7u);
  ASSERT_GE(help.size(), 12u);
  for (int i = 0; i < 6; ++i) {
    const std::string name = kMiniGames[i].name, screen = kMiniGames[i].screen;
    SCOPED_TRACE(name);
    ASSERT_TRUE(spots.count(i));
    EXPECT_TRUE(std::filesystem::exists(kDataFolder / screen / (screen + ".AppScreen")));
    std::map<String, String> urls;
    CollectUrls(spots[i], urls);
    // Open, and carved in stone under the lock while locked.
    EXPECT_EQ(platform::ToUtf8(urls[u"Normal"]), "Game-" + std::to_string(i) + ".png");
    EXPECT_EQ(PictureTitle("Map/Game-" + std::to_string(i) + ".svg"), name);
    EXPECT_EQ(platform::ToUtf8(urls[u"LockedImage"]), "GameLocked-" + std::to_string(i) + ".png");
    EXPECT_EQ(PictureTitle("Map/GameLocked-" + std::to_string(i) + ".svg"), name);
    EXPECT_EQ(platform::ToUtf8(map[i + 2]), name);  // line index + 3
    EXPECT_EQ(platform::ToUtf8(chooser[i + 1]), name);
    std::map<String, String> chooserUrls;
    CollectUrls(Shipped("PickMiniGames/PickMiniGames.AppScreen"), chooserUrls);
    EXPECT_EQ(platform::ToUtf8(chooserUrls[u"MiniGame" + platform::IntToString(i)]),
              "[BDIR]MiniFrame/Tile-" + std::to_string(i) + ".png");
    EXPECT_EQ(PictureTitle("MiniFrame/Tile-" + std::to_string(i) + ".svg"), name);
    EXPECT_EQ(platform::ToUtf8(help[2 * i]), name);
  }
}

// A mini-game spot's caption, its name once open and its price while locked, fits the dark band at
// the foot of its picture in the shipped font, at the highest price the variables file sets.
TEST(MapData, EveryMiniGameCaptionFitsItsPicturesBand) {
  std::smatch m;
  const std::string classes = SourceText("App/Classes.txt");
  ASSERT_TRUE(std::regex_search(classes, m, std::regex(R"re(name = "MapCaption"\s*Font = "([^"]+)"\s*size = (\d+))re")));
  const Ref<platform::Font> font =
      platform::Font::Load(platform::FromUtf8((kDataFolder / "App" / m[1].str()).string()), std::stoi(m[2]));
  ASSERT_TRUE(font);
  const std::string variables = SourceText("App/GlobalVariables.ini");
  int price = 0;
  const std::regex priceLine(R"re(UnlockGame_\d = (\d+))re");
  for (auto it = std::sregex_iterator(variables.begin(), variables.end(), priceLine); it != std::sregex_iterator(); ++it)
    price = std::max(price, std::stoi((*it)[1].str()));
  ASSERT_GT(price, 0);
  const std::vector<String> map = Lines("Local/en/txt/Map.txt");
  ASSERT_GE(map.size(), 8u);
  for (int i = 0; i < 6; ++i) {
    const std::string open = "Map/Game-" + std::to_string(i) + ".svg", locked = "Map/GameLocked-" + std::to_string(i) + ".svg";
    for (const std::string& picture : {open, locked}) {
      const std::string svg = SourceText(picture);
      ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(<rect x="\d+" y="142" width="(\d+)")re"))) << picture;
      const int band = std::stoi(m[1]);
      String caption = picture == open ? map[i + 2] : map[1];
      for (const auto& [what, with] : {std::pair<String, String>{u"#VALUE#", platform::IntToString(price)},
                                       std::pair<String, String>{u"#NAME#", map[i + 2]}})
        for (size_t at = caption.find(what); at != String::npos; at = caption.find(what)) caption.replace(at, what.size(), with);
      // Room for the outline and a margin on both sides.
      EXPECT_LE(font->TextWidth(caption) + 2 * 10, band) << picture << ": \"" << platform::ToUtf8(caption) << "\"";
    }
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
