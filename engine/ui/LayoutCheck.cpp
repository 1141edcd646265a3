#include "engine/ui/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace eng {
namespace {

using Rect = glm::vec4;  // x, y top left, w, h

std::optional<Rect> Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool Inside(const Rect& inner, const Rect& outer, float tol) {
  return inner.x >= outer.x - tol && inner.y >= outer.y - tol &&
         inner.x + inner.z <= outer.x + outer.z + tol &&
         inner.y + inner.w <= outer.y + outer.w + tol;
}

struct Backing {
  Rect rect;
  const GameObject* go;
};

struct State {
  float alpha = 1.0f;
  std::optional<Rect> clip;
  std::vector<Backing> backings;  // the visible images above, nearest last
};

struct Control {
  GameObject* go;
  Rect rect;
};

class Checker {
 public:
  Checker(World& world, const LayoutCheckOptions& o, Rect box) : world_(world), o_(o), box_(box) {}

  void Walk(GameObject& go, State st) {
    if (!go.activeInHierarchy() || (o_.skip && o_.skip(go))) return;
    order_[&go] = int(order_.size());  // drawing order
    RectTransform* rt = go.GetComponent<RectTransform>();
    if (!rt) {
      for (Transform* c : go.transform().children()) Walk(c->gameObject(), st);
      return;
    }
    if (auto* g = go.GetComponent<CanvasGroup>()) st.alpha *= g->alpha;
    const Rect rect = UiSystem::ScreenRect(*rt);
    const float ppu = std::abs(go.transform().lossyScale().y);
    Visit(go, rect, ppu, st);
    if (rt->parts().mask) {
      // A scrolling view inside a card ends where the card does.
      if (const Backing* card = CardFor(rect, st))
        if (!Inside(rect, card->rect, o_.tolerance))
          Add("outside-card", go, rect, LayoutCheck::PathOf(*card->go));
      st.clip = st.clip ? Intersect(*st.clip, rect).value_or(Rect(0)) : rect;
    }
    if (auto* img = go.GetComponent<Image>(); img && Visible(*img, st))
      st.backings.push_back({rect, &go});
    for (Transform* c : go.transform().children()) Walk(c->gameObject(), st);
  }

  void CheckControls() {
    const float boxArea = box_.z * box_.w;
    std::vector<Control> reachable;
    for (const Control& c : controls_) {
      // Backdrop taps and pagers span the screen; everything lies over them.
      if (c.rect.z * c.rect.w >= 0.6f * boxArea) continue;
      if (LayoutCheck::Reachable(world_, *c.go, c.rect)) reachable.push_back(c);
    }
    for (size_t i = 0; i < reachable.size(); ++i)
      for (size_t j = i + 1; j < reachable.size(); ++j) {
        const Control& a = reachable[i];
        const Control& b = reachable[j];
        if (a.go->transform().IsChildOf(&b.go->transform()) ||
            b.go->transform().IsChildOf(&a.go->transform()))
          continue;
        auto both = Intersect(a.rect, b.rect);
        if (both && both->z > o_.tolerance && both->w > o_.tolerance)
          Add("overlap", *a.go, a.rect, LayoutCheck::PathOf(*b.go));
      }
    // A label running under a control it does not belong to (its own, or one it lies on as
    // its caption, a sibling inside it). Labels something covers are unseen.
    for (const Control& t : texts_) {
      if (Covered(t)) continue;
      const Transform* parent = t.go->transform().parent();
      for (const Control& c : reachable) {
        if (t.go->transform().IsChildOf(&c.go->transform()) ||
            (parent && c.go->transform().IsChildOf(parent) && Inside(t.rect, c.rect, o_.tolerance)))
          continue;
        auto both = Intersect(t.rect, c.rect);
        if (both && both->z > o_.tolerance && both->w > o_.tolerance)
          Add("overlap", *t.go, t.rect, LayoutCheck::PathOf(*c.go));
      }
    }
  }

  std::vector<LayoutProblem> problems;

 private:
  /// The card under something of `rect`'s size: the nearest visible image above that is at
  /// least as large (a button's label below it has no card but the panel's).
  const Backing* CardFor(const Rect& rect, const State& st) const {
    const float boxArea = box_.z * box_.w;
    for (auto it = st.backings.rbegin(); it != st.backings.rend(); ++it) {
      if (it->rect.z * it->rect.w >= 0.6f * boxArea) return nullptr;  // a backdrop, not a card
      if (it->rect.z + o_.tolerance >= rect.z && it->rect.w + o_.tolerance >= rect.w) return &*it;
    }
    return nullptr;
  }

  /// A panel drawn after the label lies over it: a screen-wide graphic that takes taps.
  bool Covered(const Control& t) const {
    const auto self = order_.find(t.go);
    if (self == order_.end()) return false;
    for (const auto& [order, rect] : blockers_)
      if (order > self->second && Inside(t.rect, rect, o_.tolerance)) return true;
    return false;
  }

  bool Visible(const Graphic& g, const State& st) const {
    return g.isActiveAndEnabled() && g.color.a * g.tint.a * st.alpha > 0.02f;
  }

