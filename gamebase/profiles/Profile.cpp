#include "gamebase/profiles/Profile.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/utils/TextUtils.h"
#include "engine/presentation/media/AppImage.h"
#include "gamebase/profiles/ProfilesFile.h"
#include "gamebase/screens/PopUp.h"
#include "platform/Files.h"

QT_REGISTER_CLASS(TProfileLevel, Object) {
  c.Field("Level", &TProfileLevel::Level);
  c.Field("Stage", &TProfileLevel::Stage);
  c.Field("Stars", &TProfileLevel::Stars);
  c.Field("Cash", &TProfileLevel::Cash);
  c.Field("Mistakes", &TProfileLevel::Mistakes);
  c.Field("Played", &TProfileLevel::Played);
  c.Field("unlocked", &TProfileLevel::unlocked);
}

QT_REGISTER_CLASS(TProfile, Object) {
  c.Field("Name", &TProfile::Name);
  c.Field("Screen", &TProfile::Screen);
  c.Field("Gold", &TProfile::Gold);
  c.Field("Mode", &TProfile::Mode);
  c.Field("MapX", &TProfile::MapX);
  c.Field("MapY", &TProfile::MapY);
  c.Field("Level", &TProfile::Level);
  c.Field("Stage", &TProfile::Stage);
  c.Field("Levels", &TProfile::Levels, "TList");
  c.Field("CurrLevel", &TProfile::CurrLevel, "TDurezezLevel");
  c.Field("CurrChar", &TProfile::CurrChar);
  c.Field("Awards", &TProfile::Awards, "TList");
  c.Field("AwaitingAwards", &TProfile::AwaitingAwards, "TList");
  c.Field("TutorialLevel", &TProfile::TutorialLevel);
  c.Field("TutorialState", &TProfile::TutorialState);
  c.Field("Stars", &TProfile::Stars);
  c.Field("isMapShowEffectShowed", &TProfile::isMapShowEffectShowed);
  c.Field("MiniGamesUnlocked", &TProfile::MiniGamesUnlocked, "Int[]");
  c.Field("MiniGamesUnlockAnimShowed", &TProfile::MiniGamesUnlockAnimShowed, "Int[]");
  c.Field("MiniGamesQuestion", &TProfile::MiniGamesQuestion, "Int[]");
  c.Field("MiniGamesTutorialQuestion", &TProfile::MiniGamesTutorialQuestion, "Int[]");
  c.Field("Stats", &TProfile::Stats, "Int[]");
}

using platform::S;

