// The shipped awards pop-up on a scripted pointer: its 32 awards on eight pages, the cross-fade,
// Next and Prev wrapping, the earned awards' styles, Ok, and a table that lacks an id.
#include <map>

#include "game/shell/GameStartup.h"
#include "support/BuildPaths.h"
#include "tests/game/awards/AwardsFixture.h"

namespace {

using awardstest::AwardBlock;
using awardstest::AwardsFixture;

class AwardsScreenTest : public AwardsFixture {
protected:
  void SetUp() override {
    AwardsFixture::SetUp();
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(testsupport::SourceDir()) / "data";
    for (const char* folder : {"Awards", "Menus"}) {
      fs::copy(shipped / folder, dir_.Path() / folder, fs::copy_options::recursive);
      for (const fs::directory_entry& e : fs::directory_iterator(dir_.Path() / folder))
        if (e.path().extension() == ".svg")
          dir_.Write((fs::path(folder) / e.path().stem()).string() + ".png", mediatest::Bmp(8, 8));
    }
    fs::copy_file(shipped / "Local/en/txt/Awards.txt", dir_.Path() / "Local/en/txt/Awards.txt",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(shipped / "App/Classes.txt", dir_.Path() / "App/Classes.txt");
    platform::ForgetFolderCache();
    // The styles without their fonts: only which style a text takes matters here.
    ClassManager::ResetState();
    ClassManager::LoadClasses();
    title_ = New<TTempScreen>();
    title_->Init(0, u"Title");
    SetScreen(title_);
  }

  // The pop-up set up as the loader does, then opened from the title.
  Ref<TAwardsScreen> Open() {
    CreateAwards();
    AwardsScreenPopUp()->SetupNow();
    GetFrontSeams().ShowAwards();
    Frames(40);
    return AwardsScreenPopUp();
  }

  void Click(const Ref<TGameObject>& widget) {
    ASSERT_TRUE(widget);
    FrameDriver::Click(platform::FloatToInt(widget->x + widget->Dim->w / 2),
                       platform::FloatToInt(widget->y + widget->Dim->h / 2));
  }

  float Alpha(const Ref<TAwardsScreen>& awards, int page) const { return awards->Page[static_cast<size_t>(page)]->RGB->a; }

  Ref<TTempScreen> title_;
};

TEST_F(AwardsScreenTest, TheShippedTableHoldsIdsOneToThirtyTwoThatClimbStatisticByStatistic) {
  Open();
  ASSERT_EQ(AwardList().size(), 32u);
  std::map<int, int> last;  // the threshold last seen of each statistic
  for (size_t i = 0; i < AwardList().size(); ++i) {
    const Ref<TAward>& award = AwardList()[i];
    SCOPED_TRACE(award->id);
    EXPECT_EQ(award->id, static_cast<int>(i) + 1);
    EXPECT_GE(award->Variable, 0);
    EXPECT_GT(award->Value, 0);
    EXPECT_FALSE(award->Name.empty());
    EXPECT_FALSE(award->Descr.empty());
    EXPECT_GT(award->Value, last[award->Variable]);
    last[award->Variable] = award->Value;
  }
  EXPECT_EQ(last.size(), 8u);  // every statistic has its awards
  EXPECT_EQ(Warnings(u"ward"), 0);
  // The first comes with the first level's tenth tile.
  EXPECT_EQ(AwardList()[0]->Variable, 3);
  EXPECT_EQ(AwardList()[0]->Value, 10);
  EXPECT_EQ(AwardList()[0]->isCheckedAtSummary, 0);
}

// An award is checked where its statistic is counted: the summary counts the win's own (its
// mistakes, the gold it pays, the stars), so their awards are queued before the win is saved; the
// play counts the moves, and their awards are queued in the frame of the move, before any win.
TEST_F(AwardsScreenTest, EachShippedAwardIsCheckedWhereItsStatisticIsCounted) {
  struct Counted {
    int statistic;
    int atSummary;
  };
  const Counted counted[] = {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 1}, {7, 1}};
  Open();
  ASSERT_EQ(AwardList().size(), 32u);
  for (const Counted& k : counted) {
    SCOPED_TRACE(platform::ToUtf8(StatNames()[static_cast<size_t>(k.statistic)]));
    int awards = 0;
    for (const Ref<TAward>& award : AwardList()) {
      if (award->Variable != k.statistic) continue;
      ++awards;
      EXPECT_EQ(award->isCheckedAtSummary, k.atSummary) << "award " << award->id;
    }
    EXPECT_GT(awards, 0);
  }
}

TEST_F(AwardsScreenTest, PagesCrossFadeAndNextAndPrevWrap) {
  const Ref<TAwardsScreen> awards = Open();
  ASSERT_EQ(GetCurrentPopUp(), awards);
  ASSERT_EQ(AwardList().size(), 32u);
  for (const Ref<TGameObject>& page : awards->Page) ASSERT_TRUE(page);
  EXPECT_EQ(awards->CurrPage, 0);
  EXPECT_EQ(Alpha(awards, 0), 1.0f);
  EXPECT_EQ(Alpha(awards, 1), 0.0f);
  // Page i holds awards 4 i + 1 to 4 i + 4.
  EXPECT_EQ(awards->SlotTitle[0]->CurrText, FindAward(1)->Name);
  EXPECT_EQ(awards->SlotDescr[31]->CurrText, FindAward(32)->Descr);
  EXPECT_FALSE(FindAward(32)->Descr.empty());

  Click(awards->ButtonNext);
  EXPECT_EQ(awards->CurrPage, 1);
  Frames(1);  // the click is read after the frame's update
  const float rising = Alpha(awards, 1);
  EXPECT_GT(rising, 0.0f);
  EXPECT_LT(rising, 0.2f);
  EXPECT_NEAR(Alpha(awards, 0), 1.0f - rising, 0.001f);
  Frames(30);
  EXPECT_EQ(Alpha(awards, 1), 1.0f);
  EXPECT_EQ(Alpha(awards, 0), 0.0f);

  for (int i = 0; i < 7; ++i) Click(awards->ButtonNext);
  EXPECT_EQ(awards->CurrPage, 0);
  Click(awards->ButtonPrev);
  EXPECT_EQ(awards->CurrPage, 7);
  Click(awards->ButtonPrev);
  EXPECT_EQ(awards->CurrPage, 6);

  Click(awards->ButtonOK);
  Frames(40);
  EXPECT_FALSE(title_->isPopUp(awards));
}

TEST_F(AwardsScreenTest, EarnedAwardsTakeTheAchievedStyles) {
  CurrentProfile->Awards = {u"1", u"6"};
  const Ref<TAwardsScreen> awards = Open();
  const AwardStyles& styles = GetAwardStyles();
  EXPECT_EQ(styles.TitleAchieved->Name, u"AwardTitle_Achieved");
  EXPECT_EQ(styles.TitleNotAchieved->Name, u"AwardTitle_NotAchieved");
  EXPECT_EQ(styles.DescrAchieved->Name, u"AwardDescr_Achieved");
  EXPECT_EQ(styles.DescrNotAchieved->Name, u"AwardDescr_NotAchieved");
  // An earned award shows the pop-in's medal in its well, one not yet earned the lock alone.
  auto medal = [&](size_t slot) { return awards->SlotMedal[slot] && awards->SlotMedal[slot]->isEnabled; };
  auto locked = [&](size_t slot) { return awards->SlotLock[slot] && awards->SlotLock[slot]->isEnabled; };
  for (size_t slot : {0u, 5u}) {
    EXPECT_EQ(awards->SlotTitle[slot]->Class, styles.TitleAchieved) << slot;
    EXPECT_EQ(awards->SlotDescr[slot]->Class, styles.DescrAchieved) << slot;
    EXPECT_TRUE(medal(slot)) << slot;
    EXPECT_FALSE(locked(slot)) << slot;
  }
  for (size_t slot : {1u, 4u, 31u}) {
    EXPECT_EQ(awards->SlotTitle[slot]->Class, styles.TitleNotAchieved) << slot;
    EXPECT_EQ(awards->SlotDescr[slot]->Class, styles.DescrNotAchieved) << slot;
    EXPECT_FALSE(medal(slot)) << slot;
    EXPECT_TRUE(locked(slot)) << slot;
  }
  // Earned while the pop-up is open: the next frame shows it.
  CurrentProfile->Awards.push_back(u"32");
  Frames(1);
  EXPECT_EQ(awards->SlotTitle[31]->Class, styles.TitleAchieved);
  EXPECT_TRUE(medal(31));
  EXPECT_FALSE(locked(31));
}

TEST_F(AwardsScreenTest, AMissingIdLeavesItsSlotEmptyWithOneWarning) {
  std::string blocks;
  for (int id = 1; id <= 32; ++id)
    if (id != 3) blocks += AwardBlock(id, 0, "HintsUsed=1");
  WriteAwards(blocks);
  const Ref<TAwardsScreen> awards = Open();
  EXPECT_EQ(AwardList().size(), 31u);
  EXPECT_TRUE(awards->SlotTitle[2]->CurrText.empty());
  EXPECT_TRUE(awards->SlotDescr[2]->CurrText.empty());
  EXPECT_FALSE(awards->SlotTitle[3]->CurrText.empty());
  EXPECT_EQ(Warnings(u"No award with the id 3;"), 1);
  EXPECT_EQ(Warnings(u"No award with the id"), 1);
  Frames(5);  // drawn and updated without it
}

TEST_F(AwardsScreenTest, APageCrossFadeTakesAThirdOfASecond) {
  const Ref<TAwardsScreen> awards = Open();
  Click(awards->ButtonNext);
  int frames = 0;
  for (; frames < 100 && Alpha(awards, 1) < 1.0f; ++frames) Frames(1);
  EXPECT_NEAR(frames, 20, 2);  // 0.05 a frame
  EXPECT_EQ(Alpha(awards, 0), 0.0f);
}

}  // namespace
