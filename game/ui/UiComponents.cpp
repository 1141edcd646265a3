/*
 * Lists the component types for the registry, the engine's UI and animation sets first and the
 * game's own after them.
 */
#include "game/ui/UiComponents.h"

#include "engine/anim/AnimComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/FScrollItem.h"
#include "game/ui/FScrollPage.h"
#include "game/ui/FillSpinner.h"
#include "game/ui/MainScene.h"
#include "game/ui/ScenePage.h"
#include "game/ui/ShowFPS.h"
#include "game/ui/TipsEff.h"
#include "game/ui/UIManager.h"
#include "game/ui/WaitPanel.h"

namespace vireon {

void RegisterGameUiComponents() {
  eng::RegisterUiComponents();
  eng::RegisterAnimComponents();
  // A reference to the shared registry, so the game's types join the same one; a new component
  // type in this folder needs its own line below.
  auto& r = eng::ComponentRegistry::Get();
  r.Register<UIManager>();
  r.Register<TipsEff>();
  r.Register<WaitPanel>();
  r.Register<FScrollPage>();
  r.Register<FScrollItem>();
  r.Register<ScenePage>();
  r.Register<MainScene>();
  r.Register<ShowFPS>();
  r.Register<FillSpinner>();
}

}  // namespace vireon
