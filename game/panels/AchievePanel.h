#pragma once
// The achievements: four repeatable tasks over the player's lifetime counters (crowns,
// revivals, watched videos, gems picked up), each claim earning task points and raising the
// target, and a ladder of score stages over those points, each claimed once for its rewards.
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "game/panels/TaskItem.h"
#include "game/progress/TaskData.h"
#include "game/ui/UIBase.h"

namespace vireon {

class AchievePanel : public UIBase {
  ENG_COMPONENT(AchievePanel)
 public:
  eng::Handle<eng::Button> closeBtn;
  eng::Handle<eng::Transform> TaskContent;  ///< "achieve1" to "achieve4"
  eng::Handle<eng::GameObject> ScrollView;  ///< the folding task list
  eng::Handle<eng::Transform> DownBtn;      ///< its arrow
  eng::Handle<eng::ScrollRect> RewardScroll;
  eng::Handle<eng::Transform> RewardContent;
  eng::Handle<eng::GameObject> itemTemplate;  ///< the stage item (a TaskItem)
  eng::Handle<eng::Transform> curScore;       ///< the score marker; first child its text
  eng::Handle<eng::GameObject> _mapDraw;      ///< map prize node (named "mapDraw")
  eng::Handle<eng::GameObject> RewardNode;    ///< pop-up listing a stage's rewards
  eng::Handle<eng::Transform> RewardGroup;
  std::vector<std::string> Icons;  ///< reward sprites by kind - 1

  bool IsDown = true;
  int curRewardData = -1;  ///< position of the stage being claimed or shown
  std::vector<eng::Handle<TaskItem>> items;

  static constexpr float kPayDelay = 1.2f;  ///< seconds from a fly-in to the payment

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnShow(bool animation) override;
  void OnHide(bool animation) override;
  void HidePanel() override;

  void onGetBtnClick(int type);
  void onGetRewardBtnClick();
  void ShowRewardNode();
  void BackPanel();
  void onDownBtnClick();
  void onBackBtnClick();
  void onPlayBtnClick();

  /// The value a task row measures: 0 crowns, 1 revivals, 2 watched videos, 3 gems picked up.
  static int TaskValue(int row);
  /// The current target of a task row.
  static int TaskTarget(const TaskData& task, int row);
  /// The main panel's achievements red dot: a task or a reached stage can be claimed.
  static bool isAchieve();

  /// Marker position (in its stage item) and the fill of that item's bar, as last refreshed.
  glm::vec2 markerTarget() const { return markerTarget_; }
  float markerFill() const { return markerFill_; }
  int markerStage() const { return markerStage_; }

 private:
  void RefreshTasks();
  void RefreshLadder();
  void ScrollLadder();
  void PlaceTasks();
  eng::Coroutine MoveMarker(eng::Handle<TaskItem> item, float fill, glm::vec2 to);
  eng::Coroutine ScrollTo(float target);
  eng::Coroutine Pay(int kind, int amount);

  std::vector<TaskData> tasks_;
  std::vector<TaskRewardData> stages_;
  glm::vec2 markerTarget_{0.0f};
  float markerFill_ = 0;
  int markerStage_ = -1;
  int pending_ = 0;  // payments still due
};

}  // namespace vireon
