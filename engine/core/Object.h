#pragma once
// Base of everything a weak handle can point at (objects, transforms, components).
#include <memory>
#include <type_traits>

namespace eng {

class Object;

namespace detail {
/// Shared by an object and every handle to it; cleared when the object is destroyed.
struct Anchor {
  Object* object = nullptr;
};
}  // namespace detail

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() {
    if (anchor_) anchor_->object = nullptr;
  }

  /// Made when the first handle is taken (on the thread that owns the object): most objects of
  /// a level are never pointed at, and loading skips one allocation for each.
  const std::shared_ptr<detail::Anchor>& anchor() const {
    if (!anchor_)
      anchor_ = std::make_shared<detail::Anchor>(detail::Anchor{const_cast<Object*>(this)});
    return anchor_;
  }

 private:
  mutable std::shared_ptr<detail::Anchor> anchor_;
};

/// Untyped weak reference: reads as null once the object is gone.
class HandleBase {
 public:
  HandleBase() = default;
  explicit HandleBase(const Object* o) { Reset(o); }

  Object* GetObject() const { return anchor_ ? anchor_->object : nullptr; }
  void Reset(const Object* o = nullptr) { anchor_ = o ? o->anchor() : nullptr; }
  explicit operator bool() const { return GetObject() != nullptr; }
  bool operator==(const HandleBase& o) const { return GetObject() == o.GetObject(); }

 private:
  std::shared_ptr<detail::Anchor> anchor_;
};

/// Weak handle to an engine object of type T (a GameObject, Transform or component).
/// get() returns nullptr once the object has been destroyed.
template <class T>
class Handle : public HandleBase {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(const T* o) : HandleBase(o) {}

  T* get() const { return static_cast<T*>(GetObject()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  Handle& operator=(const T* o) {
    Reset(o);
    return *this;
  }
  bool operator==(const T* o) const { return get() == o; }
};

}  // namespace eng