namespace {

std::vector<String> SplitAtSpaces(StringView text) {
  std::vector<String> pieces;
  String piece;
  for (char16_t ch : text) {
    if (ch == u' ') {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece += ch;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

template <size_t N>
String JoinNumbers(const std::array<int, N>& values) {
  return JoinInts(std::vector<int>(values.begin(), values.end()), u" ");
}

// A list shorter than the array fills only its front; pieces past the end are ignored.
template <size_t N>
void ReadNumbers(StringView text, std::array<int, N>& values) {
  const std::vector<String> pieces = SplitAtSpaces(text);
  for (size_t i = 0; i < N && i < pieces.size(); ++i) values[i] = platform::ToInt(pieces[i]);
}

// The entry of that name when it holds a value, else Null.
Ref<TBlockFile> Entry(const Ref<TBlockFile>& block, StringView name) {
  Ref<TBlockFile> entry = block ? block->isBlock(name) : nullptr;
  return entry && entry->GetSize() > 0 ? entry : nullptr;
}

int EntryInt(const Ref<TBlockFile>& block, StringView name) {
  Ref<TBlockFile> entry = Entry(block, name);
  return entry ? entry->GetInt(0) : 0;
}

// A number of the file kept within what the game has; a value past the range (a hand-edited
// gold of eleven digits) reads as the nearest end rather than wrapping.
int EntryClamped(const Ref<TBlockFile>& block, StringView name, int lowest, int highest) {
  Ref<TBlockFile> entry = Entry(block, name);
  const double value = entry ? platform::ToDouble(entry->GetString(0)) : 0.0;
  if (!(value >= lowest)) return lowest;
  if (value >= highest) return highest;
  return static_cast<int>(value);
}

String EntryString(const Ref<TBlockFile>& block, StringView name) {
  Ref<TBlockFile> entry = Entry(block, name);
  return entry ? entry->GetString(0) : String();
}

// A profile file the saver wrote whole ends with its "Log" block's brace and holds both blocks.
bool LooksWhole(StringView text, const Ref<TBlockFile>& root) {
  const String trimmed = platform::Trim(text);
  if (trimmed.empty() || trimmed.back() != u'}') return false;
  Ref<TBlockFile> data = root->isBlock(u"Data");
  Ref<TBlockFile> log = root->isBlock(u"Log");
  return data && data->MyType == 0 && log && log->MyType == 0;
}

void ChangeToNamedScreen(StringView name, std::function<void()> func = nullptr) {
  if (Ref<TAppScreen> screen = FindScreenByName(name)) ChangeScreen(screen, std::move(func));
}

}  // namespace

ProfileSeams& GetProfileSeams() {
  static ProfileSeams seams;
  return seams;
}

String NameId(StringView name) {
  String out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i > 0) out += u'-';
    out += platform::IntToString(static_cast<int>(name[i]));
  }
  return out;
}

bool NameFromId(StringView id, String& name) {
  name.clear();
  if (id.empty()) return false;
  size_t start = 0;
  while (start <= id.size()) {
    size_t end = id.find(u'-', start);
    if (end == StringView::npos) end = id.size();
    const StringView piece = id.substr(start, end - start);
    // Written as NameId writes them: decimal without sign or leading zeros, each a 16-bit code.
    if (piece.empty() || piece.size() > 5 || (piece.size() > 1 && piece[0] == u'0')) return false;
    int code = 0;
    for (char16_t ch : piece) {
      if (ch < u'0' || ch > u'9') return false;
      code = code * 10 + (ch - u'0');
    }
    if (code == 0 || code > 0xFFFF) return false;
    name += static_cast<char16_t>(code);
    start = end + 1;
  }
  return true;
}

String FileMark(StringView url) {
  std::string bytes;
  if (platform::FileType(url) != platform::FILETYPE_FILE || !platform::ReadFileBytes(url, bytes)) return String();
  // FNV-1a: no secret to keep, only one file's bytes to tell from another's.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
  static const char16_t kHex[] = u"0123456789abcdef";
  String mark = platform::IntToString(static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX))) + u"-";
  for (int shift = 60; shift >= 0; shift -= 4) mark += kHex[(hash >> shift) & 0xF];
  return mark;
}

String CutToWholeEntries(StringView text) {
  if (text.empty() || text.back() == u'\n') return String(text);
  const size_t end = text.rfind(u'\n');
  const StringView last = end == StringView::npos ? text : text.substr(end + 1);
  const String trimmed = platform::Trim(last);
  const auto quotes = std::count(trimmed.begin(), trimmed.end(), u'"');
  if (!trimmed.empty() && trimmed.back() == u'"' && quotes >= 2 && quotes % 2 == 0) return String(text);
  return end == StringView::npos ? String() : String(text.substr(0, end + 1));
}

// ---- TProfileLevel

String TProfileLevel::ToString() const {
  return JoinInts({Stage, Level, Stars, Cash, Mistakes, Played, unlocked}, u" ");
}

void TProfileLevel::FromString(StringView text) {
  int* fields[] = {&Stage, &Level, &Stars, &Cash, &Mistakes, &Played, &unlocked};
  const std::vector<String> pieces = SplitAtSpaces(text);
  for (size_t i = 0; i < 7 && i < pieces.size(); ++i) *fields[i] = platform::ToInt(pieces[i]);
}

// ---- TProfile

TProfile::TProfile() = default;
TProfile::~TProfile() = default;

void TProfile::Free() {
  Levels.clear();
  Screen = nullptr;
  // A deleted player's level in progress goes with it.
  FreeCurrLevel();
}

void TProfile::CountStats() {
  Stars = 0;
  for (const auto& record : Levels) Stars += record->Stars;
  Stats[7] = Stars;
}

int TProfile::isContinueAvailable() const { return Screen ? 1 : 0; }

int TProfile::isSceneAvailable(int scene) const { return scene == 1 || FindLevel(1, scene) ? 1 : 0; }

int TProfile::isLevelPlayed(int level, int stage) const {
  const TProfileLevel* record = FindLevel(level, stage);
  return record ? record->Played : 0;
}

