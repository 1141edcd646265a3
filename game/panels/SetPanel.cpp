/*
 * Drives the settings panel and its three pages: the root page of switches, the promoted games and
 * the key bindings. Awake maps button names to handlers, and OnShow returns to the root page and
 * refreshes it. Each switch handler stores the new value first and then calls ShowSwitches, which
 * redraws every switch from the stored settings. Rebinding spans frames: StartBind sets binding_
 * and turns capturing on, and Update waits for the press and applies it. OnHidePanel steps back
 * from a page before it closes the panel.
 */
#include "game/panels/SetPanel.h"

#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "game/audio/AudioManager.h"
#include "game/core/CentringSetting.h"
#include "game/core/ComfortSettings.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/core/UiText.h"
#include "game/panels/PanelKit.h"
#include "game/panels/PromotedGames.h"
#include "game/panels/RewardPanelKit.h"
#include "game/progress/PlayerLocalData.h"
#include "game/ui/KeyBindings.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
std::function<void()>& CalibrationOpener() {
  static std::function<void()> open;
  return open;
}

// An empty path means the node itself. Only a Text on that exact node is written, not one further
// below.
void SetText(eng::Transform* at, std::string_view path, const std::string& text) {
  if (!at) return;
  if (eng::Transform* t = path.empty() ? at : at->Find(path))
    if (auto* label = t->gameObject().GetComponent<eng::Text>()) label->text = text;
}
}  // namespace

void SetPanel::SetCalibrationOpener(std::function<void()> open) {
  CalibrationOpener() = std::move(open);
}

void SetPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("BgmStatus", BgmStatus)("SoundStatus", SoundStatus)("BgmIcon", BgmIcon);
  f("moreNode", moreNode)("appItem", appItem)("keysNode", keysNode);
}

void SetPanel::Awake() {
  RegisterHandler("onSoundBtnClick", [this] { onSoundBtnClick(); });
  RegisterHandler("onBGMBtnClick", [this] { onBGMBtnClick(); });
  RegisterHandler("onCentringClick", [this] { onCentringClick(); });
  RegisterHandler("onFlashesClick", [this] {
    PanelKit::Tap();
    ComfortSettings::SetReduceFlashes(!ComfortSettings::reduceFlashes());
    ShowSwitches();
  });
  RegisterHandler("onMotionClick", [this] {
    PanelKit::Tap();
    ComfortSettings::SetReduceMotion(!ComfortSettings::reduceMotion());
    ShowSwitches();
  });
  RegisterHandler("onMoreBtnClick", [this] { onMoreBtnClick(); });
  RegisterHandler("onKeysClick", [this] {
    PanelKit::Tap();
    PanelKit::Show(root.get(), false);
    PanelKit::Show(keysNode.get(), true);
    SetHint(UiText::Get("keys.hint"));
    ShowKeys();
  });
  RegisterHandler("onBindClick", [this](std::string_view arg) {
    // "tap:key", "pause:pad".
    const size_t colon = arg.find(':');
    // An argument without a colon names no action and is dropped; "pause:pad" yields the action
    // "pause".
    if (colon == std::string_view::npos) return;
    PanelKit::Tap();
    StartBind(std::string(arg.substr(0, colon)), arg.substr(colon + 1) == "pad");
  });
  RegisterHandler("onKeysReset", [this] {
    PanelKit::Tap();
    // Any rebind in progress is dropped before the reset, so that a late press cannot change the
    // restored bindings.
    binding_.clear();
    eng::Input::Main().SetCapturing(false);
    KeyBindings::Reset();
    SetHint(UiText::Get("keys.reset_done"));
    ShowKeys();
  });
  // Anything but "false" or "0" counts as true, an empty argument included, and leads to the
  // game's own store page.
  RegisterHandler("onToGoolPlay",
                  [this](std::string_view arg) { onToGoolPlay(arg != "false" && arg != "0"); });
  RegisterHandler("onStoreEntry", [this](std::string_view arg) {
    // from_chars leaves index untouched when it finds no number, so such an argument selects entry
    // 0; "2" selects the third game.
    int index = 0;
    std::from_chars(arg.data(), arg.data() + arg.size(), index);
    PanelKit::Tap();
    OnStoreEntry(index);
  });
  RegisterHandler("HidePanel", [this] { OnHidePanel(); });
  RegisterHandler("onTermsClick", [] {
    PanelKit::Tap();
    PanelKit::OpenDocument(PanelKit::kTermsPath);
  });
  RegisterHandler("onPrivacyClick", [] {
    PanelKit::Tap();
    PanelKit::OpenDocument(PanelKit::kPrivacyPath);
  });
  RegisterHandler("onCalibrateClick", [] {
    PanelKit::Tap();
    // The opener is looked up at press time, so one set after Awake is still used.
    if (CalibrationOpener()) CalibrationOpener()();
  });
}

