// The saves of the players' files with a kill or a failed write at each of their steps: a new
// player's name, a deleted player and the saves of every player. The next start finds every
// listed player's file, each player's progress as it was or as it was being saved, and never a
// player lost; a game that plays on after a failed write saves it all at its next save.
#include "ProfileFixture.h"

#include <map>

#include "game/profiles/ProfileManager.h"
#include "gamebase/screens/PopUp.h"
#include "support/FileFaults.h"

namespace profiletest {
namespace {

using testsupport::Fault;

class SaveFaults : public ProfileFixture, public ::testing::WithParamInterface<Fault> {
protected:
  void TearDown() override {
    PendingNotices().clear();
    FailingSaves().clear();
    ProfileFixture::TearDown();
  }

  // The players on disk as a save of them leaves them, then read back as the game starts: ANN
  // with 100 gold and BO with 200 and a level in progress, BO current.
  void Begin() {
    EmptyUserFolder();
    ResetProfiles();
    ProfilesLoaded = 1;
    for (auto [name, gold] : {std::pair{u"ANN", 100}, std::pair{u"BO", 200}}) {
      Ref<TProfile> p = New<TProfile>();
      p->Name = name;
      p->Gold = gold;
      p->Stage = 2;
      ProfilesList.push_back(p);
      SetCurrentProfile(p);
    }
    CurrentProfile->LoadCurrLevel();
    ASSERT_TRUE(SaveProfiles());
    ResetProfiles();
    LoadProfiles();
    ASSERT_EQ(ProfilesList.size(), 2u);
    ASSERT_EQ(CurrentProfile->Name, u"BO");
  }

  struct Start {
    std::map<String, int> gold;  // every listed player's gold
    String current;
    bool boLevel = false;  // BO's level in progress came back
  };
  // What a start of the game finds now; every listed player has their file. The state of this
  // run is put back after, so it can play on.
  Start NextStart() {
    const std::vector<Ref<TProfile>> list = ProfilesList;
    const Ref<TProfile> current = CurrentProfile;
    const bool behind = ProfilesListBehind;
    const std::vector<Ref<TBlockFile>> beyond = ProfilesBeyondLimit;
    ResetProfiles();
    LoadProfiles();
    Start start;
    for (const Ref<TProfile>& p : ProfilesList) {
      EXPECT_EQ(platform::FileType(p->GetProfileUrl()), platform::FILETYPE_FILE)
          << platform::ToUtf8(p->Name) << " is listed without a file";
      start.gold[p->Name] = p->Gold;
      if (p->Name == u"BO") start.boLevel = p->CurrLevel != nullptr;
    }
    if (CurrentProfile) start.current = CurrentProfile->Name;
    ResetProfiles();
    ProfilesList = list;
    CurrentProfile = current;
    ProfilesLoaded = 1;
    ProfilesListBehind = behind;
    ProfilesBeyondLimit = beyond;
    return start;
  }
  Ref<TProfile> Player(const char16_t* name) {
    for (const Ref<TProfile>& p : ProfilesList)
      if (p->Name == name) return p;
    return nullptr;
  }
};

TEST_P(SaveFaults, ANewPlayersNameLosesNoOnesProgress) {
  const Fault fault = GetParam();
  Ref<TProfileManager> manager;
  testsupport::ForEachFileStep(
      fault,
      [&] {
        Begin();
        CurrentProfile->AddGold(5);  // BO played on since the last save
        manager = New<TProfileManager>();
      },
      [&] { manager->Addprofile(u"cy"); },
      [&](const testsupport::FaultPoint&) {
        Start start = NextStart();
        EXPECT_EQ(start.gold[u"ANN"], 100);
        EXPECT_TRUE(start.gold[u"BO"] == 200 || start.gold[u"BO"] == 205) << start.gold[u"BO"];
        EXPECT_TRUE(start.boLevel);
        if (fault == Fault::Kill) return;
        // The new player plays and the play screen saves them as their level starts: from then
        // on they are listed with their progress; the application end saves everyone.
        ASSERT_EQ(CurrentProfile->Name, u"CY");
        CurrentProfile->AddGold(3);
        CurrentProfile->Save();
        start = NextStart();
        EXPECT_EQ(start.gold[u"CY"], 3);
        EXPECT_EQ(start.current, u"CY");
        ASSERT_TRUE(SaveProfiles());
        start = NextStart();
        EXPECT_EQ(start.gold[u"ANN"], 100);
        EXPECT_EQ(start.gold[u"BO"], 205);
        EXPECT_EQ(start.gold[u"CY"], 3);
      });
}

TEST_P(SaveFaults, ADeletedPlayerIsGoneOrThereWhole) {
  const Fault fault = GetParam();
  Ref<TProfileManager> manager;
  testsupport::ForEachFileStep(
      fault,
      [&] {
        Begin();
        manager = New<TProfileManager>();
      },
      [&] { manager->DeleteCurrProfile(); },
      [&](const testsupport::FaultPoint&) {
        Start start = NextStart();
        EXPECT_EQ(start.gold[u"ANN"], 100);
        // Still listed, then with their progress and level; or not listed at all.
        if (start.gold.count(u"BO")) {
          EXPECT_EQ(start.gold[u"BO"], 200);
          EXPECT_TRUE(start.boLevel);
        }
        if (fault == Fault::Kill) return;
        ASSERT_TRUE(SaveProfiles());  // the application end
        start = NextStart();
        EXPECT_EQ(start.gold.size(), 1u);
        EXPECT_EQ(start.current, u"ANN");
      });
}

TEST_P(SaveFaults, EveryPlayersSaveKeepsTheOldOrTheNewProgress) {
  const Fault fault = GetParam();
  testsupport::ForEachFileStep(
      fault,
      [&] {
        Begin();
        Player(u"ANN")->AddGold(1);
        Player(u"BO")->AddGold(2);
      },
      [&] { SaveProfiles(); },
      [&](const testsupport::FaultPoint&) {
        Start start = NextStart();
        EXPECT_TRUE(start.gold[u"ANN"] == 100 || start.gold[u"ANN"] == 101) << start.gold[u"ANN"];
        EXPECT_TRUE(start.gold[u"BO"] == 200 || start.gold[u"BO"] == 202) << start.gold[u"BO"];
        EXPECT_TRUE(start.boLevel);
        EXPECT_EQ(start.current, u"BO");
        if (fault == Fault::Kill) return;
        ASSERT_TRUE(SaveProfiles());
        start = NextStart();
        EXPECT_EQ(start.gold[u"ANN"], 101);
        EXPECT_EQ(start.gold[u"BO"], 202);
      });
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaults, ::testing::Values(Fault::Kill, Fault::Fail),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                           return std::string(info.param == Fault::Kill ? "Kill" : "Fail");
                         });

}  // namespace
}  // namespace profiletest
