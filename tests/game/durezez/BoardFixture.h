#pragma once
// A board on its own: a logic with an eight-colour palette and fixed pixel sizes (no pictures
// needed), a recording host, a scripted mouse and keyboard, a fixed clock and a temporary folder
// for level files.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/Mouse.h"
#include "game/durezez/DurezezCover.h"
#include "game/durezez/DurezezHost.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezNumber.h"
#include "game/durezez/DurezezTile.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "support/TempDir.h"

namespace boardtest {

// Records everything the board asks of the world around it.
class FakeHost : public DurezezHost {
public:
  int isTileAvailable_SHOW(int r, int c) override { return Allowed(r, c); }
  int isTileAvailable_BRAKE(int r, int c) override { return Allowed(r, c); }
  void AddCashCaption(int, int, int) override { ++captions; }
  void AddCash(int cash) override {
    cashAdded += cash;
    DurezezHost::AddCash(cash);
  }
  void SetCounter(int value) override { counter = value; }
  void OnMistakeDone() override { ++mistakesSeen; }
  int isRightMouseAvailable() override { return rightMouse; }
  int HasProfile() override { return hasProfile; }
  int ProfileMode() override { return mode; }
  int ProfileTutorialLevel() override { return tutorialLevel; }
  void AddStatistic(int index, int amount) override { stats[index] += amount; }
  void PlaySound(StringView name) override { sounds.emplace_back(name); }

  int Allowed(int r, int c) const { return !(r == blockedR && c == blockedC); }

  int blockedR = -1, blockedC = -1;
  int captions = 0, cashAdded = 0, counter = -1, mistakesSeen = 0;
  int rightMouse = 0, hasProfile = 0, mode = 0, tutorialLevel = 0;
  int stats[8] = {};
  std::vector<String> sounds;
};

// A ".ml" text: the palette numbers of the layers, rows of cells ("1 0 2"), tile size index and
// position.
inline std::string MlText(const std::string& colors, const std::vector<std::string>& rows, int size = 3,
                          int x = 100, int y = 50, const std::string& extraData = "") {
  std::string s = "Data{\n\tColors = \"" + colors + "\"\n\tSize = " + std::to_string(size) +
                  "\n\tNumberSize = 1\n\tDims = " + std::to_string(rows.size()) + ", " +
                  std::to_string(rows.empty() ? 0 : (rows[0].size() + 1) / 2) +
                  "\n\tScore = 0\n\tMistakes = 0, 5\n\tPosition = " + std::to_string(x) + ", " + std::to_string(y) +
                  "\n\tSecondsForStars = 0\n\tTime = 0, 0\n\tStarsLost = 0\n" + extraData + "}\nRows{\n";
  for (size_t r = 0; r < rows.size(); ++r) s += "\tRow" + std::to_string(r) + " = \"" + rows[r] + "\"\n";
  return s + "}\n";
}

// Every cover on the selected layer's tiles but the actions' shows what its own update says now: each is
// updated again and put back as it showed.
inline void ExpectTileCoversAsTheirUpdatesSay(const Ref<TDurezezLevel>& level) {
  for (auto& row : level->Tile[static_cast<size_t>(level->CurrColor)])
    for (auto& tile : row)
      for (Ref<TDurezezTileCover> cover : tile->Covers) {
        if (cover->isSpecialTileCover()) continue;
        const int shown = cover->isVisible;
        cover->Update();
        EXPECT_EQ(cover->isVisible, shown) << platform::ToUtf8(cover->GetClass()->Name()) << " on " << tile->r
                                           << "," << tile->c;
        cover->isVisible = shown;
      }
}

class BoardFixture : public ::testing::Test {
protected:
  void SetUp() override {
    platform::SetMillisecsSource([this] { return now; });
    platform::SeedRnd(7);
    Mouse::ResetState();
    platform::FlushKeys();
    ClearRecentReports();
    SetDurezezHost(&host);
    logic = New<TDurezezLogic>();
    static const int kPalette[8][3] = {{200, 40, 40}, {40, 160, 60}, {50, 90, 220}, {240, 200, 40},
                                       {20, 20, 30},  {250, 130, 30}, {150, 60, 190}, {120, 200, 230}};
    for (int k = 0; k < 8; ++k) {
      Ref<TRGB> c = New<TRGB>();
      c->SetData(kPalette[k][0], kPalette[k][1], kPalette[k][2], 1, 1, k);
      logic->RGBS.push_back(c);
    }
    logic->TileSize = {10, 15, 20, 30, 40, 50, 60};
    logic->isLoaded = 1;
    // One picture set of each kind with nothing in it: pictures draw as nothing, and no request
    // within the sets is a fault.
    for (auto* sets : {&logic->TileImg, &logic->DotImg, &logic->XImg, &logic->EmptyImg})
      sets->assign(1, std::vector<Ref<TAppImage>>(7));
    logic->NumberImg.assign(2, std::vector<DurezezSettings::ImageSets>(
                                   1, DurezezSettings::ImageSets(6, std::vector<Ref<TAppImage>>(26))));
  }
  void TearDown() override {
    if (level) level->Free();
    level = nullptr;
    logic->SetLevel(nullptr);
    logic->Free();
    logic = nullptr;
    SetCurrentDurezezLogic(nullptr);
    SetCurrentDurezezLevel(nullptr);
    SetDurezezHost(nullptr);
    Mouse::ResetState();
    platform::FlushKeys();
    platform::SetMillisecsSource(nullptr);
  }

  // Loads a level text and gives it to the logic; fails the test on a malformed text.
  Ref<TDurezezLevel> Play(const std::string& text) {
    Ref<TDurezezLevel> l = LoadDurezezLevelFromBlock(ParseBlockText(platform::FromUtf8(text), u"test.ml"), u"test.ml");
    EXPECT_TRUE(l) << text;
    if (!l) return l;
    level = l;
    logic->SetLevel(level);
    return l;
  }

  String Write(const std::string& name, const std::string& text) {
    const std::string p = dir.Write(name, text);
    platform::ForgetFolderCache();
    return platform::FromUtf8(p);
  }

  std::vector<String> Warnings() const {
    std::vector<String> out;
    for (const ReportLine& r : RecentReports())
      if (r.kind == ReportKind::Warning) out.push_back(r.text);
    return out;
  }

  // The pointer at the middle of a tile of the selected layer.
  void PointAt(int r, int c) {
    Ref<TDurezezTile> t = level->TileAt(level->CurrColor, r, c);
    Mouse::x = t->GetX() + t->Width() / 2;
    Mouse::y = t->GetY() + t->Width() / 2;
  }
  void Press(int button) { Mouse::down[button] = 1; }
  void Release(int button) { Mouse::down[button] = 0; }
  void Type(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::string(text).copy(e.text.text, sizeof e.text.text - 1);
    platform::HandleEvent(e);
  }
  // One frame: the board and the clock.
  void Frame() {
    logic->Update();
    now += 17;
  }

  testsupport::TempDir dir;
  FakeHost host;
  Ref<TDurezezLogic> logic;
  Ref<TDurezezLevel> level;
  int64_t now = 1000;
};

}  // namespace boardtest
