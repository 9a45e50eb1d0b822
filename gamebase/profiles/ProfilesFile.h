#pragma once
// The list of every player and its file "Profiles.dat" in the per-user folder.
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "gamebase/profiles/Profile.h"

// How many players the list reads and the players' pop-up shows: the tunable "MaxProfiles", which
// the pop-up registers.
inline int ProfilesMax = 6;

// Every profile, in creation order (file order after loading).
inline std::vector<Ref<TProfile>> ProfilesList;
// 0 until LoadProfiles ran; SaveProfiles writes nothing before, so an early exit keeps the files.
inline int ProfilesLoaded = 0;
// Set by LoadProfiles when "Profiles.dat" exists but could not be read (a folder in its place, a
// read error): SaveProfiles then leaves it as it is, so the players it names are not lost.
inline bool ProfilesFileUnreadable = false;
// Set while "Profiles.dat" on disk is not the list as it stands: its last write failed. The next
// save of a player writes it again.
inline bool ProfilesListBehind = false;
// Set while SaveProfiles runs: the players' saves leave the list to it.
inline bool ProfilesSavingAll = false;
// Whether the file read at loading was damaged; it was then copied aside before anything could
// be written in its place.
inline bool ProfilesFileDamaged = false;
// The blocks of the players listed past the number the manager can show: not loaded, and written
// back after the listed ones as they were read.
inline std::vector<Ref<TBlockFile>> ProfilesBeyondLimit;
// The blocks of the listed players whose names no file can be named after: not loaded, and
// written back after those as they were read.
inline std::vector<Ref<TBlockFile>> ProfilesRefused;

String ProfilesFileUrl();
// Reads "Profiles.dat" and every listed profile. Never throws. A damaged list is copied aside
// whole, keeps only the players it still names whose own files are there (it may read as a name no
// player had), lists again every player whose own file is there, and the player is told; a list
// that cannot be read is left as it is, and its players are found the same way. A listed name no
// file can be named after is told and not loaded. A player listed twice is loaded once; players
// past "MaxProfiles" are not loaded (with a warning) and stay on disk as they are.
void LoadProfiles();
// Saves every profile whose state changed, then "Profiles.dat" (each through a temporary file),
// unless the list could not be read at loading. False when a file could not be written;
// listSaved tells whether the list itself was.
bool SaveProfiles(bool* listSaved = nullptr);
// Writes "Profiles.dat" alone: the current player and every player whose file is there
// (TProfile::isListed), in list order, then those past the limit. False when it could not be
// written (or may not be: unread at loading).
bool SaveProfilesList();
// Before a new player takes a name, files already there under that name (a player no longer
// listed) are moved aside, so they are never written over.
void KeepAsideFilesOf(TProfile& profile);
// Whether the profile and list files store the name whole, so that the player's files are found
// again after a restart. The name entry accepts only names for which this holds.
bool isNameStorable(StringView name);
// Whether the name reads back as itself from the files, whatever its length.
bool isNameWrittenAsItIs(StringView name);
