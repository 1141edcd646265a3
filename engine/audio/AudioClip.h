#pragma once
// A sound file known by its path and length. The samples themselves are decoded by the backend
// that plays the clip, so a clip is cheap to create in headless runs.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class AudioFormat { Wav, Ogg };

class AudioClip {
 public:
  /// Reads the file's header (no audio device needed). Returns nullptr and writes one log line
  /// when the file is missing or is not a WAV or Ogg Vorbis file. The clip is shared by every
  /// source that plays it.
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file);

  /// Finds the file of a built-in sound resource ("Audios/Effs/tap", no extension).
  using Resolver = std::function<std::optional<std::filesystem::path>(std::string_view name)>;
  /// Replaces the lookup (tests; null restores the default). The default asks
  /// eng::Resources::Shared() for name + ".ogg", then ".wav", and falls back to the source
  /// tree's content/ folder.
  static void SetResourceResolver(Resolver resolver);
  /// Loads a sound resource by name; nullptr (and one log line) when there is none. Clips
  /// still in use are shared: the same name gives the same clip.
  static std::shared_ptr<AudioClip> LoadResource(std::string_view name);
  /// A resolver looking for name + ".ogg" or ".wav" under each root in turn; names that are
  /// absolute or climb out with ".." find nothing.
  static Resolver RootsResolver(std::vector<std::filesystem::path> roots);

  /// The file name without folder and extension ("tap" for ".../Effs/tap.ogg").
  const std::string& name() const { return name_; }
  const std::filesystem::path& path() const { return path_; }
  AudioFormat format() const { return format_; }
  /// Length in seconds.
  double length() const { return length_; }
  /// Sample frames per second of the file.
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  /// Decoded data a backend attaches to the clip (owned by the clip, released with it or by
  /// the backend when it closes). Backends only.
  struct Native {
    std::shared_ptr<void> music;
    std::shared_ptr<void> chunk;
  };
  Native& native() const { return native_; }

 private:
  AudioClip() = default;

  std::string name_;
  std::filesystem::path path_;
  AudioFormat format_ = AudioFormat::Wav;
  double length_ = 0;
  int frequency_ = 0;
  int channels_ = 0;
  mutable Native native_;
};

}  // namespace eng
