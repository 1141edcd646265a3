#pragma once
#include <algorithm>
#include <vector>

namespace eng {

/// Base of a process-wide service reached as T::Current(): the instance made last among those
/// still alive. Instances may die in any order; Current() never returns a destroyed one, and
/// is null once none is left. Main thread only. Instances are neither copied nor moved.
///   class World : public eng::CurrentInstance<World> { ... };   World::Current()->...
template <class T>
class CurrentInstance {
 public:
  static T* Current() { return live_.empty() ? nullptr : static_cast<T*>(live_.back()); }

  CurrentInstance(const CurrentInstance&) = delete;
  CurrentInstance& operator=(const CurrentInstance&) = delete;
  CurrentInstance(CurrentInstance&&) = delete;
  CurrentInstance& operator=(CurrentInstance&&) = delete;

 protected:
  CurrentInstance() { live_.push_back(this); }
  ~CurrentInstance() { std::erase(live_, this); }

 private:
  // Stored as the base: the derived object is not yet built when its base registers it.
  static inline std::vector<CurrentInstance*> live_;
};

}  // namespace eng
