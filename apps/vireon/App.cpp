#include "apps/vireon/App.h"

#include "engine/io/Log.h"
#include "engine/time/Time.h"

namespace vireon {
namespace {
App* gApp = nullptr;

std::unique_ptr<eng::FrameClock> MakeFrameClock(const Options& o) {
  if (o.headless) return std::make_unique<eng::FixedFrameClock>(o.dt);
  return std::make_unique<eng::SteadyFrameClock>();
}
}  // namespace

App::App(Options options)
    : options_(std::move(options)), frameClock_(MakeFrameClock(options_)), loop_(*frameClock_) {
  gApp = this;
  eng::Time::Reset();
  eng::Time::fixedDeltaTime = static_cast<float>(options_.dt);
  if (options_.headless || options_.nowMs) {
    manualClock_ = std::make_unique<eng::ManualWallClock>(
        options_.nowMs.value_or(eng::SystemWallClock().NowMs()));
    eng::WallClock::SetCurrent(manualClock_.get());
  }
  using Phase = eng::FrameLoop::Phase;
  loop_.Add(Phase::MainQueue, [this] { scenes_.Update(); });
  loop_.Add(Phase::Update, [this] { world_.Update(); });
  loop_.Add(Phase::Sequences, [this] { world_.StepCoroutines(); });
  loop_.Add(Phase::LateUpdate, [this] { world_.LateUpdate(); });
  loop_.Add(Phase::EndOfFrame, [this] { world_.FlushDestroys(); });
}

App::~App() {
  for (auto it = atExit_.rbegin(); it != atExit_.rend(); ++it) (*it)();
  eng::WallClock::SetCurrent(nullptr);
  if (gApp == this) gApp = nullptr;
}

App* App::Current() { return gApp; }

bool App::Boot() {
  if (!options_.scene.empty()) return scenes_.LoadSceneFile(options_.scene);
  if (!options_.level.empty()) return scenes_.LoadScene(options_.level);
  // Until the boot scene exists the plain start runs an empty scene.
  world_.SetActiveScene(world_.CreateScene("Empty"));
  return true;
}

}  // namespace vireon
