#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <array>
#include <cstring>
#include <fstream>

#include "engine/io/Log.h"

namespace eng {

namespace {

// Length of a WAV through SDL's own parser: it needs no device and knows the compressed
// WAV variants (ADPCM), which it hands back decoded.
bool ReadWav(const std::filesystem::path& file, double& length, int& freq, int& channels) {
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &bytes)) return false;
  SDL_FreeWAV(buffer);
  const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  if (spec.freq <= 0 || frameBytes <= 0) return false;
  length = double(bytes / frameBytes) / spec.freq;
  freq = spec.freq;
  channels = spec.channels;
  return true;
}

bool ReadOgg(const std::filesystem::path& file, double& length, int& freq, int& channels) {
  OggVorbis_File vf;
  if (ov_fopen(file.string().c_str(), &vf) != 0) return false;
  const vorbis_info* info = ov_info(&vf, -1);
  const double total = ov_time_total(&vf, -1);
  const bool ok = info != nullptr && total >= 0;
  if (ok) {
    length = total;
    freq = int(info->rate);
    channels = info->channels;
  }
  ov_clear(&vf);
  return ok;
}

}  // namespace

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::Warn("AudioClip: cannot open {}", file.string());
    return nullptr;
  }
  std::array<char, 12> head{};
  in.read(head.data(), head.size());
  const auto got = in.gcount();
  in.close();

  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->path_ = file;
  clip->name_ = file.stem().string();
  bool ok = false;
  // Judge by content, not by extension: downloaded levels may name their song freely.
  if (got >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
      std::memcmp(head.data() + 8, "WAVE", 4) == 0) {
    clip->format_ = AudioFormat::Wav;
    ok = ReadWav(file, clip->length_, clip->frequency_, clip->channels_);
  } else if (got >= 4 && std::memcmp(head.data(), "OggS", 4) == 0) {
    clip->format_ = AudioFormat::Ogg;
    ok = ReadOgg(file, clip->length_, clip->frequency_, clip->channels_);
  }
  if (!ok) {
    log::Warn("AudioClip: {} is not a readable WAV or Ogg Vorbis file", file.string());
    return nullptr;
  }
  return clip;
}

}  // namespace eng
