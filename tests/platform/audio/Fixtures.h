#pragma once
// Sound files made by the tests themselves: WAV written byte by byte, Ogg Vorbis through vorbisenc.
#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

// A RIFF WAVE file with one fmt and one data chunk; `data` is the raw sample bytes.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data);
std::string Wav16(int channels, int rate, const std::vector<int16_t>& samples);

// Interleaved float samples (-1..1) encoded as Ogg Vorbis.
std::string Ogg(int channels, int rate, const std::vector<float>& samples);
// A sine of `frames` frames at `hz`, amplitude 0.5, the same in every channel.
std::vector<float> Sine(int channels, int rate, int frames, double hz);

}  // namespace audiotest
