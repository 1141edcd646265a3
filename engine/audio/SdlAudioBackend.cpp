#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/io/Log.h"

namespace eng {

namespace {
using Clock = std::chrono::steady_clock;
bool g_deviceOpen = false;  // SDL_mixer keeps one mixer per process
// More than this between the decoder and the mixed output is not read-ahead (a loop, a restart).
constexpr double kMaxDecodeAhead = 0.5;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}
double SteadySeconds() {
  return Seconds(Clock::now().time_since_epoch());
}
int ToMixVolume(float gain) {
  return int(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME));
}
}  // namespace

struct SdlAudioBackend::State {
  bool open = true;
  int frequency = 44100;
  int frameBytes = 4;
  int bufferFrames = 1024;                        // the device buffer SDL_mixer asked for
  MusicVoice* music = nullptr;                    // owner of the one song stream
  std::vector<ChunkVoice*> channels;              // owner of each mixer channel
  std::vector<ChunkVoice*> chunkVoices;           // every effect voice, for Update
  std::vector<std::weak_ptr<AudioClip>> decoded;  // clips we attached data to
  SDL_AudioDeviceID device = 0;                   // the device SDL_mixer opened

  // What the mixer's thread writes after each buffer; read and set under the device lock.
  bool musicRunning = false;  // the song is mixed (started, not paused or halted)
  double musicBase = 0;       // song position where the count of mixed frames began (s)
  uint64_t musicFrames = 0;   // song frames mixed since then
  double lastMixAt = -1;      // steady seconds when the last buffer was mixed
  int bufferCount = 0;        // buffers mixed since the device opened
  int queuedBuffers = 0;      // buffers the device asked for at once when it started

  void Remember(const std::shared_ptr<AudioClip>& clip) {
    std::erase_if(decoded, [](const auto& w) { return w.expired(); });
    decoded.push_back(clip);
  }
  double bufferSeconds() const { return double(bufferFrames) / std::max(1, frequency); }
  /// From the end of the mixed output to the ear: the buffer that sounds while the next is
  /// mixed, and the buffers the device keeps queued beyond it.
  double latency() const { return bufferSeconds() * (1 + queuedBuffers); }
  /// The song position at the end of what was mixed (s).
  double mixedMusicPosition() const { return musicBase + double(musicFrames) / frequency; }
};

namespace {
// After every buffer, on the mixer's thread with the device locked.
void AfterMix(void* udata, Uint8*, int bytes) {
  auto* s = static_cast<SdlAudioBackend::State*>(udata);
  const double now = SteadySeconds();
  // A device that keeps buffers queued asks for them back to back when it starts; after
  // that it asks one per buffer played. The first ones tell how deep its queue is.
  if (s->bufferCount > 0 && s->bufferCount <= 8 && s->queuedBuffers == s->bufferCount - 1 &&
      now - s->lastMixAt < s->bufferSeconds() / 4)
    s->queuedBuffers = s->bufferCount;
  ++s->bufferCount;
  if (s->musicRunning && Mix_PlayingMusic()) s->musicFrames += uint64_t(bytes / s->frameBytes);
  s->lastMixAt = now;
}

class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) {
    if (device_) SDL_LockAudioDevice(device_);
  }
  ~DeviceLock() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

