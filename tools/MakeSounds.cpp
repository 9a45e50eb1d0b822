// Synthesises the data folder's sound effects and music and writes them as Ogg Vorbis.
//
// Everything is built to be heard thousands of times: sine-based tones with a few soft
// harmonics, attacks of several milliseconds, a gentle low-pass, and a peak well below full
// scale. Looped music is rendered into a ring buffer, so note tails that run past the end wrap to
// its start and the loop point is seamless.
//
// Usage: MakeSounds <data folder>   (writes App/Sounds/*.ogg and App/Music/*.ogg)
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPeak = 0.6;  // of full scale, with room for the encoder's overshoot
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Our own small generator, so the music is the same on every build.
struct Lcg {
  uint32_t s;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  int Pick(int n) { return static_cast<int>((Next() >> 8) % static_cast<uint32_t>(n)); }
};

// Mono samples in -1..1; `ring` wraps writes past the end to the start (looped music).
struct Track {
  std::vector<double> s;
  bool ring = false;

  explicit Track(double seconds, bool looped = false)
      : s(static_cast<size_t>(seconds * kRate), 0.0), ring(looped) {}

  void Add(int64_t index, double value) {
    const int64_t n = static_cast<int64_t>(s.size());
    if (ring) index = ((index % n) + n) % n;
    if (index >= 0 && index < n) s[static_cast<size_t>(index)] += value;
  }
};

// A tone: attack, exponential decay, and a short release so it ends at zero.
struct Tone {
  double freq = 440;
  double start = 0;        // seconds
  double length = 0.3;     // seconds until the release starts
  double gain = 0.3;
  double attack = 0.008;   // seconds
  double decay = 4.0;      // per second
  double release = 0.05;   // seconds
  double glide = 0;        // octaves over the tone's length
  std::vector<double> harmonics = {1.0, 0.25, 0.08};
  double vibrato = 0;      // semitones
};

void Render(Track& t, const Tone& tone) {
  const int64_t begin = static_cast<int64_t>(tone.start * kRate);
  const int64_t total = static_cast<int64_t>((tone.length + tone.release) * kRate);
  const double fall = std::exp(-tone.decay / kRate);  // the decay, one sample's step
  // The oscillator turns a unit phasor; its step is worked out again every few samples only,
  // which a glide or vibrato moves slowly enough for.
  constexpr int64_t kStepEvery = 32;
  double c = 1, s = 0, stepC = 1, stepS = 0, f = tone.freq;
  double decayed = 1;
  for (int64_t i = 0; i < total; ++i, decayed *= fall) {
    const double time = static_cast<double>(i) / kRate;
    if (i % kStepEvery == 0) {
      f = tone.freq;
      if (tone.glide != 0) f *= std::exp2(tone.glide * time / (tone.length + tone.release));
      if (tone.vibrato != 0) f *= std::exp2(tone.vibrato / 12.0 * std::sin(kTwoPi * 5.0 * time));
      stepC = std::cos(kTwoPi * f / kRate);
      stepS = std::sin(kTwoPi * f / kRate);
      const double norm = 1 / std::hypot(c, s);
      c *= norm;
      s *= norm;
    }
    const double turnedC = c * stepC - s * stepS;
    s = s * stepC + c * stepS;
    c = turnedC;
    double env = decayed;
    if (time < tone.attack) env *= 0.5 - 0.5 * std::cos(std::numbers::pi * time / tone.attack);
    if (time > tone.length) {
      const double r = (time - tone.length) / tone.release;
      env *= 0.5 + 0.5 * std::cos(std::numbers::pi * std::min(1.0, r));
    }
    // The harmonics by the recurrence sin((k+1)x) = 2 cos(x) sin(kx) - sin((k-1)x).
    const double twoCos = 2 * c;
    double below = 0, here = s, v = 0;
    for (size_t h = 0; h < tone.harmonics.size(); ++h) {
      if (f * static_cast<double>(h + 1) > 6000) break;  // nothing harsh up high
      v += tone.harmonics[h] * here;
      const double next = twoCos * here - below;
      below = here;
      here = next;
    }
    t.Add(begin + i, v * env * tone.gain);
  }
}

