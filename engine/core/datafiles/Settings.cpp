/*
 * Moves the player's options between global variables and a block tree. CreateLoad fills the
 * globals from the user's file or, failing that, the shipped one, and CreateSave builds a fresh
 * tree from them. Volumes go through SoundSafetyCheck in both directions. A flag set by the last
 * load remembers whether the user's file could be read, and IsSaveAllowed reports it.
 */
#include "engine/core/datafiles/Settings.h"

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "platform/Files.h"

using platform::S;

namespace {

// Set while "Settings.txt" exists but could not be read at the last load.
bool isOwnFileUnreadable = false;

float SafeVolume(float v) {
  if (v > 1.0f) return 1.0f;
  // Written as a negated comparison so that NaN, which fails both tests, also becomes 0.
  if (!(v >= 0.0f)) return 0.0f;
  return v;
}

// A switch is truncated toward zero; whatever is left other than 0 is on.
int ReadSwitch(const Ref<TBlockFile>& root, StringView key) {
  return platform::FloatToInt(BlockGetFloat(root, key)) != 0 ? 1 : 0;
}

}  // namespace

Ref<TBlockFile> Settings::CreateSave() {
  SoundSafetyCheck();
  Ref<TBlockFile> root = CreateBlock(UserFolder + S("Settings.txt"));
  BlockSetFloat(root, u"SoundVolume", SoundVolume);
  BlockSetFloat(root, u"MusicVolume", MusicVolume);
  BlockSetFloat(root, u"AmbientVolume", AmbientVolume);
  BlockSetInt(root, u"FullScreen", FullScreen);
  BlockSetInt(root, u"MusicOn", MusicOn);
  BlockSetInt(root, u"SoundOn", SoundOn);
  BlockSetInt(root, u"Stretched", Stretched);
  BlockSetInt(root, u"CustomCursor", CustomCursor);
  return root;
}

Ref<TBlockFile> Settings::CreateLoad() {
  const String own = UserFolder + S("Settings.txt");
  const String shipped = AppDataFolder + S("Settings.ini");
  Ref<TBlockFile> root;
  // Cleared first, so a later load that succeeds or finds no file lifts the ban on saving.
  isOwnFileUnreadable = false;
  if (platform::FileType(own) != platform::FILETYPE_NONE) {
    // Read here rather than by LoadBlockFile, which takes a file it cannot read for an empty one.
    const String resolved = ResolvedPath(own);
    String text;
    // The type is tested again on the resolved path, so a folder of that name counts as
    // unreadable.
    if (platform::FileType(resolved) == platform::FILETYPE_FILE && platform::LoadText(resolved, text)) {
      root = ParseBlockText(text, resolved);
    } else {
      isOwnFileUnreadable = true;
      AppError(S("Can't read '") + own + S("'! The options in it are not used and the file is left as it is."));
    }
  }
  if (!root) {
    if (platform::FileType(shipped) != platform::FILETYPE_FILE) {
      WarningFileNotFound(shipped, u"");
      // The options keep the values they had before the call.
      return nullptr;
    }
    root = LoadBlockFile(shipped);
  }
  SoundVolume = BlockGetFloat(root, u"SoundVolume");
  MusicVolume = BlockGetFloat(root, u"MusicVolume");
  AmbientVolume = BlockGetFloat(root, u"AmbientVolume");
  SoundSafetyCheck();
  FullScreen = ReadSwitch(root, u"Fullscreen");
  MusicOn = ReadSwitch(root, u"MusicOn");
  SoundOn = ReadSwitch(root, u"SoundOn");
  CustomCursor = ReadSwitch(root, u"CustomCursor");
  Stretched = ReadSwitch(root, u"Stretched");
  return root;
}

// CreateSave does not consult this flag, so ask here before writing its tree to disk.
bool Settings::IsSaveAllowed() { return !isOwnFileUnreadable; }

void Settings::SoundSafetyCheck() {
  SoundVolume = SafeVolume(SoundVolume);
  MusicVolume = SafeVolume(MusicVolume);
  AmbientVolume = SafeVolume(AmbientVolume);
}

void ToggleMusicOn() { MusicOn = MusicOn ? 0 : 1; }

void ToggleSoundOn() { SoundOn = SoundOn ? 0 : 1; }

void LoadSettings() { Settings::CreateLoad(); }
