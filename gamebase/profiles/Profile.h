#pragma once
// Players' progress: the profile, its level records, the current profile and the game flow
// that picks the next screen and level.
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Object.h"
#include "platform/Rtti.h"
#include "platform/String.h"

class TAppScreen;
class TAppImage;
class TBlockFile;

// Number of mini-games; the profile keeps one flag of each kind per mini-game.
inline constexpr int kMiniGamesCount = 6;
// Entries of a profile's statistics; the names index the first eight.
inline constexpr int kStatsCount = 10;
// What a profile's values may hold: the stages and levels of the map, the traveller pictures, the
// tutorial's levels, and gold that the panels can show and sums cannot overflow.
inline constexpr int kLastStage = 20;
inline constexpr int kLevelsPerStage = 5;
inline constexpr int kCharsCount = 12;
inline constexpr int kTutorialLevels = 4;
inline constexpr int kMaxGold = 999999999;

// The record of one level a player has unlocked or played.
class TProfileLevel : public Object {
  QT_CLASS(TProfileLevel);
  int Level = 0;
  int Stage = 0;
  int Stars = 0;
  int Cash = 0;
  int Mistakes = 0;
  int Played = 0;
  int unlocked = 0;

  // "Stage Level Stars Cash Mistakes Played unlocked".
  String ToString() const;
  // Missing pieces leave their fields as they are; pieces past the seventh are ignored.
  void FromString(StringView text);
};

// What the profile needs from parts built elsewhere. Each hook does nothing (or answers Null / 0)
// while empty; the part that owns the call fills it.
struct ProfileSeams {
  // The board's level loader: reads a level file and makes it the program's current level.
  std::function<Ref<Object>(StringView path)> LoadLevel;
  // The board's level saver: writes the level in progress to the path (through a temporary file).
  std::function<bool(const Ref<Object>& level, StringView path)> SaveLevel;
  // The board's loader of a level in progress: the saved level, or the shipped one (with a
  // warning) when the saved one cannot be played there. While empty, LoadLevel reads the saved one.
  std::function<Ref<Object>(StringView savedPath, StringView shippedPath)> LoadLevelInProgress;
  // Frees a level before the profile lets go of it.
  std::function<void(const Ref<Object>& level)> FreeLevel;
  // The level's stars lost and score, read when a win is recorded.
  std::function<int(const Ref<Object>& level)> LevelStarsLost;
  std::function<int(const Ref<Object>& level)> LevelScore;
  // The play screen's SetLevel.
  std::function<void(const Ref<Object>& level)> SetLevel;
  // The diary's NewStage, NewLevel and GoToScreen := Null, before it is shown after a first win.
  std::function<void(int stage, int level)> SetDiaryLevel;
  // Continued into the diary: its exit moves the place on past a first win (`leadsOn`) or goes
  // back to the map.
  std::function<void(bool leadsOn)> SetDiaryWayOut;
  // Whether a text is an award id. While empty every non-empty id is kept, so no award is lost
  // before the award table exists.
  std::function<bool(StringView id)> IsAwardId;
  // The map's traveller picture of an index.
  std::function<Ref<TAppImage>(int index)> CharImage;
};
ProfileSeams& GetProfileSeams();

// One player's progress.
class TProfile : public Object {
  QT_CLASS(TProfile);
  TProfile();
  ~TProfile() override;

  String Name;
  Ref<TAppScreen> Screen;
  int Gold = 0;
  int Mode = 0;
  int MapX = 0;
  int MapY = 0;
  int Level = 1;
  int Stage = 1;
  std::vector<Ref<TProfileLevel>> Levels;
  Ref<Object> CurrLevel;  // the board's level of play
  int CurrChar = 0;
  std::vector<String> Awards;          // award ids
  std::vector<String> AwaitingAwards;  // award ids earned and not shown yet
  int TutorialLevel = 0;
  int TutorialState = 1;
  int Stars = 0;
  int isMapShowEffectShowed = 0;
  std::array<int, kMiniGamesCount> MiniGamesUnlocked{};
  std::array<int, kMiniGamesCount> MiniGamesUnlockAnimShowed{};
  std::array<int, kMiniGamesCount> MiniGamesQuestion{};
  std::array<int, kMiniGamesCount> MiniGamesTutorialQuestion{};
  std::array<int, kStatsCount> Stats{};
  // A level's first win whose picture's reveal in the diary has not played yet (0 0: none).
  int RevealStage = 0;
  int RevealLevel = 0;
  // The way to the diary after a first win: leaving it moves the place on past the won level.
  int DiaryLeadsOn = 0;
  // Where the summary's Play leads, from the moment the summary records a win until the player
  // leaves it: a save meanwhile writes this place, so a game closed on the summary goes on as
  // Play would have.
  struct Place {
    int Stage = 1, Level = 1, TutorialLevel = 0, DiaryLeadsOn = 0;
    String Screen;
  };
  std::optional<Place> PlaceAfterSummary;
  // Set by Load when the profile file exists but could not be read: the player plays on with a
  // fresh profile, and nothing ever writes over or deletes that file or its level in progress.
  bool isFileUnreadable = false;
  // Set by Load when the level-in-progress file exists but could not be read: the level starts
  // afresh, and that file is never written over or deleted.
  bool isLevelFileUnreadable = false;
  // The mark (FileMark) of a level-in-progress file whose level has been won: the file is left
  // over from the save of the win, to be deleted once the profile that records the win is on disk,
  // and never played (and paid) again. Empty when there is none.
  String WonLevelFile;
  // Whether the players' list may name the player: listed when the game loaded, or their file
  // written since. A new player is listed once their file is there, so the list never leads to a
  // file that was not written.
  bool isListed = false;
  // The profile file's text as it was last read or written; a profile whose text is still that
  // and that was never current is not written again.
  String StoredText;
  bool wasCurrent = false;

