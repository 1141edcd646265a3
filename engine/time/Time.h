#pragma once
#include <cstdint>

namespace eng {

/// Frame timing of the running game, read everywhere, written by the frame loop.
struct Time {
  static inline float deltaTime = 0;                  ///< seconds of game time this frame (scaled)
  static inline float unscaledDeltaTime = 0;          ///< seconds this frame, ignoring timeScale
  static inline float timeScale = 1;                  ///< 0 pauses game time
  static inline float fixedDeltaTime = 1.0f / 60.0f;  ///< PhysicsSystem's default step, seconds
  static inline double time = 0;                      ///< game time since start, seconds (scaled)
  static inline double unscaledTime = 0;              ///< seconds since start, ignoring timeScale
  static inline int64_t frameCount = 0;

  /// Starts a new frame lasting `unscaledSeconds`.
  static void Advance(double unscaledSeconds) {
    unscaledDeltaTime = static_cast<float>(unscaledSeconds);
    deltaTime = static_cast<float>(unscaledSeconds * timeScale);
    unscaledTime += unscaledSeconds;
    time += unscaledSeconds * timeScale;
    ++frameCount;
  }
  /// Back to the start (tests, a new game).
  static void Reset() {
    deltaTime = unscaledDeltaTime = 0;
    timeScale = 1;
    time = unscaledTime = 0;
    frameCount = 0;
  }
};

}  // namespace eng
