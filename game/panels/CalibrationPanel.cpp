/*
 * Runs a tap-along timing test and turns its result into the audio offset. The test's progress
 * lives in cal_: onStartClick starts it, Update feeds it the frame's taps and the clock, plays a
 * click when it asks for one and applies the median, and Refresh redraws the texts and the plot
 * from it. The single instance is kept in gCurrent; closing hides it and drops cal_, and the next
 * Open shows the same object again with a fresh test.
 */
#include "game/panels/CalibrationPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneFormat.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/platform/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/TimingSettings.h"
#include "game/panels/PanelKit.h"
#include "game/panels/SetPanel.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {

constexpr const char* kTemplate = "UIPanel/CalibrationPanel/CalibrationPanel";
constexpr const char* kBootScene = "Loading";  // its loading screen draws over every panel
CalibrationPanel* gCurrent = nullptr;

// The settings panel's "Timing" button opens this screen.
const bool kOpenerInstalled = [] {
  // The constant exists to run this call during static initialization; its value is read nowhere
  // here.
  SetPanel::SetCalibrationOpener([] { CalibrationPanel::Open(); });
  return true;
}();

void SetText(eng::Transform* t, const std::string& value) {
  if (!t) return;
  if (auto* text = t->gameObject().GetComponent<eng::Text>()) text->text = value;
}

// From starting a click now to hearing it: the device's wait for its next buffer and queue,
// and the player's offset.
double HeardDelay() {
  // With no audio backend the device's wait counts as 0. The stored offset is in milliseconds and
  // the sum in seconds, so +40 ms adds 0.04.
  auto backend = eng::AudioSystem::backend();
  return (backend ? backend->startDelay() : 0.0) + TimingSettings::audioOffsetMs() / 1000.0;
}

}  // namespace

CalibrationPanel* CalibrationPanel::Open() {
  if (eng::SceneManager* scenes = eng::SceneManager::Current();
      scenes && scenes->activeSceneName() == kBootScene) {
    eng::log::Warn("calibration: not while the game is starting");
    return nullptr;
  }
  if (!gCurrent) {
    UIManager* ui = UIManager::HasInstance() ? UIManager::Instance() : nullptr;
    if (!ui || !eng::Resources::Shared().Exists(kTemplate)) {
      eng::log::Warn("calibration: no panel manager or no template {}", kTemplate);
      return nullptr;
    }
    eng::GameObject* tpl = eng::LoadPrefab(ui->world(), kTemplate);
    if (!tpl) return nullptr;
    eng::GameObject* copy = ui->world().Instantiate(*tpl, ui->transform());
    // Set here as well as in Awake, because a copy of an inactive template may not have run Awake
    // yet.
    gCurrent = copy->GetComponent<CalibrationPanel>();  // the template starts inactive
    if (!gCurrent) {
      eng::log::Error("calibration: {} carries no CalibrationPanel", kTemplate);
      // Without this a rejected copy would stay under the panel manager, and each further Open
      // would add another.
      ui->world().DestroyImmediate(copy);
      return nullptr;
    }
  }
  if (gCurrent) {
    // In place of the settings panel it was opened from; Close brings that back.
    UIManager* ui = UIManager::Instance();
    // Read before the hide below, which would otherwise make the answer false and keep Close from
    // restoring the settings panel.
    gCurrent->returnToSettings_ = ui->IsActive(UIType::SETPANEL);
    if (gCurrent->returnToSettings_) ui->HidePanel(UIType::SETPANEL, false);
    gCurrent->OnShow(true);
    // Called by hand so that the screen is already last among its siblings when Open returns.
    gCurrent->LateUpdate();
  }
  return gCurrent;
}

CalibrationPanel* CalibrationPanel::Current() {
  return gCurrent;
}

void CalibrationPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("Status", Status)("Offset", Offset)("Dots", Dots)("Error", Error);
}

void CalibrationPanel::Awake() {
  gCurrent = this;
  RegisterHandler("onStartClick", [this] { onStartClick(); });
  RegisterHandler("onResetClick", [this] { onResetClick(); });
  RegisterHandler("onCloseClick", [this] { onCloseClick(); });
  RegisterHandler("HidePanel", [this] { onCloseClick(); });
}

void CalibrationPanel::OnDestroy() {
  // If a newer instance has registered itself in Awake, the older one's end must not clear it.
  if (gCurrent == this) gCurrent = nullptr;
}

void CalibrationPanel::OnShow(bool animation) {
  UIBase::OnShow(animation);
  // Each showing starts without taps from an earlier run; the saved offset is left alone.
  cal_ = OffsetCalibration{};
  applied_ = false;
  Refresh();
}

void CalibrationPanel::HidePanel() {
  // Hiding through the base interface takes the same path as the Close button, so the settings
  // panel comes back either way.
  onCloseClick();
}

