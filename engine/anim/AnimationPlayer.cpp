/*
 * Plays named clips on numbered tracks, posing the owning object from each track's own clock.
 * SetAnimation fills a track and poses the object at once; AddAnimation appends to that track's
 * queue; Update advances the clocks, moves queued entries into place, samples the clips and then
 * reports finished ones. Tracks share ownership of their clips, so reloading the set does not cut
 * off what is playing.
 */
#include "engine/anim/AnimationPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/io/Log.h"
#include "engine/time/Time.h"

namespace eng {
namespace {
const std::string kNone;
}

void AnimationPlayer::Fields(FieldList& f) {
  f("clips", clips)("animationName", animationName)("loop", loop)("timeScale", timeScale);
}

void AnimationPlayer::EnsureLoaded() {
  // The flag makes the first call load even when clips is empty. A failed load is remembered too
  // and is not retried until the field changes.
  if (loaded_ && loadedFrom_ == clips) return;
  loaded_ = true;
  loadedFrom_ = clips;
  set_ = AnimationSet::Load(clips);
}

std::shared_ptr<const AnimationClip> AnimationPlayer::Find(std::string_view name) {
  EnsureLoaded();
  auto clip = set_ ? set_->FindClip(name) : nullptr;
  if (!clip)
    log::Warn("AnimationPlayer: no animation '{}' on '{}'", name,
              gameObject() ? gameObject()->name() : std::string());
  return clip;
}

void AnimationPlayer::Awake() {
  EnsureLoaded();
  if (!animationName.empty()) SetAnimation(0, animationName, loop);
}

bool AnimationPlayer::SetAnimation(int track, std::string_view name, bool loopIt) {
  // Looked up before the track is touched, so an unknown name leaves the current animation and
  // queue as they were.
  auto clip = Find(name);
  if (!clip) return false;
  Track& t = tracks_[track];
  t.now = {clip, loopIt, 0};
  t.time = 0;
  t.done = false;
  t.queue.clear();
  if (gameObject()) clip->Sample(*gameObject(), 0, loopIt);
  return true;
}

bool AnimationPlayer::AddAnimation(int track, std::string_view name, bool loopIt, float delay) {
  auto it = tracks_.find(track);
  // On an empty track the delay is ignored. A finished clip still occupies its track, so the new
  // one is queued behind it.
  if (it == tracks_.end() || !it->second.now.clip) return SetAnimation(track, name, loopIt);
  auto clip = Find(name);
  if (!clip) return false;
  it->second.queue.push_back({clip, loopIt, delay});
  return true;
}

void AnimationPlayer::ClearTrack(int track) {
  tracks_.erase(track);
}
void AnimationPlayer::ClearTracks() {
  tracks_.clear();
}

const std::string& AnimationPlayer::current(int track) const {
  auto it = tracks_.find(track);
  return it == tracks_.end() || !it->second.now.clip ? kNone : it->second.now.clip->name;
}

float AnimationPlayer::trackTime(int track) const {
  auto it = tracks_.find(track);
  return it == tracks_.end() ? 0.0f : it->second.time;
}

bool AnimationPlayer::HasAnimation(std::string_view name) const {
  return set_ && set_->FindClip(name);
}

void AnimationPlayer::Update() {
  const float dt = Time::deltaTime * timeScale;
  // Callbacks may change the tracks; walk the track numbers, not the map.
  std::vector<int> ids;
  // The map yields ascending numbers, which is what makes higher tracks sample last.
  for (auto& [id, t] : tracks_) ids.push_back(id);
  for (int id : ids) {
    auto it = tracks_.find(id);
    if (it == tracks_.end() || !it->second.now.clip) continue;
    Track& t = it->second;
    t.time += dt;
    if (!t.queue.empty()) {
      // A looping animation hands over at the end of its first pass; the delay counts only
      // after one that ends.
      const float switchAt = t.now.clip->length + (t.now.loop ? 0.0f : t.queue.front().delay);
      // With a non-looping clip of 1 s and a delay of 0.5, the switch is at 1.5; reaching 1.6
      // starts the next clip at 0.1.
      if (t.time >= switchAt) {
        // Carry the time past the switch into the next animation so rates stay exact.
        t.now = t.queue.front();
        t.queue.erase(t.queue.begin());
        t.time -= switchAt;
        t.done = false;
      }
    }
    t.now.clip->Sample(*gameObject(), t.time, t.now.loop);
    if (!t.now.loop && !t.done && t.time >= t.now.clip->length) {
      t.done = true;
      // Copied because the callback may replace or clear this track, releasing the clip that owns
      // the string.
      const std::string name = t.now.clip->name;
      if (onComplete) onComplete(id, name);
    }
  }
}

}  // namespace eng
