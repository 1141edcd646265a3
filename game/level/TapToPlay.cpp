#include "game/level/TapToPlay.h"

#include <string>

#include "engine/core/SceneManager.h"
#include "engine/io/Log.h"
#include "engine/platform/Input.h"
#include "game/core/GameConfig.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"
#include "game/level/PanelRequests.h"
#include "game/mymusic/MySongs.h"

namespace vireon {
namespace {
bool HasMainPanel() {
  PanelRequests::Host* host = PanelRequests::host();
  return host && host->Showing(UIType::MAINPANEL).has_value();
}
}  // namespace

bool TapToPlay::ResumeWithoutMainPanel() {
  if (!GameManager::HasInstance()) return false;
  GameManager* gm = GameManager::Instance();
  if (!gm || (!gm->IsRevive && !gm->IsRestart) || HasMainPanel()) return false;
  const bool revived = gm->IsRevive;
  // A retry reloads the level, which starts fresh: only a revival goes back to the checkpoint.
  if (revived) gm->RespawnGame();
  gm->IsRevive = false;
  gm->IsRestart = false;
  return revived;
}

void TapToPlay::Update(const eng::Input& in) {
  if (reload_ && !reload_->isDone && !reload_->failed) return;
  reload_.reset();
  if (HasMainPanel()) return;
  GameManager* gm = GameManager::Instance();
  LineController* line = gm ? gm->lineController.get() : nullptr;
  if (line != line_.get()) {  // a level scene came in: its run has not started
    line_ = line;
    running_ = false;
  }
  if (ResumeWithoutMainPanel()) running_ = false;
  if (!line || line->lineStatus != LineController::LineStatus::Idle) return;
  if (PanelRequests::IsShowing(UIType::REVIVEPANEL) ||
      PanelRequests::IsShowing(UIType::SUCCEDPANEL))
    return;
  if (!in.pointerDown() && !in.keyDown(eng::Key::Space)) return;
  if (!running_) {
    gm->gameStart();
    line->keydown = true;  // the starting press must not also turn the line
    running_ = true;
    return;
  }
  // The run is over and no result panel took it (none could be shown): play the level again.
  const std::string level = MySongs::SceneName(gm->curLevelID);
  reload_ = gm->PreloadLoadingScene(level);
  if (!reload_) eng::log::Error("restart: level '{}' could not be loaded", level);
  running_ = false;
}

}  // namespace vireon
