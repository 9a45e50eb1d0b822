/*
 * Checks how the option globals, volumes and on/off switches, travel to and from the player's
 * Settings.txt: the text a save produces, how a load clamps and converts what it finds, and which
 * file it falls back to. The tests share those globals, the report list and real files below the
 * fixture's folders, so SetUp puts the options at known values and empties the reports first. A
 * typical test writes a file, calls Settings::CreateLoad and then reads the globals. The returned
 * tree is null when neither the player's file nor the shipped one could be read.
 */
#include <gtest/gtest.h>

#include <limits>
#include <unistd.h>

#include "DataFolderFixture.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/AppError.h"

using platform::ToUtf8;
namespace fs = std::filesystem;

namespace datafilestest {

class SettingsTest : public DataFolderTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // The second name becomes the player's folder under roam and the fourth the root of the
    // shipped files; the literal paths in the tests depend on both.
    InitFolders(u"", u"QuillmereTapestry", u"en", u"DataFolder");
    // Mostly non-zero values, so a load that stores 0 for a missing key can be told from one that
    // leaves the globals alone.
    SoundVolume = MusicVolume = AmbientVolume = 0.5f;
    FullScreen = 0;
    MusicOn = SoundOn = 1;
    Stretched = 0;
    CustomCursor = 1;
    ClearRecentReports();
  }
  void WriteOwn(const std::string& text) { dir.Write("roam/QuillmereTapestry/Settings.txt", text); }
};

TEST_F(SettingsTest, SaveWritesTheExactTextAndLoadReadsItBack) {
  SoundVolume = 0.25f;
  MusicVolume = 1.5f;  // clamped on saving
  AmbientVolume = 0.0f;
  FullScreen = 1;
  MusicOn = 0;
  Stretched = 1;
  Ref<TBlockFile> tree = Settings::CreateSave();
  EXPECT_EQ(tree->name, UserFolder + u"Settings.txt");
  // SaveBlockFile writes what the tree holds at that moment, so a key added after CreateSave lands
  // behind the eight options.
  BlockSetInt(tree, u"RightMouseAvailable", 1);  // a caller's own key
  ASSERT_TRUE(SaveBlockFile(tree));
  // Floats carry nine digits from the first significant one: 0.25 gives 0.250000000 and 1 gives
  // 1.00000000. A blank line closes the file.
  const std::string expected =
      "SoundVolume = 0.250000000\nMusicVolume = 1.00000000\nAmbientVolume = 0.00000000\nFullScreen = 1\n"
      "MusicOn = 0\nSoundOn = 1\nStretched = 1\nCustomCursor = 1\nRightMouseAvailable = 1\n\n";
  EXPECT_EQ(dir.Read("roam/QuillmereTapestry/Settings.txt"), expected);
  // Written through a temporary file that is gone afterwards.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(roam / "QuillmereTapestry")) ++files;
  EXPECT_EQ(files, 1);

  // None of these five values is in the file, so the checks below pass only if the load assigned
  // them.
  SoundVolume = MusicVolume = 0.7f;
  FullScreen = MusicOn = Stretched = 5;
  Ref<TBlockFile> loaded = Settings::CreateLoad();
  ASSERT_TRUE(loaded);
  EXPECT_FLOAT_EQ(SoundVolume, 0.25f);
  EXPECT_FLOAT_EQ(MusicVolume, 1.0f);
  EXPECT_FLOAT_EQ(AmbientVolume, 0.0f);
  EXPECT_EQ(FullScreen, 1);
  EXPECT_EQ(MusicOn, 0);
  EXPECT_EQ(SoundOn, 1);
  EXPECT_EQ(Stretched, 1);
  EXPECT_EQ(CustomCursor, 1);
  EXPECT_EQ(BlockGetInt(loaded, u"RightMouseAvailable"), 1);
  // Saving again gives the same file.
  ASSERT_TRUE(SaveBlockFile(Settings::CreateSave()));
  // The second save is built from the globals and not from the loaded tree, so the caller's extra
  // key is gone.
  EXPECT_EQ(dir.Read("roam/QuillmereTapestry/Settings.txt"),
            expected.substr(0, expected.find("RightMouse")) + "\n");
  EXPECT_TRUE(RecentReports().empty());
}

