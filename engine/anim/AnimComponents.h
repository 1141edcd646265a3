#pragma once

namespace eng {

/// Registers Animator and AnimationPlayer with the component registry.
void RegisterAnimComponents();

}  // namespace eng
