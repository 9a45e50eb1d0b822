// The mixer's channels: summed into a buffer directly, on the silent clock, and on SDL's devices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include <zip.h>

#include "Fixtures.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

// Skips files and decoders: the samples go straight into the sound, interleaved if there are two
// channels.
Ref<Sound> MakeSound(int rate, int channels, std::vector<int16_t> samples, bool looped = false) {
  auto a = New<AudioSample>();
  a->rate = rate;
  a->channels = channels;
  a->samples = std::move(samples);
  return Sound::FromSample(a, looped);
}

// At the mixer's own rate, so nothing is resampled and each output frame equals `value` exactly.
Ref<Sound> Constant(int16_t value, int frames, bool looped = false) {
  return MakeSound(kAudioRate, 1, std::vector<int16_t>(static_cast<size_t>(frames), value), looped);
}

// `frames` stereo frames of the mixer's output.
std::vector<int16_t> MixFrames(Mixer& m, int frames) {
  // Filled with a value the tests do not expect, so frames that Mix leaves unwritten are noticed;
  // silence has to be written as zeros.
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
  m.Mix(out.data(), frames);
  return out;
}

// Keeps every other sample starting with the first. This is enough for mono sounds, which come out
// the same on both sides.
std::vector<int16_t> Lefts(const std::vector<int16_t>& stereo) {
  std::vector<int16_t> l;
  for (size_t i = 0; i < stereo.size(); i += 2) l.push_back(stereo[i]);
  return l;
}

bool AllEqual(const std::vector<int16_t>& v, int16_t value) {
  for (int16_t s : v)
    if (s != value) return false;
  return true;
}

// Keeps expected warnings out of the test output and counts them. The sink holds this object's
// address, so the destructor has to clear it.
class QuietWarnings {
public:
  QuietWarnings() {
    SetWarnSink([this](const std::string&) { ++count; });
  }
  ~QuietWarnings() { SetWarnSink(nullptr); }
  int count = 0;
};

}  // namespace

TEST(Mixer, CuedChannelIsSilentUntilResumed) {
  auto m = New<Mixer>(kAudioRate, 4);
  auto ch = m->Cue(Constant(10000, 1000));
  ASSERT_TRUE(ch);
  EXPECT_FALSE(ch->Playing());
  // A paused channel adds nothing, and the hundred frames mixed here do not use up the sound.
  EXPECT_TRUE(AllEqual(MixFrames(*m, 100), 0));
  ch->Resume();
  EXPECT_TRUE(ch->Playing());
  EXPECT_TRUE(AllEqual(MixFrames(*m, 100), 10000));
}

