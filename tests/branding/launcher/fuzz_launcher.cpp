// Feeds arbitrary bytes to the more-games description reader as "launcher.dat" and checks that a
// reading either fails with its error and nothing shown, or lists its icons numbered in order.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "branding/launcher/Launcher.h"
#include "engine/core/datafiles/Folders.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/tmp/fuzz_launcher.XXXXXX";
    const char* made = mkdtemp(name);
    if (!made) std::abort();
    const std::string f = std::string(made) + "/";
    std::system(("mkdir -p '" + f + "launcher/package'").c_str());
    return f;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = Folder();
  {
    std::ofstream out(folder + "launcher/package/launcher.dat", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  BaseDir = platform::FromUtf8(folder + "data/");
  Ref<TLauncher> l = New<TLauncher>();
  l->appId = u"me";
  l->preferencesLocation = platform::FromUtf8(folder);
  l->Setup();
  Check(l->loading == 0);
  Check((l->corrupted == 1) == !l->error.empty());
  if (l->corrupted) {
    Check(l->version == 0 && l->IconCount() == 0 && !l->baner);
  } else {
    int nr = 0;
    for (const Ref<TLauncherIcon>& icon : l->icons) {
      Check(icon->nr == nr++);
      Check(icon->appId != u"me");
      Check(icon->url.find(u"$UTMSOURCE$") == String::npos);
    }
    Check(l->iconsX >= 512 && l->iconsX <= 812);
  }
  return 0;
}
