/*
 * Keeps panels from opening over a moving line, except the revive and result panels.
 */
#include "game/level/RunGate.h"

#include "game/level/FocusPause.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"

namespace vireon {

bool RunGate::LineMoving() {
  // A focus pause counts as not moving, so any panel may open during it.
  if (!GameManager::HasInstance() || FocusPause::paused()) return false;
  const LineController* line = GameManager::Instance()->lineController.get();
  if (!line) return false;
  using S = LineController::LineStatus;
  return line->lineStatus == S::Move || line->lineStatus == S::Fly || line->lineStatus == S::Ending;
}

bool RunGate::OpensOverARun(UIType type) {
  return type == UIType::REVIVEPANEL || type == UIType::SUCCEDPANEL;
}

bool RunGate::MayShow(UIType type) {
  // SUCCEDPANEL passes even while the status is still Ending.
  return OpensOverARun(type) || !LineMoving();
}

}  // namespace vireon
