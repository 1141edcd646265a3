#pragma once
// The menu preview: the level carousel over the "Main" backdrop with the counters and a Start
// button, until the main panel of the meta game exists. Start loads the centred level through
// the wait panel when its content is at hand, and says so when it is not.
#include <string>

#include "engine/core/World.h"
#include "game/ui/FScrollPage.h"
#include "game/ui/UIBase.h"

namespace vireon {

class CarouselPreviewPanel : public UIBase {
  ENG_COMPONENT(CarouselPreviewPanel)
 public:
  /// The template's resource name.
  static constexpr const char* kTemplate = "UIPanel/CarouselPreviewPanel/CarouselPreviewPanel";

  /// Makes the panel from its template under the panel manager's canvas and fills the pages
  /// from the player record; null (one log line) when the template cannot be loaded.
  /// The panel is owned by the world.
  static CarouselPreviewPanel* Open(eng::World& world);

  void Awake() override;
  /// Counters from the player record, and the pages' labels.
  void RefreshUI() override;

  /// The carousel under the panel; null when the template has none.
  FScrollPage* carousel() const;
  /// The level the Start button chose last (-1 before any).
  int startedLevel() const { return startedLevel_; }

 private:
  void OnStart();
  void SetCounter(const std::string& path, int value);
  int startedLevel_ = -1;
};

}  // namespace vireon
