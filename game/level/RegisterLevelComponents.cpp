/*
 * Hands the level's component types to the shared registry; a new component needs its own Register
 * line here before scene files can name it.
 */
#include "game/level/RegisterLevelComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/level/BurstEffect.h"
#include "game/level/CameraFollow.h"
#include "game/level/GameManager.h"
#include "game/level/LineActing.h"
#include "game/level/LineController.h"
#include "game/level/TurnChart.h"

namespace vireon {

void RegisterLevelComponents() {
  auto& registry = eng::ComponentRegistry::Get();
  registry.Register<GameManager>();
  registry.Register<LineController>();
  registry.Register<BurstEffect>();
  registry.Register<LineActing>();
  registry.Register<CameraFollow>();
  registry.Register<TurnChart>();
}

}  // namespace vireon
