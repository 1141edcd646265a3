/*
 * Runs one piece of track through three stages, choosing what to do from the object's name. Awake
 * records the starting pose and shrinks the scaling kinds to nothing. A "Line" object entering
 * then goes through a chain of name tests in FireForLine, which starts tweens, staggered child
 * steps, an animator state or an auto-play turn, and joins the game manager's list. Most of the
 * tweens are kept in one vector, and reset uses both that vector and the captured poses to wind
 * the piece back. Name tests mix substring and exact matches, so their order decides which kind a
 * name belongs to.
 */
#include "game/level/track/TriggerScript.h"

#include <cmath>
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/io/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/tween/TransformTweens.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"
#include "game/level/track/LineAnimation.h"

namespace vireon {
namespace {

using Status = LineController::LineStatus;

// The match is case-sensitive and may fall anywhere in the name, so "taper_Auto1" and "left_taper"
// both count as "taper".
bool Contains(const std::string& s, const char* part) {
  return s.find(part) != std::string::npos;
}

// A lost handle counts as not moving, and so does a line in another state such as Fly, so the
// delayed steps that ask this are skipped in both cases.
bool Moving(const eng::Handle<LineController>& line) {
  return line && line->lineStatus == Status::Move;
}

// The single motions, by exact name.
bool IsSingleMotion(const std::string& n) {
  // Keep this list in step with the branches in FireForLine: a name missing here falls through to
  // the animator case, and one listed without a branch there moves nothing.
  return n == "pillarTrigger" || n == "whau" || n == "FloorRotate" || n == "DropTrigger" ||
         n == "decline" || n == "scaleNode" || n == "bridge" || n == "hillside";
}

}  // namespace

float TriggerScript::DefaultDuration(const std::string& n) {
  if (Contains(n, "taper")) return 0;
  if (Contains(n, "_zero")) return 0.5f;  // both assemblies
  if (n == "cubeGroup" || n == "cubeGroup2" || n == "flowerGroup") return 0.5f;
  if (Contains(n, "scaleGroup") || Contains(n, "DropGroup")) return 0.5f;
  if (Contains(n, "part")) return 0;
  if (n == "pillarTrigger" || n == "DropTrigger" || n == "hillside") return 2;
  if (n == "whau") return 1;
  if (n == "decline" || n == "scaleNode" || n == "FloorRotate" || n == "bridge") return 0.5f;
  return 0;
}

void TriggerScript::Fields(eng::FieldList& f) {
  f("Duration", Duration)("Dis", Dis)("isColliderDestroy", isColliderDestroy)("origin", origin)(
      "rotate", rotate)("scale", scale)("sacleList", sacleList)("chidOrigin", chidOrigin)(
      "chidRotate", chidRotate)("turnAt", turnAt);
}

// Gives null past the last child, so callers can test the result instead of the count. The index
// must be zero or more.
eng::Transform* TriggerScript::Child(int i) const {
  const eng::Transform* t = transform();
  return i < t->childCount() ? t->GetChild(i) : nullptr;
}

// The default is written back into Duration, so later calls return it without looking at the name.
// A kind whose default is 0 keeps the value it was given.
float TriggerScript::D() {
  if (Duration <= 0) {
    const float d = DefaultDuration(gameObject()->name());
    if (d > 0) Duration = d;
  }
  return Duration;
}

void TriggerScript::Awake() {
  eng::Transform* t = transform();
  const std::string& n = gameObject()->name();
  origin = t->position();
  rotate = t->eulerAngles();
  // This kind moves its parent, so the parent's pose replaces the one captured above; without a
  // parent its own pose stays.
  if (n == "decline") {
    if (eng::Transform* p = t->parent()) {
      origin = p->position();
      rotate = p->eulerAngles();
    }
  } else if (n == "scaleGroup") {
    // Sizes are read before the children are shrunk, in child order, because the staggered step
    // later looks them up by child index.
    sacleList.clear();
    for (eng::Transform* c : t->children()) {
      sacleList.push_back(c->localScale());
      c->SetLocalScale(glm::vec3(0));
    }
  } else if (n == "scaleNode") {
    if (eng::Transform* c = Child(0)) {
      scale = c->localScale();
      c->SetLocalScale(glm::vec3(0));
    }
  }
  chidOrigin.clear();
  chidRotate.clear();
  // World poses are stored in child order; reset matches them to children by index, so reordering
  // the children in between would swap their places.
  for (eng::Transform* c : t->children()) {
    chidOrigin.push_back(c->position());
    chidRotate.push_back(c->eulerAngles());
  }
  tweens.clear();
}

// With a step of 0.5 seconds, child 0 runs now, child 1 after 0.5 and child 3 after 1.5. The
// callback and the child handle are copied into the delayed call because this function has
// returned by then, so a step must test whatever handles it holds before using them.
template <class F>
void TriggerScript::Staggered(F step) {
  const float d = D();
  const int n = transform()->childCount();
  for (int i = 0; i < n; ++i) {
    const eng::Handle<eng::Transform> child(Child(i));
    if (i == 0) {
      step(0, child);
    } else {
      StartCoroutine(
          eng::CallAfter(d * static_cast<float>(i), [step, i, child] { step(i, child); }));
    }
  }
}

void TriggerScript::OnTriggerEnter(eng::GameObject& other) {
  if (other.name() == "Line") {
    if (auto* line = other.GetComponent<LineController>()) FireForLine(*line);
  } else if (other.name() == "Line2") {
    FireForDemoLine(other);
  }
}

// The demonstration line reacts to "taper" markers alone and does not join the game manager's
// list. Its handle is tested again when the delay ends, which also covers an object without a
// LineAnimation.
void TriggerScript::FireForDemoLine(eng::GameObject& demo) {
  if (!Contains(gameObject()->name(), "taper")) return;
  const eng::Handle<LineAnimation> la(demo.GetComponent<LineAnimation>());
  StartCoroutine(eng::CallAfter(kTurnDelay, [la] {
    if (la) la->ChangeDirection();
  }));
}

// Picks the animation by name; the broad substring tests sit between exact ones, so a new kind
// must be placed with care. Delayed steps hold handles to the line and to this component, since
// either may be gone when they run, and several also give up if the line has stopped moving, which
// leaves the remaining children where they are.
void TriggerScript::FireForLine(LineController& lineRef) {
  const std::string& n = gameObject()->name();
  GameManager* gm = GameManager::Instance();
  const eng::Handle<LineController> line(&lineRef);
  const eng::Handle<TriggerScript> self(this);
  eng::Transform* t = transform();

  if (Contains(n, "taper")) {
    if (n == "taper_Auto1") {
      if (gm) gm->IsAuto = true;
    } else if (n == "taper_Auto2") {
      if (gm) gm->IsAuto = false;
    } else if (gm && gm->IsAuto && Moving(line)) {
      if (turnAt < 0) {
        lineRef.TurnAfterRun(kTurnDelay);
      } else {
        // On the corner itself, however the frames fall: the rest of the way at the line's speed.
        const eng::Transform& head = *lineRef.transform();
        // Distance still to run along the heading, turned into seconds at the line's speed. With
        // the marker 0.5 ahead, turnAt 1 and Speed 2, that is 1.5 units at 10 per second, a turn
        // after 0.15 seconds.
        const float ahead = glm::dot(t->position() - head.position(), head.forward()) + turnAt;
        lineRef.TurnAfterRun(ahead / (lineRef.mainObjects.Speed * 5.0f));
      }
    }
  } else if (Contains(n, "_zero")) {
    // "_zero2" is the plain assembly; every other "_zero" springs into place.
    const bool springy = !Contains(n, "_zero2");
    const float d = D();
    // The children move together to the parent's origin with no rotation, so the assembled shape
    // must have its parts modelled around that point.
    for (eng::Transform* c : t->children()) {
      auto move = eng::DOLocalMove(*c, glm::vec3(0), d);
      auto turn = eng::DOLocalRotate(*c, glm::vec3(0), d);
      if (springy) {
        move.SetEase(eng::Ease::OutBack);
        turn.SetEase(eng::Ease::OutBack);
      }
      tweens.push_back(move);
      tweens.push_back(turn);
    }
  } else if (n == "cubeGroup") {
    Staggered([self, line](int, const eng::Handle<eng::Transform>& c) {
      if (!self || !c || !Moving(line)) return;
      self->tweens.push_back(eng::DOLocalMoveY(*c, 0, 0.5f));
    });
  } else if (n == "cubeGroup2") {
    Staggered([self, line](int i, const eng::Handle<eng::Transform>& c) {
      if (!self || !c || !Moving(line)) return;
      // Odd children slide +8 and even ones -8 from where they stand, so rows laid out at -8 and
      // +8 in turn close up at 0.
      const float z = c->localPosition().z + (i % 2 == 1 ? 8.0f : -8.0f);
      self->tweens.push_back(eng::DOLocalMoveZ(*c, z, 0.5f));
    });
  } else if (n == "flowerGroup") {
    Staggered([line](int, const eng::Handle<eng::Transform>& c) {
      if (!c || !Moving(line)) return;
      if (auto* anim = c->gameObject().GetComponent<eng::Animator>())
        anim->Play(c->gameObject().name());
    });
  } else if (Contains(n, "scaleGroup")) {
    Staggered([self](int i, const eng::Handle<eng::Transform>& c) {
      if (!self || !c) return;
      // A group not named exactly "scaleGroup" captured no sizes: its children stay as they are.
      if (i >= static_cast<int>(self->sacleList.size())) return;
      self->tweens.push_back(eng::DOScale(*c, self->sacleList[i], 0.5f));
    });
  } else if (Contains(n, "DropGroup")) {
    Staggered([self, line](int, const eng::Handle<eng::Transform>& c) {
      if (!self || !c || !Moving(line)) return;
      self->tweens.push_back(eng::DOLocalMoveY(*c, 1, 0.5f));
    });
  } else if (Contains(n, "part")) {
    // This flips the first child's state, so a second entry would flip it back; switching the
    // collider off below prevents that.
    if (eng::Transform* c = Child(0)) c->gameObject().SetActive(!c->gameObject().activeSelf());
    if (isColliderDestroy)
      if (auto* box = GetComponent<eng::BoxCollider>()) box->SetEnabled(false);
  } else if (IsSingleMotion(n)) {
    const float d = D();
    if (n == "pillarTrigger") {
      tweens.push_back(eng::DOLocalMoveY(*t, 0, d).SetEase(eng::Ease::OutBack));
    } else if (n == "DropTrigger") {
      tweens.push_back(eng::DOLocalMoveY(*t, 0, d).SetEase(eng::Ease::InQuad));
    } else if (n == "hillside") {
      // Rises by half of its own height scale: a piece at -2 with a scale of 4 ends at 0.
      const float y = t->localPosition().y + 0.5f * t->localScale().y;
      tweens.push_back(eng::DOLocalMoveY(*t, y, d).SetEase(eng::Ease::OutBack));
    } else if (n == "whau") {
      tweens.push_back(
          eng::DOLocalMoveY(*t, t->localPosition().y + 2, d).SetEase(eng::Ease::OutBack));
    } else if (n == "decline") {
      if (eng::Transform* p = t->parent())
        tweens.push_back(eng::DOLocalMoveY(*p, -9.5f, d).SetEase(eng::Ease::OutBack));
    } else if (n == "scaleNode") {
      if (eng::Transform* c = Child(0)) tweens.push_back(eng::DOScale(*c, scale, d));
    } else if (n == "FloorRotate") {
      if (eng::Transform* c = Child(0)) tweens.push_back(eng::DOLocalRotate(*c, glm::vec3(0), d));
    } else if (n == "bridge") {
      for (int i = 0; i < t->childCount(); ++i) {
        // Children 0 to 14 take d seconds, 15 to 29 take d + 1, and so on; with d at 0.5, child 31
        // is in row 2 and takes 2.5 seconds. They start together and the farther rows finish
        // later.
        const int row = i / 15;  // fifteen to a row, each row a step later
        tweens.push_back(eng::DOLocalMoveY(*Child(i), 0, d + static_cast<float>(row)));
      }
    }
  } else {
    if (auto* anim = GetComponent<eng::Animator>())
      anim->Play(n);
    else
      eng::log::Warn("TriggerScript '{}': no animator to play its state", n);
  }

  // Reached by every kind above, markers included, once for each entry of the line.
  if (gm) gm->TriggerScriptList.push_back(eng::Handle<eng::Component>(this));
}

// Works through the kinds from special to general. Pieces with an animator go back to their "Idle"
// state, except "build"; the named groups have their own way back; the rest use the poses captured
// in Awake. Running tweens are killed before a pose is written, or they would carry on moving the
// piece away from it.
void TriggerScript::reset() {
  const std::string& n = gameObject()->name();
  eng::Transform* t = transform();

  if (auto* anim = GetComponent<eng::Animator>(); anim && n != "build") {
    anim->Play("Idle");
    return;
  }
  if (Contains(n, "cubeGroup")) {
    for (auto& tw : tweens) tw.Kill(false);
    for (eng::Transform* c : t->children()) {
      if (c->gameObject().isStatic) continue;
      // The default is stored in Dis, so a cube at local height 0 with Dis unset is put at -2.
      if (Dis == 0) Dis = kDefaultDis;
      glm::vec3 p = c->localPosition();
      p.y -= Dis;
      c->SetLocalPosition(p);
    }
    return;
  }
  if (Contains(n, "flowerGroup")) {
    for (eng::Transform* c : t->children())
      if (auto* anim = c->gameObject().GetComponent<eng::Animator>()) anim->Play("Idle");
    return;
  }
  if (Contains(n, "DropGroup")) {
    for (auto& tw : tweens) tw.Kill(false);
    // The children glide back to a local height equal to their own vertical scale, so one with
    // scale 3 settles at 3.
    for (eng::Transform* c : t->children()) eng::DOLocalMoveY(*c, c->localScale().y, 0.5f);
    return;
  }

  // Counted before the list is emptied, because the number tells the kinds apart: two or more
  // tweens mean that children were moved, fewer mean a single motion or none.
  const size_t held = tweens.size();
  for (auto& tw : tweens) tw.Kill(false);
  tweens.clear();
  if (held >= 2) {
    const int n_children = t->childCount();
    // The second bound skips children added after Awake, which have no captured pose.
    for (int i = 0; i < n_children && i < static_cast<int>(chidOrigin.size()); ++i) {
      Child(i)->SetPosition(chidOrigin[i]);
      Child(i)->SetEulerAngles(chidRotate[i]);
    }
  } else {
    if (n == "decline") return;
    if (n == "scaleNode") {
      if (eng::Transform* c = Child(0)) c->SetLocalScale(glm::vec3(0));
      return;
    }
    if (n == "FloorRotate") {
      // The tilted starting pose is a fixed -90 degrees about x here; it is not taken from the
      // captured rotations.
      if (eng::Transform* c = Child(0)) c->SetLocalEulerAngles(glm::vec3(-90, 0, 0));
      return;
    }
    if (gameObject()->isStatic) return;
  }
  // For pieces that move themselves, such as "pillarTrigger" or "whau", this undoes the move.
  t->SetPosition(origin);
  t->SetEulerAngles(rotate);
}

}  // namespace vireon
