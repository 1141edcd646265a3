#pragma once

namespace vireon {

/// Registers the camera, lens, track animation and prop components (and the animation
/// components they use) with the component registry, and gives the line its train animator.
/// Safe to call more than once.
void RegisterTrackComponents();

}  // namespace vireon
