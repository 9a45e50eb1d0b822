#pragma once
// The list of every player and its file "Profiles.dat" in the per-user folder.
#include <vector>

#include "game/profiles/Profile.h"

// Every profile, in creation order (file order after loading).
inline std::vector<Ref<TProfile>> ProfilesList;
// 0 until LoadProfiles ran; SaveProfiles writes nothing before, so an early exit keeps the files.
inline int ProfilesLoaded = 0;
// Set by LoadProfiles when "Profiles.dat" exists but could not be read (a folder in its place, a
// read error): SaveProfiles then leaves it as it is, so the players it names are not lost.
inline bool ProfilesFileUnreadable = false;

String ProfilesFileUrl();
// Reads "Profiles.dat" and every listed profile. Never throws: a damaged list keeps every player
// it still names, with a warning. Every listed profile is kept, however many there are.
void LoadProfiles();
// Saves every profile, then "Profiles.dat" (each through a temporary file), unless the list could
// not be read at loading. False when a file could not be written.
bool SaveProfiles();
// Whether the profile and list files store the name whole, so that the player's files are found
// again after a restart. The name entry accepts only names for which this holds.
bool isNameStorable(StringView name);
