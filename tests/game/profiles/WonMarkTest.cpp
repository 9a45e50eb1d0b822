// The mark of a won board: the board the save of a win leaves behind is dropped, and only that
// board. Another board of the same length, the player's next level, a replay of the won level, a
// mark whose file is gone and another player's board all load as the level in progress.
#include "ProfileFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "gamebase/screens/PopUp.h"
#include "support/FileFaults.h"

namespace profiletest {
namespace {

class WonMarkTest : public ProfileFixture {
protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    EmptyUserFolder();
  }
  void TearDown() override {
    PendingNotices().clear();
    FailingSaves().clear();
    ProfileFixture::TearDown();
  }
  // The mark of a file of these bytes, taken outside the per-user folder.
  String MarkOf(const std::string& bytes) const {
    const std::string path = dir_.Write("marked", bytes);
    platform::ForgetFolderCache();
    const String mark = FileMark(U(path));
    std::filesystem::remove(path);
    platform::ForgetFolderCache();
    return mark;
  }
  // The board the stand-in saver writes for a level: the shipped file's path.
  std::string Board(int stage, int level) const {
    return platform::ToUtf8(Level("Level-" + std::to_string(stage) + "-" + std::to_string(level) + ".ml"));
  }
  // A player's file at stage 4, level 2, with the mark when one is given.
  static void WriteProfile(const std::string& id, const std::string& name, const String& mark) {
    std::string text = "Data{\n\tName = \"" + name + "\"\n\tStage = 4\n\tLevel = 2\n\tGold = 50\n";
    if (!mark.empty()) text += "\tWonLevelFile = \"" + platform::ToUtf8(mark) + "\"\n";
    WriteUser(id + ".Profile", text + "}\nLog{\n\tLevel = \"4 2 3 0 0 1 1\"\n}\n");
  }
  // The player as the next start of the game reads them.
  Ref<TProfile> Reloaded(const char16_t* name) {
    platform::ForgetFolderCache();
    Ref<TProfile> p = Named(name);
    p->Load();
    return p;
  }
};

// Each row changes one input of the mark against the board on disk: only the marked board itself
// is dropped (and deleted), any other loads and stays.
TEST_F(WonMarkTest, OnlyTheMarkedBoardItselfIsDroppedAtLoad) {
  const std::string won = Board(4, 2);
  const std::string sameLength = Board(4, 3);
  ASSERT_EQ(won.size(), sameLength.size());
  const String mark = MarkOf(won);
  const size_t dash = mark.find(u'-');
  ASSERT_NE(dash, String::npos);
  struct Case {
    const char* name;
    std::string onDisk;
    String mark;
    bool dropped;
  };
  const Case cases[] = {
      {"the marked board", won, mark, true},
      {"another board of the same length", sameLength, mark, false},
      {"the board's hash with another length", won,
       platform::IntToString(static_cast<int>(won.size()) + 1) + mark.substr(dash), false},
      {"the board's length with another hash", won, mark.substr(0, dash + 1) + String(16, u'0'), false},
      {"the board one byte longer", won + "\n", mark, false},
      {"no mark", won, String(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyUserFolder();
    WriteProfile("65-78-78", "ANN", c.mark);
    WriteUser("65-78-78.Level", c.onDisk);
    loads.clear();
    Ref<TProfile> p = Reloaded(u"ANN");
    EXPECT_EQ(p->CurrLevel == nullptr, c.dropped);
    EXPECT_EQ(UserHas("65-78-78.Level"), !c.dropped);
    if (!c.dropped) {
      EXPECT_EQ(ReadUser("65-78-78.Level"), c.onDisk);
      EXPECT_EQ(loads, std::vector<String>{UserFolder + u"65-78-78.Level"});
    }
    EXPECT_EQ(p->Gold, 50);
    EXPECT_TRUE(UserHas("65-78-78.Profile"));
  }
}

// A mark is the player's own: another player's board of the same bytes is theirs to play.
TEST_F(WonMarkTest, AMarkDropsOnlyItsOwnPlayersBoard) {
  const std::string board = Board(4, 2);
  WriteProfile("65-78-78", "ANN", MarkOf(board));
  WriteUser("65-78-78.Level", board);
  WriteProfile("66-79", "BO", String());
  WriteUser("66-79.Level", board);
  for (const char16_t* name : {u"ANN", u"BO"}) {
    SCOPED_TRACE(platform::ToUtf8(name));
    Ref<TProfile> p = Reloaded(name);
    const bool ann = String(name) == u"ANN";
    EXPECT_EQ(p->CurrLevel == nullptr, ann);
    EXPECT_EQ(UserHas(ann ? "65-78-78.Level" : "66-79.Level"), !ann);
  }
  EXPECT_EQ(ReadUser("66-79.Level"), board);
}

// A mark whose board is no longer there is forgotten at the next save: a replay of the won level,
// whose board has the same bytes, is kept in progress.
TEST_F(WonMarkTest, AMarkWithNoFileIsForgottenAtTheNextSave) {
  WriteProfile("65-78-78", "ANN", MarkOf(Board(4, 2)));
  Ref<TProfile> p = Reloaded(u"ANN");
  EXPECT_FALSE(p->CurrLevel);
  ASSERT_TRUE(p->Save());
  p->FLOW_PlayLevelFromMap(4, 2);
  ASSERT_TRUE(p->Save());
  EXPECT_EQ(ReadUser("65-78-78.Level"), Board(4, 2));
  EXPECT_EQ(ReadUser("65-78-78.Profile").find("WonLevelFile"), std::string::npos);
  Ref<TProfile> q = Reloaded(u"ANN");
  ASSERT_TRUE(q->CurrLevel) << "the replay's board was taken for the won one";
  EXPECT_TRUE(UserHas("65-78-78.Level"));
}

// A save writes the board, then the player's file, then deletes a won board; a write that fails
// fails the save, told by the file's name, and the other file is written all the same.
TEST_F(WonMarkTest, ASaveWritesTheBoardThenThePlayersFileAndFailsWhenEitherFails) {
  struct Case {
    const char* name;
    const char* failing;  // the file whose placing fails; null for none
    bool saved;
  };
  const Case cases[] = {
      {"both written", nullptr, true},
      {"the board's write fails", ".Level", false},
      {"the player's file's write fails", ".Profile", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyUserFolder();
    Ref<TProfile> p = Named(u"ANN");
    p->Gold = 50;
    p->FLOW_PlayLevelFromMap(4, 2);
    std::vector<std::string> placed;
    const std::string failing = c.failing ? c.failing : "-";
    platform::SetFileStepHook([&](platform::FileStep step, const std::string& path) {
      if (step != platform::FileStep::Rename) return true;
      placed.push_back(path.substr(path.rfind('/') + 1));
      return !path.ends_with(failing);
    });
    EXPECT_EQ(p->Save(), c.saved);
    platform::SetFileStepHook(nullptr);
    EXPECT_EQ(placed, (std::vector<std::string>{"65-78-78.Level", "65-78-78.Profile"})) << "not the board first";
    EXPECT_EQ(UserHas("65-78-78.Level"), failing != ".Level");
    EXPECT_EQ(UserHas("65-78-78.Profile"), failing != ".Profile");
    ASSERT_EQ(PendingNotices().size(), c.saved ? 0u : 1u);
    if (!c.saved) {
      EXPECT_NE(PendingNotices()[0].find(UserFolder + u"65-78-78" + U(failing) + u"'"), String::npos);
    }
  }
}

// The save of a win with a kill or a failed write at each of its steps, then the game (or its next
// start) goes on to a level, the next one or the won one again, and saves it: the board of that
// level is on disk and loads again, and the player's file is there. The next level's board has the
// won board's length, the replay's its bytes.
class WonMarkFaults : public WonMarkTest, public ::testing::WithParamInterface<testsupport::Fault> {
protected:
  // The board as the win leaves it: other bytes than the same level's board at its start, of the
  // same length.
  static void Finish(const Ref<TProfile>& p) {
    String& board = Cast<FakeLevel>(p->CurrLevel)->path;
    board.replace(board.size() - 3, 3, u".ok");
  }
};

TEST_P(WonMarkFaults, TheBoardPlayedAfterAWinsSaveIsKept) {
  const testsupport::Fault fault = GetParam();
  struct Next {
    const char* name;
    int stage, level;
  };
  for (const Next next : {Next{"the next level", 4, 3}, Next{"the won level again", 4, 2}}) {
    SCOPED_TRACE(next.name);
    Ref<TProfile> p;
    const int steps = testsupport::ForEachFileStep(
        fault,
        [&] {
          EmptyUserFolder();
          p = Named(u"ANN");
          p->Gold = 50;
          p->FLOW_PlayLevelFromMap(4, 2);
          ASSERT_TRUE(p->Save());  // as the play screen saves the level as it starts
          Finish(p);
          p->FLOW_UpdateLevelData();
          p->FLOW_LevelWonRecorded();
          ASSERT_FALSE(p->WonLevelFile.empty());
        },
        [&] { p->Save(); },
        [&](const testsupport::FaultPoint&) {
          // What a start finds now: the win recorded and its board gone, or neither.
          const Ref<TProfile> start = Reloaded(u"ANN");
          const Ref<TProfileLevel> won = start->GetLevelData(2, 4, 0);
          EXPECT_NE(won && won->Played == 1, start->CurrLevel != nullptr) << "the win and its board, or neither";
          // Killed: the next start reads the files; failed: the game plays on.
          Ref<TProfile> player = fault == testsupport::Fault::Kill ? Reloaded(u"ANN") : p;
          player->FLOW_PlayLevelFromMap(next.stage, next.level);
          ASSERT_TRUE(player->Save());
          EXPECT_EQ(ReadUser("65-78-78.Level"), Board(next.stage, next.level));
          Ref<TProfile> q = Reloaded(u"ANN");
          ASSERT_TRUE(q->CurrLevel) << "the board in progress was deleted as the won one";
          EXPECT_EQ(LevelPath(q), UserFolder + u"65-78-78.Level");
          EXPECT_TRUE(UserHas("65-78-78.Profile"));
          if (fault == testsupport::Fault::Fail) {
            const Ref<TProfileLevel> record = q->GetLevelData(2, 4, 0);
            EXPECT_TRUE(record && record->Played == 1) << "the win was lost";
          }
        });
    // The player's file and the won board's deletion.
    EXPECT_GE(steps, 7);
    // Without a fault the win's save deletes the won board, and the mark with it.
    EmptyUserFolder();
    p = Named(u"ANN");
    p->FLOW_PlayLevelFromMap(4, 2);
    ASSERT_TRUE(p->Save());
    Finish(p);
    p->FLOW_UpdateLevelData();
    p->FLOW_LevelWonRecorded();
    ASSERT_TRUE(p->Save());
    EXPECT_FALSE(UserHas("65-78-78.Level"));
    EXPECT_TRUE(p->WonLevelFile.empty());
    p->FLOW_PlayLevelFromMap(next.stage, next.level);
    ASSERT_TRUE(p->Save());
    EXPECT_EQ(ReadUser("65-78-78.Profile").find("WonLevelFile"), std::string::npos);
    EXPECT_TRUE(Reloaded(u"ANN")->CurrLevel);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, WonMarkFaults, ::testing::Values(testsupport::Fault::Kill, testsupport::Fault::Fail),
                         [](const ::testing::TestParamInfo<testsupport::Fault>& info) {
                           return std::string(info.param == testsupport::Fault::Kill ? "Kill" : "Fail");
                         });

}  // namespace
}  // namespace profiletest
