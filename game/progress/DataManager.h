#pragma once
// Holds the two read-only task tables, loaded once at boot.
#include <string_view>
#include <vector>

#include "engine/core/ComponentSingleton.h"
#include "game/progress/TaskData.h"

namespace vireon {

/// Reached through DataManager::Instance() (from ComponentSingleton): when none exists, an
/// object named "DataManager" carrying it is created and kept across scene loads.
class DataManager : public eng::ComponentSingleton<DataManager> {
  ENG_COMPONENT(DataManager)

 public:
  /// Appends both tables from the resources "GameData/TaskData" and "GameData/TaskRewardData".
  /// A table that is missing or malformed logs one line and adds nothing. Called once by the
  /// boot.
  void LoadTaskList();

  /// Parses a task table; false (out untouched) when the text is not a valid table.
  static bool ParseTaskData(std::string_view text, std::vector<TaskData>& out);
  /// Parses a task-point reward table; false (out untouched) when not a valid table.
  static bool ParseTaskRewardData(std::string_view text, std::vector<TaskRewardData>& out);

  std::vector<TaskData> taskDatas;
  std::vector<TaskRewardData> taskRewardDatas;
};

}  // namespace vireon