  // Also lets go of the level in progress (through the board's FreeLevel).
  void Free();
  void CountStats();
  int isContinueAvailable() const;
  int isSceneAvailable(int scene) const;
  int isLevelPlayed(int level, int stage) const;
  int isLevelUnlocked(int level, int stage) const;
  int CanAffordToPay(int price) const;
  void AddGold(int amount);
  void PayGold(int amount);
  void CHEAT_UnlockAllScenes();
  static void GoNextTutorialFunc();
  static void GoPrevTutorialFunc();
  static void GoSkipTutorialFunc();
  void FLOW_ContinueGame();
  void FLOW_PlayLevelFromMap(int stage, int level);
  void FLOW_PlayFromMap();
  void FLOW_PlayLevelFromDiary(int stage, int level);
  void FLOW_StartNewGame();
  void FLOW_UnlockLevel(int stage, int level);
  Ref<TProfileLevel> FLOW_UpdateLevelData();
  void FLOW_RestartLevel();
  void FLOW_PlayFromDiary();
  static void RestartLevelFunc();
  void FLOW_NextLevel(int change);
  int FLOW_PlayFromSummary(int change);
  // Once the summary has recorded a win the level is over: it is no longer kept in progress, so
  // a restart cannot win and pay it again; and until the summary is left, saves write the place
  // its Play leads to. A first win's reveal is remembered until it has played.
  // The finished board is written as the level in progress first and marked as won: a game ended
  // before the next Save keeps it, and its Continue wins it once; Save then records the win and
  // only after that deletes the board.
  void FLOW_LevelWonRecorded();
  // The diary has played the reveal of the first win of (stage, level).
  void FLOW_RevealPlayed(int stage, int level);
  Ref<TAppImage> GetCharImage() const;
  Ref<TProfileLevel> GetLevelData(int level, int stage, int create);
  int GetProfileStars(int level, int stage) const;
  String GetProfileUrl() const;
  String GetProfileLevelUrl() const;
  String GetNameId() const;
  int GetMaxStage() const;
  int GetMaxLevel(int stage) const;
  void LoadCurrLevel();
  void LoadData(const Ref<TBlockFile>& block);
  void LoadLevels(const Ref<TBlockFile>& block);
  // Never throws: a missing file gives a fresh profile, a damaged one what could be read, each
  // with a warning.
  void Load();
  void SaveData(const Ref<TBlockFile>& block) const;
  void SaveLevels(const Ref<TBlockFile>& block) const;
  // The level in progress (when there is one), then the profile file, then the deletion of a won
  // level's file (WonLevelFile). False, with a notice to the player, when a file could not be
  // written.
  bool Save();
  // The profile file's text as Save writes it.
  String FileText() const;
  // Whether Save has anything to write: the player was current this run, or the text changed.
  bool isChanged() const;

private:
  // LoadCurrLevel, then the play screen's SetLevel (CurrLevel).
  void LoadCurrLevelAndSetIt();
  // The above, then the play screen.
  void StartCurrLevel();
  void FreeCurrLevel();
  // Deletes the level-in-progress file when it is still the won one; forgets the mark once the
  // file is no longer there or is another one.
  void DropWonLevelFile();
  Ref<TBlockFile> FileRoot() const;
  // The shipped level file of the tutorial level or of Stage and Level.
  String CurrLevelPath() const;
  const TProfileLevel* FindLevel(int level, int stage) const;
};

// The current player, Null until one is picked or created.
inline Ref<TProfile> CurrentProfile;

// Makes the profile current (Null for none) and remembers that it was, so its state is saved.
void SetCurrentProfile(const Ref<TProfile>& profile);

// A save of the player's file at url failed: a warning, and a notice on screen the first time
// that file fails after it was last saved, since the player would otherwise learn of it only after
// the progress is gone.
void ReportSaveFailure(StringView url, StringView text);
// The file at url was saved: a later failure of it is told again.
void ReportSaved(StringView url);
// The files whose last save failed; tests clear it.
std::vector<String>& FailingSaves();

// A mark of a file's bytes (their length and a 64-bit hash), to tell a file seen before from
// another; empty when the file is missing or cannot be read.
String FileMark(StringView url);

// A free name beside the file ("<url>.kept", "<url>.kept2", ...) for a copy kept aside.
String KeptAsideUrl(StringView url);

// A player file cut short: the text without its last line when that line may hold half a value
// (the savers write one entry a line, and a quoted value ends with its quote).
String CutToWholeEntries(StringView text);

// Text form of a name: its 16-bit codes in decimal joined by "-".
String NameId(StringView name);
// The name a name id stands for; false when the text is no name id (a player's file name that a
// person or another program made).
bool NameFromId(StringView id, String& name);
