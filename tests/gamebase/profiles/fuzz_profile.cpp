// Random player files through the profile loader: a profile file (first byte even) or a players'
// list (odd). Nothing may crash, hang or throw, and what is saved must load back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/datafiles/Folders.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/profiles/ProfilesFile.h"
#include "platform/Files.h"

namespace {

std::string Folder() {
  static const std::string folder = [] {
    char shm[] = "/dev/shm/qt-fuzz-profile-XXXXXX";
    char tmp[] = "/tmp/qt-fuzz-profile-XXXXXX";
    const char* made = mkdtemp(shm);
    if (!made) made = mkdtemp(tmp);
    if (!made) std::abort();
    static std::string path;
    path = made;
    std::atexit([] { std::filesystem::remove_all(path); });
    return path + "/";
  }();
  return folder;
}

void Reset() {
  ProfilesList.clear();
  CurrentProfile = nullptr;
  ProfilesLoaded = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string folder = Folder();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
  UserFolder = platform::FromUtf8(folder);
  platform::ForgetFolderCache();
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    platform::WriteFileAtomic(UserFolder + u"Profiles.dat", "Profile{\n\tName = \"A\"\n}\n");
    platform::WriteFileAtomic(UserFolder + u"65.Profile", body);
  } else {
    platform::WriteFileAtomic(UserFolder + u"Profiles.dat", body);
  }

  Reset();
  LoadProfiles();
  std::vector<Ref<TProfile>> first = ProfilesList;
  SaveProfiles();
  Reset();
  LoadProfiles();
  if (ProfilesList.size() != first.size()) std::abort();
  for (size_t i = 0; i < first.size(); ++i) {
    const TProfile& a = *first[i];
    const TProfile& b = *ProfilesList[i];
    // Two players of one name share a file; the last one saved is what both read back.
    bool shared = false;
    for (size_t j = 0; j < first.size(); ++j) shared = shared || (j != i && first[j]->Name == a.Name);
    if (!isNameStorable(a.Name) || shared) continue;
    if (b.Name != a.Name || b.Gold != a.Gold || b.Stage != a.Stage || b.Stats != a.Stats ||
        b.Levels.size() != a.Levels.size() || b.Awards != a.Awards)
      std::abort();
  }
  Reset();
  return 0;
}
