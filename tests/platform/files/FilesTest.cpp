#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Stream.h"
#include "support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

String U(const std::string& utf8) { return FromUtf8(utf8); }

// Names in the folder other than the given ones (temporary files left behind show up here).
std::vector<std::string> Leftovers(const fs::path& folder, std::vector<std::string> expected) {
  std::vector<std::string> extra;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string n = e.path().filename().string();
    if (std::find(expected.begin(), expected.end(), n) == expected.end()) extra.push_back(n);
  }
  return extra;
}

unsigned ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class Tree : public ::testing::Test {
protected:
  void SetUp() override {
    tmp.Write("Data/Screens/Title.AppScreen", "title");
    tmp.Write("Data/gfx/Logo.PNG", "png!");
    tmp.Write("Data/\xC5\xBB\xC3\xB3\xC5\x82w.txt", "turtle");  // "Żółw.txt"
  }
  std::string P(const std::string& rel) const { return tmp.Path().string() + "/" + rel; }
  testsupport::TempDir tmp;
};

}  // namespace

TEST_F(Tree, ResolvesEachPartWithoutRegardToCase) {
  struct Case {
    const char* given;
    const char* resolved;
  } cases[] = {
      {"Data/Screens/Title.AppScreen", "Data/Screens/Title.AppScreen"},
      {"data/screens/title.appscreen", "Data/Screens/Title.AppScreen"},
      {"DATA\\SCREENS\\TITLE.APPSCREEN", "Data/Screens/Title.AppScreen"},
      {"data//gfx/logo.png", "Data/gfx/Logo.PNG"},
      {"data/screens/", "Data/Screens/"},
      {"data/\xC5\xBC\xC3\x93\xC5\x81W.TXT", "Data/\xC5\xBB\xC3\xB3\xC5\x82w.txt"},
      {"data/gfx/New.png", "Data/gfx/New.png"},        // a new file keeps its name
      {"data/Nowhere/x/Y.txt", "Data/Nowhere/x/Y.txt"},  // parts after a missing one stay as given
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePath(U(P(c.given))), P(c.resolved)) << c.given;
}

TEST_F(Tree, RelativePathsResolveAgainstTheWorkingFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(tmp.Path());
  EXPECT_EQ(ResolvePath(u"data\\SCREENS\\title.appscreen"), "Data/Screens/Title.AppScreen");
  EXPECT_EQ(ResolvePath(u"./DATA/gfx"), "./Data/gfx");
  EXPECT_EQ(FileType(u"data/screens"), FILETYPE_DIR);
  String text;
  EXPECT_TRUE(LoadText(u"DATA/GFX/LOGO.png", text));
  EXPECT_EQ(text, u"png!");
  fs::current_path(before);
}

TEST_F(Tree, EveryFunctionResolvesItsPath) {
  EXPECT_EQ(FileType(U(P("DATA/SCREENS/TITLE.APPSCREEN"))), FILETYPE_FILE);
  EXPECT_EQ(FileSize(U(P("data/gfx/logo.png"))), 4);
  EXPECT_GT(FileTime(U(P("data/gfx/logo.png"))), 0);
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(U(P("data/screens/title.appscreen")), bytes));
  EXPECT_EQ(bytes, "title");
  // Writing through another case replaces the existing file instead of adding a second one.
  EXPECT_TRUE(WriteFileAtomic(U(P("data/screens/TITLE.appscreen")), "new title"));
  EXPECT_EQ(tmp.Read("Data/Screens/Title.AppScreen"), "new title");
  EXPECT_EQ(ListDir(U(P("data/screens"))), std::vector<String>{u"Title.AppScreen"});
  EXPECT_TRUE(CreateDir(U(P("data/GFX/Icons"))));
  EXPECT_TRUE(fs::is_directory(P("Data/gfx/Icons")));
  EXPECT_TRUE(CopyFile(U(P("DATA/gfx/LOGO.png")), U(P("data/gfx/icons/copy.png"))));
  EXPECT_EQ(tmp.Read("Data/gfx/Icons/copy.png"), "png!");
  EXPECT_TRUE(RenameFile(U(P("data/GFX/icons/COPY.png")), U(P("data/gfx/icons/Moved.png"))));
  EXPECT_TRUE(DeleteFile(U(P("DATA/gfx/icons/moved.PNG"))));
  EXPECT_TRUE(DeleteDir(U(P("data/gfx/ICONS"))));
  EXPECT_FALSE(fs::exists(P("Data/gfx/Icons")));
}

