#pragma once
// The timing calibration screen, opened from the settings panel's "Timing" button: Start plays
// 16 clicks of the game's tap sound, the player taps along anywhere, and the median tap error
// is added to the audio offset (saved at once). The screen shows the offset in milliseconds and
// a plot of each tap's error; Reset sets both offsets back to 0, Close leaves.
#include <memory>

#include "engine/audio/AudioPlayer.h"
#include "game/audio/OffsetCalibration.h"
#include "game/ui/UIBase.h"

namespace vireon {

class CalibrationPanel : public UIBase {
  ENG_COMPONENT(CalibrationPanel)
 public:
  eng::Handle<eng::Transform> Status;  ///< text: what to do, or the last result
  eng::Handle<eng::Transform> Offset;  ///< text: "Audio offset +40 ms"
  eng::Handle<eng::Transform> Dots;    ///< the plot's 16 dots "Dot0".."Dot15"
  eng::Handle<eng::Transform> Error;   ///< text: the median tap error so far, "+38 ms"

  /// Opens the screen over the menu (made from "UIPanel/CalibrationPanel/CalibrationPanel" on
  /// first use, under the panel manager), above every panel. Null when there is no panel
  /// manager or template, or while the game is still starting (the loading screen is on top).
  static CalibrationPanel* Open();
  /// The open screen, if any.
  static CalibrationPanel* Current();

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  /// Stays the last panel drawn while open (others reorder themselves, the user bar above all).
  void LateUpdate() override;
  void OnShow(bool animation) override;
  void HidePanel() override;

  const OffsetCalibration& calibration() const { return cal_; }
  void onStartClick();
  void onResetClick();
  void onCloseClick();

 private:
  void Refresh();
  OffsetCalibration cal_;
  std::unique_ptr<eng::AudioPlayer> click_;
  bool applied_ = false;
  bool returnToSettings_ = false;  ///< opened from the settings panel: Close shows it again
};

}  // namespace vireon
