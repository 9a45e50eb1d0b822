#include "gamebase/profiles/ProfilesFile.h"

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <utility>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "gamebase/screens/PopUp.h"
#include "platform/Files.h"

using platform::S;

String ProfilesFileUrl() { return UserFolder + u"Profiles.dat"; }

namespace {

void ListUnreadable(const String& url) {
  ProfilesFileUnreadable = true;
  ShowNotice(S("The players' list '") + url +
             S("' could not be read. It is left as it is, and every player whose own file is whole is listed again."));
}

// A name cut short for a notice: a name of thousands of characters would fill the pop-up.
String NameForNotice(StringView name) {
  constexpr size_t kShown = 16;
  return name.size() <= kShown ? String(name) : String(name.substr(0, kShown)) + u"...";
}

// A damaged list is copied aside whole before anything is written in its place; when even that
// fails it is left as it is, as an unreadable one.
void KeepDamagedListAside(const String& url) {
  const String kept = KeptAsideUrl(url);
  if (!platform::CopyFile(url, kept)) {
    ProfilesFileUnreadable = true;
    ShowNotice(S("The players' list '") + url +
               S("' is damaged and could not be copied aside. It is left as it is, and players made now are not "
                 "added to it."));
    return;
  }
  // The copy by its name alone: it lies beside the list, whose folder the notice names already, and
  // a second path would not fit the message pop-up.
  const String keptName = kept.substr(kept.rfind(u'/') + 1);
  ShowNotice(S("The players' list '") + url + S("' was damaged. It is kept as it was beside it, in '") + keptName +
             S("', and every player whose own file is whole is listed again."));
}

// Whether a line leaves a quote open. The list is written with no quote or line end inside a
// value, so such a line was edited by hand, and the reader read the lines after it inside quotes:
// a name it read then may be one no player had.
bool LeavesAQuoteOpen(StringView text) {
  for (const String& line : platform::SplitLines(text))
    if (std::count(line.begin(), line.end(), u'"') % 2 != 0) return true;
  return false;
}

bool isProfileFileThere(const String& name) {
  TProfile probe;
  probe.Name = name;
  return platform::FileType(probe.GetProfileUrl()) != platform::FILETYPE_NONE;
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
  ProfilesListBehind = false;
  ProfilesFileDamaged = false;
  ProfilesBeyondLimit.clear();
  ProfilesRefused.clear();
  const String url = ProfilesFileUrl();
  const int type = platform::FileType(url);
  if (type == platform::FILETYPE_NONE) return;
  String current;
  const size_t limit = static_cast<size_t>(std::max(0, ProfilesMax));
  size_t found = 0;
  size_t named = 0;  // blocks with a name, a player listed twice counted twice
  bool damaged = false;
  bool empty = false;
  std::unordered_set<String> ids;
  // Loaded in list order while the manager has buttons for them; the others stay listed as read.
  auto add = [&](const String& name, const Ref<TBlockFile>& block) {
    ++found;
    if (ProfilesList.size() >= limit) {
      ProfilesBeyondLimit.push_back(block);
      return;
    }
    Ref<TProfile> profile = New<TProfile>();
    profile->Name = name;
    profile->isListed = true;
    profile->Load();
    ProfilesList.push_back(profile);
    if (!CurrentProfile && profile->GetNameId() == current) SetCurrentProfile(profile);
  };
  // The players the list names, loaded once it is known whether it was damaged.
  std::vector<std::pair<String, Ref<TBlockFile>>> fromList;
  String text;
  if (type != platform::FILETYPE_FILE || !platform::LoadText(url, text)) {
    // Left as it is; its players are found by their own files as a damaged list's are.
    ListUnreadable(url);
  } else {
    try {
      // A list of no players is written as a line end alone; a file of no bytes is never written, so
      // it is what a write cut short leaves.
      const String trimmed = platform::Trim(text);
      empty = text.empty();
      damaged = empty || (!trimmed.empty() && trimmed.back() != u'}');
      const int errors = BlockParseErrorCount();
      Ref<TBlockFile> root = ParseBlockText(damaged ? CutToWholeEntries(text) : text, url);
      if (BlockParseErrorCount() != errors) damaged = true;
      if (Ref<TBlockFile> entry = root->isBlock(u"CurrProfile"); entry && entry->GetSize() > 0)
        current = entry->GetString(0);
      for (const Ref<TBlockFile>& block : GetChildBlocks(root, u"Profile")) {
        Ref<TBlockFile> name = block->isBlock(u"Name");
        if (!name || name->GetSize() == 0) {
          damaged = true;
          continue;
        }
        ++named;
        const String id = NameId(name->GetString(0));
        // A second entry of one player would be a second, stale copy whose save wins.
        if (!ids.insert(id).second) {
          AppWarning(S("The players' list '") + url + S("' names '") + NameForNotice(name->GetString(0)) +
                     S("' twice; the player is loaded once."));
          continue;
        }
        // A name no file can be named after (a hand's edit) could never be saved: the list keeps it
        // as it is, and the player is not offered.
        if (!isNameStorable(name->GetString(0))) {
          // Written back it would read as another name, a player never made: the list is kept aside
          // whole instead, as a damaged one is.
          if (isNameWrittenAsItIs(name->GetString(0)))
            ProfilesRefused.push_back(block);
          else
            damaged = true;
          ShowNotice(S("The players' list '") + url + S("' names '") + NameForNotice(name->GetString(0)) +
                     S("', a name no file can be named after. It is left there, and that player is not offered."));
          continue;
        }
        fromList.emplace_back(name->GetString(0), block);
      }
      if (CountProfileBlocks(text) > named || LeavesAQuoteOpen(text)) damaged = true;
    } catch (const std::exception& fault) {
      damaged = true;
      AppWarning(S("The players' list '") + url + S("' could not be read whole: ") +
                 platform::FromUtf8(fault.what()));
    }
    ProfilesFileDamaged = damaged;
    // An empty file has nothing to keep aside, and is damage only when players' files are there.
    if (damaged && !empty) KeepDamagedListAside(url);
  }
  for (const auto& [name, block] : fromList) {
    // A damaged list may read as a name no player ever had (a hand's quote inside a name): written
    // back it would be offered at every start. Only a player whose own file is there is kept; the
    // copy kept aside holds the name as it was.
    if (damaged && !isProfileFileThere(name)) continue;
    add(name, block);
  }
  if (damaged || ProfilesFileUnreadable) {
    const size_t listed = found;
    // The players the damage took are still there in their own files, named by their ids.
    const String extension = u".Profile";
    for (const String& file : platform::ListDir(UserFolder)) {
      if (file.size() <= extension.size() || !file.ends_with(extension)) continue;
      const String id = file.substr(0, file.size() - extension.size());
      String name;
      if (!NameFromId(id, name) || !ids.insert(id).second) continue;
      if (!isNameStorable(name)) {
        ShowNotice(S("The player file '") + UserFolder + file +
                   S("' is left as it is, and its player is not offered: no file can be saved under that name."));
        continue;
      }
      Ref<TBlockFile> block = CreateBlock(u"Profile");
      BlockSetString(block, u"Name", name);
      add(name, block);
    }
    if (empty) {
      ProfilesFileDamaged = found > listed;
      if (ProfilesFileDamaged)
        ShowNotice(S("The players' list '") + url +
                   S("' was empty: every player whose own file is there is listed again."));
    }
  }
  if (!ProfilesBeyondLimit.empty())
    AppWarning(S("The players' list '") + url + S("' names ") + platform::IntToString(static_cast<int>(found)) +
               S(" players; the first ") + platform::IntToString(static_cast<int>(limit)) +
               S(" are loaded, the others stay listed and their files are left as they are."));
  if (!CurrentProfile && !ProfilesList.empty()) SetCurrentProfile(ProfilesList.front());
}

bool SaveProfiles(bool* listSaved) {
  if (listSaved) *listSaved = false;
  if (ProfilesLoaded == 0) return true;
  // Every player's own files first: the list never names a file that is not yet written.
  bool ok = true;
  ProfilesSavingAll = true;
  for (const Ref<TProfile>& profile : ProfilesList)
    if (profile == CurrentProfile || profile->isChanged()) ok = profile->Save() && ok;
  ProfilesSavingAll = false;
  if (ProfilesFileUnreadable) return ok;
  const bool saved = SaveProfilesList();
  if (listSaved) *listSaved = saved;
  return saved && ok;
}

bool SaveProfilesList() {
  if (ProfilesLoaded == 0 || ProfilesFileUnreadable) return false;
  const String url = ProfilesFileUrl();
  Ref<TBlockFile> root = CreateBlock(url);
  if (CurrentProfile && CurrentProfile->isListed) BlockSetString(root, u"CurrProfile", CurrentProfile->GetNameId());
  auto list = [&root](const String& name) {
    Ref<TBlockFile> block = CreateBlock(u"Profile", root);
    BlockSetString(block, u"Name", name);
    BlockSetString(block, u"Id", NameId(name));
  };
  for (const Ref<TProfile>& profile : ProfilesList)
    if (profile->isListed) list(profile->Name);
  for (const Ref<TBlockFile>& listed : ProfilesBeyondLimit) list(BlockGetString(listed, u"Name"));
  for (const Ref<TBlockFile>& listed : ProfilesRefused) list(BlockGetString(listed, u"Name"));
  if (!SaveBlockFile(root)) {
    ProfilesListBehind = true;
    ReportSaveFailure(url, S("The players' list '") + url + S("' could not be written."));
    return false;
  }
  ProfilesListBehind = false;
  ReportSaved(url);
  return true;
}

void KeepAsideFilesOf(TProfile& profile) {
  const String id = profile.GetNameId();
  std::erase_if(ProfilesBeyondLimit,
                [&](const Ref<TBlockFile>& block) { return NameId(BlockGetString(block, u"Name")) == id; });
  for (const String& url : {profile.GetProfileUrl(), profile.GetProfileLevelUrl()}) {
    if (platform::FileType(url) == platform::FILETYPE_NONE) continue;
    const String kept = KeptAsideUrl(url);
    if (platform::RenameFile(url, kept)) {
      // Said on screen: the player would otherwise think those files lost. The copy by its name
      // alone, as it lies beside the file the notice names.
      ShowNotice(S("The file '") + url + S("' was there before ") + profile.Name +
                 S(" took the name. It is kept beside it, as '") + kept.substr(kept.rfind(u'/') + 1) + S("'."));
    } else {
      // Never written over: the new player plays on without saving.
      profile.isFileUnreadable = true;
      ReportSaveFailure(url, S("The file '") + url + S("' is there already and could not be kept aside."));
    }
  }
}

bool isNameStorable(StringView name) {
  // The player's files are named by the id, and written through a temporary file whose name adds
  // some thirty characters; a folder entry holds at most 255 bytes.
  return NameId(name).size() + 40 <= 255 && isNameWrittenAsItIs(name);
}

bool isNameWrittenAsItIs(StringView name) {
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
