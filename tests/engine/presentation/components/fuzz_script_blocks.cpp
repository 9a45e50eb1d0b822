// Reads arbitrary bytes as a screen file whose objects carry scripts, triggers, primitives, curves
// and sound sources: the blocks are loaded and bound, the triggers' copies play a few updates, the
// tree is written back and freed. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "tests/engine/core/objects/FuzzScreen.h"
#include "engine/presentation/components/ScriptComponents.h"
#include "platform/Files.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (InstallScriptComponents(), SetReportSink([](ReportKind, const String&) {}), true);
  (void)installed;
  const String text = DecodeText(std::string(reinterpret_cast<const char*>(data), size));
  Ref<TBlockFile> root = ParseBlockText(text, u"fuzz.AppScreen");
  auto screen = New<FuzzScreen>();
  SetScreenBeingLoaded(screen.Get());
  TAppObj::SetLoadingFile(u"fuzz.AppScreen");
  screen->LoadChildren(root);
  screen->FinishLoading();
  for (size_t i = 0; i < screen->requests.size(); ++i) screen->requests[i]->Run();
  screen->requests.clear();
  SetScreenBeingLoaded(nullptr);
  TAppObj::SetLoadingFile(u"");

  TList<TAppObj> all;
  screen->FindAllObjects(all);
  for (int frame = 0; frame < 3; ++frame)
    for (const Ref<TAppObj>& obj : all)
      if (auto* g = dynamic_cast<TGameObject*>(obj.Get())) {
        if (frame == 0) StartTriggers(*g);
        PlayTriggers(*g);
      }

  Ref<TBlockFile> out = CreateBlock(u"fuzz.AppScreen");
  screen->SaveChildren(out);
  (void)BlockFileText(*out);
  screen->Free();
  // Sound sources queue their sounds with the loader; nothing is loaded here.
  Loader::Clear();
  ClearRecentReports();
  return 0;
}
