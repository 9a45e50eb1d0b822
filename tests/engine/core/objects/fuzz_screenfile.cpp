// Reads arbitrary bytes as a screen file: its object blocks are made, loaded, bound and written
// back, and the tree is freed. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/objects/ObjectBlocks.h"
#include "engine/core/system/AppError.h"
#include "tests/engine/core/objects/FuzzScreen.h"
#include "platform/Files.h"

using namespace platform;

// A game class with registered fields of every kind, so that "Fields" blocks are read.
class TFuzzFielded : public TGameObject {
  QT_CLASS(TFuzzFielded);
  TFuzzFielded() : Steps(3), Words(2), Links(2) { InitCreatedGameObject(*this); }
  int Count = 0;
  float Speed = 0;
  String Title;
  Ref<TGameObject> Target;
  std::vector<int> Steps;
  std::vector<String> Words;
  std::vector<Ref<TGameObject>> Links;
  void OnRegisterFields() override {
    for (const char16_t* name : {u"Count", u"Speed", u"Title", u"Target", u"Steps", u"Words", u"Links"})
      RegisterField(name);
  }
};

QT_REGISTER_CLASS(TFuzzFielded, TGameObject) {
  c.Field("Count", &TFuzzFielded::Count);
  c.Field("Speed", &TFuzzFielded::Speed);
  c.Field("Title", &TFuzzFielded::Title);
  c.Field("Target", &TFuzzFielded::Target);
  c.Field("Steps", &TFuzzFielded::Steps);
  c.Field("Words", &TFuzzFielded::Words);
  c.Field("Links", &TFuzzFielded::Links);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzFielded::StaticClass();
  // Reports would otherwise go to standard error on every run.
  static const bool quiet = (SetReportSink([](ReportKind, const String&) {}), true);
  (void)quiet;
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

  Ref<TBlockFile> out = CreateBlock(u"fuzz.AppScreen");
  screen->SaveChildren(out);
  (void)BlockFileText(*out);
  screen->Free();
  ClearRecentReports();
  return 0;
}
