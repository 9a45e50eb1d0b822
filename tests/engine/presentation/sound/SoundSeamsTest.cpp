// The engine's sound steps once installed: a screen file's music, the system step's update and
// the frame loop's pause and resume on suspend.
#include "SoundFixture.h"
#include "engine/core/appcore/AppScreen.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/system/SystemUpdate.h"

namespace {

// Each test gets the base fixture, the installed sound manager and one registered global music
// named Title, then reaches the sound code from outside: through a screen's data, SystemUpdate and
// the MainLoop hooks. Those hooks are shared by the whole program, so each test has to take them
// out again.
class SoundSeamsTest : public SoundFixture {
public:
  void SetUp() override {
    SoundFixture::SetUp();
    InstallSoundManager();
    title_ = Music();
    title_->Name = u"Title";
    SoundManager::AddGlobalMusic(title_);
  }
  // The hooks go first and the base fixture last, so none of them can call into sound state that
  // is already torn down.
  void TearDown() override {
    TAppScreen::MusicHooks() = TScreenMusicHooks();
    SetSystemSoundUpdate(nullptr);
    MainLoop::Hooks().PauseAllSounds = nullptr;
    MainLoop::Hooks().UnPauseAllSounds = nullptr;
    EngineStartupHooks().InitSound = nullptr;
    SoundFixture::TearDown();
  }
  static Ref<TBlockFile> Data(const char16_t* text) { return ParseBlockText(text, u"Data"); }
  Ref<TAppSound> title_;
};

TEST_F(SoundSeamsTest, AScreenFileNamesAGlobalMusicThatStartsWhenPrepared) {
  Ref<TAppScreen> screen = New<TAppScreen>();
  // The file spells the name tItLe and still finds the registered sound, so the lookup ignores
  // case. Saving writes the sound's own spelling, Title, not the file's.
  screen->LoadData(Data(u"Flags = \"1 0 0 0 1 1\"\nMusic = \"tItLe\"\n"));
  EXPECT_EQ(screen->ScreenMusic, title_);
  screen->PrepareMusic();
  ASSERT_TRUE(SoundManager::CurrentMusic());
  EXPECT_EQ(SoundManager::CurrentMusic()->Sound, title_);
  EXPECT_FLOAT_EQ(SoundManager::CurrentMusic()->Volume, 0.0f) << "it fades in from 0";

  Ref<TBlockFile> saved = CreateBlock(u"Data");
  screen->SaveData(saved);
  EXPECT_EQ(BlockGetString(saved, u"Music"), u"Title");
}

TEST_F(SoundSeamsTest, AnUnknownNameLeavesTheScreenSilentAndAnOwnBlockIsRead) {
  Ref<TAppScreen> screen = New<TAppScreen>();
  screen->LoadData(Data(u"Music = \"Nowhere\"\n"));
  EXPECT_FALSE(screen->ScreenMusic);
  screen->PrepareMusic();
  EXPECT_FALSE(SoundManager::CurrentMusic());

  // Music is now a block instead of a string, so the screen builds its own sound from the fields
  // and saves it nested, under the path Music::Name.
  screen->LoadData(Data(u"Music{\n\tId = 7\n\tName = \"Own\"\n\tUrl = \"own.ogg\"\n\tisLooped = 1\n}\n"));
  const Ref<TAppSound> own = Cast<TAppSound>(screen->ScreenMusic);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->Name, u"Own");
  EXPECT_EQ(own->isLooped, 1);
  Ref<TBlockFile> saved = CreateBlock(u"Data");
  screen->SaveData(saved);
  EXPECT_EQ(BlockGetString(saved, u"Music::Name"), u"Own");
}

TEST_F(SoundSeamsTest, TheSystemStepUpdatesSoundsAndSuspendPausesThem) {
  const Ref<TAppSoundObj> fx = PlaySoundSimple(Effect(40), 0);
  const Ref<TAppMusicObj> music = StartMusic(title_, 1, 0);
  MainLoop::Hooks().PauseAllSounds();
  EXPECT_FALSE(music->Channel->Playing());
  MainLoop::Hooks().UnPauseAllSounds();
  EXPECT_TRUE(music->Channel->Playing());
  // The clock moves past the effect's end before SystemUpdate, which runs the installed sound
  // update.
  now_ += 100;
  SystemUpdate();
  EXPECT_EQ(Playing(), 0u) << "the ended effect went back to the pool";
  EXPECT_EQ(Pool(), static_cast<size_t>(kPool));
}

}  // namespace
