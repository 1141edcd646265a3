/*
 * Spawns short-lived copies of an object under a parent and gives each its own tween sequence,
 * delayed a little more for each later copy. Both launch functions return as soon as the sequences
 * are set up, so what happens on landing runs later from callbacks. Those hold handles, not
 * pointers, and look the object up again because it may be gone by then. The scatter comes from
 * one shared generator, which Seed resets to make a run repeatable.
 */
#include "game/ui/CollectCoinsEff.h"

#include <random>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"

namespace vireon {
namespace {

std::mt19937& Rng() {
  static std::mt19937 rng{std::random_device{}()};
  return rng;
}
/// A whole number in [lo, hi).
int Range(int lo, int hi) {
  // The distribution includes both of its ends, so hi - 1 keeps hi out: Range(0, 2) gives 0 or 1.
  // lo must be less than hi.
  return std::uniform_int_distribution<int>(lo, hi - 1)(Rng());
}

void SetChildActive(eng::GameObject& go, const char* name, bool on) {
  if (eng::Transform* t = go.transform().Find(name)) t->gameObject().SetActive(on);
}

}  // namespace

void CollectCoinsEff::Seed(uint32_t seed) {
  Rng().seed(seed);
}

// Coincident points return early because the division by their distance would yield NaN. progress
// is not clamped, so values outside 0 to 1 land beyond the two points.
glm::vec3 CollectCoinsEff::BetweenPoint(glm::vec3 start, glm::vec3 end, float progress) {
  const float distance = glm::length(end - start);
  if (distance <= 0.0f) return start;
  const glm::vec3 direction = (end - start) / distance;
  return start + direction * (distance * progress);
}

void CollectCoinsEff::CollectCoin(eng::GameObject& parent, glm::vec3 starPos, glm::vec3 endPos,
                                  const eng::GameObject& InstanObj, eng::GameObject* scaleObj) {
  auto& tweens = eng::TweenManager::Default();
  eng::Handle<eng::GameObject> pulse(scaleObj);
  for (int i = 0; i < 10; ++i) {
    const int b = Range(-100, 100);
    const int c = Range(-40, 40);
    eng::GameObject* copy = parent.world().Instantiate(InstanObj, &parent.transform());
    copy->SetActive(true);
    eng::Transform& t = copy->transform();
    const float y0 = starPos.y + c;
    t.SetLocalPosition({starPos.x + b, y0, starPos.z});
    t.SetLocalScale(glm::vec3(0.0f));
    // Fractions of the climb, not offsets from the start (with a start at 0 they coincide).
    const eng::Transform& pt = parent.transform();
    // Waypoints are worked out in the parent's space, then converted by TransformPoint. With y0 =
    // 0 and endPos.y = 500 the climb passes 300 and 450 before ending at 500.
    std::vector<glm::vec3> path{
        pt.TransformPoint({endPos.x - 10, (endPos.y - y0) * 0.6f, endPos.z}),
        pt.TransformPoint({endPos.x - 10, (endPos.y - y0) * 0.9f, endPos.z}),
        pt.TransformPoint(endPos)};
    eng::PathOptions options;
    options.type = eng::PathType::CatmullRom;
    options.resolution = 10;
    eng::Handle<eng::GameObject> self(copy);
    eng::Sequence seq = tweens.NewSequence();
    // The stagger is applied twice, here and before the flight, so copy i lands at 0.8 + 0.04 * i
    // seconds: 0.8 for the first, 1.16 for the last.
    seq.AppendInterval(i * 0.02f);
    seq.Append(eng::DOScale(t, 1.0f, 0.2f).SetEase(eng::Ease::OutBack));
    seq.Append(
        eng::DOLocalMove(t, {starPos.x + b, y0 + 10, starPos.z}, 0.2f).SetEase(eng::Ease::OutBack));
    seq.AppendInterval(i * 0.02f);
    seq.Append(eng::DOPath(t, path, 0.4f, options).SetEase(eng::Ease::InSine));
    seq.AppendCallback([self, pulse] {
      if (eng::GameObject* g = self.get()) eng::Destroy(g);
      if (eng::GameObject* s = pulse.get()) {
        // Landings come 0.04 s apart but a pulse takes 0.2 s, so the running one is killed and the
        // scale restarts from 0.8; only the last pulse plays through to 1.
        eng::DOKill(s->transform());
        s->transform().SetLocalScale(glm::vec3(0.8f));
        eng::DOScale(s->transform(), 1.0f, 0.2f).SetEase(eng::Ease::OutBack);
      }
    });
  }
}

void CollectCoinsEff::CollectCoin3D(eng::GameObject& parent, glm::vec3 starPos, glm::vec3 endPos,
                                    const eng::GameObject& InstanObj) {
  auto& tweens = eng::TweenManager::Default();
  for (int i = 0; i < 5; ++i) {
    const int s = Range(35, 45);
    const int a = Range(-100, 100);
    const int b = Range(-40, 40);
    eng::GameObject* copy = parent.world().Instantiate(InstanObj, &parent.transform());
    copy->SetActive(true);
    eng::Transform& t = copy->transform();
    eng::DOScale(t, float(s), 0.0f);  // lands on the next tween update
    t.SetLocalPosition(starPos);
    t.SetLocalScale(glm::vec3(0.0f));
    // Sideways bend of the long leg: about half the copies get 0 to 249, the others 0 to -49.
    int c = Range(0, 250);
    if (Range(0, 2) == 1) c = -Range(0, 50);
    const glm::vec3 P(starPos.x + a, starPos.y + b, -100.0f);
    glm::vec3 mid1 = BetweenPoint(starPos, P, 0.5f);
    mid1.y -= 25;
    const glm::vec3 end(endPos.x, endPos.y, -100.0f);
    // The bend is measured from endPos.x, while y is halfway between P and the end: heights 0 and
    // 400 give 200.
    const glm::vec3 mid2(endPos.x + c, BetweenPoint(P, end, 0.5f).y, -100.0f);
    eng::PathOptions options;
    options.type = eng::PathType::CatmullRom;
    options.resolution = 10;
    options.includeStart = false;
    eng::Handle<eng::GameObject> self(copy);
    eng::Sequence seq = tweens.NewSequence();
    // Copy i arrives at 1.15 + 0.05 * i seconds and is destroyed half a second later, so the last
    // one is gone after 1.85 s.
    seq.AppendInterval(i * 0.05f);
    seq.AppendCallback([self] {
      if (eng::GameObject* g = self.get()) SetChildActive(*g, "ef_goldtuowei", true);
    });
    seq.Append(eng::DOPath(t, {starPos, mid1, P}, 0.15f, options, true).SetEase(eng::Ease::Linear));
    seq.Append(eng::DOPath(t, {P, mid2, end}, 1.0f, options, true).SetEase(eng::Ease::Linear));
    seq.AppendCallback([self] {
      eng::GameObject* g = self.get();
      if (!g) return;
      SetChildActive(*g, "ef_goldtuowei", false);
      SetChildActive(*g, "ef_goldtuowei_Hit", true);
      // Only the renderers under "model" are switched off; the copy itself must stay active for
      // its "ef_goldtuowei_Hit" child to show until the destroy.
      if (eng::Transform* m = g->transform().Find("model"))
        for (auto* r : m->gameObject().GetComponentsInChildren<eng::MeshRenderer>(true))
          r->SetEnabled(false);
    });
    seq.AppendInterval(0.5f);
    seq.AppendCallback([self] {
      if (eng::GameObject* g = self.get()) eng::Destroy(g);
    });
  }
}

}  // namespace vireon
