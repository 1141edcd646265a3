#include "game/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace vireon {
namespace {

glm::vec4 RectOf(eng::GameObject& go) {
  auto* rt = go.GetComponent<eng::RectTransform>();
  return rt ? eng::UiSystem::ScreenRect(*rt) : glm::vec4(0);
}

glm::vec2 Centre(eng::GameObject& go) {
  const glm::vec4 r = RectOf(go);
  return {r.x + r.z * 0.5f, r.y + r.w * 0.5f};
}

void Collect(eng::GameObject& go, std::vector<eng::GameObject*>& out) {
  if (!go.activeInHierarchy()) return;
  if (auto* b = go.GetComponent<eng::Button>(); b && b->isActiveAndEnabled() && b->IsInteractable())
    out.push_back(&go);
  for (eng::Transform* c : go.transform().children()) Collect(c->gameObject(), out);
}

bool FullScreen(eng::GameObject& go) {
  const glm::vec4 r = RectOf(go);
  const glm::vec2 s = eng::UiSystem::ScreenSize();
  return r.z * r.w >= 0.45f * s.x * s.y;
}

// The main action of the panels, by control name, best first: the tap that starts the run, the
// way back into a run, claiming, accepting, starting.
constexpr const char* kMainActions[] = {
    "HandNode", "ResumeBtn", "btn",     "loadBtn",   "HeartBtn", "WatchBtn", "RestartBtn",
    "NextBtn",  "RetryBtn",  "HomeBtn", "AcceptBtn", "ClaimBtn", "claimBtn", "spinBtn",
    "GemBtn",   "btnOk",     "okBtn",   "ImportBtn", "CloseBtn", "closeBtn"};

// The bar of counters stays over every panel; the first focus belongs to the panel under it.
bool OnTheBar(eng::GameObject& go) {
  for (eng::Transform* t = &go.transform(); t; t = t->parent())
    if (t->gameObject().name() == "UserDataPanel") return true;
  return false;
}

}  // namespace

std::vector<eng::GameObject*> FocusNavigator::Controls(eng::World& world) const {
  std::vector<eng::GameObject*> all, out;
  for (eng::Canvas* c : eng::Canvas::Live())
    if (c->fitInside && &c->world() == &world && c->isActiveAndEnabled())
      Collect(*c->gameObject(), all);
  for (eng::GameObject* go : all)
    if (eng::LayoutCheck::Reachable(world, *go, RectOf(*go))) out.push_back(go);
  // Reading order: top to bottom, then left to right.
  std::stable_sort(out.begin(), out.end(), [](eng::GameObject* a, eng::GameObject* b) {
    const glm::vec2 ca = Centre(*a), cb = Centre(*b);
    return std::abs(ca.y - cb.y) > 8 ? ca.y < cb.y : ca.x < cb.x;
  });
  return out;
}

eng::GameObject* FocusNavigator::MainAction(const std::vector<eng::GameObject*>& all) {
  std::vector<eng::GameObject*> controls;
  for (eng::GameObject* go : all)
    if (!OnTheBar(*go)) controls.push_back(go);
  if (controls.empty()) return all.empty() ? nullptr : all.front();
  for (const char* name : kMainActions)
    for (eng::GameObject* go : controls)
      if (go->name() == name) return go;
  eng::GameObject* best = nullptr;
  float area = -1;
  for (eng::GameObject* go : controls) {
    const glm::vec4 r = RectOf(*go);
    if (!FullScreen(*go) && r.z * r.w > area) {
      area = r.z * r.w;
      best = go;
    }
  }
  return best ? best : (controls.empty() ? nullptr : controls.front());
}

eng::GameObject* FocusNavigator::Neighbour(eng::GameObject* from, glm::vec2 dir,
                                           const std::vector<eng::GameObject*>& controls) {
  if (!from) return nullptr;
  const glm::vec2 c = Centre(*from);
  const glm::vec4 a = RectOf(*from);
  const bool vertical = dir.x == 0;
  eng::GameObject* best = nullptr;
  float bestScore = 1e30f;
  for (eng::GameObject* go : controls) {
    if (go == from || FullScreen(*go)) continue;
    const glm::vec2 d = Centre(*go) - c;
    const float along = glm::dot(d, dir);
    if (along <= 4) continue;
    // A control whose span overlaps this one's sideways lies straight ahead: a small button
    // in a corner reaches the wide row under it.
    const glm::vec4 b = RectOf(*go);
    const float a0 = vertical ? a.x : a.y, a1 = a0 + (vertical ? a.z : a.w);
    const float b0 = vertical ? b.x : b.y, b1 = b0 + (vertical ? b.z : b.w);
    const float gap = std::max(0.0f, std::max(a0, b0) - std::min(a1, b1));
    // Overlapping spans count their sideways offset only as a tie-break, so a wide row under
    // a small tab is reached before a far control that happens to sit right below the tab.
    const float across = std::abs(d.x * dir.y - d.y * dir.x) * (gap > 0 ? 1.0f : 0.25f);
    // Straight ahead beats a nearer control far to the side; outside the cone only when
    // nothing lies inside it (a 35 degree cone, or spans that overlap).
    const bool outside = gap > 0 && across > along * 0.7f;
    const float score = along + across * 2.5f + (outside ? 1e6f : 0.0f);
    if (score < bestScore) {
      bestScore = score;
      best = go;
    }
  }
  return best;
}

