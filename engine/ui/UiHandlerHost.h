#pragma once
// Button handlers bound by name. A component that offers handlers (a panel) derives from this
// and registers them; a Button's "onClick" entries name them ("onStartBtnCiick", or with one
// argument "onSelectLevel:3") and are looked up on the button's object and its ancestors.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace eng {

class UiHandlerHost {
 public:
  using Handler = std::function<void(std::string_view arg)>;
  virtual ~UiHandlerHost() = default;

  /// Offers `fn` under `name`; a later registration of the same name replaces it.
  void RegisterHandler(const std::string& name, Handler fn) { handlers_[name] = std::move(fn); }
  void RegisterHandler(const std::string& name, std::function<void()> fn) {
    handlers_[name] = [fn = std::move(fn)](std::string_view) { fn(); };
  }
  bool HasHandler(std::string_view name) const { return handlers_.count(std::string(name)) != 0; }
  /// Calls the handler; false when none has that name.
  bool InvokeHandler(std::string_view name, std::string_view arg) {
    auto it = handlers_.find(std::string(name));
    if (it == handlers_.end()) return false;
    it->second(arg);
    return true;
  }

 private:
  std::map<std::string, Handler> handlers_;
};

}  // namespace eng
