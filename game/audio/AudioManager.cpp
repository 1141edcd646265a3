/*
 * Plays the level song, named effects and menu previews, each through an AudioSource added to this
 * object. Song and previews exclude each other: loading a song stops the preview, and no preview
 * starts while a song plays, even a muted one. The music switch mutes the song rather than
 * stopping it, because its position is the run's clock. That position runs ahead of what the
 * player hears by the output latency plus the player's offset, and the heard-time methods convert
 * between the two.
 */
#include "game/audio/AudioManager.h"

#include "engine/audio/AudioSystem.h"
#include "game/core/TimingSettings.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace vireon {

namespace {
constexpr std::string_view kEffectFolder = "Audios/Effs/";
constexpr std::string_view kPreviewFolder = "Audios/Audition/";

std::function<bool()>& MusicSetting() {
  // A function-local static, so the reader can be installed before a manager exists and is shared
  // by all instances.
  static std::function<bool()> reader;
  return reader;
}

eng::Coroutine LoadMusicSequence(AudioManager& m, std::shared_ptr<eng::AudioClip> clip, bool loop) {
  m.LoadMusicNow(std::move(clip), loop);
  co_await eng::NextFrame{};
}
}  // namespace

void AudioManager::Fields(eng::FieldList& f) {
  f("turnBGM", turnBGM)("turnSound", turnSound)("AuditionPlayingID", AuditionPlayingID);
}

void AudioManager::Awake() {
  ComponentSingleton::Awake();
  if (!GetComponent<eng::AudioListener>()) gameObject()->AddComponent<eng::AudioListener>();
}

void AudioManager::SetMusicSettingReader(std::function<bool()> openBGM) {
  MusicSetting() = std::move(openBGM);
}

eng::AudioSource* AudioManager::AddSource(bool streamed) {
  return gameObject()->AddComponent<eng::AudioSource>(streamed ? eng::VoiceKind::Music
                                                               : eng::VoiceKind::Effect);
}

void AudioManager::PlaySound(std::string_view name, bool restart, bool loop) {
  if (!turnSound) return;
  auto it = audioDict.find(name);
  // An entry whose handle has gone empty is treated like a missing one: a new source is made and
  // insert_or_assign replaces the dead handle.
  if (it == audioDict.end() || !it->second) {
    eng::AudioSource* source = AddSource(false);
    // A missing effect keeps its empty source, so the miss is logged once, not per press.
    source->SetClip(eng::AudioClip::LoadResource(std::string(kEffectFolder) + std::string(name)));
    it = audioDict.insert_or_assign(std::string(name), eng::Handle<eng::AudioSource>(source)).first;
  }
  eng::AudioSource& s = *it->second;
  s.SetLoop(loop);
  // With `restart` false a running effect plays on undisturbed, though its loop flag has already
  // changed.
  if (!s.isPlaying() || restart) s.Play();  // Play starts over from the beginning
}

void AudioManager::LoadMusic(std::shared_ptr<eng::AudioClip> clip, bool loop) {
  StartCoroutine(LoadMusicSequence(*this, std::move(clip), loop));
}

void AudioManager::LoadMusicNow(std::shared_ptr<eng::AudioClip> clip, bool loop) {
  // Must run while BGM still names the old song, since EndFade restores the volume through BGM.
  EndFade();
  if (eng::AudioSource* old = BGM.get()) {
    old->Stop();  // the destroy itself waits for the end of the frame
    eng::Destroy(old);
  }
  StopCurrentAudition();
  eng::AudioSource* song = AddSource(true);
  song->SetClip(std::move(clip));
  song->SetLoop(loop);
  BGM = song;
  // The song is the run's clock even with music off: it plays, unheard.
  song->SetMute(!MusicOn());
  // Starting follows turnBGM, while muting follows MusicOn, which prefers the saved setting. A
  // song not started here waits for PlayMusic.
  if (turnBGM) song->Play();
}

void AudioManager::SetMusicSwitch(bool on) {
  turnBGM = on;
  if (eng::AudioSource* song = BGM.get()) song->SetMute(!on);
  if (on)
    ResumAudition();
  else
    StopAudition();
}

void AudioManager::PlayMusic(bool loop) {
  // A fade left running would stop the restarted song when it completes.
  EndFade();
  eng::AudioSource* song = BGM.get();
  if (!song) return;
  song->SetLoop(loop);
  song->Stop();  // from 0, also when the song is already running
  song->Play();
}

void AudioManager::StopMusic() {
  EndFade();
  if (BGM) BGM->Stop();
}

