#pragma once
// The menu's 3D backdrop: a row of animated items behind the level carousel (one per page,
// 25 units apart), a camera whose field of view follows the screen's shape and whose
// background colour follows the centred item.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Camera.h"

namespace vireon {

class MainScene : public eng::Component {
  ENG_COMPONENT(MainScene)
 public:
  eng::Handle<eng::Transform> sceneItems;  ///< children are the backdrop items
  eng::Handle<eng::Camera> MainCamera;
  std::vector<glm::vec4> BgColors;  ///< one per backdrop item

  void Fields(eng::FieldList& f) override;
  /// Registers as the session's backdrop and asks the carousel to fill its labels.
  void Awake() override;
  /// First time only: starts every item's "<name>_loop" state and sets the field of view.
  void OnEnable() override;
  void OnDestroy() override;

  /// Tweens the camera's background to BgColors[index] over 0.5 s.
  void UpdateBgColor(int index);
  /// The vertical field of view for a screen of `aspect` = width / height; narrower than
  /// 0.4285 keeps `current`.
  static float FieldOfViewFor(float aspect, float current);

 private:
  bool enabledOnce_ = false;
  int lastColor_ = -1;
};

}  // namespace vireon
