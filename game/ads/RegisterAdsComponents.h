#pragma once

namespace vireon {

/// Registers the ads room's components (generated from the room's headers).
void RegisterAdsComponents();

}  // namespace vireon