// One-pole low-pass (run twice around a loop so its state at the seam matches).
void LowPass(Track& t, double cutoff) {
  const double a = std::exp(-kTwoPi * cutoff / kRate);
  double y = 0;
  const int passes = t.ring ? 2 : 1;
  std::vector<double> out(t.s.size());
  for (int p = 0; p < passes; ++p)
    for (size_t i = 0; i < t.s.size(); ++i) out[i] = y = (1 - a) * t.s[i] + a * y;
  t.s = out;
}

// Removes the mean and scales the peak to kPeak times `level`.
void Finish(Track& t, double level = 1.0) {
  double mean = 0;
  for (double v : t.s) mean += v;
  mean /= static_cast<double>(t.s.size());
  double peak = 1e-9;
  for (double& v : t.s) {
    v -= mean;
    peak = std::max(peak, std::abs(v));
  }
  for (double& v : t.s) v *= kPeak * level / peak;
  // Effects fade their very last milliseconds, so they end exactly at rest.
  if (!t.ring) {
    const size_t fade = std::min<size_t>(t.s.size(), kRate / 200);
    for (size_t i = 0; i < fade; ++i) t.s[t.s.size() - 1 - i] *= static_cast<double>(i) / fade;
  }
}

bool WriteOgg(const std::string& path, const Track& t, float quality) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, kRate, quality) != 0) {
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "MakeSounds");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 20261215);
  ogg_packet header, comm, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  ogg_page og;
  while (ogg_stream_flush(&os, &og) != 0) {
    std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), f);
    std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), f);
  }
  auto drain = [&] {
    ogg_packet op;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), f);
          std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), f);
        }
      }
    }
  };
  const size_t chunk = 4096;
  for (size_t pos = 0; pos < t.s.size(); pos += chunk) {
    const size_t n = std::min(chunk, t.s.size() - pos);
    float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) buf[0][i] = static_cast<float>(t.s[pos + i]);
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og) != 0) {
    std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), f);
    std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), f);
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(f) == 0;
}

// ---- Effects

Track PopUpShow() {  // a soft rising two-note chime
  Track t(0.5);
  Render(t, {.freq = Midi(72), .start = 0, .length = 0.25, .gain = 0.3, .decay = 6});
  Render(t, {.freq = Midi(79), .start = 0.07, .length = 0.3, .gain = 0.3, .decay = 6});
  LowPass(t, 3500);
  Finish(t, 0.8);
  return t;
}

Track TileOk(double note) {  // a short wooden pluck
  Track t(0.25);
  Render(t, {.freq = Midi(note), .length = 0.12, .gain = 0.4, .attack = 0.004, .decay = 18,
             .harmonics = {1.0, 0.35, 0.1, 0.04}});
  Render(t, {.freq = Midi(note + 12), .length = 0.08, .gain = 0.1, .attack = 0.004, .decay = 25});
  LowPass(t, 3000);
  Finish(t, 0.8);
  return t;
}

Track TileWrong() {  // a low, falling muted thud
  Track t(0.35);
  Render(t, {.freq = Midi(50), .length = 0.2, .gain = 0.4, .attack = 0.006, .decay = 9, .glide = -0.4,
             .harmonics = {1.0, 0.3, 0.1}});
  Render(t, {.freq = Midi(53), .length = 0.2, .gain = 0.25, .attack = 0.006, .decay = 9, .glide = -0.4});
  LowPass(t, 1500);
  Finish(t, 0.85);
  return t;
}

Track Click() {  // a tiny soft tick
  Track t(0.09);
  Render(t, {.freq = Midi(84), .length = 0.03, .gain = 0.4, .attack = 0.003, .decay = 40, .release = 0.03,
             .harmonics = {1.0, 0.2}});
  LowPass(t, 4000);
  Finish(t, 0.6);
  return t;
}

Track Hover() {  // a faint breath of a note
  Track t(0.12);
  Render(t, {.freq = Midi(91), .length = 0.05, .gain = 0.3, .attack = 0.01, .decay = 25, .release = 0.04,
             .harmonics = {1.0}});
  LowPass(t, 4000);
  Finish(t, 0.3);
  return t;
}

