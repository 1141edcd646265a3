#pragma once
// Holds the frame rate at a cap by sleeping out the rest of each frame. Used on top of vsync,
// which the offscreen and some desktop drivers do not honour.
#include <cstdint>
#include <functional>

namespace eng {

class FrameLimiter {
 public:
  /// `maxFps` of 0 or less leaves frames uncapped.
  explicit FrameLimiter(int maxFps = 60) { SetMaxFps(maxFps); }
  void SetMaxFps(int maxFps);
  int maxFps() const { return maxFps_; }
  /// Sleeps until the next frame is due; call once per frame after presenting. `idle` runs
  /// about every millisecond meanwhile (the window pumps its events so that each is stamped
  /// with the moment it arrived rather than the next frame's).
  void Wait(const std::function<void()>& idle = {});

 private:
  int maxFps_ = 0;
  uint64_t next_ = 0;  ///< Performance-counter ticks
};

}  // namespace eng
