#pragma once

namespace vireon {

/// Registers the game's user-interface components (panels, carousel, backdrop) and the
/// engine's user-interface controls with the component registry.
void RegisterGameUiComponents();

}  // namespace vireon
