/*
 * Loads the board's pictures, palette and tile sizes from one folder, and answers the questions
 * tiles and covers ask about the current board. Setup counts the picture sets first, since the
 * loaders size their tables from those counts; SetupData then measures the loaded tiles, so it has
 * to follow Setup. The facade functions lean on two shared references, the current logic and the
 * current level, and fall back to a neutral value when the one they need is unset. Score,
 * statistics, sounds and profile questions go through a replaceable host object.
 */
#include "game/durezez/DurezezSettings.h"

#include <algorithm>
#include <set>

#include "engine/core/appcore/Loader.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/system/AppError.h"
#include "game/durezez/DurezezHost.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezNumber.h"
#include "game/durezez/DurezezTile.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/sound/GameSounds.h"
#include "platform/Files.h"

// The path and the plain numbers are registered; the picture tables, the palette and TileSize are
// not, and come from Setup and SetupData instead.
QT_REGISTER_CLASS(DurezezSettings, Object) {
  c.Field("Path", &DurezezSettings::Path);
  c.Field("CurrNumberSet", &DurezezSettings::CurrNumberSet);
  c.Field("CurrTileSet", &DurezezSettings::CurrTileSet);
  c.Field("CurrDotSet", &DurezezSettings::CurrDotSet);
  c.Field("CurrXSet", &DurezezSettings::CurrXSet);
  c.Field("CurrEmptySet", &DurezezSettings::CurrEmptySet);
  c.Field("Dist5", &DurezezSettings::Dist5);
  c.Field("LineMoveTimeInterval", &DurezezSettings::LineMoveTimeInterval);
  c.Field("NumberAlphaWhenDone", &DurezezSettings::NumberAlphaWhenDone);
  c.Field("NumberAlphaWhenAllDone", &DurezezSettings::NumberAlphaWhenAllDone);
  c.Field("NumberDistanceMultiplier", &DurezezSettings::NumberDistanceMultiplier);
  c.Field("TileSetsCounter", &DurezezSettings::TileSetsCounter);
  c.Field("DotSetsCounter", &DurezezSettings::DotSetsCounter);
  c.Field("XSetsCounter", &DurezezSettings::XSetsCounter);
  c.Field("NumberSetsCounter", &DurezezSettings::NumberSetsCounter);
  c.Field("EmptySetsCounter", &DurezezSettings::EmptySetsCounter);
  c.Field("isZeroModeSensitive", &DurezezSettings::isZeroModeSensitive);
  c.Field("isLoaded", &DurezezSettings::isLoaded);
}

namespace {

// The two are set independently, so a logic can be current while no level is. Code that reads one
// has to check that one.
Ref<TDurezezLogic> g_logic;
Ref<TDurezezLevel> g_level;

String Dec(int v) { return platform::IntToString(v); }


// A loadLater of exactly 1 also puts the picture on the asset list; with other values it is only
// requested from LoadAppImage. A null picture is passed on to the caller as it is.
Ref<TAppImage> LoadBoardImage(const String& url, int loadLater, int flags = 6) {
  Ref<TAppImage> image = LoadAppImage(url, flags, loadLater, 1.0f, 1.0f);
  if (image && loadLater == 1) AddAsset(image);
  return image;
}

// Turns a requested size of -1 into the level's own size index. Without a level the index is 0,
// the first size, which still passes the range checks of the getters.
int LevelTileSize() { return g_level ? g_level->CurrTileSize : 0; }
int LevelNumberSize() { return g_level ? g_level->CurrNumberSize : 0; }

}  // namespace

// Each counter ends as the highest set index found plus one, not as the number of sets found. With
// Set-0 and Set-2 present and Set-1 absent the counter is 3, so set numbers in the file names stay
// equal to table indices. The reset lets a later Setup with another folder start from nothing.
void DurezezSettings::SetupCounters() {
  TileSetsCounter = DotSetsCounter = XSetsCounter = NumberSetsCounter = EmptySetsCounter = 0;
  for (int s = 0; s < kDurezezMaxSets; ++s) {
    const String base = Path + u"Set-" + Dec(s);
    auto probe = [&](const char16_t* name, int& counter) {
      if (platform::FileType(base + name) == platform::FILETYPE_FILE) counter = s + 1;
    };
    // Only the first picture of a set is looked for; the loaders then ask for all its sizes and
    // values without probing again.
    probe(u"-Tile-0.png", TileSetsCounter);
    probe(u"-Num-0-0.png", NumberSetsCounter);
    probe(u"-Dot-0.png", DotSetsCounter);
    probe(u"-x-0.png", XSetsCounter);
    probe(u"-Empty-0.png", EmptySetsCounter);
  }
}

