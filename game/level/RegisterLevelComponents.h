#pragma once

namespace vireon {

/// Makes the level room's components loadable from scene files ("GameManager",
/// "LineController", "BurstEffect"). Call once at start-up.
void RegisterLevelComponents();

}  // namespace vireon
