#pragma once
// Plays named animations on numbered tracks, the way a skeletal animation runtime does:
// SetAnimation(0, "idle", true) replaces what track 0 plays; AddAnimation queues the next one.
// Higher tracks are applied after lower ones, so they win where both animate the same
// property. Scene fields: "clips" (resource path or inline JSON, see AnimationSet),
// "animationName" and "loop" (played on track 0 when enabled), "timeScale".
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

namespace eng {

class AnimationPlayer : public Component {
  ENG_COMPONENT(AnimationPlayer)
 public:
  std::string clips;          ///< resource path or inline JSON of the clips
  std::string animationName;  ///< played on track 0 when first enabled ("" for none)
  bool loop = true;           ///< loop flag of animationName
  float timeScale = 1;        ///< playback rate of every track

  /// Called when a non-looping animation reaches its end (track, animation name).
  std::function<void(int, const std::string&)> onComplete;

  void Fields(FieldList& f) override;
  void Awake() override;
  void Update() override;

  /// Plays `name` on `track` from its start, dropping anything queued there. False (and a log
  /// line) when there is no such animation.
  bool SetAnimation(int track, std::string_view name, bool loop);
  /// Queues `name` to start `delay` seconds after the current one ends (at once when the track
  /// is empty).
  bool AddAnimation(int track, std::string_view name, bool loop, float delay = 0);
  /// Stops the track; the pose stays as it was.
  void ClearTrack(int track);
  void ClearTracks();
  /// Name playing on `track` ("" for none).
  const std::string& current(int track = 0) const;
  /// Seconds into the animation on `track`.
  float trackTime(int track = 0) const;
  bool HasAnimation(std::string_view name) const;

 private:
  struct Entry {
    std::shared_ptr<const AnimationClip> clip;
    bool loop = false;
    float delay = 0;
  };
  struct Track {
    Entry now;
    float time = 0;
    bool done = false;
    std::vector<Entry> queue;
  };
  void EnsureLoaded();
  std::shared_ptr<const AnimationClip> Find(std::string_view name);

  std::shared_ptr<const AnimationSet> set_;
  std::string loadedFrom_;
  bool loaded_ = false;
  std::map<int, Track> tracks_;
};

}  // namespace eng