void DurezezSettings::SetupRGBS() { RGBS = LoadRGBS(Path + u"RGBS.txt"); }

// Replaces the whole table, so no picture of an earlier folder stays in it. The kind carries its
// own dashes: set 1, u"-Tile-" and size 3 give Set-1-Tile-3.png. A counter of 0 leaves the table
// empty, and GetSetImage then answers null for every set.
void DurezezSettings::SetupSet(ImageSets& sets, int counter, StringView kind, int loadLater) {
  sets.assign(static_cast<size_t>(counter), std::vector<Ref<TAppImage>>(kDurezezTileSizes));
  for (int s = 0; s < counter; ++s)
    for (int k = 0; k < kDurezezTileSizes; ++k)
      sets[s][k] = LoadBoardImage(Path + u"Set-" + Dec(s) + String(kind) + Dec(k) + u".png", loadLater);
}

void DurezezSettings::SetupTiles(int loadLater) { SetupSet(TileImg, TileSetsCounter, u"-Tile-", loadLater); }
void DurezezSettings::SetupEmpty(int loadLater) { SetupSet(EmptyImg, EmptySetsCounter, u"-Empty-", loadLater); }
void DurezezSettings::SetupX(int loadLater) { SetupSet(XImg, XSetsCounter, u"-X-", loadLater); }
void DurezezSettings::SetupDot(int loadLater) { SetupSet(DotImg, DotSetsCounter, u"-Dot-", loadLater); }

// The first index chooses between the plain and the dark pictures; dark 1, set 0, size 2, value 15
// is Dark_Set-0-Num-2-15.png. Both shades use NumberSetsCounter, which was counted from the plain
// files alone, so each plain set needs a dark one beside it. One set in both shades is 2 * 6 * 26
// = 312 pictures.
void DurezezSettings::SetupNumbers(int loadLater) {
  NumberImg.assign(2, {});
  for (int d = 0; d < 2; ++d) {
    NumberImg[d].assign(static_cast<size_t>(NumberSetsCounter), {});
    for (int s = 0; s < NumberSetsCounter; ++s) {
      NumberImg[d][s].assign(kDurezezNumberSizes, std::vector<Ref<TAppImage>>(kDurezezNumberValues));
      for (int z = 0; z < kDurezezNumberSizes; ++z)
        for (int v = 0; v < kDurezezNumberValues; ++v) {
          const String url = Path + (d == 0 ? u"Set-" : u"Dark_Set-") + Dec(s) + u"-Num-" + Dec(z) + u"-" + Dec(v) + u".png";
          Ref<TAppImage> image = LoadBoardImage(url, loadLater);
          MidHandleAppImage(image);
          NumberImg[d][s][z][v] = image;
        }
    }
  }
}

void DurezezSettings::PackPictures() {
  // A board's tiles, marks and clues are drawn one by one, each kind beside the others: on one
  // texture they go to the renderer in a few batches instead of one per picture or two.
  std::vector<Ref<TAppImage>*> slots;
  // The slots are addresses inside the tables, so no table may be resized until the packed
  // pictures have been written back.
  for (ImageSets* sets : {&TileImg, &XImg, &DotImg, &EmptyImg})
    for (auto& set : *sets)
      for (Ref<TAppImage>& image : set) slots.push_back(&image);
  for (auto& shade : NumberImg)
    for (auto& set : shade)
      for (auto& size : set)
        for (Ref<TAppImage>& image : size) slots.push_back(&image);
  std::vector<Ref<TAppImage>> all;
  for (Ref<TAppImage>* slot : slots) all.push_back(*slot);
  const std::vector<Ref<TAppImage>> packed = PackAppImages(all);
  // Pictures are matched by position alone: packed[i] replaces the picture that was all[i]. Both
  // lists therefore have to keep the same length and order.
  for (size_t i = 0; i < slots.size(); ++i) *slots[i] = packed[i];
}

