// The summary and lose pop-ups' shipped files: every object the pop-ups bind, of the class they
// bind it as, a frame every level's picture fits, and the summary's text file with a title for
// every level, the two questions and the tutorial boards' heading.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/utils/TextUtils.h"
#include "engine/core/utils/TxtFile.h"
#include "support/BuildPaths.h"

namespace {

const std::filesystem::path kDataFolder = testsupport::DataFolder();

// The class of every object of the file by its name, at any depth.
void CollectObjects(const Ref<TBlockFile>& block, std::map<String, String>& classes) {
  for (const Ref<TBlockFile>& object : GetChildBlocks(block, u"Object")) {
    classes[BlockGetString(object, u"Base")] = BlockGetString(object, u"Type", 1);
    CollectObjects(object, classes);
  }
}

std::map<String, String> Objects(const std::string& file) {
  std::map<String, String> classes;
  CollectObjects(LoadBlockFile(platform::FromUtf8((kDataFolder / file).string())), classes);
  return classes;
}

TEST(SummaryData, ThePopUpsHoldEveryObjectTheyBind) {
  struct Bound {
    const char* file;
    std::vector<std::pair<const char16_t*, const char16_t*>> objects;
  };
  const Bound files[] = {
      {"Summary/Summary.AppScreen",
       {{u"Center", u"TUIImage"},
        {u"LevelCenter", u"TGameObject"},
        {u"LevelFramer", u"TGameObject"},
        {u"ButtonRestart", u"TUILightButton"},
        {u"ButtonPlay", u"TUILightButton"},
        {u"LevelTitle", u"TUILabel"},
        {u"GiveAwardInfo", u"TGiveAwardObject"}}},
      {"Lose/Lose.AppScreen", {{u"Center", u"TUIImage"}, {u"Restart", u"TUILightButton"}, {u"MainMenu", u"TUILightButton"}}}};
  for (const Bound& bound : files) {
    const std::map<String, String> classes = Objects(bound.file);
    for (const auto& [name, cls] : bound.objects) {
      ASSERT_TRUE(classes.count(name)) << bound.file << ": " << platform::ToUtf8(name);
      EXPECT_EQ(classes.at(name), cls) << bound.file << ": " << platform::ToUtf8(name);
    }
  }
}

// The picture's cells are fitted to the frame's width, or to its height when the level is taller
// than wide: only a square frame holds every level's shape.
TEST(SummaryData, TheFrameIsSquareWithRoomForThePicture) {
  const Ref<TBlockFile> root = LoadBlockFile(platform::FromUtf8((kDataFolder / "Summary/Summary.AppScreen").string()));
  Ref<TBlockFile> framer;
  for (const Ref<TBlockFile>& object : GetChildBlocks(GetChildBlocks(root, u"Object").at(0), u"Object"))
    if (BlockGetString(object, u"Base") == u"LevelFramer") framer = object;
  ASSERT_TRUE(framer);
  const std::vector<String> state = SplitToArray(BlockGetString(framer, u"State"), u",");
  ASSERT_GE(state.size(), 4u);
  EXPECT_GE(platform::ToFloat(state[2]), 200.0f);
  EXPECT_EQ(platform::ToFloat(state[2]), platform::ToFloat(state[3]));
}

TEST(SummaryData, TheTextHoldsATitleForEveryLevelThenTheQuestions) {
  const Ref<TTxtFile> text = LoadTxtFile(platform::FromUtf8((kDataFolder / "Local/en/txt/Summary.txt").string()));
  ASSERT_TRUE(text);
  ASSERT_EQ(text->Lines(), 103);
  for (int line = 1; line <= 103; ++line) EXPECT_FALSE(platform::Trim(GetTxtLine(text, line)).empty()) << line;
  // A tutorial board's heading, with its number in the place of the mark.
  EXPECT_NE(GetTxtLine(text, 103).find(u"#VALUE#"), String::npos);
  // Line stage x 5 + level - 5: the sources' "Level 4-2 Balloon" and "Level 20-5 Grapes".
  EXPECT_EQ(GetTxtLine(text, 17), u"Balloon");
  EXPECT_EQ(GetTxtLine(text, 100), u"Grapes");
}

}  // namespace
