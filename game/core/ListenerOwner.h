#pragma once
// The owner of an event-bus registration, held weakly: the bus never keeps an owner alive and
// asks only whether it still exists.
#include <memory>

namespace vireon {

class ListenerOwner {
 public:
  /// No owner: a registration without one is never called.
  ListenerOwner() = default;
  /// Tracks an object owned by a shared pointer; the owner dies with its last strong reference.
  template <class T>
  ListenerOwner(const std::shared_ptr<T>& object) : ref_(object) {}  // NOLINT: implicit on purpose

  /// True while the owner exists.
  bool alive() const { return !ref_.expired(); }
  /// Same owner (also after it died).
  bool operator==(const ListenerOwner& other) const {
    return !ref_.owner_before(other.ref_) && !other.ref_.owner_before(ref_);
  }

 private:
  std::weak_ptr<const void> ref_;
};

}  // namespace vireon
