#pragma once
// The terms of service and privacy notice a new player meets first: both documents open in
// the system browser; accepting records the consent and starts the ads, declining quits (the
// notice comes back on the next start while the player is still new).
#include <functional>

#include "game/ui/UIBase.h"

namespace vireon {

class NoticePanel : public UIBase {
  ENG_COMPONENT(NoticePanel)
 public:
  void Awake() override;

  /// What accepting starts on the ad side: the standard banner's load and form, and the ad
  /// networks' preload (installed by the ad services; nothing until then).
  static void SetAdStarter(std::function<void()> start);

 private:
  void onTermsClick();
  void onPrivacyClick();
  void onAcceptClick();
  void onCloseClick();
};

}  // namespace vireon
