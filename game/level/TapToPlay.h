#pragma once
// The window's stand-in for the main panel's waiting state, for runs without a main panel (a
// level opened directly): the first tap (or Space) starts the run, and a tap after the run has
// ended loads the level again. While the revive or result panel is up, taps belong to its
// buttons, and once a main panel exists it owns the waiting state. The window loop calls
// Update once per frame.
#include <memory>

#include "engine/core/Object.h"

namespace eng {
class Input;
struct SceneLoadOperation;
}  // namespace eng

namespace vireon {

class LineController;

class TapToPlay {
 public:
  /// Applies the rule to this frame's input.
  void Update(const eng::Input& in);

  /// What the main panel does when a revival or a retry was granted, for as long as there is
  /// no main panel to do it: a revival puts the run back at its checkpoint (RespawnGame) to
  /// wait for the next start; both flags are cleared. True when it resumed a revival.
  static bool ResumeWithoutMainPanel();

 private:
  bool running_ = false;
  eng::Handle<LineController> line_;                 // the line of the level scene seen last
  std::shared_ptr<eng::SceneLoadOperation> reload_;  // taps wait while the level reloads
};

}  // namespace vireon
