#pragma once
// The player's options, kept in "Settings.txt" of the user folder; the shipped "Settings.ini" of
// the application-data folder gives the first values.
#include "engine/core/datafiles/BlockFile.h"

inline float SoundVolume = 0.5f;
inline float MusicVolume = 0.5f;
inline float AmbientVolume = 0.5f;
// Switches: always 0 or 1.
inline int FullScreen = 0;
inline int MusicOn = 1;
inline int SoundOn = 1;
inline int Stretched = 0;
inline int CustomCursor = 1;

// Reading and writing the options.
class Settings {
public:
  // A new, unsaved tree named UserFolder + "Settings.txt" holding every option; callers add their
  // own entries and save it with SaveBlockFile.
  static Ref<TBlockFile> CreateSave();
  // Reads the options from "Settings.txt", else "Settings.ini"; the loaded tree, or Null (with the
  // missing-file warning) when neither exists. A "Settings.txt" that exists but cannot be read (no
  // permission, a folder) is reported, and "Settings.ini" read instead.
  static Ref<TBlockFile> CreateLoad();
  // False while the last load found "Settings.txt" unreadable: saving over it would lose the
  // player's options, so it is left as it is.
  static bool IsSaveAllowed();
  // Keeps every volume within 0 to 1.
  static void SoundSafetyCheck();
};

void ToggleMusicOn();
void ToggleSoundOn();
void LoadSettings();
