// Sound sources on the silent backend with a replaced clock: the delayed start, the fade-in and
// fade-out, pausing that moves the pending times, stopping, the channel's level and the pause of
// every sound, copies and their object-block entries.
#include <gtest/gtest.h>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/presentation/objects/SoundSource.h"
#include "engine/presentation/components/ScriptComponents.h"
#include "tests/engine/presentation/sound/SoundFixture.h"

namespace {

class SoundSourceTest : public SoundFixture {
protected:
  void SetUp() override {
    SoundFixture::SetUp();
    InstallScriptComponents();
    src_ = New<TAppSoundSource>();
    src_->Sound = Effect(20000, true, 0.8f);
  }
  void TearDown() override {
    src_->StopPlay();
    src_->Free();
    src_ = nullptr;
    SoundFixture::TearDown();
  }
  // The clock moves on, then the source updates.
  void Tick(int ms) {
    now_ += ms;
    src_->OnUpdate();
  }
  float ChannelVolume() const { return src_->Channel ? src_->Channel->Volume() : -1.0f; }
  bool Playing() const { return src_->Channel && src_->Channel->Playing(); }

  Ref<TAppSoundSource> src_;
};

TEST_F(SoundSourceTest, ADelayedStartWaitsThenPlays) {
  src_->StartPlay(300);
  ASSERT_TRUE(src_->Channel);
  EXPECT_FALSE(Playing());
  EXPECT_EQ(src_->isPlaying(), 1);  // a pending start counts as playing
  Tick(300);
  EXPECT_FALSE(Playing());  // not before the time has passed
  Tick(1);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(src_->WaitTime, 0);
  EXPECT_FLOAT_EQ(ChannelVolume(), 0.5f * 0.8f);
}

TEST_F(SoundSourceTest, AFadeInRisesToTheFullLevelAndAFadeOutStops) {
  src_->StartingTime = 1000;
  src_->StartPlayRaising(0);
  EXPECT_TRUE(Playing());
  Tick(500);
  EXPECT_FLOAT_EQ(ChannelVolume(), 0.5f * 0.5f * 0.8f);
  Tick(500);
  EXPECT_FLOAT_EQ(ChannelVolume(), 0.5f * 0.8f);
  Tick(1);
  EXPECT_EQ(src_->State, 0);
  src_->EndingTime = 400;
  src_->StartHiding();
  Tick(100);
  EXPECT_FLOAT_EQ(ChannelVolume(), 0.75f * 0.5f * 0.8f);
  Tick(300);
  EXPECT_FALSE(src_->Channel);
  EXPECT_EQ(src_->State, 0);
}

TEST_F(SoundSourceTest, PausingMovesTheDelayAndTheFadeByThePausedSpan) {
  src_->StartPlay(3000);
  Tick(1000);
  src_->PausePlay();
  Tick(2000);
  src_->PausePlay();  // a second pause resumes
  EXPECT_EQ(src_->PauseTime, 0);
  Tick(1999);
  EXPECT_FALSE(Playing());
  Tick(1);
  Tick(1);
  EXPECT_TRUE(Playing());  // 5 s after the call

  src_->StartingTime = 1000;
  src_->StartPlayRaising(0);
  Tick(250);
  src_->PausePlay();
  EXPECT_FALSE(Playing());
  Tick(5000);
  src_->ResumePlay();
  EXPECT_TRUE(Playing());
  Tick(250);
  EXPECT_FLOAT_EQ(src_->Volume, 0.5f);
}

TEST_F(SoundSourceTest, StopAndHidingWithoutAFadeEndAtOnce) {
  src_->PlayNow();
  EXPECT_TRUE(Playing());
  src_->EndingTime = 0;
  src_->StartHiding();
  EXPECT_FALSE(src_->Channel);
  src_->PlayNow();
  src_->StopPlay();
  EXPECT_FALSE(src_->Channel);
  EXPECT_EQ(src_->isPlaying(), 0);
}

// The channel's level is the volume setting x the sound's volume x the source's two factors,
// nothing more: the sound switch is the sound manager's, not the product's.
TEST_F(SoundSourceTest, TheChannelGetsTheProductOfTheFourVolumes) {
  struct Case {
    float setting, sound, curr, fade;
    int soundOn;
  };
  for (const Case& c : {Case{0.5f, 0.8f, 1, 1, 1}, Case{0.5f, 0.8f, 1, 1, 0}, Case{1, 0.25f, 0.5f, 1, 1},
                        Case{0.4f, 1, 1, 0.5f, 0}, Case{0, 1, 1, 1, 1}}) {
    SoundVolume = c.setting;
    SoundOn = c.soundOn;
    src_->Sound->Volume = c.sound;
    src_->SetVolume(c.curr);
    src_->PlayNow();
    src_->Volume = c.fade;
    Tick(16);
    EXPECT_FLOAT_EQ(ChannelVolume(), c.setting * c.sound * c.curr * c.fade) << c.setting << " " << c.soundOn;
    EXPECT_FLOAT_EQ(src_->CountVolume(), c.setting * c.sound * c.curr * c.fade);
  }
  SoundOn = 1;
}

TEST_F(SoundSourceTest, ItPausesAndResumesWithEverySound) {
  src_->StartingTime = 1000;
  src_->StartPlayRaising(0);
  Tick(100);
  SoundManager::PauseAll();
  EXPECT_FALSE(Playing());
  Tick(3000);
  EXPECT_FALSE(Playing());
  SoundManager::UnPauseAll();
  EXPECT_TRUE(Playing());
  Tick(100);
  EXPECT_FLOAT_EQ(src_->Volume, 0.2f);  // the fade went on where it stopped
  // One paused by itself stays paused through the pause of every sound.
  src_->PausePlay();
  SoundManager::PauseAll();
  SoundManager::UnPauseAll();
  EXPECT_FALSE(Playing());
  EXPECT_NE(src_->PauseTime, 0);
}

TEST_F(SoundSourceTest, WithoutASoundOrWithAnUnloadableOneNothingPlays) {
  Ref<TAppSoundSource> none = New<TAppSoundSource>();
  none->PlayNow();
  none->StartPlay(100);
  EXPECT_FALSE(none->Channel);
  none->Sound = New<TAppSound>();
  none->Sound->Url = u"/no/such/file.wav";
  none->isLoadedOnDemand = 1;
  none->StartPlayRaising(0);
  none->PlayNow();
  EXPECT_FALSE(none->Channel);
  none->Free();
}

TEST_F(SoundSourceTest, CopiesShareAGlobalSoundAndCopyAnOwnOne) {
  src_->StartingTime = 250;
  src_->isAutoPlay = 0;
  Ref<TAppSoundSource> copy = Cast<TAppSoundSource>(src_->Copy());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->Sound, src_->Sound);
  EXPECT_EQ(copy->Sound->Snd, src_->Sound->Snd);
  EXPECT_EQ(copy->StartingTime, 250);
  EXPECT_EQ(copy->isAutoPlay, 0);
  EXPECT_EQ(copy->isStarted, 0);
  EXPECT_EQ(platform::ToUtf8(copy->GetFlagsString()), "1 0 0");
  copy->SetFlagsFromString(u"0 1");
  EXPECT_EQ(copy->isEnabled, 0);
  EXPECT_EQ(copy->isAutoPlay, 1);
  EXPECT_EQ(copy->isLoadedOnDemand, 0);
  copy->Free();

