#pragma once
// Menus without a pointer: the arrows (or a controller's D-pad) move a focus over the controls
// a player could tap now, Enter, Space and A press the focused one. The first focus is the
// front panel's main action. A ring is drawn round the focus once a menu key was used, and
// goes away when the pointer is used again. The back key stays the panel manager's.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace eng {
class GameObject;
class Image;
class Input;
class World;
}  // namespace eng

namespace vireon {

class FocusNavigator {
 public:
  /// One frame: reads the menu keys of `in` and moves or presses the focus in `world`.
  void Update(eng::World& world, const eng::Input& in);
  /// Keys are left to the run (nothing is focused or pressed) while this says so.
  void SetBlocked(std::function<bool()> blocked) { blocked_ = std::move(blocked); }

  /// The focused control, or null.
  eng::GameObject* focused() const { return focused_.get(); }
  /// The ring is on screen.
  bool ringShown() const;
  /// Every control a player could tap now (what the arrows move between), in screen order.
  std::vector<eng::GameObject*> Controls(eng::World& world) const;
  /// The control the focus starts on among `controls`: the front panel's main action.
  static eng::GameObject* MainAction(const std::vector<eng::GameObject*>& controls);
  /// The control beside `from` in direction `dir` (screen pixels, y down), or null.
  static eng::GameObject* Neighbour(eng::GameObject* from, glm::vec2 dir,
                                    const std::vector<eng::GameObject*>& controls);

 private:
  void Refocus(eng::World& world);
  void PlaceRing(bool show);
  bool Usable(eng::GameObject* go) const;

  eng::Handle<eng::GameObject> focused_;
  eng::Handle<eng::GameObject> ring_;
  std::vector<eng::Handle<eng::Image>> edges_;
  std::function<bool()> blocked_;
  bool keyMode_ = false;    // a menu key was used since the pointer last was
  bool autoFocus_ = false;  // the focus is the game's choice, not the player's
  uint64_t tree_ = 0;       // the object tree when it was chosen
  int sinceRefocus_ = 0;    // frames since
  float pulse_ = 0;
};

}  // namespace vireon