// SDL_mixer does not say which device it opened: the one open output device is ours.
SDL_AudioDeviceID FindMixerDevice() {
  for (SDL_AudioDeviceID id = 2; id < 64; ++id)
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
  return 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------

class SdlAudioBackend::MusicVoice final : public AudioVoice {
 public:
  explicit MusicVoice(std::shared_ptr<State> s) : s_(std::move(s)) {}
  ~MusicVoice() override { Halt(); }

  void Start(const std::shared_ptr<AudioClip>& clip, double from, bool loop) override {
    if (!s_->open || !clip) return;
    auto& native = clip->native();
    if (!native.music) {
      Mix_Music* m = Mix_LoadMUS(clip->path().string().c_str());
      if (!m) {
        log::Warn("Audio: cannot stream {}: {}", clip->path().string(), Mix_GetError());
        return;
      }
      native.music.reset(m, [](void* p) { Mix_FreeMusic(static_cast<Mix_Music*>(p)); });
      s_->Remember(clip);
    }
    clip_ = clip;
    loop_ = loop;
    paused_ = false;
    s_->music = this;
    Mix_VolumeMusic(ToMixVolume(gain_));
    // Start and offset in one lock: no buffer is mixed from 0 before the seek.
    DeviceLock lock(s_->device);
    if (Mix_PlayMusic(Raw(), loop ? -1 : 0) != 0) {
      log::Warn("Audio: cannot play {}: {}", clip->path().string(), Mix_GetError());
      s_->music = nullptr;
      s_->musicRunning = false;
      return;
    }
    if (from > 0) Mix_SetMusicPosition(from);
    CountFrom(from);
    s_->musicRunning = true;
  }
  void Halt() override {
    if (s_->open && owns()) {
      DeviceLock lock(s_->device);
      Mix_HaltMusic();
      s_->musicRunning = false;
    }
    if (owns()) s_->music = nullptr;
    paused_ = false;
  }
  void Pause() override {
    if (!active() || paused_) return;
    heardAtPause_ = heardPosition();
    DeviceLock lock(s_->device);
    Mix_PauseMusic();
    s_->musicRunning = false;
    paused_ = true;
  }
  void Resume() override {
    if (!active() || !paused_) return;
    DeviceLock lock(s_->device);
    Mix_ResumeMusic();
    s_->musicRunning = true;
    paused_ = false;
  }
  bool active() const override {
    return s_->open && owns() && (paused_ || Mix_PlayingMusic() != 0);
  }
  double position() const override {
    if (!active()) return 0;
    const double p = Mix_GetMusicPosition(Raw());
    return p < 0 ? 0 : p;
  }
  double heardPosition() const override {
    if (!active()) return 0;
    if (paused_) return heardAtPause_;
    double mixed = 0, sinceMix = 0;
    double latency = 0;
    {
      DeviceLock lock(s_->device);
      mixed = s_->mixedMusicPosition();
      latency = s_->latency();
      // The buffer mixed last sounds for one buffer's time after it was mixed; no further
      // (a stalled device holds what is heard).
      if (s_->lastMixAt >= 0)
        sinceMix = std::clamp(SteadySeconds() - s_->lastMixAt, 0.0, s_->bufferSeconds());
    }
    const double length = clip_ ? clip_->length() : 0;
    const bool wrapped = loop_ && length > 0 && mixed >= length;
    if (wrapped) mixed = std::fmod(mixed, length);
    double heard = mixed - latency + sinceMix;
    if (wrapped && heard < 0) heard += length;  // the end of the last pass is still sounding
    return heard;
  }
  bool heardAdvancing() const override {
    if (!active() || paused_) return false;
    DeviceLock lock(s_->device);
    return s_->lastMixAt < 0 || SteadySeconds() - s_->lastMixAt < s_->bufferSeconds();
  }
  void Seek(double seconds) override {
    if (!active()) return;
    DeviceLock lock(s_->device);
    // The decoder runs ahead of what was mixed, and SDL_mixer mixes what it had decoded before
    // the seek first: the song reaches `seconds` that much later.
    const double ahead = DecodedAhead();
    if (Mix_SetMusicPosition(seconds) != 0) {
      log::Debug("Audio: seek failed: {}", Mix_GetError());
      return;
    }
    CountFrom(seconds - ahead);
  }
  void SetLoop(bool loop) override {
    if (loop == loop_) return;
    loop_ = loop;
    if (!active()) return;
    // The loop count is fixed when music starts: restart in place with the new count.
    const double at = position();
    const bool wasPaused = paused_;
    Start(clip_, at, loop);
    if (wasPaused) Pause();
  }
  void SetGain(float gain) override {
    gain_ = gain;
    if (s_->open && owns()) Mix_VolumeMusic(ToMixVolume(gain));
  }

 private:
  bool owns() const { return s_->music == this; }
  Mix_Music* Raw() const { return static_cast<Mix_Music*>(clip_->native().music.get()); }
  // Under the device lock: seconds decoded but not yet mixed (0 when the decoder cannot tell).
  double DecodedAhead() const {
    const double decoded = Mix_GetMusicPosition(Raw());
    if (decoded < 0) return 0;
    double mixed = s_->mixedMusicPosition();
    const double length = clip_ ? clip_->length() : 0;
    if (loop_ && length > 0) mixed = std::fmod(mixed, length);
    const double ahead = decoded - mixed;
    return ahead > 0 && ahead < kMaxDecodeAhead ? ahead : 0;
  }
  // Under the device lock: the next buffer mixes the song from `seconds`.
  void CountFrom(double seconds) {
    s_->musicBase = seconds;
    s_->musicFrames = 0;
  }

  std::shared_ptr<State> s_;
  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  bool paused_ = false;
  float gain_ = 1;
  double heardAtPause_ = 0;
};

// ---------------------------------------------------------------------------------------------

class SdlAudioBackend::ChunkVoice final : public AudioVoice {
 public:
  explicit ChunkVoice(std::shared_ptr<State> s) : s_(std::move(s)) {
    s_->chunkVoices.push_back(this);
  }
  ~ChunkVoice() override {
    Halt();
    std::erase(s_->chunkVoices, this);
  }

  void Start(const std::shared_ptr<AudioClip>& clip, double from, bool loop) override {
    Halt();
    if (!s_->open || !clip) return;
    auto& native = clip->native();
    if (!native.chunk) {
      Mix_Chunk* c = Mix_LoadWAV(clip->path().string().c_str());
      if (!c) {
        log::Warn("Audio: cannot decode {}: {}", clip->path().string(), Mix_GetError());
        return;
      }
      native.chunk.reset(c, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
      s_->Remember(clip);
    }
    clip_ = clip;
    loop_ = loop;
    Play(from);
  }
  void Halt() override {
    if (owns()) {
      if (s_->open) Mix_HaltChannel(channel_);
      s_->channels[channel_] = nullptr;
    }
    channel_ = -1;
    restartLoop_ = false;
    paused_ = false;
    FreePart();
  }
  void Pause() override {
    if (!active() || paused_) return;
    Mix_Pause(channel_);
    paused_ = true;
    pausedAt_ = Clock::now();
  }
  void Resume() override {
    if (!active() || !paused_) return;
    Mix_Resume(channel_);
    paused_ = false;
    started_ += Clock::now() - pausedAt_;
  }
  bool active() const override {
    return s_->open && owns() && (paused_ || restartLoop_ || Mix_Playing(channel_) != 0);
  }
  double position() const override {
    if (!active() || !clip_) return 0;
    // Mixer channels report no position: count from the start on our own clock.
    const double length = clip_->length();
    double p = from_ + Seconds((paused_ ? pausedAt_ : Clock::now()) - started_);
    if (loop_ && length > 0) p = std::fmod(p, length);
    return std::clamp(p, 0.0, length);
  }
  void Seek(double seconds) override {
    if (!active()) return;
    const bool wasPaused = paused_;
    Play(seconds);
    if (wasPaused) Pause();
  }
  void SetLoop(bool loop) override {
    if (loop == loop_) return;
    loop_ = loop;
    if (!active()) return;
    if (loop) {
      restartLoop_ = true;  // Update starts the whole chunk looping once this pass ends
    } else {
      Seek(position());  // drop the endless loop count
    }
  }
  void SetGain(float gain) override {
    gain_ = gain;
    if (owns() && s_->open) Mix_Volume(channel_, ToMixVolume(gain));
  }

  // A looped clip started from an offset plays its tail once; then the whole clip loops.
  void Tick() {
    if (!restartLoop_ || !owns() || paused_ || Mix_Playing(channel_)) return;
    Play(0);
  }

 private:
  bool owns() const {
    return channel_ >= 0 && channel_ < int(s_->channels.size()) && s_->channels[channel_] == this;
  }

  void Play(double from) {
    if (owns()) {
      Mix_HaltChannel(channel_);
      s_->channels[channel_] = nullptr;
    }
    channel_ = -1;
    FreePart();
    auto* whole = static_cast<Mix_Chunk*>(clip_->native().chunk.get());
    Mix_Chunk* play = whole;
    const Uint32 offset =
        std::min<Uint32>(Uint32(std::max(0.0, from) * s_->frequency) * s_->frameBytes,
                         whole->alen - whole->alen % s_->frameBytes);
    if (offset > 0) {
      // A view into the decoded samples: QuickLoad_RAW copies nothing and frees nothing.
      part_ = Mix_QuickLoad_RAW(whole->abuf + offset, whole->alen - offset);
      if (part_) play = part_;
    }
    const bool loopWhole = loop_ && play == whole;
    const int ch = Mix_PlayChannel(-1, play, loopWhole ? -1 : 0);
    if (ch < 0) {
      log::Debug("Audio: no free channel for {}", clip_->name());
      FreePart();
      return;
    }
    if (ch >= int(s_->channels.size())) s_->channels.resize(ch + 1, nullptr);
    if (ChunkVoice* prev = s_->channels[ch]; prev && prev != this) prev->channel_ = -1;
    s_->channels[ch] = this;
    channel_ = ch;
    Mix_Volume(ch, ToMixVolume(gain_));
    restartLoop_ = loop_ && !loopWhole;
    paused_ = false;
    const auto frames = offset / s_->frameBytes;  // whole frames only
    from_ = play == whole ? 0 : double(frames) / s_->frequency;
    started_ = Clock::now();
  }
  void FreePart() {
    if (part_) Mix_FreeChunk(part_);
    part_ = nullptr;
  }

  std::shared_ptr<State> s_;
  std::shared_ptr<AudioClip> clip_;
  Mix_Chunk* part_ = nullptr;
  int channel_ = -1;
  bool loop_ = false;
  bool restartLoop_ = false;
  bool paused_ = false;
  float gain_ = 1;
  double from_ = 0;
  Clock::time_point started_{};
  Clock::time_point pausedAt_{};
};

// ---------------------------------------------------------------------------------------------

std::shared_ptr<SdlAudioBackend> SdlAudioBackend::Open(const AudioDeviceSettings& settings,
                                                       std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (g_deviceOpen) return fail("an audio device is already open");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(settings.frequency, MIX_DEFAULT_FORMAT, 2, settings.chunkSize) != 0) {
    std::string why = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why);
  }
  g_deviceOpen = true;
  auto state = std::make_shared<State>();
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&state->frequency, &format, &channels);
  state->frameBytes = std::max(1, int(SDL_AUDIO_BITSIZE(format) / 8) * channels);
  state->bufferFrames = settings.chunkSize;
  state->channels.assign(Mix_AllocateChannels(settings.mixChannels), nullptr);
  state->device = FindMixerDevice();
  Mix_SetPostMix(AfterMix, state.get());
  const char* driver = SDL_GetCurrentAudioDriver();
  log::Info("Audio: SDL_mixer on the {} driver, {} Hz, {} channels", driver ? driver : "?",
            state->frequency, settings.mixChannels);
  return std::shared_ptr<SdlAudioBackend>(new SdlAudioBackend(std::move(state)));
}

