// The shipped pop-ups as a player sees them: every pop-up that stands over a screen or another
// pop-up darkens what is beneath it, the after-level offer hides the summary beneath it with its
// title clear of its border, and the name field holds the longest name in the widest letter with
// room to spare for the caret.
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

// The width and height of a shipped picture, from its SVG source.
std::pair<int, int> SvgSize(const std::string& picture) {
  const std::string svg = ReadAll(std::filesystem::path(QT_SOURCE_DIR) / "data" / picture);
  std::smatch m;
  if (!std::regex_search(svg, m, std::regex(R"re(<svg[^>]*width="(\d+)" height="(\d+)")re"))) return {0, 0};
  return {std::stoi(m[1]), std::stoi(m[2])};
}

// A "Center" picture's rectangle on the workbench (its picture is drawn about its place).
struct Rect {
  int x1, y1, x2, y2;
  std::string svg;  // the picture's source
};
Rect CenterRect(const std::string& screen, const std::string& folder) {
  const Ref<TBlockFile> root = Screen(screen);
  Ref<TBlockFile> center;
  for (const Ref<TBlockFile>& o : GetChildBlocks(root, u"Object"))
    if (BlockGetString(o, u"Base") == u"Center") center = o;
  if (!center) return {};
  std::string url = platform::ToUtf8(BlockGetString(center, u"Url"));
  url = url.rfind("[BDIR]", 0) == 0 ? url.substr(6) : folder + "/" + url;
  const auto [w, h] = SvgSize(url.substr(0, url.size() - 4) + ".svg");
  const std::vector<String> at = SplitToArray(BlockGetString(center, u"State"), u",");
  const int x = platform::ToInt(at.at(0)), y = platform::ToInt(at.at(1));
  return {x - w / 2, y - h / 2, x + w / 2, y + h / 2, url.substr(0, url.size() - 4) + ".svg"};
}

// The after-level offer opens over the summary: its panel hides the whole summary, so nothing of
// the summary's frame and buttons peeks out, and its title, wrapped as the text box wraps it,
// keeps clear of its panel's dashed border.
TEST(PopUpLayout, TheAfterLevelOfferHidesTheSummaryAndItsTitleKeepsOffItsBorder) {
  const Rect summary = CenterRect("Summary/Summary.AppScreen", "Summary");
  const Rect offer = CenterRect("UnlockMini/UnlockMini.AppScreen", "UnlockMini");
  ASSERT_GT(summary.x2, summary.x1);
  ASSERT_GT(offer.x2, offer.x1);
  EXPECT_LE(offer.x1, summary.x1);
  EXPECT_LE(offer.y1, summary.y1);
  EXPECT_GE(offer.x2, summary.x2);
  EXPECT_GE(offer.y2, summary.y2);

  // The title's text box and style, and the text it shows.
  const Ref<TBlockFile> root = Screen("UnlockMini/UnlockMini.AppScreen");
  Ref<TBlockFile> title;
  for (const Ref<TBlockFile>& center : GetChildBlocks(root, u"Object"))
    for (const Ref<TBlockFile>& o : GetChildBlocks(center, u"Object"))
      if (BlockGetString(o, u"Base") == u"Text") title = o;
  ASSERT_TRUE(title);
  const std::vector<String> box = SplitToArray(BlockGetString(title, u"State"), u",");
  const int middle = (offer.y1 + offer.y2) / 2 + platform::ToInt(box.at(1)), width = platform::ToInt(box.at(2));
  const std::string classes = ReadAll(kDataFolder / "App/Classes.txt");
  std::smatch style;
  const std::string name = platform::ToUtf8(BlockGetString(title, u"Class"));
  ASSERT_TRUE(std::regex_search(classes, style,
                                std::regex("name = \"" + name + R"re("\s*Font = "([^"]+)"\s*size = (\d+))re")));
  const Ref<platform::Font> font =
      platform::Font::Load(platform::FromUtf8((kDataFolder / "App" / style[1].str()).string()), std::stoi(style[2]));
  ASSERT_TRUE(font);
  std::string text = ReadAll(kDataFolder / "Local/en/txt/UnlockMini.txt");
  text = text.substr(0, text.find('\n'));
  ASSERT_FALSE(text.empty());
  // Greedy wrapping at spaces, as the text box does.
  int lines = 1;
  String line;
  for (const String& word : SplitToArray(platform::FromUtf8(text), u" ")) {
    const String longer = line.empty() ? word : line + u" " + word;
    if (!line.empty() && font->TextWidth(longer) > width) {
      ++lines;
      line = word;
    } else {
      line = longer;
    }
  }
  const int top = middle - lines * font->LineHeight() / 2;
  const std::string panel = ReadAll(std::filesystem::path(QT_SOURCE_DIR) / "data" / offer.svg);
  std::smatch dashed;
  ASSERT_TRUE(std::regex_search(panel, dashed, std::regex(R"re(<rect x="\d+" y="(\d+)"[^>]*stroke-dasharray)re")));
  EXPECT_GE(top, offer.y1 + std::stoi(dashed[1]) + 24) << lines << " lines from " << top;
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
