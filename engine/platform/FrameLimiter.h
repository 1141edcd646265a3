#pragma once
// Holds the frame rate at a cap by sleeping out the rest of each frame. Used on top of vsync,
// which the offscreen and some desktop drivers do not honour.
#include <cstdint>

namespace eng {

class FrameLimiter {
 public:
  /// `maxFps` of 0 or less leaves frames uncapped.
  explicit FrameLimiter(int maxFps = 60) { SetMaxFps(maxFps); }
  void SetMaxFps(int maxFps);
  int maxFps() const { return maxFps_; }
  /// Sleeps until the next frame is due; call once per frame after presenting.
  void Wait();

 private:
  int maxFps_ = 0;
  uint64_t next_ = 0;  ///< Performance-counter ticks
};

}  // namespace eng