SdlAudioBackend::SdlAudioBackend(std::shared_ptr<State> state) : state_(std::move(state)) {}

SdlAudioBackend::~SdlAudioBackend() {
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  state_->music = nullptr;
  for (ChunkVoice* v : state_->chunkVoices) v->Halt();
  std::fill(state_->channels.begin(), state_->channels.end(), nullptr);
  // Decoded data belongs to this mixer: free it before the mixer closes, even if clips live on.
  for (auto& w : state_->decoded) {
    if (auto clip = w.lock()) clip->native() = {};
  }
  state_->open = false;
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_deviceOpen = false;
}

std::unique_ptr<AudioVoice> SdlAudioBackend::CreateVoice(VoiceKind kind) {
  if (kind == VoiceKind::Music) return std::make_unique<MusicVoice>(state_);
  return std::make_unique<ChunkVoice>(state_);
}

void SdlAudioBackend::Update(double) {
  for (ChunkVoice* v : state_->chunkVoices) v->Tick();
}

double SdlAudioBackend::outputLatency() const {
  DeviceLock lock(state_->device);
  return state_->latency();
}

double SdlAudioBackend::startDelay() const {
  DeviceLock lock(state_->device);
  const double buffer = state_->bufferSeconds();
  if (state_->lastMixAt < 0) return state_->latency();
  // A voice started now is mixed into the next buffer (at once when the device is late).
  const double since = SteadySeconds() - state_->lastMixAt;
  return (since < buffer ? buffer - since : 0.0) + buffer * state_->queuedBuffers;
}

double SdlAudioBackend::clock() const {
  return SteadySeconds();
}

bool SdlAudioBackend::deviceLost() const {
  // A paused (muted) device reads SDL_AUDIO_PAUSED; only a disconnected one reads stopped.
  return state_->device && SDL_GetAudioDeviceStatus(state_->device) == SDL_AUDIO_STOPPED;
}

void SdlAudioBackend::SetMuted(bool muted) {
  muted_ = muted;
  // Pausing the mixer's device silences every channel and the music.
  if (state_->device)
    SDL_PauseAudioDevice(state_->device, muted ? 1 : 0);
  else
    SDL_PauseAudio(muted ? 1 : 0);
}

}  // namespace eng
