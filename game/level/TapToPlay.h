#pragma once
// The window's stand-in for the main panel's start area, until the menu exists: the first tap
// (or Space) starts the run, and a tap after the run has ended loads the level again. The
// window loop calls Update once per frame; the main panel replaces it.
#include <memory>

namespace eng {
class Input;
struct SceneLoadOperation;
}  // namespace eng

namespace vireon {

class TapToPlay {
 public:
  /// Applies the rule to this frame's input.
  void Update(const eng::Input& in);

 private:
  bool running_ = false;
  std::shared_ptr<eng::SceneLoadOperation> reload_;  // taps wait while the level reloads
};

}  // namespace vireon
