#pragma once
// The whole game in this process, headless, driven by the same driver commands as the
// executable, with the level's objects at hand.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FixtureSong.h"
#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "engine/platform/Input.h"
#include "engine/tween/TweenManager.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"
#include "game/level/PanelRequests.h"
#include "game/progress/PlayerData.h"

struct LevelGameOptions {
  std::string scene = FixtureScenePath();  ///< scene file to start in
  bool newPlayer = true;
  int skin = 0;
};

/// A folder name unique to the running test (ctest runs tests side by side).
inline std::string TestScratchName(const std::string& what) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string n =
      what + "-" + (info ? std::string(info->test_suite_name()) + "-" + info->name() : "");
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') ch = '_';
  return n;
}

class LevelGame {
 public:
  explicit LevelGame(const std::string& name, const LevelGameOptions& o = {}) {
    namespace fs = std::filesystem;
    EnsureFixtureSong();
    vireon::PanelRequests::Clear();
    eng::TweenManager::Default().KillAll();
    // The one input of the process: nothing held or queued from an earlier test.
    eng::Input::Main() = eng::Input();
    const fs::path dir =
        fs::path(VIREON_BINARY_DIR) / "test-data" / TestScratchName("level-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    vireon::Options opt;
    opt.headless = true;
    opt.dataDir = dir.string();
    opt.scene = o.scene;
    vireon::PlayerData seed;
    seed.newPlayer = o.newPlayer;
    seed.UseSkin = o.skin;
    if (o.skin != 0) seed.OwnSkins = {0, o.skin};  // a skin worn is a skin owned
    const std::string record = seed.ToJson();
    opt.seedPrefs = (dir / "seed.json").string();
    std::ofstream(opt.seedPrefs) << nlohmann::json{{"Vireon2_0530", record}}.dump();
    app_ = std::make_unique<vireon::App>(opt);
    booted_ = app_->Boot();
    driver_ = std::make_unique<vireon::Driver>(*app_, out_);
  }

  bool booted() const { return booted_; }
  /// Runs driver lines; false at the first that fails.
  bool Run(const std::string& script) {
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && !driver_->RunLine(line)) return false;
    return true;
  }
  nlohmann::json Session() {
    return nlohmann::json::parse(vireon::GameManager::Instance()->DumpSession());
  }
  vireon::GameManager& gm() { return *vireon::GameManager::Instance(); }
  vireon::LineController& line() { return *gm().lineController.get(); }
  eng::GameObject* Find(const std::string& path) { return app_->world().Find(path); }
  vireon::App& app() { return *app_; }

 private:
  std::ostringstream out_;
  std::unique_ptr<vireon::App> app_;
  std::unique_ptr<vireon::Driver> driver_;
  bool booted_ = false;
};