TEST_F(Tree, CacheSeesFilesMadeAndRemoved) {
  const String asked = U(P("data/gfx/NEW.txt"));
  EXPECT_EQ(ResolvePath(asked), P("Data/gfx/NEW.txt"));  // lists Data/gfx into the cache
  tmp.Write("Data/gfx/new.TXT", "made elsewhere");      // not through our functions
  EXPECT_EQ(ResolvePath(asked), P("Data/gfx/new.TXT"));

  EXPECT_TRUE(DeleteFile(asked));
  EXPECT_EQ(ResolvePath(asked), P("Data/gfx/NEW.txt"));
  EXPECT_EQ(FileType(asked), FILETYPE_NONE);

  EXPECT_TRUE(SaveText(U(P("data/gfx/Other.txt")), u"x"));
  EXPECT_EQ(FileType(U(P("DATA/GFX/OTHER.TXT"))), FILETYPE_FILE);
  EXPECT_TRUE(RenameFile(U(P("data/gfx/other.txt")), U(P("data/gfx/Renamed.txt"))));
  EXPECT_EQ(FileType(U(P("data/gfx/OTHER.txt"))), FILETYPE_NONE);
  EXPECT_EQ(FileType(U(P("data/gfx/RENAMED.TXT"))), FILETYPE_FILE);

  EXPECT_TRUE(CreateDir(U(P("data/Later/Deeper")), true));
  EXPECT_EQ(FileType(U(P("DATA/LATER/deeper"))), FILETYPE_DIR);
  EXPECT_TRUE(DeleteDir(U(P("data/later")), true));
  EXPECT_EQ(FileType(U(P("DATA/LATER"))), FILETYPE_NONE);
}

TEST_F(Tree, FoldersAreMadeListedAndDeleted) {
  EXPECT_FALSE(CreateDir(U(P("Data/a/b/c"))));  // parents missing, not recursive
  EXPECT_TRUE(CreateDir(U(P("Data/a/b/c")), true, 0700));
  EXPECT_EQ(ModeOf(P("Data/a")), 0700u);
  EXPECT_EQ(ModeOf(P("Data/a/b/c")), 0700u);
  EXPECT_TRUE(CreateDir(U(P("Data/a/b")), false));                    // already there
  EXPECT_FALSE(CreateDir(U(P("Data/gfx/Logo.PNG/x")), true));         // a file in the way
  EXPECT_FALSE(CreateDir(U(P("Data/gfx/Logo.PNG"))));

  tmp.Write("Data/a/b/z.txt", "z");
  tmp.Write("Data/a/b/A.txt", "a");
  EXPECT_EQ(ListDir(U(P("data/A/B"))), (std::vector<String>{u"A.txt", u"c", u"z.txt"}));
  EXPECT_TRUE(ListDir(U(P("Data/none"))).empty());

  EXPECT_FALSE(DeleteDir(U(P("Data/a"))));         // not empty
  EXPECT_FALSE(DeleteDir(U(P("Data/a/b/z.txt"))));  // a file
  EXPECT_FALSE(DeleteFile(U(P("Data/a/b/c"))));     // a folder
  EXPECT_FALSE(DeleteFile(U(P("Data/a/b/none.txt"))));

  // A link inside a deleted tree is removed, never followed.
  fs::create_directory_symlink(P("Data/gfx"), P("Data/a/b/link"));
  EXPECT_TRUE(DeleteDir(U(P("Data/a")), true));
  EXPECT_FALSE(fs::exists(P("Data/a")));
  EXPECT_TRUE(fs::exists(P("Data/gfx/Logo.PNG")));
}

TEST_F(Tree, CopyReportsMissingSourceOrFolder) {
  EXPECT_FALSE(CopyFile(U(P("Data/none.png")), U(P("Data/copy.png"))));
  EXPECT_FALSE(CopyFile(U(P("Data/gfx/Logo.PNG")), U(P("Data/none/copy.png"))));
  EXPECT_FALSE(CopyFile(U(P("Data/gfx")), U(P("Data/copy"))));
  EXPECT_FALSE(RenameFile(U(P("Data/none.png")), U(P("Data/x.png"))));
  EXPECT_EQ(Leftovers(P("Data"), {"Screens", "gfx", "\xC5\xBB\xC3\xB3\xC5\x82w.txt"}), std::vector<std::string>{});
}

