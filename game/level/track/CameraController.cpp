#include "game/level/track/CameraController.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "game/core/ComfortSettings.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"
#include "game/level/track/BaseLens.h"
#include "game/level/track/TrackRandom.h"

namespace vireon {
namespace {

// Compared with a squared length, so vectors less than about 0.00001 apart count as equal.
constexpr float kEqualEpsilon = 1e-10f;

bool SameVector(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = a - b;
  return glm::dot(d, d) < kEqualEpsilon;
}

nlohmann::json Vec(const glm::vec3& v) {
  return nlohmann::json::array({v.x, v.y, v.z});
}

}  // namespace

// At speed 1.2 and a frame of 1/60 s the result is 0.02, so 2% of the remaining way is covered.
// The clamp keeps a long frame from overshooting, and a negative speed blends like a positive one.
float BlendFactor(float speed, float dt) {
  return std::clamp(std::fabs(speed * dt), 0.0f, 1.0f);
}

glm::vec3 SlerpVector(const glm::vec3& from, const glm::vec3& to, float t) {
  // The ends exactly: a rig at rest stays put, a full blend lands on the target.
  if (t <= 0) return from;
  if (t >= 1) return to;
  const float la = glm::length(from);
  const float lb = glm::length(to);
  // Dividing by a length near zero would give no usable direction, so these blend in a straight
  // line.
  if (la < 1e-6f || lb < 1e-6f) return from + (to - from) * t;
  const glm::vec3 a = from / la;
  const glm::vec3 b = to / lb;
  float length = la + (lb - la) * t;
  // Near the target a step smaller than the float spacing rounds to nothing: land instead of
  // stalling a few hundred-thousandths short (the orbit's return waits for exact arrival).
  if (length == la && std::fabs(lb - la) < 1e-4f * std::max(la, 1.0f)) length = lb;
  glm::vec3 axis = glm::cross(a, b);
  // atan2 keeps small angles exact where acos of a dot product near 1 rounds them to zero,
  // which would leave the blend stuck a few thousandths short of its target.
  const float angle = std::atan2(glm::length(axis), glm::dot(a, b));
  // Parallel vectors have no turning axis; only the length still has to change.
  if (angle < 1e-6f) return b * length;
  if (glm::dot(axis, axis) < 1e-12f) {
    // Opposite directions: any axis at right angles will do; prefer one in the ground plane.
    axis = glm::cross(a, glm::vec3(0, 1, 0));
    // A vertical vector has no cross product with the up axis, so the x axis stands in.
    if (glm::dot(axis, axis) < 1e-12f) axis = glm::cross(a, glm::vec3(1, 0, 0));
  }
  // Halfway from (10, 0, 0) to (0, 0, 20), the 90 degree angle gives a 45 degree turn and the
  // length is 15, so the result is about (10.6, 0, 10.6).
  const glm::quat turn = glm::angleAxis(angle * t, glm::normalize(axis));
  return glm::normalize(turn * a) * length;
}

void CameraController::Fields(eng::FieldList& f) {
  f("Player", Player)("Around", Around)("AddPosition", AddPosition)("Rotate", Rotate)(
      "FollowSpeed", FollowSpeed)("DisSpeed", DisSpeed)("SurroundSpeed", SurroundSpeed)(
      "MainCamera", MainCamera)("DistanceFromObject", DistanceFromObject)("Following", Following)(
      "IsSurround", IsSurround)("RotateCount", RotateCount)("SurroundAngle", SurroundAngle)(
      "ShakeDuration", ShakeDuration)("ShakeAmount", ShakeAmount);
}

void CameraController::Awake() {
  if (eng::GameObject* line = world().Find("Line")) Player = line->GetComponent<LineController>();
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  gm->cameraController = this;
}

void CameraController::Start() {
  // A rig listed before the line in its scene found nothing at Awake; the scene is whole now.
  if (!Player)
    if (eng::GameObject* line = world().Find("Line")) Player = line->GetComponent<LineController>();
}

void CameraController::LateUpdate() {
  Step(eng::Time::deltaTime);
}

void CameraController::OnDisable() {
  eng::DOKill(*transform());
}

void CameraController::StopLensTweens() {
  DoRot.Kill(false);
  DoDis.Kill(false);
  DoSpe.Kill(false);
}

void CameraController::ResetCameraPosition() {
  if (eng::Camera* cam = MainCamera.get()) {
    cam->transform()->SetLocalPosition(glm::vec3(0, 0, -DistanceFromObject));
    cam->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
  }
}

// Running tweens are stopped first, or they would overwrite the values set here. AddPosition is
// used as a world position at this point; it becomes an offset from the line again once the rig
// follows.
void CameraController::ResetToLens(BaseLens& lens) {
  eng::DOKill(*transform());
  StopLensTweens();
  transform()->SetPosition(lens.AddPosition);
  transform()->SetEulerAngles(lens.Rotate);
  AddPosition = lens.AddPosition;
  Rotate = lens.Rotate;
  FollowSpeed = lens.FollowSpeed;
  DistanceFromObject = lens.NewDistance;
}

void CameraController::Step(float dt) {
  LineController* line = Player.get();
  eng::Transform* cam = MainCamera ? MainCamera->transform() : nullptr;
  eng::Transform* around = Around.get();
  const glm::vec3 distanceTarget(0, 0, -DistanceFromObject);
  // Reduced camera motion: an orbit becomes a short slow pan and the shake is left out.
  const bool calm = ComfortSettings::reduceMotion();
  const float surroundSpeed =
      calm ? std::min(SurroundSpeed, ComfortSettings::kPanSpeed) : SurroundSpeed;
  const float surroundAngle =
      calm ? std::min(SurroundAngle, ComfortSettings::kPanAngle) : SurroundAngle;

  if (IsSurround && cam && around) {
    if (RotateCount >= surroundAngle - 10) {
      // Returning: the camera glides back behind the rig.
      around->SetLocalPosition(glm::vec3(0));
      around->SetLocalRotation(glm::quat(1, 0, 0, 0));
      const float back =
          calm ? std::min(FollowSpeed, ComfortSettings::kPanReturnSpeed) : FollowSpeed;
      cam->SetLocalPosition(
          SlerpVector(cam->localPosition(), distanceTarget, BlendFactor(back, dt)));
      cam->SetEulerAngles(
          SlerpVector(cam->eulerAngles(), transform()->eulerAngles(), BlendFactor(back, dt)));
      if (SameVector(cam->localPosition(), distanceTarget) &&
          SameVector(cam->eulerAngles(), glm::vec3(0)))
        IsSurround = false;
    } else if (line) {
      // Orbiting: the moving point turns about the vertical through the line.
      const glm::vec3 pivot = line->transform()->position() + glm::vec3(1, 0, 1);
      const glm::quat turn = eng::EulerToQuat(glm::vec3(0, surroundSpeed * dt, 0));
      around->SetPosition(pivot + turn * (around->position() - pivot));
      around->SetRotation(turn * around->rotation());
      cam->SetPosition(
          SlerpVector(cam->position(), around->position(), BlendFactor(FollowSpeed, dt)));
      cam->SetLocalEulerAngles(around->localEulerAngles());
    }
    RotateCount += surroundSpeed * dt;
  } else if (IsSurround) {
    RotateCount += surroundSpeed * dt;
  }

  if (!Following) return;
  if (!IsSurround) {
    transform()->SetEulerAngles(Rotate);
    if (cam) {
      cam->SetLocalPosition(
          SlerpVector(cam->localPosition(), distanceTarget, BlendFactor(DisSpeed, dt)));
      if (around) around->SetPosition(cam->position());
    }
  }
  if (line) {
    transform()->SetPosition(SlerpVector(transform()->position(),
                                         line->transform()->position() + AddPosition,
                                         BlendFactor(FollowSpeed, dt)));
  }
  if (ShakeDuration > 0 && calm) {
    ShakeDuration -= dt;
  } else if (ShakeDuration > 0) {
    const glm::vec3 r = TrackRandom::InsideUnitSphere();
    const glm::vec3 p = transform()->localPosition();
    transform()->SetLocalPosition(glm::vec3(p.x + r.x * ShakeAmount, p.y + r.y * ShakeAmount, p.z));
    ShakeDuration -= dt;
  }
}

std::string CameraController::DumpJson() const {
  nlohmann::json j;
  j["position"] = Vec(transform()->position());
  j["eulerAngles"] = Vec(transform()->eulerAngles());
  j["AddPosition"] = Vec(AddPosition);
  j["Rotate"] = Vec(Rotate);
  j["FollowSpeed"] = FollowSpeed;
  j["DisSpeed"] = DisSpeed;
  j["DistanceFromObject"] = DistanceFromObject;
  j["Following"] = Following;
  j["IsSurround"] = IsSurround;
  j["RotateCount"] = RotateCount;
  j["SurroundAngle"] = SurroundAngle;
  j["SurroundSpeed"] = SurroundSpeed;
  j["ShakeDuration"] = ShakeDuration;
  j["ShakeAmount"] = ShakeAmount;
  j["reduceMotion"] = ComfortSettings::reduceMotion();
  if (eng::Camera* cam = MainCamera.get()) {
    j["camera"] = {{"position", Vec(cam->transform()->position())},
                   {"localPosition", Vec(cam->transform()->localPosition())},
                   {"eulerAngles", Vec(cam->transform()->eulerAngles())}};
  } else {
    j["camera"] = nullptr;
  }
  return j.dump();
}

}  // namespace vireon
