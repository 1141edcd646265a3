/*
 * Shows a no-connection notice whose single button hands the dismissal to the ad controller.
 */
#include "game/panels/CheckNetPanel.h"

#include "game/ads/AdController.h"
#include "game/panels/PanelKit.h"
#include "game/ui/UIManager.h"

namespace vireon {

void CheckNetPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("loadingIcon", loadingIcon)("btnOk", btnOk);
}

void CheckNetPanel::Awake() {
  RegisterHandler("ClickOk", [this] { ClickOk(); });
}

void CheckNetPanel::Update() {
  PanelKit::DrawOnTop(*transform());
}

void CheckNetPanel::RefreshUI() {
  PanelKit::Show(btnOk.get(), true);
  PanelKit::Show(loadingIcon.get(), false);
}

void CheckNetPanel::ClickOk() {
  PanelKit::Tap();
  // The ad controller comes first because it runs the network watch; hiding through the UI manager
  // is the fallback when there is no controller.
  if (AdController* ads = AdController::Instance()) {
    ads->NetworkPanelDismissed();
  } else if (UIManager* m = UIManager::Instance()) {
    m->HidePanel(UIType::CHECKNETPANEL, true);
  }
}

}  // namespace vireon
