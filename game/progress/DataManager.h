#pragma once
// Holds the two read-only task tables, loaded once at boot.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/progress/TaskData.h"

namespace vireon {

class DataManager {
 public:
  /// Loads a text resource by path without extension ("GameData/TaskData"); nullopt if absent.
  using TextLoader = std::function<std::optional<std::string>(std::string_view path)>;

  /// The process-wide manager, created on first use.
  static DataManager& Instance();

  /// Appends both tables from "GameData/TaskData" and "GameData/TaskRewardData". A table that
  /// is missing or malformed logs one line and adds nothing. Called once by the boot.
  void LoadTaskList();

  /// Where LoadTaskList reads its resources from; set at start-up.
  static void SetTextLoader(TextLoader loader);

  /// Parses a task table; false (out untouched) when the text is not a valid table.
  static bool ParseTaskData(std::string_view text, std::vector<TaskData>& out);
  /// Parses a task-point reward table; false (out untouched) when not a valid table.
  static bool ParseTaskRewardData(std::string_view text, std::vector<TaskRewardData>& out);

  std::vector<TaskData> taskDatas;
  std::vector<TaskRewardData> taskRewardDatas;
};

}  // namespace vireon
