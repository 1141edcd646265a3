// One user-interface frame of the menu's carousel panel (6 pages, counters, buttons), headless
// with the null renderer: layout, hit test, the carousel's update and snap, and the 2D pass
// (text rasterised when its pixel size steps). The pages keep snapping back and forth so the
// scale animation runs in every measured frame.
#include <fstream>
#include <sstream>

#include <benchmark/benchmark.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneFormat.h"
#include "engine/core/World.h"
#include "engine/io/Resources.h"
#include "engine/render/RenderSystem.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/FScrollPage.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiComponents.h"

namespace vireon {

class TestCarouselPanel : public UIBase {
  ENG_COMPONENT(TestCarouselPanel)
};

}  // namespace vireon

static void BM_CarouselFrame(benchmark::State& state) {
  using namespace vireon;
  RegisterGameUiComponents();
  eng::ComponentRegistry::Get().Register<TestCarouselPanel>();
  auto& res = eng::Resources::Shared();
  res.ClearRoots();
  res.AddRoot(VIREON_CONTENT_DIR);
  res.AddRoot(std::string(VIREON_BINARY_DIR) + "/content");
  eng::World world;
  world.SetActiveScene(world.CreateScene("Bench"));
  eng::UiSystem ui;
  auto renderer = eng::MakeNullRenderer();
  eng::RenderSystem rs(*renderer);
  rs.AddOverlay([&](eng::DrawList& l) { ui.Draw(world, l); });
  std::ifstream in(VIREON_UI_FIXTURES "/CarouselPanel.json");
  std::stringstream text;
  text << in.rdbuf();
  eng::GameObject* panel = eng::LoadObjectsFromText(world, text.str(), "CarouselPanel");
  panel->transform().SetParent(UIManager::Instance()->transform(), false);
  auto* page = panel->GetComponentInChildren<FScrollPage>();
  page->Init(0);
  int frame = 0;
  for (auto _ : state) {
    if (state.range(0) && frame++ % 30 == 0) page->MoveToItemID((frame / 30) % 2);
    eng::Time::Advance(1.0 / 60);
    ui.Layout(world);
    benchmark::DoNotOptimize(ui.Raycast(world, {360, 640}));
    world.Update();
    world.StepCoroutines();
    eng::TweenManager::Default().Update(eng::Time::deltaTime, eng::Time::unscaledDeltaTime);
    world.LateUpdate();
    ui.Layout(world);
    rs.RenderFrame(world);
    world.FlushDestroys();
  }
  state.counters["quads"] = double(rs.lastList().ui.size());
}
BENCHMARK(BM_CarouselFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
