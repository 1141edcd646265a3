#include "apps/vireon/App.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <thread>

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Content.h"
#include "engine/core/ContentPackage.h"
#include "engine/io/Files.h"
#include "engine/io/FontFinder.h"
#include "engine/io/Log.h"
#include "engine/io/Paths.h"
#include "engine/io/Resources.h"
#include "engine/platform/CrashReporter.h"
#include "engine/platform/HeapPolicy.h"
#include "engine/platform/Input.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/QuitSignal.h"
#include "engine/platform/SystemLinks.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Text.h"
#include "game/ads/AdController.h"
#include "game/ads/AdmobManager.h"
#include "game/ads/AdsBoot.h"
#include "game/ads/BannerViewController.h"
#include "game/ads/PromoManager.h"
#include "game/ads/PromoWidgets.h"
#include "game/ads/RegisterAdsComponents.h"
#include "game/audio/AudioManager.h"
#include "game/boot/Loading.h"
#include "game/core/CentringSetting.h"
#include "game/core/ComfortSettings.h"
#include "game/core/GameConfig.h"
#include "game/core/SDKManager.h"
#include "game/core/TimingSettings.h"
#include "game/core/UiText.h"
#include "game/level/FocusPause.h"
#include "game/level/GameManager.h"
#include "game/level/LevelPackage.h"
#include "game/level/RegisterLevelComponents.h"
#include "game/level/TapToPlay.h"
#include "game/level/track/RegisterTrackComponents.h"
#include "game/mymusic/MySongs.h"
#include "game/mymusic/SongImports.h"
#include "game/net/DownloadMgr.h"
#include "game/net/NetworkChecker.h"
#include "game/net/NetworkTool.h"
#include "game/panels/NoticePanel.h"
#include "game/panels/PausePanel.h"
#include "game/panels/PromotedGames.h"
#include "game/panels/RegisterPanelComponents.h"
#include "game/progress/PlayerLocalData.h"
#include "game/progress/ProgressBoot.h"
#include "game/ui/GameSession.h"
#include "game/ui/KeyBindings.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiComponents.h"

