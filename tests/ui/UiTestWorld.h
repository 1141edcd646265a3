#pragma once
// A small world for user-interface tests: the engine rooms the UI needs, stepped in frame
// order at a fixed step, a real player record in a scratch folder, and panel templates written
// into a scratch content root of their own.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "engine/io/PrefsStore.h"
#include "engine/io/Resources.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameConfig.h"
#include "game/core/UiText.h"
#include "game/progress/PlayerLocalData.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiComponents.h"

namespace vireon::testing {

struct UiTestWorld {
  UiTestWorld() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::path(VIREON_BINARY_DIR) / "test-scratch" / "ui" /
          (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "content");
    eng::Time::Reset();
    eng::TweenManager::Default().KillAll();
    RegisterGameUiComponents();
    eng::RegisterRenderComponents();
    auto& res = eng::Resources::Shared();
    res.ClearRoots();
    res.AddRoot(dir / "content");
    res.AddRoot(VIREON_CONTENT_DIR);
    res.AddRoot(std::filesystem::path(VIREON_BINARY_DIR) / "content");
    eng::SetTextReader([](std::string_view p) { return eng::Resources::Shared().LoadText(p); });
    UiText::Load();
    eng::Text::SetTable([](std::string_view key) { return UiText::Get(key); });
    GameConfigOptions options;
    options.dataDir = dir / "data";
    options.configFile = dir / "none.json";
    GameConfig::Setup(options);
    prefs.Load(dir / "prefs.json");
    PlayerLocalData::PullData(prefs);
    eng::UiSystem::SetScreenSize({720, 1280});
    world.SetActiveScene(world.CreateScene("Test"));
    input = eng::Input();  // nothing held or queued by an earlier test
  }
  ~UiTestWorld() {
    input = eng::Input();
    eng::TweenManager::Default().KillAll();
  }

  /// Writes a resource file under the scratch content root ("UIPanel/X/X" + ".json").
  void WriteResource(const std::string& path, const std::string& text) {
    const auto file = dir / "content" / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  /// One frame: input, UI events, Update, sequences, tweens, LateUpdate, layout, destroys.
  void Frame(float dt = 1.0f / 60.0f) {
    eng::Time::Advance(dt);
    ui.Layout(world);
    ui.ProcessInput(world, input);
    world.Update();
    world.StepCoroutines();
    eng::TweenManager::Default().Update(eng::Time::deltaTime, eng::Time::unscaledDeltaTime);
    world.LateUpdate();
    ui.Layout(world);
    world.FlushDestroys();
    input.BeginFrame();
  }
  void Run(float seconds, float dt = 1.0f / 60.0f) {
    const double end = eng::Time::time + seconds - 1e-6;
    while (eng::Time::time < end) Frame(dt);
  }

  std::filesystem::path dir;
  eng::World world;
  eng::UiSystem ui;
  /// The process-wide input, which the game reads (tests press and move it).
  eng::Input& input = eng::Input::Main();
  eng::PrefsStore prefs;
};

}  // namespace vireon::testing
