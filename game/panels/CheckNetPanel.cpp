/*
 * Swaps an OK button for a spinner and back: RefreshUI shows the button, ClickOk the spinner.
 * ClickOk changes only what is displayed and starts no connection check itself.
 */
#include "game/panels/CheckNetPanel.h"

#include "game/panels/PanelKit.h"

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
  PanelKit::Show(btnOk.get(), false);
  PanelKit::Show(loadingIcon.get(), true);
}

}  // namespace vireon
