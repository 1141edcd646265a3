/*
 * Fills one stage of a score ladder and switches its look. Init copies the stage's data, then
 * builds the reward lines, using the first child both as the first line and as the template for
 * the rest. GetStatusUpdatea chooses which backgrounds, mask, tag and button are active. The two
 * are independent: Init leaves the status alone.
 */
#include "game/panels/TaskItem.h"

#include <fmt/format.h>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/panels/RewardPanelKit.h"

namespace vireon {

void TaskItem::Fields(eng::FieldList& f) {
  f("RateText", RateText)("bg1", bg1)("bg2", bg2)("getTag", getTag)("mask", mask);
  f("getBtn", getBtn)("rewards", rewards)("progress", progress)("Icons", Icons);
}

// Call this once per item: each call instantiates lines for the second reward onwards and removes
// none.
void TaskItem::Init(const TaskRewardData& stage) {
  transform()->SetLocalScale(glm::vec3(1.0f));
  Score = stage.Score;
  RewardType = stage.RewardType;
  RewardNum = stage.RewardNum;
  if (RateText.get()) RateText->text = std::to_string(Score);
  eng::Transform* list = rewards.get();
  if (!list || list->childCount() == 0) return;
  eng::GameObject& first = list->GetChild(0)->gameObject();
  // Lines stack downwards, the group centred where the first line stood.
  auto* frt = first.GetComponent<eng::RectTransform>();
  // Read before the loop, since the first pass moves this same line away from the centre.
  const glm::vec2 centre = frt ? frt->anchoredPosition() : glm::vec2(0.0f);
  // Three rewards give top = 56 and offsets 56, 0 and -56; two give 28 and -28. The size becomes a
  // float before the subtraction, so an empty list cannot wrap round.
  const float step = 56.0f, top = step * 0.5f * (static_cast<float>(RewardType.size()) - 1);
  for (size_t i = 0; i < RewardType.size(); ++i) {
    eng::GameObject* line = i == 0 ? &first : world().Instantiate(first, list);
    if (auto* rt = line->GetComponent<eng::RectTransform>())
      rt->SetAnchoredPosition(centre + glm::vec2(0, top - step * static_cast<float>(i)));
    const int kind = RewardType[i];
    // A type without a matching number shows as X0 rather than reading past the list's end.
    const int num = i < RewardNum.size() ? RewardNum[i] : 0;
    eng::GameObject* icon = RewardPanelKit::At(line, "icon");
    eng::GameObject* text = RewardPanelKit::At(line, "num");
    if (auto* img = icon ? icon->GetComponent<eng::Image>() : nullptr;
        img && kind >= 1 && kind <= static_cast<int>(Icons.size())) {
      img->sprite = Icons[kind - 1];
      icon->transform().SetLocalScale(glm::vec3(kind == 6 ? 0.8f : 1.0f));
    }
    RewardPanelKit::SetText(text, fmt::format("X{}", num));
  }
}

void TaskItem::GetStatusUpdatea(int status) {
  auto set = [](eng::GameObject* go, bool on) { RewardPanelKit::SetActive(go, on); };
  eng::GameObject* btn = getBtn.get() ? getBtn->gameObject() : nullptr;
  switch (status) {
    case Locked:
      set(bg1.get(), true), set(mask.get(), true), set(bg2.get(), false), set(btn, false),
          set(getTag.get(), false);
      break;
    case Claimable:
      set(bg2.get(), true), set(btn, true), set(bg1.get(), false), set(mask.get(), false),
          set(getTag.get(), false);
      break;
    case Claimed:
      set(bg1.get(), true), set(getTag.get(), true), set(bg2.get(), false), set(mask.get(), false),
          set(btn, false);
      break;
    default:
      // Returns before status_ is written, so status() keeps the last status applied.
      return;
  }
  status_ = status;
}

}  // namespace vireon
