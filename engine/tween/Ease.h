#pragma once

namespace eng {

/// The standard set of easing curves. Each maps normalised time in [0, 1] to progress;
/// every curve gives exactly 0 at t = 0 and exactly 1 at t = 1 (back and elastic overshoot
/// in between).
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

/// Number of entries in Ease (for tables and loops over every curve).
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

/// Overshoot of the back curves; back-out peaks near 1.1 with this value.
inline constexpr float kBackOvershoot = 1.70158f;

/// Progress of `ease` at normalised time t. t is clamped to [0, 1]; a pure function.
float Evaluate(Ease ease, float t);

/// The curve's name as written in the enum ("OutQuad"), for logs and dumps.
const char* EaseName(Ease ease);

}  // namespace eng
