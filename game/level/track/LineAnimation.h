#pragma once
// The demonstration line ("Line2"): runs ahead of the player along part of the track, turning
// at the same "taper" markers, to show the way. Idle until a LineAnimationTrigger passed by the
// player's line sets it moving; back at its revive point after GameSceneEvent::GameResume.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "game/level/LineController.h"

namespace vireon {

class LineAnimation : public eng::Component {
  ENG_COMPONENT(LineAnimation)
 public:
  LineController::LineStatus LineStatus = LineController::LineStatus::Idle;  ///< Idle or Move
  eng::Handle<eng::GameObject> Tail;           ///< template of one tail segment (scene)
  eng::Handle<eng::Transform> LineTails;       ///< parent of this line's tail segments (scene)
  float LineSpeed = 5;                         ///< multiplies the player line's Speed
  eng::Handle<eng::Transform> LineReviePoint;  ///< restart place after a revival (scene)
  glm::vec3 Forward{0, 0, 0};                  ///< current heading, Euler degrees
  glm::vec3 TurnForward1{0, 90, 0};            ///< first heading
  glm::vec3 TurnForward2{0, 0, 0};             ///< second heading
  eng::Handle<eng::GameObject> LineBody;       ///< the tail segment now growing, or none

  void Fields(eng::FieldList& f) override;
  /// Listens for GameSceneEvent::GameResume (first time only).
  void OnEnable() override;
  /// Runs forward while Move, growing its tail segment.
  void Update() override;

  /// Back to the revive point, Idle, tail segments gone (only with a LineReviePoint).
  void ResetLine();
  /// A new tail segment "Tail" under LineTails at the line's place, now growing.
  void CreateLineTail();
  /// Toggles between the two headings and starts a new tail segment.
  void ChangeDirection();

 private:
  bool subscribed_ = false;
};

}  // namespace vireon
