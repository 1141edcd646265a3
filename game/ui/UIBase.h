#pragma once
// The base of every panel. A panel's template carries exactly one component derived from it on
// its top object. Panels offer their button handlers by name (eng::UiHandlerHost) and their
// named operations the back key calls ("HidePanel", "onBackBtnClick", "CloseUnlockNode",
// "CloseHandNode") the same way.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiHandlerHost.h"
#include "game/core/UIType.h"

namespace vireon {

class UIBase : public eng::Component, public eng::UiHandlerHost {
 public:
  eng::Handle<eng::Transform> root;          ///< the part that plays the opening animation
  bool ResetGame = false;                    ///< stored by the second ShowPanel form
  UIType LastPanelType = UIType::MAINPANEL;  ///< the panel to return to
  eng::Handle<eng::Camera> UICamera;         ///< camera-drawn panels: the camera the canvas uses

  void Fields(eng::FieldList& f) override;

  /// Activates the panel; with `animation` and a root, plays the root's "show" state when it
  /// carries an animation controller, else pops it in (scale 0 to 1 over 0.5 s, back-out).
  virtual void OnShow(bool animation);
  /// Deactivates the panel at once (the flag is not used).
  virtual void OnHide(bool animation);
  virtual void OnPause() {}
  virtual void OnResume() {}
  /// Redraws the panel's contents from the player record.
  virtual void RefreshUI() {}

  /// The panel's own hide: the "HidePanel" handler if it registered one, else the manager's
  /// HidePanel of its type with animation.
  virtual void HidePanel();
  /// The descendant object named `name` (the panel's named nodes: "HandNode", "moreNode",
  /// "mapDraw"...); null when absent.
  eng::GameObject* Node(std::string_view name) const;
  /// True when that node exists and is active itself.
  bool IsNodeShowing(std::string_view name) const;

  /// Set by the manager when it creates the panel.
  UIType panelType = UIType::MAINPANEL;
};

}  // namespace vireon
