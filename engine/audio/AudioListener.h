#pragma once
#include "engine/core/Component.h"

namespace eng {

/// The ear of the scene. Sounds are not placed in space, so it only marks where the game's one
/// listener lives.
class AudioListener : public Component {
  ENG_COMPONENT(AudioListener)
};

}  // namespace eng