  src_->Sound->Name = u"Bell";
  SoundManager::AddGlobalSound(src_->Sound);
  src_->SoundisGlobal = 1;
  Ref<TBlockFile> block = CreateBlock(u"Object");
  src_->SaveOwn(block);
  Ref<TAppSoundSource> back = New<TAppSoundSource>();
  back->LoadOwn(block);
  EXPECT_EQ(back->Sound, src_->Sound);
  EXPECT_EQ(back->StartingTime, 250);
  EXPECT_EQ(back->EndingTime, 500);
  back->Free();
}

// Missing entries read 0 like every missing value: no fade times, and an own sound of volume 0.
TEST_F(SoundSourceTest, MissingAutoTimeAndVolumeReadZero) {
  struct Case {
    const char* text;
    int startingTime, endingTime;
    float volume;
  };
  for (const Case& c : {
           Case{"Url = \"a.ogg\"\n", 0, 0, 0},
           Case{"AutoTime = 250, 400\nUrl = \"a.ogg\"\nVolume = 0.5\n", 250, 400, 0.5f},
           Case{"AutoTime = 250\nUrl = \"a.ogg\"\nVolume = 1\n", 250, 0, 1},
       }) {
    Ref<TAppSoundSource> s = New<TAppSoundSource>();
    s->isLoadedOnDemand = 1;  // nothing queued for loading
    s->LoadOwn(ParseBlockText(platform::FromUtf8(c.text), u"Object"));
    EXPECT_EQ(s->StartingTime, c.startingTime) << c.text;
    EXPECT_EQ(s->EndingTime, c.endingTime) << c.text;
    ASSERT_TRUE(s->Sound) << c.text;
    EXPECT_FLOAT_EQ(s->Sound->Volume, c.volume) << c.text;
    s->Free();
  }
}

}  // namespace