namespace vireon {
namespace {

// The small panels list the promotion's apps, and the terms notice starts the banner and the
// preloads when the player accepts.
void ConnectAdsToPanels() {
  PromotedGames::SetSource([] {
    std::vector<PromotedGames::Game> games;
    if (const PromoManager* promo = PromoManager::Get())
      for (const AppData& a : promo->appList)
        games.push_back({a.name, a.packageName, a.description});
    return games;
  });
  PromotedGames::SetPainter([](eng::Transform& entry, int index) {
    AdController::Instance();  // the promotion service starts with the ads
    PromoWidgets::Paint(entry, index);
  });
  NoticePanel::SetAdStarter([] {
    BannerViewController& banner = BannerViewController::Instance();
    banner.SetIsBannerOrigin(true);
    banner.LoadAdOrigin();
    if (AdmobManager* admob = AdmobManager::GetInstance()) admob->ToAdmobPreloadAds();
  });
}

std::unique_ptr<eng::FrameClock> MakeFrameClock(const Options& o) {
  if (o.headless) return std::make_unique<eng::FixedFrameClock>(o.dt);
  return std::make_unique<eng::SteadyFrameClock>();
}
}  // namespace

App::App(Options options)
    : options_(std::move(options)), frameClock_(MakeFrameClock(options_)), loop_(*frameClock_) {
  // Level loads reuse the memory the last one freed instead of faulting in fresh pages.
  eng::HeapPolicy::KeepFreedMemory();
  eng::Time::Reset();
  eng::Time::fixedDeltaTime = static_cast<float>(options_.dt);
  if (options_.headless || options_.nowMs) {
    manualClock_ = std::make_unique<eng::ManualWallClock>(
        options_.nowMs.value_or(eng::SystemWallClock().NowMs()));
    eng::WallClock::SetCurrent(manualClock_.get());
  }
  // The window build opens its sound device once the window is up (Boot).
  if (options_.headless) eng::AudioSystem::Start({.headless = true});
  eng::RegisterAudioComponents();
  eng::PhysicsSystem::RegisterComponents();
  RegisterLevelComponents();
  RegisterTrackComponents();
  RegisterAdsComponents();
  using Phase = eng::FrameLoop::Phase;
  loop_.Add(Phase::MainQueue, [] { eng::MainThreadQueue::Shared().Drain(); });
  // A simulated clock outruns the loader's thread: wait for it, so runs are repeatable.
  scenes_.SetWaitForLoads(options_.headless);
  loop_.Add(Phase::MainQueue, [this] { scenes_.Update(); });
  physics_ = std::make_unique<eng::PhysicsSystem>(world_);
  physics_->fixedDeltaTime = static_cast<float>(options_.dt);
  physics_->Install(loop_);
  loop_.Add(Phase::Update, [this] { world_.Update(); });
  loop_.Add(Phase::Update, [] { DownloadMgr::Instance().Update(); });
  // Until the main panel exists, a granted revival goes back to its checkpoint here.
  loop_.Add(Phase::Update, [] { TapToPlay::ResumeWithoutMainPanel(); });
  // A finished import joins the carousel; a song dropped on the window starts one.
  loop_.Add(Phase::Update, [] { SongImports::Poll(); });
  loop_.Add(Phase::Sequences, [this] { world_.StepCoroutines(); });
  eng::TweenManager::Default().Attach(loop_);
  vireon::RegisterGameUiComponents();
  vireon::RegisterPanelComponents();
  vireon::RegisterBootComponents();
  ui_.Install(loop_);
  InstallGameUi();
  eng::AudioSystem::AttachTo(loop_);
  loop_.Add(Phase::LateUpdate, [this] { world_.LateUpdate(); });
  loop_.Add(Phase::EndOfFrame, [this] { world_.FlushDestroys(); });
}

App::~App() {
  FocusPause::Reset();
  TimingSettings::Attach(nullptr);
  CentringSetting::Attach(nullptr);
  SongImports::Cancel();
  SongImports::Attach(nullptr);
  ComfortSettings::Attach(nullptr);
  KeyBindings::Attach(nullptr, {});
  SDKManager::OnApplicationQuit();
  AdsBoot::Shutdown();
  for (auto it = atExit_.rbegin(); it != atExit_.rend(); ++it) (*it)();
  eng::AudioSystem::Shutdown();
  eng::WallClock::SetCurrent(nullptr);
}

bool App::Boot() {
  eng::MainThreadQueue::Shared().SetMainThread();
  if (!options_.dataDir.empty()) eng::Paths::SetDataDir(options_.dataDir);
  eng::Paths::StartLogFile();
  eng::CrashReporter::Install(eng::Paths::StateDir(), "vireon " VIREON_VERSION);
  for (const auto& report : eng::CrashReporter::TakeNewReports(eng::Paths::StateDir()))
    eng::log::Warn("an earlier run crashed; its report: {}", report.string());
  // Built-in resources: the shipped content/ folder, then what the build generated.
  auto& resources = eng::Resources::Shared();
  resources.ClearRoots();
  const auto roots = eng::Paths::ContentRoots();
  if (roots.empty()) {
    eng::log::Error("no game content beside {} (expected ../share/vireon/content)",
                    eng::Paths::ExecutableDir().string());
    return false;
  }
  for (const auto& root : roots) resources.AddRoot(root);
  eng::SetTextReader([](std::string_view path) { return eng::Resources::Shared().LoadText(path); });
  // The interface's words, before the first template loads.
  UiText::Load();
  eng::Text::SetTable([](std::string_view key) { return UiText::Get(key); });

  if (!options_.headless) eng::FontFinder::StartUiFontLookup();
  // Render components must be registered before the first scene loads.
  if (!display_.Start(loop_, world_, !options_.headless, options_.maxFps, options_.fullscreen))
    return false;
  if (!options_.headless) eng::AudioSystem::StartInBackground({});
  // A level's first turn must not be the first use of a shader: warm them up while the wait
  // panel covers the level, if the boot screen did not already.
  scenes_.AddSceneLoadedListener([this](const std::string& scene) {
    if (scene != "Main" && scene != "Loading") display_.RequestWarm();
  });
  // Only the menu and the boot screen are paced: a level draws every frame.
  display_.SetEveryFrame([this] {
    const std::string& scene = scenes_.activeSceneName();
    return scene != "Main" && scene != "Loading";
  });
  // Right after the input is read: a lost focus holds the level before anything sees a tap.
  loop_.Add(eng::FrameLoop::Phase::Input, [] { FocusPause::Update(eng::Input::Main()); });

  prefs_.Load();
  if (!options_.seedPrefs.empty()) {
    const auto text = eng::Files::ReadFile(options_.seedPrefs);
    if (!text || !prefs_.Merge(*text, options_.seedPrefs)) {
      eng::log::Error("--seed-prefs '{}' is not a JSON object of strings and integers",
                      options_.seedPrefs);
      return false;
    }
    prefs_.Save();
  }
  ApplyRenderScale();
  TimingSettings::Attach(&prefs_);
  CentringSetting::Attach(&prefs_);
  ComfortSettings::Attach(&prefs_);
  GameConfig::Setup({eng::Paths::DataDir(), options_.configFile, options_.contentUrl,
                     eng::Paths::ShippedPackages()});
  SongImports::Attach(&prefs_);
  MySongs::Reload();
  eng::log::Info("{}", GameConfig::contentSourceLine());
  NetworkTool::Init(GameConfig::hosts().documentHost);
  NetworkChecker::Init(GameConfig::hosts().probeSites);
  KeyBindings::Attach(&prefs_, GameConfig::hosts().keys);
  // A plain start reads the player record in the boot scene, before the services start;
  // the developer's ways in read it here.
  const bool plainStart = options_.scene.empty() && options_.level.empty();
  if (!plainStart) LoadProgress(prefs_);
  AudioManager::SetMusicSettingReader([] { return PlayerLocalData::GetOpenBGM(); });
  if (!plainStart) {  // the boot scene sets the switches from the record it reads
    AudioManager::Instance()->turnBGM = PlayerLocalData::GetOpenBGM();
    AudioManager::Instance()->turnSound = PlayerLocalData::GetOpenSound();
  }
  eng::SystemLinks::SetReferrer("refer_from_vireon2");
  // The window build hands links to the desktop; headless runs only record them.
  if (!options_.headless)
    eng::SystemLinks::SetOpener([](const std::string& url) {
      return SDL_OpenURL(eng::SystemLinks::DesktopAddress(url).c_str()) == 0;
    });
  // Ad networks, links, installed apps and analytics (the ad services start with the service
  // root, after the record: the adapters read its terms flags).
  AdsBoot::Setup({.headless = options_.headless, .prefs = &prefs_, .quit = [] {
                    eng::Input::Main().RequestQuit();
                  }});
  ConnectAdsToPanels();

  // The boot scene, level 0 and the menu ship in the build; the other levels are packages in
  // the data folder's SaveData/.
  scenes_.SetBuiltInScenes({"Loading", std::string(GameConfig::LevelNames[0]), "Main"});
  // The session's level package is mounted in the scene manager: close it while that exists.
  atExit_.push_back([] {
    if (!GameManager::HasInstance()) return;
    GameManager* gm = GameManager::Instance();
    if (gm->currentPackage) LevelPackages::Unload(*gm->currentPackage);
    gm->currentPackage.reset();
  });

  // The panel manager lives for the whole process: the level's revive and result panels
  // are its panels.
  UIManager::Instance();
  // The pause of a run sits with the panels, over every level.
  PausePanel::Install();

  if (!options_.scene.empty()) return scenes_.LoadSceneFile(options_.scene);
  if (!options_.level.empty()) {
    std::string error;
    if (LoadLevel(options_.level, error)) return true;
    eng::log::Error("--level {}: {}", options_.level, error);
    return false;
  }
  Loading::SetStore(&prefs_);
  return scenes_.LoadScene("Loading");
}

void App::ApplyRenderScale() {
  // Full scale unless the setting or the flag says otherwise: on the software rasteriser the
  // stretch of a smaller picture costs more than it saves (the automatic mode finds that out).
  float scale = 1.0f;
  if (prefs_.HasKey(kRenderScaleKey)) {
    const int64_t percent = prefs_.GetInt(kRenderScaleKey, 100);
    scale = percent == 0 ? -1.0f : float(std::clamp<int64_t>(percent, 50, 100)) / 100.0f;
  }
  if (options_.renderScale == "auto")
    scale = -1;
  else if (!options_.renderScale.empty())
    scale = std::strtof(options_.renderScale.c_str(), nullptr);
  display_.SetRenderScale(scale);
}

void App::SetRenderScaleSetting(float scale) {
  prefs_.SetInt(kRenderScaleKey, scale < 0 ? 0 : std::lround(std::clamp(scale, 0.5f, 1.0f) * 100));
  prefs_.Save();
  display_.SetRenderScale(scale);
}

bool App::QuitOnSignal() {
  const int signal = eng::QuitSignal::Raised();
  if (!signal) return false;
  if (!eng::Input::Main().quitRequested())
    eng::log::Info("signal {}: quitting as when the window is closed", signal);
  eng::Input::Main().RequestQuit();
  return true;
}

void App::Frame() {
  if (QuitOnSignal()) throw QuitSignalled{};
  loop_.Step();
}

bool App::LoadLevel(const std::string& name, std::string& error) {
  int id = GameConfig::LevelIdOf(name);
  if (id < 0) id = MySongs::LevelIdOfScene(name);  // an imported song's level
  if (id < 0) {
    error = "no level named '" + name + "'";
    return false;
  }
  GameManager* gm = GameManager::Instance();
  gm->curLevelID = id;
  auto op = gm->PreloadLoadingScene(name);
  // The scene is read on a worker thread. Wait for it in wall time without running frames,
  // so a run's game time never depends on how fast the file was parsed.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (op && !op->isDone && !op->failed && std::chrono::steady_clock::now() < giveUp) {
    scenes_.Update();
    if (!op->isDone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!op || !op->isDone || op->failed) {
    error = "level '" + name + "' could not be loaded";
    return false;
  }
  Frame();
  return true;
}

}  // namespace vireon