int TProfile::isLevelUnlocked(int level, int stage) const {
  const TProfileLevel* record = FindLevel(level, stage);
  return record ? record->unlocked : 0;
}

int TProfile::CanAffordToPay(int price) const { return Gold >= price ? 1 : 0; }

namespace {
int AddWithin(int a, int b, int highest) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  return static_cast<int>(std::clamp<int64_t>(sum, -static_cast<int64_t>(highest), highest));
}
}  // namespace

void TProfile::AddGold(int amount) {
  Gold = AddWithin(Gold, amount, kMaxGold);
  Stats[6] = AddWithin(Stats[6], amount, std::numeric_limits<int>::max());
}

void TProfile::PayGold(int amount) { Gold = AddWithin(Gold, -amount, kMaxGold); }

void TProfile::CHEAT_UnlockAllScenes() {
  for (int stage = 1; stage <= 20; ++stage)
    for (int level = 1; level <= 5; ++level) GetLevelData(level, stage, 1)->Played = 2;
}

void TProfile::GoNextTutorialFunc() {
  if (!CurrentProfile) return;
  CurrentProfile->TutorialLevel += 1;
  CurrentProfile->FLOW_RestartLevel();
}

void TProfile::GoPrevTutorialFunc() {
  if (!CurrentProfile) return;
  CurrentProfile->TutorialLevel -= 1;
  CurrentProfile->FLOW_RestartLevel();
}

void TProfile::GoSkipTutorialFunc() {
  if (!CurrentProfile) return;
  CurrentProfile->TutorialLevel = 0;
  // The tutorial board must not stay current: continued later, it would be played, saved and
  // paid as the regular level.
  CurrentProfile->LoadCurrLevel();
  ChangeToNamedScreen(u"Map");
}

void TProfile::FLOW_ContinueGame() {
  if (Screen && Screen == FindScreenByName(u"MainGame") && !CurrLevel) LoadCurrLevel();
  if (CurrLevel && GetProfileSeams().SetLevel) GetProfileSeams().SetLevel(CurrLevel);
  // The diary's way out is not kept with it: a first win's way leads on, any other back to the map.
  if (Screen && Screen == FindScreenByName(u"Diary") && GetProfileSeams().SetDiaryWayOut)
    GetProfileSeams().SetDiaryWayOut(DiaryLeadsOn != 0);
  if (Screen) ChangeScreen(Screen);
}

void TProfile::FLOW_PlayLevelFromMap(int stage, int level) {
  Stage = stage;
  Level = level;
  FLOW_PlayFromMap();
}

void TProfile::FLOW_PlayFromMap() { StartCurrLevel(); }

void TProfile::FLOW_PlayLevelFromDiary(int stage, int level) {
  Stage = stage;
  Level = level;
  StartCurrLevel();
}

void TProfile::FLOW_PlayFromDiary() { StartCurrLevel(); }

void TProfile::StartCurrLevel() {
  PlaceAfterSummary.reset();
  DiaryLeadsOn = 0;
  LoadCurrLevelAndSetIt();
  ChangeToNamedScreen(u"MainGame");
}

void TProfile::LoadCurrLevelAndSetIt() {
  LoadCurrLevel();
  if (GetProfileSeams().SetLevel) GetProfileSeams().SetLevel(CurrLevel);
}

void TProfile::FLOW_StartNewGame() {
  Levels.clear();
  RevealStage = RevealLevel = 0;
  Level = 1;
  Stage = 1;
  TutorialLevel = 1;
  TutorialState = 1;
  Gold = 0;
  isMapShowEffectShowed = 0;
  MapX = 0;
  MapY = 0;
  StartCurrLevel();
  FLOW_UnlockLevel(1, 1);
  MiniGamesUnlocked.fill(0);
  MiniGamesUnlockAnimShowed.fill(0);
  Stats.fill(0);
  Awards.clear();
  AwaitingAwards.clear();
}

void TProfile::FLOW_UnlockLevel(int stage, int level) { GetLevelData(level, stage, 1)->unlocked = 1; }