TEST(Mixer, VolumeScalesAndIsClamped) {
  struct Case {
    float volume;
    float kept;
    int16_t out;
  };
  // `kept` is what Volume() reports afterwards. Values outside 0..1 go to the nearer end, and NaN,
  // which compares false with everything, must end up as 0 rather than slip through a range check.
  const Case cases[] = {{0.5f, 0.5f, 5000}, {1.0f, 1.0f, 10000}, {0.0f, 0.0f, 0},
                        {2.0f, 1.0f, 10000}, {-1.0f, 0.0f, 0},   {NAN, 0.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    auto m = New<Mixer>(kAudioRate, 1);
    auto ch = m->Cue(Constant(10000, 1000));
    // Set while still paused, so the first mixed frame already has the new volume.
    ch->SetVolume(c.volume);
    ch->Resume();
    EXPECT_EQ(ch->Volume(), c.kept);
    EXPECT_TRUE(AllEqual(MixFrames(*m, 64), c.out));
  }
}

TEST(Mixer, StereoKeepsItsSidesAndMonoFillsBoth) {
  auto m = New<Mixer>(kAudioRate, 2);
  auto stereo = m->Cue(MakeSound(kAudioRate, 2, {1000, -2000, 1000, -2000, 1000, -2000}));
  stereo->Resume();
  // Three frames use up the whole stereo sound, so the mono sound cued next is heard alone.
  EXPECT_EQ(MixFrames(*m, 3), (std::vector<int16_t>{1000, -2000, 1000, -2000, 1000, -2000}));
  auto mono = m->Cue(MakeSound(kAudioRate, 1, {300, 300}));
  mono->Resume();
  EXPECT_EQ(MixFrames(*m, 2), (std::vector<int16_t>{300, 300, 300, 300}));
}

TEST(Mixer, ChannelsAddAndClip) {
  struct Case {
    int16_t a, b, out;
  };
  // Sums are limited to the 16-bit range instead of wrapping: 30000 + 30000 gives 32767, where
  // wrapped arithmetic would give -5536. Opposite values cancel to 0.
  for (const Case c : {Case{1000, 2000, 3000}, Case{30000, 30000, 32767}, Case{-30000, -30000, -32768},
                       Case{30000, -30000, 0}}) {
    auto m = New<Mixer>(kAudioRate, 2);
    auto x = m->Cue(Constant(c.a, 100));
    auto y = m->Cue(Constant(c.b, 100));
    x->Resume();
    y->Resume();
    EXPECT_TRUE(AllEqual(MixFrames(*m, 50), c.out)) << c.a << " + " << c.b;
  }
}

TEST(Mixer, PauseHoldsThePlace) {
  std::vector<int16_t> ramp;
  // Each frame's value tells its position, so a lost or repeated frame would show in the output.
  for (int i = 0; i < 100; ++i) ramp.push_back(static_cast<int16_t>(i * 100));
  auto m = New<Mixer>(kAudioRate, 1);
  auto ch = m->Cue(MakeSound(kAudioRate, 1, ramp));
  ch->Resume();
  EXPECT_EQ(Lefts(MixFrames(*m, 3)), (std::vector<int16_t>{0, 100, 200}));
  ch->Pause();
  EXPECT_FALSE(ch->Playing());
  // The ten silent frames mixed during the pause must not move the place: playback goes on with
  // 300, right after the 200 heard last.
  EXPECT_TRUE(AllEqual(MixFrames(*m, 10), 0));
  ch->Resume();
  EXPECT_EQ(Lefts(MixFrames(*m, 2)), (std::vector<int16_t>{300, 400}));
}

TEST(Mixer, EndsOrLoops) {
  const std::vector<int16_t> four = {1000, 2000, 3000, 4000};
  auto m = New<Mixer>(kAudioRate, 2);
  auto once = m->Cue(MakeSound(kAudioRate, 1, four));
  once->Resume();
  // The output goes on with zeros in the same call once the sound runs out.
  EXPECT_EQ(Lefts(MixFrames(*m, 6)), (std::vector<int16_t>{1000, 2000, 3000, 4000, 0, 0}));
  EXPECT_FALSE(once->Playing()) << "a channel that ended does not play";
  // Resume undoes a pause, but it does not rewind a channel that has reached its end.
  once->Resume();
  EXPECT_FALSE(once->Playing()) << "and does not start again";

  auto looped = m->Cue(MakeSound(kAudioRate, 1, four, true));
  looped->Resume();
  // The wrap from 4000 to 1000 falls inside one call, twice, without a gap or a repeated frame.
  EXPECT_EQ(Lefts(MixFrames(*m, 10)),
            (std::vector<int16_t>{1000, 2000, 3000, 4000, 1000, 2000, 3000, 4000, 1000, 2000}));
  EXPECT_TRUE(looped->Playing());
}

TEST(Mixer, ResamplesToTheOutputRate) {
  auto m = New<Mixer>(kAudioRate, 2);
  // At half the output rate each source frame spans two output frames, and the odd ones lie
  // midway: 500 is between 0 and 1000. After the last frame there is nothing to blend toward, so
  // 3000 is held once more. Four source frames thus give eight.
  auto ch = m->Cue(MakeSound(kAudioRate / 2, 1, {0, 1000, 2000, 3000}));
  ch->Resume();
  EXPECT_EQ(Lefts(MixFrames(*m, 10)), (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0}));
  EXPECT_FALSE(ch->Playing());

  // Twice the rate: every other frame.
  auto fast = m->Cue(MakeSound(kAudioRate * 2, 1, {0, 1, 2, 3, 4, 5, 6, 7}));
  fast->Resume();
  // The place moves two source frames per output frame, so eight frames last for four, followed by
  // silence.
  EXPECT_EQ(Lefts(MixFrames(*m, 5)), (std::vector<int16_t>{0, 2, 4, 6, 0}));
}

