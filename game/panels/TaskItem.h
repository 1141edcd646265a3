#pragma once
// One stage of the achievements' score ladder: its score, the rewards it pays, its progress
// fill and its look by status (locked, claimable, claimed).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/progress/TaskData.h"

namespace vireon {

class TaskItem : public eng::Component {
  ENG_COMPONENT(TaskItem)
 public:
  enum Status { Locked = 0, Claimable = 1, Claimed = 2 };

  eng::Handle<eng::Text> RateText;  ///< the stage's score
  eng::Handle<eng::GameObject> bg1;
  eng::Handle<eng::GameObject> bg2;
  eng::Handle<eng::GameObject> getTag;
  eng::Handle<eng::GameObject> mask;
  eng::Handle<eng::Button> getBtn;
  eng::Handle<eng::Transform> rewards;  ///< first child: the reward line template (icon, num)
  eng::Handle<eng::Image> progress;     ///< vertical fill up to this stage
  std::vector<std::string> Icons;       ///< reward sprites by kind - 1

  int Score = 0;
  std::vector<int> RewardType;
  std::vector<int> RewardNum;

  void Fields(eng::FieldList& f) override;
  /// Shows the stage: its score and one line per reward.
  void Init(const TaskRewardData& stage);
  /// 0 locked, 1 claimable, 2 claimed; other values change nothing.
  void GetStatusUpdatea(int status);
  int status() const { return status_; }

 private:
  int status_ = Locked;
};

}  // namespace vireon
