#pragma once
// A world for the reward panels: the UI test world with the shipped templates, the panel
// manager, a manual wall clock, the headless audio backend, and a rewarded-video answerer the
// test decides (watched or not) on the next frame, as the ad facade does.
#include <deque>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/io/SecureRandom.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/time/Clock.h"
#include "game/core/TimeUtil.h"
#include "game/level/GameManager.h"
#include "game/level/RegisterLevelComponents.h"
#include "game/panels/PanelAds.h"
#include "game/panels/RegisterPanelComponents.h"
#include "game/ui/UIManager.h"
#include "tests/ui/UiTestWorld.h"

namespace vireon::testing {

/// 2026-12-24 00:00:00 UTC in ms.
inline constexpr int64_t kDay0 = 1798070400000;
inline constexpr int64_t kHour = 3600000;
inline constexpr int64_t kMinute = 60000;

struct RewardPanelWorld {
  RewardPanelWorld() {
    eng::AudioSystem::Start({.headless = true});
    RegisterPanelComponents();
    RegisterLevelComponents();
    eng::WallClock::SetCurrent(&clock);
    eng::MainThreadQueue::Shared().SetMainThread();
    // PanelAds hands the answer to the panel through the main-thread queue, a frame later.
    PanelAds::SetRewardBackend([this](PanelAds::Result done, const std::string& placement) {
      placements.push_back(placement);
      done(videoOk);
    });
    manager = UIManager::Instance();
  }
  ~RewardPanelWorld() {
    PanelAds::SetRewardBackend(nullptr);
    eng::SecureRandom::SetSource(nullptr);
    eng::WallClock::SetCurrent(nullptr);
    eng::AudioSystem::Shutdown();
  }

  void Frame() {
    eng::MainThreadQueue::Shared().Drain();
    w.Frame();
  }
  void Run(float seconds) {
    const double end = eng::Time::time + seconds - 1e-6;
    while (eng::Time::time < end) Frame();
  }
  /// Presses the button at `path` under the panel manager, as the driver's `click` does.
  bool Click(const std::string& path) {
    eng::GameObject* go = w.world.Find("UIManager/" + path);
    if (!go) {
      ADD_FAILURE() << "no object at " << path;
      return false;
    }
    w.ui.Layout(w.world);
    std::string error;
    return w.ui.Click(*go, error);
  }
  eng::GameObject* Find(const std::string& path) { return w.world.Find("UIManager/" + path); }

  UiTestWorld w;
  eng::ManualWallClock clock{kDay0 + 10 * kHour};
  UIManager* manager = nullptr;
  bool videoOk = true;
  std::deque<std::string> placements;
};

}  // namespace vireon::testing
