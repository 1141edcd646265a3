/*
 * Connects the notice's four buttons to their handlers and keeps the function that accepting runs,
 * outside any panel instance. Accepting stores the consent if the records are loaded, sends the
 * event, starts the ads, and only then hides the notice.
 */
#include "game/panels/NoticePanel.h"

#include "engine/io/Log.h"
#include "game/ads/OurGameAnalysis.h"
#include "game/panels/PanelKit.h"
#include "game/progress/PlayerLocalData.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
// Created on first use, so SetAdStarter may be called before any NoticePanel exists.
std::function<void()>& AdStarter() {
  static std::function<void()> start;
  return start;
}
}  // namespace

void NoticePanel::SetAdStarter(std::function<void()> start) {
  AdStarter() = std::move(start);
}

void NoticePanel::Awake() {
  RegisterHandler("onTermsClick", [this] { onTermsClick(); });
  RegisterHandler("onPrivacyClick", [this] { onPrivacyClick(); });
  RegisterHandler("onAcceptClick", [this] { onAcceptClick(); });
  RegisterHandler("onCloseClick", [this] { onCloseClick(); });
}

void NoticePanel::onTermsClick() {
  PanelKit::Tap();
  PanelKit::OpenDocument(PanelKit::kTermsPath);
}

void NoticePanel::onPrivacyClick() {
  PanelKit::Tap();
  PanelKit::OpenDocument(PanelKit::kPrivacyPath);
}

void NoticePanel::onAcceptClick() {
  PanelKit::Tap();
  if (PlayerLocalData::Loaded()) PlayerLocalData::ModifIsProtocolNew(true);
  eng::log::Info("NoticePanel: terms accepted");
  OurGameAnalysis::Event("TermsAccept");
  // Empty until SetAdStarter has run, and calling an empty std::function throws, hence the test.
  if (AdStarter()) AdStarter()();
  UIManager* m = UIManager::Instance();
  m->HidePanel(UIType::NORICEPANEL, true);
  if (PlayerLocalData::Loaded() && PlayerLocalData::ModifNewPlayer(true))
    m->ShowPanel(UIType::MAINPANEL, true);
}

void NoticePanel::onCloseClick() {
  PanelKit::Quit("the terms were declined");
}

}  // namespace vireon
