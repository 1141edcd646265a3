#include "engine/audio/AudioSystem.h"

#include <chrono>
#include <future>

#include "engine/audio/SimulatedAudioBackend.h"
#include "engine/io/Log.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"

namespace eng {

namespace {
std::future<std::shared_ptr<AudioBackend>>& Opening() {
  static std::future<std::shared_ptr<AudioBackend>> opening;
  return opening;
}

// The backend, once a device opened in the background is there (waiting for it if need be).
std::shared_ptr<AudioBackend>& Running() {
  static std::shared_ptr<AudioBackend> backend;
  if (Opening().valid()) backend = Opening().get();
  return backend;
}

std::shared_ptr<AudioBackend> OpenDevice(const AudioSettings& settings) {
  if (settings.headless) return std::make_shared<SimulatedAudioBackend>();
  std::string error;
  if (auto sdl = SdlAudioBackend::Open(settings.device, &error)) return sdl;
  // CI machines and servers often have no sound at all: the game runs on without it.
  log::Warn("Audio: no audio device ({}), using the simulated backend", error);
  return std::make_shared<SimulatedAudioBackend>();
}
}  // namespace

std::shared_ptr<AudioBackend> AudioSystem::Start(const AudioSettings& settings) {
  Running().reset();  // closes a previous device first: SDL_mixer has only one
  Running() = OpenDevice(settings);
  return Running();
}

void AudioSystem::StartInBackground(const AudioSettings& settings) {
  Running().reset();
  Opening() = std::async(std::launch::async, [settings] { return OpenDevice(settings); });
}

std::shared_ptr<AudioBackend> AudioSystem::backend() {
  if (!Running()) Running() = std::make_shared<SimulatedAudioBackend>();
  return Running();
}

void AudioSystem::SetBackend(std::shared_ptr<AudioBackend> backend) {
  Running() = std::move(backend);
}

void AudioSystem::Update(double dt) {
  if (Opening().valid() && Opening().wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return;  // nothing plays before the device is open
  if (Running()) Running()->Update(dt);
}

int AudioSystem::AttachTo(FrameLoop& loop) {
  return loop.Add(FrameLoop::Phase::Input, [] { Update(Time::unscaledDeltaTime); });
}

void AudioSystem::Shutdown() {
  Running().reset();
}

}  // namespace eng
