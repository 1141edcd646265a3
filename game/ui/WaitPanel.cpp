/*
 * Runs the level load while the panel is up. OnEnable colours the background from the session's
 * current level and starts the LoadScene coroutine, which has the session load the scene, releases
 * its activation, and schedules the hide through UIManager. Update restores the panel's place
 * among its siblings each frame.
 */
#include "game/ui/WaitPanel.h"

#include <algorithm>

#include "engine/core/SceneManager.h"
#include "engine/io/Log.h"
#include "engine/tween/TweenManager.h"
#include "game/core/GameConfig.h"
#include "game/mymusic/MySongs.h"
#include "game/ui/UIManager.h"
#include "game/ui/UISession.h"

namespace vireon {

void WaitPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("_bgImage", _bgImage)("Colors", Colors);
}

glm::vec4 WaitPanel::ColorFor(int level, glm::vec4 current) const {
  if (level < 0 || level > 6) return current;
  const size_t index = static_cast<size_t>(std::min(level, 5));
  return index < Colors.size() ? Colors[index] : current;
}

void WaitPanel::OnEnable() {
  const int level = UISession::Get().curLevelID();
  if (eng::Image* bg = _bgImage.get()) bg->color = ColorFor(level, bg->color);
  const std::string scene = MySongs::SceneName(level);
  if (scene.empty()) {
    eng::log::Error("WaitPanel: no level {} to load", level);
    return;
  }
  StartCoroutine(LoadScene(scene));
}

void WaitPanel::Update() {
  // Above the user-data bar (position 15).
  if (eng::Transform* parent = transform()->parent())
    transform()->SetSiblingIndex(std::min(16, parent->childCount() - 1));
}

eng::Coroutine WaitPanel::LoadScene(std::string name) {
  UISession& session = UISession::Get();
  std::shared_ptr<eng::SceneLoadOperation> op = session.LoadLevel(name);
  if (op) op->allowSceneActivation = false;
  // The delayed call may outlive the panel, so it holds a handle and checks it.
  eng::Handle<WaitPanel> self(this);
  // The body runs at least once, so the panel hides even without an operation. If progress reaches
  // 0.9 after 0.6 s, three passes run and queue three hides; HidePanel ignores those that find it
  // inactive.
  do {
    co_await eng::WaitSeconds{0.25f};
    session.ReleaseUnusedAssets();
    ++releases_;
    if (op) op->allowSceneActivation = true;
    eng::TweenManager::Default().DelayedCall(1.5f, [self] {
      if (self.get())
        if (UIManager* m = UIManager::Instance()) m->HidePanel(UIType::WAITPANEL, true);
    });
  } while (op && !op->failed && op->progress < 0.9f);
}

}  // namespace vireon
