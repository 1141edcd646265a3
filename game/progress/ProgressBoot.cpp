#include "game/progress/ProgressBoot.h"

#include "engine/io/Log.h"
#include "game/progress/DataManager.h"
#include "game/progress/PlayerLocalData.h"

namespace vireon {

void LoadProgress(eng::PrefsStore& store) {
  // The record first: services started later read its terms flags.
  PlayerLocalData::PullData(store);
  if (DataManager* tables = DataManager::Instance())
    tables->LoadTaskList();
  else
    eng::log::Error("LoadProgress: no world to hold the task tables; none loaded");
}

}  // namespace vireon
