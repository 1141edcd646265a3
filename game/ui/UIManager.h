#pragma once
// The panel manager: one persistent object named "UIManager" carrying the canvas under which
// every panel is created from its template ("UIPanel/<Name>/<Name>") the first time it is
// asked for and then kept. Shows and hides panels, keeps the user-data bar on top, switches
// the canvas to a camera for the camera-drawn panels, and turns the back key into the right
// close action. It is the host of the level runtime's panel requests (PanelRequests).
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/core/ComponentSingleton.h"
#include "engine/ui/Canvas.h"
#include "game/core/UIType.h"
#include "game/level/PanelRequests.h"
#include "game/ui/FocusNavigator.h"
#include "game/ui/UIBase.h"

namespace eng {
class Input;
}

namespace vireon {

class UIManager : public eng::ComponentSingleton<UIManager>, public PanelRequests::Host {
  ENG_COMPONENT(UIManager)
 public:
  /// Resource names, indexed by UIType (the same table as vireon::UInames).
  static constexpr const auto& UInames = vireon::UInames;

  std::map<UIType, eng::Handle<UIBase>> panelDict;  ///< every panel created so far
  std::vector<eng::Handle<UIBase>> panelStack;      ///< the main panel, once per showing
  UIType curType = UIType::MAINPANEL;               ///< the type last shown

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // PanelRequests::Host: the level runtime's requests, shown animated.
  void ShowRequested(UIType type) override { ShowPanel(type, true); }
  void HideRequested(UIType type) override { HidePanel(type, true); }
  std::optional<bool> Showing(UIType type) const override;

  /// Creates the panel if needed, shows it (animated or not), refreshes it, keeps the
  /// user-data bar on top. Null (with one log line) when the panel has no template. While the
  /// line runs (RunGate) a panel other than revive and result is created but waits, and shows
  /// once the line stops.
  UIBase* ShowPanel(UIType type, bool aimation);
  /// Refreshes before showing, stores resetGame and lastPanelType on the panel, always
  /// animated; waits for the line as the other form does.
  UIBase* ShowPanel(UIType type, bool resetGame, UIType lastPanelType);
  /// Hides a shown panel (or drops a waiting one); the main panel only while the stack holds it.
  void HidePanel(UIType type, bool aimation);
  /// Panels asked for while the line ran, in the order asked, not yet shown.
  std::vector<UIType> Waiting() const;
  /// The panel was created and its object is active.
  bool IsActive(UIType type) const;
  /// The panel's object if created.
  eng::GameObject* GetUiBase(UIType type) const;
  /// The panel's component if created.
  UIBase* Panel(UIType type) const;
  /// Shows nothing: toasts go through TipsEff.
  void ShowTip(const std::string& str, float time) {}

  /// Carries out the back key (the first rule that applies).
  void OnBackKey();
  /// A screen outside the panel table (the My music page) takes the back key before every
  /// rule: `taker` returns true when it used it (closed itself).
  static void AddBackKeyTaker(std::function<bool()> taker);

  /// The canvas of the manager's object.
  eng::Canvas* canvas() const;
  /// The keys-and-controller focus over the panels.
  FocusNavigator& focus() { return focus_; }

 private:
  UIBase* Create(UIType type, bool logShow);
  void KeepUserDataOnTop();
  void SwitchCanvas(UIType type, UIBase* panel);
  static bool CameraDrawn(UIType type);

  /// A show held back while the line runs, with the arguments of the form that asked.
  struct Held {
    UIType type;
    bool aimation = false;
    bool withLast = false;  // the (resetGame, lastPanelType) form
    bool resetGame = false;
    UIType last = UIType::MAINPANEL;
  };
  /// Holds the show if the line runs; true when held.
  bool Hold(const Held& held);
  void ShowHeld();

  std::set<UIType> missing_;  // templates already reported missing
  std::vector<Held> held_;
  FocusNavigator focus_;
  std::map<UIType, std::vector<eng::Handle<eng::Transform>>> energyCounters_;
  void CoverEnergyCounters();
};

}  // namespace vireon