TEST(Mixer, StopFreesTheVoice) {
  QuietWarnings warnings;
  auto m = New<Mixer>(kAudioRate, 2);
  auto a = m->Cue(Constant(100, 1000));
  auto b = m->Cue(Constant(200, 1000));
  // Both voices are held by paused channels, which count as taken. The refusal gives null and one
  // warning.
  EXPECT_FALSE(m->Cue(Constant(300, 1000))) << "every voice is taken";
  EXPECT_EQ(warnings.count, 1);
  a->Resume();
  a->Stop();
  EXPECT_FALSE(a->Playing());
  // Stopping released the voice although the handle `a` is still held.
  auto c = m->Cue(Constant(300, 1000));
  ASSERT_TRUE(c);
  c->Resume();
  // The stopped handle no longer reaches the voice that took its place.
  a->Pause();
  a->Stop();
  // If the old handle still reached the voice, volume 0 would silence `c` and the mix below would
  // not be 300.
  a->SetVolume(0);
  EXPECT_TRUE(c->Playing());
  EXPECT_TRUE(AllEqual(MixFrames(*m, 8), 300));
  EXPECT_FALSE(m->Cue(nullptr));
}

TEST(Mixer, DroppedChannelsFreeOrPlayOn) {
  QuietWarnings warnings;
  auto m = New<Mixer>(kAudioRate, 1);
  // With a single voice, the next Cue would give null if this one were not released when its
  // channel is dropped.
  m->Cue(Constant(100, 1000));  // dropped while paused: freed at once
  auto playing = m->Cue(MakeSound(kAudioRate, 1, {500, 500, 500}));
  ASSERT_TRUE(playing);
  playing->Resume();
  playing = nullptr;  // dropped while playing: plays to its end
  EXPECT_EQ(m->PlayingCount(), 1);
  // The voice stays occupied without any handle to it, until the sound has run out.
  EXPECT_FALSE(m->Cue(Constant(100, 10)));
  // The fourth frame is already past the end, which lets the mixer give the voice back.
  EXPECT_EQ(Lefts(MixFrames(*m, 4)), (std::vector<int16_t>{500, 500, 500, 0}));
  EXPECT_TRUE(m->Cue(Constant(100, 10))) << "the ended voice is free again";
}

TEST(Mixer, SkipMovesLikeMixing) {
  std::vector<int16_t> ramp;
  for (int i = 0; i < 1000; ++i) ramp.push_back(static_cast<int16_t>(i));
  // Both mixers cue the same sound, so each channel must keep a place of its own.
  auto sound = MakeSound(22050, 1, ramp, true);
  auto mixed = New<Mixer>(kAudioRate, 1);
  auto skipped = New<Mixer>(kAudioRate, 1);
  auto c1 = mixed->Cue(sound);
  auto c2 = skipped->Cue(sound);
  c1->Resume();
  c2->Resume();
  MixFrames(*mixed, 4567);
  // Skipping has to move the place exactly as mixing the same number of frames does, the loop's
  // wraps and the resampling included; any difference shows in the 300 frames that follow.
  skipped->Skip(4567);
  EXPECT_EQ(MixFrames(*mixed, 300), MixFrames(*skipped, 300));
}

// ---- Streamed sounds

class StreamedSound : public ::testing::Test {
protected:
  // Written anew for each test: 9000 mono frames at 22050 Hz, about 408 ms.
  void SetUp() override {
    path_ = dir_.Write("music.ogg", audiotest::Ogg(1, 22050, audiotest::Sine(1, 22050, 9000, 220.0)));
  }
  String Path() const { return FromUtf8(path_); }
  testsupport::TempDir dir_;
  std::string path_;
};

