#include "game/progress/ProgressBoot.h"

#include "game/progress/DataManager.h"
#include "game/progress/PlayerLocalData.h"

namespace vireon {

void LoadProgress(KeyValueStore& store) {
  // The record first: services started later read its terms flags.
  PlayerLocalData::PullData(store);
  DataManager::Instance().LoadTaskList();
}

}  // namespace vireon