Ref<TProfileLevel> TProfile::FLOW_UpdateLevelData() {
  if (TutorialLevel != 0) return nullptr;
  Ref<TProfileLevel> record = GetLevelData(Level, Stage, 1);
  record->Played += 1;
  const ProfileSeams& seams = GetProfileSeams();
  if (CurrLevel) {
    const int stars = 3 - (seams.LevelStarsLost ? seams.LevelStarsLost(CurrLevel) : 0);
    if (stars > record->Stars) record->Stars = stars;
    const int score = seams.LevelScore ? seams.LevelScore(CurrLevel) : 0;
    if (score > record->Cash) record->Cash = score;
  }
  if (Level == 5)
    FLOW_UnlockLevel(Stage + 1, 1);
  else
    FLOW_UnlockLevel(Stage, Level + 1);
  return record;
}

void TProfile::FLOW_LevelWonRecorded() {
  if (!isFileUnreadable && !isLevelFileUnreadable) {
    const String url = GetProfileLevelUrl();
    const ProfileSeams& seams = GetProfileSeams();
    try {
      if (CurrLevel && seams.SaveLevel) seams.SaveLevel(CurrLevel, url);
    } catch (const std::exception&) {
      // The file holds the board of an earlier save then, which the mark below names as won.
    }
    // Whatever the file holds now is of the won level; Save deletes it after the profile.
    WonLevelFile = FileMark(url);
  }
  FreeCurrLevel();
  // Play's way on, as FLOW_PlayFromSummary and FLOW_NextLevel take it, without leaving the summary.
  Place next{Stage, Level, TutorialLevel, 0, String()};
  const TProfileLevel* record = FindLevel(Level, Stage);
  if (TutorialLevel != 0) {
    next.TutorialLevel = TutorialLevel >= kTutorialLevels ? 0 : TutorialLevel + 1;
    next.Screen = next.TutorialLevel == 0 ? u"Map" : u"MainGame";
  } else if (record && record->Played > 1) {
    next.Level += 1;
    if (next.Level == 6) {
      next.Stage += 1;
      next.Level = 1;
    }
    if (next.Stage > 20) {
      next.Stage = 20;
      next.Level = 5;
    }
    next.Screen = u"Map";
  } else {
    next.Screen = u"Diary";
    next.DiaryLeadsOn = 1;
    RevealStage = Stage;
    RevealLevel = Level;
  }
  PlaceAfterSummary = next;
}

void TProfile::FLOW_RevealPlayed(int stage, int level) {
  if (RevealStage != stage || RevealLevel != level) return;
  RevealStage = RevealLevel = 0;
}

void TProfile::FLOW_RestartLevel() {
  PlaceAfterSummary.reset();
  ChangeToNamedScreen(u"MainGame", RestartLevelFunc);
}

void TProfile::RestartLevelFunc() {
  if (CurrentProfile) CurrentProfile->LoadCurrLevelAndSetIt();
}

void TProfile::FLOW_NextLevel(int change) {
  if (TutorialLevel != 0) {
    if (TutorialLevel == 4) {
      TutorialLevel = 0;
      LoadCurrLevelAndSetIt();
      if (change) ChangeToNamedScreen(u"Map");
    } else {
      TutorialLevel += 1;
      TutorialState = 1;
      LoadCurrLevelAndSetIt();
      if (change) ChangeToNamedScreen(u"MainGame");
    }
    return;
  }
  DiaryLeadsOn = 0;
  Level += 1;
  if (Level == 6) {
    Stage += 1;
    Level = 1;
  }
  if (Stage > 20) {
    Stage = 20;
    Level = 5;
  }
  FLOW_UnlockLevel(Stage, Level);
  if (change) ChangeToNamedScreen(u"Map");
}

int TProfile::FLOW_PlayFromSummary(int change) {
  PlaceAfterSummary.reset();
  Ref<TProfileLevel> record = GetLevelData(Level, Stage, 0);
  if (TutorialLevel != 0) {
    FLOW_NextLevel(1);
    return 0;
  }
  if (record && record->Played > 1) {
    FLOW_NextLevel(change);
    return 0;
  }
  if (GetProfileSeams().SetDiaryLevel) GetProfileSeams().SetDiaryLevel(Stage, Level);
  DiaryLeadsOn = 1;
  if (change) ChangeToNamedScreen(u"Diary");
  return 1;
}