  void Add(const char* kind, const GameObject& go, const Rect& r, std::string other = {}) {
    problems.push_back({kind, LayoutCheck::PathOf(go), std::move(other), r});
  }

  void Visit(GameObject& go, const Rect& rect, float ppu, const State& st) {
    // What shows of the rectangle: a mask above cuts it.
    std::optional<Rect> shown = st.clip ? Intersect(*st.clip, rect) : std::optional<Rect>(rect);
    auto* img = go.GetComponent<Image>();
    auto* text = go.GetComponent<Text>();
    if (img && img->isActiveAndEnabled() && img->raycastTarget &&
        rect.z * rect.w >= 0.6f * box_.z * box_.w)
      blockers_.emplace_back(order_[&go], rect);
    const bool drawn =
        (img && Visible(*img, st)) || (text && Visible(*text, st) && !text->text.empty());
    if (drawn && shown && !Inside(*shown, box_, o_.tolerance)) Add("offscreen", go, rect);
    if (text && Visible(*text, st) && !text->text.empty() && ppu > 0) {
      const Text::Fitting& f = text->FitTo(glm::vec2(rect.z, rect.w) / ppu);
      if (f.shortened) Add("clipped", go, rect);
      // Where the glyphs land, by the alignment, as Text::Draw places them.
      const glm::vec2 size = f.size * ppu;
      const int col = text->alignment % 3, row = text->alignment / 3;
      Rect glyphs{0, 0, size.x, size.y};
      glyphs.x = col == 0   ? rect.x
                 : col == 1 ? rect.x + (rect.z - size.x) * 0.5f
                            : rect.x + rect.z - size.x;
      glyphs.y = row == 0   ? rect.y
                 : row == 1 ? rect.y + (rect.w - size.y) * 0.5f
                            : rect.y + rect.w - size.y;
      // The line height holds space above and below the letters: only the middle must fit.
      const float slack = size.y * 0.12f;
      Rect core{glyphs.x, glyphs.y + slack, glyphs.z, std::max(0.0f, glyphs.w - 2 * slack)};
      // What a mask above cuts away is not seen.
      std::optional<Rect> seen = st.clip ? Intersect(*st.clip, core) : std::optional<Rect>(core);
      if (seen) {
        if (const Backing* card = CardFor(rect, st);
            card && !Inside(*seen, card->rect, o_.tolerance))
          Add("outside-card", go, *seen, LayoutCheck::PathOf(*card->go));
        if (!Inside(*seen, box_, o_.tolerance) && Inside(rect, box_, o_.tolerance))
          Add("offscreen", go, *seen);
        texts_.push_back({&go, *seen});
      }
    }
    if (auto* b = go.GetComponent<Button>();
        b && b->isActiveAndEnabled() && b->IsInteractable() && st.alpha > 0.02f && shown) {
      controls_.push_back({&go, *shown});
      // A control drawn on a card stays on it.
      if (const Backing* card = drawn ? CardFor(rect, st) : nullptr;
          card && !Inside(*shown, card->rect, o_.tolerance))
        Add("outside-card", go, *shown, LayoutCheck::PathOf(*card->go));
    }
  }

  World& world_;
  const LayoutCheckOptions& o_;
  Rect box_;
  std::vector<Control> controls_;
  std::vector<Control> texts_;  // where each text's letters are seen
  std::map<const GameObject*, int> order_;
  std::vector<std::pair<int, Rect>> blockers_;  // screen-wide graphics taking taps, by order
};

}  // namespace

bool LayoutCheck::Reachable(World& world, GameObject& go, const glm::vec4& rect) {
  UiSystem* ui = UiSystem::Current();
  if (!ui) return false;
  for (glm::vec2 f : {glm::vec2(0.5f), glm::vec2(0.2f), glm::vec2(0.8f), glm::vec2(0.2f, 0.8f),
                      glm::vec2(0.8f, 0.2f)}) {
    const glm::vec2 p(rect.x + rect.z * f.x, rect.y + rect.w * f.y);
    GameObject* hit = ui->Raycast(world, p);
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
      if (&t->gameObject() == &go) return true;
      if (t->gameObject().GetComponent<Button>()) break;  // another control takes it
    }
  }
  return false;
}

std::string LayoutCheck::PathOf(const GameObject& go) {
  std::string path = go.name();
  for (const Transform* t = go.transform().parent(); t; t = t->parent())
    path.insert(0, t->gameObject().name() + "/");
  return path;
}

std::vector<LayoutProblem> LayoutCheck::Check(World& world, GameObject& root,
                                              const LayoutCheckOptions& options) {
  Canvas* canvas = nullptr;
  for (Transform* t = &root.transform(); t && !canvas; t = t->parent())
    canvas = t->gameObject().GetComponent<Canvas>();
  const glm::vec2 screen = UiSystem::ScreenSize();
  const Rect box = canvas ? canvas->ScreenBox() : Rect(0, 0, screen.x, screen.y);
  Checker checker(world, options, box);
  checker.Walk(root, State{});
  checker.CheckControls();
  return std::move(checker.problems);
}

}  // namespace eng
