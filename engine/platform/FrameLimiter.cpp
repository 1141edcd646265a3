#include "engine/platform/FrameLimiter.h"

#include <SDL2/SDL.h>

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
  // Sleep short of the deadline (SDL_Delay oversleeps by up to a tick), then spin the rest.
  const uint64_t ms = now < next_ ? (next_ - now) * 1000 / freq : 0;
  if (idle) {
    for (uint64_t i = 1; i < ms; ++i) {
      idle();
      SDL_Delay(1);
    }
    idle();
  } else if (ms > 1) {
    SDL_Delay(static_cast<uint32_t>(ms - 1));
  }
  while (SDL_GetPerformanceCounter() < next_) {
  }
}

}  // namespace eng
