// A player's files survive the program being killed while it saves: after every kill each file
// is one whole version the program wrote, never a damaged or a mixed one.
#include "ProfileFixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/core/datafiles/BlockFile.h"

namespace profiletest {
namespace {

using KillTest = ProfileFixture;

// Version v of the players: one to three of them, the last one current, each with v as gold and
// a log whose length changes with v.
void MakeVersion(int v) {
  ProfilesList.clear();
  const int players = 1 + v % 3;
  for (int i = 0; i < players; ++i) {
    Ref<TProfile> p = New<TProfile>();
    p->Name = U("P" + std::to_string(i));
    p->Gold = v;
    p->Stats[6] = v;
    for (int l = 1; l <= 1 + v % 5; ++l) p->GetLevelData(l, 2, 1)->Cash = v;
    ProfilesList.push_back(p);
  }
  CurrentProfile = ProfilesList.back();
}

String ProfileText(const Ref<TProfile>& p) {
  Ref<TBlockFile> root = CreateBlock(p->GetProfileUrl());
  p->SaveData(CreateBlock(u"Data", root));
  p->SaveLevels(CreateBlock(u"Log", root));
  return BlockFileText(*root);
}

String ListText() {
  Ref<TBlockFile> root = CreateBlock(ProfilesFileUrl());
  BlockSetString(root, u"CurrProfile", CurrentProfile->GetNameId());
  for (const Ref<TProfile>& p : ProfilesList) {
    Ref<TBlockFile> block = CreateBlock(u"Profile", root);
    BlockSetString(block, u"Name", p->Name);
    BlockSetString(block, u"Id", p->GetNameId());
  }
  return BlockFileText(*root);
}

// The version a profile file holds, after checking it is exactly what that version writes.
int CheckedProfileVersion(const String& path) {
  String text;
  if (!platform::LoadText(path, text)) return -1;
  Ref<TBlockFile> root = ParseBlockText(text, path);
  const int v = BlockGetInt(root, u"Data::Gold");
  MakeVersion(v);
  Ref<TProfile> p = New<TProfile>();
  p->Name = BlockGetString(root, u"Data::Name");
  p->Gold = v;
  p->Stats[6] = v;
  for (int l = 1; l <= 1 + v % 5; ++l) p->GetLevelData(l, 2, 1)->Cash = v;
  return text == ProfileText(p) ? v : -2;
}

TEST_F(KillTest, EveryKillLeavesTheOldOrTheNewFiles) {
  ProfilesLoaded = 1;
  MakeVersion(0);
  ASSERT_TRUE(SaveProfiles());
  std::mt19937 random(17);
  std::uniform_int_distribution<int> saved(0, 1);      // whole saves before the kill
  std::uniform_int_distribution<int> pause(0, 2500);  // then microseconds into the next ones
  int last = 0;
  int version = 1;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      const char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(3);
      // A byte after every finished save, so the kill can wait for new versions on any machine.
      for (int v = version;; ++v) {
        MakeVersion(v);
        SaveProfiles();
        if (write(ready[1], &byte, 1) != 1) _exit(3);
      }
    }
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    for (int saves = saved(random); saves > 0; --saves) EXPECT_EQ(read(ready[0], &byte, 1), 1);
    usleep(static_cast<useconds_t>(pause(random)));
    ::kill(child, SIGKILL);
    close(ready[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    platform::ForgetFolderCache();

    // The list: whole, and the text of a version.
    String list;
    ASSERT_TRUE(platform::LoadText(ProfilesFileUrl(), list));
    Ref<TBlockFile> root = ParseBlockText(list, u"list");
    const int players = static_cast<int>(GetChildBlocks(root, u"Profile").size());
    ASSERT_GE(players, 1);
    ASSERT_LE(players, 3);
    MakeVersion(players - 1);
    EXPECT_EQ(list, ListText());
    // The first player's file is always saved; it is one whole version, never an older one.
    const int v = CheckedProfileVersion(UserFolder + NameId(u"P0") + u".Profile");
    ASSERT_GE(v, 0);
    EXPECT_GE(v, last);
    last = v;
    version = v + 1;
    // The others, when there: whole too.
    for (const char16_t* name : {u"P1", u"P2"}) {
      const String path = UserFolder + NameId(name) + u".Profile";
      if (platform::FileType(path) == platform::FILETYPE_FILE) {
        EXPECT_GE(CheckedProfileVersion(path), 0) << platform::ToUtf8(name);
      }
    }
  }
  // Some kills came after new versions were written.
  EXPECT_GT(last, 0);
}

}  // namespace
}  // namespace profiletest
