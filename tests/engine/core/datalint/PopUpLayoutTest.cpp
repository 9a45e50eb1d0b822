// The shipped pop-ups as a player sees them: every pop-up that stands over a screen or another
// pop-up darkens what is beneath it, and the name field holds the longest name in the widest
// letter with room to spare for the caret.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/utils/TextUtils.h"
#include "platform/Font.h"

namespace {

const std::filesystem::path kDataFolder = QT_DATA_FOLDER;

Ref<TBlockFile> Screen(const std::string& file) {
  return LoadBlockFile(platform::FromUtf8((kDataFolder / file).string()));
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PopUpLayout, EveryPopUpDarkensWhatIsBeneathIt) {
  for (const char* name : {"Info", "EnterName", "GameMode", "ContinueGame", "Options", "InGameMenu", "Awards",
                           "LockedBonusGame", "PickMiniGames", "PayForMiniGame", "UnlockMini"}) {
    SCOPED_TRACE(name);
    const Ref<TBlockFile> root = Screen(std::string(name) + "/" + name + ".AppScreen");
    ASSERT_TRUE(root);
    const std::vector<Ref<TBlockFile>> objects = GetChildBlocks(root, u"Object");
    ASSERT_FALSE(objects.empty());
    // Drawn first, over the whole workbench, beneath the pop-up's own panel.
    const Ref<TBlockFile>& first = objects.front();
    EXPECT_EQ(platform::ToUtf8(BlockGetString(first, u"Base")), "Shade");
    EXPECT_EQ(platform::ToUtf8(BlockGetString(first, u"Url")), "[BDIR]Menus/Shade.png");
    EXPECT_EQ(platform::ToUtf8(BlockGetString(first, u"State")), "0,0,0,0");
  }
}

TEST(PopUpLayout, TheNameFieldHoldsTwelveWideLettersAndTheCaret) {
  // The entry's text style.
  const std::string classes = ReadAll(kDataFolder / "App/Classes.txt");
  std::smatch style;
  ASSERT_TRUE(std::regex_search(classes, style,
                                std::regex(R"re(name = "NameEntry"\s*Font = "([^"]+)"\s*size = (\d+))re")));
  const Ref<platform::Font> font =
      platform::Font::Load(platform::FromUtf8((kDataFolder / "App" / style[1].str()).string()), std::stoi(style[2]));
  ASSERT_TRUE(font);
  const int text = font->TextWidth(u"WWWWWWWWWWWW");

  // The field's light inside, and the caret's picture, centred on the text's end.
  std::smatch m;
  const std::string fieldSvg = ReadAll(std::filesystem::path(QT_SOURCE_DIR) / "data/EnterName/Field.svg");
  ASSERT_TRUE(std::regex_search(fieldSvg, m, std::regex(R"re(<rect x="(\d+)" y="\d+" width="(\d+)"[^>]*fill="#fffdf8")re")));
  const int inside = std::stoi(m[2]);
  const std::string caretSvg = ReadAll(std::filesystem::path(QT_SOURCE_DIR) / "data/EnterName/Cursor.svg");
  ASSERT_TRUE(std::regex_search(caretSvg, m, std::regex(R"re(<svg[^>]*width="(\d+)"[\s\S]*<rect x="(\d+)" y="\d+" width="(\d+)")re")));
  const int caretFrom = std::stoi(m[2]) - std::stoi(m[1]) / 2;  // from the text's end
  const int caretTo = caretFrom + std::stoi(m[3]);

  EXPECT_GE(caretFrom, 3) << "the caret touches the last letter";
  // Past the caret, the rounded inside leaves a margin of 16 or more.
  EXPECT_LE(text / 2 + caretTo + 16, inside / 2) << "the name of " << text << " pixels runs into the frame";
}

}  // namespace
