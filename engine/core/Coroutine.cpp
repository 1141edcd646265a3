/*
 * Manages ownership of coroutine frames and supplies the delayed call and the clocks that the
 * waits read.
 */
#include "engine/core/Coroutine.h"

#include <exception>

#include "engine/io/Log.h"
#include "engine/time/Time.h"

namespace eng {

void Coroutine::promise_type::unhandled_exception() {
  try {
    // Rethrows the current exception to sort it by type; it ends here, so the sequence finishes
    // instead of throwing into whoever resumed it.
    throw;
  } catch (const std::exception& e) {
    log::Error("timed sequence stopped by an exception: {}", e.what());
  } catch (...) {
    log::Error("timed sequence stopped by an unknown exception");
  }
}

Coroutine& Coroutine::operator=(Coroutine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Coroutine::~Coroutine() {
  if (h_) h_.destroy();
}

Coroutine CallAfter(float seconds, std::function<void()> fn) {
  // fn lives in the coroutine frame, so it survives the wait.
  co_await WaitSeconds{seconds};
  fn();
}

namespace detail {
double GameTimeNow() {
  return Time::time;
}
double RealTimeNow() {
  return Time::unscaledTime;
}
}  // namespace detail

}  // namespace eng
