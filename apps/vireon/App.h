#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "apps/vireon/Display.h"
#include "apps/vireon/Options.h"
#include "engine/core/CurrentInstance.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/PrefsStore.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/time/Clock.h"
#include "engine/time/FrameLoop.h"
#include "engine/ui/UiSystem.h"
#include "game/core/SceneUnloadLink.h"

namespace vireon {

/// The running game: engine rooms assembled in frame order, the boot, and the state the
/// driver reads. One per process, reached as App::Current().
class App : public eng::CurrentInstance<App> {
 public:
  explicit App(Options options);
  ~App();

  /// Prepares folders, content and the first scene. False if the start cannot go on.
  bool Boot();
  /// Thrown by Frame once SIGTERM or SIGINT has arrived: whatever runs frames (the window
  /// loop, a driver command) stops there, and the run ends as a closed window ends it.
  struct QuitSignalled {};
  /// One frame at the frame clock's step.
  void Frame();
  /// True once SIGTERM or SIGINT has arrived; the first call logs it and asks the game to quit.
  static bool QuitOnSignal();

  const Options& options() const { return options_; }
  eng::World& world() { return world_; }
  eng::SceneManager& scenes() { return scenes_; }
  eng::FrameLoop& loop() { return loop_; }
  /// Window (or none), renderer, render system and input hooks (started at Boot).
  Display& display() { return display_; }
  /// The preferences store in the data folder (loaded at Boot).
  eng::PrefsStore& prefs() { return prefs_; }
  /// The user interface: layout, pointer events and its 2D drawing.
  eng::UiSystem& ui() { return ui_; }
  eng::PhysicsSystem& physics() { return *physics_; }
  /// The wall clock the game reads; settable in headless runs (the driver's `now`).
  eng::ManualWallClock* manualClock() { return manualClock_.get(); }

  /// Loads a level by its level name as the wait panel does (built in, or its package in the
  /// data folder's "SaveData/"), sets it as the session's level and returns once it is active
  /// and has run one frame. False with `error` set if it cannot be loaded.
  bool LoadLevel(const std::string& name, std::string& error);

  /// The render scale setting (prefs.json, whole percent from 50 to 100, 0 for automatic;
  /// full scale when absent):
  /// `scale` 0.5 to 1, or negative for automatic; saved and applied at once.
  static constexpr const char* kRenderScaleKey = "RenderScale";
  void SetRenderScaleSetting(float scale);

  /// Work to run when the app shuts down (rooms release what they hold).
  void AtExit(std::function<void()> fn) { atExit_.push_back(std::move(fn)); }

 private:
  void ApplyRenderScale();

  Options options_;
  eng::World world_;
  eng::SceneManager scenes_{world_};
  SceneUnloadLink sceneUnload_{scenes_};  // sweeps the event bus when a scene goes
  std::unique_ptr<eng::FrameClock> frameClock_;
  std::unique_ptr<eng::ManualWallClock> manualClock_;
  eng::FrameLoop loop_;
  eng::PrefsStore prefs_;
  eng::UiSystem ui_;
  std::unique_ptr<eng::PhysicsSystem> physics_;
  Display display_;
  std::vector<std::function<void()>> atExit_;
};

}  // namespace vireon