TEST_F(StreamedSound, PlaysLikeTheDecodedSound) {
  for (bool looped : {false, true}) {
    SCOPED_TRACE(looped);
    // Both load the same file, one read piece by piece while it plays and one decoded ahead, so
    // exact equality can be asked for despite the lossy format.
    auto streamed = LoadStreamedSound(Path(), looped);
    auto decoded = LoadSound(Path(), looped);
    ASSERT_TRUE(streamed && decoded);
    EXPECT_TRUE(streamed->IsStreamed());
    EXPECT_FALSE(decoded->IsStreamed());
    EXPECT_EQ(streamed->Frames(), 9000);
    EXPECT_EQ(streamed->LengthMs(), decoded->LengthMs());

    // A mixer for each, so the two outputs can be compared call by call with nothing added to
    // them.
    auto m1 = New<Mixer>(kAudioRate, 1);
    auto m2 = New<Mixer>(kAudioRate, 1);
    auto c1 = m1->Cue(streamed);
    auto c2 = m2->Cue(decoded);
    c1->Resume();
    c2->Resume();
    // Two and a half lengths, in odd-sized pieces so windows and blocks fall anywhere.
    for (int piece : {1, 777, 4096, 10000, 3, 20000}) EXPECT_EQ(MixFrames(*m1, piece), MixFrames(*m2, piece));
    // By now the sound has run out unless it loops.
    EXPECT_EQ(c1->Playing(), looped);
    EXPECT_EQ(c2->Playing(), looped);
  }
}

TEST_F(StreamedSound, SkipSeeksTheStream) {
  auto sound = LoadStreamedSound(Path(), true);
  auto mixed = New<Mixer>(kAudioRate, 1);
  auto skipped = New<Mixer>(kAudioRate, 1);
  // Two channels on one streamed sound must not share a read position, or mixing the one would
  // move the other.
  auto c1 = mixed->Cue(sound);
  auto c2 = skipped->Cue(sound);
  c1->Resume();
  c2->Resume();
  MixFrames(*mixed, 25001);
  // The skipped channel never mixed those frames, so its stream has to be brought to the matching
  // place before the next output.
  skipped->Skip(25001);
  EXPECT_EQ(MixFrames(*mixed, 2000), MixFrames(*skipped, 2000));
}

TEST_F(StreamedSound, DamagedFilesGiveNull) {
  QuietWarnings warnings;
  std::string bytes = dir_.Read("music.ogg");
  const std::string cut = dir_.Write("cut.ogg", bytes.substr(0, bytes.size() / 2));
  EXPECT_FALSE(LoadStreamedSound(FromUtf8(cut), true));
  EXPECT_FALSE(LoadStreamedSound(FromUtf8(dir_.File("missing.ogg")), true));
  // One warning for the cut file and one for the missing file, counted before the WAV is loaded.
  EXPECT_EQ(warnings.count, 2);
  // A WAV asked for as a stream is simply decoded.
  const std::string wav = dir_.Write("a.wav", audiotest::Wav16(1, 8000, {1, 2}));
  auto s = LoadStreamedSound(FromUtf8(wav), false);
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->IsStreamed());
}

TEST_F(StreamedSound, ZipEntriesPlay) {
  const std::string archive = dir_.File("Sounds.AppData");
  zipFile z = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
  ASSERT_TRUE(z);
  const std::pair<const char*, std::string> entries[] = {{"music/theme.ogg", dir_.Read("music.ogg")},
                                                         {"click.wav", audiotest::Wav16(1, 8000, {4, 5, 6})}};
  for (const auto& [name, bytes] : entries) {
    zip_fileinfo info{};
    // The entries are deflated at level 6, so their bytes in the archive are not the sound file
    // itself and have to be unpacked before decoding.
    ASSERT_EQ(zipOpenNewFileInZip64(z, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(z, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(z), ZIP_OK);
  }
  // Closing writes the archive's directory; before that the entries cannot be looked up.
  ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);

  // The path names the archive after "zip::" and the entry after "//"; the entry's own folder is
  // separated by a single slash.
  auto music = LoadStreamedSound(FromUtf8("zip::" + archive + "//music/theme.ogg"), true);
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->IsStreamed());
  EXPECT_EQ(music->Frames(), 9000);
  auto click = LoadSound(FromUtf8("zip::" + archive + "//click.wav"), false);
  ASSERT_TRUE(click);
  EXPECT_EQ(click->Sample()->samples, (std::vector<int16_t>{4, 5, 6}));
}

// ---- The process's output

class AudioOutput : public ::testing::Test {
protected:
  // Audio is closed while the clock is still in place, then the clock is reset because its lambda
  // refers to this fixture. The variable is removed so the next test does not inherit the driver.
  void TearDown() override {
    CloseAudio();
    SetMillisecsSource(nullptr);
    unsetenv("SDL_AUDIODRIVER");
  }
  void Clock(int64_t ms) { now_ = ms; }
  // Time stands still until a test moves it with Clock(), so lengths can be checked to the
  // millisecond without waiting.
  void UseFakeClock() {
    SetMillisecsSource([this] { return now_; });
  }
  int64_t now_ = 0;
};

