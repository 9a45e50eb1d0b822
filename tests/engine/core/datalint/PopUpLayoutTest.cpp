// The shipped pop-ups as a player sees them: every pop-up that stands over a screen or another
// pop-up darkens what is beneath it, the after-level offer hides the summary beneath it with its
// title clear of its border, the name field holds the longest name in the widest letter with room
// to spare for the caret, and every award's title and line fit the award's banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/utils/TextUtils.h"
#include "engine/core/utils/TxtFile.h"
#include "platform/Font.h"
#include "support/BuildPaths.h"

namespace {

const std::filesystem::path kDataFolder = testsupport::DataFolder();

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
  const std::string svg = ReadAll(std::filesystem::path(testsupport::SourceDir()) / "data" / picture);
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
  const std::string panel = ReadAll(std::filesystem::path(testsupport::SourceDir()) / "data" / offer.svg);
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
  const std::string fieldSvg = ReadAll(std::filesystem::path(testsupport::SourceDir()) / "data/EnterName/Field.svg");
  ASSERT_TRUE(std::regex_search(fieldSvg, m, std::regex(R"re(<rect x="(\d+)" y="\d+" width="(\d+)"[^>]*fill="#fffdf8")re")));
  const int inside = std::stoi(m[2]);
  const std::string caretSvg = ReadAll(std::filesystem::path(testsupport::SourceDir()) / "data/EnterName/Cursor.svg");
  ASSERT_TRUE(std::regex_search(caretSvg, m, std::regex(R"re(<svg[^>]*width="(\d+)"[\s\S]*<rect x="(\d+)" y="\d+" width="(\d+)")re")));
  const int caretFrom = std::stoi(m[2]) - std::stoi(m[1]) / 2;  // from the text's end
  const int caretTo = caretFrom + std::stoi(m[3]);

  EXPECT_GE(caretFrom, 3) << "the caret touches the last letter";
  // Past the caret, the rounded inside leaves a margin of 16 or more.
  EXPECT_LE(text / 2 + caretTo + 16, inside / 2) << "the name of " << text << " pixels runs into the frame";
}

// A text style of "App/Classes.txt" as the shipped font it names, at its size.
Ref<platform::Font> StyleFont(const std::string& style) {
  const std::string classes = ReadAll(kDataFolder / "App/Classes.txt");
  std::smatch m;
  if (!std::regex_search(classes, m, std::regex("name = \"" + style + "\"\\s*Font = \"([^\"]+)\"\\s*size = (\\d+)")))
    return nullptr;
  return platform::Font::Load(platform::FromUtf8((kDataFolder / "App" / m[1].str()).string()), std::stoi(m[2]));
}

Ref<TBlockFile> FindObject(const Ref<TBlockFile>& block, StringView name) {
  for (const Ref<TBlockFile>& object : GetChildBlocks(block, u"Object")) {
    if (BlockGetString(object, u"Base") == name) return object;
    if (Ref<TBlockFile> found = FindObject(object, name)) return found;
  }
  return nullptr;
}

std::vector<int> StateOf(const Ref<TBlockFile>& object) {
  std::string state = platform::ToUtf8(BlockGetString(object, u"State"));
  std::replace(state.begin(), state.end(), ',', ' ');
  std::istringstream in(state);
  std::vector<int> values;
  for (int v; in >> v;) values.push_back(v);
  return values;
}

// The award pop-in of the play screen and of the summary: every award's title and its line each
// stay on one line inside the banner's light body, right of the emblem, in the shipped fonts.
TEST(PopUpLayout, EveryAwardsTitleAndLineFitItsBanner) {
  std::smatch m;
  const std::string banner = ReadAll(std::filesystem::path(testsupport::SourceDir()) / "data/Awards/Banner.svg");
  ASSERT_TRUE(std::regex_search(banner, m, std::regex(R"re(<svg[^>]*width="(\d+)"[\s\S]*?<rect x="(\d+)" y="\d+" width="(\d+)"[^>]*fill="url\(#body\)")re")));
  const int bodyRight = std::stoi(m[2]) + std::stoi(m[3]) - std::stoi(m[1]) / 2;  // from the banner's middle
  const std::string emblem = ReadAll(std::filesystem::path(testsupport::SourceDir()) / "data/Awards/Emblem.svg");
  ASSERT_TRUE(std::regex_search(emblem, m, std::regex(R"re(<svg[^>]*width="(\d+)")re")));
  const int emblemWidth = std::stoi(m[1]);
  const Ref<platform::Font> title = StyleFont("InfoText"), line = StyleFont("SmallText");
  ASSERT_TRUE(title && line);

  const Ref<TBlockFile> awards = Screen("Awards/Awards.BlockFile");
  const Ref<TTxtFile> texts = LoadTxtFile(platform::FromUtf8((kDataFolder / "Local/en/txt/Awards.txt").string()));
  const std::vector<Ref<TBlockFile>> all = GetChildBlocks(awards, u"Award");
  ASSERT_EQ(all.size(), 32u);
  for (const char* file : {"MainGame/MainGame.AppScreen", "Summary/Summary.AppScreen"}) {
    SCOPED_TRACE(file);
    const Ref<TBlockFile> popIn = FindObject(Screen(file), u"GiveAwardInfo");
    ASSERT_TRUE(popIn);
    EXPECT_EQ(platform::ToUtf8(BlockGetString(FindObject(popIn, u"Banner"), u"Url")), "[BDIR]Awards/Banner.png");
    const std::vector<int> box = StateOf(FindObject(popIn, u"Subtitle")), at = StateOf(FindObject(popIn, u"Title")),
                           mark = StateOf(FindObject(popIn, u"Emblem"));
    ASSERT_EQ(box.size(), 4u);
    ASSERT_GE(at.size(), 2u);
    ASSERT_GE(mark.size(), 2u);
    const int left = box[0] - box[2] / 2, right = box[0] + box[2] / 2;
    EXPECT_EQ(at[0], box[0]) << "the title and its line share their middle";
    EXPECT_GE(left, mark[0] + emblemWidth / 2) << "the line runs under the emblem";
    EXPECT_LE(right + 16, bodyRight) << "the line runs into the banner's rim";
    for (const Ref<TBlockFile>& award : all) {
      const String name = GetTxtLine(texts, BlockGetInt(award, u"Name")), descr = GetTxtLine(texts, BlockGetInt(award, u"Descr"));
      EXPECT_LE(title->TextWidth(name), box[2]) << "\"" << platform::ToUtf8(name) << "\"";
      EXPECT_LE(line->TextWidth(descr), box[2]) << "\"" << platform::ToUtf8(descr) << "\" takes two lines";
    }
  }
}

}  // namespace