// The folder needs its trailing slash, because names are simply appended. Counting comes before
// every loader, and packing comes last because it gathers whatever the tables hold by then.
void DurezezSettings::Setup(StringView folder, int loadLater) {
  Path = String(folder) + u"DurezezData/";
  SetupCounters();
  SetupRGBS();
  SetupTiles(loadLater);
  SetupX(loadLater);
  SetupDot(loadLater);
  SetupEmpty(loadLater);
  SetupNumbers(loadLater);
  if (isPacking) PackPictures();
}

// Measures once; later calls return at the guard until isLoaded is cleared. Widths come from tile
// set 0 whatever CurrTileSet says, so the sets are expected to share their sizes. With no tile set
// every size stays 0.
void DurezezSettings::SetupData() {
  if (isLoaded) return;
  isLoaded = 1;
  TileSize.assign(kDurezezTileSizes, 0);
  for (int k = 0; k < kDurezezTileSizes; ++k)
    if (!TileImg.empty()) TileSize[k] = AppImageWidth(TileImg[0][k]);
}

// A tile without a colour has a negative index, so null is an ordinary answer here and gives no
// warning. TDurezezTile::SetMyColor draws in white when it gets it.
Ref<TRGB> DurezezSettings::Get_RGB(int index) {
  if (index < 0 || index >= static_cast<int>(RGBS.size())) return nullptr;
  return RGBS[index];
}

// One warning per kind of picture, naming the first request past its set, not one every frame.
void DurezezSettings::WarnPastSet(const char* kind, const String& what) {
  // insert reports true only the first time a kind is added, and the set is not emptied here, so
  // the silence lasts as long as this settings object.
  if (warnedKinds_.insert(kind).second) AppWarning(u"Board picture past its set: " + what);
}

// The -1 is resolved before the range check, so other negative sizes are still refused. Size is
// checked against the constant because SetupSet gives every row exactly that many entries.
Ref<TAppImage> DurezezSettings::GetSetImage(const ImageSets& sets, int set, int size, const char* kind) {
  if (size == -1) size = LevelTileSize();
  if (set < 0 || set >= static_cast<int>(sets.size()) || size < 0 || size >= kDurezezTileSizes) {
    WarnPastSet(kind, platform::FromUtf8(kind) + u" set " + Dec(set) + u" size " + Dec(size));
    return nullptr;
  }
  return sets[set][size];
}

// Any non-zero dark picks the dark shade.
Ref<TAppImage> DurezezSettings::Get_NumberImage(int dark, int value, int size) {
  if (size == -1) size = LevelNumberSize();
  const int d = dark ? 1 : 0;
  const int s = CurrNumberSet;
  // The order of these tests matters: NumberImg is empty until SetupNumbers has run, so d has to
  // be checked before NumberImg[d] is read.
  if (d >= static_cast<int>(NumberImg.size()) || s < 0 || s >= static_cast<int>(NumberImg[d].size()) || size < 0 ||
      size >= kDurezezNumberSizes || value < 0 || value >= kDurezezNumberValues) {
    WarnPastSet("number", u"number dark " + Dec(d) + u" set " + Dec(s) + u" size " + Dec(size) + u" value " + Dec(value));
    return nullptr;
  }
  return NumberImg[d][s][size][value];
}

Ref<TAppImage> DurezezSettings::Get_TileImage(int size) { return GetSetImage(TileImg, CurrTileSet, size, "tile"); }
Ref<TAppImage> DurezezSettings::Get_DotImage(int size) { return GetSetImage(DotImg, CurrDotSet, size, "dot"); }
Ref<TAppImage> DurezezSettings::Get_XImage(int size) { return GetSetImage(XImg, CurrXSet, size, "cross"); }
Ref<TAppImage> DurezezSettings::Get_EmptyImage(int size) { return GetSetImage(EmptyImg, CurrEmptySet, size, "empty"); }

// Unlike the picture getters this gives 0 without a warning. Before SetupData the list is empty,
// so every size reads as 0.
float DurezezSettings::Get_TileSize(int size) {
  if (size == -1) size = LevelTileSize();
  if (size < 0 || size >= static_cast<int>(TileSize.size())) return 0.0f;
  return static_cast<float>(TileSize[size]);
}

int DurezezSettings::Get_5Distance() { return Dist5; }