Track Arpeggio(std::vector<double> notes, double step, double seconds, double level) {
  Track t(seconds);
  for (size_t i = 0; i < notes.size(); ++i)
    Render(t, {.freq = Midi(notes[i]), .start = step * static_cast<double>(i), .length = 0.4, .gain = 0.25,
               .attack = 0.01, .decay = 3.5, .release = 0.2});
  LowPass(t, 3500);
  Finish(t, level);
  return t;
}

Track Unlock() {  // a rising sparkle with a soft pad under it
  Track t(1.2);
  for (int i = 0; i < 5; ++i)
    Render(t, {.freq = Midi(72 + std::vector<int>{0, 4, 7, 12, 16}[static_cast<size_t>(i)]),
               .start = 0.06 * i, .length = 0.5, .gain = 0.22, .attack = 0.008, .decay = 3, .release = 0.3});
  Render(t, {.freq = Midi(60), .length = 0.6, .gain = 0.2, .attack = 0.08, .decay = 1.5, .release = 0.4,
             .harmonics = {1.0, 0.1}});
  LowPass(t, 3500);
  Finish(t, 0.9);
  return t;
}

// Noise through the shared generator, for the sea's sounds.
void Noise(Track& t, double start, double length, double gain, double decay, uint32_t seed) {
  Lcg rng{seed};
  const int64_t begin = static_cast<int64_t>(start * kRate);
  const int64_t total = static_cast<int64_t>(length * kRate);
  for (int64_t i = 0; i < total; ++i) {
    const double time = static_cast<double>(i) / kRate;
    double env = std::exp(-decay * time);
    if (time < 0.004) env *= time / 0.004;
    const double v = static_cast<double>(rng.Next() >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    t.Add(begin + i, v * env * gain);
  }
}

Track CannonFire() {  // a muffled boom with a falling thump
  Track t(0.7);
  Noise(t, 0, 0.6, 0.6, 9, 7);
  Render(t, {.freq = Midi(38), .length = 0.3, .gain = 0.6, .attack = 0.003, .decay = 8, .glide = -0.6,
             .harmonics = {1.0, 0.4}});
  LowPass(t, 900);
  Finish(t, 0.9);
  return t;
}

Track Splash() {  // a soft rush of water
  Track t(0.6);
  Noise(t, 0, 0.55, 0.5, 6, 19);
  LowPass(t, 2200);
  Render(t, {.freq = Midi(79), .length = 0.08, .gain = 0.08, .attack = 0.01, .decay = 20, .glide = -0.5});
  Finish(t, 0.6);
  return t;
}

Track ShipHit() {  // a crack and a low crash
  Track t(0.8);
  Noise(t, 0, 0.7, 0.7, 7, 31);
  Render(t, {.freq = Midi(45), .length = 0.4, .gain = 0.5, .attack = 0.002, .decay = 6, .glide = -0.3,
             .harmonics = {1.0, 0.5, 0.2}});
  LowPass(t, 1600);
  Finish(t, 0.9);
  return t;
}

Track ShipSunk() {  // a sinking, falling phrase
  Track t(1.3);
  for (int i = 0; i < 4; ++i)
    Render(t, {.freq = Midi(std::vector<double>{67, 63, 60, 55}[static_cast<size_t>(i)]), .start = 0.14 * i,
               .length = 0.35, .gain = 0.22, .attack = 0.01, .decay = 3.5, .release = 0.25, .glide = -0.05});
  Noise(t, 0.3, 0.9, 0.12, 3, 43);
  LowPass(t, 2500);
  Finish(t, 0.85);
  return t;
}

// ---- Music
//
// Each looped piece is a small song of 32 bars in four sections (A, A', B, A''), so that it runs
// well over a minute before it repeats. A section's melody is made from a two-bar motif, answered
// and varied; the accompaniment changes from section to section; the last bar leads back to the
// first, and the whole is rendered into a ring so the loop closes on itself.

struct Style {
  double root;                  // MIDI note of the key
  double bpm;
  std::vector<int> verse;       // chord roots (offsets from the key), one per bar of an A section
  std::vector<int> bridge;      // one per bar of the B section
  uint32_t seed;
  double melodyGain = 0.16;
  double pluckDecay = 3.0;
  bool minor = false;           // the melody's scale
};

// One melody note: onset and length in eighths from the phrase start, and a scale step.
struct Note {
  int at;
  int length;
  int step;
};

constexpr int kBarsPerSection = 8;
constexpr int kEighthsPerBar = 8;

// A two-bar motif: a rhythm of a few notes and a contour that starts on a chord tone.
std::vector<Note> Motif(Lcg& rng, bool busy) {
  static const std::vector<std::vector<int>> kRhythms = {
      {0, 2, 3, 4, 8, 10, 12}, {0, 3, 4, 6, 8, 12}, {0, 2, 4, 6, 7, 8, 12, 14}, {0, 1, 2, 4, 8, 11, 12},
      {0, 4, 6, 8, 10, 12},    {0, 2, 3, 6, 8, 9, 10, 12}};
  const std::vector<int>& rhythm = kRhythms[static_cast<size_t>(rng.Pick(3) + (busy ? 3 : 0))];
  std::vector<Note> notes;
  int step = rng.Pick(3) * 2;  // the root, third or fifth of the scale
  for (size_t i = 0; i < rhythm.size(); ++i) {
    const int next = i + 1 < rhythm.size() ? rhythm[i + 1] : 16;
    notes.push_back({rhythm[i], next - rhythm[i], step});
    // Mostly steps, sometimes a leap, kept within about an octave and a half.
    const int move = rng.Pick(10) < 7 ? (rng.Pick(2) ? 1 : -1) : (rng.Pick(2) ? 2 : -3);
    step = std::clamp(step + move, -2, 6);
  }
  return notes;
}

// The motif moved by some scale steps, with its last note held to close a phrase.
std::vector<Note> Answer(std::vector<Note> motif, int shift, int close) {
  for (Note& n : motif) n.step += shift;
  if (!motif.empty()) {
    motif.back().step = close;
    motif.back().length = 16 - motif.back().at;
  }
  return motif;
}

// A few notes turned into their neighbours, so a repeated section is heard anew.
std::vector<Note> Vary(std::vector<Note> notes, Lcg& rng) {
  for (size_t i = 1; i + 1 < notes.size(); ++i)
    if (rng.Pick(4) == 0) notes[i].step += rng.Pick(2) ? 1 : -1;
  return notes;
}

double ScaleNote(const Style& st, int step) {
  static const int kMajor[] = {0, 2, 4, 7, 9};  // pentatonic: no clash with any chord of the key
  static const int kMinor[] = {0, 3, 5, 7, 10};
  const int octave = static_cast<int>(std::floor(step / 5.0));
  const int degree = step - octave * 5;
  return st.root + 12 * octave + (st.minor ? kMinor : kMajor)[degree];
}

// Eight bars of melody: motif, answer, motif varied, and a close on the key (or, at the loop's end,
// on the fifth that leads back to the start).
std::vector<Note> Section(const std::vector<Note>& motif, Lcg& rng, int close) {
  std::vector<Note> out;
  auto put = [&out](const std::vector<Note>& part, int bar) {
    for (Note n : part) {
      n.at += bar * kEighthsPerBar;
      out.push_back(n);
    }
  };
  put(motif, 0);
  put(Answer(motif, 1, 3), 2);
  put(Vary(motif, rng), 4);
  put(Answer(Vary(motif, rng), -1, close), 6);
  return out;
}

enum class Backing { Pads, Plucks, Walking, Thin };

// The chord on a root of the key is major or minor as the key's own scale makes it.
int Third(const Style& st, int chordOffset) {
  const int degree = ((chordOffset % 12) + 12) % 12;
  const bool major = st.minor ? (degree == 3 || degree == 8 || degree == 10)
                              : (degree == 0 || degree == 5 || degree == 7 || degree == 10);
  return major ? 4 : 3;
}

void RenderBar(Track& t, const Style& st, double at, double beat, int chordOffset, Backing backing) {
  const double chord = st.root + chordOffset;
  const int third = Third(st, chordOffset);
  const double pad = backing == Backing::Thin ? 0.05 : 0.07;
  for (int n : {0, 7, 12 + third})  // an open voicing: root, fifth, tenth
    Render(t, {.freq = Midi(chord - 12 + n + (backing == Backing::Walking ? 12 : 0)), .start = at,
               .length = 4 * beat - 0.15, .gain = pad, .attack = 0.35, .decay = 0.15, .release = 0.6,
               .harmonics = {1.0, 0.15, 0.05}, .vibrato = 0.04});
  if (backing == Backing::Walking) {
    const int walk[] = {0, third, 7, third == 4 ? 9 : 10};
    for (int b = 0; b < 4; ++b)
      Render(t, {.freq = Midi(chord - 24 + walk[b]), .start = at + b * beat, .length = 0.8 * beat, .gain = 0.14,
                 .attack = 0.02, .decay = 2.0, .release = 0.15, .harmonics = {1.0, 0.3, 0.08}});
  } else {
    for (int b = 0; b < 4; b += 2)
      Render(t, {.freq = Midi(chord - 24 + (b == 2 ? 7 : 0)), .start = at + b * beat, .length = 1.6 * beat,
                 .gain = backing == Backing::Thin ? 0.11 : 0.16, .attack = 0.02, .decay = 1.6, .release = 0.2,
                 .harmonics = {1.0, 0.3, 0.08}});
  }
  if (backing == Backing::Plucks) {
    const int broken[] = {0, 7, 12, 12 + third, 19, 12 + third, 12, 7};
    for (int e = 0; e < 8; ++e)
      Render(t, {.freq = Midi(chord + broken[e]), .start = at + e * beat / 2, .length = beat * 0.4, .gain = 0.045,
                 .attack = 0.006, .decay = 5.0, .release = 0.15, .harmonics = {1.0, 0.3, 0.1}});
  }
}

// A, A' (with plucks), B (higher, walking bass, a motif of its own) and A'' (thinner, leading home).
Track Music(const Style& st) {
  const double beat = 60.0 / st.bpm;
  const int bars = 4 * kBarsPerSection;
  // Whole frames only, so the decoded loop has exactly this length.
  Track t(std::round(beat * 4 * bars * kRate) / kRate, true);
  Lcg rng{st.seed};
  const std::vector<Note> verse = Motif(rng, false);
  const std::vector<Note> bridge = Motif(rng, true);
  struct Part {
    std::vector<Note> melody;
    const std::vector<int>* chords;
    Backing backing;
    int lift;  // scale steps the melody sits above the key
    double gain;
  };
  const Part parts[] = {
      {Section(verse, rng, 0), &st.verse, Backing::Pads, 5, 1.0},
      {Vary(Section(verse, rng, 0), rng), &st.verse, Backing::Plucks, 5, 1.0},
      {Section(bridge, rng, 2), &st.bridge, Backing::Walking, 6, 0.9},
      {Section(verse, rng, 3), &st.verse, Backing::Thin, 5, 0.85},
  };
  for (size_t p = 0; p < std::size(parts); ++p) {
    const Part& part = parts[p];
    const double start = static_cast<double>(p) * kBarsPerSection * 4 * beat;
    for (int bar = 0; bar < kBarsPerSection; ++bar)
      RenderBar(t, st, start + bar * 4 * beat, beat,
                (*part.chords)[static_cast<size_t>(bar) % part.chords->size()], part.backing);
    for (const Note& n : part.melody)
      Render(t, {.freq = Midi(ScaleNote(st, n.step + part.lift)), .start = start + n.at * beat / 2,
                 .length = std::max(0.4, n.length * 0.45) * beat, .gain = st.melodyGain * part.gain,
                 .attack = 0.012, .decay = st.pluckDecay, .release = 0.25, .harmonics = {1.0, 0.2, 0.12, 0.03}});
  }
  LowPass(t, 3000);
  Finish(t, 0.8);
  return t;
}

// The win jingle: a bright ascending phrase that settles on a long chord; played once.
Track WinJingle() {
  Track t(3.6);
  const std::vector<double> phrase = {67, 72, 76, 79, 84};
  for (size_t i = 0; i < phrase.size(); ++i)
    Render(t, {.freq = Midi(phrase[i]), .start = 0.14 * static_cast<double>(i), .length = 0.35, .gain = 0.22,
               .attack = 0.01, .decay = 3, .release = 0.2});
  for (int n : {60, 64, 67, 72})
    Render(t, {.freq = Midi(n), .start = 0.7, .length = 2.2, .gain = 0.12, .attack = 0.05, .decay = 0.9,
               .release = 0.6, .harmonics = {1.0, 0.2, 0.06}});
  LowPass(t, 3500);
  Finish(t, 0.85);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeSounds <data folder>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::filesystem::create_directories(root / "App/Sounds");
  std::filesystem::create_directories(root / "App/Music");
  struct Out {
    std::string file;
    Track track;
  };
  std::vector<Out> effects;
  effects.push_back({"PopUpShow.ogg", PopUpShow()});
  effects.push_back({"TileOk1.ogg", TileOk(72)});
  effects.push_back({"TileOk2.ogg", TileOk(76)});
  effects.push_back({"TileWrong.ogg", TileWrong()});
  effects.push_back({"Click.ogg", Click()});
  effects.push_back({"Hover.ogg", Hover()});
  effects.push_back({"Picture.ogg", Arpeggio({67, 71, 74, 79}, 0.09, 1.0, 0.85)});
  effects.push_back({"Scene.ogg", Arpeggio({60, 67, 64, 72, 76}, 0.16, 1.6, 0.85)});
  effects.push_back({"Unlock.ogg", Unlock()});
  effects.push_back({"CannonFire.ogg", CannonFire()});
  effects.push_back({"Splash.ogg", Splash()});
  effects.push_back({"ShipHit.ogg", ShipHit()});
  effects.push_back({"ShipSunk.ogg", ShipSunk()});
  std::vector<Out> music;
  // Each A section's eight chords end on the fifth (7) or the fourth (5), leading back to the key.
  music.push_back({"Level1.ogg", Music({.root = 60, .bpm = 96, .verse = {0, 5, -3, 7, 0, 5, 2, 7},
                                        .bridge = {5, 7, -3, 4, 5, 7, 2, 7}, .seed = 11})});
  music.push_back({"Level2.ogg", Music({.root = 62, .bpm = 88, .verse = {0, -2, 3, 5, 0, -2, 5, 7},
                                        .bridge = {3, 5, 0, -2, 3, 5, -2, 7}, .seed = 23, .minor = true})});
  music.push_back({"Level3.ogg", Music({.root = 57, .bpm = 104, .verse = {0, 3, 5, -2, 0, 3, -2, 7},
                                        .bridge = {5, 3, 0, -2, 5, 3, 5, 7}, .seed = 37, .minor = true})});
  music.push_back({"Win.ogg", WinJingle()});
  music.push_back({"Map.ogg", Music({.root = 65, .bpm = 80, .verse = {0, 5, 7, 5, 0, 5, -3, 7},
                                     .bridge = {-3, 5, 0, 7, -3, 5, 2, 7}, .seed = 41, .melodyGain = 0.12,
                                     .pluckDecay = 2.0})});
  music.push_back({"Title.ogg", Music({.root = 60, .bpm = 72, .verse = {0, -3, 5, 7, 0, -3, 5, 7},
                                       .bridge = {5, 4, -3, 2, 5, 4, 2, 7}, .seed = 53, .melodyGain = 0.12,
                                       .pluckDecay = 1.6})});
  music.push_back({"Diary.ogg", Music({.root = 64, .bpm = 76, .verse = {0, 5, -4, -2, 0, 5, -2, 7},
                                       .bridge = {-4, -2, 0, 5, -4, -2, 5, 7}, .seed = 67, .melodyGain = 0.1,
                                       .pluckDecay = 1.8})});
  music.push_back({"Sea.ogg", Music({.root = 62, .bpm = 108, .verse = {0, 5, 3, 7, 0, 5, 3, 7},
                                     .bridge = {3, 5, 0, -2, 3, 5, -2, 7}, .seed = 79, .melodyGain = 0.13,
                                     .pluckDecay = 2.4, .minor = true})});
  for (const Out& o : effects)
    if (!WriteOgg((root / "App/Sounds" / o.file).string(), o.track, 0.3f)) return 1;
  for (const Out& o : music)
    if (!WriteOgg((root / "App/Music" / o.file).string(), o.track, 0.0f)) return 1;
  return 0;
}