Ref<TAppImage> TProfile::GetCharImage() const {
  return GetProfileSeams().CharImage ? GetProfileSeams().CharImage(CurrChar) : nullptr;
}

const TProfileLevel* TProfile::FindLevel(int level, int stage) const {
  for (const auto& record : Levels)
    if (record->Level == level && record->Stage == stage) return record.Get();
  return nullptr;
}

Ref<TProfileLevel> TProfile::GetLevelData(int level, int stage, int create) {
  for (const auto& record : Levels)
    if (record->Level == level && record->Stage == stage) return record;
  if (!create) return nullptr;
  Ref<TProfileLevel> record = New<TProfileLevel>();
  record->Level = level;
  record->Stage = stage;
  Levels.push_back(record);
  return record;
}

int TProfile::GetProfileStars(int level, int stage) const {
  const TProfileLevel* record = FindLevel(level, stage);
  return record ? record->Stars : -1;
}

String TProfile::GetProfileUrl() const { return UserFolder + GetNameId() + u".Profile"; }

String TProfile::GetProfileLevelUrl() const { return UserFolder + GetNameId() + u".Level"; }

String TProfile::GetNameId() const { return NameId(Name); }

int TProfile::GetMaxStage() const {
  int best = 0;
  for (const auto& record : Levels) best = std::max(best, record->Stage);
  return best;
}

int TProfile::GetMaxLevel(int stage) const {
  int best = 0;
  for (const auto& record : Levels)
    if (record->Stage == stage && record->unlocked != 0) best = std::max(best, record->Level);
  return best;
}

void TProfile::FreeCurrLevel() {
  if (CurrLevel && GetProfileSeams().FreeLevel) GetProfileSeams().FreeLevel(CurrLevel);
  CurrLevel = nullptr;
}

String TProfile::CurrLevelPath() const {
  if (TutorialLevel != 0)
    return BaseDir + u"MainGame/Levels/Tutorial-Level-" + platform::IntToString(TutorialLevel) + u".ml";
  return BaseDir + u"MainGame/Levels/Level-" + platform::IntToString(Stage) + u"-" + platform::IntToString(Level) +
         u".ml";
}

void TProfile::LoadCurrLevel() {
  FreeCurrLevel();
  if (TutorialLevel != 0) TutorialState = 1;
  const String path = CurrLevelPath();
  if (GetProfileSeams().LoadLevel) CurrLevel = GetProfileSeams().LoadLevel(path);
}

void TProfile::SaveData(const Ref<TBlockFile>& block) const {
  const Place here{Stage, Level, TutorialLevel, DiaryLeadsOn, Screen ? Screen->Name : String()};
  const Place& place = PlaceAfterSummary ? *PlaceAfterSummary : here;
  BlockSetString(block, u"Name", Name);
  BlockSetInt(block, u"Mode", Mode);
  BlockSetInt(block, u"Gold", Gold);
  BlockSetInt(block, u"Level", place.Level);
  BlockSetInt(block, u"Stage", place.Stage);
  BlockSetInt(block, u"Char", CurrChar);
  BlockSetInt(block, u"TutorialLevel", place.TutorialLevel);
  BlockSetInt(block, u"isMapShowEffectShowed", isMapShowEffectShowed);
  BlockSetInt(block, u"MapX", MapX);
  BlockSetInt(block, u"MapY", MapY);
  BlockSetString(block, u"MiniGames", JoinNumbers(MiniGamesUnlocked));
  BlockSetString(block, u"MiniGamesEffectShowed", JoinNumbers(MiniGamesUnlockAnimShowed));
  BlockSetString(block, u"MiniGamesQuestion", JoinNumbers(MiniGamesQuestion));
  BlockSetString(block, u"MiniGamesTutorialQuestion", JoinNumbers(MiniGamesTutorialQuestion));
  BlockSetString(block, u"Stats", JoinNumbers(Stats));
  BlockSetInt(block, u"TutorialState", TutorialState);
  if (!place.Screen.empty()) BlockSetString(block, u"Screen", place.Screen);
  BlockSetString(block, u"Awards", JoinList(Awards, u" "));
  BlockSetString(block, u"AwaitingAwards", JoinList(AwaitingAwards, u" "));
  // Only while there is one, so the files of players without one stay as they were.
  if (RevealStage != 0) BlockSetString(block, u"Reveal", JoinInts({RevealStage, RevealLevel}, u" "));
  if (place.DiaryLeadsOn != 0) BlockSetInt(block, u"DiaryLeadsOn", 1);
  if (!WonLevelFile.empty()) BlockSetString(block, u"WonLevelFile", WonLevelFile);
}

