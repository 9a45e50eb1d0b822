// WAV and Ogg Vorbis decoding of fixtures made here, and refusal of damaged ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "platform/Log.h"
#include "platform/SoundDecode.h"
#include "support/TempDir.h"

using namespace platform;
using audiotest::Ogg;
using audiotest::Sine;
using audiotest::Wav;
using audiotest::Wav16;

namespace {

// Collects the warnings raised while it lives.
class WarnLog {
public:
  // The sink is set on construction and cleared to null on destruction, not put back to an earlier
  // one, so two of these must not be alive at once.
  WarnLog() {
    // The lambda keeps this object's address, so the object must stay where it is until the
    // destructor has cleared the sink.
    SetWarnSink([this](const std::string& w) { lines.push_back(w); });
  }
  ~WarnLog() { SetWarnSink(nullptr); }
  std::vector<std::string> lines;
};

// Takes ints so that zero bytes and values above 127 can be listed plainly; a string literal would
// need escapes and an explicit length.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Scales by 32767 and cuts toward zero, so 0.5 becomes 16383.
int16_t ToPcm(float v) { return static_cast<int16_t>(v * 32767.0f); }

}  // namespace

TEST(WavDecode, ReadsPcmFormats) {
  struct Case {
    const char* name;
    std::string file;
    int rate;
    int channels;
    std::vector<int16_t> samples;
  };
  // A chunk the decoder does not know, of odd size, then its pad byte, before the format.
  std::string withList = Wav16(1, 8000, {5, -5});
  // Offset 12 is just past "RIFF", the size and "WAVE", where the first chunk starts. The length
  // 12 is passed because the literal holds zero bytes: 4 of name, 4 of size, 3 of content, 1 of
  // padding.
  withList.insert(12, std::string("LIST\x03\0\0\0abc\0", 12));
  // 8-bit WAV samples are unsigned around 128 and come out as (value - 128) * 256: 0 gives -32768,
  // 129 gives 256, 255 gives 32512. In the last case 5 bytes hold one 4-byte stereo frame, and the
  // byte left over yields no sample.
  const std::vector<Case> cases = {
      {"16-bit mono", Wav16(1, 22050, {0, 1000, -1000, 32767, -32768}), 22050, 1, {0, 1000, -1000, 32767, -32768}},
      {"16-bit stereo", Wav16(2, 44100, {1, -1, 2, -2}), 44100, 2, {1, -1, 2, -2}},
      {"8-bit mono", Wav(1, 1, 11025, 8, Bytes({0, 128, 255})), 11025, 1, {-32768, 0, 32512}},
      {"8-bit stereo", Wav(1, 2, 8000, 8, Bytes({128, 129, 127, 128})), 8000, 2, {0, 256, -256, 0}},
      {"unknown chunk skipped", withList, 8000, 1, {5, -5}},
      {"partial last frame dropped", Wav(1, 2, 8000, 16, Bytes({1, 0, 2, 0, 3})), 8000, 2, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = DecodeAudioSample(c.file, "a.wav");
    // An ASSERT, since the lines below dereference the sample.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rate, c.rate);
    EXPECT_EQ(s->channels, c.channels);
    EXPECT_EQ(s->samples, c.samples);
  }
}

TEST(WavDecode, RefusesWhatItCannotPlay) {
  // 44 bytes of headers and 8 of samples, 52 in all; the cuts below depend on nothing following
  // the samples.
  const std::string good = Wav16(1, 22050, {1, 2, 3, 4});
  // The sizes agree with the content (16 = 4 for "WAVE", 8 for the data header, 4 of samples), so
  // the absent fmt chunk is the one reason to refuse it.
  const std::string noFormat = "RIFF" + Bytes({16, 0, 0, 0}) + "WAVEdata" + Bytes({4, 0, 0, 0, 1, 0, 2, 0});
  // Each file departs from a playable one in its format fields, its chunks or its length. Cutting
  // one byte from the good file leaves a data chunk that announces 8 bytes with 7 present.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"float samples", Wav(3, 1, 44100, 32, std::string(8, '\0'))},
      {"24-bit", Wav(1, 1, 44100, 24, std::string(6, '\0'))},
      {"three channels", Wav(1, 3, 44100, 16, std::string(6, '\0'))},
      {"no channels", Wav(1, 0, 44100, 16, std::string(6, '\0'))},
      {"rate 0", Wav(1, 1, 0, 16, std::string(4, '\0'))},
      {"no samples", Wav16(1, 44100, {})},
      {"no format chunk", noFormat},
      {"data size beyond the file", good.substr(0, good.size() - 1)},
      {"not RIFF", "RIFX" + good.substr(4)},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    WarnLog log;
    EXPECT_FALSE(DecodeAudioSample(file, "bad.wav"));
    // A refusal warns exactly once. This has to be an ASSERT because the next line indexes the
    // first warning.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("bad.wav"), std::string::npos) << log.lines[0];
  }
  // Every cut of a whole file is refused, none crashes.
  for (size_t n = 0; n < good.size(); ++n) {
    // A fresh log for each length, so the count covers one refusal. The lengths run from 0, the
    // empty string, to 51, where just the last sample's high byte is gone.
    WarnLog log;
    EXPECT_FALSE(DecodeAudioSample(good.substr(0, n), "cut.wav")) << n << " bytes";
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

TEST(OggDecode, ReadsWhatVorbisencWrote) {
  struct Case {
    int channels;
    int rate;
    int frames;
  };
  // Mono and stereo at different rates, so a mix-up of channels, rate or frames shows. Neither
  // length is a multiple of the encoder's 1024-frame input pieces.
  for (const Case c : {Case{1, 22050, 5000}, Case{2, 44100, 4410}}) {
    SCOPED_TRACE(c.channels);
    const std::vector<float> pcm = Sine(c.channels, c.rate, c.frames, 440.0);
    auto s = DecodeAudioSample(Ogg(c.channels, c.rate, pcm), "tone.ogg");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rate, c.rate);
    EXPECT_EQ(s->channels, c.channels);
    ASSERT_EQ(s->Frames(), c.frames) << "the stream's length is exact";
    // Whole milliseconds, rounded down: 5000 frames at 22050 Hz give 226, and 4410 at 44100 Hz
    // give 100.
    EXPECT_EQ(s->LengthMs(), int64_t{c.frames} * 1000 / c.rate);
    // Lossy, but a plain sine comes back close.
    double worst = 0;
    // The index runs over interleaved samples, so both sides of a stereo file are compared. The
    // frame count asserted above keeps it inside the decoded samples.
    for (size_t i = 0; i < pcm.size(); ++i) worst = std::max(worst, std::abs(double(s->samples[i]) - ToPcm(pcm[i])));
    // The limit is about 1638, a tenth of the sine's peak of about 16383.
    EXPECT_LT(worst, 0.05 * 32768);
  }
}

TEST(OggDecode, RefusesTruncatedAndDamagedFiles) {
  const std::string good = Ogg(1, 22050, Sine(1, 22050, 8000, 300.0));
  // The start of the last page: a file cut there is a whole chain of pages without the stream's end.
  const size_t lastPage = good.rfind("OggS");
  ASSERT_GT(lastPage, 0u);
  std::string garbage = good.substr(0, 200) + std::string(400, '\x5A');
  // The search from byte 100 passes the signature of the first page, which takes 58 bytes, and of
  // the page right after it. An Ogg page header is at least 27 bytes long, so keeping 10 of the
  // last one leaves it incomplete.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"one byte short", good.substr(0, good.size() - 1)},
      {"half", good.substr(0, good.size() / 2)},
      {"cut at a page boundary", good.substr(0, lastPage)},
      {"headers only", good.substr(0, good.find("OggS", 100))},
      {"a page header cut short", good.substr(0, lastPage + 10)},
      {"signature only", "OggS"},
      {"garbage after the headers", garbage},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    WarnLog log;
    EXPECT_FALSE(DecodeAudioSample(file, "bad.ogg"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("bad.ogg"), std::string::npos);
    // The streaming path must refuse the same bytes. It runs after the warning count was checked,
    // so its own warnings do not disturb that check.
    EXPECT_FALSE(OpenOggStream(std::make_shared<const std::string>(file), "bad.ogg"));
  }
  // Bytes flipped inside the audio: whatever comes out, nothing crashes.
  std::string flipped = good;
  // Inverts every bit of 64 bytes from the middle on; the length and the pages at both ends stay
  // as they were.
  for (size_t i = good.size() / 2; i < good.size() / 2 + 64; ++i) flipped[i] = static_cast<char>(~flipped[i]);
  // Catches whatever is warned about the damaged bytes; the number of warnings is left open, like
  // the result.
  WarnLog quiet;
  DecodeAudioSample(flipped, "flipped.ogg");
}

TEST(OggDecode, StreamReadsAndSeeksLikeTheWholeDecode) {
  const std::string file = Ogg(2, 44100, Sine(2, 44100, 6000, 500.0));
  // The whole decode is the reference: both ways read the same encoded bytes, so the samples must
  // match exactly in spite of the lossy format.
  auto whole = DecodeOgg(file, "s.ogg");
  ASSERT_TRUE(whole);
  auto stream = OpenOggStream(std::make_shared<const std::string>(file), "s.ogg");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Frames(), whole->Frames());
  std::vector<int16_t> read(whole->samples.size() + 200);
  int64_t got = 0;
  // Read counts frames while the buffer counts samples, hence the factor 2 for stereo. Zero ends
  // the loop, and a negative result stops the test before it could move the write position back.
  while (int n = stream->Read(read.data() + got * 2, 777)) {
    ASSERT_GT(n, 0);
    got += n;
  }
  ASSERT_EQ(got, whole->Frames());
  // Drops the spare room at the end, which would make the comparison fail on size.
  read.resize(static_cast<size_t>(got * 2));
  EXPECT_EQ(read, whole->samples);

  // The position is a frame: 1234 corresponds to sample 2468 of the interleaved whole.
  ASSERT_TRUE(stream->Seek(1234));
  std::vector<int16_t> after(100 * 2);
  ASSERT_EQ(stream->Read(after.data(), 100), 100);
  EXPECT_TRUE(std::equal(after.begin(), after.end(), whole->samples.begin() + 1234 * 2));
}

