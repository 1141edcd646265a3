/*
 * Flies a prop in a straight line from its remembered place. Completion either starts the next
 * flight or puts the prop back, so both cases end at the starting position.
 */
#include "game/level/track/FlightProps.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TransformTweens.h"

namespace vireon {

void FlightProps::Fields(eng::FieldList& f) {
  f("AddPosition", AddPosition)("IsLoop", IsLoop)("duration", duration)("pos", pos);
}

void FlightProps::Awake() {
  pos = transform()->localPosition();
  if (IsLoop) Fly();
}

void FlightProps::OnTriggerEnter(eng::GameObject&) {
  Fly();
}

void FlightProps::Fly() {
  // One flight at a time: a second chain of looping flights would never end.
  flight_.Kill(false);
  // A flight cut short leaves the prop midway; starting there would cover less ground in the same
  // time.
  transform()->SetLocalPosition(pos);
  // The callback goes through a handle because the tween may finish after the prop is destroyed.
  const eng::Handle<FlightProps> self(this);
  flight_ = eng::DOLocalMove(*transform(), pos + AddPosition, duration)
                .SetEase(eng::Ease::Linear)
                .OnComplete([self] {
                  FlightProps* p = self.get();
                  if (!p) return;
                  if (p->IsLoop)
                    p->Fly();
                  else
                    p->transform()->SetLocalPosition(p->pos);
                });
}

}  // namespace vireon
