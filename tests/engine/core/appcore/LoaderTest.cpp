// The loader's queues: one screen, else one pop-up, else a run of assets cut after the first one
// over 16 ms, else one function, on a replaced clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recording.h"

using namespace appcoretest;

namespace {

// An asset whose loading takes a given time on the replaced clock.
class SlowAsset : public TAppAsset {
public:
  int ms = 0;
  void OnLoad() override {
    Now() += ms;
    Log().Note("load " + platform::ToUtf8(Url));
  }
};

Ref<SlowAsset> Slow(const char* url, int ms) {
  Ref<SlowAsset> a = New<SlowAsset>();
  a->Url = platform::S(url);
  a->ms = ms;
  return a;
}

using LoaderTest = FolderFixture;

TEST_F(LoaderTest, AssetsLoadInRunsCutAfterTheFirstOneOver16Ms) {
  struct Case {
    const char* name;
    std::vector<int> times;
    std::vector<int> perCall;  // assets loaded by each call until the queue is empty
  };
  const Case cases[] = {
      {"ten of 5 ms", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {10}},
      {"40 ms then 1 ms", {40, 1}, {1, 1}},
      {"16 ms is not over", {16, 16, 16}, {3}},
      {"17 ms is over", {17, 17, 3}, {1, 1, 1}},
      {"a slow one in the middle", {1, 2, 30, 4, 50, 6}, {3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loader::Clear();
    for (size_t i = 0; i < c.times.size(); ++i) AddAsset(Slow(std::to_string(i).c_str(), c.times[i]));
    std::vector<int> perCall;
    while (!Loader::Assets().empty()) {
      const size_t before = Loader::Assets().size();
      EXPECT_EQ(Loader::LoadNext(), 0);
      perCall.push_back(static_cast<int>(before - Loader::Assets().size()));
    }
    EXPECT_EQ(perCall, c.perCall);
    EXPECT_EQ(Loader::LoadNext(), 1);
  }
}

TEST_F(LoaderTest, ScreensThenPopUpsThenAssetsThenFunctionsOneStepEach) {
  Ref<RecScreen> s1 = MakeScreen<RecScreen>("S1");
  Ref<RecScreen> off = MakeScreen<RecScreen>("Off");
  off->isAutoSetup = 0;
  Ref<RecPopUp> p = MakeScreen<RecPopUp>("P");
  Loader::AddFunction([] { Log().Note("function 1"); });
  Loader::AddFunction(nullptr);  // no function, nothing queued
  QueueLoaderFunction([] { Log().Note("function 2"); });
  AddAsset(Slow("a", 1));
  AddAsset(Slow("b", 1));
  Ref<RecScreen> s2 = MakeScreen<RecScreen>("S2");  // registered late: still before the pop-up
  Log().Clear();
  std::vector<std::vector<std::string>> steps;
  int calls = 0;
  while (Loader::LoadNext(true) == 0 && ++calls < 20) {
    steps.push_back(Log().With(""));
    Log().Clear();
  }
  const std::vector<std::vector<std::string>> expected = {
      {"S1.OnSetup"}, {}, {"S2.OnSetup"}, {"P.OnSetup"}, {"load a", "load b"}, {"function 1"}, {"function 2"}};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(off->isSetupedAllready, 0);  // taken off the queue without a set-up
  EXPECT_EQ(Loader::LoadNext(), 1);
  EXPECT_EQ(Loader::LoadNext(), 1);
}

TEST_F(LoaderTest, QueueingTheRegisteredScreensSkipsTheQueuedOnes) {
  Ref<RecScreen> s1 = MakeScreen<RecScreen>("S1");
  Ref<RecPopUp> p1 = MakeScreen<RecPopUp>("P1");
  Ref<RecScreen> s2 = MakeScreen<RecScreen>("S2");
  Loader::LoadNext();  // S1 set up and off the queue
  QueueScreensForLoader();
  ASSERT_EQ(Loader::Screens().size(), 2u);
  EXPECT_EQ(Loader::Screens()[0], s2);
  EXPECT_EQ(Loader::Screens()[1], s1);
  EXPECT_EQ(Loader::PopUps().size(), 1u);
  // Set up once, whatever the queue says.
  while (Loader::LoadNext() == 0) {
  }
  EXPECT_EQ(Log().Count("S1.OnSetup"), 1);
}

}  // namespace
