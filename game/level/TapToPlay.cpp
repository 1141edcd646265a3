#include "game/level/TapToPlay.h"

#include <string>

#include "engine/core/SceneManager.h"
#include "engine/io/Log.h"
#include "engine/platform/Input.h"
#include "game/core/GameConfig.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"

namespace vireon {

void TapToPlay::Update(const eng::Input& in) {
  if (reload_ && !reload_->isDone && !reload_->failed) return;
  reload_.reset();
  if (!in.pointerDown() && !in.keyDown(eng::Key::Space)) return;
  GameManager* gm = GameManager::Instance();
  LineController* line = gm ? gm->lineController.get() : nullptr;
  if (!line || line->lineStatus != LineController::LineStatus::Idle) return;
  if (!running_) {
    gm->gameStart();
    line->keydown = true;  // the starting press must not also turn the line
    running_ = true;
    return;
  }
  const std::string level(GameConfig::LevelNames[gm->curLevelID]);
  reload_ = gm->PreloadLoadingScene(level);
  if (!reload_) eng::log::Error("restart: level '{}' could not be loaded", level);
  running_ = false;
}

}  // namespace vireon