// Entries are numbered from 1 in the file and from 0 in memory: with a count of 3, RGB1 to RGB3
// land at indices 0 to 2, and each colour is told its memory index. A null root or a block that
// isn't there gives an empty palette.
std::vector<Ref<TRGB>> ReadRGBS(const Ref<TBlockFile>& root) {
  std::vector<Ref<TRGB>> out;
  Ref<TBlockFile> block = root ? root->isBlock(u"RGBS") : nullptr;
  if (!block) return out;
  const int count = BlockGetInt(block, u"i", 0);
  // Every colour is a small object; a damaged count must not ask for millions.
  if (count <= 0 || count > 4096) return out;
  out.resize(static_cast<size_t>(count));
  for (int k = 1; k <= count; ++k) {
    Ref<TRGB> rgb = New<TRGB>();
    const String name = u"RGB" + Dec(k);
    rgb->SetData(BlockGetInt(block, name, 0), BlockGetInt(block, name, 1), BlockGetInt(block, name, 2), 1.0f, 1.0f, k - 1);
    out[k - 1] = rgb;
  }
  return out;
}

std::vector<Ref<TRGB>> LoadRGBS(StringView path) { return ReadRGBS(LoadBlockFile(path)); }

// ---- Host

namespace {
// Built on first use, so a host is there even for calls made before SetDurezezHost.
DurezezHost& DefaultHost() {
  static DurezezHost host;
  return host;
}
// Not owned: whoever sets a host keeps it alive until another host or null takes its place.
DurezezHost* g_host = nullptr;
}  // namespace

// The default host books cash as score on the current level; without a level the amount is
// dropped.
void DurezezHost::AddCash(int cash) {
  if (g_level) g_level->Score += cash;
}

int DurezezHost::HasProfile() { return CurrentProfile ? 1 : 0; }
int DurezezHost::ProfileMode() { return CurrentProfile ? CurrentProfile->Mode : 0; }
int DurezezHost::ProfileTutorialLevel() { return CurrentProfile ? CurrentProfile->TutorialLevel : 0; }

// An index outside the profile's statistics is ignored, as is every call made while no profile is
// current.
void DurezezHost::AddStatistic(int index, int amount) {
  if (CurrentProfile && index >= 0 && index < kStatsCount) CurrentProfile->Stats[static_cast<size_t>(index)] += amount;
}

// Names other than these two play nothing and raise no error.
void DurezezHost::PlaySound(StringView name) {
  if (name == u"Tile_Ok")
    GameSounds::Tile_Ok();
  else if (name == u"Tile_Wrong")
    GameSounds::Tile_Wrong();
}

void SetDurezezHost(DurezezHost* host) { g_host = host; }
// Setting a null host brings the default one back, so callers can use the reference without a
// check.
DurezezHost& GetDurezezHost() { return g_host ? *g_host : DefaultHost(); }

// ---- Facade

void SetCurrentDurezezLogic(const Ref<TDurezezLogic>& logic) { g_logic = logic; }
void SetCurrentDurezezLevel(const Ref<TDurezezLevel>& level) { g_level = level; }
const Ref<TDurezezLevel>& GetCurrentDurezezLevel() { return g_level; }
const Ref<TDurezezLogic>& GetCurrentDurezezLogic() { return g_logic; }

