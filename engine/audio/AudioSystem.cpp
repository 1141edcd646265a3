#include "engine/audio/AudioSystem.h"

#include "engine/audio/SimulatedAudioBackend.h"
#include "engine/io/Log.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"

namespace eng {

namespace {
std::shared_ptr<AudioBackend>& Running() {
  static std::shared_ptr<AudioBackend> backend;
  return backend;
}
}  // namespace

std::shared_ptr<AudioBackend> AudioSystem::Start(const AudioSettings& settings) {
  Running().reset();  // closes a previous device first: SDL_mixer has only one
  if (settings.headless) {
    Running() = std::make_shared<SimulatedAudioBackend>();
    return Running();
  }
  std::string error;
  if (auto sdl = SdlAudioBackend::Open(settings.device, &error)) {
    Running() = std::move(sdl);
  } else {
    // CI machines and servers often have no sound at all: the game runs on without it.
    log::Warn("Audio: no audio device ({}), using the simulated backend", error);
    Running() = std::make_shared<SimulatedAudioBackend>();
  }
  return Running();
}

std::shared_ptr<AudioBackend> AudioSystem::backend() {
  if (!Running()) Running() = std::make_shared<SimulatedAudioBackend>();
  return Running();
}

void AudioSystem::SetBackend(std::shared_ptr<AudioBackend> backend) {
  Running() = std::move(backend);
}

void AudioSystem::Update(double dt) {
  if (Running()) Running()->Update(dt);
}

int AudioSystem::AttachTo(FrameLoop& loop) {
  return loop.Add(FrameLoop::Phase::Input, [] { Update(Time::unscaledDeltaTime); });
}

void AudioSystem::Shutdown() {
  Running().reset();
}

}  // namespace eng
