#include "gamebase/profiles/ProfilesFile.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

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

// The players a list's text names as it stands: the lines that open a "Profile" block. A damaged
// list may read as fewer.
size_t CountProfileBlocks(StringView text) {
  size_t count = 0;
  for (const String& line : platform::SplitLines(text)) {
    const String trimmed = platform::ToUpper(platform::Trim(line));
    if (trimmed.rfind(u"PROFILE", 0) != 0) continue;
    if (platform::Trim(StringView(trimmed).substr(7)) == u"{") ++count;
  }
  return count;
}

void LoadProfiles() {
  ProfilesLoaded = 1;
  ProfilesFileUnreadable = false;
  ProfilesFileHeld = 0;
  ProfilesFileDamaged = false;
  ProfilesBeyondLimit.clear();
  const String url = ProfilesFileUrl();
  const int type = platform::FileType(url);
  if (type == platform::FILETYPE_NONE) return;
  if (type != platform::FILETYPE_FILE) {
    ListUnreadable(url);
    return;
  }
  String current;
  const size_t limit = static_cast<size_t>(std::max(0, ProfilesMax));
  size_t found = 0;
  bool damaged = false;
  try {
    String text;
    if (!platform::LoadText(url, text)) {
      ListUnreadable(url);
      return;
    }
    // A list of no players is written as a line end alone; a file of no bytes is never written.
    const String trimmed = platform::Trim(text);
    damaged = text.empty() || (!trimmed.empty() && trimmed.back() != u'}');
    const int errors = BlockParseErrorCount();
    Ref<TBlockFile> root = ParseBlockText(damaged ? CutToWholeEntries(text) : text, url);
    if (BlockParseErrorCount() != errors) damaged = true;
    if (Ref<TBlockFile> entry = root->isBlock(u"CurrProfile"); entry && entry->GetSize() > 0)
      current = entry->GetString(0);
    std::unordered_set<String> ids;
    for (const Ref<TBlockFile>& block : GetChildBlocks(root, u"Profile")) {
      Ref<TBlockFile> name = block->isBlock(u"Name");
      if (!name || name->GetSize() == 0) {
        damaged = true;
        continue;
      }
      const String id = NameId(name->GetString(0));
      // A second entry of one player would be a second, stale copy whose save wins.
      if (!ids.insert(id).second) {
        AppWarning(S("The players' list '") + url + S("' names '") + name->GetString(0) +
                   S("' twice; the player is loaded once."));
        continue;
      }
      ++found;
      if (ProfilesList.size() >= limit) {
        ProfilesBeyondLimit.push_back(block);
        continue;
      }
      Ref<TProfile> profile = New<TProfile>();
      profile->Name = name->GetString(0);
      profile->Load();
      ProfilesList.push_back(profile);
      if (!CurrentProfile && profile->GetNameId() == current) SetCurrentProfile(profile);
    }
    ProfilesFileHeld = std::max(found, CountProfileBlocks(text));
    if (ProfilesFileHeld > found) damaged = true;
    if (damaged) AppWarning(S("The players' list '") + url + S("' is damaged; the players it still names are kept."));
  } catch (const std::exception& fault) {
    damaged = true;
    AppWarning(S("The players' list '") + url + S("' could not be read whole: ") + platform::FromUtf8(fault.what()));
  }
  ProfilesFileDamaged = damaged;
  ProfilesFileHeld = std::max(ProfilesFileHeld, found);
  if (!ProfilesBeyondLimit.empty())
    AppWarning(S("The players' list '") + url + S("' names ") + platform::IntToString(static_cast<int>(found)) +
               S(" players; the first ") + platform::IntToString(static_cast<int>(limit)) +
               S(" are loaded, the others stay listed and their files are left as they are."));
  if (!CurrentProfile && !ProfilesList.empty()) SetCurrentProfile(ProfilesList.front());
}

bool SaveProfiles() {
  if (ProfilesLoaded == 0) return true;
  bool ok = true;
  const String url = ProfilesFileUrl();
  Ref<TBlockFile> root = CreateBlock(url);
  if (CurrentProfile) BlockSetString(root, u"CurrProfile", CurrentProfile->GetNameId());
  for (const Ref<TProfile>& profile : ProfilesList) {
    Ref<TBlockFile> block = CreateBlock(u"Profile", root);
    BlockSetString(block, u"Name", profile->Name);
    BlockSetString(block, u"Id", profile->GetNameId());
    if (profile == CurrentProfile || profile->isChanged()) ok = profile->Save() && ok;
  }
  for (const Ref<TBlockFile>& listed : ProfilesBeyondLimit) {
    Ref<TBlockFile> block = CreateBlock(u"Profile", root);
    const String name = BlockGetString(listed, u"Name");
    BlockSetString(block, u"Name", name);
    BlockSetString(block, u"Id", NameId(name));
  }
  if (ProfilesFileUnreadable) return ok;
  const size_t listed = ProfilesList.size() + ProfilesBeyondLimit.size();
  if (ProfilesFileDamaged && listed < ProfilesFileHeld && platform::FileType(url) == platform::FILETYPE_FILE) {
    // The damaged file may still name players this list lost; it goes aside whole first.
    const String kept = KeptAsideUrl(url);
    if (!platform::CopyFile(url, kept)) {
      ReportSaveFailure(S("The damaged players' list '") + url + S("' could not be kept aside; it is left as it is."));
      return false;
    }
    AppWarning(S("The damaged players' list '") + url + S("' is kept as '") + kept + S("'."));
    ProfilesFileDamaged = false;
  }
  if (!SaveBlockFile(root)) {
    ReportSaveFailure(S("The players' list '") + url + S("' could not be saved."));
    ok = false;
  }
  return ok;
}

void KeepAsideFilesOf(TProfile& profile) {
  const String id = profile.GetNameId();
  std::erase_if(ProfilesBeyondLimit,
                [&](const Ref<TBlockFile>& block) { return NameId(BlockGetString(block, u"Name")) == id; });
  for (const String& url : {profile.GetProfileUrl(), profile.GetProfileLevelUrl()}) {
    if (platform::FileType(url) == platform::FILETYPE_NONE) continue;
    const String kept = KeptAsideUrl(url);
    if (platform::RenameFile(url, kept)) {
      AppWarning(S("The file '") + url + S("' was there before the new player took the name; it is kept as '") + kept +
                 S("'."));
    } else {
      // Never written over: the new player plays on without saving.
      profile.isFileUnreadable = true;
      ReportSaveFailure(S("The file '") + url + S("' is there already and could not be kept aside."));
    }
  }
}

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
