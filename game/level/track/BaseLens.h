#pragma once
// A camera lens: a trigger volume on the track that, when entered, gives the follow camera a
// new offset, rotation, follow speed and distance over NeedTime seconds, may start an orbit
// around the line, or bring the camera to rest.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"

namespace vireon {

class CameraController;

class BaseLens : public eng::Component {
  ENG_COMPONENT(BaseLens)
 public:
  glm::vec3 AddPosition{0, 0, 0};  ///< new rig offset from the line, world units
  glm::vec3 Rotate{0, 0, 0};       ///< new rig Euler angles, degrees
  float FollowSpeed = 1.2f;        ///< new follow blend factor per second
  float NeedTime = 2;              ///< transition seconds; set to 0 for good when entered idle
  float NewDistance = 10;          ///< new camera distance, world units
  eng::Ease Ease = eng::Ease::InOutSine;  ///< easing of every tween this lens starts
  bool IsDoPosition = false;              ///< cut at once instead of gliding
  bool IsSurround = false;                ///< start an orbit
  float SurroundSpeed = 25;               ///< orbit speed, degrees per second
  float SurroundAngle = 360;              ///< orbit length, degrees
  bool StopFollow = false;                ///< follow speed to 0 after the transition
  eng::Handle<CameraController> camera;   ///< the rig; taken from the session when first enabled

  void Fields(eng::FieldList& f) override;
  void OnEnable() override;
  void OnTriggerEnter(eng::GameObject& other) override;

 private:
  bool enabledOnce_ = false;
};

}  // namespace vireon
