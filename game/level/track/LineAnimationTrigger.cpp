/*
 * One handler serves both ends of the demonstration run, telling them apart by the name of the
 * object that enters.
 */
#include "game/level/track/LineAnimationTrigger.h"

#include "engine/core/GameObject.h"
#include "game/level/track/LineAnimation.h"

namespace vireon {

void LineAnimationTrigger::Fields(eng::FieldList& f) {
  f("LineAnimation", LineAnimation)("LineDir", LineDir)("HideLine", HideLine);
}

void LineAnimationTrigger::OnTriggerEnter(eng::GameObject& other) {
  vireon::LineAnimation* demo = LineAnimation.get();
  if (!demo) return;
  if (other.name() == "Line") {
    const glm::vec3 heading = LineDir == glm::vec3(0) ? glm::vec3(0) : glm::vec3(0, 90, 0);
    // The heading goes to the rotation, which the new tail segment copies, and to Forward, which
    // the next ChangeDirection toggles.
    demo->transform()->SetEulerAngles(heading);
    demo->Forward = heading;
    demo->CreateLineTail();
    demo->LineStatus = LineController::LineStatus::Move;
  } else if (other.name() == "Line2") {
    demo->LineStatus = LineController::LineStatus::Idle;
    if (HideLine) {
      demo->gameObject()->SetActive(false);
      // Segments are parented to LineTails, so hiding the line's own object need not hide them.
      if (eng::Transform* tails = demo->LineTails.get()) tails->gameObject().SetActive(false);
    }
  }
}

}  // namespace vireon
