#pragma once
// Base of the long-lived services that SDKManager adds: one instance per service type, with an
// initialise and a release hook.

namespace vireon {

/// What SDKManager needs of any service, whatever its type.
class Service {
 public:
  virtual ~Service() = default;
  /// Called once, right after the service was added and made its type's instance.
  virtual void Init() {}
  /// Called once at application quit, in reverse order of addition.
  virtual void Release() {}
};

template <class T>
class Singleton : public Service {
 public:
  /// The instance of T, or nullptr. Not owned by the caller.
  static T* GetInstance() { return _instance; }
  /// Makes `t` the instance only if T has none yet.
  static void SetInstance(T* t) {
    if (!_instance) _instance = t;
  }

 protected:
  ~Singleton() override {
    if (_instance == this) _instance = nullptr;
  }

 private:
  static inline T* _instance = nullptr;
};

}  // namespace vireon
