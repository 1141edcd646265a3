#pragma once

#include <functional>

#include "engine/tween/Tween.h"

namespace eng {

/// A weak handle to a sequence: a timeline of tweens and callbacks, itself a tween (delay,
/// loops, ease over the whole timeline, callbacks). Build it before its first step; the
/// timeline is fixed once it starts. The sequence owns the tweens put into it.
class Sequence : public Tween {
 public:
  Sequence() = default;
  using Tween::Tween;

  /// Adds `tween` at the end of the timeline.
  Sequence& Append(const Tween& tween);
  /// Adds `tween` at the start time of the last item added.
  Sequence& Join(const Tween& tween);
  /// Adds `tween` at `seconds` on the timeline.
  Sequence& Insert(float seconds, const Tween& tween);
  /// Adds `seconds` of nothing at the end.
  Sequence& AppendInterval(float seconds);
  /// Shifts everything later by `seconds`.
  Sequence& PrependInterval(float seconds);
  /// Calls `fn` when the timeline reaches its current end.
  Sequence& AppendCallback(std::function<void()> fn);
  /// Calls `fn` when the timeline reaches `seconds`.
  Sequence& InsertCallback(float seconds, std::function<void()> fn);
  /// Calls `fn` at time 0, shifting nothing.
  Sequence& PrependCallback(std::function<void()> fn);

  /// Length of one loop of the timeline in seconds.
  float TimelineDuration() const;
};

}  // namespace eng
