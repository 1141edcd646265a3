/*
 * Builds tweens that drive a Transform's position, scale or rotation through getter and setter
 * closures handed to a TweenManager. Each shortcut that makes a tween picks an accessor pair,
 * directly or through the Value, LocalAxis and Euler helpers, and passes the new handle through
 * Bind, which adds the target key and the liveness check. The closures capture a weak Handle by
 * value and look the transform up on each call, because they run after the shortcut has returned.
 * DOKill later finds the tweens by the same key.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/core/Transform.h"
#include "engine/tween/detail/TweenCore.h"

namespace eng {
namespace {

// Target key and liveness for a tween of `t`. The weak handle, not the pointer, decides
// whether the tween may still touch the transform.
Tween Bind(Tween tween, Transform& t) {
  // The manager returns an empty handle when it refuses a tween, for example a path without
  // points. Such a handle passes through unchanged.
  if (auto core = tween.core()) {
    // The address is the key DOKill searches by. A later SetTarget on the handle replaces it, and
    // DOKill then no longer finds the tween, while the alive check below still follows the
    // transform.
    core->target = &t;
    Handle<Transform> h(&t);
    core->alive = [h] { return h.get() != nullptr; };
  }
  return tween;
}

// Getter and setter over a member pair of Transform, both inert once it is gone.
template <class T, class Get, class Set>
Tween Value(TweenManager& m, Transform& t, Get get, Set set, T end, float seconds) {
  Handle<Transform> h(&t);
  // Naming the std::function types outright ties the call to the To overload for T.
  return Bind(m.To(std::function<T()>([h, get]() -> T {
                     if (Transform* p = h.get()) return (p->*get)();
                     return T{};
                   }),
                   std::function<void(T)>([h, set](T v) {
                     if (Transform* p = h.get()) (p->*set)(v);
                   }),
                   end, seconds),
              t);
}

// Tweens one component by reading the whole vector at each step, replacing that component and
// writing the vector back. With a position of (1, 2, 3), axis 1 and v = 5, it writes (1, 5, 3), so
// tweens on the other axes keep their progress. axis must be 0, 1 or 2.
Tween LocalAxis(TweenManager& m, Transform& t, int axis, float end, float seconds) {
  Handle<Transform> h(&t);
  return Bind(m.To(std::function<float()>([h, axis] {
                     Transform* p = h.get();
                     return p ? p->localPosition()[axis] : 0.0f;
                   }),
                   std::function<void(float)>([h, axis](float v) {
                     if (Transform* p = h.get()) {
                       glm::vec3 lp = p->localPosition();
                       lp[axis] = v;
                       p->SetLocalPosition(lp);
                     }
                   }),
                   end, seconds),
              t);
}

// One captured flag steers both closures, since the angles must be read and written in the same
// space. Mixing the two would make a transform with a rotated parent start from the wrong angles.
Tween Euler(TweenManager& m, Transform& t, bool local, glm::vec3 end, float seconds,
            RotateMode mode) {
  Handle<Transform> h(&t);
  return Bind(m.ToEuler(
                  [h, local] {
                    Transform* p = h.get();
                    if (!p) return glm::vec3(0.0f);
                    return local ? p->localEulerAngles() : p->eulerAngles();
                  },
                  [h, local](glm::vec3 v) {
                    Transform* p = h.get();
                    if (!p) return;
                    if (local) {
                      p->SetLocalEulerAngles(v);
                    } else {
                      p->SetEulerAngles(v);
                    }
                  },
                  end, seconds, mode),
              t);
}

}  // namespace

Tween DOMove(Transform& t, glm::vec3 end, float seconds, TweenManager& m) {
  return Value<glm::vec3>(m, t, &Transform::position, &Transform::SetPosition, end, seconds);
}

Tween DOLocalMove(Transform& t, glm::vec3 end, float seconds, TweenManager& m) {
  return Value<glm::vec3>(m, t, &Transform::localPosition, &Transform::SetLocalPosition, end,
                          seconds);
}

Tween DOLocalMoveX(Transform& t, float end, float seconds, TweenManager& m) {
  return LocalAxis(m, t, 0, end, seconds);
}
Tween DOLocalMoveY(Transform& t, float end, float seconds, TweenManager& m) {
  return LocalAxis(m, t, 1, end, seconds);
}
Tween DOLocalMoveZ(Transform& t, float end, float seconds, TweenManager& m) {
  return LocalAxis(m, t, 2, end, seconds);
}

Tween DOScale(Transform& t, glm::vec3 end, float seconds, TweenManager& m) {
  return Value<glm::vec3>(m, t, &Transform::localScale, &Transform::SetLocalScale, end, seconds);
}

// Spreads the factor over the three axes, so 2 becomes (2, 2, 2), and leaves the rest to the
// vector overload.
Tween DOScale(Transform& t, float end, float seconds, TweenManager& m) {
  return DOScale(t, glm::vec3(end), seconds, m);
}

Tween DORotate(Transform& t, glm::vec3 endDegrees, float seconds, RotateMode mode,
               TweenManager& m) {
  return Euler(m, t, false, endDegrees, seconds, mode);
}

Tween DOLocalRotate(Transform& t, glm::vec3 endDegrees, float seconds, RotateMode mode,
                    TweenManager& m) {
  return Euler(m, t, true, endDegrees, seconds, mode);
}

// Tweens the quaternion itself instead of angles, so extra full turns cannot be asked for here;
// DORotate with FastBeyond360 covers those.
Tween DORotateQuaternion(Transform& t, glm::quat end, float seconds, TweenManager& m) {
  return Value<glm::quat>(m, t, &Transform::rotation, &Transform::SetRotation, end, seconds);
}

Tween DOPath(Transform& t, std::vector<glm::vec3> points, float seconds, PathOptions options,
             bool local, TweenManager& m) {
  Handle<Transform> h(&t);
  // Fills in a default orient callback only when look-ahead is on and the caller gave none; a
  // caller's own callback is kept. This has to happen before options is moved into ToPath below.
  if (options.lookAhead >= 0.0f && !options.orient) {
    options.orient = [h, local](glm::quat q) {
      Transform* p = h.get();
      if (!p) return;
      // The rotation is written in the same space as the path's points.
      if (local) {
        p->SetLocalRotation(q);
      } else {
        p->SetRotation(q);
      }
    };
  }
  return Bind(m.ToPath(
                  [h, local] {
                    Transform* p = h.get();
                    if (!p) return glm::vec3(0.0f);
                    return local ? p->localPosition() : p->position();
                  },
                  [h, local](glm::vec3 v) {
                    Transform* p = h.get();
                    if (!p) return;
                    if (local) {
                      p->SetLocalPosition(v);
                    } else {
                      p->SetPosition(v);
                    }
                  },
                  std::move(points), seconds, std::move(options)),
              t);
}

// Reads and writes the world position; the hop count and height go to the manager as given.
Tween DOJump(Transform& t, glm::vec3 end, float power, int numJumps, float seconds,
             TweenManager& m) {
  Handle<Transform> h(&t);
  return Bind(m.ToJump(
                  [h] {
                    Transform* p = h.get();
                    return p ? p->position() : glm::vec3(0.0f);
                  },
                  [h](glm::vec3 v) {
                    if (Transform* p = h.get()) p->SetPosition(v);
                  },
                  end, power, numJumps, seconds),
              t);
}

// Matches on the address alone, so it also reaches tweens made elsewhere whose target was set to
// this transform.
int DOKill(Transform& t, bool complete, TweenManager& m) {
  return m.Kill(&t, complete);
}

}  // namespace eng
