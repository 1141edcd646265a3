#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace eng {

void RectTransform::Fields(FieldList& f) {
  if (synced_) anchoredPosition_ = glm::vec2(transform()->localPosition()) - AnchorReference();
  f("anchorMin", anchorMin_)("anchorMax", anchorMax_)("pivot", pivot_);
  f("anchoredPosition", anchoredPosition_)("sizeDelta", sizeDelta_);
}

void RectTransform::SetAnchorMin(glm::vec2 a) {
  const glm::vec2 p = anchoredPosition();
  anchorMin_ = a;
  SetAnchoredPosition(p);
}

void RectTransform::SetAnchorMax(glm::vec2 a) {
  const glm::vec2 p = anchoredPosition();
  anchorMax_ = a;
  SetAnchoredPosition(p);
}

void RectTransform::SetSize(glm::vec2 size) {
  const UiRect parent = ParentRect();
  sizeDelta_ = size - (anchorMax_ - anchorMin_) * glm::vec2(parent.z, parent.w);
}

UiRect RectTransform::ParentRect() const {
  Transform* parent = transform()->parent();
  if (!parent) {
    if (auto* canvas = gameObject()->GetComponent<Canvas>()) {
      const glm::vec2 s = canvas->size();
      return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
    }
    return {0, 0, 0, 0};
  }
  if (auto* rt = parent->gameObject().GetComponent<RectTransform>()) return rt->rect();
  return {0, 0, 0, 0};
}

glm::vec2 RectTransform::AnchorReference() const {
  const UiRect p = ParentRect();
  const glm::vec2 lo = glm::vec2(p.x, p.y) + anchorMin_ * glm::vec2(p.z, p.w);
  const glm::vec2 hi = glm::vec2(p.x, p.y) + anchorMax_ * glm::vec2(p.z, p.w);
  return lo + (hi - lo) * pivot_;
}

void RectTransform::Sync() {
  // A canvas places itself; its rectangle is the screen's.
  if (gameObject()->GetComponent<Canvas>()) return;
  const glm::vec2 ref = AnchorReference();
  glm::vec3 lp = transform()->localPosition();
  if (!synced_) {
    synced_ = true;
    lp.x = ref.x + anchoredPosition_.x;
    lp.y = ref.y + anchoredPosition_.y;
    transform()->SetLocalPosition(lp);
  } else if (ref != lastReference_) {
    lp.x += ref.x - lastReference_.x;
    lp.y += ref.y - lastReference_.y;
    transform()->SetLocalPosition(lp);
  }
  lastReference_ = ref;
}

glm::vec2 RectTransform::anchoredPosition() {
  Sync();
  return glm::vec2(transform()->localPosition()) - lastReference_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 p) {
  Sync();
  const glm::vec2 ref = AnchorReference();
  lastReference_ = ref;
  glm::vec3 lp = transform()->localPosition();
  lp.x = ref.x + p.x;
  lp.y = ref.y + p.y;
  transform()->SetLocalPosition(lp);
}

UiRect RectTransform::rect() {
  if (auto* canvas = gameObject()->GetComponent<Canvas>()) {
    const glm::vec2 s = canvas->size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  }
  const UiRect p = ParentRect();
  const glm::vec2 size = (anchorMax_ - anchorMin_) * glm::vec2(p.z, p.w) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

}  // namespace eng
