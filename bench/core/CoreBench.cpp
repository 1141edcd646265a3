// Object model costs: copying a prefab, and one Update pass over many components.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneFormat.h"
#include "engine/core/World.h"

namespace {

struct Spinner : eng::Component {
  ENG_COMPONENT(Spinner)
  float speed = 90;
  float angle = 0;
  eng::Handle<eng::GameObject> target;
  void Fields(eng::FieldList& f) override { f("speed", speed)("target", target); }
  void Update() override { angle += speed * 0.016f; }
};

// Five runs, their median and spread in milliseconds.
void FiveRunsInMs(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

// A small prefab: root with a child, two components, one inner reference.
eng::GameObject* MakeTemplate(eng::World& world) {
  eng::GameObject* root = world.CreateObject("tile");
  eng::GameObject* child = world.CreateObject("deco", &root->transform());
  root->AddComponent<Spinner>()->target = child;
  child->AddComponent<Spinner>();
  root->SetActive(false);
  return root;
}

void BM_Instantiate10k(benchmark::State& state) {
  eng::ComponentRegistry::Get().Register<Spinner>();
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<eng::World>();
    eng::GameObject* tpl = MakeTemplate(*world);
    state.ResumeTiming();
    for (int i = 0; i < 10000; ++i) eng::Instantiate(*tpl);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Instantiate10k)->Apply(FiveRunsInMs);

// A scene file of 1000 tiles (each with its declared fields) and a dump of every object: the
// per-type field tables are read once per component in both.
std::string TileScene() {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < 1000; ++i) {
    if (i) text += ',';
    text += R"({"name": "tile", "components": [{"type": "Spinner", "speed": )" + std::to_string(i) +
            "}]}";
  }
  return text + "]}";
}

void BM_LoadScene1k(benchmark::State& state) {
  eng::ComponentRegistry::Get().Register<Spinner>();
  const std::string text = TileScene();
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<eng::World>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(eng::LoadObjectsFromText(*world, text, "bench"));
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadScene1k)->Apply(FiveRunsInMs);

void BM_DumpFields10k(benchmark::State& state) {
  eng::World world;
  std::vector<Spinner*> spinners;
  spinners.reserve(10000);
  for (int i = 0; i < 10000; ++i)
    spinners.push_back(world.CreateObject("s")->AddComponent<Spinner>());
  for (auto _ : state)
    for (Spinner* s : spinners) benchmark::DoNotOptimize(eng::DumpFields(*s));
}
BENCHMARK(BM_DumpFields10k)->Apply(FiveRunsInMs);

void BM_Update10k(benchmark::State& state) {
  eng::World world;
  for (int i = 0; i < 10000; ++i) world.CreateObject("s")->AddComponent<Spinner>();
  world.Update();  // Start
  for (auto _ : state) world.Update();
}
BENCHMARK(BM_Update10k)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The text of the largest real level (levelgen's output in the build), parsed only: the
// reader's share of a level load.
void BM_ParseLargestLevel(benchmark::State& state) {
  std::ifstream in(std::string(VIREON_BINARY_DIR) + "/content/Scenes/Dragon Quest.json",
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  if (bytes.empty()) {
    state.SkipWithError("no Dragon Quest.json in the build's content");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(eng::ParseScene(bytes, "bench").scene);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseLargestLevel)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
