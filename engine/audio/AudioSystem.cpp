#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <future>

#include "engine/audio/DeviceAudioBackend.h"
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

// SDL reports devices coming and going from its own threads: the watch only raises a flag, the
// main thread acts on it in Update.
std::atomic<bool> g_deviceAdded{false}, g_deviceRemoved{false};
bool g_watching = false;
bool g_holdingAudio = false;

int WatchDevices(void*, SDL_Event* e) {
  if (e->type == SDL_AUDIODEVICEADDED && !e->adevice.iscapture) g_deviceAdded = true;
  if (e->type == SDL_AUDIODEVICEREMOVED && !e->adevice.iscapture) g_deviceRemoved = true;
  return 1;
}

void StartWatching() {
  if (!g_watching && SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
    SDL_AddEventWatch(WatchDevices, nullptr);
    g_watching = true;
  }
  // Kept up while no device is open, so that SDL goes on looking for one (hotplug).
  if (!g_holdingAudio) g_holdingAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void StopWatching() {
  if (g_holdingAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_holdingAudio = false;
  if (g_watching) {
    SDL_DelEventWatch(WatchDevices, nullptr);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  g_watching = false;
}

std::shared_ptr<AudioBackend> OpenDevice(const AudioSettings& settings) {
  if (settings.headless) return std::make_shared<SimulatedAudioBackend>();
  StartWatching();
  g_deviceAdded = g_deviceRemoved = false;  // the devices SDL lists at start are no news
  return std::make_shared<DeviceAudioBackend>(
      [device = settings.device](std::string* error) -> std::shared_ptr<AudioBackend> {
        return SdlAudioBackend::Open(device, error);
      });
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
  if (!Running()) return;
  Running()->Update(dt);  // first: a change of output starts from this frame's positions
  if (auto* device = dynamic_cast<DeviceAudioBackend*>(Running().get())) {
    if (g_deviceRemoved.exchange(false)) device->DeviceRemoved();
    if (g_deviceAdded.exchange(false)) device->DeviceAdded();
  }
}

int AudioSystem::AttachTo(FrameLoop& loop) {
  return loop.Add(FrameLoop::Phase::Input, [] { Update(Time::unscaledDeltaTime); });
}

void AudioSystem::Shutdown() {
  Running().reset();
  StopWatching();
}

}  // namespace eng
