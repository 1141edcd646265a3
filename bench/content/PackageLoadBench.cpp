// Opening a downloaded level package and loading its scene until it is active: the wait
// panel's work when a level starts. Every package is measured; the largest is the goal's case.
// Run: build/release/bench/content/bench_content
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioComponents.h"
#include "engine/core/ContentPackage.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/io/ZipPackage.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "game/core/GameConfig.h"
#include "game/level/RegisterLevelComponents.h"
#include "game/level/track/RegisterTrackComponents.h"

namespace fs = std::filesystem;

namespace {

fs::path PackageFile(int level) {
  std::string name(vireon::GameConfig::LevelNames[level]);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return fs::path(VIREON_BINARY_DIR) / "server" / "Vireon2" /
         std::string(vireon::GameConfig::resVersion) / name;
}

void Register() {
  static bool done = false;
  if (done) return;
  done = true;
  eng::PhysicsSystem::RegisterComponents();
  eng::RegisterAudioComponents();
  eng::RegisterRenderComponents();
  vireon::RegisterLevelComponents();
  vireon::RegisterTrackComponents();
  eng::Resources::Shared().AddRoot(VIREON_CONTENT_DIR);
  eng::Resources::Shared().AddRoot(fs::path(VIREON_BINARY_DIR) / "content");
}

// File read, zip opened and mounted, scene parsed on the worker and built and activated on
// this thread; then everything is unloaded again outside the timing.
void BM_OpenPackageAndLoadScene(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const fs::path file = PackageFile(level);
  if (!fs::exists(file)) {
    state.SkipWithError("packages not built (target packages)");
    return;
  }
  Register();
  const std::string lower = file.filename().string();
  const std::string scene(vireon::GameConfig::LevelNames[level]);
  size_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<eng::World>();
    auto scenes = std::make_unique<eng::SceneManager>(*world);
    auto physics = std::make_unique<eng::PhysicsSystem>(*world);
    state.ResumeTiming();
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto pkg =
        eng::ContentPackage::Open(lower, std::move(bytes), &eng::Resources::Shared(), scenes.get());
    if (!pkg) {
      state.SkipWithError("package did not open");
      return;
    }
    auto op = scenes->LoadSceneAsync(scene);
    while (!op->isDone) scenes->Update();
    if (op->failed) {
      state.SkipWithError("scene did not load");
      return;
    }
    state.PauseTiming();
    objects = world->objectCount();
    pkg->Close();
    scenes.reset();
    physics.reset();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["package_bytes"] = static_cast<double>(fs::file_size(file));
  state.counters["objects"] = static_cast<double>(objects);
  state.SetLabel(lower);
}

// The package's pictures decoded into textures, as the level's first frame does on the main
// thread (a fresh renderer each time, so nothing is cached).
void BM_LoadPackageTextures(benchmark::State& state) {
  const fs::path file = PackageFile(static_cast<int>(state.range(0)));
  std::ifstream in(file, std::ios::binary);
  auto pkg = eng::ZipPackage::OpenMemory(
      file.filename().string(),
      std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  if (!pkg) {
    state.SkipWithError("packages not built (target packages)");
    return;
  }
  std::vector<std::string> pictures;
  for (const std::string& e : pkg->entries())
    if (e.rfind("Textures/", 0) == 0) pictures.push_back(e);
  int64_t loaded = 0;
  for (auto _ : state) {
    auto renderer = eng::MakeNullRenderer();
    renderer->SetTextureReader([&](std::string_view p) { return pkg->Read(p); });
    for (const std::string& p : pictures) loaded += renderer->LoadTexture(p) != 0;
  }
  state.counters["pictures"] = static_cast<double>(pictures.size());
  if (loaded != int64_t(pictures.size()) * int64_t(state.iterations()))
    state.SkipWithError("a picture did not load");
}

}  // namespace

BENCHMARK(BM_LoadPackageTextures)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenPackageAndLoadScene)
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
