#include "game/durezez/DurezezProfileSeams.h"

#include "engine/core/datafiles/Folders.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "gamebase/profiles/Profile.h"

namespace {

// A level the profile let go while the board still shows it (the finished board under the
// summary, the old level until the play screen takes the next one): freed once another level
// has been loaded.
Ref<TDurezezLevel> g_shownAfterRelease;

void FreeReleasedLevel() {
  if (g_shownAfterRelease) g_shownAfterRelease->Free();
  g_shownAfterRelease = nullptr;
}

// A level is built with the board's palette and tile sizes. The play screen sets the board up
// while the game loads, before the profiles load; a level asked for before any board exists
// gets the board's settings made here from the same folder.
void EnsureBoardSettings() {
  if (GetCurrentDurezezLogic()) return;
  Ref<TDurezezLogic> logic = New<TDurezezLogic>();  // becomes the current logic
  logic->Setup(BaseDir + u"MainGame/", 0);
  logic->SetupData();
}

}  // namespace

void InstallDurezezProfileSeams() {
  ProfileSeams& seams = GetProfileSeams();
  seams.LoadLevel = [](StringView path) -> Ref<Object> {
    EnsureBoardSettings();
    Ref<TDurezezLevel> level = LoadDurezezLevel(path);
    // The level the board showed goes below; with none to take its place the board lets go of it
    // too, or Continue, which hands the board no missing level, would play the old one.
    if (!level && GetProfileSeams().SetLevel) GetProfileSeams().SetLevel(nullptr);
    FreeReleasedLevel();
    return level;
  };
  seams.LoadLevelInProgress = [](StringView savedPath, StringView shippedPath) -> Ref<Object> {
    EnsureBoardSettings();
    Ref<TDurezezLevel> level = LoadDurezezLevelInProgress(savedPath, shippedPath);
    FreeReleasedLevel();
    return level;
  };
  seams.SaveLevel = [](const Ref<Object>& level, StringView path) {
    return SaveDurezezLevel(Cast<TDurezezLevel>(level), path);
  };
  seams.FreeLevel = [](const Ref<Object>& object) {
    Ref<TDurezezLevel> level = Cast<TDurezezLevel>(object);
    if (!level || level == g_shownAfterRelease) return;
    const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic();
    if (level == GetCurrentDurezezLevel() || (logic && level == logic->Level)) {
      FreeReleasedLevel();
      g_shownAfterRelease = level;
      return;
    }
    level->Free();
  };
  seams.LevelStarsLost = [](const Ref<Object>& level) {
    const Ref<TDurezezLevel> board = Cast<TDurezezLevel>(level);
    return board ? board->StarsLost : 0;
  };
  seams.LevelScore = [](const Ref<Object>& level) {
    const Ref<TDurezezLevel> board = Cast<TDurezezLevel>(level);
    return board ? board->Score : 0;
  };
}