void CalibrationPanel::onStartClick() {
  PanelKit::Tap();
  // The player is made on the first start and reused by later runs.
  if (!click_) {
    click_ = std::make_unique<eng::AudioPlayer>(eng::VoiceKind::Effect);
    click_->SetClip(eng::AudioClip::LoadResource("Audios/Effs/tap"));
  }
  // Start gets the unscaled clock that Update also passes; the two must stay the same clock for
  // taps and beats to compare.
  cal_.Start(eng::Time::unscaledTime, HeardDelay());
  applied_ = false;
  eng::log::Info("calibration: started");
  Refresh();
}

void CalibrationPanel::onResetClick() {
  PanelKit::Tap();
  // The run in progress is dropped together with its taps before the stored offsets are reset.
  cal_ = OffsetCalibration{};
  TimingSettings::Reset();
  Refresh();
}

void CalibrationPanel::onCloseClick() {
  PanelKit::Tap();
  // Closing in the middle of a run discards it, so the offset changes only through a finished one.
  cal_ = OffsetCalibration{};
  gameObject()->SetActive(false);
  if (returnToSettings_ && UIManager::HasInstance())
    UIManager::Instance()->ShowPanel(UIType::SETPANEL, false);
  returnToSettings_ = false;
}

void CalibrationPanel::LateUpdate() {
  // The index is set only when another sibling has moved behind this one. With 12 children the
  // screen belongs at index 11.
  eng::Transform& t = *transform();
  if (eng::Transform* parent = t.parent();
      parent && t.GetSiblingIndex() != parent->childCount() - 1)
    t.SetSiblingIndex(parent->childCount() - 1);
}

void CalibrationPanel::Update() {
  if (!cal_.running()) return;
  // Taps carry their moment within the frame that just ran.
  const double now = eng::Time::unscaledTime;
  // An event's offset counts from the start of the frame. With now = 10.000, a frame of 0.016 and
  // an offset of 0.004, the tap happened at 9.988. Taps go in before cal_.Update, so one from the
  // last frame of a run is in before the median is read.
  const double frameBegan = now - eng::Time::unscaledDeltaTime;
  for (const eng::InputEvent& e : eng::Input::Main().events())
    if (e.down) cal_.Tap(frameBegan + e.offset);
  // Renewed each frame, as the device's wait can change while the test runs.
  cal_.SetHeardDelay(HeardDelay());
  if (cal_.Update(now) && click_) click_->Play();
  if (cal_.finished() && !applied_) {
    // Keeps the result to one application per run; a second pass would add the same median again.
    applied_ = true;
    if (auto m = cal_.medianMs()) {
      // The median is a correction on top of the current offset, not a new value for it: +20 ms
      // with a median of 17.6 asks for 20 + 18 = 38. A run without a median changes nothing.
      const int ms = TimingSettings::SetAudioOffsetMs(TimingSettings::audioOffsetMs() +
                                                      static_cast<int>(std::lround(*m)));
      eng::log::Info("calibration: median tap error {:.1f} ms, audio offset {} ms", *m, ms);
    }
  }
  Refresh();
}

void CalibrationPanel::Refresh() {
  char line[64];
  std::snprintf(line, sizeof line, "Audio offset %+d ms", TimingSettings::audioOffsetMs());
  SetText(Offset.get(), line);
  SetText(Status.get(), cal_.Status());
  const auto& errors = cal_.errorsMs();
  // The median of the taps so far: the number the offset will move by.
  if (errors.empty()) {
    SetText(Error.get(), "--");
  } else {
    // Sorted as a copy, because the plot below needs the errors in their own order. For 10, 40, -5
    // and 20 the middle pair is 10 and 20, which gives 15.
    std::vector<double> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    std::snprintf(line, sizeof line, "%+d ms", static_cast<int>(std::lround(median)));
    SetText(Error.get(), line);
  }
  eng::Transform* dots = Dots.get();
  if (!dots) return;
  // Plot size used when the node has no RectTransform.
  glm::vec2 area{520.0f, 250.0f};
  if (auto* r = dots->gameObject().GetComponent<eng::RectTransform>()) area = r->sizeDelta();
  // One column per beat, with each dot in the middle of its column. At a width of 520 and 16 beats
  // a column is 32.5 wide and dot 0 sits at x = -243.75.
  const float step = area.x / OffsetCalibration::kBeats;
  const float reach = area.y / 2 - 14.0f;  // a dot's radius inside the edge
  for (int i = 0; i < OffsetCalibration::kBeats; ++i) {
    eng::Transform* dot = dots->Find("Dot" + std::to_string(i));
    if (!dot) continue;
    const bool shown = i < static_cast<int>(errors.size());
    // Dots without an error are hidden each time, which also clears those left from the previous
    // run.
    PanelKit::Show(dot, shown);
    if (!shown) continue;
    // Late taps above the line, early ones below; ±150 ms fills the plot.
    const float y = static_cast<float>(std::clamp(errors[i], -150.0, 150.0) / 150.0) * reach;
    if (auto* r = dot->gameObject().GetComponent<eng::RectTransform>())
      r->SetAnchoredPosition({-area.x / 2 + (i + 0.5f) * step, y});
  }
}

}  // namespace vireon
