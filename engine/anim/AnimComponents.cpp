/*
 * Hands the two animation component types to the shared component registry, one Register call
 * each.
 */
#include "engine/anim/AnimComponents.h"

#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"

namespace eng {

void RegisterAnimComponents() {
  ComponentRegistry::Get().Register<Animator>();
  ComponentRegistry::Get().Register<AnimationPlayer>();
}

}  // namespace eng
