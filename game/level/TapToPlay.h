#pragma once
// The window's stand-in for the main panel's waiting state, until the menu exists: the first
// tap (or Space) starts the run; after a revival the line waits at its checkpoint for the next
// tap; after the result panel's Next the next level loads. While the revive or result panel is
// up, taps belong to its buttons. The window loop calls Update once per frame; the main panel
// replaces it.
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
  int level_ = -1;                                   // the level the last run played
  eng::Handle<LineController> line_;                 // the line of the level scene seen last
  std::shared_ptr<eng::SceneLoadOperation> reload_;  // taps wait while a level loads
};

}  // namespace vireon
