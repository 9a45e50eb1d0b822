/*
 * Backs the object tests with a screen root that loads and saves its children as block text, a log
 * that recorders write to, and lookups over the collected reports. The log and the reports are
 * global, so tests clear them before an action whose output they compare.
 */
#include "ObjectsTestSupport.h"

#include <algorithm>
#include <limits>

using namespace platform;

namespace objtest {

QT_REGISTER_CLASS(TTestScreen, TAppObj) {}
QT_REGISTER_CLASS(TRecorder, TGameObject) {}
QT_REGISTER_CLASS(TAwardLike, TGameObject) {}
QT_REGISTER_CLASS(TUIButton, TGameObject) {}
QT_REGISTER_CLASS(TFielded, TGameObject) {
  c.Field("Count", &TFielded::Count);
  c.Field("Speed", &TFielded::Speed);
  c.Field("Title", &TFielded::Title);
  c.Field("Target", &TFielded::Target);
  c.Field("Steps", &TFielded::Steps);
  c.Field("Weights", &TFielded::Weights);
  c.Field("Words", &TFielded::Words);
  c.Field("Links", &TFielded::Links);
  c.Field("Special", &TFielded::Special);
  c.Field("Unsaved", &TFielded::Unsaved);
}

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

int TTestScreen::GetNewId() {
  int highest = 0;
  TList<TAppObj> all;
  FindAllObjects(all);
  for (const Ref<TAppObj>& obj : all)
    if (dynamic_cast<TGameObject*>(obj.Get())) highest = std::max(highest, obj->Id);
  // One above the highest id among the game objects in the tree; plain objects do not count. At
  // the largest int there is no next number, and 0 is returned instead of overflowing.
  return highest == std::numeric_limits<int>::max() ? 0 : highest + 1;
}

void TTestScreen::ResolveRequests() {
  while (!Requests.empty()) {
    Ref<TAppRequest> request = Requests.front();
    // The request leaves the queue before it runs, so Run may add further requests, which this
    // loop then picks up too.
    Requests.erase(Requests.begin());
    request->Run();
  }
}

void TTestScreen::LoadText(const std::string& text, const std::string& fileName) {
  Ref<TBlockFile> root = ParseBlockText(FromUtf8(text), FromUtf8(fileName));
  SetScreenBeingLoaded(this);
  TAppObj::SetLoadingFile(FromUtf8(fileName));
  LoadChildren(root);
  FinishLoading();
  ResolveRequests();
  TAppObj::SetLoadingFile(u"");
  SetScreenBeingLoaded(nullptr);
}

std::string TTestScreen::SaveText() {
  Ref<TBlockFile> root = CreateBlock(u"test.AppScreen");
  SaveChildren(root);
  return ToUtf8(BlockFileText(*root));
}

void TRecorder::Note(const char* hook) const { Log().push_back(ToUtf8(Name) + "." + hook); }

// Links(2) makes two entries, while the braces beside it list the values themselves.
TFielded::TFielded() : Steps{1, 2, 3}, Weights{0.5f, 0.25f}, Words{u"a", u"b"}, Links(2) {
  InitCreatedGameObject(*this);
}

void TFielded::OnRegisterFields() {
  for (const char* name : {"Count", "Speed", "Title", "Target", "Steps", "Weights", "Words", "Links",
                           "Special"})
    RegisterField(FromUtf8(name));
}

std::vector<std::string> Reports() {
  std::vector<std::string> out;
  for (const ReportLine& line : RecentReports()) out.push_back(ToUtf8(line.text));
  return out;
}

bool HasReport(const std::string& text) {
  auto all = Reports();
  // The whole text has to match; HasReportContaining accepts a part of one.
  return std::find(all.begin(), all.end(), text) != all.end();
}

bool HasReportContaining(const std::string& piece) {
  for (const std::string& line : Reports())
    if (line.find(piece) != std::string::npos) return true;
  return false;
}

}  // namespace objtest
