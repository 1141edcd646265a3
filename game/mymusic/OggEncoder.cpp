/*
 * Turns interleaved float samples into a complete Ogg Vorbis stream held in a string, and works
 * out the gain that brings a song to a target loudness. Encode() sets up the codec, writes the
 * three header packets, then feeds the samples in blocks; after each block Drain() moves whatever
 * the codec has finished through packets into pages. The end must be signalled and the last
 * partial page flushed, or the tail of the song would be lost. The codec's state lives in one
 * VorbisState per call, so nothing is shared between calls.
 */
#include "game/mymusic/OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vireon {
namespace {

// Frames per step; also how often cancel is polled and progress reported.
constexpr int kBlockFrames = 4096;

// The encoder's structures, cleared in reverse order of their setup whatever the way out.
struct VorbisState {
  vorbis_info vi{};
  vorbis_comment vc{};
  vorbis_dsp_state vd{};
  vorbis_block vb{};
  ogg_stream_state os{};
  // Set as each setup step succeeds, so the destructor clears just the parts that were started.
  bool dsp = false, block = false, stream = false;
  VorbisState() {
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
  }
  ~VorbisState() {
    if (stream) ogg_stream_clear(&os);
    if (block) vorbis_block_clear(&vb);
    if (dsp) vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
  }
  // The libvorbis structures point at one another (the dsp state at vi, the block at vd), so a
  // copy would point into the old object and be cleared twice.
  VorbisState(const VorbisState&) = delete;
  VorbisState& operator=(const VorbisState&) = delete;
};

// Copies the bytes at once, because a page only points into the stream's own buffers, which later
// calls on that stream reuse.
void Append(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

// Drains every finished block into pages.
void Drain(VorbisState& s, std::string& out) {
  ogg_packet packet;
  ogg_page page;
  while (vorbis_analysis_blockout(&s.vd, &s.vb) == 1) {
    vorbis_analysis(&s.vb, nullptr);
    vorbis_bitrate_addblock(&s.vb);
    while (vorbis_bitrate_flushpacket(&s.vd, &packet)) {
      ogg_stream_packetin(&s.os, &packet);
      while (ogg_stream_pageout(&s.os, &page)) Append(out, page);
    }
  }
}

}  // namespace

float OggEncoder::NormalisingGain(double loudnessLufs, double truePeakDb, double targetLufs,
                                  double ceilingDb) {
  // Silence measures -inf (or an absurd figure): leave it alone rather than boost noise.
  if (!std::isfinite(loudnessLufs) || loudnessLufs < -70 || loudnessLufs > 10) return 0;
  double gain = targetLufs - loudnessLufs;
  // The peak limit wins when it is lower: at -24 LUFS with a -3 dB peak, the -16 target asks for
  // +8 dB, but the -1 ceiling allows only +2.
  if (std::isfinite(truePeakDb)) gain = std::min(gain, ceilingDb - truePeakDb);
  return static_cast<float>(std::clamp(gain, -30.0, 20.0));
}

bool OggEncoder::Encode(const std::vector<float>& samples, const OggEncodeSettings& settings,
                        std::string& out, std::string& error,
                        const std::function<void(float)>& progress,
                        const std::atomic<bool>* cancel) {
  const int ch = settings.channels;
  // Also keeps the later division by the channel count away from zero.
  if (ch < 1 || ch > 2 || settings.sampleRate < 8000 || settings.sampleRate > 192000) {
    error = "cannot encode " + std::to_string(ch) + " channels at " +
            std::to_string(settings.sampleRate) + " Hz";
    return false;
  }
  VorbisState s;
  if (vorbis_encode_init_vbr(&s.vi, ch, settings.sampleRate,
                             std::clamp(settings.quality, -0.1f, 1.0f)) != 0) {
    error = "the Vorbis encoder refused its settings";
    return false;
  }
  if (!settings.title.empty()) vorbis_comment_add_tag(&s.vc, "TITLE", settings.title.c_str());
  if (!settings.artist.empty()) vorbis_comment_add_tag(&s.vc, "ARTIST", settings.artist.c_str());
  vorbis_comment_add_tag(&s.vc, "ENCODER", "Vireon");
  s.dsp = vorbis_analysis_init(&s.vd, &s.vi) == 0;
  s.block = s.dsp && vorbis_block_init(&s.vd, &s.vb) == 0;
  // A fixed serial number: the same song gives the same bytes.
  s.stream = s.block && ogg_stream_init(&s.os, 0x56495245) == 0;
  if (!s.stream) {
    error = "the Vorbis encoder could not start";
    return false;
  }
  // Cleared only once setup has succeeded. A cancelled run leaves the pages made so far in out, so
  // callers must go by the return value.
  out.clear();
  {
    // Vorbis needs its three headers first and in this order; flushing them makes the audio start
    // on a fresh page.
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&s.vd, &s.vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&s.os, &header);
    ogg_stream_packetin(&s.os, &comments);
    ogg_stream_packetin(&s.os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&s.os, &page)) Append(out, page);
  }
  // Decibels to an amplitude factor: +6 dB is about 2.0, -6 dB about 0.5.
  const float gain = std::pow(10.0f, settings.gainDb / 20.0f);
  const size_t frames = samples.size() / static_cast<size_t>(ch);
  for (size_t at = 0; at < frames; at += kBlockFrames) {
    if (cancel && cancel->load()) {
      error = "cancelled";
      return false;
    }
    // The last block may be short: 10000 frames go in as 4096, 4096 and 1808. It is never 0 here,
    // which matters because writing 0 frames means the end of the stream.
    const int n = static_cast<int>(std::min<size_t>(kBlockFrames, frames - at));
    float** buffer = vorbis_analysis_buffer(&s.vd, n);
    const float* in = samples.data() + at * static_cast<size_t>(ch);
    // Splits the interleaved samples into one buffer per channel, clamping whatever the gain
    // pushes past full scale.
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < ch; ++c) buffer[c][i] = std::clamp(in[i * ch + c] * gain, -1.0f, 1.0f);
    vorbis_analysis_wrote(&s.vd, n);
    Drain(s, out);
    if (progress) progress(static_cast<float>(at + static_cast<size_t>(n)) / float(frames));
  }
  // Zero frames mark the end, which lets the codec release its remaining blocks and flag the last
  // packet.
  vorbis_analysis_wrote(&s.vd, 0);
  Drain(s, out);
  ogg_page page;
  while (ogg_stream_flush(&s.os, &page)) Append(out, page);
  return true;
}

}  // namespace vireon