void TProfile::SaveLevels(const Ref<TBlockFile>& block) const {
  for (const auto& record : Levels) BlockSetString(block, u"Level", record->ToString(), 0, true);
}

void TProfile::LoadData(const Ref<TBlockFile>& block) {
  // The player's files are named after the name they were read under: another name in the file
  // (another case, a hand's edit) would move the player to new files and leave these, and the
  // level in progress, behind; so would no name at all.
  if (String name = EntryString(block, u"Name"); !name.empty() && name != Name) {
    if (Name.empty())
      Name = std::move(name);
    else
      AppWarning(S("Profile file '") + GetProfileUrl() + S("' names the player '") + name +
                 S("'; the player keeps the name '") + Name + S("' that names the file."));
  }
  // Values past what the game has would lead the map, the panels and the level loader astray.
  Mode = EntryClamped(block, u"Mode", 0, 1);
  Gold = EntryClamped(block, u"Gold", 0, kMaxGold);
  Level = EntryClamped(block, u"Level", 1, kLevelsPerStage);
  Stage = EntryClamped(block, u"Stage", 1, kLastStage);
  TutorialLevel = EntryClamped(block, u"TutorialLevel", 0, kTutorialLevels);
  CurrChar = EntryClamped(block, u"Char", 0, kCharsCount - 1);
  isMapShowEffectShowed = EntryInt(block, u"isMapShowEffectShowed");
  MapX = EntryInt(block, u"MapX");
  MapY = EntryInt(block, u"MapY");
  const std::pair<const char16_t*, std::array<int, kMiniGamesCount>*> miniGames[] = {
      {u"MiniGames", &MiniGamesUnlocked},
      {u"MiniGamesEffectShowed", &MiniGamesUnlockAnimShowed},
      {u"MiniGamesQuestion", &MiniGamesQuestion},
      {u"MiniGamesTutorialQuestion", &MiniGamesTutorialQuestion}};
  for (const auto& [key, values] : miniGames) {
    values->fill(0);
    if (Ref<TBlockFile> entry = Entry(block, key)) ReadNumbers(entry->GetString(0), *values);
    // Each is a flag the screens test as 1: any other set value (a hand's 7) is set, so a game
    // bought stays bought.
    for (int& v : *values) v = v != 0 ? 1 : 0;
  }
  // A short list keeps the values it does not name; a count is never below none.
  if (Ref<TBlockFile> entry = Entry(block, u"Stats")) ReadNumbers(entry->GetString(0), Stats);
  for (int& v : Stats) v = std::max(v, 0);
  // Only the play screen, the map and the diary are ever gone on from; any other name (a pop-up,
  // the title, a damaged entry) would continue to a screen that cannot be played from, or to none,
  // which offers only a new game over the player's progress: the map is where they go on.
  const String screen = EntryString(block, u"Screen");
  if (!screen.empty()) {
    const bool known = platform::EqualsNoCase(screen, u"MainGame") || platform::EqualsNoCase(screen, u"Map") ||
                       platform::EqualsNoCase(screen, u"Diary");
    if (!known)
      AppWarning(S("Profile file '") + GetProfileUrl() + S("' names the screen '") + screen +
                 S("' to go on from; the player goes on from the map."));
    Screen = FindScreenByName(known ? screen : String(u"Map"));
  }
  const std::function<bool(StringView)>& isAward = GetProfileSeams().IsAwardId;
  Awards.clear();
  for (String& id : SplitAtSpaces(EntryString(block, u"Awards")))
    if (!isAward || isAward(id)) Awards.push_back(std::move(id));
  AwaitingAwards.clear();
  for (String& id : SplitAtSpaces(EntryString(block, u"AwaitingAwards")))
    if ((!isAward || isAward(id)) && std::find(Awards.begin(), Awards.end(), id) == Awards.end())
      AwaitingAwards.push_back(std::move(id));
  // A reveal of a level the diary does not have is none.
  std::array<int, 2> reveal{};
  ReadNumbers(EntryString(block, u"Reveal"), reveal);
  const bool onMap = reveal[0] >= 1 && reveal[0] <= kLastStage && reveal[1] >= 1 && reveal[1] <= kLevelsPerStage;
  RevealStage = onMap ? reveal[0] : 0;
  RevealLevel = onMap ? reveal[1] : 0;
  DiaryLeadsOn = EntryInt(block, u"DiaryLeadsOn") != 0 ? 1 : 0;
  WonLevelFile = EntryString(block, u"WonLevelFile");
  PlaceAfterSummary.reset();
}

