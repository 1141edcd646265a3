#include "game/level/GameManager.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/ContentPackage.h"
#include "engine/core/SceneFormat.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/io/ZipPackage.h"
#include "engine/render/Camera.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameEvents.h"
#include "game/level/LineController.h"
#include "game/level/PanelRequests.h"
#include "game/level/TrackReset.h"
#include "game/level/track/CameraController.h"
#include "game/mymusic/MySongs.h"

namespace vireon {
namespace {

using json = nlohmann::json;

// The package's song as a sound resource name ("Audios/Music/DragonQuest"), if it holds one.
std::optional<std::string> SongOf(const eng::ContentPackage& package) {
  // The first entry that fits wins, in the package's own order. It must lie directly in the
  // folder, since a further '/' rules it out, and needs at least one character between folder and
  // suffix: these take 13 + 4 characters, so 18 is the minimum. "Audios/Music/A.ogg" gives
  // "Audios/Music/A".
  constexpr std::string_view kFolder = "Audios/Music/", kSuffix = ".ogg";
  if (!package.zip()) return std::nullopt;
  for (const std::string& entry : package.zip()->entries()) {
    const std::string_view e(entry);
    if (e.size() > kFolder.size() + kSuffix.size() && e.starts_with(kFolder) &&
        e.ends_with(kSuffix) && e.find('/', kFolder.size()) == std::string_view::npos)
      return std::string(e.substr(0, e.size() - kSuffix.size()));
  }
  return std::nullopt;
}

// By value: a reset may add or remove entries of the list it came from.
// NOLINTNEXTLINE(performance-unnecessary-value-param): the copy is the point (above)
void ResetAll(std::vector<eng::Handle<eng::Component>> list) {
  // A handle whose component is gone gives null, which dynamic_cast passes on, so the entry is
  // skipped.
  for (const auto& h : list)
    if (auto* piece = dynamic_cast<TrackReset*>(h.get())) piece->reset();
}

json PathOf(const eng::Component* c) {
  if (!c || !c->gameObject()) return nullptr;
  return c->gameObject()->path();
}

json Paths(const std::vector<eng::Handle<eng::Component>>& list) {
  json out = json::array();
  for (const auto& h : list) out.push_back(PathOf(h.get()));
  return out;
}

}  // namespace

void GameManager::Fields(eng::FieldList& f) {
  f("curLevelID", curLevelID)("IsAuto", IsAuto)("gamePercent", gamePercent)("endTime", endTime)(
      "crownCount", crownCount)("diaCount", diaCount)("tempDiaCount", tempDiaCount)(
      "IsRevive", IsRevive)("IsRestart", IsRestart)("RevivedCount", RevivedCount)(
      "DiamondRevivedCount", DiamondRevivedCount)("UnlockLevels", UnlockLevels)(
      "OpenGuide", OpenGuide)("IsUnlockLeveling", IsUnlockLeveling)("IsDialing", IsDialing)(
      "bundleLength", bundleLength);
}

void GameManager::Awake() {
  ComponentSingleton::Awake();
  if (Instance() != this) {
    // A second session (a scene that carries one) gives way to the first.
    eng::Destroy(gameObject());
    return;
  }
  if (!transform()->parent()) world().DontDestroyOnLoad(gameObject());
  TriggerScriptList.clear();
  ChangColorList.clear();
  UnlockLevels = {0};
  ItemIdx.clear();
  for (int i = 0; i < GameConfig::LevelCount(); ++i)
    ItemIdx[std::string(GameConfig::LevelNames[i])] = i;
}

void GameManager::gameStart() {
  // The pieces are forgotten here, not reset. To get them back to their first state, ResetAnim has
  // to run beforehand, while the lists still hold them.
  TriggerScriptList.clear();
  ChangColorList.clear();
  if (LineController* line = lineController.get()) line->LineMove();
}

void GameManager::ResetGame() {
  crownCount = 0;
  diaCount = 0;
  tempDiaCount = 0;
  if (LineController* line = lineController.get()) {
    line->timeCount = 0;
    line->groundTime = 0;
    line->respawnTime = 0;
    line->respawnCount = 0;
  }
}

void GameManager::RespawnGame() {
  tempDiaCount = 0;
  // Clock and heading are restored before the camera is placed and GameResume goes out.
  // LineRespawn does not move the line: endShowPanel has already put it at respawnPos.
  if (LineController* line = lineController.get()) line->LineRespawn();
  if (CameraController* camera = cameraController.get()) camera->ResetCameraPosition();
  EventManager<GameSceneEvent, bool>::PostNotification(GameSceneEvent::GameResume, this, false);
}

void GameManager::ResetAnim() {
  // Clearing after the resets also drops whatever a piece adds to the list while it resets.
  ResetAll(TriggerScriptList);
  TriggerScriptList.clear();
  ResetAll(ChangColorList);
  ChangColorList.clear();
}

void GameManager::gameStop() {
  // The lists survive, so a later ResetAnim resets the same pieces again; reset() has to bear
  // repeated calls.
  ResetAll(TriggerScriptList);
  ResetAll(ChangColorList);
}

void GameManager::resetCamera(BaseLens& lens) {
  if (CameraController* camera = cameraController.get()) camera->ResetToLens(lens);
}

std::shared_ptr<eng::SceneLoadOperation> GameManager::PreloadLoadingScene(
    const std::string& scenesName) {
  eng::SceneManager* scenes = eng::SceneManager::Current();
  if (!scenes) {
    eng::log::Error("PreloadLoadingScene: no scene manager");
    return nullptr;
  }
  // An imported song's level lives in its own package under MyMusic/, named by its scene.
  const int imported = MySongs::LevelIdOfScene(scenesName);
  const ImportedSong* song = MySongs::Of(imported);
  const std::string packageName =
      song ? song->levelName : GameConfig::ContentFileName(GameConfig::LevelIdOf(scenesName));
  if (currentPackage && currentPackage->name != packageName) {
    LevelPackages::Unload(*currentPackage);
    currentPackage.reset();
  }
  const bool validLevel = curLevelID >= 0 && curLevelID < GameConfig::LevelCount();
  const std::string levelName =
      validLevel && !song ? std::string(GameConfig::LevelNames[curLevelID]) : scenesName;
  const bool builtIn = scenes->IsBuiltIn(levelName);
  // An already open package of this level is kept: opening it twice would fail.
  if (!builtIn && !currentPackage && !packageName.empty())
    currentPackage =
        LevelPackages::OpenFile(packageName, song ? MySongs::PackageFile(*song).string()
                                                  : GameConfig::saveDataURL() + packageName);
  auto op = scenes->LoadSceneAsync(scenesName);
  if (op) op->allowSceneActivation = true;
  // This thread would wait for the scene's text anyway: it opens the package's song meanwhile,
  // and the level's line finds it open.
  preloadedSong.reset();
  if (op && !op->failed && currentPackage && currentPackage->content)
    if (auto song = SongOf(*currentPackage->content))
      preloadedSong = eng::AudioClip::LoadResource(*song);
  if (!builtIn) eng::log::Info("PreloadLoadingScene: {} , {}", scenesName, Scenedictionary.size());
  return op;
}

std::string GameManager::DumpSession() const {
  // The declared fields, then what the scene files never set: references, the run's lists,
  // the panels asked for, the line and the camera.
  json j = json::parse(eng::DumpFields(*this));
  j["lineController"] = PathOf(lineController.get());
  j["cameraController"] = cameraController ? json("set") : json(nullptr);
  j["TriggerScriptList"] = Paths(TriggerScriptList);
  j["ChangColorList"] = Paths(ChangColorList);
  // The last argument turns exceptions off: bad text gives a discarded value, which becomes null
  // below. The result replaces the plain string that DumpFields wrote under this key.
  j["bundleLength"] = json::parse(bundleLength, nullptr, false);
  if (j["bundleLength"].is_discarded()) j["bundleLength"] = nullptr;
  j["mainScene"] = PathOf(mainScene.get());
  j["Scenedictionary"] = Scenedictionary.size();
  j["currentPackage"] = currentPackage ? json(currentPackage->name) : json(nullptr);
  j["ItemIdx"] = ItemIdx;
  auto names = [](const std::vector<UIType>& types) {
    json out = json::array();
    for (UIType t : types) out.push_back(UITypeName(t));
    return out;
  };
  // A panel that closed itself is no longer up, whatever the level side asked for.
  std::vector<UIType> up;
  for (UIType t : PanelRequests::showing())
    if (PanelRequests::IsShowing(t)) up.push_back(t);
  j["panels"] = {{"requested", names(PanelRequests::requests())}, {"showing", names(up)}};
  if (LineController* line = lineController.get())
    j["line"] = json::parse(line->DumpJson());
  else
    j["line"] = nullptr;
  j["camera"] = nullptr;
  if (eng::Camera* cam = world().FindObjectOfType<eng::Camera>()) {
    const glm::vec3 p = cam->transform()->position();
    j["camera"] = {{"name", cam->gameObject()->name()}, {"position", {p.x, p.y, p.z}}};
  }
  return j.dump();
}

}  // namespace vireon
