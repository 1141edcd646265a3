#include "game/audio/AudioManager.h"

#include "engine/io/Log.h"

namespace vireon {

namespace {
constexpr std::string_view kEffectFolder = "Audios/Effs/";
constexpr std::string_view kPreviewFolder = "Audios/Audition/";

std::unique_ptr<AudioManager>& Slot() {
  static std::unique_ptr<AudioManager> instance;
  return instance;
}
}  // namespace

AudioManager& AudioManager::Instance() {
  if (!Slot()) Slot().reset(new AudioManager());
  return *Slot();
}

void AudioManager::ResetInstance() {
  Slot().reset();
}

AudioManager::AudioManager() = default;

void AudioManager::PlaySound(std::string_view name, bool restart, bool loop) {
  if (!turnSound) return;
  auto it = audioDict.find(name);
  if (it == audioDict.end()) {
    auto source = std::make_unique<Source>(eng::VoiceKind::Effect);
    // A missing effect keeps its empty source, so the miss is logged once, not per press.
    source->SetClip(LoadClip(std::string(kEffectFolder) + std::string(name)));
    it = audioDict.emplace(std::string(name), std::move(source)).first;
  }
  Source& s = *it->second;
  s.SetLoop(loop);
  if (!s.isPlaying() || restart) s.Play();  // Play starts over from the beginning
}

void AudioManager::LoadMusic(std::shared_ptr<eng::AudioClip> clip, bool loop) {
  BGM.reset();
  if (!AuditionPlayingID.empty()) {
    if (auto it = Audition.find(AuditionPlayingID); it != Audition.end()) it->second->Stop();
  }
  BGM = std::make_unique<Source>(eng::VoiceKind::Music);
  BGM->SetClip(std::move(clip));
  BGM->SetLoop(loop);
  if (turnBGM) BGM->Play();
}

void AudioManager::PlayMusic(bool loop) {
  if (!BGM) return;
  BGM->SetLoop(loop);
  BGM->Stop();  // from 0, also when the song is already running
  BGM->Play();
}

void AudioManager::StopMusic() {
  if (BGM) BGM->Stop();
}

void AudioManager::PauseMusic() {
  if (BGM) BGM->Pause();
}

float AudioManager::GetMusicTime() const {
  return BGM ? float(BGM->time()) : 0.f;
}

void AudioManager::SetMusicTime(float seconds) {
  if (BGM) BGM->SetTime(seconds);
}

void AudioManager::PlayAudition(std::string_view name) {
  if (SongPlaying()) return;  // the level song has priority over previews
  if (!AuditionPlayingID.empty()) {
    if (auto it = Audition.find(AuditionPlayingID); it != Audition.end()) it->second->Stop();
  }
  AuditionPlayingID = std::string(name);
  auto it = Audition.find(name);
  if (it == Audition.end()) {
    auto source = std::make_unique<Source>(eng::VoiceKind::Music);
    source->SetClip(LoadClip(std::string(kPreviewFolder) + std::string(name)));
    source->SetLoop(true);
    it = Audition.emplace(std::string(name), std::move(source)).first;
  }
  Source& s = *it->second;
  s.SetTime(0);
  const bool musicOn = openBGM_ ? openBGM_() : turnBGM;
  if (musicOn) s.Play();
}

void AudioManager::StopAudition() {
  for (auto& [name, source] : Audition) {
    if (source->isPlaying()) {
      source->Stop();
      return;
    }
  }
}

void AudioManager::ResumAudition() {
  if (SongPlaying() || AuditionPlayingID.empty()) return;
  if (auto it = Audition.find(AuditionPlayingID); it != Audition.end()) it->second->Play();
}

void AudioManager::SetClipLoader(ClipLoader loader) {
  loader_ = std::move(loader);
}

void AudioManager::SetResourceRoots(std::vector<std::filesystem::path> roots) {
  roots_ = std::move(roots);
}

void AudioManager::SetMusicSetting(std::function<bool()> openBGM) {
  openBGM_ = std::move(openBGM);
}

std::shared_ptr<eng::AudioClip> AudioManager::LoadClip(const std::string& name) const {
  if (loader_) return loader_(name);
  for (const auto& root : roots_) {
    for (const char* ext : {".ogg", ".wav"}) {
      const auto file = root / (name + ext);
      std::error_code ec;
      if (std::filesystem::is_regular_file(file, ec)) return eng::AudioClip::Load(file);
    }
  }
  eng::log::Warn("AudioManager: no sound resource {}", name);
  return nullptr;
}

bool AudioManager::SongPlaying() const {
  return BGM && BGM->isPlaying();
}

}  // namespace vireon
