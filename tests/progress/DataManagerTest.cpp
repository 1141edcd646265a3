/*
 * Checks the task and reward tables, first as shipped and then with bad input. LoadTaskList
 * appends rows to an instance's tables from the shared resources, while the static parsers turn
 * JSON text into rows and return false, leaving the output empty, when the text does not fit.
 */
#include "game/progress/DataManager.h"

#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "engine/io/Resources.h"

namespace vireon {
namespace {

// The shipped tables come from the content folder, as the game's resources find them.
class DataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Resources::Shared().AddRoot(VIREON_CONTENT_DIR); }
  // The resource roots are shared by the whole process, so they are cleared before the next test
  // adds its own.
  void TearDown() override { eng::Resources::Shared().ClearRoots(); }
};

// The shipped tables, checked against what the achievement screen assumes of them.
TEST_F(DataManagerTest, ShippedTablesFitTheAchievementScreen) {
  eng::World world;
  DataManager* tables = DataManager::Instance();
  ASSERT_NE(tables, nullptr);
  EXPECT_EQ(tables->gameObject()->name(), "DataManager");
  tables->LoadTaskList();
  const DataManager& dm = *tables;

  ASSERT_EQ(dm.taskDatas.size(), 4u);  // one per counter: crowns, revives, videos, diamonds
  for (const TaskData& t : dm.taskDatas) {
    EXPECT_GT(t.FirstScore, 0);
    EXPECT_GT(t.AddUpScore, 0);
    EXPECT_GT(t.RewardScore, 0);
    EXPECT_FALSE(t.Details.empty());
  }

  const auto& stages = dm.taskRewardDatas;
  ASSERT_FALSE(stages.empty());
  std::set<int> kinds;
  for (size_t i = 0; i < stages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stages[i].ID, static_cast<int>(i));
    // 50 points apart, then a last stage at 700.
    const int expected = i + 1 == stages.size() ? 700 : 50 * static_cast<int>(i + 1);
    EXPECT_EQ(stages[i].Score, expected);
    ASSERT_FALSE(stages[i].RewardType.empty());
    for (size_t k = 0; k < stages[i].RewardType.size(); ++k) {
      const int kind = stages[i].RewardType[k];
      EXPECT_GE(kind, 1);
      EXPECT_LE(kind, 7);
      kinds.insert(kind);
      // Kinds 1 to 3 need a positive amount at the same index in RewardNum. For kinds 4 to 7 no
      // amount is checked, so RewardNum may be shorter than RewardType.
      if (kind <= 3) {
        ASSERT_LT(k, stages[i].RewardNum.size());
        EXPECT_GT(stages[i].RewardNum[k], 0);
      }
    }
  }
  // The last step is 100, not 50, which puts the stage before it at 600. As 600 / 50 = 12, the
  // table must hold 13 stages.
  EXPECT_EQ(stages.back().Score - stages[stages.size() - 2].Score, 100);
  EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(DataManagerTest, LoadingTwiceAppendsTwice) {
  DataManager dm;
  dm.LoadTaskList();
  dm.LoadTaskList();
  EXPECT_EQ(dm.taskDatas.size(), 8u);
}

TEST_F(DataManagerTest, MalformedTablesAddNothing) {
  struct Case {
    const char* text;
  };
  // In order: text that is not JSON, an object where an array is expected, a missing field, and a
  // number written as a string.
  const Case cases[] = {
      {"not json"},
      {R"({"FirstScore": 1})"},
      {R"([{"FirstScore": 1, "AddUpScore": 1, "TaskType": 1, "RewardScore": 1}])"},  // no Details
      {R"([{"FirstScore": "1", "AddUpScore": 1, "TaskType": 1, "RewardScore": 1, "Details": ""}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<TaskData> tasks;
    EXPECT_FALSE(DataManager::ParseTaskData(c.text, tasks));
    EXPECT_TRUE(tasks.empty());
  }
  std::vector<TaskRewardData> stages;
  // The first reward type is valid and the second is not; one bad element rejects the row as a
  // whole.
  EXPECT_FALSE(DataManager::ParseTaskRewardData(
      R"([{"ID": 0, "Score": 50, "RewardType": [1, "x"], "RewardNum": [1]}])", stages));
  EXPECT_TRUE(stages.empty());

  eng::SetTextReader([](std::string_view) -> std::optional<std::string> { return std::nullopt; });
  DataManager dm;
  dm.LoadTaskList();  // missing resources: logged, empty tables, no crash
  // The reader set above outlives this test's objects, so it is replaced before later tests load
  // anything.
  eng::SetTextReader({});
  EXPECT_TRUE(dm.taskDatas.empty());
}

}  // namespace
}  // namespace vireon
