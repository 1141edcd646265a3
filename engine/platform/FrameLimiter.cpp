#include "engine/platform/FrameLimiter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace eng {

void FrameLimiter::SetMaxFps(int maxFps) {
  maxFps_ = maxFps > 0 ? maxFps : 0;
  next_ = 0;
}

void FrameLimiter::Wait(const std::function<void()>& idle) {
  if (maxFps_ == 0) return;
  const uint64_t freq = SDL_GetPerformanceFrequency();
  const uint64_t period = freq / uint64_t(maxFps_);
  uint64_t now = SDL_GetPerformanceCounter();
  if (next_ == 0 || now > next_ + period) next_ = now;  // first frame, or we fell behind
  next_ += period;
  // Sleep to the deadline itself: the kernel's timers wake within a few tens of microseconds,
  // where SDL_Delay's millisecond steps left the last one or two spun out on the clock (a
  // tenth of a core at 60 frames a second).
  const auto remaining = [&] {
    now = SDL_GetPerformanceCounter();
    return now >= next_ ? std::chrono::nanoseconds(0)
                        : std::chrono::nanoseconds((next_ - now) * 1'000'000'000 / freq);
  };
  constexpr std::chrono::nanoseconds kIdleStep(1'000'000);
  for (auto left = remaining(); left > std::chrono::nanoseconds(0); left = remaining()) {
    if (!idle) {
      std::this_thread::sleep_for(left);
      break;
    }
    idle();
    left = remaining();
    if (left > std::chrono::nanoseconds(0)) std::this_thread::sleep_for(std::min(left, kIdleStep));
  }
}

}  // namespace eng
