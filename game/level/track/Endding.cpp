/*
 * Hands the arriving line over to its ending: the state is set before the final heading, and the
 * song stops only if asked and an audio manager exists.
 */
#include "game/level/track/Endding.h"

#include "engine/core/GameObject.h"
#include "game/audio/AudioManager.h"
#include "game/level/LineController.h"

namespace vireon {

void Endding::OnTriggerEnter(eng::GameObject& other) {
  if (other.name() != "Line") return;
  auto* line = other.GetComponent<LineController>();
  if (!line) return;
  line->lineStatus = LineController::LineStatus::Ending;
  line->ChangeDirectionByAngle(endAngle);
  if (stopMusic)
    if (AudioManager* audio = AudioManager::Instance()) audio->StopMusic();
}

}  // namespace vireon
