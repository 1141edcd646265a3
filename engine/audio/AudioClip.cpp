#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <map>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"

namespace eng {

namespace {

// Length of a WAV through SDL's own parser: it needs no device and knows the compressed
// WAV variants (ADPCM), which it hands back decoded.
bool ReadWav(const std::filesystem::path& file, double& length, int& freq, int& channels) {
  SDL_AudioSpec wav{};
  Uint8* buffer = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV(file.string().c_str(), &wav, &buffer, &bytes)) return false;
  SDL_FreeWAV(buffer);
  const int frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
  if (wav.freq <= 0 || frameBytes <= 0) return false;
  const auto frames = bytes / frameBytes;  // whole frames only
  length = double(frames) / wav.freq;
  freq = wav.freq;
  channels = wav.channels;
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

AudioClip::Resolver& CurrentResolver() {
  static AudioClip::Resolver resolver;
  return resolver;
}

// Resource clips still alive, so every source of one effect shares its decoded data.
std::map<std::string, std::weak_ptr<AudioClip>, std::less<>>& Loaded() {
  static std::map<std::string, std::weak_ptr<AudioClip>, std::less<>> loaded;
  return loaded;
}

}  // namespace

AudioClip::~AudioClip() = default;

void AudioClip::SetResourceResolver(Resolver resolver) {
  CurrentResolver() = std::move(resolver);
  Loaded().clear();
}

AudioClip::Resolver AudioClip::RootsResolver(std::vector<std::filesystem::path> roots) {
  return [roots = std::move(roots)](std::string_view name) -> std::optional<std::filesystem::path> {
    // Names can come from downloaded level content: never let one leave its root.
    const std::filesystem::path rel(name);
    if (rel.is_absolute() || name.find('\\') != std::string_view::npos) return std::nullopt;
    for (const auto& part : rel)
      if (part == "..") return std::nullopt;
    for (const auto& root : roots) {
      for (const char* ext : {".ogg", ".wav"}) {
        auto file = root / (std::string(name) + ext);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
      }
    }
    return std::nullopt;
  };
}

std::shared_ptr<AudioClip> AudioClip::LoadResource(std::string_view name) {
  auto& loaded = Loaded();
  if (auto it = loaded.find(name); it != loaded.end()) {
    if (auto clip = it->second.lock()) return clip;
  }
  std::optional<std::filesystem::path> file;
  if (CurrentResolver()) {
    file = CurrentResolver()(name);
  } else {
    // The game's content roots, as the app (or a test) set them.
    static constexpr std::string_view kExtensions[] = {".ogg", ".wav"};
    file = Resources::Shared().ResolvePath(name, kExtensions);
  }
  if (!file) {
    log::Warn("AudioClip: no sound resource {}", name);
    return nullptr;
  }
  auto clip = Load(*file);
  if (clip) loaded[std::string(name)] = clip;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
  std::error_code ec;
  // A FIFO or a device in place of a song would hang or never end the decoders' reads.
  if (!std::filesystem::is_regular_file(file, ec)) {
    log::Warn("AudioClip: {} is not a regular file", file.string());
    return nullptr;
  }
  const auto head = Files::ReadRange(file, 0, 12);
  if (!head) {
    log::Warn("AudioClip: cannot open {}", file.string());
    return nullptr;
  }
  const size_t got = head->size();

  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->path_ = file;
  clip->name_ = file.stem().string();
  bool ok = false;
  // Judge by content, not by extension: downloaded levels may name their song freely.
  if (got >= 12 && std::memcmp(head->data(), "RIFF", 4) == 0 &&
      std::memcmp(head->data() + 8, "WAVE", 4) == 0) {
    clip->format_ = AudioFormat::Wav;
    ok = ReadWav(file, clip->length_, clip->frequency_, clip->channels_);
  } else if (got >= 4 && std::memcmp(head->data(), "OggS", 4) == 0) {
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