Ref<TRGB> GetPaletteRGB(int index) { return g_logic ? g_logic->Get_RGB(index) : nullptr; }
Ref<TAppImage> GetNumberImage(int dark, int value, int size) {
  return g_logic ? g_logic->Get_NumberImage(dark, value, size) : nullptr;
}
Ref<TAppImage> GetTileImage(int size) { return g_logic ? g_logic->Get_TileImage(size) : nullptr; }
Ref<TAppImage> GetDotImage(int size) { return g_logic ? g_logic->Get_DotImage(size) : nullptr; }
Ref<TAppImage> GetXImage(int size) { return g_logic ? g_logic->Get_XImage(size) : nullptr; }
Ref<TAppImage> GetEmptyImage(int size) { return g_logic ? g_logic->Get_EmptyImage(size) : nullptr; }
int GetCurrentTileSize(int size) { return g_logic ? static_cast<int>(g_logic->Get_TileSize(size)) : 0; }
// The fallbacks here and below (2, 0.5, 0.1, 1.3) repeat the member defaults in the header. A
// changed default has to be changed in both places.
int GetGroupGap() { return g_logic ? g_logic->Get_5Distance() : 2; }
int GetLineMoveTimeInterval() { return g_logic ? g_logic->LineMoveTimeInterval : 0; }
float GetNumberAlphaWhenDone() { return g_logic ? g_logic->NumberAlphaWhenDone : 0.5f; }
float GetNumberAlphaWhenAllDone() { return g_logic ? g_logic->NumberAlphaWhenAllDone : 0.1f; }
float GetNumberDistanceMultiplier() { return g_logic ? g_logic->NumberDistanceMultiplier : 1.3f; }
int IsZeroModeSensitive() { return g_logic ? g_logic->isZeroModeSensitive : 0; }
Ref<TDurezezTile> GetTile(int layer, int row, int col) { return g_level ? g_level->TileAt(layer, row, col) : nullptr; }
int GetLevelRows() { return g_level ? g_level->Rows : 0; }
int GetLevelCols() { return g_level ? g_level->Cols : 0; }
Ref<TDurezezTile> GetHoveredTile() { return g_logic ? g_logic->Over : nullptr; }
int GetCurrentHoldType() { return g_logic ? g_logic->GetHoldType() : 0; }
// The neutral answer is 1 here, not 0 as in the neighbouring functions.
int GetTileHoldNumber(const Ref<TDurezezTile>& tile) { return g_logic ? g_logic->GetTileHoldedNumber(tile) : 1; }
int IsTileHolded(const Ref<TDurezezTile>& tile) { return g_logic ? g_logic->isTileHolded(tile) : 0; }
int IsAnythingHeld() { return g_logic && !g_logic->HoldedList.IsEmpty() ? 1 : 0; }
void UncoverCellInAllLayers(int row, int col) {
  if (g_logic) g_logic->UncoverTilesAtPosition(row, col);
}
int IsCellRevealedElsewhere(int row, int col) { return g_logic ? g_logic->isTileColoredUncovered(row, col) : 0; }
// Without a logic this is -1, which a plain truth test would take for yes.
int IsCellColored(int row, int col) { return g_logic ? g_logic->isTileColored(row, col) : -1; }
void ClearLevelRow(int row, int layer) {
  // A negative layer stands for the level's current colour. The argument order turns round on the
  // way: row then layer here, layer then row in the level.
  if (g_level) g_level->ClearRow(layer < 0 ? g_level->CurrColor : layer, row);
}
void ClearLevelColumn(int col, int layer) {
  if (g_level) g_level->ClearColumn(layer < 0 ? g_level->CurrColor : layer, col);
}
int IsLayerRowUncovered(int row, int layer) {
  return g_level ? g_level->isRowUncovered(layer < 0 ? g_level->CurrColor : layer, row) : 0;
}
int IsLayerColumnUncovered(int col, int layer) {
  return g_level ? g_level->isColUncovered(layer < 0 ? g_level->CurrColor : layer, col) : 0;
}
int IsLevelColorDone(int layer) { return g_level ? g_level->isColorDone(layer) : 0; }
// Gives the same answer as IsLayerRowUncovered(row, -1): only the current colour's layer counts,
// not the whole row.
int IsRowResolved(int row) { return g_level ? g_level->isRowUncovered(g_level->CurrColor, row) : 0; }
int IsColumnResolved(int col) { return g_level ? g_level->isColUncovered(g_level->CurrColor, col) : 0; }

// A profile overrides the logic's own isHard. A profile in mode 1 is hard, but with tutorial level
// 3 it counts as easy, because tutorials are played by the easy rules.
int IsHardMode() {
  DurezezHost& host = GetDurezezHost();
  if (host.HasProfile()) return host.ProfileMode() != 0 && host.ProfileTutorialLevel() == 0 ? 1 : 0;
  return g_logic && g_logic->isHard ? 1 : 0;
}

// The exact opposite of IsHardMode in each case, so a change to one needs the mirrored change in
// the other. With neither profile nor logic the game is easy.
int IsEasyMode() {
  DurezezHost& host = GetDurezezHost();
  if (host.HasProfile()) return host.ProfileMode() == 0 || host.ProfileTutorialLevel() != 0 ? 1 : 0;
  return g_logic && g_logic->isHard ? 0 : 1;
}

// All three channels have to be below 60: (59, 59, 59) is dark, (0, 0, 60) is not. A null colour
// is not dark.
int IsDarkColor(const Ref<TRGB>& rgb) { return rgb && rgb->r < 60 && rgb->g < 60 && rgb->b < 60 ? 1 : 0; }