void TProfile::LoadLevels(const Ref<TBlockFile>& block) {
  Levels.clear();
  for (const Ref<TBlockFile>& entry : GetChildEntries(block, u"Level")) {
    Ref<TProfileLevel> record = New<TProfileLevel>();
    if (entry->GetSize() > 0) record->FromString(entry->GetString(0));
    // A level is won with up to three stars, and one the map does not have (the unlocked record
    // past the last stage) with none: more would count towards the total and the stars' awards.
    const bool onMap = record->Stage >= 1 && record->Stage <= kLastStage && record->Level >= 1 &&
                       record->Level <= kLevelsPerStage;
    record->Stars = onMap ? std::clamp(record->Stars, 0, 3) : 0;
    // The counts are never below none.
    record->Cash = std::max(record->Cash, 0);
    record->Mistakes = std::max(record->Mistakes, 0);
    record->Played = std::max(record->Played, 0);
    record->unlocked = record->unlocked != 0 ? 1 : 0;
    Levels.push_back(record);
  }
}

void TProfile::Load() {
  const String url = GetProfileUrl();
  isFileUnreadable = false;
  isLevelFileUnreadable = false;
  try {
    String text;
    if (platform::FileType(url) == platform::FILETYPE_NONE) {
      // The list names the player, so a file was written once: the player learns why the progress is gone.
      ShowNotice(S("The player file '") + url + S("' of ") + Name + S(" is missing. ") + Name +
                 S(" starts from a new game."));
      return;
    }
    if (!platform::LoadText(url, text)) {
      // No permission, a folder in its place, a read error: the file may still hold the
      // player's progress, so it is never written over.
      isFileUnreadable = true;
      ShowNotice(S("The player file '") + url + S("' of ") + Name + S(" could not be read. It is left as it is, and ") +
                 Name + S(" plays on from a new game that is not saved over it."));
      return;
    }
    Ref<TBlockFile> root = ParseBlockText(text, url);
    const bool whole = LooksWhole(text, root);
    if (!whole) {
      root = ParseBlockText(CutToWholeEntries(text), url);
    }
    Ref<TBlockFile> data = root->isBlock(u"Data");
    Ref<TBlockFile> log = root->isBlock(u"Log");
    if (!whole) {
      AppWarning(S("Profile file '") + url + S("' is damaged; what could be read is kept."));
      // Entries the damage took keep a new profile's values, and the name the list gave.
      const Ref<TBlockFile> padded = CreateBlock(u"Data");
      if (data && data->MyType == 0)
        for (const auto& child : data->SubFiles) padded->AddBlock(child);
      TProfile fresh;
      fresh.Name = Name;
      fresh.Stats = Stats;
      const Ref<TBlockFile> defaults = CreateBlock(u"Data");
      fresh.SaveData(defaults);
      for (const auto& entry : defaults->SubFiles)
        if (!Entry(padded, entry->name)) padded->AddBlock(entry);
      data = padded;
    }
    LoadData(data && data->MyType == 0 ? data : CreateBlock(u"Data"));
    LoadLevels(log && log->MyType == 0 ? log : CreateBlock(u"Log"));
    StoredText = FileText();
  } catch (const std::exception& fault) {
    AppWarning(S("Profile file '") + url + S("' could not be read: ") + platform::FromUtf8(fault.what()));
  }
  try {
    const String levelUrl = GetProfileLevelUrl();
    const int levelType = platform::FileType(levelUrl);
    std::string bytes;
    if (levelType == platform::FILETYPE_DIR ||
        (levelType == platform::FILETYPE_FILE && !platform::ReadFileBytes(levelUrl, bytes))) {
      isLevelFileUnreadable = true;
      ShowNotice(S("The level in progress '") + levelUrl + S("' of ") + Name +
                 S(" could not be read. It is left as it is, and the level starts afresh."));
    }
    if (TutorialLevel != 0) {
      LoadCurrLevel();
    } else if (levelType == platform::FILETYPE_FILE && !isLevelFileUnreadable) {
      const ProfileSeams& seams = GetProfileSeams();
      if (!WonLevelFile.empty() && FileMark(levelUrl) == WonLevelFile) {
        // The save of a win ended after the profile recorded it: the board is over.
        DropWonLevelFile();
      } else if (seams.LoadLevelInProgress) {
        CurrLevel = seams.LoadLevelInProgress(levelUrl, CurrLevelPath());
      } else if (seams.LoadLevel) {
        CurrLevel = seams.LoadLevel(levelUrl);
      }
    }
  } catch (const std::exception& fault) {
    CurrLevel = nullptr;
    AppWarning(S("The level in progress of '") + url + S("' could not be read: ") +
               platform::FromUtf8(fault.what()));
  }
}

