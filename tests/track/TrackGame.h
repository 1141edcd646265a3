#pragma once
// The whole game in this process, headless, on a small scene of the test's own: the line on a
// wide floor, its tail templates, and whatever track pieces the test adds.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderSettings.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"
#include "game/level/PanelRequests.h"
#include "game/level/track/TrackRandom.h"
#include "game/progress/PlayerData.h"

/// A braced list of one object reaches a json parameter as that object under clang and as a
/// list of one under gcc: both mean the list.
inline nlohmann::json AsList(nlohmann::json j) {
  if (j.is_null()) return nlohmann::json::array();
  return j.is_array() ? j : nlohmann::json::array({std::move(j)});
}

struct TrackGameOptions {
  int skin = 0;
  float lineSpeed = 2;  ///< the line's mainObjects.Speed
  bool floor = true;    ///< a wide floor under the line, so it stays grounded
  /// Runs after the process-wide state is reset and before the scene loads (scene-wide fog).
  std::function<void()> beforeScene;
};

class TrackGame {
 public:
  using json = nlohmann::json;

  /// `objects`: scene objects in the scene format, added to the line and its templates.
  TrackGame(const std::string& name, json objects, const TrackGameOptions& o = {}) {
    namespace fs = std::filesystem;
    objects = AsList(std::move(objects));
    vireon::PanelRequests::Clear();
    eng::TweenManager::Default().KillAll();
    eng::RenderSettings::Get().Reset();
    vireon::TrackRandom::Seed(vireon::TrackRandom::kDefaultSeed);
    eng::Input::Main() = eng::Input();
    if (o.beforeScene) o.beforeScene();
    // Each case of a table runs in its own process under ctest: a folder per test name.
    std::string unique = "track-" + name;
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
      unique += std::string("-") + info->test_suite_name() + "-" + info->name();
    for (char& ch : unique)
      if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') ch = '_';
    const fs::path dir = fs::path(VIREON_BINARY_DIR) / "test-data" / unique;
    fs::remove_all(dir);
    fs::create_directories(dir);

    json all = std::move(objects);
    if (o.floor)
      all.push_back({{"name", "Floor"},
                     {"position", {0, -0.5, 0}},
                     {"scale", {4000, 1, 4000}},
                     {"static", true},
                     {"components", json::array({{{"type", "BoxCollider"}}})}});
    all.push_back({{"name", "rootTail"}});
    all.push_back(
        {{"id", 9001},
         {"name", "Tail2"},
         {"active", false},
         {"scale", {0.9, 0.9, 0}},
         {"components", json::array({{{"type", "MeshRenderer"}, {"material", "TrackTail2"}}})}});
    all.push_back(
        {{"id", 9002},
         {"name", "Tail"},
         {"active", false},
         {"scale", {0.9, 0.9, 0}},
         {"components", json::array({{{"type", "MeshRenderer"}, {"material", "TrackTail"}}})}});
    all.push_back({{"id", 9000},
                   {"name", "Line"},
                   {"position", {0, 0.5, 0}},
                   {"components",
                    {{{"type", "BoxCollider"}},
                     {{"type", "Rigidbody"}, {"isKinematic", true}},
                     {{"type", "MeshRenderer"}, {"material", "TrackHead"}},
                     {{"type", "LineController"},
                      {"mainObjects.Tail", 9002},
                      {"mainObjects.Tail2", 9001},
                      {"mainObjects.Speed", o.lineSpeed}}}}});
    const fs::path scene = dir / "scene.json";
    std::ofstream(scene) << json{{"objects", all}}.dump();

    vireon::Options opt;
    opt.headless = true;
    opt.dataDir = dir.string();
    opt.scene = scene.string();
    vireon::PlayerData seed;
    seed.newPlayer = false;
    seed.UseSkin = o.skin;
    if (o.skin != 0) seed.OwnSkins = {0, o.skin};  // a skin worn is a skin owned
    opt.seedPrefs = (dir / "seed.json").string();
    std::ofstream(opt.seedPrefs) << json{{"Vireon2_0530", seed.ToJson()}}.dump();
    app_ = std::make_unique<vireon::App>(opt);
    booted_ = app_->Boot();
    driver_ = std::make_unique<vireon::Driver>(*app_, out_);
    if (booted_) app_->Frame();  // every object has started
  }

  bool booted() const { return booted_; }
  vireon::App& app() { return *app_; }
  vireon::GameManager& gm() { return *vireon::GameManager::Instance(); }
  vireon::LineController& line() { return *gm().lineController.get(); }
  eng::GameObject& lineObject() { return *line().gameObject(); }
  eng::GameObject* Find(const std::string& path) { return app_->world().Find(path); }
  template <class T>
  T* Get(const std::string& path) {
    eng::GameObject* go = Find(path);
    return go ? go->GetComponent<T>() : nullptr;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) app_->Frame();
  }
  /// Runs frames until `seconds` more of game time have passed.
  void Seconds(double seconds) {
    const double end = eng::Time::time + seconds - 1e-9;
    while (eng::Time::time < end) app_->Frame();
  }
  /// The physics message of `who` entering the volume at `path`, as the physics step sends it.
  void Enter(const std::string& path, eng::GameObject& who) {
    eng::GameObject* volume = Find(path);
    ASSERT_NE(volume, nullptr) << path;
    volume->SendTriggerEnter(who);
  }
  void Enter(const std::string& path) { Enter(path, lineObject()); }
  /// The line runs (status Move) without the song or a tail, standing on the floor.
  void SetStatus(vireon::LineController::LineStatus s) { line().lineStatus = s; }

  bool Run(const std::string& script) {
    std::istringstream in(script);
    for (std::string l; std::getline(in, l);)
      if (!l.empty() && !driver_->RunLine(l)) return false;
    return true;
  }
  std::string output() const { return out_.str(); }

 private:
  std::ostringstream out_;
  std::unique_ptr<vireon::App> app_;
  std::unique_ptr<vireon::Driver> driver_;
  bool booted_ = false;
};

/// A scene object in the scene format.
inline nlohmann::json Obj(const std::string& name, glm::vec3 pos = glm::vec3(0),
                          nlohmann::json components = nlohmann::json::array(),
                          nlohmann::json children = nlohmann::json::array()) {
  nlohmann::json o = {{"name", name}, {"position", {pos.x, pos.y, pos.z}}};
  o["components"] = AsList(std::move(components));
  if (!children.empty()) o["children"] = AsList(std::move(children));
  return o;
}

inline glm::vec3 V(const nlohmann::json& a) {
  return glm::vec3(a[0], a[1], a[2]);
}
