// Screen files as a damaged or hostile data folder has them: nesting far deeper than any screen,
// ids at the top of their range.
#include <gtest/gtest.h>

#include <string>

#include "Recording.h"
#include "engine/core/system/AppError.h"
#include "platform/Files.h"

using namespace appcoretest;

namespace {

class DamagedScreenTest : public FolderFixture {
protected:
  void SetUp() override {
    FolderFixture::SetUp();
    ClearRecentReports();
  }
  // Writes the screen file of a screen called name.
  void WriteScreen(const char* name, const std::string& text) {
    const String folder = ScreensFolder + platform::FromUtf8(name) + u"/";
    platform::CreateDir(folder, true);
    ASSERT_TRUE(platform::WriteFileAtomic(folder + platform::FromUtf8(name) + u".AppScreen", text));
  }
  bool Reported(const char16_t* part) const {
    for (const ReportLine& r : RecentReports())
      if (r.text.find(part) != String::npos) return true;
    return false;
  }
};

TEST_F(DamagedScreenTest, ObjectsNestedFarTooDeepAreLeftOutWithAReport) {
  constexpr int kDepth = 200000;
  std::string text;
  text.reserve(kDepth * 10);
  for (int i = 0; i < kDepth; ++i) text += "Object{\n";
  for (int i = 0; i < kDepth; ++i) text += "}\n";
  WriteScreen("Deep", text);

  Ref<RecScreen> s = MakeScreen<RecScreen>("Deep");
  s->Setup();
  int depth = 0;
  for (TAppObj* o = s.Get(); o->Children.Count() > 0; o = o->Children.First().Get()) ++depth;
  EXPECT_GT(depth, 10);
  EXPECT_LT(depth, 1000);
  EXPECT_TRUE(Reported(u"nested more than"));
  EXPECT_TRUE(Reported(u"Deep.AppScreen"));
}

TEST_F(DamagedScreenTest, NoIdAboveTheLargestLeavesTheDuplicateAsItIs) {
  WriteScreen("Ids",
              "Object{\n\tType = 0\n\tBase = \"a\", 2147483647\n}\n"
              "Object{\n\tType = 0\n\tBase = \"b\", 2147483647\n}\n");
  Ref<RecScreen> s = MakeScreen<RecScreen>("Ids");
  s->Setup();
  Ref<TGameObject> b = s->FindGameObject(u"b");
  ASSERT_FALSE(b.IsNull());
  EXPECT_EQ(b->Id, 2147483647);
  EXPECT_TRUE(Reported(u"Duplicate Object Id '2147483647'"));
  EXPECT_TRUE(Reported(u"No object id is left above 2147483647"));
  // An object made later on the same screen keeps the id it has.
  Ref<TGameObject> c = New<TGameObject>();
  s->AddChild(c);
  EXPECT_EQ(s->GetNewId(), 0);
}

TEST_F(DamagedScreenTest, AnUnknownClassOrTypeNamesTheObjectAndTheFile) {
  WriteScreen("Odd",
              "Object{\n\tType = 2, \"TU\"\n\tBase = \"Pic\", 1\n}\n"
              "Object{\n\tType = 999\n\tBase = \"Odd9\", 2\n}\n");
  Ref<RecScreen> s = MakeScreen<RecScreen>("Odd");
  s->Setup();
  // The objects are there, plain, so the screen goes on.
  EXPECT_TRUE(s->FindGameObject(u"Pic"));
  const String file = s->FileUrl;
  ASSERT_NE(file.find(u"Odd.AppScreen"), String::npos);
  EXPECT_TRUE(Reported((u"Unknown GameObject class 'TU'! (object 'Pic' in '" + file + u"')").c_str()));
  EXPECT_TRUE(Reported((u"Unknown GameObject type '999'! (object 'Odd9' in '" + file + u"')").c_str()));
}

}  // namespace
