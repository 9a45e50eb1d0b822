// The sound manager on the silent backend: effects against a small pool, the faults of looped
// fades and of sounds without data, music cross-fades, the intermission duck, pause and resume,
// the lists and the output of the real mixer.
#include <functional>
#include <string>

#include "SoundFixture.h"
#include "engine/core/datafiles/BlockFile.h"

namespace {

using SoundManagerTest = SoundFixture;

// ---- PlaySound against the pool

struct PlayCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Gets the fixture and the sound under test, so a case can change an option, move the clock or
  // play the sound beforehand.
  std::function<void(SoundManagerTest&, const Ref<TAppSound>&)> before;  // runs before the call
  int minInterval;
  bool plays;
  // Free objects left, counting those taken by `before` as well: of three, one play leaves 2.
  size_t poolAfter;
  int tooMany;  // "Too many sounds" warnings expected
};

class PlaySoundTable : public SoundManagerTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlaySoundTable, GivesTheObjectOrNull) {
  const PlayCase& c = GetParam();
  // One second long, and no frame runs in this test, so nothing played here ends and returns to
  // the pool before the counts are checked.
  const Ref<TAppSound> sound = Effect(1000);
  c.before(*this, sound);
  const Ref<TAppSoundObj> obj = PlaySound(sound, 1, 1, 1, 0, 0, 1, c.minInterval);
  EXPECT_EQ(obj != nullptr, c.plays);
  EXPECT_EQ(Pool(), c.poolAfter);
  EXPECT_EQ(Reports(u"Too many sounds played right now!"), c.tooMany);
  if (obj) {
    ASSERT_TRUE(obj->Channel);
    EXPECT_TRUE(obj->Channel->Playing());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaySoundTable,
    ::testing::Values(
        PlayCase{"Plays", [](SoundManagerTest&, const Ref<TAppSound>&) {}, 0, true, 2, 0},
        PlayCase{"SoundOff", [](SoundManagerTest&, const Ref<TAppSound>&) { SoundOn = 0; }, 0, false, 3, 0},
        PlayCase{"NoSoundsSwitch", [](SoundManagerTest&, const Ref<TAppSound>&) { isNoSounds = 1; }, 0, false, 3, 0},
        PlayCase{"WithinTheMinimumInterval",
                 [](SoundManagerTest& t, const Ref<TAppSound>& s) {
                   PlaySoundSimple(s, 75);
                   // One millisecond short of the interval, so the call is refused and takes
                   // nothing from the pool. The earlier play accounts for the 2 left.
                   t.now_ += 74;
                 },
                 75, false, 2, 0},
        PlayCase{"AfterTheMinimumInterval",
                 [](SoundManagerTest& t, const Ref<TAppSound>& s) {
                   PlaySoundSimple(s, 75);
                   // Exactly the interval is enough: the second play succeeds and leaves 1 free.
                   t.now_ += 75;
                 },
                 75, true, 1, 0},
        PlayCase{"AnotherSoundIsNotHeldBack",
                 [](SoundManagerTest&, const Ref<TAppSound>&) { PlaySoundSimple(SoundFixture::Effect(1000), 75); }, 75,
                 true, 1, 0},
        PlayCase{"FullPool",
                 [](SoundManagerTest&, const Ref<TAppSound>& s) {
                   // An interval of 0 lets the same sound start three times at one moment. The
                   // pool is then empty, and the tested call gives null and a single warning.
                   for (int i = 0; i < SoundFixture::kPool; ++i) PlaySoundSimple(s, 0);
                 },
                 0, false, 0, 1}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

TEST_F(SoundManagerTest, NullSoundTakesNoChannel) {
  EXPECT_FALSE(PlaySoundSimple(nullptr, 0));
  EXPECT_EQ(Pool(), 3u);
}

TEST_F(SoundManagerTest, AnEndedSoundFreesItsChannelForTheNext) {
  const Ref<TAppSound> sound = Effect(50);
  for (int i = 0; i < kPool; ++i) ASSERT_TRUE(PlaySoundSimple(sound, 0));
  // The pool is used up, and a new request does not push out a sound that is playing.
  EXPECT_FALSE(PlaySoundSimple(sound, 0));
  Frame(16);
  EXPECT_EQ(Pool(), 0u) << "still playing";
  // 80 ms have now passed for a 50 ms sound. Objects return to the pool during an update, so an
  // ended sound keeps its place until a frame runs.
  Frames(4);
  EXPECT_EQ(Pool(), 3u);
  EXPECT_EQ(Playing(), 0u);
  EXPECT_TRUE(PlaySoundSimple(sound, 0));
}

TEST_F(SoundManagerTest, VolumeComesFromTheOptionAndTheAsset) {
  SoundVolume = 0.5f;
  const Ref<TAppSoundObj> obj = PlaySoundSimple(Effect(1000, false, 0.8f), 0);
  ASSERT_TRUE(obj);
  // Must be read before the first frame, as the asset's 0.8 comes in with the update: 0.5 x 0.8 =
  // 0.4, and later 0.25 x 0.8 = 0.2.
  EXPECT_FLOAT_EQ(obj->Channel->Volume(), 0.5f);  // the start: own volume x option
  Frame();
  EXPECT_FLOAT_EQ(obj->Channel->Volume(), 0.4f);  // then the asset's factor too
  SoundVolume = 0.25f;
  Frame();
  EXPECT_FLOAT_EQ(obj->Channel->Volume(), 0.2f);
  // Switching sounds off mutes one that is already playing; its object and channel stay in place.
  SoundOn = 0;
  Frame();
  EXPECT_FLOAT_EQ(obj->Channel->Volume(), 0.0f);
}

TEST_F(SoundManagerTest, ADelayedSoundStartsWhenItsTimeHasCome) {
  // The 100 is the delay in milliseconds. The sound holds its channel while it waits.
  const Ref<TAppSoundObj> obj = PlaySound(Effect(1000), 1, 1, 1, 100, 0, 1, 0);
  ASSERT_TRUE(obj);
  EXPECT_FALSE(obj->Channel->Playing());
  // Exactly 100 ms have passed, which is not yet enough. The next frame, at 120 ms, starts it.
  Frames(5, 20);
  EXPECT_FALSE(obj->Channel->Playing());
  Frame(20);
  EXPECT_TRUE(obj->Channel->Playing());
}

// A suspension while a delayed sound waits does not start it early.
TEST_F(SoundManagerTest, ASuspensionLeavesAWaitingSoundWaiting) {
  const Ref<TAppSoundObj> obj = PlaySound(Effect(1000), 1, 1, 1, 100, 0, 1, 0);
  ASSERT_TRUE(obj);
  SoundManager::PauseAll();
  // Resuming has to tell a waiting channel from a paused one, as neither is playing at this point.
  SoundManager::UnPauseAll();
  EXPECT_FALSE(obj->Channel->Playing());
  Frames(6, 20);
  EXPECT_TRUE(obj->Channel->Playing());
}

// A looped sound with a life time ends with a fade; once both volumes are 0 its object is back
// in the pool (it used to stay in the playing list for good).
TEST_F(SoundManagerTest, ALoopedSoundFadedAtTheEndOfItsLifeReturnsToThePool) {
  // The loop is 100 ms long, its life is 500 ms and its fade speed is 0.25 a frame.
  const Ref<TAppSoundObj> obj = PlaySound(Effect(100, true), 1, 1, 1, 0, 500, 0.25f, 0);
  ASSERT_TRUE(obj);
  Frames(31);  // 496 ms
  EXPECT_FLOAT_EQ(obj->dVolume, 1.0f);
  EXPECT_EQ(Playing(), 1u);
  // At 506 ms the life is over. The target volume dVolume drops to 0 at once, while the volume
  // itself follows in steps of 0.25.
  Frame(10);
  EXPECT_FLOAT_EQ(obj->dVolume, 0.0f);
  EXPECT_FLOAT_EQ(obj->VolSpeed, 0.25f);
  Frames(3);
  EXPECT_EQ(Playing(), 1u) << "still fading";
  Frames(2);
  EXPECT_EQ(Playing(), 0u);
  EXPECT_EQ(Pool(), 3u);
}

TEST_F(SoundManagerTest, ALoopedSoundWithoutALifeTimePlaysOn) {
  ASSERT_TRUE(PlaySoundSimple(Effect(50, true), 0));
  // 320 ms, more than six times the sound's length.
  Frames(20);
  EXPECT_EQ(Playing(), 1u);
}

// A sound whose file does not load has no data and no channel: it is dropped with a warning at
// its next update instead of holding a pool object for good.
TEST_F(SoundManagerTest, ASoundWhoseFileFailedIsDroppedAtItsNextUpdate) {
  const Ref<TAppSound> broken = CreateSound(u"no-such-file.ogg", 0, 0, 1, u"Broken", 0);
  // The caller still gets an object, and it counts against the pool, but its Channel is null. Code
  // that uses a returned object has to check for that.
  const Ref<TAppSoundObj> obj = PlaySoundSimple(broken, 0);
  ASSERT_TRUE(obj);
  EXPECT_FALSE(obj->Channel);
  EXPECT_EQ(Pool(), 2u);
  Frame();
  EXPECT_EQ(Playing(), 0u);
  EXPECT_EQ(Pool(), 3u);
  EXPECT_EQ(Reports(u"Sound dropped"), 1);
}

// ---- Music

TEST_F(SoundManagerTest, MusicCrossFadesAndAThirdStartFinishesTheFirst) {
  Frames(30);  // the start-up duck is over
  const Ref<TAppSound> a = Music(), b = Music(), c = Music();
  const Ref<TAppMusicObj> ma = StartMusic(a, 0, 0);
  ASSERT_TRUE(ma);
  Frames(10);
  // A music started at 0 rises by 0.05 a frame, so ten frames bring it to 0.5.
  EXPECT_NEAR(ma->Volume, 0.5f, 1e-4f);
  const Ref<TAppMusicObj> mb = StartMusic(b, 0, 0);
  EXPECT_EQ(SoundManager::FadingMusic(), ma);
  EXPECT_EQ(SoundManager::CurrentMusic(), mb);
  Frames(4);
  // Four steps of 0.05 each way: 0.5 falls to 0.3 while the new music rises from 0 to 0.2.
  EXPECT_NEAR(ma->Volume, 0.3f, 1e-4f);  // fading out
  EXPECT_NEAR(mb->Volume, 0.2f, 1e-4f);  // fading in
  // The channel gets the fade volume times the option, 0.2 x 0.5 = 0.1. This holds because the
  // start-up duck is over and no longer lowers it.
  EXPECT_NEAR(mb->Channel->Volume(), 0.2f * MusicVolume, 1e-4f);
  // There is one slot for the music fading out. The second music needs it now, so the first is cut
  // off although it still stood at 0.3.
  const Ref<TAppMusicObj> mc = StartMusic(c, 0, 0);
  EXPECT_FALSE(ma->Channel) << "finished at once";
  EXPECT_EQ(SoundManager::FadingMusic(), mb);
  EXPECT_EQ(SoundManager::CurrentMusic(), mc);
  // The new music needs 20 frames to reach 1 and the old one 4 to fall from 0.2, so both fades are
  // complete.
  Frames(30);
  EXPECT_FLOAT_EQ(mc->Volume, 1.0f);
  EXPECT_FALSE(SoundManager::FadingMusic()) << "a faded-out music leaves its slot";
}

TEST_F(SoundManagerTest, TheIntermissionDucksTheMusicAndGivesItBack) {
  const Ref<TAppMusicObj> m = StartMusic(Music(), 1, 0);
  Frame();
  EXPECT_FLOAT_EQ(m->MyOwnStandardVolume, 0.0f) << "the start-up level is 1";
  Frame();
  EXPECT_NEAR(m->MyOwnStandardVolume, 0.05f, 1e-4f) << "and then falls";
  // The level moves by 0.05 a frame and stops at 1: 20 steps are needed from 0, and the rest
  // change nothing.
  Frames(25);
  EXPECT_FLOAT_EQ(m->MyOwnStandardVolume, 1.0f);

  // Three seconds long, so it does not end by itself in the 25 frames, 400 ms, that follow.
  const Ref<TAppMusicObj> win = StartIntermissionMusic(Music(3000, false), 1, 0);
  ASSERT_EQ(SoundManager::IntermissionMusic(), win);
  Frames(10);
  // Ten steps down from 1. The ducked music keeps its channel and goes on at volume 0, so it can
  // come back without being started again.
  EXPECT_NEAR(m->MyOwnStandardVolume, 0.5f, 1e-4f);
  Frames(15);
  EXPECT_FLOAT_EQ(m->MyOwnStandardVolume, 0.0f);
  EXPECT_FLOAT_EQ(m->Channel->Volume(), 0.0f);

  SoundManager::FinishMusicIntermission();
  // Enough for the 20 steps from 0 back to 1 and for the intermission to leave its slot and give
  // up its channel.
  Frames(30);
  EXPECT_FLOAT_EQ(m->MyOwnStandardVolume, 1.0f);
  EXPECT_FALSE(SoundManager::IntermissionMusic());
  EXPECT_FALSE(win->Channel);
}

TEST_F(SoundManagerTest, MusicStaysPausedWhileMusicIsOff) {
  MusicOn = 0;
  // The music still gets an object and a channel; it just does not run.
  const Ref<TAppMusicObj> m = StartMusic(Music(), 1, 0);
  ASSERT_TRUE(m && m->Channel);
  EXPECT_FALSE(m->Channel->Playing());
}

TEST_F(SoundManagerTest, NoMusicWithoutDataOrWithTheNoSoundsSwitch) {
  // Checked before the switch is set, so that the null sound alone is the reason for the refusal.
  EXPECT_FALSE(StartMusic(nullptr));
  isNoSounds = 1;
  EXPECT_FALSE(StartMusic(Music()));
  EXPECT_FALSE(StartAmbient(Music()));
  EXPECT_FALSE(StartIntermissionMusic(Music()));
  EXPECT_FALSE(SoundManager::CurrentMusic());
}

TEST_F(SoundManagerTest, AmbientUsesItsOwnVolumeAndIgnoresTheMusicSwitch) {
  MusicOn = 0;
  AmbientVolume = 0.4f;
  const Ref<TAppMusicObj> amb = StartAmbient(Music(), 1, 0);
  ASSERT_EQ(SoundManager::Ambient(), amb);
  Frame();
  EXPECT_TRUE(amb->Channel->Playing());
  // Start volume 1 x AmbientVolume 0.4. MusicVolume is 0.5 in this fixture and would show if it
  // were used.
  EXPECT_FLOAT_EQ(amb->Channel->Volume(), 0.4f);
  const Ref<TAppMusicObj> next = StartAmbient(Music(), 1, 0);
  // Ambients do not cross-fade: starting the next one takes the channel from the old one at once.
  EXPECT_FALSE(amb->Channel);
  EXPECT_EQ(SoundManager::Ambient(), next);
}

// Suspending pauses every music slot (the intermission too) and every effect; resuming plays
// them all again.
TEST_F(SoundManagerTest, PauseAllAndUnPauseAllReachEverySlot) {
  // Started at full volume and with no frame in between, so all four are playing when the pause
  // comes.
  const Ref<TAppMusicObj> m = StartMusic(Music(), 1, 0);
  const Ref<TAppMusicObj> win = StartIntermissionMusic(Music(), 1, 0);
  const Ref<TAppMusicObj> amb = StartAmbient(Music(), 1, 0);
  const Ref<TAppSoundObj> fx = PlaySoundSimple(Effect(5000), 0);
  SoundManager::PauseAll();
  // A music object is also a sound object, so one list can hold the three music slots and the
  // effect.
  for (const Ref<TAppSoundObj>& o : std::vector<Ref<TAppSoundObj>>{m, win, amb, fx})
    EXPECT_FALSE(o->Channel->Playing());
  SoundManager::UnPauseAll();
  for (const Ref<TAppSoundObj>& o : std::vector<Ref<TAppSoundObj>>{m, win, amb, fx})
    EXPECT_TRUE(o->Channel->Playing());
}

// ---- The real mixer

TEST_F(SoundManagerTest, APlayingEffectIsInTheMixersOutput) {
  const Ref<TAppSoundObj> obj = PlaySoundSimple(Effect(1000, false, 1.0f, 10000), 0);
  ASSERT_TRUE(obj);
  const Ref<platform::Mixer> mixer = platform::OutputMixer();
  ASSERT_TRUE(mixer);
  // 256 frames of two interleaved channels. Indexes 200 and 201 are the left and right values of
  // frame 100.
  std::vector<int16_t> out(256 * 2, 0);
  mixer->Mix(out.data(), 256);
  // Volume 1 x "SoundVolume" 0.5 on both sides.
  EXPECT_NEAR(out[200], 5000, 2);
  EXPECT_NEAR(out[201], 5000, 2);
  obj->Channel->Stop();
  mixer->Mix(out.data(), 256);
  // The buffer still held 5000 from the first pass, so a 0 also shows that Mix overwrites its
  // output and does not add to it.
  EXPECT_EQ(out[200], 0);
}

// ---- The lists

class SoundListsTest : public SoundFixture {
protected:
  // Writes into the folder that SetUp made the application folder. Call it before the lists are
  // read.
  void WriteList(const std::string& file, const std::string& text) { dir_.Write("App/" + file, text); }
};

TEST_F(SoundListsTest, ListsAreReadAndQueuedWithTheLoader) {
  WriteList("GlobalSounds.BlockFile",
            "Sound{\n\tId = 5\n\tName = \"Click\"\n\tUrl = \"click.ogg\"\n\tisLooped = 0\n"
            "\tisLoadedAtSetup = 1\n\tVolume = 0.7\n}\n"
            "Sound{\n\tId = 6\n\tName = \"Hover\"\n\tUrl = \"hover.ogg\"\n\tisLoadedAtSetup = 0\n}\n");
  WriteList("GlobalMusics.BlockFile", "Music{\n\tId = 10\n\tName = \"Map\"\n\tUrl = \"map.ogg\"\n\tisLooped = 1\n}\n");
  WriteList("GlobalAmbients.BlockFile", "Ambient{\n\tId = 1\n\tName = \"Wind\"\n\tUrl = \"wind.ogg\"\n}\n");
  SoundManager::Init();
  ASSERT_EQ(SoundManager::GlobalSounds().size(), 2u);
  const Ref<TAppSound> click = FindGlobalSoundById(5);
  ASSERT_TRUE(click);
  // Names are matched without regard to case.
  EXPECT_EQ(FindGlobalSoundByName(u"cLiCk"), click);
  EXPECT_FLOAT_EQ(click->Volume, 0.7f);
  EXPECT_EQ(FindGlobalSoundById(6)->Volume, 0.0f) << "a missing value reads as 0";
  ASSERT_TRUE(FindGlobalMusicByName(u"map"));
  // Entries of the music list become TAppMusic objects, not plain sounds.
  EXPECT_TRUE(Cast<TAppMusic>(FindGlobalMusicById(10)));
  EXPECT_EQ(FindGlobalMusicById(10)->isLooped, 1);
  EXPECT_TRUE(FindGlobalAmbientByName(u"Wind"));
  EXPECT_FALSE(FindGlobalSoundById(7));
  // Only Click says it is loaded at set-up; a missing "isLoadedAtSetup" reads as 0.
  ASSERT_EQ(Loader::Assets().size(), 1u);
  EXPECT_EQ(Loader::Assets()[0], click);
}

TEST_F(SoundListsTest, TheNoSoundsSwitchReadsNoListButFillsThePool) {
  // A list with a valid entry is present, so an empty result below comes from the switch and not
  // from a missing file.
  WriteList("GlobalSounds.BlockFile", "Sound{\n\tId = 5\n\tName = \"Click\"\n\tUrl = \"click.ogg\"\n}\n");
  SoundManager::Reset();
  isNoSounds = 1;
  InitSound();
  EXPECT_TRUE(SoundManager::GlobalSounds().empty());
  EXPECT_TRUE(Loader::Assets().empty());
  EXPECT_EQ(Pool(), static_cast<size_t>(kPool));
}

TEST_F(SoundListsTest, AMissingListIsWarnedAboutAndStaysEmpty) {
  // No list was written, so each one is missing. Init carries on after the first warning, as the
  // ambient list is reported too.
  SoundManager::Init();
  EXPECT_TRUE(SoundManager::GlobalSounds().empty());
  EXPECT_EQ(Reports(u"GlobalSounds.BlockFile"), 1);
  EXPECT_EQ(Reports(u"GlobalAmbients.BlockFile"), 1);
}

TEST_F(SoundListsTest, SavedListsReadBackTheSame) {
  // Creating the sound also enters it in the global list, which is what the save writes out.
  CreateSound(AppDataFolder + u"a.ogg", 1, 0, 3, u"Alpha", 1)->Volume = 0.25f;
  SoundManager::SaveGlobalSounds();
  // Empties the list in memory, so what is compared below can only have come from the file.
  SoundManager::Reset();
  SoundManager::LoadGlobalSounds();
  ASSERT_EQ(SoundManager::GlobalSounds().size(), 1u);
  const Ref<TAppSound> s = SoundManager::GlobalSounds()[0];
  EXPECT_EQ(s->id, 3);
  EXPECT_EQ(s->Name, u"Alpha");
  EXPECT_EQ(s->isLooped, 1);
  EXPECT_FLOAT_EQ(s->Volume, 0.25f);
  // Compared in upper case, so the test asks for the same path but not for the same letter case.
  EXPECT_EQ(platform::ToUpper(s->Url), platform::ToUpper(AppDataFolder + u"a.ogg"));
}

}  // namespace
