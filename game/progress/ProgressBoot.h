#pragma once
// The boot's first steps for the player's progress, for every way the game starts.
#include "game/progress/KeyValueStore.h"

namespace vireon {

/// Loads (or creates and saves) the player record from `store`, which must outlive the run,
/// then loads the task tables. Call before anything else reads the record.
void LoadProgress(KeyValueStore& store);

}  // namespace vireon