TEST(SoundFiles, LoadFromFileAndReportMissingOnes) {
  testsupport::TempDir dir;
  const std::string wav = dir.Write("Sounds/click.wav", Wav16(1, 44100, {7, 8, 9}));
  auto s = LoadAudioSample(FromUtf8(wav));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->samples, (std::vector<int16_t>{7, 8, 9}));

  WarnLog log;
  // The warning has to name the file, so that a missing sound can be found from the log.
  EXPECT_FALSE(LoadAudioSample(FromUtf8(dir.File("none.ogg"))));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("none.ogg"), std::string::npos);
  // Bytes that are neither WAV nor Ogg are refused with one more warning, which makes two in the
  // same log.
  EXPECT_FALSE(DecodeAudioSample("ID3\x03 not a sound", "song.mp3"));
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST(SoundEffectLength, EffectsPastTheBoundAreRefusedBeforeTheyAreDecodedWhole) {
  // 8-bit mono at 8000 Hz keeps the files small; Ogg Vorbis at its lowest usual rate.
  struct Case {
    const char* name;
    std::string file;
    bool taken;
  };
  const int rate = 8000;
  // With one byte per frame, 8000 * 60 = 480000 bytes last exactly 60 s and are still taken, so
  // the bound is inclusive; 480001 are refused. The Ogg case is 61 s of silence. The byte 0x80 is
  // the zero level of 8-bit WAV.
  const Case cases[] = {
      {"WAV just under the bound", Wav(1, 1, rate, 8, std::string(static_cast<size_t>(rate) * kMaxSampleSeconds, '\x80')),
       true},
      {"WAV one frame over", Wav(1, 1, rate, 8, std::string(static_cast<size_t>(rate) * kMaxSampleSeconds + 1, '\x80')),
       false},
      {"Ogg over the bound", Ogg(1, rate, std::vector<float>(static_cast<size_t>(rate) * (kMaxSampleSeconds + 1), 0.0f)),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WarnLog log;
    EXPECT_EQ(static_cast<bool>(DecodeAudioSample(c.file, "long.ogg")), c.taken);
    // An accepted sound must not warn at all, and a refused one warns once.
    ASSERT_EQ(log.lines.size(), c.taken ? 0u : 1u);
    if (!c.taken) {
      EXPECT_NE(log.lines[0].find("long.ogg: sound effect longer than 60 s"), std::string::npos);
    }
  }
  // Music decoded whole (a WAV music) may be longer.
  WarnLog log;
  // The third argument replaces the default bound, here with 1200 s, so the file of 480001 frames
  // refused above is now accepted.
  EXPECT_TRUE(DecodeAudioSample(cases[1].file, "music.wav", 20 * 60));
  EXPECT_TRUE(log.lines.empty());
}
