/*
 * Enters the track's component types in the shared registry, one template call per type, after the
 * animation module has entered its own. A new track component needs both its header above and a
 * Register call in the function below.
 */
#include "game/level/track/RegisterTrackComponents.h"

#include "engine/anim/AnimComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "game/level/track/BaseLens.h"
#include "game/level/track/Bounce.h"
#include "game/level/track/CameraController.h"
#include "game/level/track/ChangColor.h"
#include "game/level/track/CloudProps.h"
#include "game/level/track/Endding.h"
#include "game/level/track/ExposureLens.h"
#include "game/level/track/FixMobileDepth.h"
#include "game/level/track/FlightProps.h"
#include "game/level/track/FogConfig.h"
#include "game/level/track/FogLens.h"
#include "game/level/track/JumpTrigger.h"
#include "game/level/track/LineAnimation.h"
#include "game/level/track/LineAnimationTrigger.h"
#include "game/level/track/SceneFog.h"
#include "game/level/track/ShakeLens.h"
#include "game/level/track/TailColor.h"
#include "game/level/track/TileCube.h"
#include "game/level/track/TriggerScript.h"

namespace vireon {

void RegisterTrackComponents() {
  // TriggerScript looks up eng::Animator on its object and its children and plays states by name,
  // so the track depends on the animation module as well as on the types listed below.
  eng::RegisterAnimComponents();
  auto& r = eng::ComponentRegistry::Get();
  r.Register<CameraController>();
  r.Register<BaseLens>();
  r.Register<ShakeLens>();
  r.Register<FogLens>();
  r.Register<ExposureLens>();
  r.Register<FogConfig>();
  r.Register<SceneFog>();
  r.Register<FixMobileDepth>();
  r.Register<TriggerScript>();
  r.Register<JumpTrigger>();
  r.Register<Endding>();
  r.Register<ChangColor>();
  r.Register<TailColor>();
  r.Register<FlightProps>();
  r.Register<CloudProps>();
  r.Register<Bounce>();
  r.Register<TileCube>();
  r.Register<LineAnimation>();
  r.Register<LineAnimationTrigger>();
}

}  // namespace vireon