TEST(AtomicWrite, ReplacesTheFileAndLeavesNoTemporary) {
  testsupport::TempDir tmp;
  const std::string target = tmp.Write("save.dat", "old");
  EXPECT_TRUE(WriteFileAtomic(FromUtf8(target), "new contents"));
  EXPECT_EQ(tmp.Read("save.dat"), "new contents");
  EXPECT_EQ(ModeOf(target), 0600u);  // a player's file is not opened to others
  EXPECT_EQ(Leftovers(tmp.Path(), {"save.dat"}), std::vector<std::string>{});
}

TEST(AtomicWrite, KeepsTheOldFileWhenTheWriteFails) {
  testsupport::TempDir tmp;
  const std::string target = tmp.Write("save.dat", "old");

  // A write that stops half way (the file size limit stands in for a full disk).
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool wrote = WriteFileAtomic(FromUtf8(target), std::string(8192, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(tmp.Read("save.dat"), "old");

  // A folder where the file should be.
  fs::create_directory(tmp.Path() / "folder.dat");
  tmp.Write("folder.dat/inside.txt", "kept");
  EXPECT_FALSE(WriteFileAtomic(FromUtf8(tmp.File("folder.dat")), "x"));
  EXPECT_EQ(tmp.Read("folder.dat/inside.txt"), "kept");

  // A missing folder, and a URL, which is never a file to write.
  EXPECT_FALSE(WriteFileAtomic(FromUtf8(tmp.File("none/save.dat")), "x"));
  EXPECT_FALSE(SaveText(FromUtf8("zip::" + tmp.File("a.zip") + "//save.dat"), u"x"));

  EXPECT_EQ(Leftovers(tmp.Path(), {"save.dat", "folder.dat"}), std::vector<std::string>{});
}

TEST(AtomicWrite, RemovesTheStaleTemporariesOfTheSameFileOnly) {
  testsupport::TempDir tmp;
  const std::string target = tmp.Write("save.dat", "old");
  // A writer that is gone: a child that has ended and been waited for.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), self = std::to_string(getpid());
  tmp.Write("save.dat.tmp-" + dead + "-0", "cut short");
  tmp.Write("save.dat.tmp-" + dead + "-17", "cut short");
  tmp.Write("save.dat.tmp-" + self + "-99", "this process's own");
  tmp.Write("save.dat.tmp-" + dead, "not a temporary's name");
  tmp.Write("other.dat.tmp-" + dead + "-0", "another file's");
  fs::create_directory(tmp.Path() / ("save.dat.tmp-" + dead + "-5"));
  EXPECT_TRUE(WriteFileAtomic(FromUtf8(target), "new"));
  EXPECT_EQ(tmp.Read("save.dat"), "new");
  std::vector<std::string> left = Leftovers(tmp.Path(), {"save.dat"});
  std::vector<std::string> kept = {"other.dat.tmp-" + dead + "-0", "save.dat.tmp-" + dead,
                                   "save.dat.tmp-" + dead + "-5", "save.dat.tmp-" + self + "-99"};
  std::sort(left.begin(), left.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(left, kept);
}

TEST(AtomicWrite, KeepsTheOldFileInAReadOnlyFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  testsupport::TempDir tmp;
  const std::string target = tmp.Write("ro/save.dat", "old");
  fs::permissions(tmp.Path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(WriteFileAtomic(FromUtf8(target), "new"));
  fs::permissions(tmp.Path() / "ro", fs::perms::owner_all);
  EXPECT_EQ(tmp.Read("ro/save.dat"), "old");
  EXPECT_EQ(Leftovers(tmp.Path() / "ro", {"save.dat"}), std::vector<std::string>{});
}

TEST(TextFiles, DecodeByByteOrderMark) {
  struct Case {
    std::string bytes;
    String text;
  } cases[] = {
      {"", u""},
      {"plain", u"plain"},
      {"\xE9t\xE9", u"\u00E9t\u00E9"},                      // Latin-1
      {"\xEF\xBB\xBF", u""},                                // lone UTF-8 mark
      {"\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},  // UTF-8
      {"\xEF\xBB", u"\u00EF\u00BB"},                        // half a mark is Latin-1
      {"\xFF\xFE", u""},                                    // lone UTF-16 marks
      {"\xFE\xFF", u""},
      {std::string("\xFF\xFE" "A\0\xAC\x20", 6), u"A\u20AC"},  // UTF-16LE
      {std::string("\xFE\xFF\0A\x20\xAC", 6), u"A\u20AC"},     // UTF-16BE
      {std::string("\xFF\xFE" "A\0B", 5), u"A"},             // odd last byte dropped
      {"\xFF\xFE\x41", u""},
      {"\xFF", u"\u00FF"},
      {"\xFE", u"\u00FE"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeText(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

TEST(TextFiles, SaverUsesLatin1WhenItFitsAndReadsBack) {
  struct Case {
    String text;
    std::string bytes;
  } cases[] = {
      {u"", ""},
      {u"Caf\u00E9", "Caf\xE9"},
      {u"\u20AC1", std::string("\xFF\xFE\xAC\x20" "1\0", 6)},
      // Latin-1 text that would begin like a byte-order mark goes out as UTF-16LE.
      {u"\u00FF\u00FEx", std::string("\xFF\xFE\xFF\0\xFE\0x\0", 8)},
      {u"\u00FE\u00FF", std::string("\xFF\xFE\xFE\0\xFF\0", 6)},
      {u"\u00EF\u00BB\u00BF", std::string("\xFF\xFE\xEF\0\xBB\0\xBF\0", 8)},
      {u"\u00EF\u00BBx", "\xEF\xBBx"},
  };
  testsupport::TempDir tmp;
  const String path = FromUtf8(tmp.File("t.txt"));
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeText(c.text), c.bytes);
    ASSERT_TRUE(SaveText(path, c.text));
    String back;
    ASSERT_TRUE(LoadText(path, back));
    EXPECT_EQ(back, c.text);
  }
}

TEST(TextFiles, LinesAreCutAtLineFeeds) {
  struct Case {
    String text;
    std::vector<String> dropped, kept;
  } cases[] = {
      {u"", {}, {}},
      {u"a", {u"a"}, {u"a"}},
      {u"a\n", {u"a"}, {u"a"}},
      {u"a\r\nb\r\n", {u"a", u"b"}, {u"a\r", u"b\r"}},
      {u"a\n\nb", {u"a", u"", u"b"}, {u"a", u"", u"b"}},
      {u"\n", {u""}, {u""}},
      {u"x\ry\n\r", {u"xy"}, {u"x\ry", u"\r"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.dropped);
    EXPECT_EQ(SplitLines(c.text, true), c.kept);
  }
  testsupport::TempDir tmp;
  std::vector<String> lines;
  EXPECT_TRUE(ReadLines(FromUtf8(tmp.Write("l.txt", "\xEF\xBB\xBFone\r\ntwo")), lines));
  EXPECT_EQ(lines, (std::vector<String>{u"one", u"two"}));
}

TEST(MissingFiles, GiveClearAnswers) {
  testsupport::TempDir tmp;
  const String missing = FromUtf8(tmp.File("none/missing.txt"));
  EXPECT_EQ(FileType(missing), FILETYPE_NONE);
  EXPECT_EQ(FileSize(missing), -1);
  EXPECT_EQ(FileSize(FromUtf8(tmp.Path().string())), -1);  // a folder has no size
  EXPECT_EQ(FileTime(missing), -1);
  std::string bytes = "stale";
  EXPECT_FALSE(ReadFileBytes(missing, bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ReadFileBytes(FromUtf8(tmp.Path().string()), bytes));
  String text = u"stale";
  EXPECT_FALSE(LoadText(missing, text));
  EXPECT_TRUE(text.empty());
  std::vector<String> lines;
  EXPECT_FALSE(ReadLines(missing, lines));
  EXPECT_TRUE(OpenStream(missing).IsNull());
  EXPECT_FALSE(DeleteFile(missing));
  EXPECT_FALSE(DeleteDir(missing, true));
}

// ---- Lock places

namespace {

std::string ReadAllOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LockPlaces : public ::testing::Test {
protected:
  void TearDown() override { LetGoOfLockPlaces(); }
  String Lock(const fs::path& folder) const { return U((folder / "Instances.lock").string()); }
  // A program of its own that takes a place of the lock file and holds it until it is killed;
  // its id, once it holds the place.
  pid_t HolderBeside(const String& lock, int places) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      const char held = HoldLockPlace(lock, places) == LockPlace::Held ? 'y' : 'n';
      if (write(ready[1], &held, 1) != 1) _exit(2);
      for (;;) pause();
    }
    close(ready[1]);
    char held = 0;
    const bool read1 = read(ready[0], &held, 1) == 1;
    close(ready[0]);
    if (pid > 0) holders_.push_back(pid);
    return read1 && held == 'y' ? pid : -1;
  }
  void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::erase(holders_, pid);
  }
  ~LockPlaces() override {
    for (pid_t pid : holders_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  testsupport::TempDir tmp;
  std::vector<pid_t> holders_;
};

}  // namespace

// Each take holds the first free place (another open of the file meets it as another process's
// would); once all are held, none is given, and a count below one is one.
TEST_F(LockPlaces, EachTakeHoldsTheFirstFreePlaceUntilAllAreHeld) {
  const String lock = Lock(tmp.Path());
  EXPECT_EQ(HoldLockPlace(lock, 2), LockPlace::Held);
  EXPECT_EQ(HoldLockPlace(lock, 2), LockPlace::Held);
  EXPECT_EQ(HoldLockPlace(lock, 2), LockPlace::Full);
  EXPECT_EQ(HoldLockPlace(lock, 3), LockPlace::Held);
  EXPECT_EQ(HoldLockPlace(lock, 0), LockPlace::Full);
  EXPECT_EQ(HoldLockPlace(lock, -5), LockPlace::Full);
  LetGoOfLockPlaces();
  EXPECT_EQ(HoldLockPlace(lock, 0), LockPlace::Held);
  EXPECT_EQ(HoldLockPlace(lock, 1), LockPlace::Full);
  EXPECT_EQ(ModeOf(ToUtf8(lock)), 0600u);
}

// The places belong to the file: a folder reached through a link and a second link to the file
// meet the same ones; a lock file of another folder has its own.
TEST_F(LockPlaces, EveryPathToTheFileMeetsTheSamePlaces) {
  const fs::path folder = tmp.Path() / "player";
  fs::create_directories(folder);
  fs::create_directory_symlink(folder, tmp.Path() / "linked");
  ASSERT_EQ(HoldLockPlace(Lock(folder), 1), LockPlace::Held);
  fs::create_hard_link(folder / "Instances.lock", tmp.Path() / "other.lock");
  EXPECT_EQ(HoldLockPlace(Lock(tmp.Path() / "linked"), 1), LockPlace::Full);
  EXPECT_EQ(HoldLockPlace(U((tmp.Path() / "other.lock").string()), 1), LockPlace::Full);
  fs::create_directories(tmp.Path() / "elsewhere");
  EXPECT_EQ(HoldLockPlace(Lock(tmp.Path() / "elsewhere"), 1), LockPlace::Held);
}

// A holder's place is free again as soon as it ends, even killed; a program it started is given
// none of it.
TEST_F(LockPlaces, APlaceIsFreeOnceItsHolderEndsAndIsNotHandedDown) {
  const String lock = Lock(tmp.Path());
  const pid_t holder = HolderBeside(lock, 1);
  ASSERT_GT(holder, 0);
  EXPECT_EQ(HoldLockPlace(lock, 1), LockPlace::Full);
  Kill(holder);
  EXPECT_EQ(HoldLockPlace(lock, 1), LockPlace::Held);
  LetGoOfLockPlaces();

  // This process holds the place and starts a program that outlives its hold.
  ASSERT_EQ(HoldLockPlace(lock, 1), LockPlace::Held);
  const pid_t started = fork();
  if (started == 0) {
    execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(started, 0);
  holders_.push_back(started);
  // Until the program is running, the fork holds what this process holds.
  for (int tries = 0; tries < 500 && ReadAllOf("/proc/" + std::to_string(started) + "/comm") != "sleep\n"; ++tries)
    usleep(10000);
  LetGoOfLockPlaces();
  EXPECT_EQ(HoldLockPlace(lock, 1), LockPlace::Held);
}

// Where no lock file can be made, no place is given, and none is said to be held by others.
TEST_F(LockPlaces, NoFileNoPlace) {
  EXPECT_EQ(HoldLockPlace(Lock(tmp.Path() / "missing"), 1), LockPlace::NoLock);
  fs::create_directories(tmp.Path() / "Instances.lock");
  EXPECT_EQ(HoldLockPlace(Lock(tmp.Path()), 1), LockPlace::NoLock);
}