bool FocusNavigator::Usable(eng::GameObject* go) const {
  if (!go || !go->activeInHierarchy()) return false;
  auto* b = go->GetComponent<eng::Button>();
  return b && b->isActiveAndEnabled() && b->IsInteractable();
}

void FocusNavigator::Refocus(eng::World& world) {
  focused_ = MainAction(Controls(world));
  autoFocus_ = true;
  tree_ = eng::GameObject::treeVersion();
  sinceRefocus_ = 0;
}

bool FocusNavigator::ringShown() const {
  eng::GameObject* ring = ring_.get();
  return ring && ring->activeSelf();
}

void FocusNavigator::Update(eng::World& world, const eng::Input& in) {
  using K = eng::Key;
  if (in.pointerDown()) keyMode_ = false;
  if (blocked_ && blocked_()) {
    PlaceRing(false);
    return;
  }
  const bool press = in.keyDown(K::Enter) || in.keyDown(K::Space);
  glm::vec2 dir(0);
  if (in.keyDown(K::Up)) dir = {0, -1};
  if (in.keyDown(K::Down)) dir = {0, 1};
  if (in.keyDown(K::Left)) dir = {-1, 0};
  if (in.keyDown(K::Right)) dir = {1, 0};
  const bool moved = dir != glm::vec2(0);
  // After the pointer, the first key starts from the front panel's main action.
  const bool fresh = (press || moved) && !keyMode_;
  if (press || moved || in.keyDown(K::Escape)) keyMode_ = true;
  if (fresh) focused_ = nullptr;

  // A focus that went away (its panel closed, a box covering it) starts over on the front
  // panel's main action.
  if (focused_.get() &&
      (!Usable(focused_.get()) ||
       ((press || moved || keyMode_) &&
        !eng::LayoutCheck::Reachable(world, *focused_.get(), RectOf(*focused_.get())))))
    focused_ = nullptr;
  // A focus the game chose follows the panels as they open (and finish opening); one the
  // player moved stays where they put it.
  ++sinceRefocus_;
  const bool settled = sinceRefocus_ > 20 && tree_ == eng::GameObject::treeVersion();
  const bool lost = !focused_.get() && (press || moved || keyMode_);
  const bool following = autoFocus_ && keyMode_ && !settled &&
                         (tree_ != eng::GameObject::treeVersion() || sinceRefocus_ % 10 == 0);
  if (lost || following) Refocus(world);

  if (moved && focused_.get() && !fresh) {
    if (eng::GameObject* next = Neighbour(focused_.get(), dir, Controls(world))) {
      focused_ = next;
      autoFocus_ = false;
    }
  } else if (press && focused_.get()) {
    std::string error;
    eng::GameObject* target = focused_.get();
    if (eng::UiSystem* ui = eng::UiSystem::Current()) ui->Click(*target, error);
  }
  PlaceRing(keyMode_ && focused_.get() && Usable(focused_.get()));
}

void FocusNavigator::PlaceRing(bool show) {
  eng::World* world = eng::World::Current();
  if (!ring_.get() && show && world) {
    eng::GameObject* ring = world->CreateObject("FocusRing");
    world->DontDestroyOnLoad(ring);
    auto* canvas = ring->AddComponent<eng::Canvas>();
    canvas->sortingOrder = 980;  // over the panels, under an ad on screen
    ring->AddComponent<eng::RectTransform>();
    edges_.clear();
    for (int i = 0; i < 4; ++i) {
      eng::GameObject* edge = world->CreateObject("edge", &ring->transform());
      auto* rt = edge->AddComponent<eng::RectTransform>();
      rt->SetAnchorMin({0, 0});
      rt->SetAnchorMax({0, 0});
      rt->SetPivot({0, 0});
      auto* img = edge->AddComponent<eng::Image>();
      img->raycastTarget = false;
      img->color = {1.0f, 0.86f, 0.25f, 1.0f};
      edges_.emplace_back(img);
    }
    ring_ = ring;
  }
  eng::GameObject* ring = ring_.get();
  if (!ring) return;
  if (ring->activeSelf() != show) ring->SetActive(show);
  if (!show) return;
  const glm::vec2 screen = eng::UiSystem::ScreenSize();
  ring->GetComponent<eng::Canvas>()->referenceResolution = screen;  // one unit, one pixel
  const glm::vec4 r = RectOf(*focused_.get());
  const float gap = 4, w = 5;
  // Bottom-left origin, as the canvas lays out.
  const float x0 = r.x - gap - w, x1 = r.x + r.z + gap;
  const float y0 = screen.y - (r.y + r.w) - gap - w, y1 = screen.y - r.y + gap;
  const glm::vec4 bars[4] = {{x0, y0, x1 - x0 + w, w},
                             {x0, y1, x1 - x0 + w, w},
                             {x0, y0, w, y1 - y0 + w},
                             {x1, y0, w, y1 - y0 + w}};
  pulse_ += eng::Time::unscaledDeltaTime;
  const float alpha = 0.75f + 0.25f * std::sin(pulse_ * 6.0f);
  for (size_t i = 0; i < edges_.size() && i < 4; ++i)
    if (eng::Image* img = edges_[i].get()) {
      auto* rt = img->GetComponent<eng::RectTransform>();
      rt->SetAnchoredPosition({bars[i].x, bars[i].y});
      rt->SetSizeDelta({bars[i].z, bars[i].w});
      img->color.a = alpha;
    }
}

}  // namespace vireon
