/*
 * Places a rectangle by its anchors and keeps the outcome in the Transform's local position. The
 * size is worked out on demand from the anchors, the size delta and the parent's rectangle,
 * climbing parent by parent up to the canvas. SyncWithin and RectWithin spare a top-down walk that
 * climb by taking the parent's rectangle as an argument. Layout shifts the local position only by
 * the movement of the anchor reference point, so a change made directly to the transform survives
 * it.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace eng {
namespace {
size_t Signature(const GameObject& go) {
  return size_t(go.componentStamp());
}
}  // namespace

void RectTransform::SyncFields() {
  // Before the first sync the transform has not been placed yet, and the loaded value must stand.
  if (synced_) anchoredPosition_ = glm::vec2(transform()->localPosition()) - AnchorReference();
}

void RectTransform::Fields(FieldList& f) {
  f("anchorMin", anchorMin_)("anchorMax", anchorMax_)("pivot", pivot_);
  f("anchoredPosition", anchoredPosition_)("sizeDelta", sizeDelta_);
}

void RectTransform::SetAnchorMin(glm::vec2 a) {
  // Read under the old anchor and written back under the new one, the offset from the anchor is
  // kept; the rectangle itself may move.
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
  // With anchors 0 to 1 in a parent 300 wide, a size of 200 is stored as -100, which RectIn adds
  // back to 300.
  sizeDelta_ = size - (anchorMax_ - anchorMin_) * glm::vec2(parent.z, parent.w);
}

void RectTransform::Resolve() const {
  Transform* parent = transform()->parent();
  const size_t own = Signature(*gameObject());
  const size_t theirs = parent ? Signature(parent->gameObject()) : 0;
  // The cached pointers hold only while the parent and both component stamps are unchanged.
  if (parent == cachedParent_ && own == cachedOwnCount_ && theirs == cachedParentCount_) return;
  cachedParent_ = parent;
  cachedOwnCount_ = own;
  cachedParentCount_ = theirs;
  canvas_ = gameObject()->GetComponent<Canvas>();
  parentRect_ = parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

const RectTransform::Parts& RectTransform::parts() const {
  const auto& list = gameObject()->components();
  const size_t sig = Signature(*gameObject());
  // The raw pointers in parts_ are reused until the stamp changes. With several groups on one
  // object the last one wins.
  if (sig == partsCount_) return parts_;
  partsCount_ = sig;
  parts_ = {};
  for (auto& c : list) {
    if (auto* g = dynamic_cast<Graphic*>(c.get())) parts_.graphics.push_back(g);
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get())) parts_.group = g;
    if (dynamic_cast<RectMask2D*>(c.get())) parts_.mask = true;
  }
  return parts_;
}

UiRect RectTransform::ParentRect() const {
  Resolve();
  return ResolvedParentRect();
}

UiRect RectTransform::ResolvedParentRect() const {
  // An object without a parent has a rectangle to sit in only if it carries a canvas itself: the
  // screen in canvas units, centred on the origin.
  if (!cachedParent_) {
    if (canvas_) {
      const glm::vec2 s = canvas_->size();
      return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
    }
    return {0, 0, 0, 0};
  }
  if (parentRect_) return parentRect_->rect();
  return {0, 0, 0, 0};
}

glm::vec2 RectTransform::AnchorReference() const {
  return ReferenceIn(ParentRect());
}

glm::vec2 RectTransform::ReferenceIn(const UiRect& p) const {
  const glm::vec2 lo = glm::vec2(p.x, p.y) + anchorMin_ * glm::vec2(p.z, p.w);
  const glm::vec2 hi = glm::vec2(p.x, p.y) + anchorMax_ * glm::vec2(p.z, p.w);
  // The pivot picks a point between the two anchors. In a parent from -360 to 360, anchors 0 and 1
  // with pivot 0.5 give 0, while both anchors at 1 give 360.
  return lo + (hi - lo) * pivot_;
}

UiRect RectTransform::RectIn(const UiRect& p) const {
  const glm::vec2 size = (anchorMax_ - anchorMin_) * glm::vec2(p.z, p.w) + sizeDelta_;
  // The pivot lies on the local origin: a width of 100 with pivot 0.5 starts at -50.
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::Sync() {
  // A canvas places itself; its rectangle is the screen's.
  Resolve();
  if (canvas_) return;
  MoveTo(AnchorReference());
}

UiRect RectTransform::SyncWithin(const UiRect& parent) {
  Resolve();
  if (canvas_) {
    const glm::vec2 s = canvas_->size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  }
  MoveTo(ReferenceIn(parent));
  return RectIn(parent);
}

// Only computes; unlike SyncWithin it leaves the transform where it is.
UiRect RectTransform::RectWithin(const UiRect& parent) {
  Resolve();
  if (canvas_) {
    const glm::vec2 s = canvas_->size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  }
  return RectIn(parent);
}

void RectTransform::MoveTo(glm::vec2 ref) {
  glm::vec3 lp = transform()->localPosition();
  // The first call sets the position outright from the loaded value. Later calls add the change of
  // reference: if it goes from 360 to 400, the object moves by 40 from wherever a tween has put
  // it.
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
  // Brings lastReference_ up to date, so the subtraction uses the parent's present rectangle.
  Sync();
  return glm::vec2(transform()->localPosition()) - lastReference_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 p) {
  // Syncing first uses up the loaded position; otherwise the next layout would put it back over p.
  Sync();
  const glm::vec2 ref = AnchorReference();
  lastReference_ = ref;
  glm::vec3 lp = transform()->localPosition();
  lp.x = ref.x + p.x;
  lp.y = ref.y + p.y;
  transform()->SetLocalPosition(lp);
}

UiRect RectTransform::rect() {
  Resolve();
  if (Canvas* canvas = canvas_) {
    const glm::vec2 s = canvas->size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  }
  return RectIn(ResolvedParentRect());
}

}  // namespace eng
