/*
 * Adds both audio component types to the registry that ComponentRegistry::Get returns, in one
 * call.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"

namespace eng {

void RegisterAudioComponents() {
  auto& r = ComponentRegistry::Get();
  r.Register<AudioSource>();
  r.Register<AudioListener>();
}

}  // namespace eng
