/*
 * Builds complete sound files in memory, so that the tests can choose every header field and
 * sample. WAV files are put together from little-endian fields, with 16-bit samples first turned
 * into bytes and then wrapped like any other data. Ogg files come from libvorbis: interleaved
 * floats go in by pieces, blocks become packets, packets become pages, and the pages are appended
 * to one string. Nothing is kept between calls.
 */
#include "Fixtures.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>

namespace audiotest {

namespace {

// Appends the low 16 bits, low byte first. Negative samples keep their two's complement form: -5
// is written as FB FF.
void Put16(std::string& s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<int>(v & 0xFFFF));
  Put16(s, static_cast<int>(v >> 16));
}

}  // namespace

// The arguments are written as given, without checks, which lets tests ask for three channels or a
// rate of 0.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data) {
  std::string s = "RIFF";
  Put32(s, static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size()));
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, format);
  Put16(s, channels);
  Put32(s, static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame: 44100 Hz, stereo, 16 bits give 176400 and 4.
  Put32(s, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(s, channels * bits / 8);
  Put16(s, bits);
  s += "data";
  Put32(s, static_cast<uint32_t>(data.size()));
  s += data;
  // RIFF chunks are padded to an even length; the data size written above does not count the pad
  // byte.
  if (data.size() & 1) s += '\0';
  return s;
}

std::string Wav16(int channels, int rate, const std::vector<int16_t>& samples) {
  std::string data;
  for (int16_t v : samples) Put16(data, v);
  return Wav(1, channels, rate, 16, data);
}

std::vector<float> Sine(int channels, int rate, int frames, double hz) {
  std::vector<float> out;
  for (int i = 0; i < frames; ++i) {
    // The phase is computed in double before the division by the rate, so there is no integer
    // rounding.
    const float v = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * i / rate));
    for (int c = 0; c < channels; ++c) out.push_back(v);
  }
  return out;
}

std::string Ogg(int channels, int rate, const std::vector<float>& samples) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Variable bitrate at quality 0.4. A channel count or rate the encoder does not support ends the
  // test program.
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) std::abort();
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);

  std::string out;
  ogg_page og;
  // A page's pointers lead into the stream's own storage, so its bytes are copied out before the
  // next call on the stream.
  auto writePage = [&] {
    out.append(reinterpret_cast<const char*>(og.header), static_cast<size_t>(og.header_len));
    out.append(reinterpret_cast<const char*>(og.body), static_cast<size_t>(og.body_len));
  };
  ogg_packet header, comments, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
  // Vorbis requires these three headers first and in this order. Flushing them makes the first
  // audio packet start on a new page.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &code);
  while (ogg_stream_flush(&os, &og) != 0) writePage();

  const int frames = static_cast<int>(samples.size()) / channels;
  const int chunk = 1024;
  bool eos = false;
  bool flushed = false;
  // The loop ends on the page flagged as the last, not when the input is used up, as the encoder
  // still holds back blocks at that point.
  for (int at = 0; !eos;) {
    const int n = std::min(chunk, frames - at);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = samples[static_cast<size_t>((at + i) * channels + c)];
      vorbis_analysis_wrote(&vd, n);
      at += n;
    } else if (!flushed) {
      vorbis_analysis_wrote(&vd, 0);  // the end of the input
      flushed = true;
    } else {
      std::abort();  // vorbisenc always ends its stream once told the input is over
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          writePage();
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // The stream, block and encoder state go before the info they were set up from.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace audiotest
