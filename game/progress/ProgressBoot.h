#pragma once
// The boot's first steps for the player's progress, for every way the game starts.
namespace eng {
class PrefsStore;
}

namespace vireon {

/// Loads (or creates and saves) the player record from `store`, which must outlive the run,
/// then loads the task tables. Call before anything else reads the record.
void LoadProgress(eng::PrefsStore& store);

}  // namespace vireon
