#pragma once
// The follow camera rig of a level: trails the line at an offset, looks at it from a set of
// rotation angles and keeps the main camera (its child) at a distance. Lenses along the track
// change these values; an orbit lens makes the camera circle the line once. Steps in
// LateUpdate, after the line has moved this frame.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"

namespace vireon {

class BaseLens;
class LineController;

class CameraController : public eng::Component {
  ENG_COMPONENT(CameraController)
 public:
  eng::Handle<LineController> Player;   ///< the line followed; found by name "Line"
  eng::Handle<eng::Transform> Around;   ///< moving point of an orbit (scene)
  glm::vec3 AddPosition{0, 0, 0};       ///< rig offset from the line, world units
  glm::vec3 Rotate{45, 45, 0};          ///< rig world Euler angles while following, degrees
  float FollowSpeed = 1.2f;             ///< blend factor per second of the rig's position
  float DisSpeed = 1.2f;                ///< blend factor per second of the camera distance
  float SurroundSpeed = 25;             ///< orbit speed, degrees per second
  eng::Handle<eng::Camera> MainCamera;  ///< the rendering camera, a child of the rig (scene)
  float DistanceFromObject = -25;       ///< camera local position target is (0, 0, -this)
  bool Following = true;                ///< the rig follows the line while set
  eng::Tween DoRot, DoDis, DoSpe;       ///< tweens a lens last started on Rotate, distance, speed
  bool IsSurround = false;              ///< an orbit (or its return) is in progress
  float RotateCount = 0;                ///< degrees turned since the orbit began
  float SurroundAngle = 0;              ///< orbit length, degrees
  float ShakeDuration = 0;              ///< seconds of shake left
  float ShakeAmount = 0.1f;             ///< shake amplitude, world units

  void Fields(eng::FieldList& f) override;
  /// Finds the line, registers as GameManager::cameraController and plugs in the session's
  /// camera hooks.
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  /// Stops every tween of the rig's own transform.
  void OnDisable() override;

  /// One step of the rig, `dt` seconds.
  void Step(float dt);
  /// Puts the camera back behind the rig: local (0, 0, -DistanceFromObject), no rotation.
  void ResetCameraPosition();
  /// Stops the rig's tweens, puts the camera at the lens's AddPosition and Rotate and copies the
  /// lens's values (the session's resetCamera).
  void ResetToLens(BaseLens& lens);
  /// Kills DoRot, DoDis and DoSpe where they stand.
  void StopLensTweens();

  /// The rig and camera as a JSON object (the session dump).
  std::string DumpJson() const;
};

/// Spherical blend of two vectors: the direction turns by t of the angle between them and the
/// length moves linearly. Vectors too short to have a direction blend linearly.
glm::vec3 SlerpVector(const glm::vec3& from, const glm::vec3& to, float t);
/// |speed * dt| clamped to [0, 1].
float BlendFactor(float speed, float dt);

}  // namespace vireon