Ref<TBlockFile> TProfile::FileRoot() const {
  Ref<TBlockFile> root = CreateBlock(GetProfileUrl());
  SaveData(CreateBlock(u"Data", root));
  SaveLevels(CreateBlock(u"Log", root));
  return root;
}

String TProfile::FileText() const { return BlockFileText(*FileRoot()); }

bool TProfile::isChanged() const { return wasCurrent || FileText() != StoredText; }

bool TProfile::Save() {
  // The file could not be read at start-up: it may hold the player's progress still.
  if (isFileUnreadable) return true;
  const String url = GetProfileUrl();
  bool levelSaved = true;
  const ProfileSeams& seams = GetProfileSeams();
  if (CurrLevel && seams.SaveLevel && !isLevelFileUnreadable) {
    const String levelUrl = GetProfileLevelUrl();
    try {
      levelSaved = seams.SaveLevel(CurrLevel, levelUrl);
    } catch (const std::exception&) {
      levelSaved = false;
    }
    if (levelSaved)
      ReportSaved(levelUrl);
    else
      ReportSaveFailure(levelUrl, S("The level in progress '") + levelUrl + S("' could not be written."));
  }
  Ref<TBlockFile> root = FileRoot();
  if (!SaveBlockFile(root)) {
    ReportSaveFailure(url, S("The player file '") + url + S("' could not be written."));
    return false;
  }
  ReportSaved(url);
  StoredText = BlockFileText(*root);
  // Only now that the win is on disk: a won board deleted before would take the win with it.
  DropWonLevelFile();
  const bool wasListed = isListed;
  isListed = true;
  // A list that could not be written, or that does not name the player yet, is written now, so a
  // player's progress is never in a file the list does not lead to.
  if (ProfilesLoaded != 0 && !ProfilesSavingAll && (ProfilesListBehind || !wasListed)) SaveProfilesList();
  return levelSaved;
}

void TProfile::DropWonLevelFile() {
  if (WonLevelFile.empty() || isFileUnreadable || isLevelFileUnreadable) return;
  const String url = GetProfileLevelUrl();
  // A file that could not be deleted stays marked: the next save tries again, and the loader
  // knows it meanwhile.
  if (FileMark(url) == WonLevelFile && !platform::DeleteFile(url)) return;
  WonLevelFile.clear();
}

void SetCurrentProfile(const Ref<TProfile>& profile) {
  CurrentProfile = profile;
  if (profile) profile->wasCurrent = true;
}

std::vector<String>& FailingSaves() {
  static std::vector<String> failing;
  return failing;
}

void ReportSaveFailure(StringView url, StringView text) {
  std::vector<String>& failing = FailingSaves();
  if (std::find(failing.begin(), failing.end(), url) != failing.end()) {
    AppWarning(text);
    return;
  }
  failing.emplace_back(url);
  ShowNotice(S("Your progress could not be saved. ") + String(text) + S(" Check that its folder can be written."));
}

void ReportSaved(StringView url) { std::erase(FailingSaves(), url); }

String KeptAsideUrl(StringView url) {
  String kept = String(url) + u".kept";
  for (int n = 2; platform::FileType(kept) != platform::FILETYPE_NONE; ++n)
    kept = String(url) + u".kept" + platform::IntToString(n);
  return kept;
}