void SetPanel::Update() {
  PanelKit::DrawOnTop(*transform());
  // binding_ doubles as the flag that a rebind is waiting; while it is empty, captured presses are
  // not taken here.
  if (binding_.empty()) return;
  std::optional<eng::CapturedPress> press = eng::Input::Main().TakeCaptured();
  if (!press) return;
  // Emptied before the result is known, so a refused press also ends the attempt and the player
  // has to choose the action again.
  const std::string action = std::exchange(binding_, std::string());
  // An empty answer means the binding was accepted; otherwise it is the text to show. The device
  // comes from the press itself, so the hint names the key or the pad button that was really used.
  const std::string refused = KeyBindings::Rebind(action, press->pad, press->name);
  if (refused.empty()) {
    SetHint(UiText::Format("keys.bound",
                           {KeyBindings::Label(action), KeyBindings::Shown(action, press->pad)}));
  } else {
    SetHint(refused);
    RewardPanelKit::Tip(refused);
  }
  ShowKeys();
}

// Starting a second rebind while one is waiting simply replaces the action; the next press goes to
// the newer one.
void SetPanel::StartBind(const std::string& action, bool pad) {
  binding_ = action;
  eng::Input::Main().SetCapturing(true);
  SetHint(UiText::Format("keys.press", {KeyBindings::Label(action)}));
  (void)pad;
}

void SetPanel::SetHint(const std::string& text) {
  SetText(keysNode.get(), "Hint", text);
}

void SetPanel::ShowKeys() {
  eng::Transform* page = keysNode.get();
  if (!page) return;
  // Rows are found by action name, so an action without a row in the layout is skipped. Actions
  // that take no pad button have their pad control hidden.
  for (const std::string& action : KeyBindings::Actions()) {
    eng::Transform* row = page->Find(action);
    if (!row) continue;
    SetText(row, "KeyBtn/Text", KeyBindings::Shown(action, false));
    SetText(row, "PadBtn/Text", KeyBindings::Shown(action, true));
    PanelKit::Show(row->Find("PadBtn"), KeyBindings::TakesPad(action));
  }
}

void SetPanel::OnShow(bool animation) {
  UIBase::OnShow(animation);
  // The panel may have been left on another page, so each opening puts the root page back in
  // front.
  PanelKit::Show(root.get(), true);
  PanelKit::Show(moreNode.get(), false);
  PanelKit::Show(keysNode.get(), false);
  // One version everywhere: the one --version prints.
  if (eng::Transform* version = root ? root->Find("Version") : nullptr)
    if (auto* t = version->gameObject().GetComponent<eng::Text>())
      t->text = UiText::Format("set.version", {VIREON_VERSION});
  // The calibration button appears only when an opener is set by the time the panel is shown.
  if (eng::Transform* calibrate = root ? root->Find("CalibrateBtn") : nullptr)
    PanelKit::Show(calibrate, static_cast<bool>(CalibrationOpener()));
  // The sound and music switches live in the player record, so without one neither the audio state
  // nor the switch labels are touched.
  if (!PlayerLocalData::Loaded()) return;
  AudioManager::Instance()->turnSound = PlayerLocalData::GetOpenSound();
  ShowSwitches();
}

void SetPanel::ShowSwitches() {
  const bool music = PlayerLocalData::GetOpenBGM();
  const bool sound = PlayerLocalData::GetOpenSound();
  if (eng::Text* t = SoundStatus.get()) t->text = UiText::Get(sound ? "set.on" : "set.off");
  // In spite of its name, BgmIcon follows the sound switch: child 0 shows while sound is on and
  // child 1 while it is off. The music switch has its own mark, the first child of BgmStatus,
  // shown while music is off.
  if (eng::Transform* icon = BgmIcon.get()) {
    const auto& looks = icon->children();
    if (looks.size() > 0) PanelKit::Show(looks[0], sound);
    if (looks.size() > 1) PanelKit::Show(looks[1], !sound);
  }
  SetText(root.get(), "CentringBtn/Status",
          UiText::Get(CentringSetting::on() ? "set.on" : "set.off"));
  SetText(root.get(), "FlashesBtn/Status",
          UiText::Get(ComfortSettings::reduceFlashes() ? "set.on" : "set.off"));
  SetText(root.get(), "MotionBtn/Status",
          UiText::Get(ComfortSettings::reduceMotion() ? "set.on" : "set.off"));
  if (eng::Text* t = BgmStatus.get()) {
    t->text = UiText::Get(music ? "set.on" : "set.off");
    if (!t->transform()->children().empty()) PanelKit::Show(t->transform()->children()[0], !music);
  }
}

