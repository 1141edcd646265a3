/*
 * Starts an endless jump tween on randomly drawn children, each with its own period drawn from 0.5
 * to 1 second. Awake starts the loops and keeps them in hops_, while tween holds just the last
 * one, so the two teardown methods stop different sets.
 */
#include "game/level/track/Bounce.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "game/level/track/TrackRandom.h"

namespace vireon {

void Bounce::Awake() {
  eng::Transform* t = transform();
  std::vector<int> pool;
  pool.reserve(static_cast<size_t>(std::max(0, t->childCount())));
  for (int i = 0; i < t->childCount(); ++i) pool.push_back(i);
  for (int n = 0; n < kMaxHopping && !pool.empty(); ++n) {
    // Every position but the last, unless it is the only one left.
    const int size = static_cast<int>(pool.size());
    const int at = size == 1 ? 0 : TrackRandom::Range(0, size - 1);
    const int index = pool[at];
    // Drawing without replacement keeps two loops from fighting over one child: from the pool 0,
    // 1, 2 a draw of 1 makes child 1 hop and leaves 0, 2.
    pool.erase(pool.begin() + at);

    eng::Transform* child = t->GetChild(index);
    const eng::Handle<eng::Transform> h(child);
    const glm::vec3 home = child->localPosition();
    const float seconds = TrackRandom::Range(0.5f, 1.0f);
    tween = eng::TweenManager::Default()
                .ToJump([h] { return h ? h->localPosition() : glm::vec3(0); },
                        [h](glm::vec3 p) {
                          if (h) h->SetLocalPosition(p);
                        },
                        home, jumpPower, 1, seconds)
                .SetLoops(-1)
                .SetTarget(child);
    hops_.push_back(tween);
  }
}

void Bounce::OnDisable() {
  tween.Kill(false);
}

void Bounce::OnDestroy() {
  for (auto& hop : hops_) hop.Kill(false);
  hops_.clear();
}

}  // namespace vireon
