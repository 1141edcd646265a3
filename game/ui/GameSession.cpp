/*
 * Forwards the UI's session calls to the live GameManager, looked up again through Gm() on each
 * call rather than kept in a field. When there is no manager, the getters fall back to false, an
 * empty list or name, or the inherited curLevelID_, and requests to open or load give false or
 * null. Song previews take a separate path to AudioManager.
 */
#include "game/ui/GameSession.h"

#include "engine/io/Log.h"
#include "game/audio/AudioManager.h"
#include "game/core/GameConfig.h"
#include "game/level/GameManager.h"
#include "game/level/LevelPackage.h"
#include "game/mymusic/MySongs.h"

namespace vireon {
namespace {

GameManager* Gm() {
  return GameManager::Instance();
}

// UnlockLevels returns a reference, so its empty answer has to outlive the call; the static vector
// does.
const std::vector<int>& NoLevels() {
  static const std::vector<int> none;
  return none;
}

}  // namespace

int GameSession::curLevelID() const {
  return Gm() ? Gm()->curLevelID : curLevelID_;
}
void GameSession::SetCurLevelID(int id) {
  if (GameManager* g = Gm()) g->curLevelID = id;
}
bool GameSession::IsDialing() const {
  return Gm() && Gm()->IsDialing;
}
bool GameSession::IsUnlockLeveling() const {
  return Gm() && Gm()->IsUnlockLeveling;
}
bool GameSession::IsRevive() const {
  return Gm() && Gm()->IsRevive;
}
const std::vector<int>& GameSession::UnlockLevels() const {
  return Gm() ? Gm()->UnlockLevels : NoLevels();
}

void GameSession::SetMainScene(MainScene* scene) {
  UISession::SetMainScene(scene);  // the UI reads it back typed, from its own handle
  if (GameManager* g = Gm()) g->mainScene = scene;  // shown by `dump session`
}

std::string GameSession::openPackage() const {
  GameManager* g = Gm();
  return g && g->currentPackage ? g->currentPackage->name : std::string();
}

bool GameSession::OpenPackage(const std::string& url, const std::string& name) {
  GameManager* g = Gm();
  if (!g) return false;
  const std::string_view scheme = "file://";
  const std::string path = url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : url;
  g->currentPackage = LevelPackages::OpenFile(name, path);
  return g->currentPackage != nullptr;
}

std::shared_ptr<eng::SceneLoadOperation> GameSession::LoadLevel(const std::string& level) {
  GameManager* g = Gm();
  return g ? g->PreloadLoadingScene(level) : nullptr;
}

// Unload works on the package object, so it has to run before reset lets go of the pointer. A
// second call finds null and returns early.
void GameSession::ClosePackage() {
  GameManager* g = Gm();
  if (!g || !g->currentPackage) return;
  LevelPackages::Unload(*g->currentPackage);
  g->currentPackage.reset();
}

void GameSession::PlayAudition(int levelId) {
  if (MySongs::IsImported(levelId)) {
    // An imported song has no preview of its own: the last level's stops.
    if (AudioManager* a = AudioManager::Instance()) a->StopAudition();
    return;
  }
  // Guards the index into AuditionNames: with 10 levels, ids 0 to 9 pass. An id outside the range
  // leaves the current preview as it is.
  if (levelId < 0 || levelId >= GameConfig::LevelCount()) return;
  if (AudioManager* a = AudioManager::Instance())
    a->PlayAudition(GameConfig::AuditionNames[levelId]);
}

void InstallGameUi() {
  // UISession is handed the address, so the object is static and lasts until the program exits.
  static GameSession session;
  UISession::Set(&session);
}

}  // namespace vireon
