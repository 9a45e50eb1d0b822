/*
 * Turns the players' list into block text and back, and tests whether a name survives that trip.
 * Loading fills ProfilesList and CurrentProfile, each listed profile reading its own data before
 * it is added; saving walks the same list. ProfilesLoaded and ProfilesFileUnreadable, both set by
 * loading, decide what a later save may write.
 */
#include "game/profiles/ProfilesFile.h"

#include <exception>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "platform/Files.h"

using platform::S;

String ProfilesFileUrl() { return UserFolder + u"Profiles.dat"; }

namespace {

void ListUnreadable(const String& url) {
  ProfilesFileUnreadable = true;
  AppWarning(S("Can't read the players' list '") + url +
             S("'; it is left as it is, and players made now are not added to it."));
}

}  // namespace

// Appends to ProfilesList without emptying it, so a second call would list the stored players
// again.
void LoadProfiles() {
  // Set before the early returns, so a first run with no file can still save the players it makes.
  ProfilesLoaded = 1;
  ProfilesFileUnreadable = false;
  const String url = ProfilesFileUrl();
  const int type = platform::FileType(url);
  if (type == platform::FILETYPE_NONE) return;
  if (type != platform::FILETYPE_FILE) {
    ListUnreadable(url);
    return;
  }
  String current;
  try {
    String text;
    if (!platform::LoadText(url, text)) {
      ListUnreadable(url);
      return;
    }
    bool damaged = platform::Trim(text).empty() || platform::Trim(text).back() != u'}';
    Ref<TBlockFile> root = ParseBlockText(damaged ? CutToWholeEntries(text) : text, url);
    if (Ref<TBlockFile> entry = root->isBlock(u"CurrProfile"); entry && entry->GetSize() > 0)
      current = entry->GetString(0);
    for (const Ref<TBlockFile>& block : GetChildBlocks(root, u"Profile")) {
      Ref<TBlockFile> name = block->isBlock(u"Name");
      if (!name || name->GetSize() == 0) {
        damaged = true;
        continue;
      }
      Ref<TProfile> profile = New<TProfile>();
      profile->Name = name->GetString(0);
      profile->Load();
      ProfilesList.push_back(profile);
      // The stored value is an id, hence GetNameId and not Name; of two entries with the same id
      // the first stays current.
      if (!CurrentProfile && profile->GetNameId() == current) CurrentProfile = profile;
    }
    if (damaged) AppWarning(S("The players' list '") + url + S("' is damaged; the players it still names are kept."));
  } catch (const std::exception& fault) {
    AppWarning(S("The players' list '") + url + S("' could not be read whole: ") + platform::FromUtf8(fault.what()));
  }
  // Outside the try, so players read before a fault still get a current one; a stored id that
  // matches nobody also ends here.
  if (!CurrentProfile && !ProfilesList.empty()) CurrentProfile = ProfilesList.front();
}

bool SaveProfiles() {
  if (ProfilesLoaded == 0) return true;
  bool ok = true;
  Ref<TBlockFile> root = CreateBlock(ProfilesFileUrl());
  if (CurrentProfile) BlockSetString(root, u"CurrProfile", CurrentProfile->GetNameId());
  for (const Ref<TProfile>& profile : ProfilesList) {
    Ref<TBlockFile> block = CreateBlock(u"Profile", root);
    BlockSetString(block, u"Name", profile->Name);
    BlockSetString(block, u"Id", profile->GetNameId());
    // Save stands before the && so that one failed profile does not keep the later ones from being
    // written.
    ok = profile->Save() && ok;
  }
  if (ProfilesFileUnreadable) return ok;
  if (!SaveBlockFile(root)) {
    AppWarning(S("The players' list '") + ProfilesFileUrl() + S("' could not be saved."));
    ok = false;
  }
  return ok;
}

// An id of size 215 passes the length test, since 215 + 40 is 255; one of 216 is refused.
bool isNameStorable(StringView name) {
  // The player's files are named by the id, and written through a temporary file whose name adds
  // some thirty characters; a folder entry holds at most 255 bytes.
  if (NameId(name).size() + 40 > 255) return false;
  // The name goes through the writer and the reader exactly as in both files.
  Ref<TBlockFile> root = CreateBlock(u"name");
  Ref<TBlockFile> block = CreateBlock(u"Profile", root);
  BlockSetString(block, u"Name", name);
  int replaced = 0;
  const String text = BlockFileText(*root, &replaced);
  if (replaced != 0) return false;
  Ref<TBlockFile> back = ParseBlockText(text, u"name");
  return BlockGetString(back, u"Profile::Name") == name;
}