TEST_F(SettingsTest, ReadingRules) {
  struct Case {
    const char* file;
    float sound, music, ambient;
    int fullScreen, musicOn, soundOn, stretched, customCursor;
  };
  // Switches are cut to a whole number first and then tested against 0: 0.9 and -0.5 give 0, while
  // 1.9, 2 and -1 give 1. Key names match in any letter case, and a quoted text reads as volume 0.
  const Case cases[] = {
      {"SoundVolume = 1.7\nMusicVolume = -2\nAmbientVolume = 0.5\nMusicOn = 1\nSoundOn = 1\nCustomCursor = 1\n",
       1.0f, 0.0f, 0.5f, 0, 1, 1, 0, 1},
      // A missing key reads as 0.
      {"SoundVolume = 0.5\n", 0.5f, 0.0f, 0.0f, 0, 0, 0, 0, 0},
      {"MusicOn = 0.9\nSoundOn = 1.9\n", 0.0f, 0.0f, 0.0f, 0, 0, 1, 0, 0},
      // Switches are 0 or 1 whatever the file holds.
      {"fullscreen = 2\nMusicOn = -1\nStretched = -0.5\nCustomCursor = 7\n", 0.0f, 0.0f, 0.0f, 1, 1, 0, 0, 1},
      {"SoundVolume = \"abc\"\nAMBIENTVOLUME = 0.3\n", 0.0f, 0.0f, 0.3f, 0, 0, 0, 0, 0},
  };
  // The globals are not reset between cases. CustomCursor is 1 after the first case and must be 0
  // after the second, which proves that a missing key is stored as 0 and not skipped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteOwn(c.file);
    ASSERT_TRUE(Settings::CreateLoad());
    EXPECT_FLOAT_EQ(SoundVolume, c.sound);
    EXPECT_FLOAT_EQ(MusicVolume, c.music);
    EXPECT_FLOAT_EQ(AmbientVolume, c.ambient);
    EXPECT_EQ(FullScreen, c.fullScreen);
    EXPECT_EQ(MusicOn, c.musicOn);
    EXPECT_EQ(SoundOn, c.soundOn);
    EXPECT_EQ(Stretched, c.stretched);
    EXPECT_EQ(CustomCursor, c.customCursor);
  }
}

TEST_F(SettingsTest, ShippedFileThenDefaults) {
  // With no file of the player's own, the load takes this one. The same rule holds here: SoundOn
  // is absent and drops from 1 to 0.
  dir.Write("DataFolder/App/Settings.ini", "SoundVolume = 0.1\nMusicOn = 1\nFullScreen = 1\n");
  ASSERT_TRUE(Settings::CreateLoad());
  EXPECT_FLOAT_EQ(SoundVolume, 0.1f);
  EXPECT_EQ(FullScreen, 1);
  EXPECT_EQ(MusicOn, 1);
  EXPECT_EQ(SoundOn, 0);

  // The player's own file wins over the shipped one.
  WriteOwn("SoundVolume = 0.9\n");
  LoadSettings();
  EXPECT_FLOAT_EQ(SoundVolume, 0.9f);

  fs::remove(roam / "QuillmereTapestry" / "Settings.txt");
  fs::remove("DataFolder/App/Settings.ini");
  // The loads above changed the globals, so they are set again to show that a load without any
  // file leaves them untouched.
  SoundVolume = MusicVolume = AmbientVolume = 0.5f;
  FullScreen = 0;
  MusicOn = SoundOn = CustomCursor = 1;
  ClearRecentReports();
  EXPECT_FALSE(Settings::CreateLoad());
  EXPECT_FLOAT_EQ(SoundVolume, 0.5f);
  EXPECT_EQ(MusicOn, 1);
  EXPECT_EQ(CustomCursor, 1);
  // Exactly one report: the absent own file is normal and stays silent, and only the absent
  // shipped file is worth a warning.
  ASSERT_EQ(RecentReports().size(), 1u);
  EXPECT_EQ(RecentReports().back().kind, ReportKind::Warning);
  EXPECT_EQ(RecentReports().back().text, u"File 'DataFolder/App/Settings.ini' not found! ");
}

