#pragma once
// Small pieces the reward panels (sign-in, wheel, skins, achievements) share: the three
// currency counters of the top bar, texts and marks found by name, button colours, sounds,
// toasts and the fly-in of a reward icon into its counter.
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "game/core/UIType.h"

namespace eng {
class Button;
class GameObject;
class Transform;
}  // namespace eng

namespace vireon {

class UIBase;

class RewardPanelKit {
 public:
  /// Label colours of a button that can / cannot be pressed: RGB (26, 144, 122), (136, 130, 122).
  static const glm::vec4 kOnColor;
  static const glm::vec4 kOffColor;

  /// The child at `index`, or null.
  static eng::GameObject* Child(eng::GameObject* go, int index);
  /// The descendant at `path` ("ad/Text"), or null.
  static eng::GameObject* At(eng::GameObject* go, std::string_view path);
  /// Sets the text of the first Text on `go` or below it; nothing when there is none.
  static void SetText(eng::GameObject* go, const std::string& text);
  /// The text shown by `go` (first Text on it or below), empty when none.
  static std::string GetText(eng::GameObject* go);
  static void SetActive(eng::GameObject* go, bool on);
  /// Interactable switch; with `recolour`, every Text below the button takes kOnColor/kOffColor.
  static void SetInteractable(eng::Button* button, bool on, bool recolour = false);

  /// Writes energy, gems and lives into the counters "power", "diamond" and "heart" found under
  /// the panel (the number is each node's second child); a counter left out is not written.
  static void WriteCounters(UIBase& panel, bool power = true, bool diamond = true,
                            bool heart = true);
  /// The counters' buttons: energy always opens its panel; gems and lives only when that panel
  /// is not already open. None asks for a game reset.
  static void OpenCurrencyPanel(UIType type, UIType from);
  /// Registers onPowerBtnCiick, onDiamondBtnCiick and onLifeBtnCiick on the panel; `tap`
  /// plays "tap" first.
  static void RegisterCounterButtons(UIBase& panel, bool tapPower, bool tapDiamond, bool tapLife);

  /// Flies copies of the counter's icon ("power", "diamond" or "heart") from `from` (panel
  /// space; the panel's centre is 0, 0) into the icon. Decoration only.
  static void FlyTo(UIBase& panel, glm::vec3 from, std::string_view counter);
  /// `t`'s position in the panel's local space.
  static glm::vec3 PanelPoint(UIBase& panel, const eng::Transform& t);

  static void PlaySound(std::string_view name);
  /// A toast through the panel manager's tip effect; also logged so runs can be read back.
  static void Tip(const std::string& text);
  /// The text of the last toast asked for (shown or dropped), for the driver and tests.
  static const std::string& LastTip();
  static void ClearLastTip();
};

}  // namespace vireon
