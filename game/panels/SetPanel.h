#pragma once
// Settings: the music and effects switches (saved in the record, heard at once), the steady
// line (the line's centring on straights, saved in the settings file), the comfort switches
// (reduce flashes, reduce camera motion), this game's store page, the terms and privacy
// documents, the timing calibration, the controls sub-page (rebinding keys and controller
// buttons) and the more-games sub-page listing the promoted apps.
#include <functional>
#include <string>

#include "engine/ui/Text.h"
#include "game/ui/UIBase.h"

namespace vireon {

class SetPanel : public UIBase {
  ENG_COMPONENT(SetPanel)
 public:
  eng::Handle<eng::Text> BgmStatus;      ///< "ON"/"OFF" of the music; first child: the off mark
  eng::Handle<eng::Text> SoundStatus;    ///< "ON"/"OFF" of the effects
  eng::Handle<eng::Transform> BgmIcon;   ///< children: the sound-on and the sound-off look
  eng::Handle<eng::Transform> moreNode;  ///< the more-games sub-page; second child: the list
  eng::Handle<eng::Transform> appItem;   ///< a promoted-game entry (the list's first)
  /// The controls sub-page: a row per action (children "KeyBtn", "PadBtn"), "Hint", "ResetBtn".
  eng::Handle<eng::Transform> keysNode;

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void Update() override;
  void OnShow(bool animation) override;

  /// Opens the audio/visual timing calibration (installed by the screen that offers it; the
  /// button stays hidden until then).
  static void SetCalibrationOpener(std::function<void()> open);

 private:
  void ShowSwitches();
  void onSoundBtnClick();
  void onBGMBtnClick();
  void onCentringClick();
  void onMoreBtnClick();
  void onToGoolPlay(bool self);
  void OnHidePanel();
  void ShowKeys();
  /// Listens for the new key or button of `action`.
  void StartBind(const std::string& action, bool pad);
  void SetHint(const std::string& text);

  std::string binding_;  ///< the action listening for its new key, "" when none
  void OnStoreEntry(int index);
};

}  // namespace vireon