void SetPanel::onSoundBtnClick() {
  if (!PlayerLocalData::Loaded()) return;
  // The value returned by the record is what goes to the audio manager, which keeps the two in
  // step.
  const bool on = PlayerLocalData::ModifOpenSound(!PlayerLocalData::GetOpenSound());
  AudioManager::Instance()->turnSound = on;
  ShowSwitches();
}

void SetPanel::onCentringClick() {
  PanelKit::Tap();
  CentringSetting::Set(!CentringSetting::on());
  ShowSwitches();
}

void SetPanel::onBGMBtnClick() {
  PanelKit::Tap();
  if (!PlayerLocalData::Loaded()) return;
  const bool on = PlayerLocalData::ModifOpenBGM(!PlayerLocalData::GetOpenBGM());
  AudioManager::Instance()->SetMusicSwitch(on);
  ShowSwitches();
}

void SetPanel::onMoreBtnClick() {
  PanelKit::Tap();
  eng::Transform* page = moreNode.get();
  if (!page) return;
  const std::vector<PromotedGames::Game> games = PromotedGames::List();
  // The entries sit under the page's second child. The layout fixes how many there are: with five
  // entries and three games, entries 0 to 2 are filled and 3 and 4 hidden, while games beyond the
  // last entry are not shown.
  if (page->childCount() > 1) {
    eng::Transform* list = page->children()[1];
    int i = 0;
    for (eng::Transform* entry : list->children()) {
      const bool shown = i < static_cast<int>(games.size());
      PanelKit::Show(entry, shown);
      if (shown) {
        SetText(entry, "nameText", games[i].name);
        SetText(entry, "descripText", games[i].description);
        PromotedGames::Paint(*entry, i);
        // The entry's position travels inside the click name, as in "onStoreEntry:2", and the
        // handler set in Awake parses it back into a list index.
        if (auto* button = entry->gameObject().GetComponent<eng::Button>())
          button->onClick = {"onStoreEntry:" + std::to_string(i)};
      }
      ++i;
    }
  }
  if (eng::Transform* empty = page->Find("Empty")) PanelKit::Show(empty, games.empty());
  PanelKit::Show(root.get(), false);
  PanelKit::Show(page, true);
}

void SetPanel::onToGoolPlay(bool self) {
  PanelKit::Tap();
  if (self) return PanelKit::OpenGameStorePage();
  OnStoreEntry(0);  // the game appItem shows: the list's first
}

void SetPanel::OnStoreEntry(int index) {
  // The list is fetched anew at the press and may have shrunk since the page was filled, hence the
  // range check.
  const std::vector<PromotedGames::Game> games = PromotedGames::List();
  if (index < 0 || index >= static_cast<int>(games.size())) return;
  PanelKit::OpenStorePage(games[index].packageName);
}

void SetPanel::OnHidePanel() {
  // Done on both paths below, so that neither leaving the keys page nor closing the panel leaves a
  // rebind waiting for input.
  binding_.clear();
  eng::Input::Main().SetCapturing(false);
  // An open page takes the first press: it is hidden, the root page returns and the panel stays.
  // Only a press with neither page active goes on to close the panel.
  for (eng::Transform* page : {moreNode.get(), keysNode.get()})
    if (page && page->gameObject().activeSelf()) {
      PanelKit::Show(page, false);
      PanelKit::Show(root.get(), true);
      return;
    }
  PanelKit::Tap();
  UIManager* m = UIManager::Instance();
  m->HidePanel(UIType::SETPANEL, true);
  // Closing hands over to the user data panel, and the MainShow notice goes out after both panel
  // calls.
  m->ShowPanel(UIType::USERDATAPANEL, true);
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainShow, this, false);
}

}  // namespace vireon
