#pragma once
// Rows of the two task tables (content/GameData/TaskData.json, TaskRewardData.json).
#include <string>
#include <vector>

namespace vireon {

/// A repeatable task; its list position (0 to 3) picks the lifetime counter it measures.
struct TaskData {
  int FirstScore = 0;   ///< counter value needed for the first claim
  int AddUpScore = 0;   ///< extra counter value needed for each further claim
  int TaskType = 0;     ///< kept, not consulted
  int RewardScore = 0;  ///< task points per claim
  std::string Details;  ///< description, shown as is
};

/// A stage of the task-point ladder; ID equals its position in the list.
struct TaskRewardData {
  int ID = 0;
  int Score = 0;                ///< task points needed
  std::vector<int> RewardType;  ///< 1 gems, 2 energy, 3 lives, 4/5/7 skins 4/5/10, 6 map prize
  std::vector<int> RewardNum;   ///< amount per item (used by codes 1 to 3)
};

}  // namespace vireon
