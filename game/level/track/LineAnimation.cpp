/*
 * Moves the line along its local z axis at a speed scaled from the player's line, and draws its
 * trail by stretching one tail segment at a time. LineBody ties the methods together:
 * CreateLineTail sets it, Update grows it and ResetLine clears it. A turn must set the rotation
 * before it creates the segment, because the segment copies that rotation.
 */
#include "game/level/track/LineAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/level/GameManager.h"

namespace vireon {

void LineAnimation::Fields(eng::FieldList& f) {
  f("LineStatus", LineStatus)("Tail", Tail)("LineTails", LineTails)("LineSpeed", LineSpeed)(
      "LineReviePoint", LineReviePoint)("Forward", Forward)("TurnForward1", TurnForward1)(
      "TurnForward2", TurnForward2)("LineBody", LineBody);
}

void LineAnimation::OnEnable() {
  if (subscribed_) return;
  subscribed_ = true;
  // The handle makes the callback do nothing once this component is gone.
  const eng::Handle<LineAnimation> self(this);
  EventManager<GameSceneEvent, bool>::AddListener(GameSceneEvent::GameResume, this,
                                                  [self](eng::Component*, bool) {
                                                    if (self) self->ResetLine();
                                                  });
}

void LineAnimation::ResetLine() {
  eng::Transform* point = LineReviePoint.get();
  if (!point) return;
  point->gameObject().SetActive(true);
  LineStatus = LineController::LineStatus::Idle;
  transform()->SetPosition(point->position());
  if (eng::Transform* tails = LineTails.get()) {
    // The list is copied first, so the loop holds even if destroying a child changes the parent's
    // own list.
    const std::vector<eng::Transform*> children = tails->children();
    for (eng::Transform* c : children) eng::Destroy(&c->gameObject());
  }
  LineBody = nullptr;
}

void LineAnimation::CreateLineTail() {
  eng::GameObject* tail = Tail.get();
  if (!tail) return;
  eng::GameObject* copy = eng::Instantiate(*tail);
  copy->transform().SetPosition(transform()->position());
  copy->transform().SetRotation(transform()->rotation());
  copy->SetName("Tail");
  copy->SetActive(true);
  copy->transform().SetParent(LineTails.get(), true);
  LineBody = copy;
}

void LineAnimation::ChangeDirection() {
  // A heading other than TurnForward1 becomes TurnForward1, so with the defaults (0, 0, 0) turns
  // to (0, 90, 0) and the next turn goes back.
  Forward = Forward == TurnForward1 ? TurnForward2 : TurnForward1;
  transform()->SetEulerAngles(Forward);
  CreateLineTail();
}

void LineAnimation::Update() {
  if (LineStatus != LineController::LineStatus::Move) return;
  GameManager* gm = GameManager::Instance();
  LineController* player = gm ? gm->lineController.get() : nullptr;
  if (!player) return;
  const float step = player->mainObjects.Speed * LineSpeed * eng::Time::deltaTime;
  transform()->Translate(glm::vec3(0, 0, step), true);
  if (eng::GameObject* body = LineBody.get()) {
    // Shifting the centre by half of the added length keeps the rear end in place: for a centred
    // segment of unit length, a step of 0.4 adds 0.4 to the z scale and moves it 0.2 forward.
    glm::vec3 s = body->transform().localScale();
    s.z += step;
    body->transform().SetLocalScale(s);
    body->transform().Translate(glm::vec3(0, 0, step / 2), true);
  }
}

}  // namespace vireon