TEST_F(SettingsTest, TogglesAndSafetyCheck) {
  ToggleMusicOn();
  ToggleSoundOn();
  EXPECT_EQ(MusicOn, 0);
  EXPECT_EQ(SoundOn, 0);
  ToggleMusicOn();
  EXPECT_EQ(MusicOn, 1);
  SoundVolume = 2.0f;
  MusicVolume = -0.1f;
  // NaN compares false with both bounds, so a clamp made of plain less-than and greater-than tests
  // would let it through; it has to end as 0.
  AmbientVolume = std::numeric_limits<float>::quiet_NaN();
  Settings::SoundSafetyCheck();
  EXPECT_EQ(SoundVolume, 1.0f);
  EXPECT_EQ(MusicVolume, 0.0f);
  EXPECT_EQ(AmbientVolume, 0.0f);
}

}  // namespace datafilestest

namespace datafilestest {

TEST_F(SettingsTest, AnUnreadableOwnFileIsReportedAndLeftAsItIs) {
  dir.Write("DataFolder/App/Settings.ini", "SoundVolume = 0.1\nMusicOn = 1\nSoundOn = 1\n");
  const fs::path own = roam / "QuillmereTapestry" / "Settings.txt";

  // A folder in the file's place.
  fs::create_directories(own);
  ASSERT_TRUE(Settings::CreateLoad());
  // Saving now would put the shipped options in place of a file that could not be read, so it is
  // refused.
  EXPECT_FALSE(Settings::IsSaveAllowed());
  EXPECT_FLOAT_EQ(SoundVolume, 0.1f);  // this session runs on the shipped options
  ASSERT_FALSE(RecentReports().empty());
  EXPECT_EQ(RecentReports().front().kind, ReportKind::Error);
  EXPECT_NE(RecentReports().front().text.find(UserFolder + u"Settings.txt"), String::npos);
  // fs::remove throws on a folder with content, so this also shows that nothing was written into
  // it.
  fs::remove(own);

  // Readable again: saving is allowed again.
  WriteOwn("SoundVolume = 0.9\n");
  ASSERT_TRUE(Settings::CreateLoad());
  EXPECT_TRUE(Settings::IsSaveAllowed());
  EXPECT_FLOAT_EQ(SoundVolume, 0.9f);
}

// Permissions do not bind root, so this runs for other users only; the folder above stands in
// the file's way for root too.
TEST_F(SettingsTest, AnOwnFileWithoutReadPermissionIsReportedAndLeftAsItIs) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  dir.Write("DataFolder/App/Settings.ini", "SoundVolume = 0.1\nMusicOn = 1\nSoundOn = 1\n");
  const fs::path own = roam / "QuillmereTapestry" / "Settings.txt";
  WriteOwn("SoundVolume = 0.9\n");
  fs::permissions(own, fs::perms::none);
  ASSERT_TRUE(Settings::CreateLoad());
  // The file is readable again before the check below, yet saving must still be refused: the
  // answer comes from the last load and not from a new look at the file.
  fs::permissions(own, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(Settings::IsSaveAllowed());
  EXPECT_FLOAT_EQ(SoundVolume, 0.1f);
  ASSERT_FALSE(RecentReports().empty());
  EXPECT_EQ(RecentReports().front().kind, ReportKind::Error);
}

}  // namespace datafilestest