TEST_F(AudioOutput, SilentChannelsPlayForTheirLengthByTheClock) {
  UseFakeClock();
  // The second argument asks for silence; the result is false because no device is opened, yet
  // channels can still be cued.
  EXPECT_FALSE(OpenAudio(4, true));
  EXPECT_FALSE(AudioDeviceOpen());
  auto second = Constant(1, kAudioRate);  // 1000 ms
  auto ch = CueSound(second);
  ASSERT_TRUE(ch);
  Clock(500);
  EXPECT_FALSE(ch->Playing()) << "cued paused";
  ch->Resume();
  Clock(1100);
  // Resumed at 500 and paused at 1100, the sound has played 600 of its 1000 ms. Resumed at 9000,
  // it has 400 left and ends at 9400, which is why 9399 and 9401 are tried below.
  EXPECT_TRUE(ch->Playing());
  ch->Pause();
  Clock(9000);
  EXPECT_FALSE(ch->Playing());
  ch->Resume();
  Clock(9399);
  EXPECT_TRUE(ch->Playing()) << "paused time does not count";
  Clock(9401);
  EXPECT_FALSE(ch->Playing());

  auto loop = CueSound(Constant(1, kAudioRate, true));
  loop->Resume();
  // A minute is far beyond the one second of the sound; a looped channel ends only when stopped.
  Clock(60000);
  EXPECT_TRUE(loop->Playing());
  loop->Stop();
  EXPECT_FALSE(loop->Playing());

  auto stopped = CueSound(second);
  stopped->Resume();
  stopped->Stop();
  Clock(60001);
  EXPECT_FALSE(stopped->Playing());
  EXPECT_FALSE(CueSound(nullptr));
}

TEST_F(AudioOutput, SilentStreamsEndByTheClock) {
  testsupport::TempDir dir;
  // 22050 frames at 44100 Hz last 500 ms, so the end lies between the two clock values tried
  // below.
  const std::string path = dir.Write("m.ogg", audiotest::Ogg(2, 44100, audiotest::Sine(2, 44100, 22050, 330.0)));
  UseFakeClock();
  OpenAudio(2, true);
  auto ch = CueSound(LoadStreamedSound(FromUtf8(path), false));
  ASSERT_TRUE(ch);
  ch->Resume();
  Clock(499);
  EXPECT_TRUE(ch->Playing());
  Clock(501);
  EXPECT_FALSE(ch->Playing());
}

TEST_F(AudioOutput, ClosingLeavesHeldChannelsInert) {
  OpenAudio(2, true);
  auto ch = CueSound(Constant(1, 1000, true));
  ch->Resume();
  CloseAudio();
  EXPECT_FALSE(ch->Playing());
  // A handle may outlive the audio it came from: calls on it are still allowed but start nothing.
  ch->Resume();
  ch->SetVolume(1);
  EXPECT_FALSE(ch->Playing());
}

TEST_F(AudioOutput, DummyDeviceRunsTheMixer) {
  // Has to be set before OpenAudio, which starts SDL. The dummy driver needs no sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(OpenAudio(8));
  EXPECT_TRUE(AudioDeviceOpen());
  // 30 seconds, so the sound cannot run out by itself while the checks are made.
  auto ch = CueSound(Constant(1000, kAudioRate * 30));
  ASSERT_TRUE(ch);
  ch->Resume();
  EXPECT_TRUE(ch->Playing());
  ch->SetVolume(0.25f);
  EXPECT_EQ(ch->Volume(), 0.25f);
  ch->Stop();
  EXPECT_FALSE(ch->Playing());
}

TEST_F(AudioOutput, NoDriverFallsBackToSilence) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  QuietWarnings warnings;
  // Failing to open a device gives one warning and false, but it is not fatal: the channel below
  // still counts as playing, just as in the silent mode.
  EXPECT_FALSE(OpenAudio(8));
  EXPECT_EQ(warnings.count, 1);
  auto ch = CueSound(Constant(1000, kAudioRate * 30));
  ASSERT_TRUE(ch);
  ch->Resume();
  EXPECT_TRUE(ch->Playing());
}
