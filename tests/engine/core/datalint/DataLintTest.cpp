// The shipped data folder, read through the engine's own readers: no parse error, no missing
// picture, and the values the start-up, the logos and the loading screen rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DataLint.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/IniFile.h"
#include "engine/core/utils/TextUtils.h"
#include "engine/core/utils/TxtFile.h"
#include "platform/ImageDecode.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using platform::FromUtf8;
using platform::ToUtf8;

namespace {

const fs::path kDataFolder = testsupport::DataFolder();

Ref<TBlockFile> Shipped(const std::string& file) { return LoadBlockFile(FromUtf8((kDataFolder / file).string())); }

platform::Pixmap ShippedPicture(const std::string& file) {
  return platform::LoadImageFile(FromUtf8((kDataFolder / file).string()));
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(DataLint, ShippedFolderReadsCleanly) {
  const std::vector<std::string> problems = datalint::LintDataFolder(kDataFolder.parent_path());
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(DataLint, GraphicsOffersAWindowForEverySmallDesktop) {
  const Ref<TBlockFile> root = Shipped("App/Graphics.ini");
  EXPECT_EQ(BlockGetInt(root, u"Workbench::AppWidth"), 1920);
  EXPECT_EQ(BlockGetInt(root, u"Workbench::AppHeight"), 1080);
  const std::vector<String> aspects = {u"ASPECT_STRETCH", u"ASPECT_KEEP", u"ASPECT_LETTERBOX_FILL",
                                       u"ASPECT_LETTERBOX_BORDER", u"ASPECT_BESTFIT_FILL", u"ASPECT_BESTFIT_BORDER"};
  auto validAspect = [&](const Ref<TBlockFile>& mode) {
    return std::find(aspects.begin(), aspects.end(), BlockGetString(mode, u"VRO")) != aspects.end();
  };
  EXPECT_TRUE(validAspect(GetBlockByPath(root, u"Fullscreen::StretchedOptionOn")));
  EXPECT_TRUE(validAspect(GetBlockByPath(root, u"Fullscreen::StretchedOptionOff")));
  const std::vector<Ref<TBlockFile>> windowed = GetChildBlocks(root, u"Windowed");
  ASSERT_FALSE(windowed.empty());
  for (const Ref<TBlockFile>& pair : windowed)
    for (const char16_t* option : {u"StretchedOptionOn", u"StretchedOptionOff"}) {
      const Ref<TBlockFile> mode = GetBlockByPath(pair, option);
      EXPECT_GT(BlockGetInt(mode, u"Width"), 0);
      EXPECT_GT(BlockGetInt(mode, u"Height"), 0);
      EXPECT_TRUE(validAspect(mode)) << ToUtf8(BlockGetString(mode, u"VRO"));
    }
  // The offscreen driver's desktop, the smallest common desktops and a full HD one: a window is
  // used only when strictly smaller in both directions.
  const int desktops[][2] = {{1024, 768}, {1280, 720}, {1366, 768}, {1920, 1080}};
  for (const auto& desktop : desktops)
    for (const char16_t* option : {u"StretchedOptionOn", u"StretchedOptionOff"}) {
      bool fits = false;
      for (const Ref<TBlockFile>& pair : windowed) {
        const Ref<TBlockFile> mode = GetBlockByPath(pair, option);
        fits = fits || (BlockGetInt(mode, u"Width") < desktop[0] && BlockGetInt(mode, u"Height") < desktop[1]);
      }
      EXPECT_TRUE(fits) << desktop[0] << " x " << desktop[1];
    }
}

TEST(DataLint, StartUpFilesHoldEveryKey) {
  const Ref<TBlockFile> settings = Shipped("App/Settings.ini");
  for (const char16_t* key : {u"SoundVolume", u"MusicVolume", u"AmbientVolume", u"Fullscreen", u"MusicOn", u"SoundOn",
                              u"Stretched", u"CustomCursor"})
    EXPECT_TRUE(BlockExists(settings, key)) << ToUtf8(key);

  std::vector<String> appKeys;
  for (const Ref<TIniBlock>& section : LoadIniFile(FromUtf8((kDataFolder / "App/App.ini").string())))
    for (const Ref<TIniParam>& param : section->params) appKeys.push_back(param->id);
  EXPECT_EQ(appKeys, (std::vector<String>{u"AUTOCREATESCREENSFOLDER", u"AUTOCREATEPOPUPSFOLDER",
                                          u"AUTOSAVESCREENSTEXTFILES", u"MAXSOUNDSCOUNT"}));

  const Ref<TTxtFile> title = LoadTxtFile(FromUtf8((kDataFolder / "Local/en/txt/AppName.txt").string()));
  ASSERT_GE(title->Lines(), 1);
  EXPECT_EQ(platform::Trim(title->txt[0]), u"Quillmere Tapestry");
}

TEST(DataLint, LogosCoverTheWorkbench) {
  const std::vector<Ref<TBlockFile>> logos = GetChildBlocks(Shipped("Branding/Logos/Splash.BlockFile"), u"Splash");
  ASSERT_GE(logos.size(), 2u);
  for (const Ref<TBlockFile>& logo : logos) {
    // Drawn at the origin at scale 1: a smaller picture would leave the screen's edge uncovered.
    const platform::Pixmap picture = ShippedPicture("Branding/Logos/" + ToUtf8(BlockGetString(logo, u"Url")));
    EXPECT_GE(picture.width, 1920);
    EXPECT_GE(picture.height, 1080);
    EXPECT_GT(BlockGetInt(logo, u"Time"), 0);
  }
}

TEST(DataLint, LoadingScreenHasTheImagesItBinds) {
  const Ref<TBlockFile> root = Shipped("LoadingScreen/LoadingScreen.AppScreen");
  // The screen keeps running without focus; its file's flags are read over the code's.
  const std::vector<String> flags = SplitToArray(BlockGetString(root, u"Data::Flags"), u" ");
  ASSERT_EQ(flags.size(), 6u);
  EXPECT_EQ(flags[5], u"1");
  std::map<String, Ref<TBlockFile>> byName;
  for (const Ref<TBlockFile>& object : GetChildBlocks(root, u"Object")) byName[BlockGetString(object, u"Base")] = object;
  for (const char16_t* name : {u"ImageBack", u"ImageBack2", u"BarBack", u"Bar"}) {
    ASSERT_TRUE(byName.count(name)) << ToUtf8(name);
    EXPECT_EQ(BlockGetString(byName[name], u"Type", 1), u"TUIImage");
  }
  // The cover fades in from clear; drawn opaque before the screen's first update, it would hide
  // the cross-fade into the screen.
  const std::vector<String> cover = SplitToArray(BlockGetString(byName[u"ImageBack2"], u"State", 2), u",");
  ASSERT_GE(cover.size(), 4u);
  EXPECT_EQ(platform::ToFloat(cover[3]), 0.0f);
  // The bar is drawn from its top-left corner up to 1024 x 147 pixels.
  const platform::Pixmap bar = ShippedPicture("LoadingScreen/" + ToUtf8(BlockGetString(byName[u"Bar"], u"Url")));
  EXPECT_GE(bar.width, 1024);
  EXPECT_GE(bar.height, 147);
}

TEST(DataLint, FourBackgroundsKnowTheirIndex) {
  for (int n = 1; n <= 4; ++n) {
    const Ref<TBlockFile> root =
        Shipped("Backgrounds/Background-" + std::to_string(n) + "/Background.GameObject");
    EXPECT_EQ(BlockGetString(root, u"Type", 1), u"TBackground") << n;
    EXPECT_EQ(BlockGetInt(root, u"Fields::BackgroundIndex"), n);
  }
}

// The play screen's four backdrops are scenes of their own, each its own, with the light covered
// tiles of the board standing out: where the board and its clues lie the scene stays dim, and
// its detail lies around them.
TEST(DataLint, EveryBackgroundIsASceneThatKeepsTheBoardReadable) {
  auto luminance = [](uint32_t argb) -> int {
    return static_cast<int>((299 * ((argb >> 16) & 0xFF) + 587 * ((argb >> 8) & 0xFF) + 114 * (argb & 0xFF)) / 1000);
  };
  std::vector<platform::Pixmap> scenes;
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const platform::Pixmap picture = ShippedPicture("Backgrounds/Background-" + std::to_string(n) + "/Background.png");
    ASSERT_EQ(picture.width, 960);  // drawn twice its size over the workbench
    ASSERT_EQ(picture.height, 540);
    // The board's part of the workbench (its clues included), halved: nearly all of it darker
    // than a covered tile by far.
    int bright = 0, area = 0;
    for (int y = 40; y < 500; ++y)
      for (int x = 150; x < 700; ++x, ++area) bright += luminance(picture.pixels[static_cast<size_t>(y) * 960 + x]) > 160 ? 1 : 0;
    EXPECT_LT(bright * 100, area * 3) << "the board's part of the scene is too light for its tiles";
    // Detail: small squares of the picture holding more than a gradient's change, a good share
    // of them along the left and the foot of the workbench.
    int detailed = 0, squares = 0;
    for (int y0 = 0; y0 + 16 <= 540; y0 += 16)
      for (int x0 = 0; x0 + 16 <= 960; x0 += 16) {
        if (x0 >= 320 && y0 < 400) continue;
        int lo = 255, hi = 0;
        for (int y = y0; y < y0 + 16; ++y)
          for (int x = x0; x < x0 + 16; ++x) {
            const int l = luminance(picture.pixels[static_cast<size_t>(y) * 960 + x]);
            lo = std::min(lo, l);
            hi = std::max(hi, l);
          }
        ++squares;
        detailed += hi - lo > 30 ? 1 : 0;
      }
    EXPECT_GT(detailed * 100, squares * 5) << "a plain backdrop: " << detailed << " of " << squares << " squares hold detail";
    scenes.push_back(picture);
  }
  ASSERT_EQ(scenes.size(), 4u);
  for (size_t a = 0; a < 4; ++a)
    for (size_t b = a + 1; b < 4; ++b) {
      long differ = 0;
      for (size_t k = 0; k < scenes[a].pixels.size(); ++k) {
        int d = 0;
        for (int shift : {16, 8, 0})
          d += std::abs(static_cast<int>((scenes[a].pixels[k] >> shift) & 0xFF) - static_cast<int>((scenes[b].pixels[k] >> shift) & 0xFF));
        differ += d > 60 ? 1 : 0;
      }
      EXPECT_GT(differ * 4, static_cast<long>(scenes[a].pixels.size())) << "backdrops " << a + 1 << " and " << b + 1 << " look alike";
    }
}

// One broken file in an otherwise empty data folder, and what the lint must say about it.
struct BrokenCase {
  const char* file;
  std::string text;
  const char* expected;
};

class DataLintBroken : public testing::TestWithParam<BrokenCase> {};

TEST_P(DataLintBroken, IsReported) {
  const BrokenCase& c = GetParam();
  testsupport::TempDir dir;
  dir.Write(std::string("DataFolder/") + c.file, c.text);
  // A real picture and a one-entry atlas beside it, for the references that need one.
  const std::string dot = Bytes(kDataFolder / "App/Particles/Dot.png");
  dir.Write("DataFolder/Pics/Dot.png", dot);
  dir.Write("DataFolder/Pics/Dot.txt", "1\nStem\n0\n0\n4\n4\n");
  const std::vector<std::string> problems = datalint::LintDataFolder(dir.Path());
  const std::string all = Joined(problems);
  EXPECT_NE(all.find(c.expected), std::string::npos) << all;
  EXPECT_NE(all.find(c.file), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DataLintBroken,
    testing::Values(
        BrokenCase{"App/Formats.BlockFile", "Format{\n\tTag = , \"r\"\n}\n", "ERROR (Line 2"},
        BrokenCase{"App/Formats.BlockFile", "Format{\n\tTag \"r\"\n}\n", "outside an entry"},
        BrokenCase{"App/Formats.BlockFile", "Format\n{\n\tTag = \"r\"\n}\n", "not on its block name's line"},
        BrokenCase{"App/Formats.BlockFile", "Format{\n\tTag = r\n}\n", "is not quoted"},
        BrokenCase{"App/Formats.BlockFile", "Format{\n\tTag = \"r\"\n", "not closed"},
        BrokenCase{"App/Formats.BlockFile", "Format{\n}", "line break"},
        BrokenCase{"App/App.ini", "[App]\nMaxSoundsCount 8\nSoundOn = TRUE\n", "not one id"},
        BrokenCase{"App/ParticlesList.txt", "Particles/None.png\n", "None.png is missing"},
        BrokenCase{"Local/en/txt/TaggedTexts.txt", "{A} a\n {B} b\n", "Syntax error"},
        BrokenCase{"Screen/Screen.AppScreen", "Object{\n\tType = 2, \"TUIImage\"\n\tUrl = \"Gone.png\"\n}\n",
                   "DataFolder/Screen/Gone.png is missing"},
        BrokenCase{"Screen/Screen.AppScreen",
                   "Object{\n\tObject{\n\t\tUrl = \"[BDIR]Pics/Dot.png|Leaf\"\n\t}\n}\n", "no sub-image LEAF"},
        BrokenCase{"Screen/Screen.AppScreen", "Object{\n\tUrl = \"[BDIR]Pics/Dot.txt\"\n}\n", "does not decode"},
        // A game object is no screen: a bare name is not taken from the object's folder.
        BrokenCase{"Pics/Back.GameObject", "Type = 0, \"TBackground\"\nObject{\n\tUrl = \"Dot.png\"\n}\n",
                   "picture Dot.png is missing"},
        BrokenCase{"Branding/Logos/Splash.BlockFile", "Splash{\n\tUrl = \"Gone.png\"\n}\n", "no \"Time\""},
        BrokenCase{"Screen/Screen.AppScreen", "Object{\n\tState = \"1,2\"\n}\n", "not \"x,y,w,h\""},
        BrokenCase{"Screen/Screen.AppScreen", "Object{\n\tState = 1,2,3,4\n}\n", "not \"x,y,w,h\""},
        BrokenCase{"Screen/Screen.AppScreen",
                   "Object{\n\tType = 4\n\tChangeTime = \"0 0 0 0 0 0 0 0\"\n}\n", "16 \"DontHideWhen\""},
        BrokenCase{"Screen/Screen.AppScreen", "Object{\n\tType = 13\n\tDontHideWhen = \"1\"\n}\n",
                   "8 \"ChangeTime\""},
        BrokenCase{"Screen/Screen.AppScreen", "Data{\n\tFlags = 1 0 0\n}\n", "holds a blank or a backslash"},
        BrokenCase{"Screen/Screen.AppScreen", "Object{\n\tText = a\\b\n}\n", "holds a blank or a backslash"},
        BrokenCase{"Screen/Screen.AppScreen",
                   "Object{\n\tBase = \"A\", 7\n\tObject{\n\t\tBase = \"B\", 7\n\t}\n}\n",
                   "objects \"A\" and \"B\" share the id 7"},
        BrokenCase{"App/Stray.dat", "x", "no reader"},
        BrokenCase{"Diary/LevelPics.dat", std::string("\x1a\0\0\0\x01\0\0\0", 8), "record 1 is 26 x 1"},
        BrokenCase{"Diary/LevelPics.dat", std::string("\x01\0\0\0\x01\0\0\0\x01\0", 10), "ends inside record 1"}));

TEST(DataLint, GoodReferencesPass) {
  testsupport::TempDir dir;
  dir.Write("DataFolder/Pics/Dot.png", Bytes(kDataFolder / "App/Particles/Dot.png"));
  dir.Write("DataFolder/Pics/Dot.txt", "1\nStem\n0\n0\n4\n4\n");
  dir.Write("DataFolder/Screen/Screen.AppScreen",
            "Data{\n\tFlags = \"1 0 0 0 1 0\"\n}\nObject{\n\tUrl = \"[BDIR]Pics/Dot.png| stem\"\n}\n");
  dir.Write("DataFolder/Pics/Back.GameObject", "Object{\n\tUrl = \"[BDIR]Pics/Dot.png\"\n}\n");
  // A button with both tables, its position in one quoted value, texts with blanks quoted.
  dir.Write("DataFolder/Buttons/Buttons.AppScreen",
            "Object{\n\tType = 4, \"TUIButton\"\n\tBase = \"Play\", 1\n\tState = \"1,2,3,4\", \"1,1,0,0,0,0,0,0,0,0,0,0,\"\n"
            "\tChangeTime = \"500 500 500 500 500 500 500 500\"\n"
            "\tDontHideWhen = \"1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0\"\n\tObject{\n\t\tType = 5\n\t\tText = \"Go on, play\"\n"
            "\t\tAlign = 1, 1\n\t}\n}\n");
  const std::vector<std::string> problems = datalint::LintDataFolder(dir.Path());
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

}  // namespace