void AudioManager::FadeOutMusic(float seconds) {
  eng::AudioSource* song = BGM.get();
  if (!song || !song->isPlaying() || seconds <= 0) return StopMusic();
  // Ends an earlier fade before the volume is saved. If a song at 1.0 has faded to 0.4 and a
  // second fade begins, EndFade puts back 1.0 and that is what gets saved; in the other order 0.4
  // would become the song's normal volume.
  EndFade();
  songVolume_ = song->volume();
  eng::Handle<eng::AudioSource> h(song);
  const float from = songVolume_;
  eng::TweenManager::Default()
      .To([h] { return h ? h->volume() : 0.0f; },
          [h](float v) {
            if (h) h->SetVolume(v);
          },
          0.0f, seconds)
      .From(from)
      .SetEase(eng::Ease::Linear)
      .SetTarget(this)
      .OnComplete([self = eng::Handle<AudioManager>(this), h] {
        if (!h) return;
        h->Stop();
        // Restored after the stop, so the jump is not heard and the next PlayMusic on this source
        // has its normal level.
        h->SetVolume(self ? self->songVolume_ : 1.0f);
      });
}

void AudioManager::EndFade() {
  // Kill finds the fade by the target set in FadeOutMusic. Its count tells whether one was
  // running; if not, songVolume_ may be out of date and the volume is left alone.
  if (eng::TweenManager::Default().Kill(this) > 0)
    if (eng::AudioSource* song = BGM.get()) song->SetVolume(songVolume_);
}

void AudioManager::PauseMusic() {
  if (BGM) BGM->Pause();
}

void AudioManager::ResumeMusic() {
  if (BGM) BGM->UnPause();
}

float AudioManager::GetMusicTime() const {
  return BGM ? float(BGM->time()) : 0.f;
}

void AudioManager::SetMusicTime(float seconds) {
  if (!BGM) return;
  BGM->SetTime(seconds);
  ++musicSeeks_;
}

double AudioManager::HeardDelay() {
  auto backend = eng::AudioSystem::backend();
  // Latency is in seconds, the offset in milliseconds: 0.04 s and 20 ms give 0.06. Without a
  // backend only the offset counts.
  return (backend ? backend->outputLatency() : 0.0) + TimingSettings::audioOffsetMs() / 1000.0;
}

float AudioManager::GetHeardTime() {
  if (!BGM) return 0;
  // The backend takes its latency off and smooths; the player's offset is a constant shift.
  const double heard = BGM->player().heardTime() - TimingSettings::audioOffsetMs() / 1000.0;
  // Just after the start the offset can exceed the position: 0.02 s less 50 ms would be -0.03, and
  // reads as 0.
  return static_cast<float>(std::max(0.0, heard));
}

void AudioManager::SetHeardTime(float seconds) {
  // The inverse of GetHeardTime: to hear 10 s with a delay of 0.06, the play position goes to
  // 10.06.
  SetMusicTime(seconds + static_cast<float>(HeardDelay()));
}

void AudioManager::PlayAudition(std::string_view name) {
  if (SongPlaying()) return;  // the level song has priority over previews
  // Has to precede the next line, because the preview to stop is looked up by AuditionPlayingID.
  StopCurrentAudition();
  AuditionPlayingID = std::string(name);
  auto it = Audition.find(name);
  if (it == Audition.end() || !it->second) {
    eng::AudioSource* source = AddSource(true);
    source->SetClip(eng::AudioClip::LoadResource(std::string(kPreviewFolder) + std::string(name)));
    source->SetLoop(true);
    it = Audition.insert_or_assign(std::string(name), eng::Handle<eng::AudioSource>(source)).first;
  }
  eng::AudioSource& s = *it->second;
  s.SetTime(0);
  // With music off the preview is still made and remembered, so ResumAudition can start it once
  // the switch goes on.
  if (MusicOn()) s.Play();
}

void AudioManager::StopAudition() {
  for (auto& [name, source] : Audition) {
    if (source && source->isPlaying()) {
      source->Stop();
      // One stop is enough, since PlayAudition stops the previous preview before starting another.
      return;
    }
  }
}

void AudioManager::ResumAudition() {
  if (SongPlaying()) return;
  if (eng::AudioSource* s = CurrentAudition()) s->Play();
}

eng::AudioSource* AudioManager::CurrentAudition() const {
  if (AuditionPlayingID.empty()) return nullptr;
  auto it = Audition.find(AuditionPlayingID);
  return it == Audition.end() ? nullptr : it->second.get();
}

void AudioManager::StopCurrentAudition() {
  if (eng::AudioSource* s = CurrentAudition()) s->Stop();
}

bool AudioManager::MusicOn() const {
  // The first call fetches the reader, the second runs it, so the setting is read afresh each
  // time. turnBGM counts only while no reader is set.
  return MusicSetting() ? MusicSetting()() : turnBGM;
}

bool AudioManager::SongPlaying() const {
  return BGM && BGM->isPlaying();
}

}  // namespace vireon
