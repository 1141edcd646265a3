/*
 * Decodes an OGG file to mono samples and builds from them the onsets that strength queries read.
 */
#include "SongOnsets.h"

#include <vorbis/vorbisfile.h>

std::optional<SongOnsets> SongOnsets::FromOgg(const std::filesystem::path& file) {
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) return std::nullopt;
  const vorbis_info* info = ov_info(&vf, -1);
  const int rate = int(info->rate), channels = info->channels;
  std::vector<float> mono;
  float** pcm = nullptr;
  int section = 0;
  long n = 0;
  // ov_read_float gives samples per channel, 0 at the end and a negative code on an error, so n
  // still tells afterwards why the loop stopped.
  while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0)
    for (long i = 0; i < n; ++i) {
      float s = 0;
      for (int c = 0; c < channels; ++c) s += pcm[c][i];
      mono.push_back(s / float(channels));
    }
  ov_clear(&vf);
  if (n < 0 || mono.empty()) return std::nullopt;
  return SongOnsets(mono, rate);
}

SongOnsets::SongOnsets(const std::vector<float>& mono, int rate) : onsets_(mono, rate) {}

double SongOnsets::StrengthAt(double seconds, double window) const {
  return onsets_.StrengthAt(vireon::songgen::TurnOnsets::kBands, seconds, window);
}
