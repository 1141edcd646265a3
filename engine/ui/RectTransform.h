#pragma once
// Rectangle layout for user-interface objects. The rectangle lives in the object's own local
// space (canvas units, y up), placed by anchors in the parent's rectangle, a pivot, an anchored
// position and a size delta. The anchored position is kept in the Transform's local position,
// so transform tweens (moves, scales) and layout agree.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace eng {

class Canvas;
class CanvasGroup;
class Graphic;
class Transform;

/// x, y: lower-left corner, z, w: width and height.
using UiRect = glm::vec4;

class RectTransform : public Component {
  ENG_COMPONENT(RectTransform)
 public:
  void Fields(FieldList& f) override;
  void SyncFields() override;
  void Awake() override { Sync(); }

  glm::vec2 anchorMin() const { return anchorMin_; }
  glm::vec2 anchorMax() const { return anchorMax_; }
  glm::vec2 pivot() const { return pivot_; }
  glm::vec2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(glm::vec2 a);
  void SetAnchorMax(glm::vec2 a);
  /// Moves the pivot without moving the rectangle's anchored position.
  void SetPivot(glm::vec2 p) { pivot_ = p; }
  void SetSizeDelta(glm::vec2 s) { sizeDelta_ = s; }
  /// Sets the size along both axes (the size delta that gives it with the current anchors).
  void SetSize(glm::vec2 size);

  /// Pivot position relative to the anchor reference point, canvas units.
  glm::vec2 anchoredPosition();
  void SetAnchoredPosition(glm::vec2 p);

  /// The rectangle in local space (lower-left corner and size), canvas units.
  UiRect rect();
  glm::vec2 size() { return {rect().z, rect().w}; }

  /// Keeps the anchored position when the parent's rectangle changed (the layout pass).
  void Sync();
  /// Sync for a walk from the canvas down, given the parent's rectangle (zero when the parent
  /// has no RectTransform): no climb to the canvas per object. Returns this rectangle.
  UiRect SyncWithin(const UiRect& parent);
  /// rect() given the parent's rectangle, as SyncWithin takes it.
  UiRect RectWithin(const UiRect& parent);
  /// The parent's rectangle in its local space: a RectTransform parent's, or the canvas's.
  UiRect ParentRect() const;

  /// The user-interface parts on this object, found again when its components change.
  struct Parts {
    CanvasGroup* group = nullptr;
    bool mask = false;
    std::vector<Graphic*> graphics;
  };
  const Parts& parts() const;

 private:
  glm::vec2 AnchorReference() const;
  glm::vec2 ReferenceIn(const UiRect& parent) const;
  UiRect RectIn(const UiRect& parent) const;
  /// Follows a new anchor reference point, keeping the anchored position.
  void MoveTo(glm::vec2 ref);
  /// This object's canvas, if any, and the parent's RectTransform, looked up again only when
  /// the parent or a component list changes (layout asks many times a frame).
  void Resolve() const;
  UiRect ResolvedParentRect() const;  // ParentRect once Resolve has run

  mutable Transform* cachedParent_ = nullptr;
  mutable size_t cachedOwnCount_ = size_t(-1), cachedParentCount_ = size_t(-1);
  mutable Canvas* canvas_ = nullptr;
  mutable RectTransform* parentRect_ = nullptr;
  mutable Parts parts_;
  mutable size_t partsCount_ = size_t(-1);

  glm::vec2 anchorMin_{0.5f};
  glm::vec2 anchorMax_{0.5f};
  glm::vec2 pivot_{0.5f};
  glm::vec2 anchoredPosition_{0.0f};  // as loaded; after the first sync, read from the transform
  glm::vec2 sizeDelta_{100.0f};
  bool synced_ = false;
  glm::vec2 lastReference_{0.0f};
};

}  // namespace eng
