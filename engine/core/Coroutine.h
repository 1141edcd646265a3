#pragma once
// Timed sequences: C++20 coroutines owned by a component, stepped once per frame after Update.
//   eng::Coroutine Blink() { while (true) { Toggle(); co_await eng::WaitSeconds{0.5f}; } }
//   StartCoroutine(Blink());
#include <coroutine>
#include <functional>

namespace eng {

class Coroutine {
 public:
  struct promise_type {
    enum class Wait { None, Seconds, Realtime, Frames, Until };
    Wait wait = Wait::None;
    double until = 0;  ///< game or real time (seconds) at which the wait ends
    int frames = 0;
    std::function<bool()> predicate;

    Coroutine get_return_object() {
      return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : h_(h) {}
  Coroutine(Coroutine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Coroutine& operator=(Coroutine&& o) noexcept;
  Coroutine(const Coroutine&) = delete;
  ~Coroutine();

  /// Hands the frame to the runner (the Coroutine no longer owns it).
  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

namespace detail {
double GameTimeNow();
double RealTimeNow();
}  // namespace detail

/// Waits this many seconds of scaled game time.
struct WaitSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept {
    h.promise().wait = Coroutine::promise_type::Wait::Seconds;
    h.promise().until = detail::GameTimeNow() + seconds;
  }
  void await_resume() const noexcept {}
};

/// Waits this many seconds of unscaled time (ignores the time scale).
struct WaitSecondsRealtime {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept {
    h.promise().wait = Coroutine::promise_type::Wait::Realtime;
    h.promise().until = detail::RealTimeNow() + seconds;
  }
  void await_resume() const noexcept {}
};

/// Resumes on the next frame (or after n frames).
struct NextFrame {
  int frames = 1;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept {
    h.promise().wait = Coroutine::promise_type::Wait::Frames;
    h.promise().frames = frames;
  }
  void await_resume() const noexcept {}
};

/// Resumes on the first frame on which `predicate` is true.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Coroutine::Handle h) {
    h.promise().wait = Coroutine::promise_type::Wait::Until;
    h.promise().predicate = std::move(predicate);
  }
  void await_resume() const noexcept {}
};

/// A delayed call as a timed sequence: `StartCoroutine(eng::CallAfter(2, fn))` runs fn after
/// two seconds of game time, unless its owner is disabled or destroyed first.
Coroutine CallAfter(float seconds, std::function<void()> fn);

}  // namespace eng
